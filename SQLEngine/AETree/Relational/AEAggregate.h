#pragma once

#include <map>

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

class AEQueryScope;

// Grouping and aggregation: its result columns are the aggregation list (the
// grouping expressions, then the aggregate functions).
class AEAggregate : public AEUnaryRelationalExpr
{
public:
    // The aggregation list is required; the grouping list may be null. A
    // dynamic parameter among the aggregation list is "DynParamNotAllowed".
    AEAggregate(Support::AutoPtr<AERelationalExpr> operand, Support::AutoPtr<AEValueList> groupingList,
                const std::map<uint64_t, uint64_t>& groupingPositions,
                Support::AutoPtr<AEValueList> aggregationList, AEQueryScope* queryScope);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_AGGREGATE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEAggregate, GetAsAggregate)

    // 0 the operand, 1 the aggregation list, 2 the grouping list when it
    // has entries.
    uint64_t GetNumChildren() const override;
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;

    AEValueList* GetAggregationList() const noexcept { return m_aggregationList.Get(); }
    AEValueList* GetGroupingList() const noexcept { return m_groupingList.Get(); }
    const std::map<uint64_t, uint64_t>& GetGroupingPositions() const noexcept { return m_groupingPositions; }
    AEQueryScope* GetQueryScope() const noexcept { return m_queryScope; }

protected:
    // The parameter check is not repeated.
    AEAggregate(const AEAggregate& other);

private:
    Support::AutoPtr<AEValueList> m_groupingList;
    std::map<uint64_t, uint64_t> m_groupingPositions;
    Support::AutoPtr<AEValueList> m_aggregationList;
    AEQueryScope* m_queryScope;
};

} // namespace SQLEngine
} // namespace Orvel
