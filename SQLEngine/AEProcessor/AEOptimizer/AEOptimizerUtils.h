#pragma once

#include <vector>

namespace Orvel {
namespace SQLEngine {

class AENode;
class AEColumn;
class AENamedRelationalExpr;
class AERelationalExpr;
class AETable;

// Tree searches the pass-down stage shares.
class AEOptimizerUtils
{
public:
    // The node as a table; any other node kind is "InvalidArgument".
    static AETable* GetTableNode(AERelationalExpr* node);

    // The root of the name scope a node stands in: from the node up, the
    // first sub-query or value sub-query, else the root of the tree.
    static AENode* FindScopeRoot(AENode* node);

    // Every column reference to the expression, each once: those found
    // walking the scope in pre-order (outside the skipped subtree, which may
    // be null), then the others registered with it (outside the scope).
    static std::vector<AEColumn*> CollectColumnReferences(AENode* scopeRoot, AENode* skippedSubtree,
                                                          AENamedRelationalExpr* expression);
};

} // namespace SQLEngine
} // namespace Orvel
