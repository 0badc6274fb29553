// How the driver describes parameters, result columns and catalog results
// through unixODBC: one description per column, whatever function asks.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// Checks, through the ODBC API, the metadata the driver gives for statement parameters, result
// columns and catalog results. Each test creates its tables in one keyspace, picks a query mode by
// connecting with SQL_DSN or CQL_DSN or keeps the connection it starts with, then prepares or runs
// text on m_statement and asks for its description. Loops that run several queries on that
// statement close each result before opening the next. Several tests put the same question twice,
// before and after execution or through two different functions, and require the same answer.
const char* const KEYSPACE = "orvel_h4_description";

// The helpers turn ODBC answers into plain values that EXPECT_EQ can compare and print. They read
// whatever m_statement currently holds, so a statement must be prepared or executed before they
// are called.
class DescriptionEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    DescriptionEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // The parameter's type, size and nullability as SQLDescribeParam answers them.
    std::string DescribeParam(SQLUSMALLINT parameter)
    {
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        // The driver fills digits too, but the returned text leaves it out, so a test that cares
        // about decimal digits has to call SQLDescribeParam itself, as DatePrecisionIsZero does.
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLRETURN result = SQLDescribeParam(m_statement, parameter, &type, &size, &digits, &nullable);
        if (!SQL_SUCCEEDED(result))
        {
            // Callers depend on this prefix: they search for "error" to detect a failure, and one
            // skips its six characters to reach the SQLSTATE.
            return "error " + StatementDiagnostics();
        }
        return std::to_string(type) + "/" + std::to_string(size) + "/" + std::to_string(nullable);
    }

    // A text field of a column of the open result.
    std::string TextAttribute(SQLUSMALLINT column, SQLUSMALLINT field)
    {
        // The buffer limits a text field to 255 characters and a terminator. A longer one would be
        // cut and still count as success, because SQL_SUCCEEDED also accepts
        // SQL_SUCCESS_WITH_INFO.
        char text[256] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN result = SQLColAttribute(m_statement, column, field, text, sizeof(text), &length, nullptr);
        return SQL_SUCCEEDED(result) ? std::string(text) : "error " + StatementDiagnostics();
    }

    // A numeric field of a column of the open result.
    SQLLEN NumberAttribute(SQLUSMALLINT column, SQLUSMALLINT field)
    {
        // No test expects -100, so a call that leaves the number unwritten also fails the caller's
        // comparison instead of passing as 0, which is SQL_NO_NULLS.
        SQLLEN number = -100;
        // This has to be EXPECT_TRUE: the ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(SQL_SUCCEEDED(SQLColAttribute(m_statement, column, field, nullptr, 0, nullptr, &number)))
            << StatementDiagnostics();
        return number;
    }
};

// A prepared statement describes its parameters before and after it ran
// (an application binds again from the description between executions).
TEST_F(DescriptionEndToEndTest, PreparedStatementDescribesItsParametersAfterExecution)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("params", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    const std::string insert = "INSERT INTO " + Table("params") + " (k, v) VALUES (?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    // Kept from before the execution, to be compared with the answer given after it.
    const std::string key = DescribeParam(1);
    // Without this check, the same error before and after execution would make two equal strings
    // and satisfy the later comparison.
    ASSERT_EQ(std::string::npos, key.find("error")) << key;
    ASSERT_EQ(std::string::npos, DescribeParam(2).find("error"));
    SQLINTEGER k = 1;
    char v[8] = "one";
    // The driver reads the length through this pointer at each execution, so the variable must
    // live as long as the binding. SQL_NTS tells it to stop at the terminator of v.
    SQLLEN vLength = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &k, 0, nullptr));
    // The column size 7 is the eight bytes of v less the terminator.
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 7, 0, v, sizeof(v), &vLength));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    EXPECT_EQ(key, DescribeParam(1));
    EXPECT_EQ(std::string::npos, DescribeParam(2).find("error")) << DescribeParam(2);
    // A second row through the same statement.
    k = 2;
    // The binding holds the address of k, not its value, so this execution sends 2 without a new
    // SQLBindParameter. v is unchanged, which is why both rows read back as "one".
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    // The statement has two markers, so parameter 3 must be refused with 07009, invalid descriptor
    // index. substr(6, 5) skips "error " and takes the five characters of the SQLSTATE.
    EXPECT_EQ("07009", DescribeParam(3).substr(6, 5));
    // Drops the bindings, which point at local variables of this test.
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"1", "one"}, {"2", "one"}}),
              Query("SELECT k, v FROM " + Table("params") + " WHERE k IN (1, 2)"));
}

// SQL_DESC_NAME and SQL_DESC_LABEL are the name a query gives a column;
// SQL_DESC_BASE_COLUMN_NAME is the table column's own name.
TEST_F(DescriptionEndToEndTest, BaseColumnNameIsTheTableColumnsNameUnderAnAlias)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("aliases", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("aliases") + " (k, v) VALUES (1, 'one')"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    // The same names must come back with and without a sort on the alias.
    for (const std::string& order : {std::string(), std::string(" ORDER BY e")})
    {
        const std::string query = "SELECT k AS e, v FROM " + Table("aliases") + order;
        SCOPED_TRACE(query);
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
        EXPECT_EQ("e", TextAttribute(1, SQL_DESC_NAME));
        EXPECT_EQ("e", TextAttribute(1, SQL_DESC_LABEL));
        EXPECT_EQ("k", TextAttribute(1, SQL_DESC_BASE_COLUMN_NAME));
        EXPECT_EQ("v", TextAttribute(2, SQL_DESC_NAME));
        EXPECT_EQ("v", TextAttribute(2, SQL_DESC_BASE_COLUMN_NAME));
        // The next turn executes on the same statement, which ODBC refuses while a cursor is still
        // open.
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// SQL_DESC_BASE_COLUMN_NAME and SQL_DESC_BASE_TABLE_NAME name the table
// column a result column shows, under any alias, in both query modes; they
// are empty for anything that is not a column (an aggregate, an expression,
// a literal), whichever column it takes as its argument.
TEST_F(DescriptionEndToEndTest, BaseNamesNameOnlyTableColumns)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("bases", "(k int PRIMARY KEY, c_int int, t text)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("bases") + " (k, c_int, t) VALUES (1, 2, 'two')"));
    // m_select is a select list, optionally followed by a GROUP BY or ORDER BY clause or by the
    // start of a derived table; the loop below adds the table. The expected names apply to the
    // first result column only, so "k, MAX(t) GROUP BY k" checks k and not the aggregate.
    struct Case
    {
        const char* m_dsn;
        const char* m_select;
        const char* m_baseColumn;
        const char* m_baseTable;
    };
    // The scalar subquery spells the keyspace out, because a constant table cannot call Table().
    // It has to change together with KEYSPACE.
    const Case cases[] = {
        {SQL_DSN, "c_int", "c_int", "bases"},
        {SQL_DSN, "c_int AS e", "c_int", "bases"},
        {SQL_DSN, "COUNT(c_int)", "", ""},
        {SQL_DSN, "COUNT(*)", "", ""},
        {SQL_DSN, "MAX(t)", "", ""},
        {SQL_DSN, "SUM(c_int) AS s", "", ""},
        {SQL_DSN, "c_int + 1", "", ""},
        {SQL_DSN, "-c_int", "", ""},
        {SQL_DSN, "UPPER(t)", "", ""},
        {SQL_DSN, "CAST(c_int AS VARCHAR(10))", "", ""},
        {SQL_DSN, "t || 'x'", "", ""},
        {SQL_DSN, "CASE WHEN c_int > 1 THEN t END", "", ""},
        {SQL_DSN, "COALESCE(t, 'none')", "", ""},
        {SQL_DSN, "'literal'", "", ""},
        {SQL_DSN, "(SELECT MAX(k) FROM orvel_h4_description.bases)", "", ""},
        {SQL_DSN, "COUNT(c_int) GROUP BY k", "", ""},
        {SQL_DSN, "k, MAX(t) GROUP BY k", "k", "bases"},
        {SQL_DSN, "c_int + 1 AS e ORDER BY e", "", ""},
        {SQL_DSN, "DISTINCT UPPER(t)", "", ""},
        {SQL_DSN, "e FROM (SELECT c_int AS e", "c_int", "bases"},
        {SQL_DSN, "e FROM (SELECT c_int + 1 AS e", "", ""},
        {CQL_DSN, "c_int", "c_int", "bases"},
        {CQL_DSN, "c_int AS e", "c_int", "bases"},
        {CQL_DSN, "t AS \"Quoted\"", "t", "bases"},
        {CQL_DSN, "COUNT(*)", "", ""},
        {CQL_DSN, "MAX(c_int)", "", ""},
        {CQL_DSN, "writetime(t)", "", ""},
    };
    for (const Case& test : cases)
    {
        // A clause after the list goes after the table; a derived table is
        // closed after it.
        std::string select = test.m_select;
        // npos is the largest size_t, so min picks whichever clause is present and stays npos when
        // neither is. For "c_int + 1 AS e ORDER BY e" it is 14, the space before ORDER, and the
        // tail therefore brings its own leading space.
        const size_t clause = std::min(select.find(" GROUP"), select.find(" ORDER"));
        const std::string tail = (std::string::npos == clause) ? std::string() : select.substr(clause);
        // The tail has to be copied before this cut. With clause at npos, substr keeps the whole
        // text.
        select = select.substr(0, clause);
        // Only an opened derived table contains "FROM (". "e FROM (SELECT c_int AS e" becomes
        // SELECT e FROM (SELECT c_int AS e FROM the table) d, while the scalar subquery, which has
        // "FROM orvel", is left as a plain list item.
        const bool isDerived = (std::string::npos != select.find("FROM ("));
        const std::string query =
            "SELECT " + select + " FROM " + Table("bases") + (isDerived ? ") d" : "") + tail;
        SCOPED_TRACE(std::string(test.m_dsn) + ": " + query);
        // The query mode comes with the data source, so each case connects again.
        ASSERT_NO_FATAL_FAILURE(Connect(test.m_dsn));
        // Described once prepared, and again once executed.
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)query.c_str(), SQL_NTS)) << StatementDiagnostics();
        EXPECT_EQ(test.m_baseColumn, TextAttribute(1, SQL_DESC_BASE_COLUMN_NAME));
        EXPECT_EQ(test.m_baseTable, TextAttribute(1, SQL_DESC_BASE_TABLE_NAME));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        EXPECT_EQ(test.m_baseColumn, TextAttribute(1, SQL_DESC_BASE_COLUMN_NAME));
        EXPECT_EQ(test.m_baseTable, TextAttribute(1, SQL_DESC_BASE_TABLE_NAME));
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// A count is never NULL, whether the engine computes it or Cassandra does.
TEST_F(DescriptionEndToEndTest, CountsAreDescribedAsNeverNull)
{
    // No row is inserted: nullability is a property of the description, and these checks never
    // fetch.
    ASSERT_NO_FATAL_FAILURE(CreateTable("counts", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    const std::string table = Table("counts");
    for (const std::string& query :
         {"SELECT COUNT(*), COUNT(v), COUNT(DISTINCT v), MAX(v) FROM " + table, "SELECT COUNT(*) FROM " + table,
          "SELECT COUNT(*) FROM " + table + " WHERE k = 1", "SELECT v, COUNT(*) FROM " + table + " GROUP BY v"})
    {
        SCOPED_TRACE(query);
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
        SQLSMALLINT columns = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        // The queries return four, one, one and two columns, so the bound comes from the result
        // itself.
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
        {
            // The grouped query is the one containing "SELECT v", and there only column 2 is a
            // count. In the others every column is a count except column 4, which exists only in
            // the first query and is MAX(v).
            const bool isCount = (std::string::npos == query.find("SELECT v")) ? (4 != column) : (2 == column);
            EXPECT_EQ(isCount ? SQL_NO_NULLS : SQL_NULLABLE, NumberAttribute(column, SQL_DESC_NULLABLE))
                << "column " << column;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// A LEFT JOIN's right side reads NULL where no row matches: its key column
// is nullable there, prepared and executed, while the left key stays NOT NULL.
TEST_F(DescriptionEndToEndTest, KeyOnTheNullSideOfALeftJoinIsNullable)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("oj_left", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("oj_right", "(k int PRIMARY KEY, w int)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("oj_left") + " (k, v) VALUES (1, 'a')"));
    // Key 2 has no partner in the right table, so the join has to produce one row with NULLs on
    // that side.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("oj_left") + " (k, v) VALUES (2, 'b')"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("oj_right") + " (k, w) VALUES (1, 10)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    const std::string query = "SELECT l.k, r.k, r.k + 1 FROM " + Table("oj_left") + " l LEFT OUTER JOIN " +
                              Table("oj_right") + " r ON l.k = r.k ORDER BY l.k";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)query.c_str(), SQL_NTS))
        << StatementDiagnostics();
    // The third column shows that an expression over the nullable key is nullable as well,
    // although r.k is a primary key in its own table.
    const std::vector<SQLLEN> expected = {SQL_NO_NULLS, SQL_NULLABLE, SQL_NULLABLE};
    // The statement is executed at the end of the first pass, so the second pass repeats the same
    // checks on the executed statement.
    for (const char* stage : {"prepared", "executed"})
    {
        SCOPED_TRACE(stage);
        for (SQLUSMALLINT column = 1; column <= expected.size(); ++column)
        {
            EXPECT_EQ(expected[column - 1], NumberAttribute(column, SQL_DESC_NULLABLE))
                << "column " << column;
            // SQLDescribeCol must agree with SQLColAttribute. The start value -1 matches neither
            // expected constant, so an unwritten answer cannot pass.
            SQLSMALLINT nullable = -1;
            ASSERT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, column, nullptr, 0, nullptr, nullptr, nullptr,
                                                  nullptr, &nullable));
            EXPECT_EQ(expected[column - 1], nullable) << "column " << column;
        }
        // Building a std::string makes this compare the characters; comparing two const char
        // pointers would compare addresses.
        if (std::string("prepared") == stage)
        {
            ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        }
    }
    // Row 1 matches and gives 1 + 1 = 2. Row 2 has no match, so r.k is NULL and NULL + 1 stays
    // NULL. ORDER BY l.k fixes the order, so the rows need no sorting here.
    EXPECT_EQ(TextRows({{"1", "1", "2"}, {"2", "NULL", "NULL"}}), FetchText());
}

// In CQL mode Cassandra counts: its counts are never NULL either, under an
// alias too.
TEST_F(DescriptionEndToEndTest, CqlCountsAreDescribedAsNeverNull)
{
    // There is no Connect call, so the queries run on the connection the fixture already holds.
    // Connecting with SQL_DSN here would test the other mode.
    ASSERT_NO_FATAL_FAILURE(CreateTable("cqlcounts", "(k int PRIMARY KEY, v text)"));
    const std::string table = Table("cqlcounts");
    // m_nullable has one entry per result column, starting at column 1. Its size is the loop
    // bound, so a column without an entry would go unchecked.
    struct Case
    {
        std::string m_query;
        std::vector<SQLLEN> m_nullable;
    };
    const Case cases[] = {
        {"SELECT COUNT(*), count(v) AS n, MAX(v), v FROM " + table, {SQL_NO_NULLS, SQL_NO_NULLS, SQL_NULLABLE,
                                                                     SQL_NULLABLE}},
        {"SELECT k, v FROM " + table, {SQL_NO_NULLS, SQL_NULLABLE}},
        // An alias that names a key column does not make its value a key.
        {"SELECT v AS k FROM " + table, {SQL_NULLABLE}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_query);
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(c.m_query))) << StatementDiagnostics();
        for (SQLUSMALLINT column = 1; column <= c.m_nullable.size(); ++column)
        {
            EXPECT_EQ(c.m_nullable[column - 1], NumberAttribute(column, SQL_DESC_NULLABLE))
                << "column " << column;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// A date has no fractional seconds: its precision is 0, as a column, an
// expression and a parameter, in both modes; times and timestamps keep theirs.
TEST_F(DescriptionEndToEndTest, DatePrecisionIsZero)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("dates", "(k int PRIMARY KEY, d date, t time, ts timestamp)"));
    const std::string table = Table("dates");
    struct Case
    {
        const char* m_dsn;
        std::string m_query;
        SQLLEN m_precision;
    };
    // Cassandra's time type counts nanoseconds, hence nine fractional digits. Those cases keep a
    // driver that answers 0 for everything from passing.
    const Case cases[] = {
        {CQL_DSN, "SELECT d FROM " + table, 0},
        {CQL_DSN, "SELECT t FROM " + table, 9},
        {SQL_DSN, "SELECT d FROM " + table, 0},
        {SQL_DSN, "SELECT {d '2020-01-02'} FROM " + table, 0},
        {SQL_DSN, "SELECT CAST(ts AS DATE) FROM " + table, 0},
        {SQL_DSN, "SELECT t FROM " + table, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_dsn) + ": " + c.m_query);
        ASSERT_NO_FATAL_FAILURE(Connect(c.m_dsn));
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(c.m_query))) << StatementDiagnostics();
        EXPECT_EQ(c.m_precision, NumberAttribute(1, SQL_DESC_PRECISION));
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    // CQL text describes no parameters.
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
        // The key is a literal, so the date is the only marker and therefore parameter 1.
        const std::string insert = "INSERT INTO " + table + " (k, d) VALUES (1, ?)";
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS))
            << StatementDiagnostics();
        SQLSMALLINT type = 0;
        // Starts at -1 so that the expected 0 has to be written by the driver.
        SQLSMALLINT digits = -1;
        ASSERT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 1, &type, nullptr, &digits, nullptr));
        EXPECT_EQ(SQL_TYPE_DATE, type);
        EXPECT_EQ(0, digits);
        // This descriptor belongs to the statement and is only borrowed, so it must not be freed
        // here.
        SQLHDESC ipd = SQL_NULL_HANDLE;
        ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
        // SQLGetDescField writes this field as an SQLSMALLINT, unlike SQLColAttribute, which
        // returns numbers as SQLLEN. The variable's type has to match.
        SQLSMALLINT precision = -1;
        ASSERT_EQ(SQL_SUCCESS, SQLGetDescField(ipd, 1, SQL_DESC_PRECISION, &precision, 0, nullptr));
        EXPECT_EQ(0, precision);
    }
}

// TABLE_NAME of the catalog results that list tables is never NULL, and is
// described so in both query modes.
TEST_F(DescriptionEndToEndTest, CatalogTableNamesAreDescribedAsNeverNull)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("listed", "(k int PRIMARY KEY, v text)"));
    for (const char* dsn : {CQL_DSN, SQL_DSN})
    {
        SCOPED_TRACE(dsn);
        ASSERT_NO_FATAL_FAILURE(Connect(dsn));
        SQLCHAR* keyspace = (SQLCHAR*)KEYSPACE;
        SQLCHAR* table = (SQLCHAR*)"listed";
        // The keyspace is passed as the schema, and the catalog is left null.
        ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, nullptr, 0, keyspace, SQL_NTS, table, SQL_NTS, nullptr, 0))
            << StatementDiagnostics();
        // ODBC puts TABLE_NAME third, after the catalog and schema, in all three of the results
        // checked here.
        EXPECT_EQ(SQL_NO_NULLS, NumberAttribute(3, SQL_DESC_NULLABLE)) << "SQLTables";
        SQLFreeStmt(m_statement, SQL_CLOSE);
        ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, keyspace, SQL_NTS, table, SQL_NTS, nullptr, 0))
            << StatementDiagnostics();
        EXPECT_EQ(SQL_NO_NULLS, NumberAttribute(3, SQL_DESC_NULLABLE)) << "SQLColumns";
        SQLFreeStmt(m_statement, SQL_CLOSE);
        // SQL_INDEX_ALL asks for unique and non-unique indexes alike, and SQL_QUICK for
        // cardinality and pages only where they are readily available.
        ASSERT_EQ(SQL_SUCCESS, SQLStatistics(m_statement, nullptr, 0, keyspace, SQL_NTS, table, SQL_NTS,
                                             SQL_INDEX_ALL, SQL_QUICK))
            << StatementDiagnostics();
        EXPECT_EQ(SQL_NO_NULLS, NumberAttribute(3, SQL_DESC_NULLABLE)) << "SQLStatistics";
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// In CQL mode a table's column is described alike by SQLColumns and by a
// result that selects it: type, size, octet length, nullability.
TEST_F(DescriptionEndToEndTest, CqlResultColumnsAreDescribedAsSqlColumnsDescribesThem)
{
    // k and c form the primary key, so the comparison covers key columns as well as ordinary ones.
    // A column added here also changes the two counts of 8 below.
    ASSERT_NO_FATAL_FAILURE(CreateTable(
        "described", "(k text, c blob, t text, b blob, a ascii, n int, d decimal, l list<int>, PRIMARY KEY (k, c))"));
    ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, (SQLCHAR*)KEYSPACE, SQL_NTS, (SQLCHAR*)"described",
                                      SQL_NTS, nullptr, 0))
        << StatementDiagnostics();
    // COLUMN_NAME, DATA_TYPE, COLUMN_SIZE, BUFFER_LENGTH, DECIMAL_DIGITS, NULLABLE.
    TextRows catalog;
    for (const std::vector<std::string>& row : FetchText())
    {
        // These indexes start at 0 while ODBC numbers result columns from 1, so row[3] is column
        // 4. Indexes 5 and 9, TYPE_NAME and NUM_PREC_RADIX, are left out because the other side
        // does not collect them.
        catalog.push_back({row[3], row[4], row[6], row[7], row[8], row[10]});
    }
    // Stops early if the catalog returned nothing or missed a column, before the lists are
    // compared.
    ASSERT_EQ(8u, catalog.size());
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT * FROM " + Table("described")))) << StatementDiagnostics();
    TextRows described;
    for (SQLUSMALLINT column = 1; column <= 8; ++column)
    {
        const SQLLEN type = NumberAttribute(column, SQL_DESC_CONCISE_TYPE);
        // SQLColumns has a single COLUMN_SIZE, but a result column keeps it in SQL_DESC_PRECISION
        // for numbers and in SQL_DESC_LENGTH for the rest.
        const bool isNumber = (SQL_DECIMAL == type) || (SQL_INTEGER == type);
        // Mirrors how DECIMAL_DIGITS reads as text: the scale for a decimal, 0 for an integer, and
        // NULL for types that have no such digits. So n gives "0" and t gives "NULL".
        const std::string scale =
            (SQL_DECIMAL == type) ? std::to_string(NumberAttribute(column, SQL_DESC_SCALE))
            : (SQL_INTEGER == type) ? "0"
                                    : "NULL";
        // The six fields must follow the order of the catalog rows above, since the rows are
        // compared as plain lists of strings.
        described.push_back({TextAttribute(column, SQL_DESC_NAME), std::to_string(type),
                             std::to_string(NumberAttribute(column, isNumber ? SQL_DESC_PRECISION : SQL_DESC_LENGTH)),
                             std::to_string(NumberAttribute(column, SQL_DESC_OCTET_LENGTH)), scale,
                             std::to_string(NumberAttribute(column, SQL_DESC_NULLABLE))});
    }
    SQLFreeStmt(m_statement, SQL_CLOSE);
    // The two sources need not list the columns in the same order. Each row starts with a unique
    // column name, so sorting both lines them up.
    std::sort(catalog.begin(), catalog.end());
    std::sort(described.begin(), described.end());
    EXPECT_EQ(catalog, described);
}

// A DECIMAL column is described with DecimalColumnScale; its values keep the
// scale Cassandra stored them with, read one at a time or in blocks.
TEST_F(DescriptionEndToEndTest, DecimalValuesKeepTheirOwnScaleUnderTheDescribedOne)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("decimals", "(k int PRIMARY KEY, d decimal)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("decimals") +
                                " (k, d) VALUES (1, 0.333333333333333333333333333333)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("decimals") + " (k, d) VALUES (2, -12.5)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("decimals") + " (k, d) VALUES (3, 0.66666666666666666666)"));
    const std::string query = "SELECT k, d FROM " + Table("decimals") + " WHERE k IN (1, 2, 3)";
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
    // The described scale is 10, while the stored values have one decimal or well over ten. A
    // driver that applied the described scale would pad -12.5 and cut the other two.
    EXPECT_EQ(10, NumberAttribute(2, SQL_DESC_SCALE));
    SQLFreeStmt(m_statement, SQL_CLOSE);
    // A fraction below one is expected without its leading zero, so 0.333 would read as .333.
    const TextRows expected = {{"1", ".333333333333333333333333333333"}, {"2", "-12.5"}, {"3", ".66666666666666666666"}};
    TextRows read = Query(query);
    // The query has no ORDER BY, so the rows are sorted before comparing. Sorting them as text
    // works because the keys are single digits.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(expected, read);
    // Bound, a rowset of three.
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    // The arrays have one element per row of the rowset and start zeroed, so a row the fetch did
    // not fill shows up as key 0 with empty text and fails the comparison.
    SQLINTEGER keys[3] = {};
    // Each slot must hold the longest expected text and its terminator.
    char values[3][40] = {};
    // The first index is the column and the second the row in the rowset.
    SQLLEN indicators[2][3] = {};
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, keys, 0, indicators[0]));
    // With column-wise binding the driver steps by the buffer length given here, 40 bytes, so the
    // third row's text begins at byte 80. Passing sizeof(values) would place the later rows
    // outside the array.
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, values, sizeof(values[0]), indicators[1]));
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
    // A single fetch fills all three rows at once.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement))) << StatementDiagnostics();
    TextRows bound;
    for (int row = 0; row < 3; ++row)
    {
        bound.push_back({std::to_string(keys[row]), values[row]});
    }
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(expected, bound);
    SQLFreeStmt(m_statement, SQL_CLOSE);
    // The bound arrays are locals, so the statement must not keep their addresses after the test
    // returns. SQL_CLOSE alone leaves the bindings in place.
    SQLFreeStmt(m_statement, SQL_UNBIND);
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
