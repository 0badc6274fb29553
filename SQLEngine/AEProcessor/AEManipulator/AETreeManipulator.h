#pragma once

#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AENode;
class AERelationalExpr;

// Rewrites of an AE tree in place that keep it consistent: every node has
// one owner, every child's parent link names that owner, no slot stays
// empty.
class AETreeManipulator
{
public:
    // Puts the new expression where the old one stands and hands the old one
    // back. Parents that hold a replaceable value: value lists (the first
    // element equal to the old expression), binary and unary values, CASE
    // (operand and ELSE), WHEN clauses, LIKE (operands and escape), TOP (its
    // row count) and SET clauses (the assigned value); any other parent is
    // "InvalidOperation" ("ReplaceValueExpr").
    static Support::SharedPtr<AEValueExpr> ReplaceValueExpr(AEValueExpr* oldExpression,
                                                            Support::SharedPtr<AEValueExpr> newExpression);
};

// Whether the subtree (its root included) holds a column of that relational
// node: an AEColumn naming it or an AEProxyColumn over it, by identity. A
// null root is "InvalidArgument".
bool ReferencesRelation(AERelationalExpr* relation, AENode* root);

} // namespace SQLEngine
} // namespace Orvel
