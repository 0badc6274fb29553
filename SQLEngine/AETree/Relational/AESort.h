#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// One ORDER BY key: a result column of the sort's operand, from 0.
struct AESortSpec
{
    uint16_t m_column;
    bool m_isAscending;

    bool operator==(const AESortSpec& other) const
    {
        return (m_column == other.m_column) && (m_isAscending == other.m_isAscending);
    }
};

// ORDER BY over a query body. It shows the first selectListColumnCount
// columns of its operand (all of them when that count is 0).
class AESort : public AEUnaryRelationalExpr
{
public:
    // A key beyond the operand's columns is "OrderByPositionNumberOutOfRange".
    AESort(Support::AutoPtr<AERelationalExpr> operand, Support::AutoPtr<std::vector<AESortSpec>> sortSpecs,
           uint16_t selectListColumnCount);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SORT; }
    Support::orvel_wstring GetLogString() const override;
    // Sorts with different keys mean different things.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AESort, GetAsSort)

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;

    const std::vector<AESortSpec>& GetSortSpecs() const noexcept { return *m_sortSpecs; }
    uint16_t GetSelectListColumnCount() const noexcept { return m_selectListColumnCount; }

protected:
    AESort(const AESort& other);

private:
    Support::AutoPtr<std::vector<AESortSpec>> m_sortSpecs;
    uint16_t m_selectListColumnCount;
};

} // namespace SQLEngine
} // namespace Orvel
