/*
 * Builds a comparison of a row value with ALL or ANY row of a sub-query. The parse tree nests it:
 * the outer node holds an ordinary comparison node and a quantifier flag, and the comparison holds
 * the left row and the sub-query. The shape of the comparison is checked before anything is built
 * from it.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEQuantifiedComparisonPredicateBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT =
    "SQLEngine/AEProcessor/AEBuilder/Boolean/AEQuantifiedComparisonPredicateBuilder.cpp";
} // namespace

void AEQuantifiedComparisonPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* comparison = node->GetChild(0);
    // The node kind is tested first, because the later steps read a non-terminal type and two
    // children from this node.
    if ((PS_DT_NONTERMINAL != comparison->GetNodeType()) || !HasChildren(comparison, 2) ||
        !IsNonTerminal(comparison->GetChild(0), PS_NT_ROW_VALUE_LIST))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AERowValueListBuilder rowBuilder(m_queryScope);
    AutoPtr<AEValueList> left = rowBuilder.Build(comparison->GetChild(0));
    AutoPtr<AESubQuery> subQuery = AEBuilderUtilities::BuildPredicateSubQuery(comparison->GetChild(1), m_queryScope);
    // Each row of the sub-query supplies one value to compare with, so a second column is refused
    // here.
    AESemantics::CheckSingleColumnSubQuery(subQuery.Get());
    PSParseNode* quantifier = node->GetChild(1);
    // The quantifier is a flag node, not a non-terminal, and its value is read only after this
    // test.
    if (PS_DT_FLAG != quantifier->GetNodeType())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const SEQuantifierType quantifierType =
        static_cast<SEQuantifierType>(AEUtils::GetQuantifier(static_cast<int32_t>(quantifier->GetFlagValue())));
    // The operator comes from the inner comparison node: for x > ALL (...) that is the node of the
    // >, not the one that carries the quantifier.
    const SEComparisonType op = AEUtils::GetComparisonOperator(comparison->GetNonTerminalType());
    m_result.Reset(new AEQuantifiedComparison(m_queryScope->GetDataEngine()->GetContext(), op, quantifierType,
                                              std::move(left), std::move(subQuery)));
}

} // namespace SQLEngine
} // namespace Orvel
