/*
 * Turns a boolean parse node into an expression tree by dispatching on its type. AND, OR and NOT
 * are handled here and recurse through BuildChild, while each kind of predicate goes to a builder
 * of its own. AND and OR may swap their operands, so that a parsed AND on the left ends up on the
 * right. For AND that swap is given up when the second operand may raise an error, because
 * evaluation must then follow the written order. Code that reads the finished tree therefore
 * cannot assume that operands stand as written.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBetweenPredicateBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEComparisonPredicateBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEExistsPredicateBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEInPredicateBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AELikePredicateBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AENullPredicateBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEQuantifiedComparisonPredicateBuilder.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprBuilder.cpp";

// Result is a separate parameter because some builders return a pointer to a derived node type,
// which is converted to AEBooleanExpr on return.
template <typename Builder, typename Result> AutoPtr<AEBooleanExpr> BuildPredicate(AEQueryScope* scope, PSParseNode* node)
{
    Builder builder(scope);
    AutoPtr<Result> predicate = builder.Build(node);
    return AutoPtr<AEBooleanExpr>(std::move(predicate));
}

} // namespace

// Each operand gets a fresh builder on the same scope, so its result never lands in the m_result
// of the node being assembled.
AutoPtr<AEBooleanExpr> AEBooleanExprBuilder::BuildChild(PSParseNode* node)
{
    AEBooleanExprBuilder builder(m_queryScope);
    return builder.Build(node);
}

void AEBooleanExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    switch (node->GetNonTerminalType())
    {
    case PS_NT_AND:
    case PS_NT_OR:
        BuildAndOr(node);
        return;
    case PS_NT_NOT:
        BuildNot(node);
        return;
    case PS_NT_EQUALS_OP:
    case PS_NT_NOT_EQUALS_OP:
    case PS_NT_GREATER_THAN_OP:
    case PS_NT_GREATER_THAN_OR_EQUALS_OP:
    case PS_NT_LESS_THAN_OP:
    case PS_NT_LESS_THAN_OR_EQUALS_OP:
        m_result = BuildPredicate<AEComparisonPredicateBuilder, AEComparison>(m_queryScope, node);
        return;
    case PS_NT_BETWEEN:
        m_result = BuildPredicate<AEBetweenPredicateBuilder, AEBooleanExpr>(m_queryScope, node);
        return;
    case PS_NT_LIKE:
        m_result = BuildPredicate<AELikePredicateBuilder, AEBooleanExpr>(m_queryScope, node);
        return;
    case PS_NT_IN:
        m_result = BuildPredicate<AEInPredicateBuilder, AEBooleanExpr>(m_queryScope, node);
        return;
    case PS_NT_NULL:
        m_result = BuildPredicate<AENullPredicateBuilder, AEBooleanExpr>(m_queryScope, node);
        return;
    case PS_NT_QUANTIFIED_COMPARISON_PREDICATE:
        m_result = BuildPredicate<AEQuantifiedComparisonPredicateBuilder, AEQuantifiedComparison>(m_queryScope,
                                                                                                  node);
        return;
    case PS_NT_EXISTS:
        m_result = BuildPredicate<AEExistsPredicateBuilder, AEExistsPredicate>(m_queryScope, node);
        return;
    default:
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

void AEBooleanExprBuilder::BuildNot(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AutoPtr<AEBooleanExpr> operand = BuildChild(node->GetChild(0));
    m_result.Reset(new AENot(std::move(operand)));
}

namespace {

// The conjunction of a right-deep chain of conjuncts and one more, appended
// at the end: the conjuncts keep their written order (the order the
// conjuncts that may raise are evaluated in), and no left operand is an AND.
AutoPtr<AEBooleanExpr> AppendConjunct(AutoPtr<AEBooleanExpr> chain, AutoPtr<AEBooleanExpr> last)
{
    if (AE_NT_AND != chain->GetNodeType())
    {
        return AutoPtr<AEBooleanExpr>(new AEAnd(std::move(chain), std::move(last)));
    }
    AEAnd* tail = chain->GetAsAnd();
    // The walk stops at the last AND of the chain. For AND(p, AND(q, r)) the tail is AND(q, r),
    // and appending s gives AND(p, AND(q, AND(r, s))).
    while (AE_NT_AND == tail->GetRightOperand()->GetNodeType())
    {
        tail = tail->GetRightOperand()->GetAsAnd();
    }
    // The old right operand is detached first, because the new AND has to own it before taking its
    // slot. When the appended part is itself an AND it lands on the right, so the chain stays
    // right-deep.
    AutoPtr<AEBooleanExpr> end = tail->TakeRightOperand();
    tail->SetRightOperand(AutoPtr<AEBooleanExpr>(new AEAnd(std::move(end), std::move(last))));
    return chain;
}

} // namespace

void AEBooleanExprBuilder::BuildAndOr(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // The dispatch sends only AND and OR nodes here, so a false value means OR.
    const bool isAnd = (PS_NT_AND == node->GetNonTerminalType());
    PSParseNode* first = node->GetChild(0);
    PSParseNode* second = node->GetChild(1);
    const bool isFirstAnd = IsNonTerminal(first, PS_NT_AND);
    const bool isSecondAnd = IsNonTerminal(second, PS_NT_AND);
    AutoPtr<AEBooleanExpr> left;
    AutoPtr<AEBooleanExpr> right;
    if (isFirstAnd && isSecondAnd)
    {
        AutoPtr<AEBooleanExpr> builtSecond = BuildChild(second);
        AutoPtr<AEBooleanExpr> builtFirst = BuildChild(first);
        // Only the second operand is tested, since it is the one that the rearrangement below
        // would move ahead of the first.
        if (isAnd && AEUtils::MayRaise(builtSecond.Get()))
        {
            // Conjuncts that may raise are evaluated in tree order, which
            // must be the written one: r and s join the end of the first
            // chain.
            m_result = AppendConjunct(std::move(builtFirst), std::move(builtSecond));
            return;
        }
        if (isAnd)
        {
            // AND(AND(p, q), AND(r, s)): the right AND's operands are taken
            // apart so that no left operand is an AND.
            AEAnd* secondAnd = builtSecond->GetAsAnd();
            // Taking both operands leaves the second AND an empty shell that is dropped with
            // builtSecond. For simple predicates, (p AND q) AND (r AND s) yields left s and right
            // AND(r, AND(p, q)), so the node built at the end is AND(s, AND(r, AND(p, q))).
            AutoPtr<AEBooleanExpr> secondLeft = secondAnd->TakeLeftOperand();
            left = secondAnd->TakeRightOperand();
            right.Reset(new AEAnd(std::move(secondLeft), std::move(builtFirst)));
        }
        else
        {
            // Under OR the two ANDs stay whole and just change places: (p AND q) OR (r AND s)
            // becomes OR(AND(r, s), AND(p, q)).
            left = std::move(builtSecond);
            right = std::move(builtFirst);
        }
    }
    else if (isAnd && isFirstAnd)
    {
        AutoPtr<AEBooleanExpr> builtSecond = BuildChild(second);
        AutoPtr<AEBooleanExpr> builtFirst = BuildChild(first);
        if (AEUtils::MayRaise(builtSecond.Get()))
        {
            // AND(AND(p, q), r), r evaluated after p and q when they may
            // raise too: r joins the end of the first chain.
            m_result = AppendConjunct(std::move(builtFirst), std::move(builtSecond));
            return;
        }
        // When r cannot raise, (p AND q) AND r becomes AND(r, AND(p, q)), which puts the nested
        // AND on the right without walking the chain.
        left = std::move(builtSecond);
        right = std::move(builtFirst);
    }
    else if (isFirstAnd)
    {
        // This is an OR whose first operand alone is an AND: (p AND q) OR r becomes OR(r, AND(p,
        // q)).
        left = BuildChild(second);
        right = BuildChild(first);
    }
    else
    {
        // The first operand is not a parsed AND, so the written order is kept; p AND (q AND r)
        // already nests to the right.
        left = BuildChild(first);
        right = BuildChild(second);
    }
    if (isAnd)
    {
        m_result.Reset(new AEAnd(std::move(left), std::move(right)));
    }
    else
    {
        m_result.Reset(new AEOr(std::move(left), std::move(right)));
    }
}

} // namespace SQLEngine
} // namespace Orvel
