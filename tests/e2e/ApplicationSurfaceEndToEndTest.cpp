// The driver as applications meet it through unixODBC in CQL mode: long
// values read in pieces, cancel, prepared queries, rowset positioning,
// catalog and information answers.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "orvel_e2e_surface";

class ApplicationSurfaceEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    ApplicationSurfaceEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}
};

// What ReadInPieces learned of one value. The bytes gathered before a failure stay in m_bytes, so
// a test can print them beside the reason.
struct PieceOutcome
{
    // Tells NULL from empty text, since both leave m_bytes empty.
    bool m_null = false;
    std::string m_bytes;
    // Empty while the rules hold; otherwise the first one broken, as reading stops there.
    std::string m_failure;
};

// Reads the column of the current row with SQLGetData pieces of bufferLength
// bytes; every 01004 piece must fill the buffer less its terminator, a known
// remaining length must be the true one, and the value ends in SQL_NO_DATA.
PieceOutcome ReadInPieces(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLLEN bufferLength,
                          size_t expectedSize)
{
    PieceOutcome outcome;
    // Text ends in a one-byte terminator, wide text in a two-byte one, and binary data in none.
    const SQLLEN terminator = (SQL_C_CHAR == cType) ? 1 : (SQL_C_WCHAR == cType) ? 2 : 0;
    SQLLEN full = bufferLength - terminator;
    if (SQL_C_WCHAR == cType)
    {
        // A wide piece holds whole two-byte units: a buffer of 7 less its terminator leaves 5
        // bytes, of which 4 can be filled.
        full -= full % 2;
    }
    // The filler makes a byte that was counted but not written show up as 7f in the result instead
    // of passing for a zero.
    std::vector<char> buffer(static_cast<size_t>(bufferLength) + 8, '\x7f');
    // An accepted 01004 piece brings at least one byte, so the calls are bounded. Three bytes
    // through a two-byte SQL_C_CHAR buffer take two 01004 pieces, one last piece and SQL_NO_DATA:
    // four calls of the seven allowed.
    for (size_t call = 0; call < expectedSize + 4; ++call)
    {
        SQLLEN indicator = 12345;
        const SQLRETURN result = SQLGetData(statement, column, cType, buffer.data(), bufferLength, &indicator);
        if (SQL_NO_DATA == result)
        {
            // Even an empty value must first answer success with length 0; SQL_NO_DATA straight
            // away would mean that the column had already been read.
            if (0 == call)
            {
                outcome.m_failure = "SQL_NO_DATA at the first call";
            }
            // A value that ended too early is not reported here; the caller finds it by comparing
            // m_bytes with the expected bytes.
            return outcome;
        }
        if (!SQL_SUCCEEDED(result))
        {
            outcome.m_failure = "error " + Diagnostics(SQL_HANDLE_STMT, statement);
            return outcome;
        }
        if (SQL_NULL_DATA == indicator)
        {
            // NULL counts as one whole piece, so the next call has to answer SQL_NO_DATA just as
            // it does after the last piece of a value.
            outcome.m_null = true;
            if (SQL_NO_DATA != SQLGetData(statement, column, cType, buffer.data(), bufferLength, &indicator))
            {
                outcome.m_failure = "NULL not followed by SQL_NO_DATA";
            }
            return outcome;
        }
        // The subtraction is unsigned; min keeps it from wrapping round to a huge number when more
        // bytes have arrived than were expected, and gives 0 instead.
        const SQLLEN remaining = static_cast<SQLLEN>(expectedSize - std::min(expectedSize, outcome.m_bytes.size()));
        if (SQL_SUCCESS == result)
        {
            // With plain success the indicator is the length of this last piece. A negative answer
            // such as SQL_NO_TOTAL fails here too, before it could be cast to a size for the
            // append.
            if (indicator != remaining)
            {
                outcome.m_failure = "last piece of " + std::to_string(indicator) + " bytes, " +
                                    std::to_string(remaining) + " remained";
                return outcome;
            }
            outcome.m_bytes.append(buffer.data(), static_cast<size_t>(indicator));
            // The loop goes round once more, because the end of the value is the SQL_NO_DATA that
            // follows it.
            continue;
        }
        // 01004: a full piece.
        if ((0 >= full) || (remaining <= full))
        {
            outcome.m_failure = "01004 with " + std::to_string(remaining) + " bytes left and room for " +
                                std::to_string(full);
            return outcome;
        }
        // The length reported is what was left before this call, not after it: 17 bytes read
        // through a four-byte SQL_C_CHAR buffer report 17, 14, 11, 8 and 5, then a last piece of
        // 2.
        if ((SQL_NO_TOTAL != indicator) && (indicator != remaining))
        {
            outcome.m_failure = "01004 reports " + std::to_string(indicator) + " bytes, " +
                                std::to_string(remaining) + " remained";
            return outcome;
        }
        // Binary data needs no conversion, so its remaining length has to be known; only the
        // character types may answer SQL_NO_TOTAL.
        if (SQL_C_BINARY == cType && SQL_NO_TOTAL == indicator)
        {
            outcome.m_failure = "binary piece without its remaining length";
            return outcome;
        }
        // A full piece may end inside a character: the two bytes of an e with acute arrive one by
        // one through a two-byte buffer. The pieces are therefore joined as bytes and not judged
        // as text one at a time.
        outcome.m_bytes.append(buffer.data(), static_cast<size_t>(full));
    }
    outcome.m_failure = "no end after " + std::to_string(expectedSize + 4) + " calls";
    return outcome;
}

// Lower-case hex of the first 64 bytes at most, which keeps the failure message of a 1 MiB value
// readable.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes.substr(0, 64))
    {
        // Where char is signed, a byte such as 0xC3 is negative and would index before the table;
        // the cast makes it 195, giving "c3".
        out += digits[(static_cast<unsigned char>(c) >> 4)];
        out += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

// Reads each stored value in each C type and buffer length, apart from the pairs skipped below. A
// row's key is the index of its value in the vector, and the key one past the last index is the
// NULL row.
TEST_F(ApplicationSurfaceEndToEndTest, LongValuesReadInPiecesReassembleToTheValue)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("pieces", "(k int PRIMARY KEY, v text)"));
    std::vector<std::string> values = {"abcdefghijklmnopq", ""};
    // Characters of two, three and four UTF-8 bytes; the last one also takes two UTF-16 units, so
    // a wide piece can end between them.
    for (const char* character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"})
    {
        // Moving the character along by one byte at a time makes the ends of the small buffers
        // fall before, inside and after it.
        for (size_t position = 0; position <= 9; ++position)
        {
            values.push_back(std::string(position, 'a') + character + "bb" + character + "cc");
        }
    }
    std::string large;
    // The repeated text is 12 bytes long and is added whole, so the value ends on a complete
    // character at 1,048,584 bytes, just over 1 MiB.
    while (large.size() < (1u << 20))
    {
        large += "x\xC3\xA9y\xE2\x82\xACz\xF0\x9F\x98\x80";
    }
    values.push_back(large);
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The values go into the statement unescaped, so one added to the list must not contain a
        // single quote.
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("pieces") + " (k, v) VALUES (" + std::to_string(i) +
                                    ", '" + values[i] + "')"));
    }
    const int nullKey = static_cast<int>(values.size());
    // Leaving v out of the insert is what makes it NULL.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("pieces") + " (k) VALUES (" + std::to_string(nullKey) + ")"));

    // The small lengths lie around the sizes of a character and its terminator. For wide text 4096
    // and 4097 both carry 4094 bytes, which tests the rounding down of an odd buffer.
    const SQLLEN lengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 4096, 4097};
    for (const SQLSMALLINT cType : {SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY})
    {
        for (const SQLLEN bufferLength : lengths)
        {
            // A character buffer without room for one code unit and its
            // terminator can only report the length.
            const SQLLEN least = (SQL_C_CHAR == cType) ? 2 : (SQL_C_WCHAR == cType) ? 4 : 1;
            for (int key = 0; key <= nullKey; ++key)
            {
                const bool isNull = (nullKey == key);
                const std::string value = isNull ? std::string() : values[static_cast<size_t>(key)];
                // Empty and NULL values are still read through such a buffer, because they have no
                // bytes to deliver.
                if ((bufferLength < least) && !value.empty())
                {
                    continue;
                }
                // Leaves out only the large value, as the others have at most 21 bytes; pieces of
                // a few bytes would need hundreds of thousands of calls for it.
                if ((value.size() > 100) && (bufferLength < 4096))
                {
                    continue;
                }
                const std::string expected = (SQL_C_WCHAR == cType) ? Utf16Bytes(value) : value;
                // The query runs afresh for each combination, since a column that has been read to
                // its end on a forward-only cursor gives no more data.
                ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT v FROM " + Table("pieces") + " WHERE k = " +
                                                     std::to_string(key))))
                    << StatementDiagnostics();
                ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
                const PieceOutcome outcome = ReadInPieces(m_statement, 1, cType, bufferLength, expected.size());
                const std::string where = "C type " + std::to_string(cType) + ", buffer " +
                                          std::to_string(bufferLength) + ", value " + std::to_string(key);
                EXPECT_EQ("", outcome.m_failure) << where;
                EXPECT_EQ(isNull, outcome.m_null) << where;
                // Compared inside EXPECT_TRUE so that a mismatch prints the shortened hex and not
                // both values in full.
                EXPECT_TRUE(expected == outcome.m_bytes)
                    << where << ": " << Hex(outcome.m_bytes) << " != " << Hex(expected) << " (" << outcome.m_bytes.size()
                    << " of " << expected.size() << " bytes)";
            }
        }
    }
    // A blob of 1 MiB in binary pieces.
    ASSERT_NO_FATAL_FAILURE(CreateTable("blobs", "(k int PRIMARY KEY, b blob)"));
    std::string blob(1u << 20, '\0');
    std::string literal = "0x";
    for (size_t i = 0; i < blob.size(); ++i)
    {
        // As 7 is odd, each run of 256 bytes holds all byte values once, zero and those above 0x7F
        // included.
        blob[i] = static_cast<char>((i * 7) & 0xFF);
    }
    // Hex cannot be used here because it stops after 64 bytes, and the literal needs the whole
    // blob.
    literal += [&blob]() {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (const char c : blob)
        {
            out += digits[(static_cast<unsigned char>(c) >> 4)];
            out += digits[static_cast<unsigned char>(c) & 0xF];
        }
        return out;
    }();
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("blobs") + " (k, b) VALUES (1, " + literal + ")"));
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT b FROM " + Table("blobs")))) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    // A binary piece uses the whole buffer, so this takes 255 pieces of 4097 bytes and a last one
    // of 3841.
    const PieceOutcome outcome = ReadInPieces(m_statement, 1, SQL_C_BINARY, 4097, blob.size());
    EXPECT_EQ("", outcome.m_failure);
    EXPECT_TRUE(blob == outcome.m_bytes);
}

// Two rows are stored and one is fetched, so the cursor is open with a row unread when SQLCancel
// comes. If it stayed open, the next execution would be refused with 24000, invalid cursor state.
TEST_F(ApplicationSurfaceEndToEndTest, CancelOfAnIdleOpenCursorClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("cancelled", "(k int PRIMARY KEY)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("cancelled") + " (k) VALUES (1)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("cancelled") + " (k) VALUES (2)"));
    const std::string select = "SELECT k FROM " + Table("cancelled");
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)))
        << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    EXPECT_TRUE(SQL_SUCCEEDED(SQLCancel(m_statement))) << StatementDiagnostics();
    // unixODBC has no cursor any more: the statement runs again at once.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)))
        << StatementDiagnostics();
    int rows = 0;
    while (SQL_SUCCESS == SQLFetch(m_statement))
    {
        ++rows;
    }
    // Both rows show that the new execution began at the start; going on with the old result would
    // have given only one.
    EXPECT_EQ(2, rows);
    // And so does a prepared one.
    SQLFreeStmt(m_statement, SQL_CLOSE);
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)) << StatementDiagnostics();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    EXPECT_TRUE(SQL_SUCCEEDED(SQLCancel(m_statement)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    EXPECT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
}

// The order of steps is the proof: the select is prepared while the table is empty and the row is
// written afterwards, so finding it at SQLExecute means that no rows were kept from the prepare.
TEST_F(ApplicationSurfaceEndToEndTest, PreparingASelectRunsNothingAndEveryExecutionReadsAfresh)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("prepared", "(k int PRIMARY KEY, v text)"));
    const std::string select = "SELECT k, v FROM " + Table("prepared");
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)) << StatementDiagnostics();
    // Described from the prepare answer.
    SQLSMALLINT columns = 0;
    // Asked before SQLExecute, so the answer cannot come from an executed result.
    ASSERT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
    ASSERT_EQ(2, columns);
    SQLCHAR name[32] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, 2, name, sizeof(name), &nameLength, &sqlType, nullptr,
                                          nullptr, nullptr));
    EXPECT_EQ(std::string("v"), reinterpret_cast<char*>(name));
    EXPECT_TRUE((SQL_WVARCHAR == sqlType) || (SQL_VARCHAR == sqlType) || (SQL_WLONGVARCHAR == sqlType)) << sqlType;

    // The insert needs a handle of its own, as executing it on m_statement would replace the
    // prepared select.
    SQLHSTMT writer = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &writer));
    const std::string insert = "INSERT INTO " + Table("prepared") + " (k, v) VALUES (1, 'one')";
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(writer, (SQLCHAR*)insert.c_str(), SQL_NTS)));
    SQLFreeHandle(SQL_HANDLE_STMT, writer);

    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    EXPECT_EQ((TextRows{{"1", "one"}}), FetchText());
    // The same preparation is executed again and has to give the row anew, not an exhausted
    // result.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    EXPECT_EQ((TextRows{{"1", "one"}}), FetchText());

    // Pages of a prepared statement: every row once, at every execution.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, "RowsPerPage=2;"));
    // Keys 2 to 7 join key 1 from before, so the seven rows fill three pages of two and leave one
    // row for a fourth.
    for (int k = 2; k <= 7; ++k)
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("prepared") + " (k, v) VALUES (" + std::to_string(k) +
                                    ", 'more')"));
    }
    // Prepared again because a prepared statement does not outlive the connection it was made on.
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS)) << StatementDiagnostics();
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        // The count would be lower if the last short page were lost, and higher if a page were
        // read twice.
        EXPECT_EQ(7u, FetchText().size());
    }

    // A prepared statement of no rows is described as such.
    const std::string empty = "SELECT k FROM " + Table("prepared") + " WHERE k = 50";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)empty.c_str(), SQL_NTS)) << StatementDiagnostics();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    EXPECT_EQ(TextRows(), FetchText());
}

// SQL_GD_BLOCK on the forward-only cursor: SQLSetPos(SQL_POSITION) picks a row
// of the fetched rowset and SQLGetData reads it.
TEST_F(ApplicationSurfaceEndToEndTest, GetDataReadsAnyRowOfARowsetPositionedBySetPos)
{
    // A bit mask. Without SQL_GD_BLOCK an application may not call SQLGetData on a rowset of more
    // than one row, so the rest of the test depends on it.
    SQLUINTEGER extensions = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof(extensions), nullptr));
    ASSERT_NE(0u, extensions & SQL_GD_BLOCK);
    ASSERT_NO_FATAL_FAILURE(CreateTable("rowsets", "(p int, k int, v text, PRIMARY KEY (p, k))"));
    for (int k = 1; k <= 5; ++k)
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("rowsets") + " (p, k, v) VALUES (0, " + std::to_string(k) +
                                    ", 'value " + std::to_string(k) + "')"));
    }
    // The attribute is an integer passed in the pointer itself, not the address of one. Five rows
    // thus come as rowsets of 3 and 2.
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    SQLULEN fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    for (const bool bindKey : {true, false})
    {
        SCOPED_TRACE(bindKey ? "key bound" : "nothing bound");
        SQLINTEGER keys[3] = {};
        SQLLEN keyIndicators[3] = {};
        // A binding left from the earlier round would point at arrays whose scope has ended, and
        // the next fetch would write there.
        SQLFreeStmt(m_statement, SQL_UNBIND);
        if (bindKey)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, keys, 0, keyIndicators));
        }
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT k, v FROM " + Table("rowsets") + " WHERE p = 0")))
            << StatementDiagnostics();
        std::vector<std::string> seen;
        SQLRETURN result;
        while (SQL_SUCCEEDED(result = SQLFetch(m_statement)))
        {
            // The first row is current after the fetch.
            char text[32] = {};
            SQLLEN length = 0;
            ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 2, SQL_C_CHAR, text, sizeof(text), &length))
                << StatementDiagnostics();
            // The rows seen so far give the number of the first row: none before the first rowset
            // gives "value 1", three before the second gives "value 4".
            EXPECT_EQ("value " + std::to_string(seen.size() + 1), std::string(text));
            // Backwards through the rowset.
            for (SQLULEN row = fetched; row >= 1; --row)
            {
                ASSERT_EQ(SQL_SUCCESS, SQLSetPos(m_statement, row, SQL_POSITION, SQL_LOCK_NO_CHANGE))
                    << StatementDiagnostics();
                SQLINTEGER key = 0;
                if (bindKey)
                {
                    // SQLSetPos counts rows from 1, the bound array from 0.
                    key = keys[row - 1];
                }
                else
                {
                    // Column 1 is read before column 2, because reading columns out of order would
                    // need a further extension, SQL_GD_ANY_ORDER.
                    ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_SLONG, &key, 0, &length))
                        << StatementDiagnostics();
                }
                // In pieces.
                std::string value;
                // Room for three characters and the terminator, so "value 1" arrives as "val", "ue
                // " and "1".
                char piece[4];
                // This reuses the result of the outer loop, which is harmless since the next
                // SQLFetch assigns it before the check after that loop.
                while (SQL_SUCCEEDED(result = SQLGetData(m_statement, 2, SQL_C_CHAR, piece, sizeof(piece), &length)))
                {
                    value += std::string(piece);
                }
                EXPECT_EQ(SQL_NO_DATA, result) << StatementDiagnostics();
                EXPECT_EQ("value " + std::to_string(key), value);
                // The values are collected in the order 3, 2, 1, 5, 4; only their number is used.
                seen.push_back(value);
            }
            // A row past the rowset.
            EXPECT_EQ(SQL_ERROR, SQLSetPos(m_statement, fetched + 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
        }
        EXPECT_EQ(SQL_NO_DATA, result) << StatementDiagnostics();
        EXPECT_EQ(5u, seen.size());
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    // The statement still holds the address of a local variable, which has to be withdrawn before
    // the variable goes out of scope.
    SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
}

// With every column bound (the block path where the result offers one),
// SQLSetPos(SQL_POSITION) still positions on any row of the fetched rowset,
// in both query modes.
TEST_F(ApplicationSurfaceEndToEndTest, SetPosPositionsWithinARowsetOfBoundColumns)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("boundrowsets", "(p int, k int, PRIMARY KEY (p, k))"));
    for (int k = 1; k <= 5; ++k)
    {
        ASSERT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + Table("boundrowsets") + " (p, k) VALUES (0, " + std::to_string(k) + ")"));
    }
    for (const char* dsn : {CQL_DSN, SQL_DSN})
    {
        SCOPED_TRACE(dsn);
        ASSERT_NO_FATAL_FAILURE(Connect(dsn));
        // Set again for each data source, since statement attributes do not carry over to a new
        // connection's statement.
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
        SQLULEN fetched = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
        SQLINTEGER partitions[3] = {};
        SQLINTEGER keys[3] = {};
        SQLLEN indicators[2][3] = {};
        // The buffer length is 0 because a C type of fixed size, such as SQL_C_SLONG, ignores it.
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, partitions, 0, indicators[0]));
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_SLONG, keys, 0, indicators[1]));
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT p, k FROM " + Table("boundrowsets") + " WHERE p = 0")))
            << StatementDiagnostics();
        std::vector<SQLULEN> rowsets;
        while (SQL_SUCCEEDED(SQLFetch(m_statement)))
        {
            rowsets.push_back(fetched);
            for (SQLULEN row = 1; row <= fetched; ++row)
            {
                EXPECT_EQ(SQL_SUCCESS, SQLSetPos(m_statement, row, SQL_POSITION, SQL_LOCK_NO_CHANGE))
                    << "row " << row << "\n"
                    << StatementDiagnostics();
            }
            // In the second rowset this is row 3, which lies within the array size but beyond the
            // 2 rows fetched, so the limit has to be the fetched count.
            EXPECT_EQ(SQL_ERROR, SQLSetPos(m_statement, fetched + 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
            EXPECT_EQ("HY107", StatementDiagnostics().substr(0, 5));
        }
        // Checks the split as well as the total: five rows in rowsets of three must come as 3 and
        // then 2.
        EXPECT_EQ((std::vector<SQLULEN>{3, 2}), rowsets);
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// Cursor attributes the driver cannot honour are substituted with 01S02,
// never refused; values ODBC does not define stay HY024.
TEST_F(ApplicationSurfaceEndToEndTest, UnsupportedCursorAttributeValuesAreSubstituted)
{
    // One request and the value that must be read back after it.
    struct AttributeCase
    {
        SQLINTEGER m_attribute;
        SQLULEN m_requested;
        SQLULEN m_inForce;
    };
    const AttributeCase cases[] = {
        {SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK, SQL_CONCUR_READ_ONLY},
        {SQL_ATTR_CONCURRENCY, SQL_CONCUR_ROWVER, SQL_CONCUR_READ_ONLY},
        {SQL_ATTR_CONCURRENCY, SQL_CONCUR_VALUES, SQL_CONCUR_READ_ONLY},
        {SQL_ATTR_CURSOR_SCROLLABLE, SQL_SCROLLABLE, SQL_NONSCROLLABLE},
        {SQL_ATTR_CURSOR_SENSITIVITY, SQL_SENSITIVE, SQL_UNSPECIFIED},
        {SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC, SQL_CURSOR_FORWARD_ONLY},
    };
    for (const AttributeCase& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.m_attribute) + "=" + std::to_string(row.m_requested));
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
                  SQLSetStmtAttr(m_statement, row.m_attribute, reinterpret_cast<SQLPOINTER>(row.m_requested), 0));
        EXPECT_EQ("01S02", StatementDiagnostics().substr(0, 5));
        // A start value that no case expects, so an attribute left unwritten fails the comparison.
        SQLULEN value = 12345;
        // The warning alone would not show which value was taken, so it is read back.
        EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, row.m_attribute, &value, sizeof(value), nullptr));
        EXPECT_EQ(row.m_inForce, value);
    }
    // 99 is no concurrency value of ODBC, so there is nothing to substitute and the call must
    // fail.
    EXPECT_EQ(SQL_ERROR, SQLSetStmtAttr(m_statement, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(99), 0));
    EXPECT_EQ("HY024", StatementDiagnostics().substr(0, 5));
    // The statement still runs.
    EXPECT_EQ((TextRows{{"1"}}), Query("SELECT count(*) FROM system.local"));
}

TEST_F(ApplicationSurfaceEndToEndTest, InformationAnswersNameTheSystemAndItsCursor)
{
    char name[64] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_DBMS_NAME, name, sizeof(name), &length));
    EXPECT_EQ(std::string("Cassandra"), name);
    SQLUINTEGER attributes = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, &attributes,
                                      sizeof(attributes), nullptr));
    // Compared for equality and not by mask, so that claiming a further ability, such as absolute
    // fetching, fails too. SQL_CA1_POS_POSITION and SQL_CA1_LOCK_NO_CHANGE stand for the two
    // arguments the SQLSetPos tests above pass.
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_CA1_NEXT | SQL_CA1_LOCK_NO_CHANGE | SQL_CA1_POS_POSITION), attributes);
}

TEST_F(ApplicationSurfaceEndToEndTest, ColumnDescriptionsOfNumbers)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("numbers", "(k int PRIMARY KEY, d decimal, b bigint, i int, v varint)"));
    // The table stays empty, so the descriptions have to come from the result's column types and
    // not from values.
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT d, b, i, v FROM " + Table("numbers")))) << StatementDiagnostics();
    struct DescriptionCase
    {
        SQLUSMALLINT m_column;
        SQLUSMALLINT m_field;
        SQLLEN m_value;
    };
    // All four number types are signed. The octet length is checked only for bigint and int, whose
    // sizes are fixed at 8 and 4 bytes; decimal and varint vary in length.
    const DescriptionCase cases[] = {
        {1, SQL_DESC_UNSIGNED, SQL_FALSE},   {2, SQL_DESC_UNSIGNED, SQL_FALSE},
        {3, SQL_DESC_UNSIGNED, SQL_FALSE},   {4, SQL_DESC_UNSIGNED, SQL_FALSE},
        {2, SQL_DESC_OCTET_LENGTH, 8},       {3, SQL_DESC_OCTET_LENGTH, 4},
    };
    for (const DescriptionCase& row : cases)
    {
        // Differs from each expected value, so a field the driver leaves unwritten is noticed.
        SQLLEN value = -12345;
        ASSERT_EQ(SQL_SUCCESS, SQLColAttribute(m_statement, row.m_column, row.m_field, nullptr, 0, nullptr, &value))
            << StatementDiagnostics();
        EXPECT_EQ(row.m_value, value) << "column " << row.m_column << ", field " << row.m_field;
    }
    SQLFreeStmt(m_statement, SQL_CLOSE);
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
