/*
 * Builds the execution statements for statements that change rows. Materialize sends the statement
 * through Accept to the matching Visit method, which leaves its product in m_result for
 * Materialize to move out. UPDATE and DELETE share one order of calls: the WHERE conjuncts enter a
 * container, the target is made with that container so that table access can take some of them,
 * and the residual condition is built last from what remains. INSERT makes its target with no
 * container, then the column list, then the source rows. Parts of the tree outside this class's
 * reach, such as the INSERT source, are built through the shared ETMaterializer.
 */
#include "SQLEngine/Executor/Materializer/ETDmlMaterializer.h"

#include <sqlext.h>

#include <memory>
#include <utility>
#include <vector>

#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/ETree/Statement/ETInsert.h"
#include "SQLEngine/Executor/ETree/Statement/ETInsertDefaults.h"
#include "SQLEngine/Executor/ETree/Statement/ETSearchedDelete.h"
#include "SQLEngine/Executor/ETree/Statement/ETSearchedUpdate.h"
#include "SQLEngine/Executor/ETree/Value/ETConvertNodes.h"
#include "SQLEngine/Executor/Materializer/ETMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Executor/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::AutoVector;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETDmlMaterializer.cpp";

// The connection's cursor sensitivity (SQL_CURSOR_SENSITIVITY).
constexpr int32_t CONNECTION_PROPERTY_CURSOR_SENSITIVITY = 39;

// The statement's target: made before any other part of the statement, and
// marked with everything below it as opened again after each close, since
// the statement opens it once per parameter set.
AutoPtr<ETRelationalExpr> PrepareTarget(ETMaterializer* materializer, AETable* table,
                                        IPushDownContainer* container)
{
    // A null container, as both INSERT forms pass, means that no filter is offered to the target's
    // table access.
    AutoPtr<ETRelationalExpr> target =
        ETRelationalExprMaterializer(materializer, container).Materialize(table);
    target->RetainCaches();
    return target;
}

// Moves ownership from the general pointer to one of the narrower type. The typed pointer is
// fetched while node still owns the object, so an exception there would leak nothing; after Detach
// the caller's node is empty and must not be used.
AutoPtr<ETTable> TakeAsTable(AutoPtr<ETRelationalExpr>& node)
{
    ETTable* table = node->GetAsTable();
    node.Detach();
    return AutoPtr<ETTable>(table);
}

// Whether the value reads a column or a sub-query.
bool ReadsColumn(AENode* node)
{
    const AENodeType type = node->GetNodeType();
    // A sub-query counts as reading a column without a look inside it, so an amount such as
    // (SELECT 1) is refused as well.
    if ((AE_NT_COLUMN == type) || (AE_NT_PROXY_COLUMN == type) || (AE_NT_VALUE_SUBQUERY == type))
    {
        return true;
    }
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        AENode* child = node->GetChild(i);
        if ((nullptr != child) && ReadsColumn(child))
        {
            return true;
        }
    }
    return false;
}

// Columns match by relation pointer and column number, not by name. Only a bare column node
// qualifies: a column wrapped in another expression, or a proxy column, gives false.
bool IsSameColumn(AEValueExpr* value, AEColumn* column)
{
    if (AE_NT_COLUMN != value->GetNodeType())
    {
        return false;
    }
    AEColumn* read = value->GetAsColumn();
    return (read->GetNamedRelationalExpr() == column->GetNamedRelationalExpr()) &&
           (read->GetColumnNum() == column->GetColumnNum());
}

// The amount of a clause that changes its column by one that reads no
// column (c + n, n + c, c - n); null for any other clause.
AEValueExpr* FindAmount(AESetClause* clause, bool& isSubtracted)
{
    AEColumn* column = clause->GetLeftOperand();
    AEValueExpr* value = clause->GetRightOperand();
    const AENodeType type = value->GetNodeType();
    // For column c, "c + 5" and "5 + c" give the amount 5 with isSubtracted false, and "c - 5"
    // gives 5 with isSubtracted true. "5 - c" gives null, since the right operand is tried for
    // addition alone.
    if ((AE_NT_ADD != type) && (AE_NT_SUBTRACT != type))
    {
        return nullptr;
    }
    AEBinaryValueExpr* operation = value->GetAsBinaryValueExpr();
    // Written before the clause is known to qualify, and left untouched for operators other than
    // add and subtract, so callers may rely on it only when the returned amount is not null.
    isSubtracted = (AE_NT_SUBTRACT == type);
    AEValueExpr* amount = nullptr;
    if (IsSameColumn(operation->GetLeftOperand(), column))
    {
        amount = operation->GetRightOperand();
    }
    else if (!isSubtracted && IsSameColumn(operation->GetRightOperand(), column))
    {
        amount = operation->GetLeftOperand();
    }
    // "c + d" and "c + c" end here as null: the other operand depends on a row, so it is no fixed
    // amount to add to the column.
    return ((nullptr == amount) || ReadsColumn(amount)) ? nullptr : amount;
}

// Same transfer of ownership as TakeAsTable, for the node that UPDATE and DELETE write through.
AutoPtr<ETUpdatableRelationalExpr> TakeAsUpdatable(AutoPtr<ETRelationalExpr>& node)
{
    ETUpdatableRelationalExpr* updatable = node->GetAsUpdatableRelationalExpr();
    node.Detach();
    return AutoPtr<ETUpdatableRelationalExpr>(updatable);
}

// Each call creates a new column collection, which the returned pointer owns.
AutoPtr<DSI::IColumns> ColumnsOf(AETable* table)
{
    return AutoPtr<DSI::IColumns>(table->CreateColumns());
}

// Rows a cursor of this connection has read do not change under it: the
// source of an INSERT need not be read whole before writing.
bool IsInsensitiveCursors(DSIExtExecutorContext* context)
{
    DSIExtDataEngineContext* engineContext = context->GetDataEngineContext();
    // Without a context, or without the property below, the answer is false. That is the cautious
    // side: an INSERT that reads its own target then gets its source buffered.
    if (nullptr == engineContext)
    {
        return false;
    }
    Support::AttributeData* sensitivity =
        engineContext->GetConnectionProperty(CONNECTION_PROPERTY_CURSOR_SENSITIVITY);
    return (nullptr != sensitivity) && (SQL_INSENSITIVE == sensitivity->GetUIntNativeValue());
}

// The WHERE condition split into one filter per conjunct, offered to the
// target's table access through the container.
void AddConditionFilters(AEBooleanExpr* condition, AutoVector<IPushDownFilter>& filters,
                         ETPushDownContainer& container)
{
    // The filters stay in the caller's vector and the container receives plain pointers to them,
    // so the vector has to live until the target and the residual condition have been built.
    ETMaterializerUtils::AddConjunctFilters(condition, filters);
    for (IPushDownFilter* filter : filters)
    {
        container.AddFilter(filter);
    }
}

// What the statement evaluates per row: the conjuncts table access did not
// take, TRUE when it took them all.
AutoPtr<ETBooleanExpr> ResidualCondition(ETMaterializer* materializer, AEBooleanExpr* condition,
                                         const AutoVector<IPushDownFilter>& filters,
                                         ETPushDownContainer& container, const char* operation)
{
    // Call this after the target has been made, because it is then that table access decides which
    // filters it takes. For WHERE a = 1 AND b > 2, if a = 1 was taken, the residual is b > 2.
    AutoPtr<ETBooleanExpr> residual = ETMaterializerUtils::MaterializeResidualCondition(
        materializer, condition, filters, &container, operation);
    if (residual.IsNull())
    {
        // Replacing null with TRUE gives the statement a condition node in every case, so a DELETE
        // whose whole WHERE clause was taken below deletes each row its target returns.
        residual = AutoPtr<ETBooleanExpr>(new ETBooleanTrue());
    }
    return residual;
}
} // namespace

// The materializer is kept as a plain pointer and is not owned, so it must outlive this object.
ETDmlMaterializer::ETDmlMaterializer(ETMaterializer* materializer) : m_materializer(materializer)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETDmlMaterializer", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<ETStatement> ETDmlMaterializer::Materialize(AEStatement* statement)
{
    if (nullptr == statement)
    {
        ETNode::RaiseInvalidArgument("Materialize", SOURCE_UNIT, __LINE__);
    }
    // Accept calls back the Visit method for the statement's kind, which fills m_result; the move
    // then hands ownership to the caller.
    statement->Accept(this);
    return std::move(m_result);
}

SharedPtr<ETSetClause> ETDmlMaterializer::MaterializeSetClause(AESetClause* clause)
{
    if (nullptr == clause)
    {
        ETNode::RaiseInvalidArgument("MaterializeSetClause", SOURCE_UNIT, __LINE__);
    }
    AEColumn* column = clause->GetLeftOperand();
    return SharedPtr<ETSetClause>(
        new ETSetClause(column->GetColumnNum(), MaterializeAssigned(column, clause->GetRightOperand())));
}

SharedPtr<ETValueExpr> ETDmlMaterializer::MaterializeAssigned(AEColumn* column, AEValueExpr* value)
{
    SharedPtr<ETValueExpr> node = ETValueExprMaterializer(m_materializer).Materialize(value);
    SqlTypeMetadata* own = value->GetMetadata();
    // With equal metadata the value node is used as it stands, and no convert node is added to the
    // work done per row.
    if (!column->GetMetadata()->IsEqual(*own))
    {
        node = CreateConvertNode(own, node, m_materializer->GetExecutorContext()->GetWarningListener());
    }
    return node;
}

AutoPtr<ETSetClauseList> ETDmlMaterializer::MaterializeSetClauses(AETable* table, AESetClauseList* list)
{
    if (nullptr == list)
    {
        ETNode::RaiseInvalidArgument("MaterializeSetClauses", SOURCE_UNIT, __LINE__);
    }
    // The store may be null; each clause then takes the ordinary path below.
    DSIExtResultSet* store = table->GetTable().Get();
    AutoPtr<ETSetClauseList> result(new ETSetClauseList());
    for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
    {
        AENode* child = list->GetChild(i);
        // A null child is turned into a null clause so that one check covers both cases.
        AESetClause* clause = (nullptr == child) ? nullptr : child->GetAsSetClause();
        if (nullptr == clause)
        {
            ETNode::RaiseInvalidArgument("MaterializeSetClauses", SOURCE_UNIT, __LINE__);
        }
        bool isSubtracted = false;
        AEValueExpr* amount = FindAmount(clause, isSubtracted);
        AEColumn* column = clause->GetLeftOperand();
        // The store is told whether the clause has an amount form and decides by column. It can
        // answer true even when there is none, which the check below turns into "InvalidArgument"
        // instead of writing a plain value as if it were an amount.
        if ((nullptr != store) && store->IsWrittenByAmount(column->GetColumnNum(), nullptr != amount))
        {
            if (nullptr == amount)
            {
                ETNode::RaiseInvalidArgument("MaterializeSetClauses", SOURCE_UNIT, __LINE__);
            }
            // For SET c = c - 5 the node holds the value 5 with the kind SUBTRACTED_AMOUNT; the
            // read of c itself is dropped from the expression.
            result->AddElement(SharedPtr<ETSetClause>(new ETSetClause(
                column->GetColumnNum(), MaterializeAssigned(column, amount),
                isSubtracted ? ETSetClause::Kind::SUBTRACTED_AMOUNT : ETSetClause::Kind::ADDED_AMOUNT)));
        }
        else
        {
            result->AddElement(m_materializer->MaterializeSetClause(clause));
        }
    }
    return result;
}

AutoPtr<ETRelationalExpr> ETDmlMaterializer::BuildInsertSource(AEInsert* node)
{
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    AERelationalExpr* source = node->GetRightOperand();
    AutoPtr<ETRelationalExpr> rows = m_materializer->MaterializeRelationalExpr(source, nullptr);
    // Both conditions are needed for the cache: a source that does not touch the target is
    // streamed, as is one read through insensitive cursors.
    if (!IsInsensitiveCursors(context) && node->IsTargetTableInSource())
    {
        // Every source row is read and kept before the first row is written,
        // so the rows written are never read again as source rows.
        rows = AutoPtr<ETRelationalExpr>(new ETRelationalCache(
            std::move(rows), std::unique_ptr<DSI::IColumns>(source->CreateColumns().Detach()),
            context->GetCancelFlag()));
    }
    // Types are matched to source columns by position. INSERT INTO t (c, a) collects the type of
    // c, then that of a; without a list, the table's columns are taken in table order.
    std::vector<SqlTypeMetadata*> targets;
    AEValueList* columnList = node->GetColumnList();
    // An empty column list is treated like a missing one, here and in VisitInsert; the two tests
    // must agree, or the converted types would not fit the columns written.
    if ((nullptr != columnList) && (0 < columnList->GetNumChildren()))
    {
        for (uint64_t i = 0; i < columnList->GetNumChildren(); ++i)
        {
            targets.push_back(columnList->GetChild(i)->GetAsValueExpr()->GetMetadata());
        }
    }
    else
    {
        AETable* table = node->GetLeftOperand();
        for (uint16_t i = 0; i < table->GetColumnCount(); ++i)
        {
            targets.push_back(table->GetColumn(i)->GetMetadata());
        }
    }
    // Conversion goes on top of the cache, whose columns were created from the source and so
    // describe the rows before conversion.
    ETMaterializerUtils::ConvertRelationalOperand(targets, source, rows, context->GetWarningListener());
    return rows;
}

void ETDmlMaterializer::VisitInsert(AEInsert* node)
{
    AETable* table = node->GetLeftOperand();
    AutoPtr<ETRelationalExpr> target = PrepareTarget(m_materializer, table, nullptr);
    // Stays null when the statement names no columns, and is passed on to ETInsert that way.
    AutoPtr<ETValueList> columnList;
    AEValueList* columns = node->GetColumnList();
    if ((nullptr != columns) && (0 < columns->GetNumChildren()))
    {
        columnList = m_materializer->MaterializeValueList(columns);
    }
    AutoPtr<ETRelationalExpr> source = BuildInsertSource(node);
    // The target is released from its first owner only once the source is built, so an exception
    // while building the source still frees it.
    AutoPtr<ETTable> asTable = TakeAsTable(target);
    m_result = AutoPtr<ETStatement>(new ETInsert(std::move(asTable), ColumnsOf(table), std::move(columnList),
                                                 std::move(source),
                                                 m_materializer->GetExecutorContext()->GetCancelFlag()));
}

void ETDmlMaterializer::VisitInsertDefaults(AEInsertDefaults* node)
{
    AutoPtr<ETRelationalExpr> target = PrepareTarget(m_materializer, node->GetOperand(), nullptr);
    m_result = AutoPtr<ETStatement>(new ETInsertDefaults(TakeAsTable(target)));
}

void ETDmlMaterializer::VisitSearchedDelete(AESearchedDelete* node)
{
    ETPushDownContainer container;
    AutoVector<IPushDownFilter> filters;
    AEBooleanExpr* condition = node->GetRightOperand();
    // This must come before PrepareTarget: filters added after the table node is made would not be
    // offered to it.
    AddConditionFilters(condition, filters, container);
    AutoPtr<ETRelationalExpr> target = PrepareTarget(m_materializer, node->GetLeftOperand(), &container);
    AutoPtr<ETUpdatableRelationalExpr> updatable = TakeAsUpdatable(target);
    AutoPtr<ETBooleanExpr> residual =
        ResidualCondition(m_materializer, condition, filters, container, "VisitSearchedDelete");
    m_result = AutoPtr<ETStatement>(new ETSearchedDelete(std::move(updatable), std::move(residual)));
}

void ETDmlMaterializer::VisitSearchedUpdate(AESearchedUpdate* node)
{
    ETPushDownContainer container;
    AutoVector<IPushDownFilter> filters;
    AEBooleanExpr* condition = node->GetThirdOperand();
    AddConditionFilters(condition, filters, container);
    AETable* table = node->GetFirstOperand();
    AutoPtr<ETRelationalExpr> target = PrepareTarget(m_materializer, table, &container);
    AutoPtr<ETUpdatableRelationalExpr> updatable = TakeAsUpdatable(target);
    // The assigned values are built once the target exists, like the residual condition after
    // them, so that columns they read can refer to the target's execution node.
    AutoPtr<ETSetClauseList> clauses = MaterializeSetClauses(table, node->GetSecondOperand());
    AutoPtr<ETBooleanExpr> residual =
        ResidualCondition(m_materializer, condition, filters, container, "VisitSearchedUpdate");
    // Unlike DELETE, UPDATE also receives the table's columns, since it writes values into them.
    m_result = AutoPtr<ETStatement>(new ETSearchedUpdate(std::move(updatable), ColumnsOf(table),
                                                         std::move(clauses), std::move(residual)));
}

} // namespace SQLEngine
} // namespace Orvel
