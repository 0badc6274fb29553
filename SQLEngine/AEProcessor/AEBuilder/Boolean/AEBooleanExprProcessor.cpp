/*
 * Plugs the value composer into the shared condition walk, with the scope passed along each time,
 * so the walk over AND, OR, NOT and the predicates needs no code here.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprProcessor.h"

#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprComposer.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprProcessor.cpp";
} // namespace

void AEBooleanExprProcessor::DefaultVisit(AENode*)
{
    throw SEInvalidOperationException("DefaultVisit", SOURCE_UNIT, __LINE__);
}

void AEBooleanExprProcessor::RewriteList(AEValueList* list)
{
    AEValueExprComposer::ComposeValueList(list, m_scope);
}

SharedPtr<AEValueExpr> AEBooleanExprProcessor::RewriteOperand(SharedPtr<AEValueExpr> operand)
{
    // The expression returned replaces the operand, so the caller has to store it back in the
    // predicate.
    return AEValueExprComposer::ComposeValueExpr(operand, m_scope);
}

} // namespace SQLEngine
} // namespace Orvel
