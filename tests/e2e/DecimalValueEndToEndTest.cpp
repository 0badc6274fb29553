// Decimal values through unixODBC and the driver library on the plain test
// node: a value keeps the digits and the scale Cassandra holds, or the
// application gave, on read and on write, in every query mode. The column is
// described with DecimalColumnScale (10), which never rounds its values.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// Follows decimal values through reads, conversions, SQL arithmetic, casts and parameter writes,
// comparing digits, scale and SQLSTATE with fixed expectations. Several tests share one data set:
// FillStored creates the test's table from STORED and sets m_table, after which ConnectMode
// reopens the connection for the mode under test and the queries run against that table. Tests
// with other columns or values build their own table first. Results are compared as text, through
// Column and Sorted, so that 1.01 and 1.010 count as different outcomes even where SQL treats them
// as equal numbers.
const char* const KEYSPACE = "h86_decimal";

// Stored through CQL: key, CQL literal, the driver's text of the value.
struct Stored
{
    int m_key;
    const char* m_literal;
    const char* m_text;
};

// The tests below refer to these rows by key, and their expected lists, counts and sums are worked
// out from them, so changing or adding a row means going through those too. Keys 8 and 9 are one
// number with two scales. Keys 1, 2 and 5 are smaller than the described ten fraction digits can
// show, and key 11 has a positive exponent, which the driver's text writes out as whole digits.
const Stored STORED[] = {
    {1, "1E-30", ".000000000000000000000000000001"},
    {2, "4E-11", ".00000000004"},
    {3, "3.14159265358979323846", "3.14159265358979323846"},
    {4, "12345.678901234567890123", "12345.678901234567890123"},
    {5, "5E-11", ".00000000005"},
    {6, "-1E-10", "-.0000000001"},
    {7, "0", "0"},
    {8, "1.01", "1.01"},
    {9, "1.010", "1.010"},
    {10, "-12.5", "-12.5"},
    {11, "1E+3", "1000"},
    {12, "2.718281828459045235360287", "2.718281828459045235360287"},
};

// For tests that only read a column back; those using SQL casts, conditions or aggregates loop
// over 0 and 2.
const int QUERY_MODES[] = {0, 1, 2};

// A table of the test's name, (k int PRIMARY KEY, d decimal), holding STORED.
class DecimalValueEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    DecimalValueEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Has to run before anything that uses m_table. A fatal assertion in here ends this function
    // alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void FillStored()
    {
        m_table = Table(TestTableName());
        ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(k int PRIMARY KEY, d decimal)"));
        for (const Stored& stored : STORED)
        {
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, d) VALUES (" +
                                        std::to_string(stored.m_key) + ", " + stored.m_literal + ")"));
        }
    }

    // Returns void because ASSERT macros need it; like FillStored, it is called inside
    // ASSERT_NO_FATAL_FAILURE.
    void ConnectMode(int mode)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=" + std::to_string(mode) + ";"));
    }

    // The first column of every row, in the order read.
    std::vector<std::string> Column(const std::string& query)
    {
        std::vector<std::string> column;
        for (const auto& row : Query(query))
        {
            // A row without cells becomes an empty string instead of an access past its end.
            column.push_back(row.empty() ? std::string() : row[0]);
        }
        return column;
    }

    // Empty until FillStored, or a test that creates its own table, sets it.
    std::string m_table;
};

// The rows sorted, one line each, cells ended by "|".
std::string Sorted(TextRows rows)
{
    // Orders by text, so key "10" comes before "2"; that does no harm as long as both sides of a
    // comparison pass through here.
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const auto& row : rows)
    {
        for (const auto& cell : row)
        {
            // The separator keeps the cells "1", "23" apart from "12", "3".
            text += cell + "|";
        }
        text += "\n";
    }
    return text;
}

// SQL_NUMERIC_STRUCT as "[-]digits e-scale".
std::string NumericDigits(const SQL_NUMERIC_STRUCT& numeric)
{
    // The value field has 16 bytes, which is exactly what 128 bits hold.
    unsigned __int128 magnitude = 0;
    // The lowest byte is stored first, so the number is built from the last byte down: F2, 03 and
    // zeros give 0x03F2, which is 1010.
    for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i)
    {
        magnitude = (magnitude << 8) | numeric.val[i];
    }
    std::string digits;
    // Runs at least once, so a zero gives the digit "0" and not an empty string.
    do
    {
        // Remainders come out lowest digit first, hence the insertion at the front.
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (0 != magnitude);
    // The scale is printed as it stands and trailing zeros stay: 4E-11 held at scale 20 becomes
    // "4000000000e-20".
    return ((1 == numeric.sign) ? "" : "-") + digits + "e-" + std::to_string(numeric.scale);
}

// Reads the same rows twice in each mode, first through Query and then as one bound block, and
// checks in between that the column description stays fixed at scale 10 whatever scales the rows
// have.
TEST_F(DecimalValueEndToEndTest, ReadsKeepEveryStoredDigitAndScaleInEveryQueryMode)
{
    ASSERT_NO_FATAL_FAILURE(FillStored());
    TextRows expected;
    for (const Stored& stored : STORED)
    {
        expected.push_back({std::to_string(stored.m_key), stored.m_text});
    }
    for (int mode : QUERY_MODES)
    {
        SCOPED_TRACE("QueryMode " + std::to_string(mode));
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        const std::string query = "SELECT k, d FROM " + m_table;
        EXPECT_EQ(Sorted(expected), Sorted(Query(query)));
        // The column is still described with DecimalColumnScale.
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT scale = -1;
        SQLSMALLINT nullable = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, 2, nullptr, 0, nullptr, &type, &size, &scale, &nullable));
        EXPECT_EQ(SQL_DECIMAL, type);
        // The description stays at 10 although key 1 has thirty fraction digits.
        EXPECT_EQ(10, scale);
        // A rowset read in one block.
        const SQLULEN rows = sizeof(STORED) / sizeof(STORED[0]);
        // With the rowset as large as the table, a single SQLFetch has to bring all rows.
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0));
        std::vector<SQLINTEGER> keys(rows);
        // One flat buffer with 64 bytes for each row; the longest text, that of key 1, is a point
        // and thirty digits.
        std::vector<char> values(rows * 64);
        std::vector<SQLLEN> keyLengths(rows);
        std::vector<SQLLEN> valueLengths(rows);
        SQLULEN fetched = 0;
        // The driver writes the row count here during SQLFetch, so the variable must still exist
        // then.
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, keys.data(), 0, keyLengths.data()));
        // Binding is by column, so the buffer length of 64 is also the step from one row's value
        // to the next.
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, values.data(), 64, valueLengths.data()));
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement))) << StatementDiagnostics();
        TextRows bound;
        // Goes by the count actually fetched; a short rowset then shows up as missing lines in the
        // comparison.
        for (SQLULEN row = 0; row < fetched; ++row)
        {
            bound.push_back({std::to_string(keys[row]), std::string(&values[row * 64])});
        }
        EXPECT_EQ(Sorted(expected), Sorted(bound));
        SQLFreeStmt(m_statement, SQL_CLOSE);
        // The arrays die with this iteration, so their bindings go first.
        SQLFreeStmt(m_statement, SQL_UNBIND);
    }
}

// A C type that cannot hold every digit gets the value converted by the
// ODBC rules, 01S07 where digits are cut; the others get them all.
TEST_F(DecimalValueEndToEndTest, ReadsIntoNarrowerCTypesConvertAndPostFractionalTruncation)
{
    ASSERT_NO_FATAL_FAILURE(FillStored());
    // m_expected is read according to m_cType: parsed as a double, compared as integer text, or
    // compared with the output of NumericDigits.
    struct Case
    {
        int m_key;
        SQLSMALLINT m_cType; // SQL_C_NUMERIC: ARD precision 38, scale 20
        const char* m_expected;
        const char* m_state;
    };
    // Integers cut toward zero, so -12.5 gives -12, and even the 1.010 of key 9 reports 01S07, as
    // its fraction is not zero. At scale 20, key 4 with its 18 fraction digits gains two zeros and
    // loses nothing, while key 12 has 24 and loses its last four, 0287. Key 1 becomes zero, again
    // with 01S07. A double gives no warning, although it cannot hold all digits of keys 3 and 4.
    const Case cases[] = {
        {1, SQL_C_DOUBLE, "1E-30", ""},
        {2, SQL_C_DOUBLE, "4E-11", ""},
        {3, SQL_C_DOUBLE, "3.14159265358979323846", ""},
        {4, SQL_C_DOUBLE, "12345.678901234567890123", ""},
        {1, SQL_C_SBIGINT, "0", "01S07"},
        {4, SQL_C_SBIGINT, "12345", "01S07"},
        {9, SQL_C_SBIGINT, "1", "01S07"},
        {11, SQL_C_SBIGINT, "1000", ""},
        {2, SQL_C_SLONG, "0", "01S07"},
        {10, SQL_C_SLONG, "-12", "01S07"},
        {3, SQL_C_NUMERIC, "314159265358979323846e-20", ""},
        {2, SQL_C_NUMERIC, "4000000000e-20", ""},
        {6, SQL_C_NUMERIC, "-10000000000e-20", ""},
        {1, SQL_C_NUMERIC, "0e-20", "01S07"},
        {4, SQL_C_NUMERIC, "1234567890123456789012300e-20", ""},
        {12, SQL_C_NUMERIC, "271828182845904523536e-20", "01S07"},
    };
    for (int mode : QUERY_MODES)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        // SQLGetData has no arguments for precision and scale, so they are put in the row
        // descriptor. No data pointer is set there, which leaves the column unbound and readable
        // with SQLGetData.
        SQLHDESC ard = SQL_NULL_HANDLE;
        ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
        // The type comes first, since setting it puts precision and scale back to their defaults.
        ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(ard, 1, SQL_DESC_TYPE, reinterpret_cast<SQLPOINTER>(SQL_C_NUMERIC), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(ard, 1, SQL_DESC_PRECISION, reinterpret_cast<SQLPOINTER>(38), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(ard, 1, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(20), 0));
        for (const Case& c : cases)
        {
            SCOPED_TRACE("QueryMode " + std::to_string(mode) + ", key " + std::to_string(c.m_key) + ", C type " +
                         std::to_string(c.m_cType));
            ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT d FROM " + m_table + " WHERE k = " +
                                                 std::to_string(c.m_key))))
                << StatementDiagnostics();
            ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement))) << StatementDiagnostics();
            // One zeroed buffer big enough for each C type in the table; the switch below reads
            // the member that was written.
            union {
                double m_double;
                SQLBIGINT m_bigint;
                SQLINTEGER m_integer;
                SQL_NUMERIC_STRUCT m_numeric;
            } buffer;
            std::memset(&buffer, 0, sizeof(buffer));
            const bool isNumeric = (SQL_C_NUMERIC == c.m_cType);
            // SQL_ARD_TYPE makes the driver take type, precision and scale from the descriptor.
            // Asking for SQL_C_NUMERIC directly would use default values instead of 38 and 20.
            const CellRead read = GetCell(1, isNumeric ? SQL_ARD_TYPE : c.m_cType, &buffer, sizeof(buffer));
            ASSERT_TRUE(SQL_SUCCEEDED(read.m_result)) << StatementDiagnostics();
            EXPECT_EQ(c.m_state, read.m_state);
            switch (c.m_cType)
            {
            case SQL_C_DOUBLE:
                // Exact equality is meant: the driver has to arrive at the same double as strtod
                // does from the full text.
                EXPECT_EQ(std::strtod(c.m_expected, nullptr), buffer.m_double);
                break;
            case SQL_C_SBIGINT:
                EXPECT_EQ(c.m_expected, std::to_string(buffer.m_bigint));
                break;
            case SQL_C_SLONG:
                EXPECT_EQ(c.m_expected, std::to_string(buffer.m_integer));
                break;
            default:
                EXPECT_EQ(c.m_expected, NumericDigits(buffer.m_numeric));
                break;
            }
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// Into seconds of an interval the fraction keeps the interval's precision
// (6): 01S07 only when digits that are not zero are cut, whatever the
// value's scale.
TEST_F(DecimalValueEndToEndTest, IntervalSecondsPostFractionalTruncationOnlyForDigitsCut)
{
    ASSERT_NO_FATAL_FAILURE(FillStored());
    // m_fraction counts millionths of a second, so 500000 is half a second. The sign is held apart
    // from the seconds: -1.5 is SQL_TRUE, 1 and 500000.
    struct Case
    {
        std::string m_query;
        SQLSMALLINT m_sign;
        SQLUINTEGER m_second;
        SQLUINTEGER m_fraction;
        const char* m_state;
    };
    // The cast gives the value ten fraction digits, four more than the interval keeps. 0.5 arrives
    // as 0.5000000000 and loses zeros only, so no warning; 1.0000001 loses the 1 in its seventh
    // place and gets 01S07.
    const auto cast = [](const char* value) { return "SELECT CAST(" + std::string(value) + " AS DECIMAL(20, 10))"; };
    // Reads m_table when called, so FillStored must have run before the cases are built.
    const auto stored = [this](int key) { return "SELECT d FROM " + m_table + " WHERE k = " + std::to_string(key); };
    // The last case, 1E-30, turns into zero seconds but still has to report 01S07, unlike the true
    // zero of key 7.
    const Case cases[] = {
        {cast("0"), SQL_FALSE, 0, 0, ""},
        {cast("0.5"), SQL_FALSE, 0, 500000, ""},
        {cast("-1.5"), SQL_TRUE, 1, 500000, ""},
        {cast("1.0000001"), SQL_FALSE, 1, 0, "01S07"},
        {stored(7), SQL_FALSE, 0, 0, ""},
        {stored(10), SQL_TRUE, 12, 500000, ""},
        {stored(1), SQL_FALSE, 0, 0, "01S07"},
    };
    for (int mode : {0, 2})
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        for (const Case& c : cases)
        {
            SCOPED_TRACE("QueryMode " + std::to_string(mode) + ": " + c.m_query);
            ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(c.m_query))) << StatementDiagnostics();
            ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement))) << StatementDiagnostics();
            SQL_INTERVAL_STRUCT interval;
            std::memset(&interval, 0, sizeof(interval));
            const CellRead read = GetCell(1, SQL_C_INTERVAL_SECOND, &interval, sizeof(interval));
            ASSERT_TRUE(SQL_SUCCEEDED(read.m_result)) << StatementDiagnostics();
            EXPECT_EQ(c.m_state, read.m_state);
            EXPECT_EQ(c.m_sign, interval.interval_sign);
            EXPECT_EQ(c.m_second, interval.intval.day_second.second);
            EXPECT_EQ(c.m_fraction, interval.intval.day_second.fraction);
            SQLFreeStmt(m_statement, SQL_CLOSE);
        }
    }
}

// Cassandra holds decimals of any length: one beyond the described
// precision, or beyond what the driver's exact numbers hold, reads whole as
// text and converts where the C type holds it, never as another value.
TEST_F(DecimalValueEndToEndTest, LongerDecimalsReadWholeOrFailWithADiagnostic)
{
    m_table = Table(TestTableName());
    ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(k int PRIMARY KEY, d decimal)"));
    // 45 whole digits and 3 of fraction, more than the 38 digits of a numeric record and far more
    // than a 64-bit integer, which is why those two conversions must give 22003.
    const std::string longer = "123456789012345678901234567890123456789012345.678";
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, d) VALUES (1, " + longer + ")"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, d) VALUES (2, " + std::string(100, '9') + ")"));
    for (int mode : QUERY_MODES)
    {
        SCOPED_TRACE("QueryMode " + std::to_string(mode));
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        EXPECT_EQ(std::vector<std::string>({longer}), Column("SELECT d FROM " + m_table + " WHERE k = 1"));
        const struct
        {
            int m_key;
            SQLSMALLINT m_cType;
            const char* m_state; // of a failure, "" for success
        } cases[] = {
            {1, SQL_C_DOUBLE, ""},
            {1, SQL_C_NUMERIC, "22003"},
            {1, SQL_C_SBIGINT, "22003"},
            {2, SQL_C_CHAR, ""},
            {2, SQL_C_DOUBLE, ""},
            {2, SQL_C_SBIGINT, "22003"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE("key " + std::to_string(c.m_key) + ", C type " + std::to_string(c.m_cType));
            ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT d FROM " + m_table + " WHERE k = " +
                                                 std::to_string(c.m_key))))
                << StatementDiagnostics();
            ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement))) << StatementDiagnostics();
            // Raw bytes for each C type asked for; 256 leaves room for the text of a hundred
            // digits.
            char buffer[256] = {};
            const CellRead read = GetCell(1, c.m_cType, buffer, sizeof(buffer));
            EXPECT_EQ(c.m_state, read.m_state);
            // A case either succeeds without any state or fails with the given one; together with
            // the check above, a truncation warning passes for neither.
            EXPECT_EQ(c.m_state[0] == 0, SQL_SUCCEEDED(read.m_result));
            if ((SQL_C_DOUBLE == c.m_cType) && SQL_SUCCEEDED(read.m_result))
            {
                double value = 0;
                // Copied out because a char array is not guaranteed to be aligned for a double.
                std::memcpy(&value, buffer, sizeof(value));
                // A hundred nines is 1E100 less 1, a difference far below what a double resolves,
                // so both have the same nearest double.
                EXPECT_EQ(std::strtod((1 == c.m_key) ? longer.c_str() : "1E100", nullptr), value);
            }
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// SQL compares, orders, groups and aggregates decimals as numbers, every
// digit counted: values that differ only past DecimalColumnScale are
// different, 1.01 and 1.010 are one number.
TEST_F(DecimalValueEndToEndTest, SqlModeComparesAndAggregatesEveryDigit)
{
    ASSERT_NO_FATAL_FAILURE(FillStored());
    // Unless m_isOrdered is set, the expected values may be listed in any order. Only the first
    // result column is compared.
    struct Case
    {
        std::string m_query; // "#" is the table
        std::vector<std::string> m_expected;
        bool m_isOrdered;
    };
    // The value of key 1, written without an exponent because SQL takes a literal with one as
    // approximate.
    const std::string tiny = "0.000000000000000000000000000001";
    // 3.1415926536 is key 3 rounded to ten digits and must find nothing. The twelve rows hold
    // eleven distinct numbers because keys 8 and 9 are equal; the same pair is the one group with
    // a count above 1, and in ORDER BY it is settled by k. Results take the scale their operands
    // need: the sum of keys 3, 4 and 9 keeps the twenty fraction digits of key 3, and its square
    // has forty.
    const std::vector<Case> cases = {
        {"SELECT k FROM # WHERE d = 0", {"7"}, false},
        {"SELECT k FROM # WHERE d = " + tiny, {"1"}, false},
        {"SELECT k FROM # WHERE d = 1.01", {"8", "9"}, false},
        {"SELECT k FROM # WHERE d = 1.0100", {"8", "9"}, false},
        {"SELECT k FROM # WHERE d = 3.1415926536", {}, false},
        {"SELECT k FROM # WHERE d IN (" + tiny + ", 0.00000000004, 1.01)", {"1", "2", "8", "9"}, false},
        {"SELECT k FROM # WHERE d > 0 AND d < 0.0000000001", {"1", "2", "5"}, false},
        {"SELECT k FROM # WHERE d BETWEEN -0.0000000001 AND 0", {"6", "7"}, false},
        {"SELECT k FROM # WHERE d <> 0 AND d < 0.00000000005", {"1", "2", "6", "10"}, false},
        {"SELECT k FROM # ORDER BY d, k", {"10", "6", "7", "1", "2", "5", "8", "9", "12", "3", "11", "4"}, true},
        {"SELECT COUNT(DISTINCT d) FROM #", {"11"}, false},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT d FROM #) AS x", {"11"}, false},
        {"SELECT COUNT(*) FROM # GROUP BY d HAVING COUNT(*) > 1", {"2"}, false},
        {"SELECT MAX(d) FROM # WHERE k IN (2, 5, 6)", {".00000000005"}, false},
        {"SELECT MIN(d) FROM # WHERE k IN (1, 2, 5)", {".000000000000000000000000000001"}, false},
        {"SELECT MAX(d) FROM #", {"12345.678901234567890123"}, false},
        {"SELECT SUM(d) FROM # WHERE k IN (1, 2, 5)", {".000000000090000000000000000001"}, false},
        {"SELECT SUM(d) FROM # WHERE k IN (3, 4, 9)", {"12349.83049388815768336146"}, false},
        // A cast gives its own scale, the described one too, rounding.
        {"SELECT CAST(d AS DECIMAL(38,10)) FROM # WHERE k = 3", {"3.1415926536"}, false},
        {"SELECT CAST(d AS DECIMAL(38,10)) FROM # WHERE k = 8", {"1.0100000000"}, false},
        {"SELECT CAST(d AS DECIMAL(38,12)) FROM # WHERE k = 3", {"3.141592653590"}, false},
        // Sums, differences and products are exact.
        {"SELECT d + 1 FROM # WHERE k = 1", {"1.000000000000000000000000000001"}, false},
        {"SELECT d - 12345 FROM # WHERE k = 4", {".678901234567890123"}, false},
        {"SELECT d * 2 FROM # WHERE k = 2", {".00000000008"}, false},
        {"SELECT d * d FROM # WHERE k = 3", {"9.8696044010893586188178821328931344231716"}, false},
    };
    for (int mode : {0, 2})
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        for (const Case& c : cases)
        {
            std::string query = c.m_query;
            // Replaces one "#", so a query must contain exactly one; without any, replace throws
            // std::out_of_range.
            query.replace(query.find('#'), 1, m_table);
            SCOPED_TRACE("QueryMode " + std::to_string(mode) + ": " + query);
            std::vector<std::string> read = Column(query);
            std::vector<std::string> expected = c.m_expected;
            // Row order is compared only where the query asks for one; otherwise both lists are
            // sorted the same way, as text.
            if (!c.m_isOrdered)
            {
                std::sort(read.begin(), read.end());
                std::sort(expected.begin(), expected.end());
            }
            EXPECT_EQ(expected, read);
        }
    }
}

// A cast to a smaller scale rounds half away from zero, from an exact, an
// approximate or a text value alike, column or literal; whole digits that
// do not fit are 22003. Expected values are exact decimal arithmetic.
TEST_F(DecimalValueEndToEndTest, CastToDecimalRoundsHalfAwayFromZeroFromEverySource)
{
    // The same value goes into an exact, an approximate and a text column, so one expected result
    // serves all three.
    ASSERT_NO_FATAL_FAILURE(
        CreateTable(TestTableName(), "(k int PRIMARY KEY, d decimal, f double, t text)"));
    struct Row
    {
        const char* m_value;
        const char* m_expected; // CAST (... AS DECIMAL(10,2)); "22003" for the error
    };
    // DECIMAL(10,2) has room for eight whole digits: 99999999.994 rounds down and fits, while
    // 99999999.995 would become 100000000.00 and is 22003. -0.004 rounds to a zero without a sign,
    // and a zero is written "0.00" where other values below one drop the leading 0, as in ".01".
    const Row rows[] = {
        {"2.679", "2.68"},          {"1.999", "2.00"},          {"-2.675", "-2.68"},
        {"2.674", "2.67"},          {"0.005", ".01"},           {"-0.004", "0.00"},
        {"-1.995", "-2.00"},        {"7", "7.00"},              {"99999999.994", "99999999.99"},
        {"99999999.995", "22003"},  {"-99999999.995", "22003"},
    };
    const std::string table = Table(TestTableName());
    for (size_t k = 0; k < sizeof(rows) / sizeof(rows[0]); ++k)
    {
        const std::string value = rows[k].m_value;
        // Unquoted for the decimal and double columns, quoted for the text column.
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, d, f, t) VALUES (" + std::to_string(k) + ", " +
                                    value + ", " + value + ", '" + value + "')"));
    }
    // The value, or the SQLSTATE of a failed execution, fetch or read.
    const auto castOf = [this](const std::string& query) -> std::string {
        char text[64] = {};
        SQLLEN length = 0;
        // Stops at the first call that fails, so the diagnostics left on the statement are those
        // of that call. The read must be plain SQL_SUCCESS: a truncation warning makes the result
        // a state, not a value.
        const bool read = SQL_SUCCEEDED(ExecDirect(query)) && SQL_SUCCEEDED(SQLFetch(m_statement)) &&
                          (SQL_SUCCESS == SQLGetData(m_statement, 1, SQL_C_CHAR, text, sizeof(text), &length));
        // The SQLSTATE is taken as the first five characters of the diagnostics. This has to
        // happen before SQLFreeStmt, which would clear them.
        const std::string result = read ? std::string(text) : StatementDiagnostics().substr(0, 5);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return result;
    };
    for (int mode : {0, 2})
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        for (size_t k = 0; k < sizeof(rows) / sizeof(rows[0]); ++k)
        {
            for (const char* column : {"d", "f", "t"})
            {
                const std::string query = "SELECT CAST(" + std::string(column) + " AS DECIMAL(10,2)) FROM " + table +
                                          " WHERE k = " + std::to_string(k);
                EXPECT_EQ(rows[k].m_expected, castOf(query)) << "QueryMode " << mode << ": " << query;
            }
        }
        // The same rounding for literals: plain ones are exact, those with E0 approximate, quoted
        // ones text. With DECIMAL(1,0), 0.5 becomes 1, but 9.5 becomes 10, which needs a second
        // whole digit, so 22003. In DECIMAL(4,2) 99.995 fails the same way, as 100.00. A value
        // with fewer digits is filled up, 2.5 to "2.50".
        const std::pair<const char*, const char*> literals[] = {
            {"CAST(2.679 AS DECIMAL(10,2))", "2.68"},
            {"CAST(-2.675 AS DECIMAL(10,2))", "-2.68"},
            {"CAST(1.999E0 AS DECIMAL(10,2))", "2.00"},
            {"CAST(-2.675E0 AS DECIMAL(10,2))", "-2.68"},
            {"CAST('1.999' AS DECIMAL(10,2))", "2.00"},
            {"CAST(0.5 AS DECIMAL(1,0))", "1"},
            {"CAST(-0.5 AS DECIMAL(1,0))", "-1"},
            {"CAST(99.994 AS DECIMAL(4,2))", "99.99"},
            {"CAST(99.995 AS DECIMAL(4,2))", "22003"},
            {"CAST(9.5 AS DECIMAL(1,0))", "22003"},
            {"CAST(2.5 AS DECIMAL(10,2))", "2.50"},
        };
        for (const auto& [cast, expected] : literals)
        {
            EXPECT_EQ(expected, castOf(std::string("SELECT ") + cast)) << "QueryMode " << mode << ": " << cast;
        }
    }
}

// Binds a parameter of text given as the SQL type (precision, scale).
void BindText(SQLHSTMT statement, SQLUSMALLINT number, const char* text, SQLSMALLINT sqlType, SQLULEN precision,
              SQLSMALLINT scale)
{
    // The statement keeps the pointer and reads the text at execution, so it must stay valid until
    // then. With no length pointer the text ends at its NUL.
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, precision, scale,
                                            const_cast<char*>(text), 0, nullptr));
}

// SQL writes a decimal with the scale the application gave it: another
// client finds a key by the value it wrote, and reads the same digits.
TEST_F(DecimalValueEndToEndTest, SqlModeWritesKeepTheScaleTheApplicationGave)
{
    m_table = Table(TestTableName());
    ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(k decimal PRIMARY KEY, v int, d decimal)"));
    ASSERT_NO_FATAL_FAILURE(ConnectMode(0));
    // Key 1.01 is written as a literal, with scale 2; the numeric record further down adds 1.010
    // as a separate key.
    ASSERT_NO_FATAL_FAILURE(
        Run("INSERT INTO " + m_table + " (k, v, d) VALUES (1.01, 1, 0.123456789012345)"));
    const std::string insert = "INSERT INTO " + m_table + " (k, v, d) VALUES (?, ?, ?)";
    // All three values are bound as text. The precision and scale of the key and of d are declared
    // per row, while v is always declared an integer.
    struct Written
    {
        const char* m_key;
        SQLSMALLINT m_keyType;
        SQLULEN m_keyPrecision;
        SQLSMALLINT m_keyScale;
        const char* m_value;
        const char* m_d;
        SQLULEN m_dPrecision;
        SQLSMALLINT m_dScale;
    };
    // Each declared scale equals the number of fraction digits in its text, so nothing is rounded
    // and the trailing zeros of 2.50, -7.000 and 1.010 must survive.
    const Written written[] = {
        {"0.123456789012345", SQL_DECIMAL, 38, 15, "2", "1.010", 10, 3},
        {"2.50", SQL_DECIMAL, 38, 2, "3", "0.00000000004", 38, 11},
        {"-7.000", SQL_NUMERIC, 4, 3, "4", "12345.678901234567890123", 38, 18},
    };
    for (const Written& w : written)
    {
        ASSERT_NO_FATAL_FAILURE(BindText(m_statement, 1, w.m_key, w.m_keyType, w.m_keyPrecision, w.m_keyScale));
        ASSERT_NO_FATAL_FAILURE(BindText(m_statement, 2, w.m_value, SQL_INTEGER, 10, 0));
        ASSERT_NO_FATAL_FAILURE(BindText(m_statement, 3, w.m_d, SQL_DECIMAL, w.m_dPrecision, w.m_dScale));
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(insert))) << w.m_key << "\n" << StatementDiagnostics();
        SQLFreeStmt(m_statement, SQL_CLOSE);
        // Clears all three bindings so that the next row, or the numeric record after the loop,
        // starts from none.
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    }
    // An application's numeric record with its descriptor's scale, 3: 1.010
    // is a key of its own beside 1.01.
    SQL_NUMERIC_STRUCT numeric;
    std::memset(&numeric, 0, sizeof(numeric));
    numeric.precision = 10;
    numeric.scale = 3;
    numeric.sign = 1;
    // Lowest byte first: 1010 is 3 * 256 + 242, so the bytes are 242 and 3, and with scale 3 the
    // value is 1.010.
    numeric.val[0] = 1010 % 256;
    numeric.val[1] = 1010 / 256;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, 10, 3,
                                            &numeric, sizeof(numeric), nullptr));
    // The record's scale is taken from this descriptor and not from the SQLBindParameter
    // arguments. The data pointer is set after precision and scale because changing those unbinds
    // the parameter.
    SQLHDESC apd = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_APP_PARAM_DESC, &apd, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(apd, 1, SQL_DESC_PRECISION, reinterpret_cast<SQLPOINTER>(10), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(apd, 1, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(3), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(apd, 1, SQL_DESC_DATA_PTR, &numeric, 0));
    ASSERT_NO_FATAL_FAILURE(BindText(m_statement, 2, "5", SQL_INTEGER, 10, 0));
    ASSERT_NO_FATAL_FAILURE(BindText(m_statement, 3, "-1.5", SQL_DECIMAL, 38, 1));
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(insert))) << StatementDiagnostics();
    SQLFreeStmt(m_statement, SQL_CLOSE);
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    // In SQL 2.5 equals the stored 2.50, so the existing row must be changed. Cassandra's own
    // UPDATE creates a missing row, so a key passed on as 2.5 would add a sixth row beside 2.50
    // and break the comparison below.
    ASSERT_NO_FATAL_FAILURE(
        Run("UPDATE " + m_table + " SET d = 0.000000000000000000000000000001 WHERE k = 2.5"));
    // The results are read back over a CQL_DSN connection, separate from the SQL one that wrote
    // them.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    // Columns are k, v and d. The row of key 2.50 holds the value from the UPDATE, not the
    // 0.00000000004 it was inserted with.
    const TextRows expected = {{"1.01", "1", ".123456789012345"},
                               {".123456789012345", "2", "1.010"},
                               {"2.50", "3", ".000000000000000000000000000001"},
                               {"-7.000", "4", "12345.678901234567890123"},
                               {"1.010", "5", "-1.5"}};
    EXPECT_EQ(Sorted(expected), Sorted(Query("SELECT k, v, d FROM " + m_table)));
    // Cassandra finds a key by its serialized value, scale included.
    const std::pair<const char*, const char*> keys[] = {
        {"1.01", "1"}, {"0.123456789012345", "2"}, {"2.50", "3"}, {"-7.000", "4"}, {"1.010", "5"}};
    for (const auto& [key, value] : keys)
    {
        // The key goes into the query exactly as spelled, and exactly one row must come back: 1.01
        // finds 1 and 1.010 finds 5, never both.
        EXPECT_EQ(TextRows({{value}}), Query("SELECT v FROM " + m_table + " WHERE k = " + key)) << key;
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
