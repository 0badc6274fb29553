/*
 * Connects a cache invalidation listener to the inputs of one expression, so that the listener
 * hears when a cached value may be stale. One walk over the expression gathers the relations and
 * parameters it reads, and only then is the listener registered with the execution node behind
 * each relation and with each parameter's data. Gathering first keeps a relation from getting the
 * same listener twice when several of its columns are used.
 */
#include "SQLEngine/Executor/ETExpressionListeners.h"

#include <algorithm>
#include <vector>

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETExpressionListeners.cpp";

// Compares pointers, not contents, and keeps the order of first sight. For an expression that adds
// two columns of one table, the table is stored once.
template <typename T> void AddOnce(std::vector<T*>& items, T* item)
{
    if (items.end() == std::find(items.begin(), items.end(), item))
    {
        items.push_back(item);
    }
}

// The statement at the root of the expression's tree.
AEStatement* StatementOf(AENode* node)
{
    // Climbs to the node without a parent. An expression that hangs under no statement ends at
    // some other kind of root and raises.
    while (nullptr != node->GetParent())
    {
        node = node->GetParent();
    }
    if (!node->IsStatement())
    {
        ETNode::RaiseInvalidArgument("RegisterExpressionListener", SOURCE_UNIT, __LINE__);
    }
    return node->GetAsStatement();
}

// The data a parameter reads: its execution node's, for a condition the
// join built apart from the statement's tree; else the statement's.
ETParameterData* ParameterDataOf(AEParameter* parameter, AEValueExpr* expression)
{
    // A parameter read from bound text lies under the conversions that read it.
    ETNode* executed = parameter->GetExecutionNode();
    // Goes down only through nodes with exactly one child, so a conversion over a conversion over
    // a parameter is followed to the parameter. The loop also stops at a leaf or at a node with
    // several children.
    while ((nullptr != executed) && (ET_NT_PARAMETER != executed->GetNodeType()) &&
           (1 == executed->GetChildCount()))
    {
        executed = executed->GetChild(0);
    }
    // No execution node, or a chain that ended on something other than a parameter, falls through
    // to the statement's data.
    if ((nullptr != executed) && (ET_NT_PARAMETER == executed->GetNodeType()))
    {
        return static_cast<ETParameter*>(executed)->GetParameterData();
    }
    return StatementOf(expression)->GetParameterData(parameter).Get();
}

} // namespace

void RegisterExpressionListener(ETCacheInvalidationListener* listener, AEValueExpr* expression,
                                AERelationalExpr* ownTable)
{
    if ((nullptr == listener) || (nullptr == expression))
    {
        ETNode::RaiseInvalidArgument("RegisterExpressionListener", SOURCE_UNIT, __LINE__);
    }
    std::vector<AERelationalExpr*> relations;
    std::vector<AEParameter*> parameters;
    for (AETreeWalker walker(expression); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        AERelationalExpr* relation = nullptr;
        switch (node->GetNodeType())
        {
        case AE_NT_COLUMN:
            relation = node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
            break;
        case AE_NT_PROXY_COLUMN:
            relation = node->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr();
            break;
        case AE_NT_PARAMETER:
            AddOnce(parameters, node->GetAsValueExpr()->GetAsParameter());
            break;
        default:
            break;
        }
        // With a null ownTable this leaves no relation out.
        if ((nullptr != relation) && (ownTable != relation))
        {
            AddOnce(relations, relation);
        }
    }
    for (AERelationalExpr* relation : relations)
    {
        ETRelationalExpr* executionNode = ETMaterializerUtils::ResolveRowSource(relation);
        if (nullptr == executionNode)
        {
            // Raised in the middle of the loop: relations handled before this one keep the
            // listener.
            ETNode::RaiseInvalidArgument("RegisterExpressionListener", SOURCE_UNIT, __LINE__);
        }
        executionNode->AddCacheInvalidationListener(listener);
    }
    for (AEParameter* parameter : parameters)
    {
        // Looked up from the whole expression, not from the parameter, since the fallback finds
        // the statement by climbing from there.
        ParameterDataOf(parameter, expression)->AddCacheInvalidationListener(listener);
    }
}

} // namespace SQLEngine
} // namespace Orvel
