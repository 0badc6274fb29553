/*
 * Turns the parse tree of an INSERT, a searched UPDATE or a searched DELETE into one statement
 * node, left in m_result. Each statement checks write access and the shape of its tree, then
 * builds the target table, because the column names, SET clauses and condition built afterwards
 * resolve through the scope that table was entered into. The parts are held in local owning
 * pointers and moved into the statement node as the last step, so an exception on the way frees
 * them and leaves m_result untouched.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEDmlStatementBuilder.h"

#include <set>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEWhereSearchCondBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEInsertionTableBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableNameBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEColumnBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Statement/AEDmlStatementBuilder.cpp";

// The column a column builder made: anything else is not a column node.
SharedPtr<AEColumn> BuildColumn(PSParseNode* node, AEQueryScope* scope)
{
    AEColumnBuilder builder(scope);
    SharedPtr<AEValueExpr> built = builder.Build(node);
    // The node type is tested before GetAsColumn, so an expression of another kind ends in an
    // exception and callers can use the result without a check of their own.
    if (built.IsNull() || (AE_NT_COLUMN != built->GetNodeType()))
    {
        throw AEInvalidAetException(MakeBuilderSourcePosition(SOURCE_UNIT, __LINE__));
    }
    return SharedPtr<AEColumn>(built->GetAsColumn());
}

} // namespace

void AEDmlStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    switch (node->GetNonTerminalType())
    {
    case PS_NT_DELETE_STATEMENT_SEARCHED:
        BuildSearchedDelete(node);
        return;
    case PS_NT_INSERT_STATEMENT:
        BuildInsert(node);
        return;
    case PS_NT_UPDATE_STATEMENT_SEARCHED:
        BuildSearchedUpdate(node);
        return;
    default:
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<AETable> AEDmlStatementBuilder::BuildTargetTable(PSParseNode* node, AEQueryScope& scope)
{
    // The open mode has to be in the scope before the name builder runs, since that builder
    // receives its settings through the scope.
    scope.SetTableOpenMode(TABLE_OPEN_READ_WRITE);
    // Leaving FROM lets the column list, the SET clauses and the condition
    // see the target table.
    scope.SetCurrentClause(AE_CLAUSE_TOP);
    if (!IsNonTerminal(node, PS_NT_TABLE_NAME))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AETableNameBuilder builder(&scope, GetDataEngine()->GetContext(), false);
    AutoPtr<AERelationalExpr> built = builder.Build(node);
    if (built.IsNull() || (AE_NT_TABLE != built->GetNodeType()))
    {
        throw AEInvalidAetException(MakeBuilderSourcePosition(SOURCE_UNIT, __LINE__));
    }
    // Detach gives up the base-class pointer and the new AutoPtr takes over the same object, so
    // there is one owner throughout. The null and type checks stay above this line because a throw
    // after Detach would leak the table.
    return AutoPtr<AETable>(built.Detach()->GetAsTable());
}

AutoPtr<AEBooleanExpr> AEDmlStatementBuilder::BuildCondition(PSParseNode* node, AEQueryScope& scope)
{
    // A missing WHERE becomes a condition that is always true, so the statement nodes get a
    // condition in every case: DELETE FROM t covers every row of t.
    if (IsAbsent(node))
    {
        return AutoPtr<AEBooleanExpr>(new AEBooleanTrue());
    }
    if (!IsNonTerminal(node, PS_NT_WHERE_CLAUSE))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // The clause is not set back afterwards. Whatever must be resolved outside WHERE, such as the
    // SET list of an UPDATE, has to be built before this method is called.
    scope.SetCurrentClause(AE_CLAUSE_WHERE);
    AEWhereSearchCondBuilder builder(&scope);
    return builder.Build(node);
}

void AEDmlStatementBuilder::BuildSearchedDelete(PSNonTerminalParseNode* node)
{
    // DELETE: 0 table name, 1 WHERE clause or null.
    GetDataEngine()->GetContext()->CheckWritable(orvel_wstring(u"DELETE"));
    // The WHERE slot counts as a child even when it is null, so a DELETE without a condition still
    // has two children. Only the table name must be present.
    if ((2 != node->GetChildCount()) || IsAbsent(node->GetChild(0)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AEQueryScope scope(GetDataEngine());
    AutoPtr<AETable> table = BuildTargetTable(node->GetChild(0), scope);
    AutoPtr<AEBooleanExpr> condition = BuildCondition(node->GetChild(1), scope);
    // The usage is set while the local pointer still owns the table; the move in the next
    // statement empties it.
    table->SetDmlUsage(AETable::DML_DELETE_TARGET);
    m_result.Reset(new AESearchedDelete(std::move(table), std::move(condition)));
}

void AEDmlStatementBuilder::BuildSearchedUpdate(PSNonTerminalParseNode* node)
{
    // UPDATE: 0 table name, 1 SET clause list, 2 WHERE clause or null.
    GetDataEngine()->GetContext()->CheckWritable(orvel_wstring(u"UPDATE"));
    if ((3 != node->GetChildCount()) || IsAbsent(node->GetChild(0)) || IsAbsent(node->GetChild(1)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AEQueryScope scope(GetDataEngine());
    AutoPtr<AETable> table = BuildTargetTable(node->GetChild(0), scope);
    // The SET list comes before the condition, while the scope is still in the clause
    // BuildTargetTable left it in.
    AutoPtr<AESetClauseList> setClauses = BuildSetClauseList(node->GetChild(1), &scope);
    AutoPtr<AEBooleanExpr> condition = BuildCondition(node->GetChild(2), scope);
    table->SetDmlUsage(AETable::DML_UPDATE_TARGET);
    // Collects the column numbers being assigned. If c is column 2 and a is column 0, SET c = 1, a
    // = 5 gives {0, 2}: the set sorts them, so clause order survives only in setClauses. This must
    // run before setClauses is moved away.
    std::set<uint16_t> updated;
    for (uint64_t i = 0; i < setClauses->GetNumChildren(); ++i)
    {
        updated.insert(setClauses->GetChild(i)->GetAsSetClause()->GetLeftOperand()->GetColumnNum());
    }
    table->SetUpdatedColumns(updated);
    m_result.Reset(new AESearchedUpdate(std::move(table), std::move(setClauses), std::move(condition)));
}

AutoPtr<AESetClauseList> AEDmlStatementBuilder::BuildSetClauseList(PSParseNode* node, AEQueryScope* scope)
{
    if (IsAbsent(node) || (0 == node->GetChildCount()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AutoPtr<AESetClauseList> list(new AESetClauseList());
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        // A SET clause: 0 the column, 1 the new value.
        PSParseNode* clause = node->GetChild(i);
        if (!HasChildren(clause, 2))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        // Column and value are built in the same scope, so the right side can read the target's
        // own columns, as in SET a = a + 1.
        SharedPtr<AEColumn> column = BuildColumn(clause->GetChild(0), scope);
        AEValueExprBuilder valueBuilder(scope);
        SharedPtr<AEValueExpr> value = valueBuilder.Build(clause->GetChild(1));
        list->AddNode(SharedPtr<AESetClause>(
            new AESetClause(column, value, GetDataEngine()->GetContext()->GetCustomBehaviorProvider())));
    }
    // Validation waits for the complete list, because a repeated column shows only once the later
    // clause is in: in SET a = 1, b = 2, a = 3 the clash comes with the third.
    list->ValidateSemantics();
    return list;
}

AutoPtr<AEValueList> AEDmlStatementBuilder::BuildInsertColumnList(PSParseNode* node, AEQueryScope* scope)
{
    AutoPtr<AEValueList> columns(new AEValueList());
    // No column list yields an empty list, not a null pointer; BuildInsert tells the two forms
    // apart by the number of children.
    if (IsAbsent(node))
    {
        return columns;
    }
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        PSParseNode* name = node->GetChild(i);
        if ((nullptr == name) || (PS_DT_IDENTIFIER != name->GetNodeType()))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        columns->AddNode(BuildColumn(name, scope));
    }
    return columns;
}

void AEDmlStatementBuilder::BuildInsert(PSNonTerminalParseNode* node)
{
    // INSERT: 0 table name, 1 PS_NT_INSERT_LIST.
    GetDataEngine()->GetContext()->CheckWritable(orvel_wstring(u"INSERT"));
    if (!HasChildren(node, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AEQueryScope targetScope(GetDataEngine());
    AutoPtr<AETable> table = BuildTargetTable(node->GetChild(0), targetScope);
    PSParseNode* insertList = node->GetChild(1);
    const PSParseNodeType kind = insertList->GetNodeType();
    // A flag node is accepted as well as a plain nonterminal, because DEFAULT VALUES arrives as an
    // insert list that carries a flag.
    if (((PS_DT_NONTERMINAL != kind) && (PS_DT_FLAG != kind)) ||
        (PS_NT_INSERT_LIST != insertList->GetNonTerminalType()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // The node kind is tested before GetFlagValue, so the flag is read from flag nodes only. A
    // childless list without the default flag falls through and is rejected by the child count
    // check below.
    if ((0 == insertList->GetChildCount()) && (PS_DT_FLAG == kind) &&
        (PS_FLAG_DEFAULT == insertList->GetFlagValue()))
    {
        m_result.Reset(new AEInsertDefaults(std::move(table)));
        return;
    }
    // The insert list: 0 the column list or null, 1 the source.
    if ((2 != insertList->GetChildCount()) || IsAbsent(insertList->GetChild(1)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // Built before the source, since VALUES rows need to know which columns they fill.
    AutoPtr<AEValueList> columnList = BuildInsertColumnList(insertList->GetChild(0), &targetScope);
    PSParseNode* sourceNode = insertList->GetChild(1);
    AutoPtr<AERelationalExpr> source;
    AEQueryScope sourceScope(GetDataEngine());
    sourceScope.SetTableOpenMode(TABLE_OPEN_READ_ONLY);
    sourceScope.SetCurrentClause(AE_CLAUSE_TOP);
    if (IsNonTerminal(sourceNode, PS_NT_TABLE_VALUE_LIST))
    {
        // VALUES rows are laid over the listed columns, or all of them.
        AutoPtr<DSI::DSIResultSetColumns> targets;
        if (columnList->GetNumChildren() > 0)
        {
            // A vector keeps the order of the statement, which a set would lose. If a is column 0
            // and c is column 2, INSERT INTO t (c, a) VALUES (1, 2) gives {2, 0}, so 1 is meant
            // for c and 2 for a.
            std::vector<uint16_t> numbers;
            for (uint64_t i = 0; i < columnList->GetNumChildren(); ++i)
            {
                numbers.push_back(columnList->GetChild(i)->GetAsValueExpr()->GetAsColumn()->GetColumnNum());
            }
            targets = table->CreateColumnsSubset(numbers);
        }
        else
        {
            targets = table->CreateColumns();
        }
        AEInsertionTableBuilder builder(&sourceScope, std::move(targets));
        source = builder.Build(sourceNode);
    }
    else
    {
        // A query source is built without the target columns; the column list and the query first
        // meet in the AEInsert node.
        AERelationalExprBuilder builder(&sourceScope, true);
        source = builder.Build(sourceNode);
    }
    // The column list is handed over even when empty, which stands for an INSERT that names no
    // columns.
    m_result.Reset(new AEInsert(std::move(table), std::move(columnList), std::move(source),
                                GetDataEngine()->GetContext()));
}

} // namespace SQLEngine
} // namespace Orvel
