#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEInPredicateBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AEInPredicateBuilder.cpp";
} // namespace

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
        // One flat list of single values, however long.
        AutoPtr<AEValueList> values(new AEValueList());
        AEValueExprBuilder valueBuilder(m_queryScope);
        for (uint64_t i = 0; i < candidates->GetChildCount(); ++i)
        {
            values->AddNode(valueBuilder.Build(candidates->GetChild(i)));
        }
        right = std::move(values);
    }
    else
    {
        AutoPtr<AESubQuery> subQuery = AEBuilderUtilities::BuildPredicateSubQuery(candidates, m_queryScope);
        AESemantics::CheckSingleColumnSubQuery(subQuery.Get());
        right = std::move(subQuery);
    }
    AutoPtr<AEBooleanExpr> predicate(
        new AEInPredicate(m_queryScope->GetDataEngine()->GetContext(), std::move(tested), std::move(right)));
    m_result = AEBuilderUtilities::NegateIf(node->GetChild(1), std::move(predicate));
}

} // namespace SQLEngine
} // namespace Orvel
