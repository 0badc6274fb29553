#pragma once

#include <cstdint>

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

enum AEClause : int32_t;

// The aggregation state of one SELECT block: the list the aggregation node
// computes (grouping expressions first, then aggregate functions) and the
// flags the query-block builder sets.
class AEQueryBlockInfo
{
public:
    AEQueryBlockInfo();

    // An aggregate in clause HAVING, select list or ORDER BY, in that order.
    // An equal aggregate already listed is reused. The entry that stands for
    // the expression is returned through entry; the answer is its index.
    // "LogicError" for GROUP BY or a clause before the last one used,
    // "InvalidArgument" for another clause.
    uint16_t AddAggregate(Support::SharedPtr<AEValueExpr> expression, AEClause clause,
                          Support::SharedPtr<AEValueExpr>& entry);
    // Appends a grouping expression (only while the aggregates have not
    // started; "LogicError" otherwise) and answers its index.
    uint16_t AddGroupingExpr(Support::SharedPtr<AEValueExpr> expression);
    // "InvalidOperation" ("TakeAggrList") once taken.
    Support::AutoPtr<AEValueList> TakeAggrList();

    // Null once taken.
    AEValueList* GetAggrList() const noexcept { return m_aggrList.Get(); }
    uint16_t GetGroupingCount() const noexcept { return m_groupingCount; }
    uint16_t GetVisibleSelectListCount() const noexcept { return m_visibleSelectListCount; }
    void SetVisibleSelectListCount(uint16_t count) noexcept { m_visibleSelectListCount = count; }
    bool IsDistinct() const noexcept { return m_isDistinct; }
    void SetDistinct(bool isDistinct) noexcept { m_isDistinct = isDistinct; }
    bool HasOrderBy() const noexcept { return m_hasOrderBy; }
    void SetHasOrderBy(bool hasOrderBy) noexcept { m_hasOrderBy = hasOrderBy; }
    bool IsProjectionNeeded() const noexcept { return m_isProjectionNeeded; }
    void SetProjectionNeeded(bool isNeeded) noexcept { m_isProjectionNeeded = isNeeded; }

private:
    Support::AutoPtr<AEValueList> m_aggrList;
    AEClause m_phase;
    uint16_t m_groupingCount;
    uint16_t m_visibleSelectListCount;
    bool m_isDistinct;
    bool m_hasOrderBy;
    bool m_isProjectionNeeded;
};

} // namespace SQLEngine
} // namespace Orvel
