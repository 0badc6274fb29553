/*
 * Hands parts of a statement to the data store and puts what comes back into the tree. A query's
 * operand goes through the query operation handler and is swapped if a replacement returns. A
 * searched DELETE or UPDATE offers only its WHERE condition, and its target table is then pointed
 * at the filtered result. One state object, made per call, serves all handlers.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownOpOptimizer.h"

#include "SQLEngine/AEProcessor/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownState.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEQueryOpHandler.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// The WHERE condition of a searched DELETE (second operand) or UPDATE
// (third operand).
AutoPtr<AEBooleanExpr> TakeCondition(AEStatement* statement)
{
    // Anything that is not a searched DELETE is treated as a searched UPDATE, so callers must pass
    // one of the two. The caller owns the condition until it is set again.
    return (AE_NT_SEARCHED_DELETE == statement->GetNodeType())
               ? statement->GetAsSearchedDelete()->TakeRightOperand()
               : statement->GetAsSearchedUpdate()->TakeThirdOperand();
}

void SetCondition(AEStatement* statement, AutoPtr<AEBooleanExpr> condition)
{
    if (AE_NT_SEARCHED_DELETE == statement->GetNodeType())
    {
        statement->GetAsSearchedDelete()->SetRightOperand(std::move(condition));
    }
    else
    {
        statement->GetAsSearchedUpdate()->SetThirdOperand(std::move(condition));
    }
}

} // namespace

void AEPassdownOpOptimizer::Optimize(AEStatement* statement)
{
    // Lives until Optimize returns, which keeps the closed results alive for the whole stage.
    AEPassdownState state(m_handlerFactory);
    switch (statement->GetNodeType())
    {
    case AE_NT_QUERY:
        PassdownQuery(statement->GetAsQuery(), &state);
        break;
    case AE_NT_SEARCHED_DELETE:
    case AE_NT_SEARCHED_UPDATE:
    {
        // Child indexes start at 0, so the second operand of a DELETE is child 1 and the third
        // operand of an UPDATE is child 2.
        const uint64_t whereChild = (AE_NT_SEARCHED_DELETE == statement->GetNodeType()) ? 1 : 2;
        PassdownSearchedStatement(statement, statement->GetChild(whereChild)->GetNodeType(),
                                  statement->GetNodeType(), &state);
        break;
    }
    default:
        break;
    }
}

void AEPassdownOpOptimizer::PassdownQuery(AEQuery* query, AEPassdownState* state)
{
    AEQueryOpHandler handler(state);
    AutoPtr<AERelationalExpr> replacement = handler.PassdownQueryOperation(query->GetOperand());
    if (!replacement.IsNull())
    {
        // The old operand is taken out and dropped only once a replacement exists; with null the
        // query keeps the operand it had.
        query->TakeOperand();
        query->SetOperand(std::move(replacement));
    }
}

void AEPassdownOpOptimizer::PassdownSearchedStatement(AEStatement* statement, AENodeType whereType,
                                                      AENodeType /*statementType*/, AEPassdownState* state)
{
    // A TRUE condition filters nothing, so there is nothing to offer and no handler is created.
    if (AE_NT_BOOLEAN_TRUE == whereType)
    {
        return;
    }
    AETable* target = AEOptimizerUtils::GetTableNode(statement->GetChild(0)->GetAsRelationalExpr());
    AutoPtr<IBooleanExprHandler> handler = state->GetFactory()->CreateFilterHandler(target->GetTable());
    if (handler.IsNull())
    {
        return;
    }
    AutoPtr<AEBooleanExpr> condition = TakeCondition(statement);
    SharedPtr<DSIExtResultSet> result;
    try
    {
        result = AEQueryOpHandler::PassdownBooleanExpr(handler.Get(), &condition);
    }
    catch (...)
    {
        // Whatever is left of the condition goes back before the exception passes on, so the
        // statement does not lose it.
        if (!condition.IsNull())
        {
            SetCondition(statement, std::move(condition));
        }
        throw;
    }
    if (!result.IsNull())
    {
        // The target node stays and only its result set changes, so no columns are redirected
        // here, unlike for a join. With x AND y, a store that takes x leaves y as the condition;
        // if it takes both, the pointer is null and a TRUE node fills the operand.
        target->ReplaceTable(result);
        if (condition.IsNull())
        {
            condition.Reset(new AEBooleanTrue());
        }
    }
    SetCondition(statement, std::move(condition));
}

} // namespace SQLEngine
} // namespace Orvel
