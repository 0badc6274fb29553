/*
 * Hands work over to the data store in two ways. A relational top operand gets an
 * AERelationalExprHandler of its own; another operand is visited by this class. A condition is
 * offered whole and then, if need be, clause by clause, and accepted parts leave it only once the
 * handler has produced a result set, so a filter is never dropped without something that applies
 * it.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AEQueryOpHandler.h"

#include <vector>

#include "SQLEngine/AEProcessor/AEOptimizer/AECNFWalker.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/DSIExt/IBooleanExprHandler.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Whether the condition holds a copy that keeps the rows it raises on: the
// engine evaluates it, the data store would drop those rows.
bool HoldsConditionKeepingRows(AEBooleanExpr* condition)
{
    for (AETreeWalker walker(condition); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (node->IsBooleanExpr() && node->GetAsBooleanExpr()->KeepsRowsItRaisesOn())
        {
            return true;
        }
    }
    return false;
}

} // namespace

AutoPtr<AERelationalExpr> AEQueryOpHandler::PassdownQueryOperation(AEQueryOperation* operand)
{
    if (operand->IsRelationalExpr())
    {
        AERelationalExprHandler handler(m_state);
        return handler.Passdown(operand->GetAsRelationalExpr());
    }
    operand->Accept(this);
    return std::move(m_replacement);
}

SharedPtr<DSIExtResultSet> AEQueryOpHandler::PassdownBooleanExpr(IBooleanExprHandler* handler,
                                                                 AutoPtr<AEBooleanExpr>* condition)
{
    AECNFWalker walker(condition);
    // A condition holding such a copy is not offered whole, but its other clauses still get their
    // chance below.
    if (!HoldsConditionKeepingRows(condition->Get()) && handler->Passdown(condition->Get()))
    {
        SharedPtr<DSIExtResultSet> result = handler->CreateResult();
        if (!result.IsNull())
        {
            condition->Reset();
        }
        return result;
    }
    // A lone clause has nothing left to split. The condition stays whole even if the handler does
    // return a result.
    if (AE_NT_AND != (*condition)->GetNodeType())
    {
        return handler->CreateResult();
    }
    return PassdownClauses(handler, &walker);
}

SharedPtr<DSIExtResultSet> AEQueryOpHandler::PassdownClauses(IBooleanExprHandler* handler,
                                                             AECNFWalker* walker)
{
    std::vector<uint64_t> accepted;
    uint64_t clauseNumber = 0;
    // The handler is asked for more only after a clause was offered.
    while (walker->HasNextClause())
    {
        AEBooleanExpr* clause = walker->GetNextClause();
        if (!HoldsConditionKeepingRows(clause) && handler->Passdown(clause))
        {
            accepted.push_back(clauseNumber);
        }
        // Refused clauses are counted too, so a number is a position in the AND: with clauses 0, 1
        // and 2 and 1 refused, accepted holds 0 and 2.
        ++clauseNumber;
        if (!handler->CanHandleMoreClauses())
        {
            break;
        }
    }
    SharedPtr<DSIExtResultSet> result = handler->CreateResult();
    if (!result.IsNull())
    {
        // The walk has moved past the clauses, while the accepted numbers count from the first
        // one.
        walker->Reset();
        walker->RemoveClauses(accepted);
    }
    return result;
}

} // namespace SQLEngine
} // namespace Orvel
