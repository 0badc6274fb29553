#pragma once

#include <cstdint>

#include "DSI/ICollation.h"
#include "Support/BlockCache.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// The descriptive attributes of a column. The fields other than the collation
// are set directly by the code that describes the column.
// Every value of a statement tree carries one: from the block cache.
class DSIColumnMetadata : public Support::BlockCached
{
public:
    // Takes a reference to the collation, or to the default collation when
    // none is given.
    explicit DSIColumnMetadata(Support::SharedPtr<ICollation> collation = Support::SharedPtr<ICollation>());

    DSIColumnMetadata(const DSIColumnMetadata&) = default;
    DSIColumnMetadata& operator=(const DSIColumnMetadata&) = default;

    const Support::SharedPtr<ICollation>& GetCollation() const noexcept { return m_collation; }
    // The new collation is retained before the old one is released.
    void SetCollation(Support::SharedPtr<ICollation> collation) { m_collation = collation; }
    // The name of the base column: m_baseName, else m_name.
    const Support::orvel_wstring& GetBaseName() const noexcept { return m_baseName.IsNull() ? m_name : m_baseName; }
    // Gives the column a new name and label, keeping the name it had as the
    // base column's name.
    void Rename(const Support::orvel_wstring& name)
    {
        if (m_baseName.IsNull())
        {
            m_baseName = m_name.IsNull() ? Support::orvel_wstring(u"") : m_name;
        }
        m_name = name;
        m_label = name;
    }

    Support::orvel_wstring m_label;       // NULL until set
    Support::orvel_wstring m_name;        // empty
    Support::orvel_wstring m_tableName;   // empty
    Support::orvel_wstring m_schemaName;  // empty
    Support::orvel_wstring m_catalogName; // empty
    // The table column's own name where a query renamed the column ("" for
    // an expression); NULL for a column that keeps its name.
    Support::orvel_wstring m_baseName;
    int32_t m_nullable = 2;               // SQL_NULLABLE_UNKNOWN
    int32_t m_searchable = 3;             // SQL_PRED_SEARCHABLE
    int32_t m_updatable = 0;              // SQL_ATTR_READONLY
    int32_t m_collatingCoercibility = 2;
    uint32_t m_columnLength = 0; // character or binary length of the column
    bool m_autoUnique = false;
    bool m_caseSensitive = false;
    bool m_unnamed = true;
    bool m_reservedFlag = true;

private:
    Support::SharedPtr<ICollation> m_collation;
};

} // namespace DSI
} // namespace Orvel
