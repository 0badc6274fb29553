/*
 * Turns a two-child comparison node into an AEComparison. Both sides go through the row value
 * builder, left first, so even x = 1 becomes a comparison of two value lists, and the operator
 * comes from the type of the node itself.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEComparisonPredicateBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/AETree/AEUtils.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AEComparisonPredicateBuilder.cpp";
} // namespace

void AEComparisonPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // One row builder serves both sides, as each Build hands its list over to the caller.
    AERowValueListBuilder rowBuilder(m_queryScope);
    AutoPtr<AEValueList> left = rowBuilder.Build(node->GetChild(0));
    AutoPtr<AEValueList> right = rowBuilder.Build(node->GetChild(1));
    // An unexpected node type fails here with "InvalidArgument".
    const SEComparisonType op = AEUtils::GetComparisonOperator(node->GetNonTerminalType());
    // The comparison takes over both lists; the data engine's context goes in with them.
    m_result.Reset(new AEComparison(m_queryScope->GetDataEngine()->GetContext(), op, std::move(left),
                                    std::move(right)));
}

} // namespace SQLEngine
} // namespace Orvel
