#pragma once

#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AENode;
class AEAnd;
class AEBooleanExpr;
class AERelationalExpr;

// Takes a condition out of where it sits and closes the gap: an AND that lost
// one operand is replaced by the other, a join or selection that lost its
// whole condition gets TRUE, and a selection left with TRUE leaves the tree.
//
// Every parent check runs before anything is taken, so a refused extraction
// leaves the tree as it was.
class AENodeExtractor
{
public:
    // The condition out of its AND parent; an empty handle (tree unchanged)
    // under NOT or OR.
    static Support::AutoPtr<AEBooleanExpr> ExtractFromBooleanExpr(AEBooleanExpr* parent, AEBooleanExpr* condition);
    // The whole condition of a join (TRUE, flagged pushed down, takes its
    // place) or of a selection (which then leaves the tree).
    static Support::AutoPtr<AEBooleanExpr> ExtractFromRelationalExpr(AERelationalExpr* parent);
    // Replaces an AND that lost one operand by the remaining one.
    static void ExtractAnd(AEAnd* andNode, bool leftWasTaken);
    // Deletes a unary relational node and puts its operand in its place.
    static void ExtractRelationalExprFromTree(AERelationalExpr* node);
    // The node's operand in the node's place under a unary parent (a unary
    // relational node, a sub-query or a query) or a binary relational parent;
    // the node is deleted.
    static void SpliceIntoUnary(AENode* parent, AERelationalExpr* node);
    static void SpliceIntoBinary(AENode* parent, AERelationalExpr* node);
};

} // namespace SQLEngine
} // namespace Orvel
