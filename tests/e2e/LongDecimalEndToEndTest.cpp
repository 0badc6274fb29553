// Decimals longer than the driver's exact numbers hold (more than about 72
// digits, or an exponent beyond 8191), written through CQL: a plain read
// gives them whole as text and converts them into the other C types as ODBC
// converts numbers, in every query mode; SQL that computes with them is out
// of range, naming the value.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/LongDecimalDigits.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// Checks long decimals by storing them as literal CQL text and comparing what comes back through
// the driver with expectations held here. The read, block fetch and short buffer tests take their
// rows from StoredValues, which pairs each literal with its text and SQLSTATEs. A test first
// creates and fills its table, which sets m_table, then connects once per query mode and runs its
// queries on the shared statement m_statement. A second fixture, derived from the first, adds an
// ordinary number and a NULL beside the long values, for queries that count, test or cast them.
const char* const KEYSPACE = "bigdec_ks";

// Eleven runs of 1 to 9 and a final 1. With no zero in it, a lost, rounded or padded digit shows
// in a text comparison.
const std::string HUNDRED = LongDigits(100);

// Stored through CQL: key, CQL literal, the driver's text of the value, the
// states of reads as SQL_C_SBIGINT, SQL_C_NUMERIC and SQL_C_BIT ("" for
// none), and whether SQL_C_DOUBLE is out of range.
struct Stored
{
    // Keys run from 1 in the order of the list, so a row's entry is at index key - 1; the block
    // fetch test relies on that.
    int m_key;
    std::string m_literal;
    // Also the source of the expected double, which the tests get by passing this text to strtod.
    std::string m_text;
    const char* m_bigintState;
    const char* m_numericState;
    const char* m_bitState;
    // Only overflow counts: -1.5E+9000 is beyond a double, while 1E-10000 is expected to read as
    // zero without an error.
    bool m_isDoubleOutOfRange;
};

const std::vector<Stored>& StoredValues()
{
    // Built on the first call, and the same list from then on, so references to its entries stay
    // valid. The DecimalBlob rows give value = unscaled × 10^-scale: -15 with scale -8999 is
    // -1.5E+9000, and -12345 with scale 9000 is -1.2345E-8996. That last value is cut to 0 as an
    // integer, but being negative it is out of range for SQL_C_BIT, hence its differing states.
    static const std::vector<Stored> values = {
        {1, HUNDRED, HUNDRED, "22003", "22003", "22003", false},
        {2, "-" + HUNDRED.substr(0, 50) + "." + HUNDRED.substr(50), "-" + HUNDRED.substr(0, 50) + "." +
         HUNDRED.substr(50), "22003", "22003", "22003", false},
        {3, "0." + HUNDRED, "." + HUNDRED, "01S07", "01S07", "01S07", false},
        {4, "1.5" + std::string(98, '0') + "1", "1.5" + std::string(98, '0') + "1", "01S07", "01S07", "01S07",
         false},
        // Exponents a record holds read as before, in plain notation.
        {5, DecimalBlob(1, -200), "1" + std::string(200, '0'), "22003", "22003", "22003", false},
        {6, DecimalBlob(1, 200), "." + std::string(199, '0') + "1", "01S07", "01S07", "01S07", false},
        // Beyond them the text is Cassandra's own scientific notation.
        {7, DecimalBlob(-15, -8999), "-1.5E+9000", "22003", "22003", "22003", true},
        {8, DecimalBlob(1, 10000), "1E-10000", "01S07", "01S07", "01S07", false},
        {9, DecimalBlob(-12345, 9000), "-1.2345E-8996", "01S07", "01S07", "22003", false},
    };
    return values;
}

// Tests of plain reads run in all three; those whose SQL computes, counts or casts use only 0 and
// 2.
const int QUERY_MODES[] = {0, 1, 2};

// Fixture for one table with an int key k and a number column d. SelectKey depends on both m_table
// and an open connection, so a test sets the table and calls ConnectMode before it.
class LongDecimalEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    LongDecimalEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Callers wrap this in ASSERT_NO_FATAL_FAILURE because a failed ASSERT returns only from the
    // function it stands in; without the wrapper the test would go on with a partly filled table.
    void FillStored()
    {
        // The test's name keeps the tables of different tests apart. Cutting it to 40 characters
        // makes at most 47 with the prefix, within Cassandra's limit of 48 for a table name.
        // CreateTable takes the bare name and the queries use what Table() returns, so both calls
        // must be given the same text.
        m_table = Table("bigdec_" + TestTableName().substr(0, 40));
        ASSERT_NO_FATAL_FAILURE(
            CreateTable("bigdec_" + TestTableName().substr(0, 40), "(k int PRIMARY KEY, d decimal)"));
        for (const Stored& stored : StoredValues())
        {
            // The literal is spliced in as text, so no C++ number type can round it on the way.
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, d) VALUES (" +
                                        std::to_string(stored.m_key) + ", " + stored.m_literal + ")"));
        }
    }

    // Called once per pass of a mode loop, after the table is filled; the stored rows are
    // therefore the same for every mode.
    void ConnectMode(int mode)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=" + std::to_string(mode) + ";"));
    }

    // Positions the statement on the row of the key.
    void SelectKey(int key)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT d FROM " + m_table + " WHERE k = " + std::to_string(key))))
            << StatementDiagnostics();
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement))) << StatementDiagnostics();
    }

    // The name as Table() gives it, ready for use in a query. Set by the fill methods or by the
    // test itself.
    std::string m_table;
};

TEST_F(LongDecimalEndToEndTest, ReadsAsTextAndConvertsIntoEveryCTypeInEveryMode)
{
    ASSERT_NO_FATAL_FAILURE(FillStored());
    for (int mode : QUERY_MODES)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        for (const Stored& stored : StoredValues())
        {
            SCOPED_TRACE("QueryMode " + std::to_string(mode) + ", key " + std::to_string(stored.m_key));
            ASSERT_NO_FATAL_FAILURE(SelectKey(stored.m_key));
            // Room for exactly the text and its terminator: 101 bytes for the 100 digits of key 1.
            // SQL_SUCCESS, not 01004, then shows that the exact size is enough.
            std::vector<char> text(stored.m_text.size() + 1, 'x');
            CellRead read = GetCell(1, SQL_C_CHAR, text.data(), static_cast<SQLLEN>(text.size()));
            EXPECT_EQ(SQL_SUCCESS, read.m_result) << StatementDiagnostics();
            EXPECT_EQ(static_cast<SQLLEN>(stored.m_text.size()), read.m_indicator);
            EXPECT_EQ(stored.m_text, std::string(text.data()));

            // The row is selected afresh before each read, so that every conversion starts on a
            // column nothing has been read from.
            ASSERT_NO_FATAL_FAILURE(SelectKey(stored.m_key));
            std::vector<SQLWCHAR> wide(stored.m_text.size() + 1, 0);
            // ODBC counts the buffer and the indicator of SQL_C_WCHAR in bytes, not characters,
            // hence the factor; the indicator leaves out the terminator.
            read = GetCell(1, SQL_C_WCHAR, wide.data(), static_cast<SQLLEN>(wide.size() * sizeof(SQLWCHAR)));
            EXPECT_EQ(SQL_SUCCESS, read.m_result) << StatementDiagnostics();
            EXPECT_EQ(static_cast<SQLLEN>(stored.m_text.size() * sizeof(SQLWCHAR)), read.m_indicator);
            // Each unit narrows to a char without loss because the texts are plain ASCII; the last
            // unit, the terminator, is left out.
            EXPECT_EQ(stored.m_text, std::string(wide.begin(), wide.end() - 1));

            ASSERT_NO_FATAL_FAILURE(SelectKey(stored.m_key));
            double value = 0;
            read = GetCell(1, SQL_C_DOUBLE, &value, sizeof(value));
            if (stored.m_isDoubleOutOfRange)
            {
                EXPECT_EQ("22003", read.m_state);
            }
            else
            {
                EXPECT_EQ(SQL_SUCCESS, read.m_result) << StatementDiagnostics();
                // An exact comparison: the driver must arrive at the same double as strtod does
                // from the full text, not merely at one close to it.
                EXPECT_EQ(std::strtod(stored.m_text.c_str(), nullptr), value);
            }

            const struct
            {
                SQLSMALLINT m_cType;
                const char* m_state;
            } others[] = {{SQL_C_SBIGINT, stored.m_bigintState},
                          {SQL_C_NUMERIC, stored.m_numericState},
                          {SQL_C_BIT, stored.m_bitState}};
            for (const auto& other : others)
            {
                SCOPED_TRACE("C type " + std::to_string(other.m_cType));
                ASSERT_NO_FATAL_FAILURE(SelectKey(stored.m_key));
                // One buffer serves all three types; the largest, SQL_NUMERIC_STRUCT, takes 19
                // bytes.
                unsigned char buffer[64] = {};
                read = GetCell(1, other.m_cType, buffer, sizeof(buffer));
                EXPECT_EQ(other.m_state, read.m_state) << StatementDiagnostics();
                // The states in the table are C strings, so == would compare addresses instead of
                // text.
                if (0 == std::strcmp("01S07", other.m_state))
                {
                    // Every such value lies between 0 and 2, its fraction cut.
                    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, read.m_result);
                    // Key 4 is 1.50…01 and is cut to 1. The other values that get here are
                    // fractions, cut toward zero: key 9, slightly below zero, gives 0 and not -1.
                    const int whole = (4 == stored.m_key) ? 1 : 0;
                    // SQL_C_NUMERIC matches neither branch; for it the state and the return code
                    // are what is checked.
                    if (SQL_C_SBIGINT == other.m_cType)
                    {
                        int64_t integer = -1;
                        // Copied rather than read through an int64_t pointer, since a byte array
                        // guarantees neither the alignment nor the type for that.
                        std::memcpy(&integer, buffer, sizeof(integer));
                        EXPECT_EQ(whole, integer);
                    }
                    else if (SQL_C_BIT == other.m_cType)
                    {
                        EXPECT_EQ(whole, buffer[0]);
                    }
                }
            }
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// Bound columns fetched in blocks (a row array) read such values as the
// row path does.
TEST_F(LongDecimalEndToEndTest, BlockFetchesReadTheValuesWhole)
{
    ASSERT_NO_FATAL_FAILURE(FillStored());
    // More than the nine stored rows, so a single SQLFetch brings them all and the count can be
    // compared with the list's size.
    constexpr SQLULEN ROWS = 20;
    // Longer than any expected text: the longest, keys 5 and 6, have 201 characters. It is also
    // the distance between the texts of two rows in the bound array.
    constexpr SQLLEN WIDTH = 512;
    for (int mode : QUERY_MODES)
    {
        SCOPED_TRACE("QueryMode " + std::to_string(mode));
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        std::vector<SQLINTEGER> keys(ROWS, 0);
        std::vector<char> texts(ROWS * WIDTH, 0);
        std::vector<double> doubles(ROWS, 0);
        std::vector<SQLLEN> keyLengths(ROWS, 0);
        std::vector<SQLLEN> textLengths(ROWS, 0);
        std::vector<SQLLEN> doubleLengths(ROWS, 0);
        std::vector<SQLUSMALLINT> statuses(ROWS, 0);
        SQLULEN fetched = 0;
        // The attribute's value itself travels in the pointer argument; it is not an address.
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                              reinterpret_cast<SQLPOINTER>(ROWS), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, statuses.data(), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, keys.data(), 0, keyLengths.data()));
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, texts.data(), WIDTH, textLengths.data()));
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 3, SQL_C_DOUBLE, doubles.data(), 0, doubleLengths.data()));
        // The decimal is selected twice because a bound column has one C type, and text and double
        // are both wanted from the same fetch. Without ORDER BY the rows come in no order to rely
        // on, so k is fetched to identify each.
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT k, d, d FROM " + m_table))) << StatementDiagnostics();
        const SQLRETURN result = SQLFetch(m_statement);
        // Kept now, because a later ODBC call on the statement would replace the diagnostics. The
        // fetch still counts as succeeded with one bad row among good ones: that row shows in its
        // status.
        const std::string diagnostics = StatementDiagnostics();
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << diagnostics;
        ASSERT_EQ(StoredValues().size(), fetched);
        for (SQLULEN row = 0; row < fetched; ++row)
        {
            const Stored& stored = StoredValues()[static_cast<size_t>(keys[row] - 1)];
            SCOPED_TRACE("key " + std::to_string(stored.m_key));
            // Only the double out of its range is an error row.
            EXPECT_EQ(stored.m_isDoubleOutOfRange ? SQL_ROW_ERROR : SQL_ROW_SUCCESS, statuses[row])
                << diagnostics;
            // Checked for the error row as well: a double out of range must not spoil the text
            // bound beside it.
            EXPECT_EQ(stored.m_text, std::string(&texts[row * WIDTH]));
            EXPECT_EQ(static_cast<SQLLEN>(stored.m_text.size()), textLengths[row]);
            if (!stored.m_isDoubleOutOfRange)
            {
                EXPECT_EQ(std::strtod(stored.m_text.c_str(), nullptr), doubles[row]);
            }
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        // The bound arrays and the status and count variables end with this pass of the loop, so
        // the statement must let go of all their addresses. The row array size returns to 1 for
        // single-row fetches.
        SQLFreeStmt(m_statement, SQL_UNBIND);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    }
}

// A varint's text longer than its display size (a sign and 72 digits) is
// 22003 as text, the nearest double as SQL_C_DOUBLE; a cast to text of a
// declared length gives its digits.
TEST_F(LongDecimalEndToEndTest, LongVarintsAreOutOfRangeAsText)
{
    m_table = Table("bigdec_varint");
    ASSERT_NO_FATAL_FAILURE(CreateTable("bigdec_varint", "(k int PRIMARY KEY, d varint)"));
    // 101 characters with the sign, well past the 73 that the display size allows.
    const std::string value = "-" + HUNDRED;
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, d) VALUES (1, " + value + ")"));
    for (int mode : QUERY_MODES)
    {
        SCOPED_TRACE("QueryMode " + std::to_string(mode));
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        ASSERT_NO_FATAL_FAILURE(SelectKey(1));
        // Large enough for the whole text and its terminator, so the expected 22003 cannot come
        // from a short buffer.
        char text[128] = {};
        CellRead read = GetCell(1, SQL_C_CHAR, text, sizeof(text));
        EXPECT_EQ(SQL_ERROR, read.m_result);
        EXPECT_EQ("22003", read.m_state) << StatementDiagnostics();
        ASSERT_NO_FATAL_FAILURE(SelectKey(1));
        double number = 0;
        read = GetCell(1, SQL_C_DOUBLE, &number, sizeof(number));
        EXPECT_EQ(SQL_SUCCESS, read.m_result) << StatementDiagnostics();
        EXPECT_EQ(std::strtod(value.c_str(), nullptr), number);
        if (1 != mode)
        {
            EXPECT_EQ((TextRows{{value}}), Query("SELECT CAST(d AS VARCHAR(200)) FROM " + m_table));
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// A buffer too short for the text: SQLGetData gives the text in pieces, each
// filling the buffer less its terminator with 01004 and the length still to
// come, as for every decimal.
TEST_F(LongDecimalEndToEndTest, ShortBuffersTakeTheTextInPieces)
{
    ASSERT_NO_FATAL_FAILURE(FillStored());
    const std::string negative = StoredValues()[1].m_text;
    const std::string fraction = StoredValues()[2].m_text;
    // Sizes are in characters, so narrow and wide cases read alike; the loop multiplies them by
    // the unit's width. With 60 units key 2 gives 59 characters and a terminator. Key 1 with 100
    // units is the edge: its 100 digits fit but the terminator does not, so 99 are written.
    const struct
    {
        int m_key;
        SQLSMALLINT m_cType;
        SQLLEN m_units; // of the buffer, the terminator's included
        const char* m_state;
        std::string m_written;
        // The whole text's length, not that of the piece, since this is the first read of the
        // column: 102 for key 2, made of a sign, 50 digits, a point and 50 digits.
        SQLLEN m_indicatorUnits;
    } cases[] = {
        {2, SQL_C_CHAR, 60, "01004", negative.substr(0, 59), static_cast<SQLLEN>(negative.size())},
        {2, SQL_C_CHAR, 40, "01004", negative.substr(0, 39), static_cast<SQLLEN>(negative.size())},
        {1, SQL_C_CHAR, 100, "01004", HUNDRED.substr(0, 99), 100},
        {3, SQL_C_CHAR, 11, "01004", fraction.substr(0, 10), static_cast<SQLLEN>(fraction.size())},
        {3, SQL_C_WCHAR, 11, "01004", fraction.substr(0, 10), static_cast<SQLLEN>(fraction.size())},
        {2, SQL_C_WCHAR, 53, "01004", negative.substr(0, 52), static_cast<SQLLEN>(negative.size())},
    };
    for (int mode : QUERY_MODES)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        for (const auto& c : cases)
        {
            SCOPED_TRACE("QueryMode " + std::to_string(mode) + ", key " + std::to_string(c.m_key) +
                         ", C type " + std::to_string(c.m_cType) + ", units " + std::to_string(c.m_units));
            ASSERT_NO_FATAL_FAILURE(SelectKey(c.m_key));
            const SQLLEN width = (SQL_C_WCHAR == c.m_cType) ? sizeof(SQLWCHAR) : 1;
            std::vector<unsigned char> buffer(static_cast<size_t>(c.m_units * width), 0);
            const CellRead read = GetCell(1, c.m_cType, buffer.data(), static_cast<SQLLEN>(buffer.size()));
            EXPECT_EQ(c.m_state, read.m_state) << StatementDiagnostics();
            if (0 != std::strcmp("01004", c.m_state))
            {
                EXPECT_EQ(SQL_ERROR, read.m_result);
                continue;
            }
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, read.m_result);
            EXPECT_EQ(c.m_indicatorUnits * width, read.m_indicator);
            std::string written;
            for (size_t i = 0; (i + static_cast<size_t>(width) <= buffer.size());
                 i += static_cast<size_t>(width))
            {
                // A wide unit is put together from two bytes, low byte first. The loop's condition
                // keeps the second byte inside the buffer, and the zero unit of the terminator
                // ends the text.
                const unsigned unit =
                    (1 == width) ? buffer[i] : static_cast<unsigned>(buffer[i] | (buffer[i + 1] << 8));
                if (0 == unit)
                {
                    break;
                }
                written.push_back(static_cast<char>(unit));
            }
            EXPECT_EQ(c.m_written, written);
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// Conditions, arithmetic, functions, aggregates, sorting, DISTINCT, grouping
// and casts need the number's value: 22003 naming it, in both SQL modes.
TEST_F(LongDecimalEndToEndTest, ComputingWithTheValueIsOutOfRangeNamingIt)
{
    m_table = Table("bigdec_computing");
    ASSERT_NO_FATAL_FAILURE(CreateTable("bigdec_computing", "(k int PRIMARY KEY, d decimal)"));
    // Key 2's value, negative and with a fraction. Its text doubles as the literal to insert and
    // as what the error message must contain.
    const std::string value = StoredValues()[1].m_text;
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, d) VALUES (1, " + value + ")"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, d) VALUES (2, 1.5)"));
    // Each query has one "#", which the loop replaces with the table's name.
    const std::string queries[] = {
        "SELECT k FROM # WHERE d > 0",
        "SELECT d + 1 FROM #",
        "SELECT SUM(d) FROM #",
        "SELECT AVG(d) FROM #",
        "SELECT k FROM # ORDER BY d",
        "SELECT DISTINCT d FROM #",
        "SELECT d, COUNT(*) FROM # GROUP BY d",
        "SELECT CAST(d AS DOUBLE) FROM #",
        "SELECT -d FROM #",
        "SELECT ROUND(d, 2) FROM #",
        "SELECT MAX(d) FROM #",
    };
    for (int mode : {0, 2})
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        // Taken by value, because the replacement changes the string and the next mode needs the
        // placeholder again.
        for (std::string query : queries)
        {
            query.replace(query.find('#'), 1, m_table);
            SCOPED_TRACE(query + " in QueryMode " + std::to_string(mode));
            SQLRETURN result = ExecDirect(query);
            SQLSMALLINT columns = 0;
            if (SQL_SUCCEEDED(result))
            {
                SQLNumResultCols(m_statement, &columns);
            }
            // The error may come from the execution, a fetch or the read of a cell, so rows and
            // columns are read until something fails. If nothing does, the loop ends with
            // SQL_NO_DATA and the check for SQL_ERROR below reports it.
            while (SQL_SUCCEEDED(result))
            {
                result = SQLFetch(m_statement);
                for (SQLUSMALLINT column = 1; SQL_SUCCEEDED(result) && (column <= columns); ++column)
                {
                    char buffer[512];
                    SQLLEN indicator = 0;
                    result = SQLGetData(m_statement, column, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
                }
            }
            EXPECT_EQ(SQL_ERROR, result);
            const std::string diagnostics = StatementDiagnostics();
            EXPECT_NE(std::string::npos, diagnostics.find("22003")) << diagnostics;
            // The complete text of 102 characters has to be in the message; a shortened or rounded
            // form would not be found.
            EXPECT_NE(std::string::npos, diagnostics.find(value)) << diagnostics;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// Rows of (k, g, d) for the queries that only carry or test such values: two
// too long for the exact numbers, an ordinary one and a NULL.
class LongDecimalCarriedEndToEndTest : public LongDecimalEndToEndTest
{
protected:
    void FillCarried()
    {
        // The prefix differs from FillStored's, and with 40 characters of the test's name it comes
        // to at most 48, just within Cassandra's limit.
        const std::string name = "bigdec2_" + TestTableName().substr(0, 40);
        m_table = Table(name);
        ASSERT_NO_FATAL_FAILURE(CreateTable(name, "(k int PRIMARY KEY, g int, d decimal)"));
        // Group 1 holds a long value and 1.5, group 2 a NULL and a long value, so a count per
        // group tells skipped NULLs from skipped long values.
        const std::string rows[] = {"1, 1, " + StoredValues()[1].m_literal, "2, 1, 1.5", "3, 2, NULL",
                                    "4, 2, " + HUNDRED};
        for (const std::string& row : rows)
        {
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_table + " (k, g, d) VALUES (" + row + ")"));
        }
    }

    // The query with "#" for the table: its rows, in order when sorted.
    TextRows Rows(std::string query, bool sorted)
    {
        query.replace(query.find('#'), 1, m_table);
        const TextRows rows = Query(query);
        // Sorting makes the comparison independent of the order in which rows arrive, for queries
        // without an ORDER BY.
        return sorted ? Sorted(rows) : rows;
    }

    // The SQLSTATE the query fails with at execution or at a read ("" when
    // it does not).
    std::string FailureState(std::string query)
    {
        query.replace(query.find('#'), 1, m_table);
        SQLRETURN result = ExecDirect(query);
        // The fetch runs only after a successful execution or read, and its result replaces the
        // earlier one, so whichever call fails leaves its code in result. Only the first column is
        // read.
        while (SQL_SUCCEEDED(result) && SQL_SUCCEEDED(result = SQLFetch(m_statement)))
        {
            char buffer[512];
            SQLLEN indicator = 0;
            result = SQLGetData(m_statement, 1, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
        }
        // Reading to the end leaves SQL_NO_DATA here, which means the query did not fail.
        if (SQL_ERROR != result)
        {
            return "";
        }
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Only the state is wanted, so no message buffer is passed. This must directly follow the
        // failed call, whose first record it reads.
        SQLGetDiagRec(SQL_HANDLE_STMT, m_statement, 1, state, &native, nullptr, 0, &length);
        return reinterpret_cast<char*>(state);
    }
};

// COUNT of the column and IS [NOT] NULL need only whether a cell is NULL.
TEST_F(LongDecimalCarriedEndToEndTest, CountsAndNullTestsAnswer)
{
    ASSERT_NO_FATAL_FAILURE(FillCarried());
    // Three of the four rows have a value in d: keys 1 and 2 in group 1 and key 4 in group 2. With
    // k > 1 as well, keys 2 and 4 remain, hence the count of 2.
    const struct
    {
        const char* m_query;
        bool m_sorted;
        TextRows m_rows;
    } cases[] = {
        {"SELECT COUNT(d) FROM #", false, {{"3"}}},
        {"SELECT g, COUNT(d) FROM # GROUP BY g", true, {{"1", "2"}, {"2", "1"}}},
        {"SELECT k FROM # WHERE d IS NULL", true, {{"3"}}},
        {"SELECT k FROM # WHERE d IS NOT NULL", true, {{"1"}, {"2"}, {"4"}}},
        {"SELECT COUNT(*) FROM # WHERE d IS NOT NULL AND k > 1", false, {{"2"}}},
    };
    for (int mode : {0, 2})
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.m_query) + " in QueryMode " + std::to_string(mode));
            EXPECT_EQ(c.m_rows, Rows(c.m_query, c.m_sorted));
        }
    }
}

// A cast to text gives the text a read as SQL_C_CHAR gives, fitted to the
// type as any number's text is: CHAR pads, a text too long fails as an
// ordinary decimal's does.
TEST_F(LongDecimalCarriedEndToEndTest, CastsToTextGiveTheExactText)
{
    ASSERT_NO_FATAL_FAILURE(FillCarried());
    const std::string negative = StoredValues()[1].m_text;
    // The long negative value has 102 characters, so CHAR(110) is expected to add 8 blanks, while
    // VARCHAR(200) adds none.
    const struct
    {
        std::string m_query;
        std::string m_text;
    } cases[] = {
        {"SELECT CAST(d AS VARCHAR(200)) FROM # WHERE k = 1", negative},
        {"SELECT CAST(d AS CHAR(110)) FROM # WHERE k = 1", negative + std::string(110 - negative.size(), ' ')},
        {"SELECT {fn CONVERT(d, SQL_VARCHAR)} FROM # WHERE k = 4", HUNDRED},
        {"SELECT {fn CONVERT(d, SQL_WVARCHAR)} FROM # WHERE k = 1", negative},
        {"SELECT CAST(d AS VARCHAR(200)) FROM # WHERE k = 2", "1.5"},
    };
    for (int mode : {0, 2})
    {
        ASSERT_NO_FATAL_FAILURE(ConnectMode(mode));
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_query + " in QueryMode " + std::to_string(mode));
            EXPECT_EQ(TextRows({{c.m_text}}), Rows(c.m_query, false));
        }
        // An ordinary decimal sets the standard: 1.5 needs three characters and is given two.
        const std::string ordinary = FailureState("SELECT CAST(d AS VARCHAR(2)) FROM # WHERE k = 2");
        EXPECT_EQ("22001", ordinary);
        // One character short of the 102 needed; the long value must fail with the very state the
        // ordinary one did.
        EXPECT_EQ(ordinary, FailureState("SELECT CAST(d AS VARCHAR(101)) FROM # WHERE k = 1"));
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
