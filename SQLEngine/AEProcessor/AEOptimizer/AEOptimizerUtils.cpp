/*
 * Searches the expression tree for the pass-down code and leaves the tree as it is. A caller that
 * replaces a table climbs from it to its scope root, then gathers from there the column nodes that
 * name it. Identity is by node address throughout, so two equal columns at different places count
 * as two references.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AEOptimizerUtils.h"

#include <set>

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEOptimizer/AEOptimizerUtils.cpp";

} // namespace

AETable* AEOptimizerUtils::GetTableNode(AERelationalExpr* node)
{
    if ((nullptr == node) || (AE_NT_TABLE != node->GetNodeType()))
    {
        throw SEInvalidArgumentException("GetTableNode", SOURCE_UNIT, __LINE__);
    }
    return node->GetAsTable();
}

AENode* AEOptimizerUtils::FindScopeRoot(AENode* node)
{
    AENode* current = node;
    while (true)
    {
        const AENodeType type = current->GetNodeType();
        // The type tests come first, so a sub-query passed in is its own scope root. The parent
        // test ends the climb at the top of the tree, which keeps current from ever becoming null.
        if ((AE_NT_SUBQUERY == type) || (AE_NT_VALUE_SUBQUERY == type) || (nullptr == current->GetParent()))
        {
            return current;
        }
        current = current->GetParent();
    }
}

std::vector<AEColumn*> AEOptimizerUtils::CollectColumnReferences(AENode* scopeRoot, AENode* skippedSubtree,
                                                                 AENamedRelationalExpr* expression)
{
    std::vector<AEColumn*> columns;
    std::set<AEColumn*> seen;
    AETreeWalker walker(scopeRoot);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        // A null skippedSubtree equals no node, so the whole scope is then walked.
        if (node == skippedSubtree)
        {
            walker.SkipCurSubTree();
            continue;
        }
        if (AE_NT_COLUMN == node->GetNodeType())
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            // A value node shared by two parents is met twice.
            if ((column->GetNamedRelationalExpr() == expression) && seen.insert(column).second)
            {
                columns.push_back(column);
            }
        }
    }
    // The set still holds what the walk found: with A and B walked and B and C registered, the
    // result is A, B, C.
    for (AEColumn* column : expression->GetColumnReferences())
    {
        if (seen.insert(column).second)
        {
            columns.push_back(column);
        }
    }
    return columns;
}

} // namespace SQLEngine
} // namespace Orvel
