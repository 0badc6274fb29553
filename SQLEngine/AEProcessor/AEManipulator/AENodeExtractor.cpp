/*
 * Pulls a condition, or a whole unary relational node, out of the expression tree and closes the
 * gap. The two condition methods go by the parent's kind: an AND hands its other operand up
 * through ExtractAnd, a join stays and gets TRUE, and a selection is spliced out through
 * ExtractRelationalExprFromTree. The swapping itself is done by AETreeManipulator, which in turn
 * calls this class to detach a condition. Parents are checked before an operand is taken, because
 * a throw would not put it back.
 */
#include "SQLEngine/AEProcessor/AEManipulator/AENodeExtractor.h"

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEManipulator/AENodeExtractor.cpp";

bool IsOfType(const AENode* node, AENodeType type)
{
    return (nullptr != node) && (type == node->GetNodeType());
}

// The parents an AND that lost an operand can hand the other one to.
bool CanTakeRemainingOperand(const AENode* parent)
{
    // OR and NOT are left out: turning (a AND b) OR c into b OR c while a moves elsewhere would
    // change the result.
    return IsOfType(parent, AE_NT_SELECT) || IsOfType(parent, AE_NT_JOIN) || IsOfType(parent, AE_NT_AND);
}

// The parents a unary relational node can be spliced out of.
bool IsSpliceableUnaryParent(const AENode* parent)
{
    switch (parent->GetNodeType())
    {
    case AE_NT_AGGREGATE:
    case AE_NT_DISTINCT:
    case AE_NT_PROJECT:
    case AE_NT_SELECT:
    case AE_NT_SUBQUERY:
    case AE_NT_TOP:
    case AE_NT_SORT:
    case AE_NT_QUERY:
        return true;
    default:
        return false;
    }
}

bool IsSpliceableBinaryParent(const AENode* parent)
{
    switch (parent->GetNodeType())
    {
    case AE_NT_CROSS_JOIN:
    case AE_NT_EXCEPT:
    case AE_NT_RESERVED_16:
    case AE_NT_JOIN:
    case AE_NT_UNION:
        return true;
    default:
        return false;
    }
}

// The checks of ExtractRelationalExprFromTree, before anything changes.
void CheckRemovable(AERelationalExpr* node)
{
    AENode* parent = node->GetParent();
    if (nullptr == parent)
    {
        throw SEInvalidOperationException("ExtractRelationalExprFromTree", SOURCE_UNIT, __LINE__);
    }
    if (!node->IsUnaryRelationalExpr() || !(IsSpliceableUnaryParent(parent) || IsSpliceableBinaryParent(parent)))
    {
        throw SEInvalidArgumentException("ExtractRelationalExprFromTree", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<AEBooleanExpr> PushedDownTrue()
{
    AutoPtr<AEBooleanExpr> condition(new AEBooleanTrue());
    condition->SetIsPushedDown(true);
    return condition;
}

// The node's operand in the node's place; the node is deleted.
void Splice(AENode* parent, AERelationalExpr* node)
{
    // The operand leaves the node first, so that deleting the node, when the handle returned by
    // ReplaceRelationalChild is dropped, does not take the subtree along.
    AutoPtr<AERelationalExpr> operand = node->GetAsUnaryRelationalExpr()->TakeOperand();
    AETreeManipulator::ReplaceRelationalChild(parent, node, std::move(operand));
}

} // namespace

// With the selection condition (a AND b) and b as the condition, isLeft is false, b is taken from
// the right, and ExtractAnd moves a up to become the whole selection condition. The AND is deleted
// on the way, so the caller's parent pointer is dead afterwards.
AutoPtr<AEBooleanExpr> AENodeExtractor::ExtractFromBooleanExpr(AEBooleanExpr* parent, AEBooleanExpr* condition)
{
    const AENodeType type = parent->GetNodeType();
    if ((AE_NT_NOT == type) || (AE_NT_OR == type))
    {
        return AutoPtr<AEBooleanExpr>();
    }
    if (AE_NT_AND != type)
    {
        throw SEInvalidArgumentException("ExtractFromBooleanExpr", SOURCE_UNIT, __LINE__);
    }
    AEAnd* andNode = parent->GetAsAnd();
    // ExtractAnd makes the same check, but by then the operand would already be out of the tree.
    if (!CanTakeRemainingOperand(andNode->GetParent()))
    {
        throw SEInvalidOperationException("ExtractAnd", SOURCE_UNIT, __LINE__);
    }
    // Anything that is not the left operand is taken to be the right one, so the condition has to
    // be a direct operand of this AND.
    const bool isLeft = (andNode->GetLeftOperand() == condition);
    AutoPtr<AEBooleanExpr> extracted = isLeft ? andNode->TakeLeftOperand() : andNode->TakeRightOperand();
    ExtractAnd(andNode, isLeft);
    return extracted;
}

AutoPtr<AEBooleanExpr> AENodeExtractor::ExtractFromRelationalExpr(AERelationalExpr* parent)
{
    if (IsOfType(parent, AE_NT_JOIN))
    {
        AEJoin* join = parent->GetAsJoin();
        AutoPtr<AEBooleanExpr> condition = join->TakeJoinCond();
        join->SetJoinCond(PushedDownTrue());
        return condition;
    }
    if (!IsOfType(parent, AE_NT_SELECT))
    {
        throw SEInvalidArgumentException("ExtractFromRelationalExpr", SOURCE_UNIT, __LINE__);
    }
    // Checked before the condition is taken: a selection that cannot be spliced out, for example
    // one without a parent, must keep its condition when this throws.
    CheckRemovable(parent);
    AESelect* select = parent->GetAsSelect();
    AutoPtr<AEBooleanExpr> condition = select->TakeSelectCond();
    select->SetSelectCond(PushedDownTrue());
    // Deletes the selection, so parent must not be used after this line; a join passed in stays
    // alive.
    ExtractRelationalExprFromTree(parent);
    return condition;
}

void AENodeExtractor::ExtractAnd(AEAnd* andNode, bool leftWasTaken)
{
    AENode* parent = andNode->GetParent();
    if (!CanTakeRemainingOperand(parent))
    {
        throw SEInvalidOperationException("ExtractAnd", SOURCE_UNIT, __LINE__);
    }
    AutoPtr<AEBooleanExpr> remaining = leftWasTaken ? andNode->TakeRightOperand() : andNode->TakeLeftOperand();
    // The emptied AND is deleted by the replacement.
    const bool isLeft = AETreeManipulator::IsLeftOperand(parent, andNode);
    AETreeManipulator::ReplaceCondition(parent, std::move(remaining), isLeft);
}

void AENodeExtractor::ExtractRelationalExprFromTree(AERelationalExpr* node)
{
    CheckRemovable(node);
    AENode* parent = node->GetParent();
    if (IsSpliceableBinaryParent(parent))
    {
        SpliceIntoBinary(parent, node);
        return;
    }
    SpliceIntoUnary(parent, node);
}

void AENodeExtractor::SpliceIntoUnary(AENode* parent, AERelationalExpr* node)
{
    Splice(parent, node);
}

void AENodeExtractor::SpliceIntoBinary(AENode* parent, AERelationalExpr* node)
{
    Splice(parent, node);
}

} // namespace SQLEngine
} // namespace Orvel
