/*
 * Supplies the two rewriting steps of the shared condition walk for the outer-reference pass: a
 * value list is processed in place, while a single operand is handed over and the expression that
 * comes back takes its slot.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprOuterRefProcessor.h"

#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprOuterRefProcessor.h"
#include "SQLEngine/AETree/AENode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

void AEBooleanExprOuterRefProcessor::DefaultVisit(AENode* node)
{
    AEValueExprRewriter::RaiseNotGrouped(node);
}

void AEBooleanExprOuterRefProcessor::RewriteList(AEValueList* list)
{
    AEValueExprOuterRefProcessor::ProcessValueList(list, m_scope);
}

SharedPtr<AEValueExpr> AEBooleanExprOuterRefProcessor::RewriteOperand(SharedPtr<AEValueExpr> operand)
{
    return AEValueExprOuterRefProcessor::ProcessValueExpr(operand, m_scope);
}

} // namespace SQLEngine
} // namespace Orvel
