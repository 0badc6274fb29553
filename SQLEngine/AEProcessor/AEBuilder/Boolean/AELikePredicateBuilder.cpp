/*
 * Builds a LIKE predicate from four children: the matched value, the NOT marker, the pattern and
 * the escape character. Unlike IN, it takes single values, not row values. The predicate is built
 * in its positive form and then negated if the marker asks for it.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AELikePredicateBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AELikePredicateBuilder.cpp";
} // namespace

void AELikePredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (PS_NT_LIKE != node->GetNonTerminalType())
    {
        throw SEInvalidOperationException("VisitNonTerminalParseNode", SOURCE_UNIT, __LINE__);
    }
    // The fourth slot must exist but may be marked absent, which is how a LIKE without ESCAPE
    // arrives; the other three must be present.
    if ((4 != node->GetChildCount()) || IsAbsent(node->GetChild(0)) || IsAbsent(node->GetChild(1)) ||
        IsAbsent(node->GetChild(2)) || (nullptr == node->GetChild(3)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AEValueExprBuilder valueBuilder(m_queryScope);
    SharedPtr<AEValueExpr> matched = valueBuilder.Build(node->GetChild(0));
    SharedPtr<AEValueExpr> pattern = valueBuilder.Build(node->GetChild(2));
    // Stays null without an ESCAPE clause, and later passes test for that before they touch it.
    SharedPtr<AEValueExpr> escape;
    if (!IsAbsent(node->GetChild(3)))
    {
        escape = valueBuilder.Build(node->GetChild(3));
    }
    AutoPtr<AEBooleanExpr> predicate(
        new AELikePredicate(m_queryScope->GetDataEngine()->GetContext(), matched, pattern, escape));
    m_result = AEBuilderUtilities::NegateIf(node->GetChild(1), std::move(predicate));
}

} // namespace SQLEngine
} // namespace Orvel
