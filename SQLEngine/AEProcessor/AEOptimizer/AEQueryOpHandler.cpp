#include "SQLEngine/AEProcessor/AEOptimizer/AEQueryOpHandler.h"

#include <vector>

#include "SQLEngine/AEProcessor/AEOptimizer/AECNFWalker.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/DSIExt/IBooleanExprHandler.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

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
    if (handler->Passdown(condition->Get()))
    {
        SharedPtr<DSIExtResultSet> result = handler->CreateResult();
        if (!result.IsNull())
        {
            condition->Reset();
        }
        return result;
    }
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
        if (handler->Passdown(walker->GetNextClause()))
        {
            accepted.push_back(clauseNumber);
        }
        ++clauseNumber;
        if (!handler->CanHandleMoreClauses())
        {
            break;
        }
    }
    SharedPtr<DSIExtResultSet> result = handler->CreateResult();
    if (!result.IsNull())
    {
        walker->Reset();
        walker->RemoveClauses(accepted);
    }
    return result;
}

} // namespace SQLEngine
} // namespace Orvel
