// Decimal parameters through unixODBC in SQL mode (QueryMode 0), bound as
// PDO, Node's odbc and DBD::ODBC bind them: SQL_C_CHAR with the type, size
// and digits SQLDescribeParam gave, in place (Node's odbc, DBD::ODBC) or at
// execution with SQLPutData (PDO). Each value is written, found and deleted
// exactly as given; Cassandra holds its digits and scale (CQL compares the
// stored bytes with those of the literal), and a CQL lookup by the key finds
// it. An application that declares DECIMAL(p,s) itself still gets its
// rounding.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "decparam_e2e";

// The values as an application types them; each is also its CQL literal.
const char* const VALUES[] = {
    "1.01",
    "7",
    "500",
    "0.001",
    "700.00000000005",
    "1E-30",
    "-0.5",
    "12345678901234567890123456789.012345678",
    "-1234567890123456789012345678.9012345678",
};

// Rows of the same table next to the values, numbered from 100: a rounded
// parameter would find, change or delete them.
const char* const NEIGHBOURS[] = {"700.0000000001", "0", "0E-10"};

class DecimalParameterEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    DecimalParameterEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Prepares the SQL text and binds each text as SQLDescribeParam
    // describes its marker (the last parameter, when n is given, as an
    // integer): in place as Node's odbc and DBD::ODBC do, or at execution
    // with SQLPutData as PDO does. The return code of the execution.
    SQLRETURN ExecuteAsDescribed(const std::string& sql, const std::vector<std::string>& texts,
                                 const SQLINTEGER* n = nullptr)
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS)) << StatementDiagnostics();
        m_indicators.assign(texts.size() + 1, m_atExecution ? SQL_LEN_DATA_AT_EXEC(0) : SQL_NTS);
        for (size_t p = 0; p < texts.size(); ++p)
        {
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            const SQLUSMALLINT number = static_cast<SQLUSMALLINT>(p + 1);
            EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, number, &type, &size, &digits, &nullable))
                << StatementDiagnostics();
            // At execution the pointer only says which text to put.
            const SQLPOINTER data = m_atExecution ? (SQLPOINTER)&texts[p] : (SQLPOINTER)texts[p].c_str();
            EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, type, size,
                                                    digits, data, static_cast<SQLLEN>(texts[p].size() + 1),
                                                    &m_indicators[p]))
                << StatementDiagnostics();
        }
        if (nullptr != n)
        {
            m_indicators.back() = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, static_cast<SQLUSMALLINT>(texts.size() + 1),
                                                    SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                    (SQLPOINTER)n, 0, &m_indicators.back()));
        }
        SQLRETURN result = SQLExecute(m_statement);
        SQLPOINTER token = nullptr;
        while ((SQL_NEED_DATA == result) && (SQL_NEED_DATA == (result = SQLParamData(m_statement, &token))))
        {
            const std::string& text = *static_cast<const std::string*>(token);
            EXPECT_EQ(SQL_SUCCESS, SQLPutData(m_statement, (SQLPOINTER)text.c_str(), static_cast<SQLLEN>(text.size())))
                << StatementDiagnostics();
        }
        return result;
    }

    // The rows of a query bound as described.
    TextRows QueryAsDescribed(const std::string& sql, const std::string& text)
    {
        const SQLRETURN result = ExecuteAsDescribed(sql, {text});
        EXPECT_EQ(SQL_SUCCESS, result) << sql << " with " << text << "\n" << StatementDiagnostics();
        return SQL_SUCCEEDED(result) ? FetchText() : TextRows();
    }

    // Through CQL: n of the row whose key is the literal, and whether k and v
    // hold the literal's own bytes (digits and scale).
    TextRows CqlLookup(const std::string& table, const std::string& literal)
    {
        const TextRows expected = Query("SELECT decimalasblob(" + literal + ") FROM system.local");
        const TextRows stored =
            Query("SELECT n, decimalasblob(k), decimalasblob(v) FROM " + table + " WHERE k = " + literal);
        TextRows rows;
        for (const auto& row : stored)
        {
            const bool same = !expected.empty() && (expected[0][0] == row[1]) && (expected[0][0] == row[2]);
            rows.push_back({row[0], same ? "as given" : "stored " + row[1] + " " + row[2]});
        }
        return rows;
    }

    // The table of values bound the way m_atExecution says.
    void ExpectWrittenFoundAndDeletedAsGiven();

    std::vector<SQLLEN> m_indicators;
    bool m_atExecution = false;
};

TEST_F(DecimalParameterEndToEndTest, ValuesBoundAsDescribedAreWrittenFoundAndDeletedAsGiven)
{
    for (bool atExecution : {false, true})
    {
        SCOPED_TRACE(atExecution ? "at execution" : "in place");
        m_atExecution = atExecution;
        ASSERT_NO_FATAL_FAILURE(ExpectWrittenFoundAndDeletedAsGiven());
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    }
}

void DecimalParameterEndToEndTest::ExpectWrittenFoundAndDeletedAsGiven()
{
    const std::string table = Table("bound_as_described");
    ASSERT_NO_FATAL_FAILURE(CreateTable("bound_as_described", "(k decimal PRIMARY KEY, v decimal, n int)"));
    TextRows neighbours;
    for (size_t i = 0; i < sizeof(NEIGHBOURS) / sizeof(NEIGHBOURS[0]); ++i)
    {
        const std::string n = std::to_string(100 + i);
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, v, n) VALUES (" + NEIGHBOURS[i] + ", " +
                                    NEIGHBOURS[i] + ", " + n + ")"));
        neighbours.push_back({n});
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    SQLINTEGER n = 0;
    for (const char* value : VALUES)
    {
        SCOPED_TRACE(value);
        EXPECT_EQ(SQL_SUCCESS, ExecuteAsDescribed("INSERT INTO " + table + " (k, v, n) VALUES (?, ?, ?)",
                                                  {value, value}, &n))
            << StatementDiagnostics();
        EXPECT_EQ((TextRows{{std::to_string(n)}}),
                  QueryAsDescribed("SELECT n FROM " + table + " WHERE k = ?", value));
        EXPECT_EQ((TextRows{{std::to_string(n)}}),
                  QueryAsDescribed("SELECT n FROM " + table + " WHERE v = ?", value));
        ++n;
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    n = 0;
    for (const char* value : VALUES)
    {
        EXPECT_EQ((TextRows{{std::to_string(n++), "as given"}}), CqlLookup(table, value)) << value;
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const char* value : VALUES)
    {
        EXPECT_EQ(SQL_SUCCESS, ExecuteAsDescribed("DELETE FROM " + table + " WHERE k = ?", {value}))
            << value << "\n"
            << StatementDiagnostics();
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(neighbours, Sorted(Query("SELECT n FROM " + table)));
}

// A decimal parameter bound as described (text) is that decimal in every
// expression, and a parameter beside small literals takes a type that holds
// any number: 40000 in "i IN (?, 3)", 2.5 in "? + 1". Results as SQLite
// gives them; the UPDATE's value read back through CQL.
TEST_F(DecimalParameterEndToEndTest, ParametersBoundAsDescribedAreTheirValueInEveryExpression)
{
    const std::string table = Table("in_expressions");
    ASSERT_NO_FATAL_FAILURE(CreateTable("in_expressions", "(k int PRIMARY KEY, d decimal, v decimal, i int)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, d, v, i) VALUES (1, 1E-30, 2.5, 40000)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, d, v, i) VALUES (2, 0.5, NULL, 3)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE t (k INTEGER, d NUMERIC, v NUMERIC, i INTEGER)");
    oracle.Execute("INSERT INTO t VALUES (1, 0.000001, 2.5, 40000), (2, 0.5, NULL, 3)");
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const struct
    {
        std::string m_query; // "#" is the table
        std::string m_text;
        TextRows m_expected;
        std::string m_oracle; // over SQLite's t, when SQLite holds the values exactly
    } cases[] = {
        {"SELECT k FROM # WHERE d - ? = 0", "1E-30", {{"1"}}, ""},
        {"SELECT k, ABS(d - ?) FROM # WHERE k = 2", "0.75", {{"2", ".25"}},
         "SELECT k, ABS(d - 0.75) FROM t WHERE k = 2"},
        {"SELECT k, ROUND(v * ?, 2) FROM # WHERE k = 1", "1.5", {{"1", "3.75"}},
         "SELECT k, ROUND(v * 1.5, 2) FROM t WHERE k = 1"},
        {"SELECT k, COALESCE(v, ?) FROM #", "7.25", {{"1", "2.5"}, {"2", "7.25"}},
         "SELECT k, COALESCE(v, 7.25) FROM t"},
        {"SELECT k, CASE WHEN v IS NULL THEN d ELSE ? END FROM # WHERE k = 1", "1E-40",
         {{"1", "." + std::string(39, '0') + "1"}}, ""},
        {"SELECT k FROM # WHERE i IN (?, 3)", "40000", {{"1"}, {"2"}}, "SELECT k FROM t WHERE i IN (40000, 3)"},
        {"SELECT ? + 1 FROM # WHERE k = 1", "2.5", {{"3.5"}}, "SELECT 2.5 + 1 FROM t WHERE k = 1"},
        {"SELECT ? * 2 FROM # WHERE k = 1", "2.5", {{"5.0"}}, "SELECT 2.5 * 2 FROM t WHERE k = 1"},
    };
    for (const auto& c : cases)
    {
        std::string query = c.m_query;
        query.replace(query.find('#'), 1, table);
        SCOPED_TRACE(query + " with " + c.m_text);
        const TextRows rows = Sorted(QueryAsDescribed(query, c.m_text));
        EXPECT_EQ(c.m_expected, rows);
        if (!c.m_oracle.empty())
        {
            // SQLite writes a zero before the point.
            TextRows plain = rows;
            for (auto& row : plain)
            {
                row.back() = ('.' == row.back()[0]) ? "0" + row.back() : row.back();
            }
            EXPECT_EQ(oracle.QuerySorted(c.m_oracle), plain);
        }
    }
    EXPECT_EQ(SQL_SUCCESS, ExecuteAsDescribed("UPDATE " + table + " SET v = v * ? WHERE k = 1", {"1E-30"}))
        << StatementDiagnostics();
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"." + std::string(29, '0') + "25"}}), Query("SELECT v FROM " + table + " WHERE k = 1"));
}

// A parameter tested by an IN list is typed as the list's widest comparable
// value, wherever the list's literals stand, and by a query as its column:
// the double, float and bigint a column holds are found as "? = col" finds
// them, a NULL in the list types nothing, a text literal no text column.
// Rows as SQLite answers them.
TEST_F(DecimalParameterEndToEndTest, ParameterTestedByInListIsTypedAsTheListsWidestValue)
{
    const std::string table = Table("tested_by_in");
    ASSERT_NO_FATAL_FAILURE(
        CreateTable("tested_by_in", "(k int PRIMARY KEY, f double, r float, b bigint, s text)"));
    ASSERT_NO_FATAL_FAILURE(
        Run("INSERT INTO " + table + " (k, f, r, b, s) VALUES (1, 1E300, 1E30, 9223372036854775807, 'one')"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, f, r, b, s) VALUES (2, 3, 3, 3, 'a')"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE t (k INTEGER, f REAL, r REAL, b INTEGER, s TEXT)");
    // The float column holds 1E30 as its nearest binary32 value.
    oracle.Execute("INSERT INTO t VALUES (1, 1E300, 1.0000000150474662E30, 9223372036854775807, 'one'), "
                   "(2, 3, 3, 3, 'a')");
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const struct
    {
        std::string m_condition; // "?" stands for the value in SQLite's query
        std::string m_value;     // bound without the quotes of a text
    } cases[] = {
        {"? IN (3, f)", "1E300"},
        {"? NOT IN (3, f)", "1E300"},
        {"? IN (3, r)", "1.0000000150474662E30"},
        {"? IN (NULL, f)", "1E300"},
        {"? IN (CAST(3 AS SMALLINT), b)", "9223372036854775807"},
        {"? IN (3, f)", "3"},
        {"? IN (3, b, f)", "1E300"},
        {"? IN ('a', s)", "'one'"},
        {"? IN (SELECT r FROM #)", "1.0000000150474662E30"},
    };
    const auto named = [](std::string text, const std::string& name) {
        const size_t at = text.find('#');
        return (std::string::npos == at) ? text : text.replace(at, 1, name);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_condition + " with " + c.m_value);
        std::string condition = named(c.m_condition, "t");
        condition.replace(condition.find('?'), 1, c.m_value);
        const bool isText = '\'' == c.m_value[0];
        const std::string bound = isText ? c.m_value.substr(1, c.m_value.size() - 2) : c.m_value;
        EXPECT_EQ(oracle.QuerySorted("SELECT k FROM t WHERE " + condition),
                  Sorted(QueryAsDescribed("SELECT k FROM " + table + " WHERE " + named(c.m_condition, table),
                                          bound)));
    }
    // SQLite has no quantified comparison: every row, as for "? IN".
    EXPECT_EQ((TextRows{{"1"}, {"2"}}),
              Sorted(QueryAsDescribed(
                  "SELECT k FROM " + table + " WHERE ? = ANY (SELECT f FROM " + table + ")", "1E300")));
}

// DECIMAL(38,2) declared by the application: its text is the value as
// given, a double is still rounded to the scale with fractional truncation.
TEST_F(DecimalParameterEndToEndTest, DeclaredDecimalScaleKeepsTextAndRoundsDoubles)
{
    const std::string table = Table("declared_scale");
    ASSERT_NO_FATAL_FAILURE(CreateTable("declared_scale", "(k int PRIMARY KEY, v decimal)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    SQLINTEGER k = 1;
    char text[] = "700.00000000005";
    double number = 2.675;
    SQLLEN indicators[2] = {0, SQL_NTS};
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            &k, 0, &indicators[0]));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 38, 2,
                                            text, sizeof(text), &indicators[1]));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    k = 2;
    indicators[1] = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DECIMAL, 38, 2,
                                            &number, 0, &indicators[1]));
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLExecute(m_statement));
    EXPECT_EQ("01S07", StatementDiagnostics().substr(0, 5)) << StatementDiagnostics();
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"1", "700.00000000005"}, {"2", "2.68"}}),
              Sorted(Query("SELECT k, v FROM " + table)));
}

// A value of more digits than the driver's decimals hold, declared as such
// (DECIMAL(100,40)), is out of range naming the value, not a malformed
// number; nothing is written.
TEST_F(DecimalParameterEndToEndTest, DeclaredHundredDigitDecimalIsOutOfRangeNamingTheValue)
{
    const std::string table = Table("hundred_digits");
    ASSERT_NO_FATAL_FAILURE(CreateTable("hundred_digits", "(k int PRIMARY KEY, v decimal)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string digits = std::string(60, '7') + "." + std::string(40, '3');
    for (const std::string& value : {digits, "-" + digits})
    {
        SCOPED_TRACE(value);
        const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (1, ?)";
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
        SQLLEN indicator = SQL_NTS;
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 100, 40,
                                                (SQLPOINTER)value.c_str(), 0, &indicator));
        EXPECT_EQ(SQL_ERROR, SQLExecute(m_statement));
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_EQ("22003", diagnostics.substr(0, 5)) << diagnostics;
        EXPECT_NE(std::string::npos, diagnostics.find(value)) << diagnostics;
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(TextRows(), Query("SELECT v FROM " + table + " WHERE k = 1"));
}

// A parameter typed only by text that is no table column's own value
// (literals, expressions over literals or columns, a sub-query's or derived
// table's column made of literals), or a string function's operand, takes any
// text a text column holds: it is described VARCHAR (WVARCHAR) of the
// connection's StringColumnLength, and a longer value, bound as described,
// compares (false) instead of being refused or cut. Beside a table's column,
// also through a sub-query, and as a write's target it keeps the column's
// description (an inet's 65). Rows as SQLite answers them.
TEST_F(DecimalParameterEndToEndTest, TextParameterTypedOnlyByLiteralsTakesAnyText)
{
    const std::string table = Table("literal_typed");
    ASSERT_NO_FATAL_FAILURE(CreateTable("literal_typed", "(k int PRIMARY KEY, s text, ip inet)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE t (k INTEGER, s TEXT, ip TEXT)");
    for (const char* row : {"1, 'a', '10.0.0.1'", "2, 'bc', NULL", "3, 'abc', NULL"})
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, s, ip) VALUES (" + row + ")"));
        oracle.Execute(std::string("INSERT INTO t VALUES (") + row + ")");
    }
    // The text with {t} naming the table.
    const auto on = [](std::string text, const std::string& name) {
        for (size_t at = text.find("{t}"); std::string::npos != at; at = text.find("{t}", at))
        {
            text.replace(at, 3, name);
        }
        return text;
    };
    const auto described = [this](const std::string& sql) {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS)) << StatementDiagnostics();
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 1, &type, &size, &digits, nullptr))
            << StatementDiagnostics();
        return std::to_string(type) + "/" + std::to_string(size);
    };
    // Literals are wide text here.
    const std::string wide = std::to_string(SQL_WVARCHAR) + "/";
    const std::string narrow = std::to_string(SQL_VARCHAR) + "/";
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;StringColumnLength=300;"));
    const struct
    {
        const char* m_sql;
        std::string m_expected;
    } descriptions[] = {
        {"SELECT k FROM {t} WHERE ? = 'a'", wide + "300"},
        {"SELECT k FROM {t} WHERE ? IN ('a', 'bc')", wide + "300"},
        {"SELECT k FROM {t} WHERE ? = 'a' || 'b'", wide + "300"},
        {"SELECT k FROM {t} WHERE ? = LTRIM('a')", wide + "300"},
        {"SELECT k FROM {t} WHERE ? IN (SELECT 'a' FROM {t})", wide + "300"},
        {"SELECT k FROM {t} WHERE ? = (SELECT MAX('ab') FROM {t})", wide + "300"},
        {"SELECT * FROM (SELECT 'a' AS c FROM {t}) x WHERE ? = x.c", wide + "300"},
        {"SELECT k FROM {t} WHERE ? = SUBSTRING(ip, 1, 3)", narrow + "300"},
        {"SELECT k FROM {t} WHERE ? = LEFT(ip, 2)", narrow + "300"},
        {"SELECT k FROM {t} WHERE UPPER(?) = s", narrow + "300"},
        {"SELECT k FROM {t} WHERE ? = ip", narrow + "65"},
        {"SELECT k FROM {t} WHERE ? IN (SELECT ip FROM {t})", narrow + "65"},
        {"UPDATE {t} SET ip = ? WHERE k = 1", narrow + "65"},
        {"INSERT INTO {t} (ip, k) VALUES (?, 4)", narrow + "65"},
    };
    for (const auto& row : descriptions)
    {
        EXPECT_EQ(row.m_expected, described(on(row.m_sql, table))) << row.m_sql;
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    EXPECT_EQ(wide + "4000", described("SELECT k FROM " + table + " WHERE 'a' = ?"));
    const struct
    {
        const char* m_condition;
        const char* m_sqlite; // null: the same
    } conditions[] = {
        {"? = 'a'", nullptr},
        {"'a' = ?", nullptr},
        {"? IN ('a', 'bc')", nullptr},
        {"? <> 'x'", nullptr},
        {"s = COALESCE(?, 'x')", nullptr},
        {"s = NULLIF(?, 'x')", nullptr},
        {"CASE ? WHEN 'a' THEN 1 ELSE 0 END = 1", nullptr},
        {"CASE WHEN k = 1 THEN ? ELSE 'b' END = s", nullptr},
        {"UPPER(?) = UPPER(s)", nullptr},
        {"LENGTH(LTRIM(?)) = 3", nullptr},
        {"? = 'a' || 'b'", nullptr},
        {"? = LTRIM('a')", nullptr},
        {"? IN (SELECT 'a' FROM {t})", nullptr},
        {"? = (SELECT MAX('ab') FROM {t})", nullptr},
        {"k IN (SELECT x.k FROM (SELECT k, 'ab' AS c FROM {t}) x WHERE ? = x.c)", nullptr},
        {"? = SUBSTRING(ip, 1, 3)", "? = substr(ip, 1, 3)"},
        {"? = LEFT(ip, 2)", "? = substr(ip, 1, 2)"},
        {"? = SUBSTRING(s, 1, 2)", "? = substr(s, 1, 2)"},
    };
    for (const auto& row : conditions)
    {
        const std::string condition = on(row.m_condition, table);
        for (const std::string& value : {std::string("a"), std::string("ab"), std::string("bc"),
                                         std::string("abc"), std::string(3000, 'z')})
        {
            SCOPED_TRACE(std::string(row.m_condition) + " with " + value.substr(0, 8));
            std::string literal = on((nullptr == row.m_sqlite) ? row.m_condition : row.m_sqlite, "t");
            literal.replace(literal.find('?'), 1, "'" + value + "'");
            EXPECT_EQ(oracle.QuerySorted("SELECT k FROM t WHERE " + literal),
                      Sorted(QueryAsDescribed("SELECT k FROM " + table + " WHERE " + condition, value)));
        }
    }
}

// A parameter that only "? IS [NOT] NULL" tests takes any value bound as
// described (text, a decimal, text longer than a number); so do the operands
// of MAX, MIN and COUNT and a column of a query's result, and SUM and AVG
// take a decimal of its own scale.
TEST_F(DecimalParameterEndToEndTest, ParameterTestedForNullAggregatedOrSelectedTakesAnyValue)
{
    const std::string table = Table("null_tested");
    // Kept from run to run: the new connection below reads the table first,
    // and one dropped and made again under its name at once was seen missing
    // from such a connection's first read of the schema.
    ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE IF NOT EXISTS " + table + " (k int PRIMARY KEY)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k) VALUES (1)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k) VALUES (2)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string longText(300, 'x');
    const struct
    {
        std::string m_query; // "#" is the table
        std::string m_text;
        TextRows m_expected;
    } cases[] = {
        {"SELECT COUNT(*) FROM # WHERE ? IS NOT NULL", "1.5", {{"2"}}},
        {"SELECT COUNT(*) FROM # WHERE ? IS NOT NULL", "abc", {{"2"}}},
        {"SELECT COUNT(*) FROM # WHERE ? IS NOT NULL", "-12345678901234567890.5", {{"2"}}},
        {"SELECT COUNT(*) FROM # WHERE ? IS NOT NULL", longText, {{"2"}}},
        {"SELECT COUNT(*) FROM # WHERE ? IS NULL", "abc", {{"0"}}},
        {"SELECT k FROM # WHERE ? IS NULL OR k = 1", "2.5", {{"1"}}},
        {"SELECT MAX(?) FROM #", "2.5", {{"2.5"}}},
        {"SELECT MIN(?) FROM #", "abc", {{"abc"}}},
        {"SELECT COUNT(?) FROM #", "abc", {{"2"}}},
        {"SELECT SUM(?) FROM #", "2.5", {{"5.0"}}},
        {"SELECT AVG(?) FROM #", "0.25", {{".25"}}},
        // A column of a query's result hands the value back as bound.
        {"SELECT ? FROM # WHERE k = 1", "1.5", {{"1.5"}}},
        {"SELECT x FROM (SELECT ? AS x FROM # WHERE k = 1) d", "abc", {{"abc"}}},
        {"SELECT (SELECT ? FROM # WHERE k = 1) FROM # WHERE k = 2", "7.9", {{"7.9"}}},
        {"SELECT x + 1 FROM (SELECT ? AS x FROM # WHERE k = 1) d", "7.9", {{"8.9"}}},
    };
    for (const auto& c : cases)
    {
        std::string query = c.m_query;
        for (size_t at = query.find('#'); std::string::npos != at; at = query.find('#', at))
        {
            query.replace(at, 1, table);
        }
        SCOPED_TRACE(query + " with " + c.m_text.substr(0, 24));
        EXPECT_EQ(c.m_expected, Sorted(QueryAsDescribed(query, c.m_text)));
    }
}

// A parameter is the value bound, in arithmetic and aggregates alike: text,
// a double or an SQL_C_NUMERIC declared DECIMAL(p,s) with fewer fraction
// digits keeps them all; MAX of a
// bound integer or double is that value, described with its own type; a
// double computes as a double; a fraction beside a varint reads whole,
// without a warning at SQLGetData; a sub-query column tested by ANY is
// described as the tested decimal.
TEST_F(DecimalParameterEndToEndTest, ParameterIsTheValueBoundInArithmeticAndAggregates)
{
    const std::string table = Table("bound_values");
    ASSERT_NO_FATAL_FAILURE(CreateTable("bound_values", "(id int PRIMARY KEY, d decimal, vi varint)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (id, d, vi) VALUES (1, 1.5, 7)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (id, d, vi) VALUES (2, 2.25, 5)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    // The query ("#" is the table) run with one parameter bound as given.
    const auto execute = [&](std::string query, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size,
                             SQLSMALLINT digits, SQLPOINTER value) {
        query.replace(query.find('#'), 1, table);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        SQLLEN indicator = (SQL_C_CHAR == cType) ? SQL_NTS : 0;
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)query.c_str(), SQL_NTS)) << StatementDiagnostics();
        EXPECT_EQ(SQL_SUCCESS,
                  SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, cType, sqlType, size, digits, value, 0, &indicator))
            << StatementDiagnostics();
        return SQLExecute(m_statement);
    };
    const struct
    {
        const char* m_query;
        const char* m_text;
        SQLULEN m_precision;
        SQLSMALLINT m_scale;
        TextRows m_expected;
    } declared[] = {
        {"SELECT ? + 1 FROM # WHERE id = 1", "2.5", 38, 0, {{"3.5"}}},
        {"SELECT ? + 1 FROM # WHERE id = 1", "2.675", 10, 2, {{"3.675"}}},
        {"SELECT 10 - ? FROM # WHERE id = 1", "1.5", 38, 0, {{"8.5"}}},
        {"SELECT ? * 2 FROM # WHERE id = 1", "0.25", 38, 0, {{".50"}}},
        {"SELECT id FROM # WHERE d = ? + 1", "0.5", 38, 0, {{"1"}}},
        {"SELECT SUM(? * d) FROM #", "0.5", 38, 0, {{"1.875"}}},
    };
    for (const auto& c : declared)
    {
        SCOPED_TRACE(std::string(c.m_query) + " with " + c.m_text);
        EXPECT_EQ(SQL_SUCCESS, execute(c.m_query, SQL_C_CHAR, SQL_DECIMAL, c.m_precision, c.m_scale,
                                       (SQLPOINTER)c.m_text))
            << StatementDiagnostics();
        EXPECT_EQ(c.m_expected, FetchText());
    }

    SQLINTEGER five = 5;
    double half = 2.5;
    const struct
    {
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLPOINTER m_value;
        const char* m_read;
    } bound[] = {
        {SQL_C_SLONG, SQL_INTEGER, &five, "5"},
        {SQL_C_DOUBLE, SQL_DOUBLE, &half, "2.5"},
    };
    for (const auto& b : bound)
    {
        SCOPED_TRACE(b.m_read);
        EXPECT_EQ(SQL_SUCCESS, execute("SELECT MAX(?) FROM #", b.m_cType, b.m_sqlType, 0, 0, b.m_value))
            << StatementDiagnostics();
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, 1, nullptr, 0, nullptr, &type, &size, &digits, &nullable));
        EXPECT_EQ(b.m_sqlType, type);
        EXPECT_EQ((TextRows{{b.m_read}}), FetchText());
    }

    // A number declared DECIMAL(p,s) (a double, an SQL_C_NUMERIC) by an
    // application that asked SQLDescribeParam keeps its digits in
    // arithmetic, as text does: only a value stored rounds.
    const auto describe = [&](const std::string& query) {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)query.c_str(), SQL_NTS)) << StatementDiagnostics();
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 1, &type, &size, &digits, nullptr));
    };
    double declaredDouble = 2.675;
    SQLLEN doubleLength = 0;
    describe("SELECT ? + 1 FROM " + table + " WHERE id = 1");
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DECIMAL, 10, 2,
                                            &declaredDouble, 0, &doubleLength));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    EXPECT_EQ((TextRows{{"3.675"}}), FetchText());
    SQL_NUMERIC_STRUCT numeric = {};
    numeric.precision = 4;
    numeric.scale = 3;
    numeric.sign = 1;
    numeric.val[0] = 2675 % 256;
    numeric.val[1] = 2675 / 256;
    describe("SELECT 10 - ? FROM " + table + " WHERE id = 1");
    SQLLEN numericLength = sizeof(numeric);
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, 38, 2,
                                            &numeric, sizeof(numeric), &numericLength));
    // The structure's scale counts only as the descriptor gives it.
    SQLHDESC application = nullptr;
    ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_APP_PARAM_DESC, &application, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(application, 1, SQL_DESC_PRECISION, (SQLPOINTER)4, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(application, 1, SQL_DESC_SCALE, (SQLPOINTER)3, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(application, 1, SQL_DESC_DATA_PTR, &numeric, 0));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    EXPECT_EQ((TextRows{{"7.325"}}), FetchText());

    // A double makes what is computed with it approximate: the arithmetic of
    // the double bound, not of the shortest decimal that reads back as it.
    volatile double one = 1.0;
    const struct
    {
        const char* m_query;
        double m_value;
        double m_expected;
    } approximate[] = {
        {"SELECT ? - 1 FROM # WHERE id = 1", 1.000000000000001, 1.000000000000001 - one},
        {"SELECT 7 - ? FROM # WHERE id = 1", 7.9, 7.0 * one - 7.9},
        {"SELECT ? * d FROM # WHERE id = 2", 0.1, 0.1 * (2.25 * one)},
    };
    for (const auto& a : approximate)
    {
        SCOPED_TRACE(a.m_query);
        double value = a.m_value;
        EXPECT_EQ(SQL_SUCCESS, execute(a.m_query, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &value)) << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
        double read = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_DOUBLE, &read, 0, nullptr)) << StatementDiagnostics();
        EXPECT_EQ(a.m_expected, read);
    }

    // pyodbc binds a Decimal as text declared NUMERIC(p,s).
    EXPECT_EQ(SQL_SUCCESS, execute("SELECT ? + vi FROM # WHERE id = 1", SQL_C_CHAR, SQL_NUMERIC, 3, 1,
                                   (SQLPOINTER) "12.5"))
        << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
    char text[64] = {};
    SQLLEN length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_CHAR, text, sizeof(text), &length))
        << StatementDiagnostics();
    EXPECT_EQ(std::string("19.5"), std::string(text));

    SQLFreeStmt(m_statement, SQL_CLOSE);
    const std::string any = "SELECT id FROM " + table + " WHERE d = ANY (SELECT ? FROM " + table + ")";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)any.c_str(), SQL_NTS)) << StatementDiagnostics();
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 1, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ((TextRows{{"2"}}), QueryAsDescribed(any, "2.25"));
}

// Text bound as described into a varint (NUMERIC(73)) converts as character
// data into an exact number: a fraction is cut with 01S07, text that is no
// number is 22018. Values read back through CQL.
TEST_F(DecimalParameterEndToEndTest, TextIntoVarintFollowsTheCharacterToNumericRules)
{
    const std::string table = Table("varint_text");
    ASSERT_NO_FATAL_FAILURE(CreateTable("varint_text", "(k int PRIMARY KEY, v varint)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    const struct
    {
        std::string m_value;
        SQLRETURN m_return;
        const char* m_state;
        const char* m_stored; // null: nothing
    } cases[] = {
        {"12.5", SQL_SUCCESS_WITH_INFO, "01S07", "12"},
        {"-0.5", SQL_SUCCESS_WITH_INFO, "01S07", "0"},
        {"-7.999", SQL_SUCCESS_WITH_INFO, "01S07", "-7"},
        {"1.5E3", SQL_SUCCESS, "", "1500"},
        {"abc", SQL_ERROR, "22018", nullptr},
        {"1.2.3", SQL_ERROR, "22018", nullptr},
    };
    TextRows expected;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.m_value);
        const std::string k = std::to_string(i + 1);
        EXPECT_EQ(c.m_return, ExecuteAsDescribed(insert, {k, c.m_value}));
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_EQ(c.m_state, diagnostics.substr(0, strlen(c.m_state))) << diagnostics;
        if (nullptr != c.m_stored)
        {
            expected.push_back({k, c.m_stored});
        }
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(Sorted(expected), Sorted(Query("SELECT k, v FROM " + table)));
}

// A value into a varint follows one rule whatever the binding: text
// declared VARCHAR or WVARCHAR (pyodbc's str), text as described and a
// double declared as text or as a double each cut a fraction toward zero
// with 01S07; a whole double declared as text is its exact integer, not its
// shortest text (2^60 is 1152921504606846976). Values read back through CQL.
TEST_F(DecimalParameterEndToEndTest, EveryBindingOfAValueIntoAVarintCutsTheFractionAndKeepsWholeDoublesExact)
{
    const std::string table = Table("varint_bindings");
    ASSERT_NO_FATAL_FAILURE(CreateTable("varint_bindings", "(k int PRIMARY KEY, v varint)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    struct Case
    {
        SQLSMALLINT m_cType;
        SQLSMALLINT m_declared; // 0: as SQLDescribeParam describes it
        std::string m_text;     // SQL_C_CHAR's text
        double m_double;        // SQL_C_DOUBLE's value
        const char* m_state;
        const char* m_stored;
    };
    const Case cases[] = {
        {SQL_C_CHAR, SQL_VARCHAR, "12.5", 0, "01S07", "12"},
        {SQL_C_CHAR, SQL_VARCHAR, "1.5", 0, "01S07", "1"},
        {SQL_C_CHAR, SQL_WVARCHAR, "12.5", 0, "01S07", "12"},
        {SQL_C_CHAR, SQL_WVARCHAR, "-7.999", 0, "01S07", "-7"},
        {SQL_C_CHAR, SQL_VARCHAR, "1234567890123456789012345678.9012345678", 0, "01S07",
         "1234567890123456789012345678"},
        {SQL_C_CHAR, 0, "12.5", 0, "01S07", "12"},
        {SQL_C_CHAR, SQL_VARCHAR, "1.5E3", 0, "", "1500"},
        {SQL_C_DOUBLE, SQL_VARCHAR, "", 1152921504606846976.0, "", "1152921504606846976"},
        {SQL_C_DOUBLE, SQL_VARCHAR, "", 1e23, "", "99999999999999991611392"},
        {SQL_C_DOUBLE, SQL_VARCHAR, "", 1.5, "01S07", "1"},
        {SQL_C_DOUBLE, SQL_VARCHAR, "", -0.25, "01S07", "0"},
        {SQL_C_DOUBLE, SQL_DOUBLE, "", 2.5, "01S07", "2"},
        {SQL_C_DOUBLE, SQL_DOUBLE, "", 1e23, "", "99999999999999991611392"},
    };
    TextRows expected;
    SQLINTEGER k = 0;
    for (const Case& c : cases)
    {
        ++k;
        SCOPED_TRACE(std::to_string(k) + ": " + c.m_text + " " + std::to_string(c.m_double));
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
        SQLSMALLINT type = c.m_declared;
        SQLULEN size = (SQL_DOUBLE == c.m_declared) ? 15 : 50;
        SQLSMALLINT digits = 0;
        if (0 == type)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 2, &type, &size, &digits, nullptr));
        }
        m_indicators.assign(2, 0);
        m_indicators[1] = (SQL_C_CHAR == c.m_cType) ? SQL_NTS : 0;
        const SQLPOINTER value = (SQL_C_CHAR == c.m_cType) ? (SQLPOINTER)c.m_text.c_str() : (SQLPOINTER)&c.m_double;
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &k, 0,
                                                &m_indicators[0]));
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, c.m_cType, type, size, digits, value,
                                                0, &m_indicators[1]));
        const SQLRETURN result = SQLExecute(m_statement);
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_EQ(('\0' == *c.m_state) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO, result) << diagnostics;
        EXPECT_EQ(c.m_state, diagnostics.substr(0, strlen(c.m_state))) << diagnostics;
        expected.push_back({std::to_string(k), c.m_stored});
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(Sorted(expected), Sorted(Query("SELECT k, v FROM " + table)));
}

// A double or float bound with the type SQLDescribeParam gives a decimal
// (text), or as text of another length, is the number it is, as the same
// value declared SQL_DOUBLE: a whole one as its exact integer, a fraction as its shortest
// round-trip decimal; either declaration finds and deletes the row. Values
// read back through CQL.
TEST_F(DecimalParameterEndToEndTest, FloatingValueBoundAsDescribedIsStoredAsItsExactNumber)
{
    const std::string table = Table("floating_described");
    ASSERT_NO_FATAL_FAILURE(CreateTable("floating_described", "(k decimal PRIMARY KEY, n int)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    // Declared SQL_DOUBLE, SQL_VARCHAR(50) or, with 0, as described.
    const auto execute = [this](const std::string& sql, SQLSMALLINT cType, void* value, SQLSMALLINT declared,
                                const SQLINTEGER* n) {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS)) << StatementDiagnostics();
        SQLSMALLINT type = declared;
        SQLULEN size = (SQL_VARCHAR == declared) ? 50 : 15;
        SQLSMALLINT digits = 0;
        if (0 == declared)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 1, &type, &size, &digits, nullptr));
        }
        m_indicators.assign(2, 0);
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, cType, type, size, digits, value,
                                                0, &m_indicators[0]));
        if (nullptr != n)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0,
                                                    0, (SQLPOINTER)n, 0, &m_indicators[1]));
        }
        return SQLExecute(m_statement);
    };
    const std::string insert = "INSERT INTO " + table + " (k, n) VALUES (?, ?)";
    double doubles[] = {1152921504606846976.0, 1e23, 1.1, -2.5, 123456789012.375};
    const char* const doubleTexts[] = {"1152921504606846976", "99999999999999991611392", "1.1", "-2.5",
                                       "123456789012.375"};
    // 16777217 has no float: the float bound is 16777216.
    float floats[] = {50331648.0f, 2.2f, 16777217.0f};
    const char* const floatTexts[] = {"50331648", "2.2", "16777216"};
    TextRows expected;
    SQLINTEGER n = 0;
    for (size_t i = 0; i < sizeof(doubles) / sizeof(doubles[0]); ++i, ++n)
    {
        SCOPED_TRACE(doubleTexts[i]);
        EXPECT_EQ(SQL_SUCCESS, execute(insert, SQL_C_DOUBLE, &doubles[i], 0, &n)) << StatementDiagnostics();
        expected.push_back({doubleTexts[i], std::to_string(n)});
        // Declared a double or text of another length, the value is the
        // same number and finds its row.
        for (const SQLSMALLINT declared : {SQL_DOUBLE, SQL_VARCHAR})
        {
            EXPECT_EQ(SQL_SUCCESS, execute("SELECT n FROM " + table + " WHERE k = ?", SQL_C_DOUBLE, &doubles[i],
                                           declared, nullptr))
                << StatementDiagnostics();
            EXPECT_EQ((TextRows{{std::to_string(n)}}), FetchText()) << declared;
        }
    }
    for (size_t i = 0; i < sizeof(floats) / sizeof(floats[0]); ++i, ++n)
    {
        SCOPED_TRACE(floatTexts[i]);
        EXPECT_EQ(SQL_SUCCESS, execute(insert, SQL_C_FLOAT, &floats[i], 0, &n)) << StatementDiagnostics();
        expected.push_back({floatTexts[i], std::to_string(n)});
        EXPECT_EQ(SQL_SUCCESS, execute("SELECT n FROM " + table + " WHERE k = ?", SQL_C_FLOAT, &floats[i],
                                       SQL_VARCHAR, nullptr))
            << StatementDiagnostics();
        EXPECT_EQ((TextRows{{std::to_string(n)}}), FetchText());
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(Sorted(expected), Sorted(Query("SELECT k, n FROM " + table)));
    // Declared SQL_DOUBLE, the same double deletes the row written as described.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    EXPECT_EQ(SQL_SUCCESS, execute("DELETE FROM " + table + " WHERE k = ?", SQL_C_DOUBLE, &doubles[0], SQL_DOUBLE,
                                   nullptr))
        << StatementDiagnostics();
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{}), Query("SELECT n FROM " + table + " WHERE k = " + doubleTexts[0]));
}

// A varint parameter is described NUMERIC(73), room for 72 digits and a
// sign; a value bound as described (text, C NUMERIC, C SBIGINT) or as text
// keeps every digit
// (up to the 72 a number record holds), and is found by "v = ?" as written.
// More digits are out of range (22003) and write nothing. Values read back
// through CQL.
TEST_F(DecimalParameterEndToEndTest, VarintBoundAsDescribedKeepsEveryDigit)
{
    const std::string table = Table("varint_digits");
    ASSERT_NO_FATAL_FAILURE(CreateTable("varint_digits", "(k int PRIMARY KEY, v varint)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    // 2^239 - 1 and -2^239: the ends of 30 bytes.
    const std::string largest = "883423532389192164791648750371459257913741948437809479060803100646309887";
    const std::string smallest = "-883423532389192164791648750371459257913741948437809479060803100646309888";
    const std::string digits45 = "123456789012345678901234567890123456789012345";
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    const std::vector<std::string> written = {digits45, "-" + digits45, largest, smallest};
    TextRows expected;
    for (size_t i = 0; i < written.size(); ++i)
    {
        SCOPED_TRACE(written[i]);
        const std::string k = std::to_string(i + 1);
        EXPECT_EQ(SQL_SUCCESS, ExecuteAsDescribed(insert, {k, written[i]})) << StatementDiagnostics();
        EXPECT_EQ((TextRows{{k}}), QueryAsDescribed("SELECT k FROM " + table + " WHERE v = ?", written[i]));
        expected.push_back({k, written[i]});
    }
    // 2^239 takes 31 bytes: written whole all the same, as text or a literal
    // writes it (SQL computes with no such number: "v = ?" would be 22003).
    const std::string past30Bytes =
        "883423532389192164791648750371459257913741948437809479060803100646309888";
    EXPECT_EQ(SQL_SUCCESS, ExecuteAsDescribed(insert, {"5", past30Bytes})) << StatementDiagnostics();
    expected.push_back({"5", past30Bytes});
    const std::string digits60 = "-" + std::string(60, '7');
    EXPECT_EQ(SQL_SUCCESS, ExecuteAsDescribed("UPDATE " + table + " SET v = ? WHERE k = ?", {digits60, "1"}))
        << StatementDiagnostics();
    expected[0][1] = digits60;
    // More significant digits than a number record holds: out of range.
    const struct
    {
        std::string m_value;
        const char* m_diagnostic;
    } refusals[] = {
        {"1" + std::string(72, '2'), "22003"},
        {"1" + std::string(100, '0'), "22003"},
    };
    for (const auto& refused : refusals)
    {
        SCOPED_TRACE(refused.m_value);
        EXPECT_EQ(SQL_ERROR, ExecuteAsDescribed(insert, {"9", refused.m_value}));
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_EQ(refused.m_diagnostic, diagnostics.substr(0, strlen(refused.m_diagnostic))) << diagnostics;
    }
    // Bound as text (SQL_VARCHAR) a value is read as the varint it writes.
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    SQLINTEGER k = 12;
    SQLLEN indicators[2] = {0, SQL_NTS};
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            &k, 0, &indicators[0]));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0,
                                            (SQLPOINTER)largest.c_str(), 0, &indicators[1]));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    expected.push_back({"12", largest});
    // C NUMERIC (38 digits at most) and C SBIGINT, bound as described.
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 2, &type, &size, &digits, nullptr));
    EXPECT_EQ(SQL_NUMERIC, type);
    EXPECT_EQ(73u, size);
    k = 10;
    SQL_NUMERIC_STRUCT numeric = {};
    numeric.precision = static_cast<SQLCHAR>(size);
    numeric.sign = 1;
    // 10^38 - 1, little-endian.
    const unsigned char nines[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0x22, 0x8A, 0x09,
                                     0x7A, 0xC4, 0x86, 0x5A, 0xA8, 0x4C, 0x3B, 0x4B};
    std::memcpy(numeric.val, nines, sizeof(nines));
    indicators[1] = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            &k, 0, &indicators[0]));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_NUMERIC, type, size,
                                            digits, &numeric, sizeof(numeric), &indicators[1]));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    expected.push_back({"10", std::string(38, '9')});
    k = 11;
    SQLBIGINT big = INT64_MIN;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_SBIGINT, type, size,
                                            digits, &big, 0, &indicators[1]));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    expected.push_back({"11", "-9223372036854775808"});
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(Sorted(expected), Sorted(Query("SELECT k, v FROM " + table)));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
