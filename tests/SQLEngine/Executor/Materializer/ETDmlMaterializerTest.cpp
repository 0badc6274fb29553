#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETDDLStatement.h"
#include "SQLEngine/Executor/ETree/Statement/ETInsert.h"
#include "SQLEngine/Executor/ETree/Statement/ETSearchedDelete.h"
#include "SQLEngine/Executor/ETree/Statement/ETSearchedUpdate.h"
#include "SQLEngine/Executor/ETree/Statement/ETSetClause.h"
#include "SQLEngine/Executor/Materializer/ETDdlMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETDmlMaterializer.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/SQLEngine/Executor/ETree/Statement/MemoryTable.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using StatementTest::MemoryTable;
using StatementTest::TextRows;
using Support::AutoPtr;
using Support::ErrorException;
using Support::orvel_wstring;
using Support::SharedPtr;

// The rig's tables as writable stores: an open for writing gets the table's
// one store, an open for reading a copy of its current rows, so a statement
// reads the table it writes as it was before the statement.
class StoreEngine : public StatementTest::MemoryEngine
{
public:
    using MemoryEngine::MemoryEngine;

    SharedPtr<DSIExtResultSet> OpenTable(const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                                         const orvel_wstring& tableName, int32_t openType) override
    {
        ++m_openCount;
        m_lastOpenType = openType;
        const std::string key = Key(catalogName, schemaName, tableName);
        for (const TestTableDefinition& table : m_tables)
        {
            if (Key(table.m_catalog, table.m_schema, table.m_name) != key)
            {
                continue;
            }
            SharedPtr<MemoryTable>& store = m_stores[key];
            if (store.IsNull())
            {
                TextRows rows;
                for (const std::vector<const char*>& row : table.m_rows)
                {
                    rows.emplace_back();
                    for (const char* cell : row)
                    {
                        rows.back().push_back((nullptr == cell) ? "NULL" : cell);
                    }
                }
                store = SharedPtr<MemoryTable>(new MemoryTable(table, rows));
            }
            if (TABLE_OPEN_READ_ONLY == openType)
            {
                return SharedPtr<DSIExtResultSet>(new MemoryTable(table, store->SortedRows()));
            }
            return SharedPtr<DSIExtResultSet>(store.Get());
        }
        return SharedPtr<DSIExtResultSet>();
    }
    void DropTable(const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                   const orvel_wstring& tableName) override
    {
        MemoryEngine::DropTable(catalogName, schemaName, tableName);
        m_stores.erase(Key(catalogName, schemaName, tableName));
    }

    // The store of a table of catalog "ks" (null before its first open).
    MemoryTable* Store(const char16_t* name)
    {
        auto found = m_stores.find(Key(orvel_wstring(u"ks"), orvel_wstring(), orvel_wstring(name)));
        return (m_stores.end() == found) ? nullptr : found->second.Get();
    }

private:
    static std::string Key(const orvel_wstring& catalog, const orvel_wstring& schema,
                           const orvel_wstring& name)
    {
        return catalog.ToUtf8String() + "." + schema.ToUtf8String() + "." + name.ToUtf8String();
    }

    std::map<std::string, SharedPtr<MemoryTable>> m_stores;
};

// Statements run through parser, builder, optimizer-free materialization and
// execution over the writable stores, beside SQLite doing the same on the
// same rows.
class ETDmlMaterializerTest : public MaterializerTestFixture
{
protected:
    void SetUp() override
    {
        MaterializerTestFixture::SetUp();
        StoreEngine* engine = new StoreEngine(DSI::Test::DSITestStatement::m_statement.Get());
        engine->m_tables = m_engine->m_tables;
        engine->m_sourceFactory = m_engine->m_sourceFactory;
        m_engine.Reset(engine);
        m_stores = engine;
        // A writable data source that supports CREATE and DROP of tables and
        // indexes.
        SetConnectionText(40, u"N");
        SetUInt32(16, 0);
        SetUInt32(34, 0x1001);
        SetUInt32(44, 0x3);
        SetUInt32(52, 0x1);
    }

    void SetUInt32(int32_t id, uint32_t value)
    {
        m_connection->SetProperty(id, Support::AttributeData::MakeNewUInt32AttributeData(value));
    }

    // The statement executed for the parameter sets given: the row count of
    // each execution ("," between them), or the error text.
    std::string Run(const std::string& sql, uint64_t parameterSets = 1,
                    const std::vector<int32_t>& parameters = {})
    {
        try
        {
            AutoPtr<ETStatement> statement = MaterializeQuery(sql, parameters);
            ETRowCountStatement* rows = statement->GetAsRowCountStatement();
            rows->Open(parameterSets);
            std::string counts;
            for (uint64_t i = 0; i < parameterSets; ++i)
            {
                const int64_t count = rows->ExecuteCurrentParamSet();
                EXPECT_EQ(count, rows->GetRowCount()) << sql;
                counts += (0 == i ? "" : ",") + std::to_string(count);
            }
            rows->Close();
            return counts;
        }
        catch (const ErrorException& error)
        {
            return ErrorText(error);
        }
    }

    // The table's rows in both engines, each cell normalized, sorted.
    Rows EngineRows(const char16_t* name)
    {
        MemoryTable* store = m_stores->Store(name);
        return Normalized(nullptr == store ? Rows() : store->SortedRows());
    }
    Rows SqliteRows(const std::string& name) { return Normalized(m_oracle.Query("SELECT * FROM " + name)); }
    static Rows Normalized(Rows rows)
    {
        for (std::vector<std::string>& row : rows)
        {
            for (std::string& cell : row)
            {
                cell = NormalizedCell(cell);
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // One statement in both engines: the same row count and the same rows
    // left in the table it changes. SQLite runs its own text when given
    // (where the syntax differs); the engine binds the parameters given.
    void ExpectSameEffect(const std::string& sql, const char16_t* table, const std::string& sqliteSql = "",
                          const std::vector<int32_t>& parameters = {})
    {
        const std::string count = Run(sql, 1, parameters);
        m_oracle.Execute(sqliteSql.empty() ? sql : sqliteSql);
        EXPECT_EQ(m_oracle.Query("SELECT changes()").at(0).at(0), count) << sql;
        const std::string name = orvel_wstring(table).ToUtf8String();
        EXPECT_EQ(SqliteRows(name), EngineRows(table)) << sql;
    }

    // The statement materialized, for its shape.
    AutoPtr<ETStatement> Materialized(const std::string& sql)
    {
        try
        {
            return MaterializeQuery(sql);
        }
        catch (const ErrorException& error)
        {
            ADD_FAILURE() << sql << ": " << ErrorText(error);
            return AutoPtr<ETStatement>();
        }
    }

    StoreEngine* m_stores = nullptr;
};

TEST_F(ETDmlMaterializerTest, InsertsMatchSqlite)
{
    const std::vector<std::pair<const char*, const char16_t*>> statements = {
        {"INSERT INTO t VALUES (4, 'four', 4.5)", u"t"},
        {"INSERT INTO t VALUES (5, 'five', 1), (6, NULL, NULL), (-2, 'neg', 0.25)", u"t"},
        // Listed columns in any order; the others take their defaults.
        {"INSERT INTO t (c, a) VALUES (7.25, 7)", u"t"},
        {"INSERT INTO t (b) VALUES ('only b')", u"t"},
        {"INSERT INTO w VALUES (1 + 2, -4)", u"w"},
        // Rows of a query, converted to the target columns' types.
        {"INSERT INTO t SELECT a, d, a * 2 FROM u WHERE a IS NOT NULL", u"t"},
        {"INSERT INTO w (y, x) SELECT a, a + 1 FROM t WHERE a > 3", u"w"},
        // A query over the target reads the rows there were before.
        {"INSERT INTO t SELECT * FROM t WHERE c > 1", u"t"},
        {"INSERT INTO w SELECT * FROM w", u"w"},
        {"INSERT INTO t DEFAULT VALUES", u"t"},
        {"INSERT INTO u SELECT x, NULL FROM w WHERE x > 100", u"u"},
    };
    for (const auto& statement : statements)
    {
        ExpectSameEffect(statement.first, statement.second);
    }
}

TEST_F(ETDmlMaterializerTest, UpdatesAndDeletesMatchSqlite)
{
    const std::vector<std::pair<const char*, const char16_t*>> statements = {
        {"UPDATE t SET c = c + 1 WHERE a > 2", u"t"},
        {"UPDATE t SET b = 'upd', a = a * 10 WHERE b IS NULL OR c < 0", u"t"},
        {"UPDATE w SET y = x WHERE y IS NULL", u"w"},
        {"UPDATE t SET c = 9 WHERE a > 0 AND (b IS NOT NULL AND c > 1)", u"t"},
        {"UPDATE t SET a = (SELECT MAX(x) FROM w) WHERE a = 1", u"t"},
        {"UPDATE t SET b = NULL WHERE a IN (3, 12, 120)", u"t"},
        // Values read the row as it was: the swap sees both old values.
        {"UPDATE w SET x = y, y = x WHERE x < 3", u"w"},
        {"UPDATE u SET d = 'none' WHERE a > 100", u"u"},
        {"UPDATE t SET c = 0", u"t"},
        {"DELETE FROM t WHERE a = 12 OR b = 'xyz'", u"t"},
        {"DELETE FROM w WHERE x IN (SELECT a FROM u)", u"w"},
        {"DELETE FROM t WHERE a > 100", u"t"},
        {"DELETE FROM w WHERE y > 6 AND x IS NOT NULL", u"w"},
        {"DELETE FROM u", u"u"},
    };
    for (const auto& statement : statements)
    {
        ExpectSameEffect(statement.first, statement.second);
    }
}

TEST_F(ETDmlMaterializerTest, ParametersAndDefaultsMatchSqlite)
{
    ExpectSameEffect("INSERT INTO w VALUES (?, ?)", u"w", "INSERT INTO w VALUES (40, -40)", {40, -40});
    ExpectSameEffect("INSERT INTO w (y) VALUES (?)", u"w", "INSERT INTO w (y) VALUES (41)", {41});
    ExpectSameEffect("UPDATE w SET y = ? + y WHERE x = ?", u"w", "UPDATE w SET y = 100 + y WHERE x = 2",
                     {100, 2});
    ExpectSameEffect("DELETE FROM w WHERE x = ? OR y = ?", u"w", "DELETE FROM w WHERE x = 1 OR y = 5",
                     {1, 5});
    // DEFAULT writes the column's default (NULL in both engines).
    ExpectSameEffect("INSERT INTO w VALUES (DEFAULT, 5)", u"w", "INSERT INTO w VALUES (NULL, 5)");
    ExpectSameEffect("UPDATE t SET b = DEFAULT, c = 1 WHERE a < 3", u"t",
                     "UPDATE t SET b = NULL, c = 1 WHERE a < 3");
}

TEST_F(ETDmlMaterializerTest, StatementRunsOncePerParameterSet)
{
    // Each execution answers its own count and sees what the ones before it
    // left.
    const std::vector<std::pair<const char*, const char*>> statements = {
        {"INSERT INTO w SELECT a, a FROM u WHERE a = 3", "2,2"},
        {"DELETE FROM w WHERE x = 3", "5,0"},
        {"UPDATE w SET y = y + 1 WHERE x < 3", "4,4"},
    };
    for (const auto& statement : statements)
    {
        EXPECT_EQ(statement.second, Run(statement.first, 2)) << statement.first;
        m_oracle.Execute(statement.first);
        m_oracle.Execute(statement.first);
    }
    EXPECT_EQ(SqliteRows("w"), EngineRows(u"w"));
}

TEST_F(ETDmlMaterializerTest, InsertSourceReadingItsTargetIsReadWholeFirst)
{
    AutoPtr<ETStatement> statement = Materialized("INSERT INTO t SELECT * FROM t");
    ASSERT_FALSE(statement.IsNull());
    ASSERT_EQ(ET_NT_INSERT, statement->GetNodeType());
    EXPECT_EQ(ET_NT_TABLE, statement->GetChild(0)->GetNodeType());
    EXPECT_EQ(ET_NT_RELATIONAL_CACHE, statement->GetChild(1)->GetNodeType());
    statement = Materialized("INSERT INTO w SELECT a, a FROM u");
    ASSERT_FALSE(statement.IsNull());
    EXPECT_NE(ET_NT_RELATIONAL_CACHE, statement->GetChild(1)->GetNodeType());
    // With insensitive cursors the rows read never change under the reader.
    m_connection->SetProperty(39, Support::AttributeData::MakeNewUIntNativeAttributeData(SQL_INSENSITIVE));
    statement = Materialized("INSERT INTO t SELECT * FROM t");
    ASSERT_FALSE(statement.IsNull());
    EXPECT_NE(ET_NT_RELATIONAL_CACHE, statement->GetChild(1)->GetNodeType());
}

TEST_F(ETDmlMaterializerTest, ColumnListAndSourceConversion)
{
    // Without a list every column is written; with one, only those listed,
    // and the source converts to the listed columns' types in list order.
    AutoPtr<ETStatement> statement = Materialized("INSERT INTO t (c, a) SELECT x, y FROM w");
    ASSERT_FALSE(statement.IsNull());
    ETInsert* insert = dynamic_cast<ETInsert*>(statement.Get());
    ASSERT_NE(nullptr, insert);
    ASSERT_NE(nullptr, insert->GetColumnList());
    EXPECT_EQ(2u, insert->GetColumnList()->GetChildCount());
    EXPECT_EQ(ET_NT_RELATIONAL_CONVERT, insert->GetChild(1)->GetNodeType());
    statement = Materialized("INSERT INTO w (y, x) SELECT x, y FROM w");
    ASSERT_FALSE(statement.IsNull());
    insert = dynamic_cast<ETInsert*>(statement.Get());
    ASSERT_NE(nullptr, insert);
    EXPECT_NE(ET_NT_RELATIONAL_CONVERT, insert->GetChild(1)->GetNodeType());
    statement = Materialized("INSERT INTO w SELECT x, y FROM w");
    ASSERT_FALSE(statement.IsNull());
    EXPECT_EQ(nullptr, dynamic_cast<ETInsert*>(statement.Get())->GetColumnList());
}

TEST_F(ETDmlMaterializerTest, SetClausesAndConditions)
{
    // A value of the column's own type is used as it is; any other is
    // converted.
    AutoPtr<ETStatement> statement = Materialized("UPDATE w SET x = y, y = 'x' WHERE x = 1 OR y = 2");
    ASSERT_FALSE(statement.IsNull());
    ETSearchedUpdate* update = dynamic_cast<ETSearchedUpdate*>(statement.Get());
    ASSERT_NE(nullptr, update);
    ETSetClauseList* clauses = dynamic_cast<ETSetClauseList*>(update->GetChild(1));
    ASSERT_NE(nullptr, clauses);
    ASSERT_EQ(2u, clauses->GetChildCount());
    EXPECT_EQ(0, clauses->GetElement(0)->GetColumnNumber());
    EXPECT_EQ(ET_NT_COLUMN_REF, clauses->GetElement(0)->GetOperand()->GetNodeType());
    EXPECT_EQ(1, clauses->GetElement(1)->GetColumnNumber());
    EXPECT_EQ(ET_NT_CONVERT, clauses->GetElement(1)->GetOperand()->GetNodeType());
    // Nothing is taken by a plain scan: the whole condition stays.
    EXPECT_EQ(ET_NT_OR, update->GetCondition()->GetNodeType());
    statement = Materialized("DELETE FROM w");
    ASSERT_FALSE(statement.IsNull());
    ETSearchedDelete* remove = dynamic_cast<ETSearchedDelete*>(statement.Get());
    ASSERT_NE(nullptr, remove);
    EXPECT_EQ(ET_NT_BOOLEAN_TRUE, remove->GetCondition()->GetNodeType());
    statement = Materialized("DELETE FROM w WHERE x = 1 AND (y = 2 AND x < y)");
    ASSERT_FALSE(statement.IsNull());
    EXPECT_EQ(ET_NT_AND, dynamic_cast<ETSearchedDelete*>(statement.Get())->GetCondition()->GetNodeType());
}

TEST_F(ETDmlMaterializerTest, RefusalsAndNullArguments)
{
    EXPECT_THROW(ETDmlMaterializer(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(ETDdlMaterializer(nullptr), SEInvalidArgumentException);
    Prepare("SELECT a FROM t");
    ETOrvelMaterializer* materializer = m_materializer.Get();
    EXPECT_THROW(ETDmlMaterializer(materializer).Materialize(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(ETDmlMaterializer(materializer).MaterializeSetClause(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(ETDdlMaterializer(materializer).Materialize(nullptr), SEInvalidArgumentException);
    // A query is neither kind's statement.
    try
    {
        ETDmlMaterializer(materializer).Materialize(m_statement);
        ADD_FAILURE() << "a query reached the data-modification statements";
    }
    catch (const ErrorException& error)
    {
        EXPECT_EQ("error: InvalidOperation [DefaultVisit]", ErrorText(error));
    }
    try
    {
        ETDdlMaterializer(materializer).Materialize(m_statement);
        ADD_FAILURE() << "a query reached the schema statements";
    }
    catch (const ErrorException& error)
    {
        EXPECT_EQ("error: InvalidOperation [DefaultVisit]", ErrorText(error));
    }
    // A value too long for its column fails the statement.
    EXPECT_EQ("error: RightDataTruncation",
              Run("INSERT INTO u VALUES (9, 'far too long for d')").substr(0, 26));
    EXPECT_EQ(SqliteRows("u"), EngineRows(u"u"));
}

TEST_F(ETDmlMaterializerTest, SchemaStatementsChangeTheEngine)
{
    const auto exists = [this](const char16_t* name) {
        return m_engine->DoesTableExist(orvel_wstring(u"ks"), orvel_wstring(), orvel_wstring(name));
    };
    EXPECT_EQ("-1", Run("CREATE TABLE n (k INTEGER, v VARCHAR(10))"));
    EXPECT_TRUE(exists(u"n"));
    m_oracle.Execute("CREATE TABLE n (k INTEGER, v VARCHAR(10))");
    ExpectSameEffect("INSERT INTO n VALUES (1, 'one'), (2, NULL)", u"n");
    ExpectSameEffect("UPDATE n SET v = 'two' WHERE k = 2", u"n");
    // The same statement run again finds the table it made.
    EXPECT_EQ("-1,error: TableOrViewAlreadyExists [m]", [this]() {
        AutoPtr<ETStatement> create = MaterializeQuery("CREATE TABLE m (k INTEGER)");
        ETRowCountStatement* statement = create->GetAsRowCountStatement();
        statement->Open(2);
        std::string text = std::to_string(statement->ExecuteCurrentParamSet());
        try
        {
            statement->ExecuteCurrentParamSet();
        }
        catch (const ErrorException& error)
        {
            text += "," + ErrorText(error);
        }
        return text;
    }());

    EXPECT_EQ("-1", Run("CREATE INDEX i ON t (a DESC, b)"));
    EXPECT_EQ("-1", Run("CREATE UNIQUE INDEX j ON t (c)"));
    MemoryTable* t = m_stores->Store(u"t");
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(2u, t->m_indexList.m_indexes.size());
    StatementTest::MemoryIndex* index = t->m_indexList.m_indexes[0].get();
    EXPECT_EQ("i", index->m_name.ToUtf8String());
    EXPECT_FALSE(index->m_isUnique);
    // No index-type clause: a NULL type.
    EXPECT_TRUE(index->m_qualifier.IsNull());
    ASSERT_EQ(2u, index->m_columns.size());
    EXPECT_EQ(INDEX_COLUMN_DESCENDING, index->m_columns[0]->GetSortOrder());
    EXPECT_TRUE(t->m_indexList.m_indexes[1]->m_isUnique);
    EXPECT_EQ("error: IndexAlreadyExists [i]", Run("CREATE INDEX i ON t (c)"));
    EXPECT_EQ("-1", Run("DROP INDEX i ON t"));
    EXPECT_EQ("error: IndexNotFound [i]", Run("DROP INDEX i ON t"));
    ASSERT_EQ(1u, t->m_indexList.m_indexes.size());
    EXPECT_EQ("j", t->m_indexList.m_indexes[0]->m_name.ToUtf8String());

    EXPECT_EQ("-1", Run("DROP TABLE n"));
    EXPECT_FALSE(exists(u"n"));
    EXPECT_EQ("error: TableOrViewNotFound [n]", Run("DROP TABLE n"));
    EXPECT_EQ((std::vector<std::string>{"create table n", "create table m", "drop table n"}),
              m_stores->m_calls);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
