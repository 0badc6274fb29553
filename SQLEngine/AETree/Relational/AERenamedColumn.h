#pragma once

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Relational/AEColumnHolder.h"

namespace Orvel {
namespace SQLEngine {

// A column under a derived name (AS x (c1, c2 ...)): its name, label and
// column metadata carry the new name; everything else is the wrapped
// column's, which it does not own.
class AERenamedColumn : public AEColumnHolder
{
public:
    AERenamedColumn(DSI::IColumn* column, const Support::orvel_wstring& name)
        : AEColumnHolder(column), m_name(name), m_columnMetadata(*column->GetColumnMetadata())
    {
        Support::orvel_wstring base;
        column->GetBaseColumnName(base);
        m_columnMetadata.m_baseName = base.IsNull() ? Support::orvel_wstring(u"") : base;
        m_columnMetadata.Rename(name);
        m_columnMetadata.m_unnamed = false;
    }

    void GetLabel(Support::orvel_wstring& label) override { label = m_name; }
    void GetName(Support::orvel_wstring& name) override { name = m_name; }
    void GetBaseColumnName(Support::orvel_wstring& name) override { name = m_columnMetadata.m_baseName; }
    DSI::DSIColumnMetadata* GetColumnMetadata() override { return &m_columnMetadata; }
    bool IsUnnamed() override { return false; }

private:
    Support::orvel_wstring m_name;
    DSI::DSIColumnMetadata m_columnMetadata;
};

} // namespace SQLEngine
} // namespace Orvel
