#pragma once

#include <vector>

#include "DSI/IColumns.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace SQLEngine {

// The VALUES rows of an INSERT over its target columns; each row is a child.
class AEInsertionTable : public AERelationalExpr
{
public:
    // Takes the rows in order; a row whose length differs from the number
    // of columns is "InvalidNumberInsertValues" (21S01) with the column and
    // value counts, and the rows not yet taken stay with the caller.
    AEInsertionTable(Support::AutoPtr<DSI::IColumns> columns,
                     std::vector<Support::AutoPtr<AEValueList>>& rows);

    void Accept(AENodeVisitor* visitor) override;
    // A view over this node's columns (which must outlive the copy) and
    // clones of the rows.
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_INSERTION_TABLE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEInsertionTable, GetAsInsertionTable)

    uint64_t GetNumChildren() const override { return m_rows.size(); }
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    void SetDataNeeded(uint16_t, bool) override {}

protected:
    AEInsertionTable(const AEInsertionTable& other);

private:
    Support::AutoPtr<DSI::IColumns> m_columns;
    Support::AutoVector<AEValueList> m_rows;
};

} // namespace SQLEngine
} // namespace Orvel
