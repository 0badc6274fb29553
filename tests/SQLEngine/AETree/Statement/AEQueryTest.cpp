/*
 * Checks how statement nodes take over their parts, expose them as children, validate themselves
 * and clone. Target() supplies a four-column table and Set() builds one assignment against it;
 * table, list and condition then go into an update node, and ValidateSemantics() is a separate
 * call made afterwards. What is handed over in an AutoPtr belongs to the statement from then on,
 * so the tests keep raw pointers or SharedPtr copies of whatever they inspect later. Clones are
 * read back through the GetAs casts, and parts that a clone shares with its source are compared by
 * pointer.
 */
#include <gtest/gtest.h>

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

// The statement nodes: queries, DML and DDL statements, SET lists.
class AEQueryTest : public AEContextFixture
{
protected:
    // Columns 0 and 2 are "a" and "A" on purpose: an update that sets both must pass the duplicate
    // check, which therefore has to compare names case-sensitively. The four types also give the
    // SET tests distinct targets for retyping.
    static AutoPtr<AETable> Target()
    {
        SQLEngine::Test::TestTableDefinition definition;
        definition.m_name = u"t";
        definition.m_columns = {{u"a", SQL_INTEGER, 0, 0},
                                {u"b", SQL_DECIMAL, 0, 1},
                                {u"A", SQL_VARCHAR, 10, 1},
                                {u"d", SQL_DOUBLE, 0, 1}};
        return AutoPtr<AETable>(new AETable(SharedPtr<DSIExtResultSet>(new SQLEngine::Test::TestTable(definition))));
    }
    // The column is a zero-based index into Target(), so 1 means "b". The clause refers to the
    // table by raw pointer, so the table has to be moved into the same statement or otherwise
    // outlive the clause.
    static SharedPtr<AESetClause> Set(AETable* table, uint16_t column, SharedPtr<AEValueExpr> value)
    {
        return SharedPtr<AESetClause>(new AESetClause(SharedPtr<AEColumn>(new AEColumn(table, column)), value));
    }
    static AutoPtr<AEBooleanExpr> True() { return AutoPtr<AEBooleanExpr>(new AEBooleanTrue()); }
};

TEST_F(AEQueryTest, SetClausesRetypeNumericLiteralsAndDefaults)
{
    AutoPtr<AETable> table = Target();
    // Two separate literal nodes hold the same text because retyping changes the node itself; one
    // shared node could not end up both DECIMAL and DOUBLE.
    SharedPtr<AEValueExpr> toDecimal = Number(u"1");
    SharedPtr<AEValueExpr> toDouble = Number(u"1");
    SharedPtr<AEValueExpr> text = Text(u"'5'");
    SharedPtr<AEValueExpr> byDefault(new AEDefault());
    AutoPtr<AESetClauseList> clauses(new AESetClauseList());
    clauses->AddNode(Set(table.Get(), 1, toDecimal));
    clauses->AddNode(Set(table.Get(), 3, toDouble));
    clauses->AddNode(Set(table.Get(), 0, text));
    clauses->AddNode(Set(table.Get(), 2, byDefault));
    // Taken before std::move empties the AutoPtr. The pointer stays valid while the update, the
    // new owner, is alive.
    AETable* target = table.Get();
    AESearchedUpdate update(std::move(table), std::move(clauses), True());
    EXPECT_EQ(SQL_DECIMAL, toDecimal->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_DOUBLE, toDouble->GetMetadata()->GetSqlType());
    // A character literal keeps its own type even though its target column is an INTEGER; the
    // numeric literals and DEFAULT take the type of their column.
    EXPECT_EQ(SQL_CHAR, text->GetMetadata()->GetSqlType());
    EXPECT_EQ(target->GetColumn(2)->GetMetadata()->GetSqlType(), byDefault->GetMetadata()->GetSqlType());
    EXPECT_EQ(3u, update.GetNumChildren());
    EXPECT_EQ(orvel_wstring(u"AESearchedUpdate"), update.GetLogString());
    // Names that differ in case are different columns.
    EXPECT_NO_THROW(update.ValidateSemantics());

    // The copy's columns name the copy's table.
    AutoPtr<AENode> copy(update.Clone());
    // Walks from the update to its clause list (child 1), to the first clause, to that clause's
    // column. The relation found there must be the copied table, or the copy would point into the
    // original tree.
    AEColumn* copiedColumn = copy->GetChild(1)->GetChild(0)->GetChild(0)->GetAsValueExpr()->GetAsColumn();
    EXPECT_EQ(copy->GetChild(0), copiedColumn->GetNamedRelationalExpr());
    EXPECT_EQ(copy.Get(), copy->GetChild(1)->GetParent());
}

TEST_F(AEQueryTest, DuplicateUpdateColumnsAreRefused)
{
    AutoPtr<AETable> table = Target();
    AutoPtr<AESetClauseList> clauses(new AESetClauseList());
    clauses->AddNode(Set(table.Get(), 0, Number(u"1")));
    clauses->AddNode(Set(table.Get(), 1, Number(u"2")));
    // Column 0 is set first and third with column 1 between, so the check has to find duplicates
    // that are not neighbours.
    clauses->AddNode(Set(table.Get(), 0, Number(u"3")));
    AESearchedUpdate update(std::move(table), std::move(clauses), True());
    // The exception is caught by hand because its message key and parameter are examined, not just
    // its type.
    try
    {
        update.ValidateSemantics();
        FAIL() << "a column set twice was accepted";
    }
    catch (const SESqlErrorException& e)
    {
        EXPECT_EQ(orvel_wstring(u"DuplicatedUpdateColumnName"), e.GetMessageKey());
        // Stops the test here if the count is wrong, since the next line indexes the first
        // parameter.
        ASSERT_EQ(1u, e.GetMessageParameters().size());
        EXPECT_EQ(orvel_wstring(u"a"), e.GetMessageParameters()[0]);
    }
    // Both constructors refuse a null part at once, so a statement without its clause list or
    // condition never gets as far as validation.
    EXPECT_THROW(AESearchedUpdate(Target(), AutoPtr<AESetClauseList>(), True()), SEInvalidArgumentException);
    EXPECT_THROW(AESearchedDelete(Target(), AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
}

TEST_F(AEQueryTest, StatementShapes)
{
    // Detach() gives up ownership of the AETable so that an AutoPtr of the base type can take it
    // over.
    AEQuery query(AutoPtr<AEQueryOperation>(Target().Detach()));
    EXPECT_EQ(1u, query.GetNumChildren());
    EXPECT_THROW(query.GetChild(1), SEInvalidArgumentException);
    EXPECT_EQ(&query, query.GetAsStatement()->GetAsQuery());
    EXPECT_THROW(query.GetAsInsertDefaults(), SEInvalidOperationException);
    EXPECT_EQ(4u, query.CreateColumns()->GetColumnCount());
    AutoPtr<AENode> queryCopy(query.Clone());
    EXPECT_EQ(AE_NT_TABLE, queryCopy->GetChild(0)->GetNodeType());

    AESearchedDelete deletion(Target(), True());
    EXPECT_EQ(2u, deletion.GetNumChildren());
    AutoPtr<AENode> deletionCopy(deletion.Clone());
    EXPECT_EQ(2u, deletionCopy->GetNumChildren());

    AEInsertDefaults defaults(Target());
    EXPECT_EQ(orvel_wstring(u"AEInsertDefaults"), defaults.GetLogString());
    EXPECT_THROW(AEQuery(AutoPtr<AEQueryOperation>()), SEInvalidArgumentException);

    AEDropTable drop(u"c", u"s", u"t");
    EXPECT_EQ(0u, drop.GetNumChildren());
    AutoPtr<AENode> dropCopy(drop.Clone());
    EXPECT_EQ(orvel_wstring(u"t"), dropCopy->GetAsStatement()->GetAsDropTable()->GetTableName());

    // An empty definition is enough, because the index statements are checked for the table's
    // identity and not for its columns.
    SharedPtr<DSIExtResultSet> table(new SQLEngine::Test::TestTable(SQLEngine::Test::TestTableDefinition()));
    AEDropIndex dropIndex(u"i", table);
    EXPECT_EQ(table.Get(), dropIndex.GetTable().Get());
    // The unique flag is set and the index type left unset, so the clone has to carry over both a
    // given and a missing value.
    AECreateIndex createIndex(u"i", {}, orvel_wstring(), true, table);
    AutoPtr<AENode> indexCopy(createIndex.Clone());
    EXPECT_TRUE(indexCopy->GetAsStatement()->GetAsCreateIndex()->IsUnique());
    EXPECT_TRUE(indexCopy->GetAsStatement()->GetAsCreateIndex()->GetIndexType().IsNull());
}

TEST_F(AEQueryTest, CreateTableClonesShareTheTableDefinition)
{
    Support::AutoVector<TableConstraint> constraints;
    SharedPtr<TableSpecification> definition(
        new TableSpecification(AutoPtr<DSI::IColumns>(), constraints, u"c", u"s", u"t"));
    AECreateTable create(definition);
    // Read after the create statement has taken its own reference, so the increase by one comes
    // from the clone alone. A deep copy would leave the count unchanged.
    const int64_t before = definition->GetRefCount();
    AutoPtr<AENode> copy(create.Clone());
    EXPECT_EQ(before + 1, definition->GetRefCount());
    EXPECT_EQ(definition.Get(), copy->GetAsStatement()->GetAsCreateTable()->GetTableSpecification().Get());
}

TEST_F(AEQueryTest, StatementsOfOneText)
{
    AEStatements statements;
    // The list takes ownership of each statement and keeps the order of adding: "a" is at index 0,
    // "b" at 1, and index 2 is already out of range.
    statements.AddStatement(AutoPtr<AEStatement>(new AEDropTable(u"", u"", u"a")));
    statements.AddStatement(AutoPtr<AEStatement>(new AEDropTable(u"", u"", u"b")));
    EXPECT_EQ(2u, statements.GetCount());
    EXPECT_EQ(orvel_wstring(u"b"), statements.GetStatement(1)->GetAsDropTable()->GetTableName());
    EXPECT_NE(nullptr, statements.GetStatement(0));
    EXPECT_THROW(statements.GetStatement(2), SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
