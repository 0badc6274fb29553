/*
 * Turns the parse node of a CASE expression's WHEN clauses into a list of clause nodes. The kind
 * of the list node decides which kind of clause is accepted and how its first child is built: as a
 * condition for a searched CASE, as a value for a simple one. Each part gets its own builder on
 * the same query scope, and the finished clauses are appended to m_result in parse order.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEWhenClauseListBuilder.h"

#include <utility>

#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AEWhenClauseListBuilder.cpp";
} // namespace

AEWhenClauseListBuilder::AEWhenClauseListBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

void AEWhenClauseListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    const PSNonTerminalType type = node->GetNonTerminalType();
    if ((PS_NT_SEARCHED_WHEN_CLAUSE_LIST != type) && (PS_NT_SIMPLE_WHEN_CLAUSE_LIST != type))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const bool isSearched = (PS_NT_SEARCHED_WHEN_CLAUSE_LIST == type);
    // The expected clause kind is fixed once for the whole list, so a list that mixes searched and
    // simple clauses is refused.
    const PSNonTerminalType clauseType = isSearched ? PS_NT_SEARCHED_WHEN_CLAUSE : PS_NT_SIMPLE_WHEN_CLAUSE;
    // The list exists before the loop, so a node without children gives an empty list and not a
    // null result.
    m_result.Reset(new AEValueList());
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        PSParseNode* clause = node->GetChild(i);
        // The child count is checked before the two GetChild calls below: child 0 is what follows
        // WHEN, child 1 what follows THEN.
        if (!IsNonTerminal(clause, clauseType) || !HasChildren(clause, 2))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        AEValueExprBuilder thenBuilder(m_queryScope);
        if (isSearched)
        {
            // For WHEN a > 1 THEN 2 the condition builder takes a > 1 and the value builder takes
            // 2.
            AEBooleanExprBuilder conditionBuilder(m_queryScope);
            AutoPtr<AEBooleanExpr> condition = conditionBuilder.Build(clause->GetChild(0));
            SharedPtr<AEValueExpr> thenValue = thenBuilder.Build(clause->GetChild(1));
            m_result->AddNode(
                SharedPtr<AEValueExpr>(new AESearchedWhenClause(std::move(condition), std::move(thenValue))));
        }
        else
        {
            AEValueExprBuilder whenBuilder(m_queryScope);
            SharedPtr<AEValueExpr> whenValue = whenBuilder.Build(clause->GetChild(0));
            SharedPtr<AEValueExpr> thenValue = thenBuilder.Build(clause->GetChild(1));
            m_result->AddNode(
                SharedPtr<AEValueExpr>(new AESimpleWhenClause(std::move(whenValue), std::move(thenValue))));
        }
    }
}

} // namespace SQLEngine
} // namespace Orvel
