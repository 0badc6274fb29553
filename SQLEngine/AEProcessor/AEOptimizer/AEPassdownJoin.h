#pragma once

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEJoin;
class AEPassdownState;
class AERelationalExpr;
class AETable;
class IJoinHandler;

// Offers a join of two tables to the data store's join handler. When the
// store joins them, the join becomes one table over its result, every column
// reference to either side is redirected to that table, and what an inner
// join's handler left of the condition stays as a selection over it.
class AEPassdownJoin
{
public:
    explicit AEPassdownJoin(AEPassdownState* state) : m_state(state) {}

    AEPassdownJoin(const AEPassdownJoin&) = delete;
    AEPassdownJoin& operator=(const AEPassdownJoin&) = delete;

    // Both operands must be tables. The joined table (or a selection over
    // it), which the caller puts in the join's place, or null when the store
    // does not join them (the join keeps its condition).
    Support::AutoPtr<AERelationalExpr> Passdown(AEJoin* join);

    // The inner join's condition is offered whole, then clause by clause;
    // what is not taken goes back into the join.
    Support::SharedPtr<DSIExtResultSet> PassdownInnerJoinCond(AEJoin* join, IJoinHandler* handler);
    // An outer join's condition is offered whole only: a clause of it alone
    // would change which rows are null-extended.
    Support::SharedPtr<DSIExtResultSet> PassdownOuterJoinCond(AEJoin* join, IJoinHandler* handler);
    // A selection with the join's remaining condition over the joined table.
    Support::AutoPtr<AERelationalExpr> PassdownRemainingCond(AEJoin* join, Support::AutoPtr<AETable> joined);
    // Every column reference to either side's table names the joined table,
    // at the column number the joined result gives. A column the result does
    // not deliver is "LogicError", raised before any column moves.
    void RemapColumnReferences(AETable* left, AETable* right, AETable* joined);

private:
    AEPassdownState* m_state;
};

} // namespace SQLEngine
} // namespace Orvel
