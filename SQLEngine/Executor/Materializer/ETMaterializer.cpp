/*
 * Implements the entry operations through which callers and the materializer itself turn an
 * algebraic subtree into an execution subtree. A statement, boolean, relational or value node goes
 * to a dispatch visitor made for that one call, which gets this materializer so that it can reach
 * the operation for the node's kind. The list and query operations are built on top of these: they
 * check their argument, materialize the children in order and pass the finished parent to the
 * caller. Nothing is stored in the materializer between calls, so nested calls for the children of
 * a node do not disturb each other.
 */
#include "SQLEngine/Executor/Materializer/ETMaterializer.h"

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/ETree/Statement/ETSetClause.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "SQLEngine/Executor/Materializer/ETBooleanExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETStatementMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETMaterializer.cpp";
}

AutoPtr<ETStatement> ETMaterializer::MaterializeStatement(AEStatement* statement)
{
    return ETStatementMaterializer(this).Materialize(statement);
}

AutoPtr<ETBooleanExpr> ETMaterializer::MaterializeBooleanExpr(AEBooleanExpr* expression)
{
    return ETBooleanExprMaterializer(this).Materialize(expression);
}

AutoPtr<ETRelationalExpr> ETMaterializer::MaterializeRelationalExpr(AERelationalExpr* expression,
                                                                    IPushDownContainer* container)
{
    // The container travels in the visitor's constructor because Materialize takes just the node.
    return ETRelationalExprMaterializer(this, container).Materialize(expression);
}

SharedPtr<ETValueExpr> ETMaterializer::MaterializeValueExpr(AEValueExpr* expression)
{
    return ETValueExprMaterializer(this).Materialize(expression);
}

AutoPtr<ETValueList> ETMaterializer::MaterializeValueList(AEValueList* list)
{
    if (nullptr == list)
    {
        ETNode::RaiseInvalidArgument("MaterializeValueList", SOURCE_UNIT, __LINE__);
    }
    // The list has an owner from the start, so an exception raised by a later item releases the
    // items built before it.
    AutoPtr<ETValueList> result(new ETValueList());
    const uint64_t count = list->GetNumChildren();
    for (uint64_t i = 0; i < count; ++i)
    {
        AENode* child = list->GetChild(i);
        // Tested before GetAsValueExpr is called on the child, which would otherwise go through a
        // null pointer.
        if (nullptr == child)
        {
            ETNode::RaiseInvalidArgument("MaterializeValueList", SOURCE_UNIT, __LINE__);
        }
        SharedPtr<ETValueExpr> item = ETValueExprMaterializer(this).Materialize(child->GetAsValueExpr());
        // An empty result is refused as well, so the finished list has no null element and keeps
        // one element per child at the same position.
        if (item.IsNull())
        {
            ETNode::RaiseInvalidArgument("AddNode", SOURCE_UNIT, __LINE__);
        }
        result->AddElement(item);
    }
    return result;
}

AutoPtr<ETSetClauseList> ETMaterializer::MaterializeSetClauseList(AESetClauseList* list)
{
    if (nullptr == list)
    {
        ETNode::RaiseInvalidArgument("MaterializeSetClauseList", SOURCE_UNIT, __LINE__);
    }
    AutoPtr<ETSetClauseList> result(new ETSetClauseList());
    const uint64_t count = list->GetNumChildren();
    for (uint64_t i = 0; i < count; ++i)
    {
        AENode* child = list->GetChild(i);
        // A null child is not refused here as it is in MaterializeValueList: it is handed on as
        // null, and the derived class's MaterializeSetClause decides what to do with it.
        SharedPtr<ETSetClause> clause =
            MaterializeSetClause((nullptr == child) ? nullptr : child->GetAsSetClause());
        if (clause.IsNull())
        {
            ETNode::RaiseInvalidArgument("AddNode", SOURCE_UNIT, __LINE__);
        }
        result->AddElement(clause);
    }
    return result;
}

AutoPtr<ETQuery> ETMaterializer::MaterializeQuery(AEQuery* query)
{
    // The order of the tests matters: each one guards the pointer that the next one reads.
    if ((nullptr == query) || (nullptr == query->GetOperand()) || !query->GetOperand()->IsRelationalExpr())
    {
        ETNode::RaiseInvalidArgument("MaterializeQuery", SOURCE_UNIT, __LINE__);
    }
    // The operand is the top of the relational tree, so there is no node above it with filters or
    // a sort to offer.
    AutoPtr<ETRelationalExpr> operand =
        MaterializeRelationalExpr(query->GetOperand()->GetAsRelationalExpr(), nullptr);
    return AutoPtr<ETQuery>(new ETQuery(std::move(operand)));
}

} // namespace SQLEngine
} // namespace Orvel
