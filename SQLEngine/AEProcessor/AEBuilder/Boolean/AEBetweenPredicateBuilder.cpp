/*
 * Builds the operands of a BETWEEN node as row value lists and moves them into two comparisons.
 * The node has three children: the tested value, the negation marker, and a node holding the two
 * bounds. All four lists are built before the marker is read, so both forms start from the same
 * operands and differ only in their operators and connective.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBetweenPredicateBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBetweenPredicateBuilder.cpp";
} // namespace

void AEBetweenPredicateBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (PS_NT_BETWEEN != node->GetNonTerminalType())
    {
        throw SEInvalidOperationException("VisitNonTerminalParseNode", SOURCE_UNIT, __LINE__);
    }
    if (!HasChildren(node, 3))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AERowValueListBuilder rowBuilder(m_queryScope);
    // A parameter marker in the tested value is built into both copies; the
    // context registers its number once.
    AutoPtr<AEValueList> lowTested = rowBuilder.Build(node->GetChild(0));
    // A second build is needed because the first list is moved into the lower comparison and
    // cannot be shared with the upper one.
    AutoPtr<AEValueList> highTested = rowBuilder.Build(node->GetChild(0));
    PSParseNode* bounds = node->GetChild(2);
    if (!HasChildren(bounds, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AutoPtr<AEValueList> low = rowBuilder.Build(bounds->GetChild(0));
    AutoPtr<AEValueList> high = rowBuilder.Build(bounds->GetChild(1));
    DSIExtDataEngineContext* context = m_queryScope->GetDataEngine()->GetContext();
    // NOT is folded into the operators, so no AENot is created. For 5 NOT BETWEEN 1 AND 3, 5 < 1
    // is false and 5 > 3 is true, so the OR is true.
    if (AEBuilderUtilities::IsNegated(node->GetChild(1)))
    {
        AutoPtr<AEBooleanExpr> below(new AEComparison(context, SE_COMP_LT, std::move(lowTested), std::move(low)));
        AutoPtr<AEBooleanExpr> above(
            new AEComparison(context, SE_COMP_GT, std::move(highTested), std::move(high)));
        m_result.Reset(new AEOr(std::move(below), std::move(above)));
        return;
    }
    // For 5 BETWEEN 1 AND 3, 5 >= 1 is true but 5 <= 3 is false, giving false. Bounds written as 3
    // AND 1 match no number, since a value would have to be at least 3 and at most 1.
    AutoPtr<AEBooleanExpr> fromLow(new AEComparison(context, SE_COMP_GE, std::move(lowTested), std::move(low)));
    AutoPtr<AEBooleanExpr> toHigh(new AEComparison(context, SE_COMP_LE, std::move(highTested), std::move(high)));
    m_result.Reset(new AEAnd(std::move(fromLow), std::move(toHigh)));
}

} // namespace SQLEngine
} // namespace Orvel
