/*
 * Rewrites the expression tree in place: it moves filter conditions towards the data, turns cross
 * joins into joins and back, and swaps single operands. PushDown picks a method by the target's
 * node type; DetachCondition then takes the condition out through AENodeExtractor, and it is
 * either combined by AND with an existing condition or put in a new selection. Handles own the
 * relational and boolean nodes, so an operand is taken from its old parent before a new one gets
 * it, and dropping the handle of a replaced node deletes it. The free functions at the end search
 * the tree without changing it.
 */
#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"

#include "SQLEngine/AEProcessor/AEManipulator/AENodeExtractor.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/DSIExt/DSIExtPassdownInformation.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.cpp";

// The line comes in as a parameter because __LINE__ in here would name this helper instead of the
// failing check. Being noreturn, these helpers can also end a method that has to return a value,
// as in ReplaceSubQueryNode.
[[noreturn]] void RaiseCannotReplace(int32_t line)
{
    throw SEInvalidOperationException("ReplaceValueExpr", SOURCE_UNIT, line);
}

[[noreturn]] void RaiseInvalidArgument(const char* method, int32_t line)
{
    throw SEInvalidArgumentException(method, SOURCE_UNIT, line);
}

[[noreturn]] void RaiseInvalidOperation(const char* operation, int32_t line)
{
    throw SEInvalidOperationException(operation, SOURCE_UNIT, line);
}

[[noreturn]] void RaiseLogicError(const char* method, int32_t line)
{
    throw SELogicErrorException(MakeSourcePositionParameters(method, SOURCE_UNIT, line));
}

bool IsOfType(const AENode* node, AENodeType type)
{
    return (nullptr != node) && (type == node->GetNodeType());
}

// Aggregation, DISTINCT and projection: the unary parents under which a
// pushed condition gets a selection of its own.
bool IsSelectableUnary(const AENode* node)
{
    // Reads the node type straight away, so callers rule out a null parent first; the IsOfType
    // tests accept null.
    const AENodeType type = node->GetNodeType();
    return (AE_NT_AGGREGATE == type) || (AE_NT_DISTINCT == type) || (AE_NT_PROJECT == type);
}

bool IsJoinOrCrossJoin(const AENode* node)
{
    return IsOfType(node, AE_NT_JOIN) || IsOfType(node, AE_NT_CROSS_JOIN);
}

AERelationalExpr* AsRelational(AENode* node)
{
    return node->GetAsRelationalExpr();
}

// The replacement in the place of the node's operand, which must be the child.
template <typename Node>
AutoPtr<AERelationalExpr> SwapOperand(Node* node, AERelationalExpr* child, AutoPtr<AERelationalExpr> replacement)
{
    if (node->GetOperand() != child)
    {
        RaiseInvalidArgument("ReplaceRelationalChild", __LINE__);
    }
    AutoPtr<AERelationalExpr> old = node->TakeOperand();
    node->SetOperand(std::move(replacement));
    return old;
}

AutoPtr<AEBooleanExpr> Adopted(AutoPtr<AEBooleanExpr> condition)
{
    condition->SetIsPushedDown(true);
    return condition;
}

// Takes the slot's operand and sets the new one; the old one is returned.
template <typename Node, typename Take, typename Set>
SharedPtr<AEValueExpr> Swap(Node* node, Take take, Set set, SharedPtr<AEValueExpr> newExpression)
{
    SharedPtr<AEValueExpr> old = (node->*take)();
    (node->*set)(newExpression);
    return old;
}

// Whatever is not the left operand is treated as the right one, so the old expression has to be
// one of the two. ReplaceValueExpr tests both sides of a LIKE first, since a LIKE has the escape
// character as a third slot.
template <typename Node>
SharedPtr<AEValueExpr> SwapLeftOrRight(Node* node, AEValueExpr* oldExpression,
                                       SharedPtr<AEValueExpr> newExpression)
{
    if (node->GetLeftOperand() == oldExpression)
    {
        return Swap(node, &Node::TakeLeftOperand, &Node::SetLeftOperand, newExpression);
    }
    return Swap(node, &Node::TakeRightOperand, &Node::SetRightOperand, newExpression);
}

// Finds the slot from the parent's kind. Where a kind has one replaceable slot, it is swapped
// without a comparison; where it has two, one is compared and the other is the fallback. The
// caller therefore has to pass the real parent of the old expression, as ReplaceValueExpr does by
// reading GetParent.
SharedPtr<AEValueExpr> ReplaceInValue(AEValueExpr* parent, AEValueExpr* oldExpression,
                                      SharedPtr<AEValueExpr> newExpression)
{
    if (parent->IsBinaryValueExpr())
    {
        return SwapLeftOrRight(static_cast<AEBinaryValueExpr*>(parent->GetAsBinaryValueExpr()), oldExpression,
                               newExpression);
    }
    if (parent->IsUnaryValueExpr())
    {
        AEUnaryValueExpr* unary = parent->GetAsUnaryValueExpr();
        return Swap(unary, &AEUnaryValueExpr::TakeOperand, &AEUnaryValueExpr::SetOperand, newExpression);
    }
    switch (parent->GetNodeType())
    {
    case AE_NT_SEARCHED_CASE:
    {
        AESearchedCase* searched = parent->GetAsSearchedCase();
        return Swap(searched, &AESearchedCase::TakeElseClause, &AESearchedCase::SetElseClause, newExpression);
    }
    case AE_NT_SEARCHED_WHEN_CLAUSE:
    {
        AESearchedWhenClause* when = parent->GetAsSearchedWhenClause();
        return Swap(when, &AESearchedWhenClause::TakeRightOperand, &AESearchedWhenClause::SetRightOperand,
                    newExpression);
    }
    case AE_NT_SIMPLE_CASE:
    {
        AESimpleCase* simple = parent->GetAsSimpleCase();
        if (simple->GetCaseOperand() == oldExpression)
        {
            return Swap(simple, &AESimpleCase::TakeCaseOperand, &AESimpleCase::SetCaseOperand, newExpression);
        }
        return Swap(simple, &AESimpleCase::TakeElseClause, &AESimpleCase::SetElseClause, newExpression);
    }
    case AE_NT_SIMPLE_WHEN_CLAUSE:
        return SwapLeftOrRight(parent->GetAsSimpleWhenClause(), oldExpression, newExpression);
    default:
        RaiseCannotReplace(__LINE__);
    }
}

} // namespace

// Merges a selection and the cross join under it into one join: SELECT[a.x = b.x] over the cross
// join of A and B becomes JOIN[a.x = b.x] of A and B, in the selection's place. All checks come
// before the first Take call, so a refused conversion leaves the tree unchanged. After success
// both arguments point to deleted nodes.
void AETreeManipulator::ConvertCrossJoinToJoin(AERelationalExpr* crossJoin, AERelationalExpr* select)
{
    if ((nullptr == crossJoin) || (nullptr == select))
    {
        RaiseInvalidArgument("ConvertCrossJoinToJoin", __LINE__);
    }
    if (!IsOfType(crossJoin, AE_NT_CROSS_JOIN) || !IsOfType(select, AE_NT_SELECT))
    {
        RaiseInvalidOperation("ConvertCrossJoinToJoin", __LINE__);
    }
    AESelect* selection = select->GetAsSelect();
    AENode* parent = select->GetParent();
    if ((selection->GetOperand() != crossJoin) || (nullptr == selection->GetSelectCond()) || (nullptr == parent))
    {
        RaiseInvalidArgument("ConvertCrossJoinToJoin", __LINE__);
    }
    AECrossJoin* cross = crossJoin->GetAsCrossJoin();
    AutoPtr<AERelationalExpr> left = cross->TakeLeftOperand();
    AutoPtr<AERelationalExpr> right = cross->TakeRightOperand();
    AutoPtr<AERelationalExpr> join(new AEJoin(std::move(left), std::move(right), selection->TakeSelectCond()));
    // The selection goes with the emptied cross join under it.
    ReplaceRelationalChild(parent, select, std::move(join));
}

// Works only when the join condition is the TRUE node; a join with a null condition is refused as
// well, because IsOfType answers false for null. The operands move to the new cross join and the
// emptied join is deleted, so the caller's pointer is dead afterwards.
void AETreeManipulator::ConvertJoinToCrossJoin(AERelationalExpr* join)
{
    if (nullptr == join)
    {
        RaiseInvalidArgument("ConvertJoinToCrossJoin", __LINE__);
    }
    AEJoin* inner = join->GetAsJoin();
    if (!IsOfType(inner->GetJoinCond(), AE_NT_BOOLEAN_TRUE))
    {
        RaiseInvalidOperation("ConvertJoinToCrossJoin", __LINE__);
    }
    AENode* parent = join->GetParent();
    if (nullptr == parent)
    {
        RaiseInvalidArgument("ConvertJoinToCrossJoin", __LINE__);
    }
    AutoPtr<AERelationalExpr> left = inner->TakeLeftOperand();
    AutoPtr<AERelationalExpr> right = inner->TakeRightOperand();
    ReplaceRelationalChild(parent, join, AutoPtr<AERelationalExpr>(new AECrossJoin(std::move(left), std::move(right))));
}

// Replaces a child that the caller does not name: the old operand is found by its shape. Under a
// binary parent oldType says what to look for on the left: with AE_NT_CROSS_JOIN a selection whose
// condition is gone, with AE_NT_JOIN a join whose condition is TRUE. If the left side does not
// match, the right side is replaced without a look at it. For other parents oldType is not used.
void AETreeManipulator::ReplaceRelExprOperand(AENode* parent, AutoPtr<AERelationalExpr> operand, AENodeType oldType)
{
    if (operand.IsNull() || (nullptr == parent))
    {
        RaiseInvalidArgument("ReplaceRelExprOperand", __LINE__);
    }
    AERelationalExpr* old = nullptr;
    if (parent->IsRelationalExpr() && parent->GetAsRelationalExpr()->IsBinaryRelationalExpr())
    {
        AENode* left = parent->GetChild(0);
        bool isLeft = false;
        if (AE_NT_CROSS_JOIN == oldType)
        {
            isLeft = IsOfType(left, AE_NT_SELECT) && (nullptr == AsRelational(left)->GetAsSelect()->GetSelectCond());
        }
        else if (AE_NT_JOIN == oldType)
        {
            isLeft = IsOfType(left, AE_NT_JOIN) &&
                     IsOfType(AsRelational(left)->GetAsJoin()->GetJoinCond(), AE_NT_BOOLEAN_TRUE);
        }
        else
        {
            RaiseInvalidOperation("ReplaceRelExprOperand", __LINE__);
        }
        old = AsRelational(parent->GetChild(isLeft ? 0 : 1));
    }
    else if (parent->IsStatement())
    {
        if (AE_NT_QUERY != parent->GetNodeType())
        {
            RaiseInvalidOperation("ReplaceRelExprOperand", __LINE__);
        }
        old = AsRelational(parent->GetChild(0));
    }
    else if (parent->IsRelationalExpr() && (1 <= parent->GetNumChildren()) &&
             (nullptr != parent->GetChild(0)) && parent->GetChild(0)->IsRelationalExpr())
    {
        // Unary relational nodes and sub-queries.
        old = AsRelational(parent->GetChild(0));
    }
    else
    {
        // Anything else must answer as a sort.
        old = AsRelational(parent->GetAsQueryOperation()->GetAsSort()->GetChild(0));
    }
    ReplaceRelationalChild(parent, old, std::move(operand));
}

// Moves the condition to the target, or just flags it when it is already in place. Target kinds
// without a case are left alone: the condition then keeps both its place and its flag.
void AETreeManipulator::PushDown(DSIExtPassdownInformation* advisor, AEBooleanExpr* condition,
                                 AERelationalExpr* target)
{
    switch (target->GetNodeType())
    {
    case AE_NT_CROSS_JOIN:
        PushToCrossJoin(condition, target);
        break;
    case AE_NT_JOIN:
        PushToJoin(condition, target);
        break;
    case AE_NT_SELECT:
        // Detaching the whole condition would make AENodeExtractor delete the selection, and
        // PushToSelect would then work on a deleted target. A condition that is one side of an AND
        // can be moved: pushing b into SELECT[a AND b] first leaves SELECT[a] and then gives
        // SELECT[b AND a].
        if (condition->GetParent() == target)
        {
            // Already the selection's whole condition.
            condition->SetIsPushedDown(true);
            break;
        }
        PushToSelect(DetachCondition(condition), target);
        break;
    case AE_NT_SUBQUERY:
        PushToSubQuery(condition, target);
        break;
    case AE_NT_TABLE:
        PushToTable(advisor, condition, target);
        break;
    default:
        break;
    }
}

// Returns a handle that owns the condition, already flagged as pushed down. A condition without a
// parent is wrapped directly, so no other handle may own it at that point. Otherwise its old place
// is closed up: an AND is replaced by its other operand, a join gets TRUE, and a selection that
// held nothing else is deleted, which invalidates pointers to that selection.
AutoPtr<AEBooleanExpr> AETreeManipulator::DetachCondition(AEBooleanExpr* condition)
{
    AENode* parent = condition->GetParent();
    AutoPtr<AEBooleanExpr> detached = (nullptr == parent) ? AutoPtr<AEBooleanExpr>(condition)
                                                          : ExtractCondition(parent, condition);
    if (detached.IsNull())
    {
        // A condition under NOT or OR has no place of its own to leave.
        RaiseLogicError("DetachCondition", __LINE__);
    }
    return Adopted(std::move(detached));
}

// Under a relational parent the whole condition is taken and the condition argument is not looked
// at; it matters only for choosing the side of an AND.
AutoPtr<AEBooleanExpr> AETreeManipulator::ExtractCondition(AENode* parent, AEBooleanExpr* condition)
{
    if (parent->IsBooleanExpr())
    {
        return AENodeExtractor::ExtractFromBooleanExpr(parent->GetAsBooleanExpr(), condition);
    }
    if (parent->IsRelationalExpr())
    {
        return AENodeExtractor::ExtractFromRelationalExpr(parent->GetAsRelationalExpr());
    }
    RaiseLogicError("ExtractCondition", __LINE__);
}

// Under an aggregation, DISTINCT, projection or join the table gets a new selection; a selection
// already above it takes the condition into its own. With no advisor, JOIN[a.x = 1] of A and B
// becomes JOIN[TRUE] of SELECT[a.x = 1] over A and B.
void AETreeManipulator::PushToTable(DSIExtPassdownInformation* advisor, AEBooleanExpr* condition,
                                    AERelationalExpr* table)
{
    if (!IsOfType(table, AE_NT_TABLE))
    {
        RaiseInvalidOperation("PushToTable", __LINE__);
    }
    AENode* parent = table->GetParent();
    if ((nullptr == parent) ||
        !(IsSelectableUnary(parent) || IsJoinOrCrossJoin(parent) || IsOfType(parent, AE_NT_SELECT)))
    {
        RaiseInvalidArgument("PushToTable", __LINE__);
    }
    condition->SetIsPushedDown(true);
    AERelationalExpr* above = AsRelational(parent);
    if (IsSelectableUnary(parent))
    {
        InsertSelectUnderUnary(above, DetachCondition(condition));
    }
    else if (IsJoinOrCrossJoin(parent))
    {
        // When the advisor accepts the join but not this filter, no selection is put between them,
        // so the table stays a direct operand of the join. The condition then keeps its place and
        // is only flagged. Without an advisor the selection is inserted.
        if ((nullptr != advisor) && !advisor->CanPassdownFilter(condition) && advisor->CanPassdownJoin(above))
        {
            return;
        }
        InsertSelectUnderBinary(above, table, DetachCondition(condition));
    }
    else if (condition->GetParent() != parent)
    {
        // Here the condition comes from elsewhere or from inside an AND. If it were the
        // selection's whole condition, detaching it would delete the selection that above points
        // to.
        PushToSelect(DetachCondition(condition), above);
    }
}

// Adds the condition to an inner join's own condition: JOIN[a.x = b.x] that gets a.y = b.y becomes
// JOIN[a.y = b.y AND a.x = b.x], with the new one on the left.
void AETreeManipulator::PushToJoin(AEBooleanExpr* condition, AERelationalExpr* join)
{
    if (!IsOfType(join, AE_NT_JOIN))
    {
        RaiseInvalidOperation("PushToJoin", __LINE__);
    }
    AEJoin* target = join->GetAsJoin();
    if (AE_INNER_JOIN != target->GetJoinType())
    {
        // An outer join's condition decides which rows are null-extended,
        // not which rows remain: the condition goes above the join.
        PushToCrossJoin(condition, join);
        return;
    }
    condition->SetIsPushedDown(true);
    AEBooleanExpr* joinCondition = target->GetJoinCond();
    // A condition equal to the join condition, or to a node within it, is not added a second time.
    // It is flagged and stays where it is; this also covers a condition that already belongs to
    // this join.
    if ((nullptr != joinCondition) &&
        (condition->IsEqual(joinCondition) || (nullptr != FindEqualNode(joinCondition, condition))))
    {
        return;
    }
    AutoPtr<AEBooleanExpr> detached = DetachCondition(condition);
    // TRUE adds nothing to an AND, so it is dropped and the new condition stands alone.
    if ((nullptr == target->GetJoinCond()) || IsOfType(target->GetJoinCond(), AE_NT_BOOLEAN_TRUE))
    {
        if (nullptr != target->GetJoinCond())
        {
            target->TakeJoinCond();
        }
        target->SetJoinCond(std::move(detached));
        return;
    }
    AutoPtr<AEBooleanExpr> old = target->TakeJoinCond();
    target->SetJoinCond(AutoPtr<AEBooleanExpr>(new AEAnd(std::move(detached), std::move(old))));
}

// Puts the condition above the cross join, since a cross join has no condition of its own.
// PushToJoin also sends outer joins here, so crossJoin may be an AEJoin. Unlike a table or a
// sub-query, the node may stand directly under the query, which then gets the new selection as its
// operand.
void AETreeManipulator::PushToCrossJoin(AEBooleanExpr* condition, AERelationalExpr* crossJoin)
{
    AENode* parent = crossJoin->GetParent();
    if (IsOfType(parent, AE_NT_SELECT) && condition->IsEqual(AsRelational(parent)->GetAsSelect()->GetSelectCond()))
    {
        condition->SetIsPushedDown(true);
        return;
    }
    // Tested before DetachCondition: once the condition is out of the tree, a refusal would lose
    // it.
    if ((nullptr == parent) || !(IsSelectableUnary(parent) || IsJoinOrCrossJoin(parent) ||
                                 IsOfType(parent, AE_NT_SELECT) || IsOfType(parent, AE_NT_QUERY)))
    {
        RaiseInvalidArgument("PushToCrossJoin", __LINE__);
    }
    AutoPtr<AEBooleanExpr> detached = DetachCondition(condition);
    // Detaching never removes the cross join's parent: a selection right
    // above it whose whole condition this is was handled first.
    parent = crossJoin->GetParent();
    if (IsOfType(parent, AE_NT_QUERY))
    {
        InsertSelectUnderQuery(parent->GetAsStatement()->GetAsQuery(), std::move(detached));
    }
    else if (IsSelectableUnary(parent))
    {
        InsertSelectUnderUnary(AsRelational(parent), std::move(detached));
    }
    else if (IsJoinOrCrossJoin(parent))
    {
        InsertSelectUnderBinary(AsRelational(parent), crossJoin, std::move(detached));
    }
    else
    {
        PushToSelect(std::move(detached), AsRelational(parent));
    }
}

// Takes over a condition that has already been detached. SELECT[a] that receives b becomes
// SELECT[b AND a], and SELECT[TRUE] becomes SELECT[b].
void AETreeManipulator::PushToSelect(AutoPtr<AEBooleanExpr> condition, AERelationalExpr* select)
{
    if (!IsOfType(select, AE_NT_SELECT))
    {
        RaiseInvalidOperation("PushToSelect", __LINE__);
    }
    if (condition.IsNull())
    {
        RaiseInvalidArgument("PushToSelect", __LINE__);
    }
    AESelect* selection = select->GetAsSelect();
    AutoPtr<AEBooleanExpr> old = selection->TakeSelectCond();
    if (IsOfType(old.Get(), AE_NT_BOOLEAN_TRUE))
    {
        selection->SetSelectCond(std::move(condition));
        return;
    }
    selection->SetSelectCond(AutoPtr<AEBooleanExpr>(new AEAnd(std::move(condition), std::move(old))));
}

// The condition ends up in a new selection right on top of the sub-query, even if there is a
// selection above already: pushing b from SELECT[a AND b] gives SELECT[a] over SELECT[b] over the
// sub-query.
void AETreeManipulator::PushToSubQuery(AEBooleanExpr* condition, AERelationalExpr* subQuery)
{
    if (!IsOfType(subQuery, AE_NT_SUBQUERY))
    {
        RaiseInvalidOperation("PushToSubQuery", __LINE__);
    }
    AENode* parent = subQuery->GetParent();
    if ((nullptr == parent) ||
        !(IsSelectableUnary(parent) || IsOfType(parent, AE_NT_SELECT) || IsJoinOrCrossJoin(parent)))
    {
        RaiseInvalidArgument("PushToSubQuery", __LINE__);
    }
    // Holds for a join above as well: its whole condition stays in the join, unlike in
    // PushToTable. For a selection the early return is needed, because detaching would delete the
    // parent that is used below.
    if (condition->GetParent() == parent)
    {
        // Already the whole condition of the selection right above.
        condition->SetIsPushedDown(true);
        return;
    }
    AutoPtr<AEBooleanExpr> detached = DetachCondition(condition);
    if (IsJoinOrCrossJoin(parent))
    {
        InsertSelectUnderBinary(AsRelational(parent), subQuery, std::move(detached));
    }
    else
    {
        // A selection right above gets a second one under it.
        InsertSelectUnderUnary(AsRelational(parent), std::move(detached));
    }
}

// The query's operand handle is not typed as relational, so the operand is checked, released with
// Detach and wrapped again. Without Detach two handles would own the same node.
void AETreeManipulator::InsertSelectUnderQuery(AEQuery* query, AutoPtr<AEBooleanExpr> condition)
{
    if (condition.IsNull() || (nullptr == query) || !query->GetOperand()->IsRelationalExpr())
    {
        RaiseInvalidArgument("InsertSelectUnderQuery", __LINE__);
    }
    AutoPtr<AERelationalExpr> operand(query->TakeOperand().Detach()->GetAsRelationalExpr());
    query->SetOperand(AutoPtr<AERelationalExpr>(new AESelect(std::move(operand), std::move(condition))));
}

// Places a new selection between the node and its operand: PROJECT over T becomes PROJECT over
// SELECT[c] over T. The old operand has to be taken out first, since the new selection becomes its
// owner.
void AETreeManipulator::InsertSelectUnderUnary(AERelationalExpr* node, AutoPtr<AEBooleanExpr> condition)
{
    if (condition.IsNull() || (nullptr == node))
    {
        RaiseInvalidArgument("InsertSelectUnderUnary", __LINE__);
    }
    AEUnaryRelationalExpr* unary = node->GetAsUnaryRelationalExpr();
    AutoPtr<AERelationalExpr> operand = unary->TakeOperand();
    unary->SetOperand(AutoPtr<AERelationalExpr>(new AESelect(std::move(operand), std::move(condition))));
}

void AETreeManipulator::InsertSelectUnderBinary(AERelationalExpr* node, AERelationalExpr* operand,
                                                AutoPtr<AEBooleanExpr> condition)
{
    if (condition.IsNull() || (nullptr == node))
    {
        RaiseInvalidArgument("InsertSelectUnderBinary", __LINE__);
    }
    AEBinaryRelationalExpr* binary = node->GetAsBinaryRelationalExpr();
    // The operand's address decides the side, so it must be a direct child of the node at the time
    // of the call.
    if ((binary->GetLeftOperand() != operand) && (binary->GetRightOperand() != operand))
    {
        RaiseInvalidArgument("InsertSelectUnderBinary", __LINE__);
    }
    condition->SetIsPushedDown(true);
    if (binary->GetLeftOperand() == operand)
    {
        AutoPtr<AERelationalExpr> left = binary->TakeLeftOperand();
        binary->SetLeftOperand(AutoPtr<AERelationalExpr>(new AESelect(std::move(left), std::move(condition))));
        return;
    }
    AutoPtr<AERelationalExpr> right = binary->TakeRightOperand();
    binary->SetRightOperand(AutoPtr<AERelationalExpr>(new AESelect(std::move(right), std::move(condition))));
}

// For a parent that is not binary the answer is true, since there is no second side. A join's
// condition is not its left operand and gives false, but ReplaceCondition does not use the side
// for relational parents.
bool AETreeManipulator::IsLeftOperand(AENode* parent, AENode* child)
{
    const bool isBinary =
        (parent->IsBooleanExpr() && parent->GetAsBooleanExpr()->IsBinaryBooleanExpr()) ||
        (parent->IsRelationalExpr() && parent->GetAsRelationalExpr()->IsBinaryRelationalExpr());
    return !isBinary || (parent->GetChild(0) == child);
}

// Overwrites a condition slot and deletes what was in it. Anything still needed from the old
// condition has to be taken out before, as ExtractAnd does with the remaining operand. isLeft
// counts only under a binary boolean parent.
void AETreeManipulator::ReplaceCondition(AENode* parent, AutoPtr<AEBooleanExpr> node, bool isLeft)
{
    if ((nullptr != parent) && parent->IsBooleanExpr())
    {
        ReplaceBooleanOperand(parent->GetAsBooleanExpr(), std::move(node), isLeft);
        return;
    }
    if ((nullptr != parent) && parent->IsRelationalExpr())
    {
        ReplaceRelationalCondition(parent->GetAsRelationalExpr(), std::move(node));
        return;
    }
    RaiseLogicError("ReplaceCondition", __LINE__);
}

void AETreeManipulator::ReplaceBooleanOperand(AEBooleanExpr* parent, AutoPtr<AEBooleanExpr> node, bool isLeft)
{
    if (parent->IsBinaryBooleanExpr())
    {
        AEBinaryBooleanExpr* binary = parent->GetAsBinaryBooleanExpr();
        if (isLeft)
        {
            binary->TakeLeftOperand();
            binary->SetLeftOperand(std::move(node));
            return;
        }
        binary->TakeRightOperand();
        binary->SetRightOperand(std::move(node));
        return;
    }
    // A boolean parent that is not binary is treated as a NOT.
    AENot* negation = parent->GetAsNot();
    negation->TakeOperand();
    negation->SetOperand(std::move(node));
}

void AETreeManipulator::ReplaceRelationalCondition(AERelationalExpr* parent, AutoPtr<AEBooleanExpr> node)
{
    if (AE_NT_SELECT == parent->GetNodeType())
    {
        AESelect* selection = parent->GetAsSelect();
        selection->TakeSelectCond();
        selection->SetSelectCond(std::move(node));
        return;
    }
    // A relational parent other than a selection is expected to be a join. Its condition may be
    // null, so it is taken only if there is one.
    AEJoin* join = parent->GetAsJoin();
    if (nullptr != join->GetJoinCond())
    {
        join->TakeJoinCond();
    }
    join->SetJoinCond(std::move(node));
}

// Narrower than the list in AENodeExtractor: under TOP, a sort, a sub-query or a query the node is
// not removed here.
bool AETreeManipulator::CanRemoveUnder(const AENode* parent)
{
    switch (parent->GetNodeType())
    {
    case AE_NT_AGGREGATE:
    case AE_NT_DISTINCT:
    case AE_NT_PROJECT:
    case AE_NT_SELECT:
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

// Drops the node and lets its operand move up: PROJECT over SELECT[TRUE] over T becomes PROJECT
// over T. Whether the node has any effect on the rows is not tested, so the caller has to know
// that it can go.
void AETreeManipulator::RemoveUnaryRelationalExpr(AERelationalExpr* node)
{
    AENode* parent = (nullptr == node) ? nullptr : node->GetParent();
    if ((nullptr == parent) || !node->IsUnaryRelationalExpr() || !CanRemoveUnder(parent))
    {
        RaiseInvalidArgument("RemoveUnaryRelationalExpr", __LINE__);
    }
    AutoPtr<AERelationalExpr> operand = node->GetAsUnaryRelationalExpr()->TakeOperand();
    ReplaceRelationalChild(parent, node, std::move(operand));
}

// Exchanges the relational operand of an EXISTS, IN or quantified comparison. The old operand
// comes back in a handle that owns it, so it lives on only if the caller keeps that handle.
AutoPtr<AERelationalExpr> AETreeManipulator::ReplaceSubQueryNode(AERelationalExpr* node,
                                                                 AutoPtr<AERelationalExpr> newNode)
{
    AENode* parent = (nullptr == node) ? nullptr : node->GetParent();
    if (newNode.IsNull() || (nullptr == parent))
    {
        RaiseInvalidOperation("ReplaceSubQueryNode", __LINE__);
    }
    switch (parent->GetNodeType())
    {
    case AE_NT_EXISTS_PREDICATE:
    {
        AEExistsPredicate* exists = parent->GetAsBooleanExpr()->GetAsExistsPredicate();
        AutoPtr<AERelationalExpr> old = exists->TakeOperand();
        exists->SetOperand(std::move(newNode));
        return old;
    }
    case AE_NT_IN_PREDICATE:
    {
        AEInPredicate* in = parent->GetAsBooleanExpr()->GetAsInPredicate();
        if (in->GetRightOperand() != node)
        {
            break;
        }
        // IN holds its right operand as a plain AENode, so ownership is carried between the two
        // handle types with Detach.
        AutoPtr<AENode> old = in->TakeRightOperand();
        in->SetRightOperand(AutoPtr<AENode>(newNode.Detach()));
        return AutoPtr<AERelationalExpr>(old.Detach()->GetAsRelationalExpr());
    }
    case AE_NT_QUANTIFIED_COMPARISON:
    {
        AEQuantifiedComparison* quantified = parent->GetAsBooleanExpr()->GetAsQuantifiedComparison();
        if (quantified->GetRightOperand() != node)
        {
            break;
        }
        AutoPtr<AERelationalExpr> old = quantified->TakeRightOperand();
        quantified->SetRightOperand(std::move(newNode));
        return old;
    }
    default:
        break;
    }
    RaiseInvalidOperation("ReplaceSubQueryNode", __LINE__);
}

// Conversions, removals and the extractor's splices all end here. The child is matched by address,
// and a mismatch is refused before anything is taken. The replacement is passed by value, so a
// refusal destroys it: callers that took it out of the tree have to be sure of the parent
// beforehand. The old child is returned, and ignoring the result deletes it.
AutoPtr<AERelationalExpr> AETreeManipulator::ReplaceRelationalChild(AENode* parent, AERelationalExpr* child,
                                                                    AutoPtr<AERelationalExpr> replacement)
{
    if ((nullptr == parent) || (nullptr == child) || replacement.IsNull())
    {
        RaiseInvalidArgument("ReplaceRelationalChild", __LINE__);
    }
    if (IsOfType(parent, AE_NT_QUERY))
    {
        AEQuery* query = parent->GetAsStatement()->GetAsQuery();
        if (query->GetOperand() != child)
        {
            RaiseInvalidArgument("ReplaceRelationalChild", __LINE__);
        }
        AutoPtr<AERelationalExpr> old(query->TakeOperand().Detach()->GetAsRelationalExpr());
        query->SetOperand(std::move(replacement));
        return old;
    }
    if (IsOfType(parent, AE_NT_SUBQUERY))
    {
        return SwapOperand(AsRelational(parent)->GetAsSubQuery(), child, std::move(replacement));
    }
    if (parent->IsRelationalExpr() && AsRelational(parent)->IsUnaryRelationalExpr())
    {
        return SwapOperand(AsRelational(parent)->GetAsUnaryRelationalExpr(), child, std::move(replacement));
    }
    if (parent->IsRelationalExpr() && AsRelational(parent)->IsBinaryRelationalExpr())
    {
        AEBinaryRelationalExpr* binary = AsRelational(parent)->GetAsBinaryRelationalExpr();
        if (binary->GetLeftOperand() == child)
        {
            AutoPtr<AERelationalExpr> old = binary->TakeLeftOperand();
            binary->SetLeftOperand(std::move(replacement));
            return old;
        }
        if (binary->GetRightOperand() == child)
        {
            AutoPtr<AERelationalExpr> old = binary->TakeRightOperand();
            binary->SetRightOperand(std::move(replacement));
            return old;
        }
    }
    RaiseInvalidArgument("ReplaceRelationalChild", __LINE__);
}

// Dispatches on the parent of the old expression and swaps the slot that holds it. Value
// expressions are shared, so the old one is returned in a SharedPtr, and the raw oldExpression
// pointer can be relied on only as long as some handle holds it.
SharedPtr<AEValueExpr> AETreeManipulator::ReplaceValueExpr(AEValueExpr* oldExpression,
                                                           SharedPtr<AEValueExpr> newExpression)
{
    if ((nullptr == oldExpression) || newExpression.IsNull())
    {
        throw SEInvalidArgumentException("ReplaceValueExpr", SOURCE_UNIT, __LINE__);
    }
    AENode* parent = oldExpression->GetParent();
    if (nullptr == parent)
    {
        RaiseCannotReplace(__LINE__);
    }
    if (AE_NT_VALUE_LIST == parent->GetNodeType())
    {
        AEValueList* list = parent->GetAsValueList();
        // The position is found by address, since a list may hold equal values: with two separate
        // nodes in (1, 1), replacing the second must not touch the first.
        for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
        {
            if (list->GetChild(i) == oldExpression)
            {
                return list->ReplaceNode(i, newExpression);
            }
        }
        RaiseCannotReplace(__LINE__);
    }
    if (parent->IsValueExpr())
    {
        return ReplaceInValue(parent->GetAsValueExpr(), oldExpression, newExpression);
    }
    switch (parent->GetNodeType())
    {
    case AE_NT_LIKE_PREDICATE:
    {
        AELikePredicate* like = parent->GetAsBooleanExpr()->GetAsLikePredicate();
        if ((like->GetLeftOperand() == oldExpression) || (like->GetRightOperand() == oldExpression))
        {
            return SwapLeftOrRight(like, oldExpression, newExpression);
        }
        return Swap(like, &AELikePredicate::TakeEscapeCharacter, &AELikePredicate::SetEscapeCharacter,
                    newExpression);
    }
    case AE_NT_TOP:
        return parent->GetAsRelationalExpr()->GetAsTop()->ReplaceRowLimit(newExpression);
    case AE_NT_SET_CLAUSE:
    {
        AESetClause* clause = parent->GetAsSetClause();
        return Swap(clause, &AESetClause::TakeRightOperand, &AESetClause::SetRightOperand, newExpression);
    }
    default:
        RaiseCannotReplace(__LINE__);
    }
}

// Compares with IsEqual, not by address, so the result can be a different node that counts as
// equal. The first match in the walker's order is returned and stays owned by the tree; without a
// match the result is null.
AENode* FindEqualNode(AENode* root, const AENode* node)
{
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        AENode* candidate = walker.GetNext();
        if (node->IsEqual(candidate))
        {
            return candidate;
        }
    }
    return nullptr;
}

bool ContainsNodeType(AENodeType type, AENode* root)
{
    return nullptr != AEUtils::FindNodeOfType(root, type);
}

// The set holds bare pointers ordered by address, not by position in the tree, and they are valid
// only until those nodes are deleted.
std::set<AERelationalExpr*> CollectRelationalExprs(AENode* root)
{
    std::set<AERelationalExpr*> relations;
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (node->IsRelationalExpr())
        {
            relations.insert(node->GetAsRelationalExpr());
        }
    }
    return relations;
}

// Matches by address: with the same table twice in a join, a column of one occurrence is no
// reference to the other. Both plain columns and proxy columns are looked at, as each can point to
// a relation.
bool ReferencesRelation(AERelationalExpr* relation, AENode* root)
{
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        const AENodeType type = node->GetNodeType();
        if ((AE_NT_COLUMN == type) &&
            (static_cast<AERelationalExpr*>(
                 node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr()) == relation))
        {
            return true;
        }
        if ((AE_NT_PROXY_COLUMN == type) &&
            (node->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr() == relation))
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
