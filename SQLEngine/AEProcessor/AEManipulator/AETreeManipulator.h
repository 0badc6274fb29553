#pragma once

#include <set>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AENode;
class AEBooleanExpr;
class AEQuery;
class AERelationalExpr;
class DSIExtPassdownInformation;

// Rewrites of an AE tree in place that keep it consistent: every node has
// one owner, every child's parent link names that owner, no slot stays
// empty. Nodes passed as raw pointers stand in the tree and are owned by it.
//
// Argument and parent checks run before anything changes, so a refused
// rewrite leaves the tree as it was.
class AETreeManipulator
{
public:
    // Turns the selection over a cross join into an inner join of the cross
    // join's operands on the selection's condition, in the selection's place.
    // Both nodes are deleted.
    static void ConvertCrossJoinToJoin(AERelationalExpr* crossJoin, AERelationalExpr* select);
    // Turns an inner join whose condition is TRUE into a cross join of its
    // operands, in the join's place. The join is deleted.
    static void ConvertJoinToCrossJoin(AERelationalExpr* join);
    // Puts the operand in the place of the parent's operand that a
    // conversion emptied: under a binary parent the left operand when it has
    // the shape the conversion from the old type leaves (12, a cross join
    // made a join: a selection without condition; 17, a join made a cross
    // join: a join with a TRUE condition), else the right one. The replaced
    // operand is deleted.
    static void ReplaceRelExprOperand(AENode* parent, Support::AutoPtr<AERelationalExpr> operand,
                                      AENodeType oldType);

    // Moves a condition of the tree down to the target (a table, join, cross
    // join, selection or sub-query below the node holding the condition);
    // other targets leave the tree unchanged.
    static void PushDown(DSIExtPassdownInformation* advisor, AEBooleanExpr* condition,
                         AERelationalExpr* target);
    // A new selection over the table, or into the selection over it; under a
    // join the advisor may keep the condition where it is.
    static void PushToTable(DSIExtPassdownInformation* advisor, AEBooleanExpr* condition,
                            AERelationalExpr* table);
    // Into an inner join's condition, unless an equal condition is already
    // in it; above an outer join, as above a cross join.
    static void PushToJoin(AEBooleanExpr* condition, AERelationalExpr* join);
    // A new selection over the cross join, or into the selection over it.
    static void PushToCrossJoin(AEBooleanExpr* condition, AERelationalExpr* crossJoin);
    // Into the selection's condition: AND(condition, old) or in place of TRUE.
    static void PushToSelect(Support::AutoPtr<AEBooleanExpr> condition, AERelationalExpr* select);
    // A new selection over the sub-query.
    static void PushToSubQuery(AEBooleanExpr* condition, AERelationalExpr* subQuery);

    // The condition out of the tree (the gap closed), flagged as pushed down.
    // A condition under NOT or OR cannot be detached ("LogicError").
    static Support::AutoPtr<AEBooleanExpr> DetachCondition(AEBooleanExpr* condition);
    // The condition out of its boolean or relational parent; an empty handle
    // under NOT or OR.
    static Support::AutoPtr<AEBooleanExpr> ExtractCondition(AENode* parent, AEBooleanExpr* condition);

    // A new selection with the condition between the node and its operand.
    static void InsertSelectUnderQuery(AEQuery* query, Support::AutoPtr<AEBooleanExpr> condition);
    static void InsertSelectUnderUnary(AERelationalExpr* node, Support::AutoPtr<AEBooleanExpr> condition);
    static void InsertSelectUnderBinary(AERelationalExpr* node, AERelationalExpr* operand,
                                        Support::AutoPtr<AEBooleanExpr> condition);

    // Whether the child is its binary parent's left operand; true for other
    // parents.
    static bool IsLeftOperand(AENode* parent, AENode* child);
    // Puts the condition in a boolean parent's operand slot (by the flag) or
    // as a selection's or join's condition; the old one is deleted.
    static void ReplaceCondition(AENode* parent, Support::AutoPtr<AEBooleanExpr> node, bool isLeft);
    static void ReplaceBooleanOperand(AEBooleanExpr* parent, Support::AutoPtr<AEBooleanExpr> node, bool isLeft);
    static void ReplaceRelationalCondition(AERelationalExpr* parent, Support::AutoPtr<AEBooleanExpr> node);

    // Deletes a unary node (with its own condition) and puts its operand in
    // its place; the parent must pass CanRemoveUnder, else "InvalidArgument".
    static void RemoveUnaryRelationalExpr(AERelationalExpr* node);
    // Aggregation, DISTINCT, projection, selection, joins and set operations.
    static bool CanRemoveUnder(const AENode* parent);

    // Puts the new expression where the old one stands (found by identity)
    // and hands the old one back. Parents that hold a replaceable value:
    // value lists, binary and unary values, CASE (operand and ELSE), WHEN
    // clauses, LIKE (operands and escape), TOP (its row count) and SET
    // clauses (the assigned value); any other parent is "InvalidOperation"
    // ("ReplaceValueExpr").
    static Support::SharedPtr<AEValueExpr> ReplaceValueExpr(AEValueExpr* oldExpression,
                                                            Support::SharedPtr<AEValueExpr> newExpression);
    // Puts the new node in the place of a sub-query of EXISTS, IN or a
    // quantified comparison and hands the old one back.
    static Support::AutoPtr<AERelationalExpr> ReplaceSubQueryNode(AERelationalExpr* node,
                                                                  Support::AutoPtr<AERelationalExpr> newNode);

    // Puts the replacement in the place of a relational child (by identity)
    // of a unary relational node, a sub-query, a binary relational node or a
    // query, and hands the child back; other parents are "InvalidArgument".
    static Support::AutoPtr<AERelationalExpr> ReplaceRelationalChild(AENode* parent, AERelationalExpr* child,
                                                                     Support::AutoPtr<AERelationalExpr> replacement);
};

// Searches of a subtree in pre-order, its root included; a null root is
// "InvalidArgument".

// The first node N of the subtree for which node->IsEqual(N) holds, or null.
AENode* FindEqualNode(AENode* root, const AENode* node);
// (The first node of a type: AEUtils::FindNodeOfType.)
bool ContainsNodeType(AENodeType type, AENode* root);
std::set<AERelationalExpr*> CollectRelationalExprs(AENode* root);
// Whether the subtree holds a column of that relational node: an AEColumn
// naming it or an AEProxyColumn over it, by identity.
bool ReferencesRelation(AERelationalExpr* relation, AENode* root);

} // namespace SQLEngine
} // namespace Orvel
