/*
 * Builds IS NULL over a tested value and, for IS NOT NULL, wraps it in a negation. That shortcut
 * holds for one element only, so a longer row is refused with an SQL error before the predicate is
 * made.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AENullPredicateBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AENullPredicateBuilder.cpp";
} // namespace

void AENullPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AERowValueListBuilder rowBuilder(m_queryScope);
    AutoPtr<AEValueList> tested = rowBuilder.Build(node->GetChild(0));
    // For the row (1, NULL), IS NULL is false as not every element is null, so its negation would
    // be true, while IS NOT NULL must be false because one element is null.
    if (1 != tested->GetNumChildren())
    {
        // (a, b) IS NOT NULL means "no element is null", not NOT((a, b) IS NULL).
        throw SESqlErrorException(SEUtils::MakeErrorInfo(RowConstructorNotSupported), {});
    }
    AutoPtr<AEBooleanExpr> predicate(new AENullPredicate(std::move(tested)));
    m_result = AEBuilderUtilities::NegateIf(node->GetChild(1), std::move(predicate));
}

} // namespace SQLEngine
} // namespace Orvel
