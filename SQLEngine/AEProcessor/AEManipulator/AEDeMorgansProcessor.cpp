/*
 * Replaces a NOT over a comparison with the single comparison that means the opposite, so NOT (a >
 * 5) becomes a <= 5. Process validates the nodes, moves the operand lists into a new comparison
 * and puts it in the NOT's place under the parent. After a successful call the pointer to the NOT
 * must not be used again.
 */
#include "SQLEngine/AEProcessor/AEManipulator/AEDeMorgansProcessor.h"

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEManipulator/AEDeMorgansProcessor.cpp";
} // namespace

AEComparison* AEDeMorgansProcessor::Process(DSIExtDataEngineContext* context, AEBooleanExpr* notNode)
{
    // The order of the tests matters: the node type is confirmed before GetAsNot is used to reach
    // the operand.
    if ((nullptr == context) || (nullptr == notNode) || (AE_NT_NOT != notNode->GetNodeType()) ||
        (AE_NT_COMPARISON != notNode->GetAsNot()->GetOperand()->GetNodeType()))
    {
        throw SEInvalidArgumentException("Process", SOURCE_UNIT, __LINE__);
    }
    AENode* parent = notNode->GetParent();
    if ((nullptr == parent) || !(parent->IsBooleanExpr() || parent->IsRelationalExpr()))
    {
        // Nothing can take the new comparison: leave the NOT whole.
        throw SELogicErrorException(MakeSourcePositionParameters("Process", SOURCE_UNIT, __LINE__));
    }
    AEComparison* comparison = notNode->GetAsNot()->GetOperand()->GetAsComparison();
    // The operator is negated before the operands are taken, so an operator without an opposite
    // throws while the tree is still whole.
    const SEComparisonType negated = NegateComparisonOp(comparison->GetComparisonOp());
    // The side is looked up while the NOT is still attached to its parent, as the replacement
    // needs it.
    const bool isLeft = AETreeManipulator::IsLeftOperand(parent, notNode);
    AutoPtr<AEValueList> left = comparison->TakeLeftOperand();
    AutoPtr<AEValueList> right = comparison->TakeRightOperand();
    AEComparison* result = new AEComparison(context, negated, std::move(left), std::move(right));
    // The NOT goes with the emptied comparison under it.
    AETreeManipulator::ReplaceCondition(parent, AutoPtr<AEBooleanExpr>(result), isLeft);
    // The parent owns the new comparison by now; the caller gets a plain pointer and must not
    // delete it.
    return result;
}

// The boundary value changes sides: 5 fails a > 5 and satisfies a <= 5. Applying the mapping twice
// gives the first operator back.
SEComparisonType AEDeMorgansProcessor::NegateComparisonOp(SEComparisonType comparisonOp)
{
    switch (comparisonOp)
    {
    case SE_COMP_EQ:
        return SE_COMP_NE;
    case SE_COMP_NE:
        return SE_COMP_EQ;
    case SE_COMP_GT:
        return SE_COMP_LE;
    case SE_COMP_GE:
        return SE_COMP_LT;
    case SE_COMP_LT:
        return SE_COMP_GE;
    case SE_COMP_LE:
        return SE_COMP_GT;
    default:
        throw SEInvalidArgumentException("NegateComparisonOp", SOURCE_UNIT, __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
