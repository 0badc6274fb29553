#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AECNFWalker;
class AEPassdownState;
class AEQueryOperation;
class AERelationalExpr;
class IBooleanExprHandler;

// Passes the top operand of a query down, and offers conditions to the data
// store's filter and join handlers. It visits no node itself: a query
// operand that is not relational meets the default visit ("InvalidOperation").
class AEQueryOpHandler : public AENodeVisitor
{
public:
    explicit AEQueryOpHandler(AEPassdownState* state) : m_state(state) {}

    // The operand's replacement, or null when it stays.
    Support::AutoPtr<AERelationalExpr> PassdownQueryOperation(AEQueryOperation* operand);

    // Offers the whole condition, then (when refused and it is an AND) its
    // clauses one by one while the handler can take more. The data store's
    // result set is returned (null when there is none) and the accepted
    // clauses are cut from the condition, which becomes null when nothing
    // remains. Without a result the condition stays whole. Should the handler
    // throw, the condition is left as it stood then.
    static Support::SharedPtr<DSIExtResultSet>
    PassdownBooleanExpr(IBooleanExprHandler* handler, Support::AutoPtr<AEBooleanExpr>* condition);
    static Support::SharedPtr<DSIExtResultSet> PassdownClauses(IBooleanExprHandler* handler,
                                                               AECNFWalker* walker);

private:
    AEPassdownState* m_state;
    Support::AutoPtr<AERelationalExpr> m_replacement;
};

} // namespace SQLEngine
} // namespace Orvel
