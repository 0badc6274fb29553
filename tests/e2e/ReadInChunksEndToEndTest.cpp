// Values read with SQLGetData in pieces, with every buffer size from one byte
// up, against one whole read of the same value in the same run: decimals and
// varints (short, long, at the ends of the exponents), collections, user
// types and tuples, as SQL_C_CHAR and SQL_C_WCHAR, in SQL and CQL mode. The
// pieces join to exactly the whole value; each piece fills the buffer less
// its terminator and reports the bytes still to come. A number whose text is
// longer than its column's display size (a varint of more than 72 digits, a
// decimal of more than 8264 characters) is 22003 for any buffer.

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/LongDecimalDigits.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "orvel_read_in_pieces";

// One value of the table: its key, column, CQL literal, and the text a read
// gives (empty: the whole read is the only oracle), or the SQLSTATE every
// read of it fails with.
struct PieceCase
{
    int m_key;
    const char* m_column;
    std::string m_literal;
    std::string m_text;
    const char* m_state;
};

std::string Repeated(const std::string& item, int count, const std::string& separator)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += (0 == i ? "" : separator) + item;
    }
    return text;
}

std::string IntegerList(int count, bool isMap)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += (0 == i ? "" : ", ") + std::to_string(i * 7919 - 40000) +
                (isMap ? ": " + std::to_string(-i) : std::string());
    }
    return (isMap ? "{" : "[") + text + (isMap ? "}" : "]");
}

const std::vector<PieceCase>& Cases()
{
    static const std::string MIXED = LongDigits(40) + "." + LongDigits(32);
    static const std::vector<PieceCase> cases = {
        {1, "d", "1.5", "1.5", ""},
        {2, "d", "-123456789012345678901234567890.123456789", "-123456789012345678901234567890.123456789",
         ""},
        {3, "d", "-" + MIXED, "-" + MIXED, ""},
        {4, "d", "0.000123", ".000123", ""},
        {5, "d", DecimalBlob(-1, 8000), "-." + std::string(7999, '0') + "1", ""},
        {6, "d", DecimalBlob(1, -8000), "1" + std::string(8000, '0'), ""},
        {7, "v", "12345", "12345", ""},
        {8, "v", "10000000000000000000000000000000000000007", "10000000000000000000000000000000000000007",
         ""},
        {9, "v", "-" + LongDigits(72), "-" + LongDigits(72), ""},
        {10, "v", LongDigits(300), "", "22003"},
        {11, "d", LongDigits(9000), "", "22003"},
        // More digits than an exact record holds, its text within the display size.
        {17, "d", "-" + LongDigits(50) + "." + LongDigits(50), "-" + LongDigits(50) + "." + LongDigits(50),
         ""},
        {18, "d", DecimalBlob(-15, -8999), "-1.5E+9000", ""},
        {12, "l", IntegerList(1500, false), "", ""},
        {13, "m", IntegerList(700, true), "", ""},
        {14, "s",
         "{'a', '\xC3\xA9t\xC3\xA9', '\xE6\x97\xA5\xE6\x9C\xAC', '\xF0\x9F\x98\x80x', '\xE2\x82\xAC"
         "abc'}",
         "", ""},
        {15, "u", "{a: 1, b: '\xC3\xBCn\xC3\xAF\xF0\x9F\x98\x80', c: 1.25}", "", ""},
        {16, "t",
         "(7, '\xE2\x82\xAC"
         "uro " +
             Repeated("x", 300, "") + "', -0.5)",
         "", ""},
    };
    return cases;
}

// Buffer sizes in bytes: each one up to a few hundred (for a value of
// thousands of bytes, each one up to 40, then every seventh: tens of
// thousands of pieces already), then a spread.
std::vector<SQLLEN> BufferSizes(size_t valueBytes)
{
    std::vector<SQLLEN> sizes;
    const SQLLEN step = (valueBytes > 4000) ? 7 : 1;
    for (SQLLEN size = 1; size <= 260; size += (size < 40) ? 1 : step)
    {
        sizes.push_back(size);
    }
    for (SQLLEN size : {331, 509, 512, 1000, 1024, 2047, 4096, 8191, 8192, 16003, 20000})
    {
        sizes.push_back(size);
    }
    return sizes;
}

class ReadInChunksEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    ReadInChunksEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // A table of each test's own: ctest runs the tests side by side.
    static std::string PiecesTable()
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return "pieces_" + std::to_string(std::hash<std::string>{}(test) % 1000000);
    }

    void Fill()
    {
        ASSERT_NO_FATAL_FAILURE(Run(std::string("CREATE TYPE IF NOT EXISTS ") + KEYSPACE +
                                    ".piece_udt (a int, b text, c decimal)"));
        ASSERT_NO_FATAL_FAILURE(CreateTable(PiecesTable(), "(k int PRIMARY KEY, d decimal, v varint, l list<int>, "
                                                      "m map<int, int>, s set<text>, u frozen<piece_udt>, "
                                                      "t frozen<tuple<int, text, decimal>>)"));
        for (const PieceCase& c : Cases())
        {
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table(PiecesTable()) + " (k, " + c.m_column +
                                        ") VALUES (" + std::to_string(c.m_key) + ", " + c.m_literal + ")"));
        }
    }

    // Executes the query of the case's column, once per read, and fetches.
    void SelectCopies(const PieceCase& c, size_t copies)
    {
        const std::string column = c.m_column;
        std::string list = Repeated(column, static_cast<int>(copies), ", ");
        const std::string query =
            "SELECT " + list + " FROM " + Table(PiecesTable()) + " WHERE k = " + std::to_string(c.m_key);
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << query << "\n" << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
    }

    // The column read in pieces into buffers of size bytes: the bytes joined
    // (each piece's code units less the terminator), or the failing state.
    // whole: the value's bytes, which each piece's indicator counts down.
    std::string ReadInPieces(SQLUSMALLINT column, SQLSMALLINT cType, SQLLEN size, const std::string& whole,
                             std::string& state)
    {
        const SQLLEN unit = (SQL_C_WCHAR == cType) ? sizeof(SQLWCHAR) : 1;
        const SQLLEN room = (size < unit) ? 0 : ((size - unit) / unit) * unit;
        std::vector<char> buffer(static_cast<size_t>(size) + 8, '\x7f');
        std::string joined;
        for (size_t call = 0; call <= whole.size() + 1; ++call)
        {
            const CellRead read = GetCell(column, cType, buffer.data(), size);
            if (!SQL_SUCCEEDED(read.m_result))
            {
                state = read.m_state;
                return joined;
            }
            const SQLLEN remaining =
                static_cast<SQLLEN>(whole.size() - std::min(whole.size(), joined.size()));
            if (SQL_SUCCESS == read.m_result)
            {
                EXPECT_EQ(remaining, read.m_indicator) << "call " << call;
                joined.append(buffer.data(), static_cast<size_t>(std::max<SQLLEN>(read.m_indicator, 0)));
                return joined;
            }
            EXPECT_EQ("01004", read.m_state) << "call " << call;
            EXPECT_TRUE((remaining == read.m_indicator) || (SQL_NO_TOTAL == read.m_indicator))
                << "call " << call << ": indicator " << read.m_indicator << ", " << remaining
                << " bytes to come";
            if (unit <= size)
            {
                EXPECT_EQ(std::string(static_cast<size_t>(unit), '\0'),
                          std::string(buffer.data() + room, static_cast<size_t>(unit)))
                    << "call " << call << ": the terminator ends the full buffer";
            }
            if (0 == room)
            {
                // No room but the terminator's: a length query.
                EXPECT_TRUE((static_cast<SQLLEN>(whole.size()) == read.m_indicator) ||
                            (SQL_NO_TOTAL == read.m_indicator));
                state = "length";
                return joined;
            }
            joined.append(buffer.data(), static_cast<size_t>(room));
        }
        ADD_FAILURE() << "more pieces than bytes";
        return joined;
    }

    // The whole value read in one buffer that holds it: its bytes, or the
    // failing state.
    std::string ReadWhole(SQLSMALLINT cType, std::string& state)
    {
        std::vector<char> buffer(1 << 20, '\x7f');
        const CellRead read = GetCell(1, cType, buffer.data(), static_cast<SQLLEN>(buffer.size()));
        state = read.m_state;
        if (SQL_SUCCESS != read.m_result)
        {
            return std::string();
        }
        return std::string(buffer.data(), static_cast<size_t>(read.m_indicator));
    }
};

std::string InEncoding(const std::string& ascii, SQLSMALLINT cType)
{
    if (SQL_C_CHAR == cType)
    {
        return ascii;
    }
    std::string wide;
    for (char c : ascii)
    {
        wide += c;
        wide += '\0';
    }
    return wide;
}

TEST_F(ReadInChunksEndToEndTest, PiecesOfEveryBufferSizeJoinToTheWholeValue)
{
    ASSERT_NO_FATAL_FAILURE(Fill());
    for (const char* dsn : {SQL_DSN, CQL_DSN})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(dsn));
        for (const PieceCase& c : Cases())
        {
            for (SQLSMALLINT cType : {SQL_C_CHAR, SQL_C_WCHAR})
            {
                SCOPED_TRACE(std::string(dsn) + ", key " + std::to_string(c.m_key) + ", C type " +
                             std::to_string(cType));
                ASSERT_NO_FATAL_FAILURE(SelectCopies(c, 1));
                std::string state;
                const std::string whole = ReadWhole(cType, state);
                if ('\0' != c.m_state[0])
                {
                    EXPECT_EQ(c.m_state, state) << StatementDiagnostics();
                }
                else
                {
                    ASSERT_EQ("", state) << StatementDiagnostics();
                    ASSERT_FALSE(whole.empty());
                    if (!c.m_text.empty())
                    {
                        EXPECT_EQ(InEncoding(c.m_text, cType), whole);
                    }
                }
                const std::vector<SQLLEN> sizes = BufferSizes(whole.size());
                ASSERT_NO_FATAL_FAILURE(SelectCopies(c, sizes.size()));
                int failures = 0;
                for (size_t i = 0; (i < sizes.size()) && (failures < 3); ++i)
                {
                    const SQLLEN size = sizes[i];
                    std::string pieceState;
                    const std::string joined =
                        ReadInPieces(static_cast<SQLUSMALLINT>(i + 1), cType, size, whole, pieceState);
                    const SQLLEN unit = (SQL_C_WCHAR == cType) ? sizeof(SQLWCHAR) : 1;
                    const bool ok = ('\0' != c.m_state[0])
                                        ? (c.m_state == pieceState)
                                        : ((size < 2 * unit) ? ("length" == pieceState)
                                                             : (pieceState.empty() && (joined == whole)));
                    if (!ok)
                    {
                        ++failures;
                        ADD_FAILURE() << "buffer of " << size << " bytes: state '" << pieceState << "', "
                                      << joined.size() << " of " << whole.size() << " bytes, starting '"
                                      << joined.substr(0, 40) << "'";
                    }
                }
            }
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// Clients that bind a number's column to text of the size its description
// gives: Node's odbc (precision + 2 bytes, SQLDescribeCol's column size) and
// DBD::ODBC (display size + 1). Every value within the driver's exact
// numbers fits, through expressions too; a value beyond them is 22003 for
// its row only, the other rows read.
TEST_F(ReadInChunksEndToEndTest, BuffersSizedByTheDescriptionHoldEveryValue)
{
    ASSERT_NO_FATAL_FAILURE(Fill());
    const std::string table = Table(PiecesTable());
    const struct
    {
        const char* m_column;
        const char* m_keys; // the beyond-range key last
        std::vector<std::string> m_queries;
    } columns[] = {
        {"v",
         "7, 8, 9, 10",
         {"SELECT k, v FROM # WHERE k IN (7, 8, 9, 10)",
          "SELECT k, COALESCE(v, 0) FROM # WHERE k IN (7, 8, 9, 10)",
          "SELECT k, CASE WHEN k > 0 THEN v END FROM # WHERE k IN (7, 8, 9, 10)",
          "SELECT k, x FROM (SELECT k, v AS x FROM # WHERE k IN (7, 8, 9, 10)) dt",
          "SELECT k, v FROM # WHERE k IN (7, 8) UNION ALL SELECT k, v FROM # WHERE k IN (9, 10)"}},
        {"d",
         "1, 2, 3, 4, 5, 6, 11",
         {"SELECT k, d FROM # WHERE k IN (1, 2, 3, 4, 5, 6, 11)",
          "SELECT k, COALESCE(d, 0) FROM # WHERE k IN (1, 2, 3, 4, 5, 6, 11)",
          "SELECT k, x FROM (SELECT k, d AS x FROM # WHERE k IN (1, 2, 3, 4, 5, 6, 11)) dt"}},
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    for (const auto& column : columns)
    {
        for (std::string query : column.m_queries)
        {
            for (size_t at = query.find('#'); std::string::npos != at; at = query.find('#'))
            {
                query.replace(at, 1, table);
            }
            for (const bool isNode : {true, false})
            {
                if (isNode && ('d' == column.m_column[0]))
                {
                    continue; // Node binds decimals the same way; their text is longer than 38 digits
                }
                SCOPED_TRACE(query + (isNode ? " (Node's binding)" : " (DBD::ODBC's binding)"));
                ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
                SQLULEN columnSize = 0;
                SQLSMALLINT type = 0;
                SQLSMALLINT digits = 0;
                SQLSMALLINT nullable = 0;
                ASSERT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, 2, nullptr, 0, nullptr, &type, &columnSize,
                                                      &digits, &nullable));
                SQLLEN displaySize = 0;
                ASSERT_EQ(SQL_SUCCESS, SQLColAttribute(m_statement, 2, SQL_DESC_DISPLAY_SIZE, nullptr, 0,
                                                       nullptr, &displaySize));
                const SQLLEN width = isNode ? static_cast<SQLLEN>(columnSize) + 2 : displaySize + 1;
                SQLINTEGER key = 0;
                SQLLEN keyIndicator = 0;
                std::vector<char> text(static_cast<size_t>(width), 0);
                SQLLEN textIndicator = 0;
                ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &key, 0, &keyIndicator));
                ASSERT_EQ(SQL_SUCCESS,
                          SQLBindCol(m_statement, 2, SQL_C_CHAR, text.data(), width, &textIndicator));
                std::vector<int> read;
                std::vector<int> failed;
                for (int row = 0; row < 20; ++row)
                {
                    key = 0;
                    const SQLRETURN result = SQLFetch(m_statement);
                    if (SQL_NO_DATA == result)
                    {
                        break;
                    }
                    if (SQL_SUCCESS != result)
                    {
                        SQLCHAR state[6] = {};
                        SQLINTEGER native = 0;
                        SQLSMALLINT length = 0;
                        SQLGetDiagRec(SQL_HANDLE_STMT, m_statement, 1, state, &native, nullptr, 0, &length);
                        EXPECT_EQ(SQL_ERROR, result);
                        EXPECT_EQ("22003", std::string(reinterpret_cast<char*>(state)))
                            << StatementDiagnostics();
                        failed.push_back(key);
                        continue;
                    }
                    const PieceCase& c = Cases()[static_cast<size_t>(key - 1)];
                    EXPECT_EQ(c.m_text, std::string(text.data())) << "key " << key;
                    read.push_back(key);
                }
                std::sort(read.begin(), read.end());
                std::string keys;
                for (int k : read)
                {
                    keys += std::to_string(k) + ", ";
                }
                keys += failed.empty() ? "none failed" : std::to_string(failed.front()) + " failed";
                const std::string all = column.m_keys;
                const size_t last = all.rfind(", ");
                EXPECT_EQ(all.substr(0, last + 2) + all.substr(last + 2) + " failed", keys);
                SQLFreeStmt(m_statement, SQL_CLOSE);
                SQLFreeStmt(m_statement, SQL_UNBIND);
            }
        }
    }
}

// A row of a rowset of several rows positioned by SQLSetPos reads a number's
// text in pieces as well, from the rowset's copy of the row.
TEST_F(ReadInChunksEndToEndTest, PositionedRowsOfARowsetReadInPieces)
{
    ASSERT_NO_FATAL_FAILURE(Fill());
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    ASSERT_EQ(SQL_SUCCESS,
              SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    SQLULEN fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT k, d FROM " + Table(PiecesTable()) + " WHERE k IN (2, 5, 6)")))
        << StatementDiagnostics();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement))) << StatementDiagnostics();
    ASSERT_EQ(3u, fetched);
    for (SQLULEN row = fetched; row >= 1; --row)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLSetPos(m_statement, row, SQL_POSITION, SQL_LOCK_NO_CHANGE))
            << StatementDiagnostics();
        SQLINTEGER key = 0;
        SQLLEN length = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_SLONG, &key, 0, &length))
            << StatementDiagnostics();
        std::string value;
        char piece[100];
        SQLRETURN result;
        while (SQL_SUCCEEDED(result = SQLGetData(m_statement, 2, SQL_C_CHAR, piece, sizeof(piece), &length)))
        {
            value += std::string(piece);
        }
        EXPECT_EQ(SQL_NO_DATA, result) << StatementDiagnostics();
        EXPECT_EQ(Cases()[static_cast<size_t>(key - 1)].m_text, value) << "key " << key;
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
