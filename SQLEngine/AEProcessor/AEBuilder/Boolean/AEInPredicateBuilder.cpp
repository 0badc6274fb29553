/*
 * Builds an IN predicate from three children: the tested row value, the NOT marker and the
 * candidates. The candidates become either one list of values or a sub-query, and both travel on
 * as the predicate's right operand. The predicate is always built in its positive form and negated
 * at the end if the marker asks for it.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEInPredicateBuilder.h"

#include <memory>

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSValueListParseNode.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Value/AELiteralList.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AEInPredicateBuilder.cpp";
} // namespace

// Starts with one of two containers, chosen by length, and can move from the literal list to the
// value list once, never back. Exactly one of the two pointers is set at any time.
AutoPtr<AENode> AEInPredicateBuilder::BuildValues(PSParseNode* candidates)
{
    // One flat list of single values, however long. A long list of literals
    // is kept as texts: a node per value would take far more memory than the
    // statement's text.
    // The parser may hold literals (signed or not) after the children as
    // texts.
    const PSValueListParseNode* texts = dynamic_cast<const PSValueListParseNode*>(candidates);
    const uint64_t children = candidates->GetChildCount();
    // Nodes come first, then texts: with 3 children and 2 texts the count is 5, where i = 0 to 2
    // read the children and i = 3 and 4 read texts 0 and 1. Without texts the count equals the
    // children, so the null pointer is never used in the loop.
    const uint64_t count = children + ((nullptr == texts) ? 0 : texts->GetLiteralCount());
    AutoPtr<AELiteralList> literals((count >= PSValueListParseNode::NODES_BEFORE_TEXTS) ? new AELiteralList() : nullptr);
    AutoPtr<AEValueList> values(literals.IsNull() ? new AEValueList() : nullptr);
    if (!literals.IsNull())
    {
        literals->Reserve(count);
    }
    AEValueExprBuilder valueBuilder(m_queryScope);
    for (uint64_t i = 0; i < count; ++i)
    {
        std::unique_ptr<PSParseNode> literal((i < children) ? nullptr : texts->MakeLiteralNode(i - children));
        std::unique_ptr<PSParseNode> sign;
        PSParseNode* node = (i < children) ? candidates->GetChild(i) : literal.get();
        if ((i >= children) && texts->IsSigned(i - children))
        {
            // A signed text gets the tree a signed expression has: a negated 5 becomes a unary
            // minus node over the literal 5.
            sign.reset(new PSNonTerminalParseNode(texts->IsNegated(i - children) ? PS_NT_UNARY_MINUS_SIGN
                                                                                 : PS_NT_UNARY_PLUS_SIGN));
            // The literal stays owned by its own pointer, which is declared before the sign and so
            // outlives it in each round.
            sign->AddChild(literal.get());
            node = sign.get();
        }
        SharedPtr<AEValueExpr> value = valueBuilder.Build(node);
        if (!literals.IsNull())
        {
            if (AELiteralList::IsListed(*value))
            {
                literals->Add(value);
                continue;
            }
            // The first value that cannot be listed ends the literal list. If it is the fourth,
            // the three before it are turned into a value list, this one is appended below, and
            // later values go straight there, so the order of the statement is kept.
            values = literals->MakeValueList();
            literals.Reset();
        }
        values->AddNode(value);
    }
    return literals.IsNull() ? AutoPtr<AENode>(values.Detach()) : AutoPtr<AENode>(literals.Detach());
}

void AEInPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (PS_NT_IN != node->GetNonTerminalType())
    {
        throw SEInvalidOperationException("VisitNonTerminalParseNode", SOURCE_UNIT, __LINE__);
    }
    if (!HasChildren(node, 3))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AERowValueListBuilder rowBuilder(m_queryScope);
    AutoPtr<AEValueList> tested = rowBuilder.Build(node->GetChild(0));
    PSParseNode* candidates = node->GetChild(2);
    AutoPtr<AENode> right;
    if (IsNonTerminal(candidates, PS_NT_VALUE_LIST))
    {
        right = BuildValues(candidates);
    }
    else
    {
        AutoPtr<AESubQuery> subQuery = AEBuilderUtilities::BuildPredicateSubQuery(candidates, m_queryScope);
        // The check runs while the pointer still has the sub-query's type; the next line moves it
        // into a plain node pointer.
        AESemantics::CheckSingleColumnSubQuery(subQuery.Get());
        right = std::move(subQuery);
    }
    AutoPtr<AEBooleanExpr> predicate(
        new AEInPredicate(m_queryScope->GetDataEngine()->GetContext(), std::move(tested), std::move(right)));
    m_result = AEBuilderUtilities::NegateIf(node->GetChild(1), std::move(predicate));
}

} // namespace SQLEngine
} // namespace Orvel
