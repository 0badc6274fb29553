/*
 * Runs the four DDL statement nodes, which create and drop tables and indexes, against an
 * in-memory store and checks the store's state, its call log and the errors raised. Table
 * statements go through the engine's context and change the engine's table list, while index
 * statements act on a table handed to them, so the fixture sets up both under the name t. A helper
 * turns one execution into a string, which lets a test compare success, state, message key and
 * parameters in one step. The last test checks node kinds, child access and visitor dispatch
 * without running the statements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Statement/ETDDLStatement.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "tests/SQLEngine/Executor/ETree/Statement/MemoryTable.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace StatementTest {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;

// Column a is at position 0 and b at position 1, and IndexColumns picks them by these positions.
// Both are nullable; 10 is the length of the VARCHAR.
Test::TestTableDefinition TableNamed(const char16_t* name)
{
    Test::TestTableDefinition definition;
    definition.m_name = orvel_wstring(name);
    definition.m_columns = {{orvel_wstring(u"a"), SQL_INTEGER, 0, SQL_NULLABLE},
                            {orvel_wstring(u"b"), SQL_VARCHAR, 10, SQL_NULLABLE}};
    return definition;
}

// Statements are locals of the test bodies, so they are destroyed before TearDown releases the
// engine whose context they were given.
class ETDDLStatementTest : public Test::SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the engine is built on its m_statement.
        SqlEngineTestFixture::SetUp();
        m_memoryEngine.Reset(new MemoryEngine(m_statement.Get()));
        m_memoryEngine->m_tables.push_back(TableNamed(u"t"));
        m_context = m_memoryEngine->CreateContext();
        // This table is a separate object from the definition t in the engine's list. Dropping t
        // through the engine leaves it alone, and index changes made here do not show in the
        // engine.
        m_table = SharedPtr<MemoryTable>(new MemoryTable(TableNamed(u"t"), {}));
    }
    void TearDown() override
    {
        // The engine was built on m_statement, so it is released before the base fixture takes its
        // own state down.
        m_memoryEngine.Reset();
        SqlEngineTestFixture::TearDown();
    }

    // The definition of a new table with t's columns.
    SharedPtr<TableSpecification> NewTable(const char16_t* name)
    {
        Support::AutoVector<TableConstraint> constraints;
        return SharedPtr<TableSpecification>(new TableSpecification(
            ColumnsOf(*m_table), constraints, orvel_wstring(), orvel_wstring(), orvel_wstring(name)));
    }

    // Asks the engine rather than the statement under test, so a statement that reports success
    // without changing the store is still caught.
    bool Exists(const char16_t* name)
    {
        return m_memoryEngine->DoesTableExist(orvel_wstring(), orvel_wstring(), orvel_wstring(name));
    }

    // Executes an open statement once: "" when it succeeds with no row
    // count, else the error's state number, key and parameters.
    static std::string Execute(ETRowCountStatement& statement)
    {
        try
        {
            const int64_t count = statement.Execute();
            // A DDL statement has no row count, so both the returned value and the stored one must
            // be -1. Any other outcome yields a non-empty text and fails the comparison with "".
            return ((-1 == count) && (-1 == statement.GetRowCount())) ? ""
                                                                      : "row count " + std::to_string(count);
        }
        catch (const SESqlErrorException& error)
        {
            // Builds state number, space, key, then a space before each parameter. A second drop
            // of t therefore gives TABLE_MISSING followed by " t".
            std::string text =
                std::to_string(error.GetDiagState()) + " " + error.GetMessageKey().ToUtf8String();
            for (const orvel_wstring& parameter : error.GetMessageParameters())
            {
                text += " " + parameter.ToUtf8String();
            }
            return text;
        }
    }

    // Lists b before a, the reverse of the table's order, with a different sort order for each. An
    // index that fell back to table order or mixed up the sort orders would be noticed.
    std::vector<DSIExtIndexColumn> IndexColumns(DSIExtResultSet& table)
    {
        return {DSIExtIndexColumn(table.GetSelectColumns()->GetColumn(1), INDEX_COLUMN_DESCENDING),
                DSIExtIndexColumn(table.GetSelectColumns()->GetColumn(0), INDEX_COLUMN_NO_ORDER)};
    }

    AutoPtr<MemoryEngine> m_memoryEngine;
    DSIExtDataEngineContext* m_context = nullptr;
    SharedPtr<MemoryTable> m_table;
};

// These prefixes have the same layout as the text from Execute: the tests add a space and the
// object's name to get the full expected string.
const std::string TABLE_EXISTS = std::to_string(Support::DIAG_42S01) + " TableOrViewAlreadyExists";
const std::string TABLE_MISSING = std::to_string(Support::DIAG_42S02) + " TableOrViewNotFound";
const std::string INDEX_EXISTS = std::to_string(Support::DIAG_42S11) + " IndexAlreadyExists";
const std::string INDEX_MISSING = std::to_string(Support::DIAG_42S12) + " IndexNotFound";

TEST_F(ETDDLStatementTest, CreateTableMakesTheTableOnceAndRefusesAnExistingOne)
{
    ETCreateTableStatement create(m_context, NewTable(u"n"));
    // Opened for two parameter sets because the same statement is executed twice below, first with
    // n absent and then with n present.
    create.Open(2);
    EXPECT_EQ("", Execute(create));
    EXPECT_TRUE(Exists(u"n"));
    // Each parameter set checks again.
    EXPECT_EQ(TABLE_EXISTS + " n", Execute(create));
    create.Close();

    ETCreateTableStatement again(m_context, NewTable(u"t"));
    again.Open(1);
    EXPECT_EQ(TABLE_EXISTS + " t", Execute(again));
    // One entry for three executions: the two refused ones left no create call in the engine's
    // log.
    EXPECT_EQ(std::vector<std::string>{"create table n"}, m_memoryEngine->m_calls);
}

TEST_F(ETDDLStatementTest, DropTableRemovesTheTableAndRefusesAMissingOne)
{
    ETDropTableStatement drop(orvel_wstring(), orvel_wstring(), orvel_wstring(u"t"), m_context);
    // The second parameter set finds t already gone, which shows that existence is looked up per
    // execution and not once at opening.
    drop.Open(2);
    EXPECT_EQ("", Execute(drop));
    EXPECT_FALSE(Exists(u"t"));
    EXPECT_EQ(TABLE_MISSING + " t", Execute(drop));
    EXPECT_EQ(std::vector<std::string>{"drop table t"}, m_memoryEngine->m_calls);
}

TEST_F(ETDDLStatementTest, IndexesAreCreatedAndDroppedThroughTheTable)
{
    ETCreateIndexStatement create(orvel_wstring(u"ix"), IndexColumns(*m_table), orvel_wstring(u"q"), true,
                                  SharedPtr<DSIExtResultSet>(m_table), m_context);
    create.Open(1);
    EXPECT_EQ("", Execute(create));
    // Asserts instead of expecting, since the next line reads element 0 of the list.
    ASSERT_EQ(1u, m_table->m_indexList.GetIndexCount());
    MemoryIndex* index = m_table->m_indexList.m_indexes[0].get();
    EXPECT_EQ(orvel_wstring(u"q"), index->m_qualifier);
    EXPECT_TRUE(index->IsUnique());
    ASSERT_EQ(2u, index->GetColumns().size());
    EXPECT_EQ(INDEX_COLUMN_DESCENDING, index->GetColumns()[0]->GetSortOrder());
    EXPECT_EQ(INDEX_COLUMN_NO_ORDER, index->GetColumns()[1]->GetSortOrder());
    orvel_wstring name;
    index->GetColumns()[0]->GetName(name);
    // The first index column is b, as IndexColumns listed it, although b is the table's second
    // column.
    EXPECT_EQ(orvel_wstring(u"b"), name);

    // The table's list decides how names compare: here without case.
    ETCreateIndexStatement sameName(orvel_wstring(u"IX"), IndexColumns(*m_table), orvel_wstring(), false,
                                    SharedPtr<DSIExtResultSet>(m_table), m_context);
    sameName.Open(1);
    // The stored index is ix, yet IX is refused, and the message carries the name as this
    // statement spelled it.
    EXPECT_EQ(INDEX_EXISTS + " IX", Execute(sameName));

    ETDropIndexStatement drop(orvel_wstring(u"ix"), SharedPtr<DSIExtResultSet>(m_table), m_context);
    drop.Open(2);
    EXPECT_EQ("", Execute(drop));
    EXPECT_EQ(0u, m_table->m_indexList.GetIndexCount());
    EXPECT_EQ(INDEX_MISSING + " ix", Execute(drop));
    // The refused create of IX and the second drop of ix add nothing to the table's log.
    EXPECT_EQ((std::vector<std::string>{"create index ix", "drop index ix"}), m_table->m_calls);
}

TEST_F(ETDDLStatementTest, DataStoreRefusalsPassThrough)
{
    // A table of a store without index support.
    SQLEngine::Test::TestTableDefinition definition = TableNamed(u"plain");
    // The index pk exists on column 0, so the drop below names a known index and its failure is
    // not a matter of a missing name.
    definition.m_indexes = {
        {orvel_wstring(u"pk"), true, true, INDEX_TYPE_OTHER, {{0, INDEX_COLUMN_ASCENDING}}}};
    SharedPtr<DSIExtResultSet> plain(new SQLEngine::Test::TestTable(definition));
    ETCreateIndexStatement create(orvel_wstring(u"ix"), IndexColumns(*plain), orvel_wstring(), false, plain,
                                  m_context);
    EXPECT_THROW(create.Execute(), SEInvalidOperationException);
    ETDropIndexStatement drop(orvel_wstring(u"pk"), plain, m_context);
    EXPECT_THROW(drop.Execute(), SEInvalidOperationException);

    // The engine's own default refuses CREATE TABLE.
    SQLEngine::Test::TestSqlDataEngine engine(m_statement.Get());
    ETCreateTableStatement createTable(engine.CreateContext(), NewTable(u"n"));
    EXPECT_THROW(createTable.Execute(), Support::ErrorException);
}

// Each DDL node calls its own visit operation.
class DDLVisitor : public ETNodeVisitor
{
public:
    // Every override appends its own name and a blank, so the final string shows which operations
    // ran, how often and in what order.
    void VisitCreateIndexStatement(ETCreateIndexStatement*) override { m_visits += "CreateIndex "; }
    void VisitCreateTableStatement(ETCreateTableStatement*) override { m_visits += "CreateTable "; }
    void VisitDropIndexStatement(ETDropIndexStatement*) override { m_visits += "DropIndex "; }
    void VisitDropTableStatement(ETDropTableStatement*) override { m_visits += "DropTable "; }

    std::string m_visits;
};

TEST_F(ETDDLStatementTest, NodesHaveNoChildrenAndShowTheirKind)
{
    // A missing table specification or table is refused by the constructor, before there is a
    // statement to open.
    EXPECT_THROW(ETCreateTableStatement(m_context, SharedPtr<TableSpecification>()),
                 SEInvalidArgumentException);
    EXPECT_THROW(ETDropIndexStatement(orvel_wstring(u"ix"), SharedPtr<DSIExtResultSet>(), m_context),
                 SEInvalidArgumentException);

    // An empty index column list is accepted at construction; this statement is never executed.
    ETCreateIndexStatement createIndex(orvel_wstring(u"ix"), {}, orvel_wstring(), false,
                                       SharedPtr<DSIExtResultSet>(m_table), m_context);
    ETCreateTableStatement createTable(m_context, NewTable(u"n"));
    ETDropIndexStatement dropIndex(orvel_wstring(u"ix"), SharedPtr<DSIExtResultSet>(m_table), m_context);
    ETDropTableStatement dropTable(orvel_wstring(), orvel_wstring(), orvel_wstring(u"t"), m_context);
    DDLVisitor visitor;
    const struct
    {
        ETRowCountStatement* m_node;
        ETNodeType m_type;
        const char16_t* m_log;
    } nodes[] = {
        {&createIndex, ET_NT_CREATE_INDEX_STATEMENT, u"ETCreateIndexStatement"},
        {&createTable, ET_NT_CREATE_TABLE_STATEMENT, u"ETCreateTableStatement"},
        {&dropIndex, ET_NT_DROP_INDEX_STATEMENT, u"ETDropIndexStatement"},
        {&dropTable, ET_NT_DROP_TABLE_STATEMENT, u"ETDropTableStatement"},
    };
    for (const auto& node : nodes)
    {
        EXPECT_EQ(node.m_type, node.m_node->GetNodeType());
        EXPECT_EQ(orvel_wstring(node.m_log), node.m_node->GetLogString());
        EXPECT_EQ(0u, node.m_node->GetChildCount());
        EXPECT_THROW(node.m_node->GetChild(0), SEInvalidArgumentException);
        // Before any execution the row count already reads -1, the same value a successful DDL
        // execution leaves.
        EXPECT_EQ(-1, node.m_node->GetRowCount());
        // Executable only while open.
        EXPECT_THROW(node.m_node->ExecuteCurrentParamSet(), SEInvalidOperationException);
        node.m_node->Accept(&visitor);
    }
    // The order is that of the nodes array, with one visit per node.
    EXPECT_EQ("CreateIndex CreateTable DropIndex DropTable ", visitor.m_visits);
}

} // namespace StatementTest
} // namespace SQLEngine
} // namespace Orvel
