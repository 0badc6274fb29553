// Decimal parameters rounded to a declared scale, and decimal values at the
// edges of what the driver's exact numbers hold (zeros with a scale, values
// of a hundred digits), through unixODBC on the plain test node.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// Drives decimal parameters, reads and queries through ODBC and checks the value together with the
// return code and the SQLSTATE. The tests create a decimal table, then reconnect with different
// connection settings and expect the same outcome under each setting tried. Rounding is judged by
// what was stored: parameters go in through SQL_DSN, accepted rows are gathered in an expected
// list, and a final read through CQL_DSN is compared with it. FirstState has to be called straight
// after the failing or warning call, because the next ODBC call on the statement discards its
// diagnostics.
const char* const KEYSPACE = "wr_decimal";

class DecimalRoundingEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    DecimalRoundingEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // The SQLSTATE of the statement's first diagnostic record, "" for none.
    std::string FirstState()
    {
        // Five characters of SQLSTATE and the terminating NUL.
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024];
        SQLSMALLINT length = 0;
        // With no record to return the call gives SQL_NO_DATA, which does not count as success, so
        // a statement without diagnostics yields "". A message longer than the buffer still
        // succeeds, with the state filled in.
        if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, m_statement, 1, state, &native, message,
                                         sizeof(message), &length)))
        {
            return "";
        }
        return reinterpret_cast<char*>(state);
    }
};

// Builds the ODBC numeric record for magnitude / 10^scale: magnitude 314159 with scale 5 is
// 3.14159. In the record sign 1 means positive and 0 negative.
SQL_NUMERIC_STRUCT NumericOf(uint64_t magnitude, bool negative, int scale)
{
    SQL_NUMERIC_STRUCT numeric;
    // The loop below fills the low 8 of the 16 value bytes; the rest must be zero or they would
    // count as high digits.
    std::memset(&numeric, 0, sizeof(numeric));
    numeric.precision = 38;
    numeric.scale = static_cast<SQLSCHAR>(scale);
    numeric.sign = negative ? 0 : 1;
    for (int i = 0; i < 8; ++i)
    {
        // The value is stored lowest byte first: 314159 is 0x04CB2F, so val starts 2F, CB, 04.
        numeric.val[i] = static_cast<SQLCHAR>(magnitude >> (8 * i));
    }
    return numeric;
}

// A declared scale is the most fraction digits a number keeps: one with
// more is rounded half away from zero to it with 01S07, one with fewer keeps
// its own scale (an SQL_C_NUMERIC its descriptor's); text keeps its digits
// whatever the declared scale; losing whole digits is 22003 and writes
// nothing. Without a declared scale a double is its shortest decimal. The
// column's described scale changes none of it.
TEST_F(DecimalRoundingEndToEndTest, DeclaredScaleIsTheMostFractionDigitsAParameterKeeps)
{
    const std::string table = Table(TestTableName());
    ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(k int PRIMARY KEY, d decimal)"));
    // m_cType picks which of m_double, m_text and m_numeric is bound; the other two hold fillers.
    // m_negative belongs to m_numeric, since a double or a text carries its own sign.
    struct Case
    {
        SQLSMALLINT m_cType;   // SQL_C_DOUBLE, SQL_C_CHAR or SQL_C_NUMERIC (APD precision 38, scale 5)
        double m_double;
        const char* m_text;
        uint64_t m_numeric;    // the magnitude at scale 5
        bool m_negative;
        SQLSMALLINT m_sqlType;
        SQLULEN m_precision;
        SQLSMALLINT m_scale;
        const char* m_stored;  // "" when nothing is written
        const char* m_state;
    };
    // The double nearest to 2.675 lies slightly below it, so "2.68" shows that the shortest
    // decimal is rounded and not the binary value. Numeric 250000 at scale 5 is 2.50000: cut to
    // scale 2 it loses zeros alone, so no 01S07. DECIMAL(4,2) leaves two whole digits, so 123.456,
    // "123.4" and numeric 12345678 (123.45678) are all 22003.
    const Case cases[] = {
        {SQL_C_DOUBLE, 3.14159, "", 0, false, SQL_DECIMAL, 38, 2, "3.14", "01S07"},
        {SQL_C_DOUBLE, 2.675, "", 0, false, SQL_DECIMAL, 38, 2, "2.68", "01S07"},
        {SQL_C_DOUBLE, -2.675, "", 0, false, SQL_NUMERIC, 10, 2, "-2.68", "01S07"},
        {SQL_C_DOUBLE, 0.1, "", 0, false, SQL_DECIMAL, 38, 20, ".1", ""},
        {SQL_C_DOUBLE, 500, "", 0, false, SQL_DECIMAL, 38, 10, "500", ""},
        {SQL_C_DOUBLE, 3.14159, "", 0, false, SQL_DOUBLE, 15, 0, "3.14159", ""},
        {SQL_C_DOUBLE, 123.456, "", 0, false, SQL_DECIMAL, 4, 2, "", "22003"},
        {SQL_C_CHAR, 0, "500", 0, false, SQL_DECIMAL, 38, 10, "500", ""},
        {SQL_C_CHAR, 0, "1.01", 0, false, SQL_DECIMAL, 38, 15, "1.01", ""},
        {SQL_C_CHAR, 0, "1.23456", 0, false, SQL_DECIMAL, 38, 2, "1.23456", ""},
        {SQL_C_CHAR, 0, "-1.235", 0, false, SQL_NUMERIC, 10, 2, "-1.235", ""},
        {SQL_C_CHAR, 0, "5E2", 0, false, SQL_DECIMAL, 38, 10, "500", ""},
        {SQL_C_CHAR, 0, "123.4", 0, false, SQL_DECIMAL, 4, 2, "", "22003"},
        {SQL_C_NUMERIC, 0, "", 314159, false, SQL_DECIMAL, 38, 2, "3.14", "01S07"},
        {SQL_C_NUMERIC, 0, "", 267500, false, SQL_DECIMAL, 38, 2, "2.68", "01S07"},
        {SQL_C_NUMERIC, 0, "", 314159, true, SQL_DECIMAL, 38, 4, "-3.1416", "01S07"},
        {SQL_C_NUMERIC, 0, "", 250000, false, SQL_DECIMAL, 38, 2, "2.50", ""},
        {SQL_C_NUMERIC, 0, "", 310000, false, SQL_DECIMAL, 38, 10, "3.10000", ""},
        {SQL_C_NUMERIC, 0, "", 12345678, false, SQL_DECIMAL, 4, 2, "", "22003"},
    };
    const SQLINTEGER count = static_cast<SQLINTEGER>(sizeof(cases) / sizeof(cases[0]));
    const std::string insert = "INSERT INTO " + table + " (k, d) VALUES (?, ?)";
    // Collects the rows of all three settings and is compared once, at the end.
    TextRows expected;
    // The described scale is left out, then set below and then above most declared scales in the
    // cases; the expected values are the same for all three.
    const char* const settings[] = {"QueryMode=0;", "QueryMode=0;DecimalColumnScale=0;",
                                    "QueryMode=0;DecimalColumnScale=20;"};
    for (SQLINTEGER setting = 0; setting < 3; ++setting)
    {
        SCOPED_TRACE(settings[setting]);
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, settings[setting]));
        for (SQLINTEGER index = 0; index < count; ++index)
        {
            const Case& c = cases[index];
            // Gives each setting its own block of keys, so setting 2 with case 5 is key 205. Keys
            // stay unique while there are at most 100 cases. A rejected case leaves a gap, and a
            // row written there by mistake would show up in the final comparison.
            SQLINTEGER key = setting * 100 + index;
            SCOPED_TRACE(key);
            // ODBC keeps the address of a bound parameter and reads it at execution, so key, value
            // and numeric must stay alive and unchanged until ExecDirect returns.
            double value = c.m_double;
            SQL_NUMERIC_STRUCT numeric = NumericOf(c.m_numeric, c.m_negative, 5);
            ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER,
                                                    10, 0, &key, 0, nullptr));
            if (SQL_C_DOUBLE == c.m_cType)
            {
                ASSERT_EQ(SQL_SUCCESS,
                          SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_DOUBLE, c.m_sqlType,
                                           c.m_precision, c.m_scale, &value, 0, nullptr));
            }
            else if (SQL_C_CHAR == c.m_cType)
            {
                // Without a length pointer the text is taken as NUL-terminated. The const_cast is
                // there because the ODBC signature takes a non-const pointer; an input parameter
                // is only read.
                ASSERT_EQ(SQL_SUCCESS,
                          SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, c.m_sqlType,
                                           c.m_precision, c.m_scale, const_cast<char*>(c.m_text), 0,
                                           nullptr));
            }
            else
            {
                ASSERT_EQ(SQL_SUCCESS,
                          SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_NUMERIC, c.m_sqlType,
                                           c.m_precision, c.m_scale, &numeric, sizeof(numeric), nullptr));
                // The precision and scale given to SQLBindParameter describe the SQL side. The
                // scale of the numeric record itself comes from the application parameter
                // descriptor, where it would otherwise be 0, making 314159 a whole number.
                SQLHDESC apd = SQL_NULL_HANDLE;
                ASSERT_EQ(SQL_SUCCESS,
                          SQLGetStmtAttr(m_statement, SQL_ATTR_APP_PARAM_DESC, &apd, 0, nullptr));
                ASSERT_EQ(SQL_SUCCESS,
                          SQLSetDescField(apd, 2, SQL_DESC_PRECISION, reinterpret_cast<SQLPOINTER>(38), 0));
                ASSERT_EQ(SQL_SUCCESS,
                          SQLSetDescField(apd, 2, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(5), 0));
                // The data pointer goes last, because setting another field of a descriptor
                // record, such as its scale, unbinds the record.
                ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(apd, 2, SQL_DESC_DATA_PTR, &numeric, 0));
            }
            const SQLRETURN result = ExecDirect(insert);
            // Read before any other call on the statement can clear the record.
            const std::string state = FirstState();
            EXPECT_EQ(c.m_state, state) << StatementDiagnostics();
            if (0 == std::strcmp(c.m_state, "22003"))
            {
                EXPECT_EQ(SQL_ERROR, result);
            }
            else
            {
                // An empty state asks for plain SQL_SUCCESS, so an unexpected warning fails the
                // case too. With 01S07 the row is still written, rounded, and therefore joins the
                // expected rows.
                EXPECT_EQ(('\0' == c.m_state[0]) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO, result);
                expected.push_back({std::to_string(key), c.m_stored});
            }
            SQLFreeStmt(m_statement, SQL_CLOSE);
            // Drops the bindings to this iteration's locals before they go out of scope.
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        }
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    TextRows stored = Query("SELECT k, d FROM " + table);
    // Sorts by the number in the key, since as text "100" would come before "2". The expected rows
    // were added in rising key order.
    std::sort(stored.begin(), stored.end(),
              [](const auto& a, const auto& b) { return std::atoi(a[0].c_str()) < std::atoi(b[0].c_str()); });
    EXPECT_EQ(expected, stored);
}

// A zero keeps its scale on every read road: cell text, bound narrow and
// wide columns, in every query mode.
TEST_F(DecimalRoundingEndToEndTest, ZeroKeepsItsScaleOnRead)
{
    const std::string table = Table(TestTableName());
    ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(k int PRIMARY KEY, d decimal)"));
    // Pairs of the CQL literal and the text it must read back as. The sign of -0.00 is lost but
    // its two fraction digits stay; 0E+2 has no fraction digits and reads as a plain "0".
    const char* const stored[][2] = {{"0.000", "0.000"}, {"0", "0"}, {"-0.00", "0.00"}, {"0E+2", "0"},
                                     {"0.0000000000000000000000000", "0.0000000000000000000000000"}};
    TextRows expected;
    for (size_t key = 0; key < sizeof(stored) / sizeof(stored[0]); ++key)
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, d) VALUES (" + std::to_string(key) + ", " +
                                    stored[key][0] + ")"));
        expected.push_back({std::to_string(key), stored[key][1]});
    }
    // Sorts a copy, as a SELECT without ORDER BY promises no key order. Sorting as text is enough
    // here because the keys are single digits.
    const auto byKey = [](TextRows rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE("QueryMode " + std::to_string(mode));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=" + std::to_string(mode) + ";"));
        const std::string query = "SELECT k, d FROM " + table;
        EXPECT_EQ(expected, byKey(Query(query)));
        SQLINTEGER key = 0;
        char narrow[64];
        SQLWCHAR wide[64];
        // Lengths reported for the key, the narrow text and the wide text, in that order.
        SQLLEN lengths[3] = {};
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &key, 0, &lengths[0]));
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, narrow, sizeof(narrow), &lengths[1]));
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
        TextRows bound;
        // The loop ends on the end of data and on an error alike; rows lost to an error make the
        // comparison below fail.
        while (SQL_SUCCEEDED(SQLFetch(m_statement)))
        {
            bound.push_back({std::to_string(key), narrow});
        }
        EXPECT_EQ(expected, byKey(bound));
        SQLFreeStmt(m_statement, SQL_UNBIND);
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &key, 0, &lengths[0]));
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_WCHAR, wide, sizeof(wide), &lengths[2]));
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
        bound.clear();
        while (SQL_SUCCEEDED(SQLFetch(m_statement)))
        {
            std::string text;
            // The reported length is in bytes, not characters, hence the division: "0.000" in
            // two-byte units is reported as 10. The narrowing cast loses nothing, because digits,
            // point and sign are ASCII.
            for (SQLLEN i = 0; i < lengths[2] / static_cast<SQLLEN>(sizeof(SQLWCHAR)); ++i)
            {
                text.push_back(static_cast<char>(wide[i]));
            }
            bound.push_back({std::to_string(key), text});
        }
        EXPECT_EQ(expected, byKey(bound));
        SQLFreeStmt(m_statement, SQL_CLOSE);
        // The bound buffers are locals of this iteration, so the columns are released before the
        // next one.
        SQLFreeStmt(m_statement, SQL_UNBIND);
    }
}

// A decimal longer than the driver's exact numbers hold cannot take part in
// SQL conditions or aggregates: 22003 naming the value, never a general
// error, in every SQL mode.
TEST_F(DecimalRoundingEndToEndTest, HundredDigitDecimalsInConditionsAndAggregatesAreOutOfRange)
{
    const std::string table = Table(TestTableName());
    ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(k int PRIMARY KEY, d decimal)"));
    std::string digits;
    for (int i = 0; i < 100; ++i)
    {
        // Repeats 1 to 9, so no digit is zero. With no leading or trailing zero to drop, the value
        // has one plain spelling, which the check on the message text relies on.
        digits.push_back(static_cast<char>('1' + i % 9));
    }
    // Fifty whole and fifty fraction digits, with a minus sign.
    const std::string value = "-" + digits.substr(0, 50) + "." + digits.substr(50);
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, d) VALUES (1, " + value + ")"));
    // An ordinary value beside the long one: the queries must fail although this row could be
    // computed.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, d) VALUES (2, 1.5)"));
    for (int mode : {0, 2})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=" + std::to_string(mode) + ";"));
        const std::string queries[] = {"SELECT SUM(d) FROM " + table, "SELECT MAX(d) FROM " + table,
                                       "SELECT k FROM " + table + " WHERE d > 0"};
        for (const std::string& query : queries)
        {
            SCOPED_TRACE(query + " in QueryMode " + std::to_string(mode));
            SQLRETURN result = ExecDirect(query);
            // The error may come from the execution or from a later fetch, so rows are read until
            // a call does not succeed. A query that runs to its end leaves SQL_NO_DATA here, which
            // the check for SQL_ERROR rejects.
            while (SQL_SUCCEEDED(result))
            {
                result = SQLFetch(m_statement);
            }
            EXPECT_EQ(SQL_ERROR, result);
            EXPECT_EQ("22003", FirstState()) << StatementDiagnostics();
            // The message must hold the whole value, all hundred digits with sign and point.
            EXPECT_NE(std::string::npos, StatementDiagnostics().find(value)) << StatementDiagnostics();
        }
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
