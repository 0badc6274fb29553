// SQL (QueryMode 0) on the plain test node: a condition selects the same
// rows whether Cassandra answers it (a key, a clustering column, an index)
// or the engine does (an ordinary column, or the condition with "OR v = -1"),
// in SELECT, UPDATE and DELETE; and statements the engine must answer
// itself rather than refuse or hand to Cassandra as CQL.

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "h5_pushed";

// One column type and the rows of each table of it: "k" holds the value,
// "v" numbers the row. A row written through SQL takes the driver's form of
// the value (a decimal rescaled), the others Cassandra's form of the CQL
// literal, as another client writes them.
struct ValueRow
{
    const char* m_literal;
    int m_v;
    bool m_isWrittenThroughSql;
};

// The column "k" in each role; "%s" in an index statement is the table.
enum Role
{
    PARTITION_KEY,
    CLUSTERING_KEY,
    INDEXED,
    ORDINARY,
};

struct TypeCase
{
    const char* m_name;
    const char* m_type;
    std::vector<Role> m_roles;
    // The index of INDEXED; "#" is the table.
    const char* m_index;
    std::vector<ValueRow> m_rows;
    std::vector<std::string> m_conditions;
};

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; std::string::npos != (at = text.find(from, at)); at += to.size())
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string RoleName(Role role)
{
    switch (role)
    {
    case PARTITION_KEY:
        return "key";
    case CLUSTERING_KEY:
        return "clustering";
    case INDEXED:
        return "indexed";
    default:
        return "ordinary";
    }
}

std::string Definition(Role role, const std::string& type)
{
    const std::string columns = "(p int, k " + type + ", v int, w int, ";
    switch (role)
    {
    case PARTITION_KEY:
        return columns + "PRIMARY KEY (k))";
    case CLUSTERING_KEY:
        return columns + "PRIMARY KEY (p, k))";
    default:
        return columns + "PRIMARY KEY (v))";
    }
}

class PushedConditionEndToEndTest : public DriverEndToEndTest
{
protected:
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(KEYSPACE));
        // The CQL side stays open next to the SQL connection.
        m_cqlConnection = m_connection;
        m_cqlStatement = m_statement;
        m_connection = SQL_NULL_HANDLE;
        m_statement = SQL_NULL_HANDLE;
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        m_sqlConnection = m_connection;
        m_sqlStatement = m_statement;
    }

    void TearDown() override
    {
        UseSql();
        if (SQL_NULL_HANDLE != m_cqlStatement)
        {
            SQLFreeHandle(SQL_HANDLE_STMT, m_cqlStatement);
            SQLDisconnect(m_cqlConnection);
            SQLFreeHandle(SQL_HANDLE_DBC, m_cqlConnection);
        }
        DriverEndToEndTest::TearDown();
    }

    void UseCql()
    {
        m_connection = m_cqlConnection;
        m_statement = m_cqlStatement;
    }

    void UseSql()
    {
        m_connection = m_sqlConnection;
        m_statement = m_sqlStatement;
    }

    void RunCql(const std::string& text)
    {
        UseCql();
        Run(text);
        UseSql();
    }

    // A new index answers queries once it is built: waits (at most a
    // minute) until a query through it on the column k answers.
    void AwaitIndex(const std::string& table, const std::string& literal)
    {
        UseCql();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        SQLRETURN result = SQL_ERROR;
        while (!SQL_SUCCEEDED(result) && (std::chrono::steady_clock::now() < end))
        {
            result = ExecDirect("SELECT k FROM " + table + " WHERE k = " + literal);
            SQLFreeStmt(m_statement, SQL_CLOSE);
            if (!SQL_SUCCEEDED(result))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        UseSql();
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << "the index of " << table << " is not built";
    }

    TextRows QueryCql(const std::string& text)
    {
        UseCql();
        TextRows rows = Query(text);
        UseSql();
        return rows;
    }

    // Writes every row again (w back to 0, deleted rows back).
    void WriteRows(const std::string& table, const TypeCase& type)
    {
        for (const ValueRow& row : type.m_rows)
        {
            const std::string insert = "INSERT INTO " + table + " (p, k, v, w) VALUES (0, " + row.m_literal + ", " +
                                       std::to_string(row.m_v) + ", 0)";
            if (row.m_isWrittenThroughSql)
            {
                ASSERT_NO_FATAL_FAILURE(Run(insert));
            }
            else
            {
                ASSERT_NO_FATAL_FAILURE(RunCql(insert));
            }
        }
    }

    // "v w" of every row of the table, read through CQL.
    std::multiset<std::string> ReadBack(const std::string& table)
    {
        std::multiset<std::string> rows;
        for (const std::vector<std::string>& row : QueryCql("SELECT v, w FROM " + table))
        {
            rows.insert(row.at(0) + " " + row.at(1));
        }
        return rows;
    }

    std::set<std::string> Numbers(const TextRows& rows)
    {
        std::set<std::string> numbers;
        for (const std::vector<std::string>& row : rows)
        {
            numbers.insert(row.at(0));
        }
        return numbers;
    }

    // The rows the condition selects, answered by the engine alone.
    std::set<std::string> EngineSelection(const std::string& table, const std::string& condition)
    {
        return Numbers(Query("SELECT v FROM " + table + " WHERE (" + condition + ") OR v = -1"));
    }

    // SELECT, UPDATE and DELETE with the condition select the rows the engine
    // selects; returns them.
    std::set<std::string> CheckCondition(const std::string& table, const TypeCase& type, const std::string& condition)
    {
        const std::string where = " WHERE " + condition;
        const std::set<std::string> engine = EngineSelection(table, condition);
        EXPECT_EQ(engine, Numbers(Query("SELECT v FROM " + table + where))) << "SELECT " << table << where;

        std::multiset<std::string> updated;
        std::multiset<std::string> remaining;
        for (const ValueRow& row : type.m_rows)
        {
            const std::string v = std::to_string(row.m_v);
            const bool isSelected = 0 != engine.count(v);
            updated.insert(v + (isSelected ? " 1" : " 0"));
            if (!isSelected)
            {
                remaining.insert(v + " 0");
            }
        }
        const SQLRETURN update = ExecDirect("UPDATE " + table + " SET w = 1" + where);
        EXPECT_TRUE(SQL_SUCCEEDED(update) || (SQL_NO_DATA == update)) << where << "\n" << StatementDiagnostics();
        EXPECT_EQ(updated, ReadBack(table)) << "UPDATE " << table << where;
        WriteRows(table, type);
        const SQLRETURN deleted = ExecDirect("DELETE FROM " + table + where);
        EXPECT_TRUE(SQL_SUCCEEDED(deleted) || (SQL_NO_DATA == deleted)) << where << "\n" << StatementDiagnostics();
        EXPECT_EQ(remaining, ReadBack(table)) << "DELETE " << table << where;
        WriteRows(table, type);
        return engine;
    }

    SQLHDBC m_cqlConnection = SQL_NULL_HANDLE;
    SQLHSTMT m_cqlStatement = SQL_NULL_HANDLE;
    SQLHDBC m_sqlConnection = SQL_NULL_HANDLE;
    SQLHSTMT m_sqlStatement = SQL_NULL_HANDLE;
};

const std::vector<Role> ALL_ROLES = {PARTITION_KEY, CLUSTERING_KEY, INDEXED, ORDINARY};

// U+00E9 precomposed, and e followed by U+0301.
const char* const PRECOMPOSED = "'caf\xC3\xA9'";
const char* const DECOMPOSED = "'cafe\xCC\x81'";

TEST_F(PushedConditionEndToEndTest, ConditionSelectsTheSameRowsInEveryRoleOfTheColumn)
{
    const std::vector<TypeCase> types = {
        {"text", "text", ALL_ROLES, "CREATE INDEX ON # (k)",
         {{"'abc'", 1, false}, {"'abc '", 2, false}, {"'abd'", 3, false}, {"'ab'", 4, false}, {"'Abc'", 5, false}},
         {"k = 'abc'", "k = 'abc '", "k > 'abc'", "k <= 'abc '", "k >= 'abc' AND k < 'abd'"}},
        {"ci", "text", {INDEXED},
         "CREATE INDEX ON # (k) USING 'sai' WITH OPTIONS = {'case_sensitive': 'false'}",
         {{"'Alice'", 1, false}, {"'alice'", 2, false}, {"'ALICE'", 3, false}, {"'bob'", 4, false}},
         {"k = 'alice'", "k = 'ALICE'", "k = 'bob'"}},
        {"nfc", "text", {INDEXED}, "CREATE INDEX ON # (k) USING 'sai' WITH OPTIONS = {'normalize': 'true'}",
         {{PRECOMPOSED, 1, false}, {DECOMPOSED, 2, false}, {"'cafe'", 3, false}},
         {std::string("k = ") + PRECOMPOSED, std::string("k = ") + DECOMPOSED}},
        {"sai", "text", {INDEXED}, "CREATE INDEX ON # (k) USING 'sai'",
         {{"'abc'", 1, false}, {"'abc '", 2, false}, {"'ABC'", 3, false}},
         {"k = 'abc'", "k = 'abc '"}},
        // The driver writes 2.5 with scale 1, as given; 2.50 is another
        // client's row, and a key of its own.
        {"dec", "decimal", {PARTITION_KEY, INDEXED, ORDINARY}, "CREATE INDEX ON # (k)",
         {{"1.5", 1, false}, {"2.5", 2, true}, {"2.50", 3, false}, {"3", 4, true}, {"-0.75", 5, true}},
         {"k = 2.5", "k = 1.50", "k = 2.50", "k = 3", "k = 3.0", "k = -0.75", "k > 2.5", "k <= 2.5"}},
        // A clustering column holds 2.5 and 2.50 as one value.
        {"decc", "decimal", {CLUSTERING_KEY}, "",
         {{"1.5", 1, false}, {"2.5", 2, true}, {"3", 3, false}, {"-0.75", 4, true}},
         {"k = 2.5", "k = 2.50", "k = 1.50", "k = 3.0", "k > 2.5", "k <= 2.5"}},
        {"inet", "inet", ALL_ROLES, "CREATE INDEX ON # (k)",
         {{"'::1'", 1, false}, {"'10.0.0.9'", 2, false}, {"'9.0.0.0'", 3, false}, {"'127.0.0.1'", 4, false}},
         {"k = '0:0:0:0:0:0:0:1'", "k = '::1'", "k = '127.0.0.1'", "k > '10.0.0.9'", "k < '127.0.0.1'"}},
    };
    for (const TypeCase& type : types)
    {
        std::vector<std::string> tables;
        for (Role role : type.m_roles)
        {
            tables.push_back(Table(std::string("h5_") + type.m_name + "_" + RoleName(role)));
            ASSERT_NO_FATAL_FAILURE(RunCql("DROP TABLE IF EXISTS " + tables.back()));
            ASSERT_NO_FATAL_FAILURE(RunCql("CREATE TABLE " + tables.back() + " " + Definition(role, type.m_type)));
            if (INDEXED == role)
            {
                ASSERT_NO_FATAL_FAILURE(RunCql(Replace(type.m_index, "#", tables.back())));
                ASSERT_NO_FATAL_FAILURE(AwaitIndex(tables.back(), type.m_rows.front().m_literal));
            }
        }
        // The SQL side learns of the new tables.
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        m_sqlConnection = m_connection;
        m_sqlStatement = m_statement;
        for (const std::string& table : tables)
        {
            ASSERT_NO_FATAL_FAILURE(WriteRows(table, type));
        }
        // Each table selects what the engine selects on it, and the twins
        // (the same rows) select alike.
        for (const std::string& condition : type.m_conditions)
        {
            const std::set<std::string> first = CheckCondition(tables.front(), type, condition);
            for (size_t i = 1; i < tables.size(); ++i)
            {
                EXPECT_EQ(first, CheckCondition(tables[i], type, condition)) << tables[i] << " WHERE " << condition;
            }
        }
    }
}

TEST_F(PushedConditionEndToEndTest, TwoBoundsOnOneSideOfAClusteringColumnAreAnswered)
{
    const TypeCase type = {"int", "int", {CLUSTERING_KEY}, "", {}, {}};
    TypeCase rows = type;
    for (int v = 1; v <= 9; ++v)
    {
        rows.m_rows.push_back({nullptr, v, false});
    }
    std::vector<std::string> literals;
    for (ValueRow& row : rows.m_rows)
    {
        literals.push_back(std::to_string(row.m_v));
    }
    for (size_t i = 0; i < rows.m_rows.size(); ++i)
    {
        rows.m_rows[i].m_literal = literals[i].c_str();
    }
    const std::string table = Table("h5_bounds");
    ASSERT_NO_FATAL_FAILURE(RunCql("DROP TABLE IF EXISTS " + table));
    ASSERT_NO_FATAL_FAILURE(RunCql("CREATE TABLE " + table + " " + Definition(CLUSTERING_KEY, "int")));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    m_sqlConnection = m_connection;
    m_sqlStatement = m_statement;
    ASSERT_NO_FATAL_FAILURE(WriteRows(table, rows));
    const struct
    {
        const char* m_condition;
        std::set<std::string> m_selected;
    } cases[] = {
        {"k > 3 AND k >= 5", {"5", "6", "7", "8", "9"}},
        {"k >= 5 AND k > 3", {"5", "6", "7", "8", "9"}},
        {"k < 8 AND k <= 6", {"1", "2", "3", "4", "5", "6"}},
        {"k BETWEEN 2 AND 7 AND k > 4", {"5", "6", "7"}},
        {"p = 0 AND k > 2 AND k > 6 AND k < 9 AND k <= 8", {"7", "8"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_selected, CheckCondition(table, rows, c.m_condition)) << c.m_condition;
    }
}

TEST_F(PushedConditionEndToEndTest, TopZeroAnswersNoRows)
{
    const std::string table = Table("h5_top");
    ASSERT_NO_FATAL_FAILURE(RunCql("DROP TABLE IF EXISTS " + table));
    ASSERT_NO_FATAL_FAILURE(RunCql("CREATE TABLE " + table + " " + Definition(PARTITION_KEY, "int")));
    ASSERT_NO_FATAL_FAILURE(RunCql("INSERT INTO " + table + " (p, k, v, w) VALUES (0, 1, 1, 0)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    m_sqlConnection = m_connection;
    m_sqlStatement = m_statement;
    EXPECT_EQ(TextRows(), Query("SELECT TOP 0 v FROM " + table));
    EXPECT_EQ(TextRows(), Query("SELECT TOP 0 v FROM " + table + " WHERE k = 1"));
    EXPECT_EQ(TextRows({{"1"}}), Query("SELECT TOP 1 v FROM " + table + " WHERE k = 1"));
}

// With EnableCaseSensitive=0 a quoted name and its folded form are two
// tables: a statement reads and writes the one it names, or is refused.
TEST_F(PushedConditionEndToEndTest, QuotedMixedCaseNameAddressesItsOwnTable)
{
    const std::string mixed = std::string(KEYSPACE) + ".\"H5MixedT\"";
    const std::string folded = Table("h5mixedt");
    ASSERT_NO_FATAL_FAILURE(RunCql("DROP TABLE IF EXISTS " + mixed));
    ASSERT_NO_FATAL_FAILURE(RunCql("DROP TABLE IF EXISTS " + folded));
    ASSERT_NO_FATAL_FAILURE(RunCql("CREATE TABLE " + mixed + " (k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(RunCql("CREATE TABLE " + folded + " (k int PRIMARY KEY, w text)"));
    ASSERT_NO_FATAL_FAILURE(RunCql("INSERT INTO " + mixed + " (k, v) VALUES (1, 'mixed')"));
    ASSERT_NO_FATAL_FAILURE(RunCql("INSERT INTO " + folded + " (k, w) VALUES (1, 'folded')"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;EnableCaseSensitive=0;"));
    m_sqlConnection = m_connection;
    m_sqlStatement = m_statement;

    const SQLRETURN selected = ExecDirect("SELECT v FROM " + mixed);
    if (SQL_SUCCEEDED(selected))
    {
        EXPECT_EQ(TextRows({{"mixed"}}), FetchText());
    }
    const SQLRETURN updated = ExecDirect("UPDATE " + mixed + " SET v = 'changed' WHERE k = 1");
    if (SQL_SUCCEEDED(updated))
    {
        EXPECT_EQ(TextRows({{"1", "changed"}}), QueryCql("SELECT k, v FROM " + mixed));
    }
    else
    {
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_NE(std::string::npos, diagnostics.find("H5MixedT")) << diagnostics;
        EXPECT_NE(std::string::npos, diagnostics.find("h5mixedt")) << diagnostics;
    }
    EXPECT_EQ(TextRows({{"1", "folded"}}), QueryCql("SELECT k, w FROM " + folded));
    EXPECT_EQ(SQL_SUCCEEDED(selected), SQL_SUCCEEDED(updated));
}

// A table made by another client after the SQL connection read the schema:
// the statement finds it, and an UPDATE never reaches Cassandra as CQL.
TEST_F(PushedConditionEndToEndTest, TableAnotherClientJustCreatedIsFound)
{
    for (const char* mode : {"QueryMode=0;", "QueryMode=2;"})
    {
        const std::string table = Table("h5_fresh");
        ASSERT_NO_FATAL_FAILURE(RunCql("DROP TABLE IF EXISTS " + table));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        m_sqlConnection = m_connection;
        m_sqlStatement = m_statement;
        // The connection has read the keyspace's tables before the new one exists.
        ExecDirect("SELECT * FROM " + table);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        ASSERT_NO_FATAL_FAILURE(RunCql("CREATE TABLE " + table + " (k int PRIMARY KEY, v int)"));
        ASSERT_NO_FATAL_FAILURE(RunCql("INSERT INTO " + table + " (k, v) VALUES (1, 10)"));
        EXPECT_EQ(TextRows({{"10"}}), Query("SELECT v FROM " + table + " WHERE k = 1")) << mode;
        // No row 2: a SQL UPDATE changes nothing; as CQL it would write one.
        const SQLRETURN updated = ExecDirect("UPDATE " + table + " SET v = 20 WHERE k = 2");
        EXPECT_TRUE(SQL_SUCCEEDED(updated) || (SQL_NO_DATA == updated)) << mode << StatementDiagnostics();
        EXPECT_EQ(TextRows({{"1", "10"}}), QueryCql("SELECT k, v FROM " + table)) << mode;
    }
}

// An UPDATE or DELETE the engine parses but cannot bind is refused with the
// engine's diagnostic, not sent as CQL (where an UPDATE writes a row); text
// the engine cannot parse still goes to Cassandra.
TEST_F(PushedConditionEndToEndTest, UpdateTheEngineCannotBindIsNotSentAsCql)
{
    const std::string table = Table("h5_nofallback");
    ASSERT_NO_FATAL_FAILURE(RunCql("DROP TABLE IF EXISTS " + table));
    ASSERT_NO_FATAL_FAILURE(RunCql("DROP TABLE IF EXISTS " + Table("h5_absent")));
    ASSERT_NO_FATAL_FAILURE(RunCql("CREATE TABLE " + table + " (k int PRIMARY KEY, v int)"));
    ASSERT_NO_FATAL_FAILURE(RunCql("INSERT INTO " + table + " (k, v) VALUES (1, 10)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=2;"));
    m_sqlConnection = m_connection;
    m_sqlStatement = m_statement;
    for (const std::string& statement : {"UPDATE " + Table("h5_absent") + " SET v = 20 WHERE k = 2",
                                         "DELETE FROM " + Table("h5_absent") + " WHERE k = 2"})
    {
        EXPECT_EQ(SQL_ERROR, ExecDirect(statement)) << statement;
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_NE(std::string::npos, diagnostics.find("42S02:")) << diagnostics;
        EXPECT_NE(std::string::npos, diagnostics.find("h5_absent does not exist")) << diagnostics;
    }
    ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + table + " USING TTL 600 SET v = 11 WHERE k = 1"));
    EXPECT_EQ(TextRows({{"1", "11"}}), QueryCql("SELECT k, v FROM " + table));
}

// Statements executed again read their rows from the first page: a prepared
// SELECT whose conditions Cassandra answers, after a fetch that stopped
// within its pages, and a prepared UPDATE, whose second execution scans its
// table again.
TEST_F(PushedConditionEndToEndTest, PreparedScanStartsAgainAtEveryExecution)
{
    const std::string table = Table("h5_rescan");
    ASSERT_NO_FATAL_FAILURE(RunCql("DROP TABLE IF EXISTS " + table));
    ASSERT_NO_FATAL_FAILURE(RunCql("CREATE TABLE " + table + " (p int, c int, v int, PRIMARY KEY (p, c))"));
    TextRows all;
    for (int c = 1; c <= 7; ++c)
    {
        ASSERT_NO_FATAL_FAILURE(
            RunCql("INSERT INTO " + table + " (p, c, v) VALUES (1, " + std::to_string(c) + ", 0)"));
        all.push_back({std::to_string(c)});
    }
    ASSERT_NO_FATAL_FAILURE(RunCql("INSERT INTO " + table + " (p, c, v) VALUES (2, 1, 0)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;RowsPerPage=2;"));
    m_sqlConnection = m_connection;
    m_sqlStatement = m_statement;
    const std::string select = "SELECT c FROM " + table + " WHERE p = 1 AND c > 0";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS))
        << StatementDiagnostics();
    for (const size_t fetched : {size_t(3), size_t(7)})
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        TextRows rows;
        while ((rows.size() < fetched) && (SQL_SUCCESS == SQLFetch(m_statement)))
        {
            rows.push_back({GetText(1)});
        }
        EXPECT_EQ(TextRows(all.begin(), all.begin() + fetched), rows) << "fetching " << fetched;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    const std::string update = "UPDATE " + table + " SET v = v + 1 WHERE p = 1 AND c > 2";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)update.c_str(), SQL_NTS))
        << StatementDiagnostics();
    for (int execution = 0; execution < 2; ++execution)
    {
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    }
    TextRows written = QueryCql("SELECT p, c, v FROM " + table);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(TextRows({{"1", "1", "0"},
                        {"1", "2", "0"},
                        {"1", "3", "2"},
                        {"1", "4", "2"},
                        {"1", "5", "2"},
                        {"1", "6", "2"},
                        {"1", "7", "2"},
                        {"2", "1", "0"}}),
              written);
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
