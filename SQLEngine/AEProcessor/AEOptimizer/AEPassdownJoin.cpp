/*
 * Turns a join of two tables into one table over a result set made by the data store. Passdown
 * gets a join handler from the shared state's factory, offers the condition in the way the join
 * type allows, and on success marks the result closed and redirects the columns. The join node
 * carries the outcome between these steps: a condition still in it after a successful offer is the
 * part the engine has to evaluate. A refusal at either point returns null and leaves the join
 * usable.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownJoin.h"

#include <utility>
#include <vector>

#include "SQLEngine/AEProcessor/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownState.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEQueryOpHandler.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEOptimizer/AEPassdownJoin.cpp";

} // namespace

AutoPtr<AERelationalExpr> AEPassdownJoin::Passdown(AEJoin* join)
{
    AETable* left = AEOptimizerUtils::GetTableNode(join->GetLeftOperand());
    AETable* right = AEOptimizerUtils::GetTableNode(join->GetRightOperand());
    AutoPtr<IJoinHandler> handler =
        m_state->GetFactory()->CreateJoinHandler(left->GetTable(), right->GetTable(), join->GetJoinType());
    if (handler.IsNull())
    {
        return AutoPtr<AERelationalExpr>();
    }
    SharedPtr<DSIExtResultSet> result = (AE_INNER_JOIN == join->GetJoinType())
                                            ? PassdownInnerJoinCond(join, handler.Get())
                                            : PassdownOuterJoinCond(join, handler.Get());
    if (result.IsNull())
    {
        return AutoPtr<AERelationalExpr>();
    }
    m_state->AddClosedResult(result);
    AutoPtr<AETable> joined(new AETable(result));
    // Must run while a left-over condition still hangs in the join: its columns are then inside
    // the scope searched and get redirected too. Moved out first, it could still name the two old
    // tables.
    RemapColumnReferences(left, right, joined.Get());
    if (nullptr != join->GetJoinCond())
    {
        return PassdownRemainingCond(join, std::move(joined));
    }
    return AutoPtr<AERelationalExpr>(joined.Detach());
}

SharedPtr<DSIExtResultSet> AEPassdownJoin::PassdownInnerJoinCond(AEJoin* join, IJoinHandler* handler)
{
    // The condition leaves the join for the time of the offer, since the handler code works on the
    // owning pointer: it may shrink the condition or leave it null. The join therefore has no
    // condition until one of the paths below puts the rest back.
    AutoPtr<AEBooleanExpr> condition = join->TakeJoinCond();
    SharedPtr<DSIExtResultSet> result;
    try
    {
        result = AEQueryOpHandler::PassdownBooleanExpr(handler, &condition);
    }
    catch (...)
    {
        if (!condition.IsNull())
        {
            join->SetJoinCond(std::move(condition));
        }
        throw;
    }
    // Also reached when the store refused, so the join gets its condition back. For a condition x
    // AND y of which the store took x, only y returns to the join and later becomes the selection.
    if (!condition.IsNull())
    {
        join->SetJoinCond(std::move(condition));
    }
    return result;
}

SharedPtr<DSIExtResultSet> AEPassdownJoin::PassdownOuterJoinCond(AEJoin* join, IJoinHandler* handler)
{
    if (!handler->Passdown(join->GetJoinCond()))
    {
        return SharedPtr<DSIExtResultSet>();
    }
    // The condition is still in the join here. If the store accepts it but delivers no result, the
    // join is left whole; only a real result lets the condition be taken out and dropped, after
    // which Passdown finds none left.
    SharedPtr<DSIExtResultSet> result = handler->CreateResult();
    if (!result.IsNull())
    {
        join->TakeJoinCond();
    }
    return result;
}

AutoPtr<AERelationalExpr> AEPassdownJoin::PassdownRemainingCond(AEJoin* join, AutoPtr<AETable> joined)
{
    // The joined result is closed to filters (see AEPassdownState): the
    // rest of the condition is evaluated by the engine over it.
    return AutoPtr<AERelationalExpr>(
        new AESelect(AutoPtr<AERelationalExpr>(joined.Detach()), join->TakeJoinCond()));
}

void AEPassdownJoin::RemapColumnReferences(AETable* left, AETable* right, AETable* joined)
{
    SharedPtr<DSIExtResultSet> joinedTable = joined->GetTable();
    // Moves are collected for both sides before one is applied, so a failure on the right table
    // cannot leave the left table's columns already redirected.
    std::vector<std::pair<AEColumn*, uint16_t>> moves;
    for (AETable* side : {left, right})
    {
        SharedPtr<DSIExtResultSet> sideTable = side->GetTable();
        for (AEColumn* column :
             AEOptimizerUtils::CollectColumnReferences(AEOptimizerUtils::FindScopeRoot(side), nullptr, side))
        {
            // The number must be tested while still signed: a -1 cast to uint16_t would become
            // column 65535. If the joined result lists three left columns before the right ones,
            // column 1 of the right table resolves to 4.
            const int16_t number = joinedTable->ResolveColumn(sideTable, column->GetColumnNum());
            if (number < 0)
            {
                throw SELogicErrorException(
                    MakeSourcePositionParameters("RemapColumnReferences", SOURCE_UNIT, __LINE__));
            }
            moves.emplace_back(column, static_cast<uint16_t>(number));
        }
    }
    for (const std::pair<AEColumn*, uint16_t>& move : moves)
    {
        move.first->Repoint(joined, move.second);
    }
}

} // namespace SQLEngine
} // namespace Orvel
