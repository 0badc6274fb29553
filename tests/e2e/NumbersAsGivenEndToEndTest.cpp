// Numbers through unixODBC in SQL mode (QueryMode 0) as clients bind them,
// read back through CQL: floating literals beyond their type, integers
// beyond 38 digits into a varint, doubles into decimal keys (SQL_C_DOUBLE
// declared SQL_DOUBLE, as pyodbc binds a float) and text declared DECIMAL
// with 0 digits (as DBD::ODBC's bind_param with SQL_DECIMAL does).

#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "numbers_given_e2e";

// 41 and 42 digits: more than NUMERIC(38), fewer than an exact record's 72.
const std::string DIGITS_41 = "12345678901234567890123456789012345678901";
const std::string DIGITS_42 = "123456789012345678901234567890123456789012";

class NumbersAsGivenEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    NumbersAsGivenEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // The SQLSTATE of the first record ("" for none) of running the text or
    // of fetching what it returns.
    std::string StateOf(const std::string& sql)
    {
        SQLRETURN result = ExecDirect(sql);
        std::string diagnostics = StatementDiagnostics();
        SQLSMALLINT columns = 0;
        if (diagnostics.empty() && SQL_SUCCEEDED(result) &&
            SQL_SUCCEEDED(SQLNumResultCols(m_statement, &columns)))
        {
            while ((columns > 0) && SQL_SUCCEEDED(result = SQLFetch(m_statement)) && diagnostics.empty())
            {
                diagnostics = StatementDiagnostics();
            }
            diagnostics += StatementDiagnostics();
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return diagnostics.substr(0, 5);
    }

    // Prepares the text and runs it with one parameter bound as given; the
    // return code.
    SQLRETURN ExecuteWith(const std::string& sql, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size,
                          SQLSMALLINT digits, SQLPOINTER value, SQLLEN length)
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)sql.c_str(), SQL_NTS)) << StatementDiagnostics();
        m_indicator = length;
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, cType, sqlType, size, digits,
                                                value, length, &m_indicator))
            << StatementDiagnostics();
        return SQLExecute(m_statement);
    }

    SQLRETURN ExecuteWithDouble(const std::string& sql, double& value)
    {
        return ExecuteWith(sql, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &value, 0);
    }

    SQLLEN m_indicator = 0;
};

// 1E40 is beyond REAL, 1E309 beyond DOUBLE: 22003, as a parameter or a
// copied value already is, and nothing is stored (never Infinity).
TEST_F(NumbersAsGivenEndToEndTest, FloatingLiteralsBeyondTheirTypeAreOutOfRange)
{
    const std::string table = Table("floating_range");
    ASSERT_NO_FATAL_FAILURE(CreateTable("floating_range", "(id int PRIMARY KEY, f float, d double)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (id, f, d) VALUES (6, 1, 1)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const char* const refused[] = {
        "INSERT INTO @ (id, f) VALUES (5, 1E40)", "UPDATE @ SET f = 1E40 WHERE id = 6",
        "INSERT INTO @ (id, f) VALUES (5, -1E40)", "INSERT INTO @ (id, d) VALUES (7, 1E309)",
        "UPDATE @ SET d = -1E400 WHERE id = 6",   "SELECT 1E309, -1E400",
    };
    for (const char* sql : refused)
    {
        EXPECT_EQ("22003", StateOf(Qualified(sql, table))) << sql;
    }
    // The largest values of each type are taken.
    EXPECT_EQ("", StateOf("INSERT INTO " + table + " (id, f, d) VALUES (8, 3E38, 1E308)"));
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"6", "1", "1"}, {"8", "3e+38", "1e+308"}}),
              Sorted(Query("SELECT id, f, d FROM " + table)));
}

// A varint holds an integer of any length: 41 digits are written by INSERT
// and UPDATE, and v + 1 over 42 digits has 43.
TEST_F(NumbersAsGivenEndToEndTest, VarintsTakeIntegersOfMoreThanThirtyEightDigits)
{
    const std::string table = Table("long_varint");
    ASSERT_NO_FATAL_FAILURE(CreateTable("long_varint", "(id int PRIMARY KEY, v varint)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (id, v) VALUES (3, " + DIGITS_42 + ")"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    EXPECT_EQ("", StateOf("INSERT INTO " + table + " (id, v) VALUES (2, " + DIGITS_41 + ")"));
    EXPECT_EQ("", StateOf("INSERT INTO " + table + " (id, v) VALUES (4, 1)"));
    EXPECT_EQ("", StateOf("UPDATE " + table + " SET v = -" + DIGITS_41 + " WHERE id = 4"));
    EXPECT_EQ("", StateOf("UPDATE " + table + " SET v = v + 1 WHERE id = 3"));
    EXPECT_EQ((TextRows{{DIGITS_42.substr(0, 41) + "3"}}), Query("SELECT v FROM " + table + " WHERE id = 3"));
    EXPECT_EQ((TextRows{{DIGITS_41 + "0"}}), Query("SELECT v * 10 FROM " + table + " WHERE id = 2"));
    // A fraction is still cut with 01S07, as for every integer column.
    EXPECT_EQ("01S07", StateOf("INSERT INTO " + table + " (id, v) VALUES (5, 2.5)"));
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    const TextRows stored = {
        {"2", DIGITS_41}, {"3", DIGITS_42.substr(0, 41) + "3"}, {"4", "-" + DIGITS_41}, {"5", "2"}};
    EXPECT_EQ(stored, Sorted(Query("SELECT id, v FROM " + table)));
}

// Varints of more than 38 digits keep every digit through COALESCE, CASE,
// NULLIF and UNION, computed with and written back; AVG of varints is exact
// where the quotient ends, else rounded half away from zero at 18 fraction
// digits. Expected values from Python's exact integer and decimal arithmetic;
// the written ones read back through CQL.
TEST_F(NumbersAsGivenEndToEndTest, VarintsKeepTheirDigitsThroughConditionalsUnionsAndAverages)
{
    const std::string table = Table("varint_exprs");
    const std::string v1 = DIGITS_42;
    const std::string v2 = "-987654321098765432109876543210987654321098";
    const std::string e50 = "1" + std::string(50, '0');
    ASSERT_NO_FATAL_FAILURE(CreateTable("varint_exprs", "(k int PRIMARY KEY, v varint, w varint, i int)"));
    for (const std::string& row :
         {"1, " + v1 + ", NULL, 1", "2, " + v2 + ", 7, 2", "3, " + e50 + ", NULL, 3"})
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, v, w, i) VALUES (" + row + ")"));
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string v1Plus = v1.substr(0, 41) + "3";
    const std::string v2Plus = v2.substr(0, 42) + "7";
    const std::string e50Plus = e50.substr(0, 50) + "1";
    const struct
    {
        const char* m_query; // "@" stands before the table
        TextRows m_expected;
    } cases[] = {
        {"SELECT k, COALESCE(w, v) + 1 FROM @", {{"1", v1Plus}, {"2", "8"}, {"3", e50Plus}}},
        {"SELECT k, CASE WHEN k = 2 THEN i ELSE v END - 1 FROM @",
         {{"1", v1.substr(0, 41) + "1"}, {"2", "1"}, {"3", std::string(50, '9')}}},
        {"SELECT k, NULLIF(v, i) + 1 FROM @", {{"1", v1Plus}, {"2", v2Plus}, {"3", e50Plus}}},
        {"SELECT x + 1 FROM (SELECT v AS x FROM @ UNION SELECT i FROM @) AS u",
         {{v1Plus}, {v2Plus}, {e50Plus}, {"2"}, {"3"}, {"4"}}},
        {"SELECT AVG(v) FROM @", {{"33333333045267489304526748930452674893045267489304.666666666666666667"}}},
        {"SELECT AVG(v) FROM @ WHERE k IN (1, 2)", {{"-432098766043209876604320987660432098766043"}}},
        {"SELECT AVG(v * 2) FROM @ WHERE k IN (1, 3)", {{"100000000" + v1}}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Sorted(c.m_expected), Sorted(Query(Qualified(c.m_query, table)))) << c.m_query;
    }
    EXPECT_EQ("", StateOf("UPDATE " + table + " SET w = COALESCE(w, v) + 1 WHERE k = 1"));
    EXPECT_EQ("", StateOf("INSERT INTO " + table + " (k, v) SELECT 4, AVG(v) FROM " + table +
                          " WHERE k IN (1, 2)"));
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"1", v1Plus}, {"2", "7"}, {"3", "NULL"}, {"4", "NULL"}}),
              Sorted(Query("SELECT k, w FROM " + table)));
    EXPECT_EQ((TextRows{{"-432098766043209876604320987660432098766043"}}),
              Query("SELECT v FROM " + table + " WHERE k = 4"));
}

// SQL_C_DOUBLE declared SQL_DOUBLE, as pyodbc binds a float: a whole double
// is written as its exact integer and the same double finds it, as a key, a
// clustering key and a plain column, and deletes it; a double with a
// fraction is its shortest decimal.
TEST_F(NumbersAsGivenEndToEndTest, DoublesWrittenIntoDecimalsAreFoundByTheSameDouble)
{
    const std::string keys = Table("double_keys");
    const std::string clustered = Table("double_clustered");
    ASSERT_NO_FATAL_FAILURE(CreateTable("double_keys", "(k decimal PRIMARY KEY, v decimal, n int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("double_clustered", "(p int, k decimal, n int, PRIMARY KEY (p, k))"));
    // A row written through CQL with the double's exact value, and a
    // neighbour a rounded double would find.
    for (const char* row : {"99999999999999991611392, 1", "100000000000000000000000, 2", "0.10000000000000001, 3"})
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + clustered + " (p, k, n) VALUES (2, " + row + ")"));
    }
    const struct
    {
        double m_value;
        const char* m_stored;
    } cases[] = {
        {1e23, "99999999999999991611392"},
        {0x1p60, "1152921504606846976"},
        {-0x1p70, "-1180591620717411303424"},
        {0.1, "0.1"},
        {2.675, "2.675"},
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_stored);
        double value = c.m_value;
        ++n;
        EXPECT_EQ(SQL_SUCCESS, ExecuteWithDouble("INSERT INTO " + keys + " (k, v, n) VALUES (?, " +
                                                     c.m_stored + ", " + std::to_string(n) + ")",
                                                 value))
            << StatementDiagnostics();
        EXPECT_EQ(SQL_SUCCESS, ExecuteWithDouble("INSERT INTO " + clustered + " (p, k, n) VALUES (1, ?, " +
                                                     std::to_string(n) + ")",
                                                 value))
            << StatementDiagnostics();
        for (const std::string& sql :
             {"SELECT n FROM " + keys + " WHERE k = ?", "SELECT n FROM " + keys + " WHERE v = ?",
              "SELECT n FROM " + clustered + " WHERE p = 1 AND k = ?"})
        {
            EXPECT_EQ(SQL_SUCCESS, ExecuteWithDouble(sql, value)) << sql << "\n" << StatementDiagnostics();
            EXPECT_EQ((TextRows{{std::to_string(n)}}), FetchText()) << sql;
        }
    }
    // The double finds the clustering row CQL wrote with its exact value,
    // as a plain column would, and only that one.
    double big = 1e23;
    EXPECT_EQ(SQL_SUCCESS, ExecuteWithDouble("SELECT n FROM " + clustered + " WHERE p = 2 AND k = ?", big))
        << StatementDiagnostics();
    EXPECT_EQ((TextRows{{"1"}}), FetchText());
    double tenth = 0.1;
    EXPECT_EQ(SQL_SUCCESS, ExecuteWithDouble("SELECT n FROM " + clustered + " WHERE p = 2 AND k = ?", tenth))
        << StatementDiagnostics();
    EXPECT_EQ((TextRows{{"3"}}), FetchText());

    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    for (const auto& c : cases)
    {
        EXPECT_EQ(1u, Query("SELECT n FROM " + keys + " WHERE k = " + c.m_stored).size()) << c.m_stored;
        EXPECT_EQ(1u, Query("SELECT n FROM " + clustered + " WHERE p = 1 AND k = " + c.m_stored).size())
            << c.m_stored;
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const auto& c : cases)
    {
        double value = c.m_value;
        EXPECT_EQ(SQL_SUCCESS, ExecuteWithDouble("DELETE FROM " + keys + " WHERE k = ?", value))
            << c.m_stored << "\n"
            << StatementDiagnostics();
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(TextRows(), Query("SELECT n FROM " + keys));
}

// DBD::ODBC's bind_param($i, $v, SQL_DECIMAL) declares the text DECIMAL with
// 0 digits: the text is written, found and deleted as given, never rounded
// to another key (2.675 is not 3, 1E-30 is not 0), narrow and wide alike.
TEST_F(NumbersAsGivenEndToEndTest, TextDeclaredWithNoDigitsIsWrittenAsGiven)
{
    const std::string table = Table("text_no_digits");
    ASSERT_NO_FATAL_FAILURE(CreateTable("text_no_digits", "(k decimal PRIMARY KEY, n int)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, n) VALUES (3, 103)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, n) VALUES (0, 100)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const char* const values[] = {"2.675", "1E-30", "-0.5"};
    for (bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "SQL_C_WCHAR" : "SQL_C_CHAR");
        int n = isWide ? 10 : 0;
        for (const char* text : values)
        {
            SCOPED_TRACE(text);
            std::string value = isWide ? Utf16Bytes(text) : std::string(text);
            const SQLSMALLINT cType = isWide ? SQL_C_WCHAR : SQL_C_CHAR;
            const SQLLEN length = static_cast<SQLLEN>(value.size());
            ++n;
            const std::string insert =
                "INSERT INTO " + table + " (k, n) VALUES (?, " + std::to_string(n) + ")";
            EXPECT_EQ(SQL_SUCCESS, ExecuteWith(insert, cType, SQL_DECIMAL, 38, 0, &value[0], length))
                << StatementDiagnostics();
            EXPECT_EQ(SQL_SUCCESS, ExecuteWith("SELECT n FROM " + table + " WHERE k = ?", cType, SQL_DECIMAL, 38,
                                               0, &value[0], length))
                << StatementDiagnostics();
            EXPECT_EQ((TextRows{{std::to_string(n)}}), FetchText());
        }
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        EXPECT_EQ((TextRows{{"103"}}), Query("SELECT n FROM " + table + " WHERE k = 3"));
        EXPECT_EQ((TextRows{{"100"}}), Query("SELECT n FROM " + table + " WHERE k = 0"));
        for (const char* text : values)
        {
            EXPECT_EQ(1u, Query("SELECT n FROM " + table + " WHERE k = " + text).size()) << text;
        }
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        for (const char* text : values)
        {
            std::string value = isWide ? Utf16Bytes(text) : std::string(text);
            EXPECT_EQ(SQL_SUCCESS,
                      ExecuteWith("DELETE FROM " + table + " WHERE k = ?", isWide ? SQL_C_WCHAR : SQL_C_CHAR,
                                  SQL_DECIMAL, 38, 0, &value[0], static_cast<SQLLEN>(value.size())))
                << text << "\n"
                << StatementDiagnostics();
        }
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        EXPECT_EQ((TextRows{{"100"}, {"103"}}), Sorted(Query("SELECT n FROM " + table)));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
