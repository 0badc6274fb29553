/*
 * Builds an EXISTS predicate from a node whose one child is the sub-query, using the sub-query
 * helper that IN and the quantified comparisons also use.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEExistsPredicateBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AEExistsPredicateBuilder.cpp";
} // namespace

void AEExistsPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // No single-column check follows, unlike IN, because EXISTS asks only whether there is a row.
    AutoPtr<AESubQuery> subQuery = AEBuilderUtilities::BuildPredicateSubQuery(node->GetChild(0), m_queryScope);
    m_result.Reset(new AEExistsPredicate(std::move(subQuery)));
}

} // namespace SQLEngine
} // namespace Orvel
