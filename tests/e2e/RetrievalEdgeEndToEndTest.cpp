// Edges of reading values through unixODBC and the driver library on the
// plain test node: 01004 on a column means only that the application's buffer
// was too small, and an empty value ends after one call, whatever the column
// type, the C type, the buffer and the query mode.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "h86_retrieval_edges";

// The connection keys of QueryMode 0, 1 and 2.
const char* const MODES[] = {"QueryMode=0;", "QueryMode=1;", "QueryMode=2;"};

class RetrievalEdgeEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    RetrievalEdgeEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Connects with the mode's keys; SQL_DSN serves every mode.
    void ConnectInMode(const char* mode) { ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode)); }

    // The value of column 1 of the fetched row read with SQLGetData into a
    // buffer of bufferLength bytes, piece after piece until SQL_NO_DATA
    // (at most 64 calls); each call's return and first SQLSTATE.
    std::string ReadPieces(SQLLEN bufferLength, std::vector<std::string>& calls)
    {
        std::string value;
        for (int call = 0; call < 64; ++call)
        {
            char buffer[64] = {};
            const CellRead read = GetCell(1, SQL_C_CHAR, buffer, bufferLength);
            calls.push_back(std::to_string(read.m_result) + read.m_state);
            if (!SQL_SUCCEEDED(read.m_result))
            {
                break;
            }
            value += buffer;
        }
        return value;
    }
};

// An explicit CAST cuts text to the target's length in characters: the
// value read is the whole cut value, with no 01004 while the buffer holds it
// (pyodbc reads 01004 as a short buffer and drops the last character).
// A buffer that is too small still gets 01004, and the pieces join to the
// cut value.
TEST_F(RetrievalEdgeEndToEndTest, CastToShorterTextIsNoTruncationOfTheColumn)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("cast_cut", "(k int PRIMARY KEY, tx text)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("cast_cut") + " (k, tx) VALUES (1, 'trail ')"));
    const struct
    {
        const char* m_item;
        const char* m_expected;
    } cases[] = {
        {"CAST('abcdef' AS VARCHAR(3))", "abc"}, {"CAST('abcdef' AS VARCHAR(1))", "a"},
        {"CAST('abcdef' AS CHAR(3))", "abc"},    {"CAST(tx AS CHAR(4))", "trai"},
        {"CAST(tx AS VARCHAR(5))", "trail"},     {"CAST(tx AS CHAR(8))", "trail   "},
    };
    for (const char* mode : {"QueryMode=0;", "QueryMode=2;"})
    {
        ASSERT_NO_FATAL_FAILURE(ConnectInMode(mode));
        for (const auto& c : cases)
        {
            const std::string sql = std::string("SELECT ") + c.m_item + " FROM " + Table("cast_cut");
            const std::string expectedLength = std::to_string(std::strlen(c.m_expected));

            // SQLGetData into a buffer that holds the value.
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << mode << sql << "\n" << StatementDiagnostics();
            ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << mode << sql << "\n" << StatementDiagnostics();
            char buffer[64] = {};
            const CellRead whole = GetCell(1, SQL_C_CHAR, buffer, sizeof(buffer));
            EXPECT_EQ(SQL_SUCCESS, whole.m_result) << mode << sql << " " << whole.m_state;
            EXPECT_EQ(std::string(c.m_expected), buffer) << mode << sql;
            EXPECT_EQ(static_cast<SQLLEN>(std::strlen(c.m_expected)), whole.m_indicator) << mode << sql;

            // A bound column.
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << mode << sql;
            char bound[64] = {};
            SQLLEN indicator = 0;
            ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_CHAR, bound, sizeof(bound), &indicator));
            EXPECT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << mode << sql << "\n" << StatementDiagnostics();
            EXPECT_EQ(std::string(c.m_expected), bound) << mode << sql;
            SQLFreeStmt(m_statement, SQL_UNBIND);

            // Pieces of two characters: 01004 for each full piece, then the
            // rest, then SQL_NO_DATA.
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << mode << sql;
            ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << mode << sql;
            std::vector<std::string> calls;
            EXPECT_EQ(std::string(c.m_expected), ReadPieces(3, calls)) << mode << sql;
            std::vector<std::string> expectedCalls;
            const size_t length = std::strlen(c.m_expected);
            for (size_t piece = 2; piece < length; piece += 2)
            {
                expectedCalls.push_back("101004");
            }
            expectedCalls.push_back("0");
            expectedCalls.push_back("100");
            EXPECT_EQ(expectedCalls, calls) << mode << sql;
        }
    }
}

// An empty value of every character and binary column type, read into
// SQL_C_BINARY, SQL_C_CHAR and SQL_C_WCHAR buffers of 0, 1 and 16 bytes in
// every query mode: SQLGetData answers SQL_SUCCESS with length 0, then
// SQL_NO_DATA; a bound column fetches with SQL_SUCCESS and length 0.
TEST_F(RetrievalEdgeEndToEndTest, EmptyValuesEndAfterOneCall)
{
    ASSERT_NO_FATAL_FAILURE(
        CreateTable("empty_values", "(k int PRIMARY KEY, a ascii, t text, v varchar, b blob)"));
    ASSERT_NO_FATAL_FAILURE(
        Run("INSERT INTO " + Table("empty_values") + " (k, a, t, v, b) VALUES (1, '', '', '', 0x)"));
    const char* const columns[] = {"a", "t", "v", "b"};
    const SQLSMALLINT cTypes[] = {SQL_C_BINARY, SQL_C_CHAR, SQL_C_WCHAR};
    const SQLLEN bufferLengths[] = {0, 1, 16};
    std::vector<std::string> failures;
    for (const char* mode : MODES)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectInMode(mode));
        for (const char* column : columns)
        {
            const std::string sql = std::string("SELECT ") + column + " FROM " + Table("empty_values") +
                                    " WHERE k = 1";
            for (const SQLSMALLINT cType : cTypes)
            {
                for (const SQLLEN bufferLength : bufferLengths)
                {
                    const std::string name = std::string(mode) + " " + column + " C type " +
                                             std::to_string(cType) + " buffer " +
                                             std::to_string(bufferLength);
                    unsigned char buffer[16] = {};
                    ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << name << "\n" << StatementDiagnostics();
                    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << name << "\n" << StatementDiagnostics();
                    const CellRead first = GetCell(1, cType, buffer, bufferLength);
                    const CellRead second = GetCell(1, cType, buffer, bufferLength);
                    const std::string got = std::to_string(first.m_result) + first.m_state + "/" +
                                            std::to_string(first.m_indicator) + " then " +
                                            std::to_string(second.m_result) + second.m_state;
                    if ("0/0 then 100" != got)
                    {
                        failures.push_back("get data " + name + ": " + got);
                    }

                    ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << name;
                    SQLLEN indicator = -7;
                    ASSERT_EQ(SQL_SUCCESS,
                              SQLBindCol(m_statement, 1, cType, buffer, bufferLength, &indicator));
                    const SQLRETURN fetched = SQLFetch(m_statement);
                    if ((SQL_SUCCESS != fetched) || (0 != indicator))
                    {
                        failures.push_back("bound " + name + ": " + std::to_string(fetched) + "/" +
                                           std::to_string(indicator) + " " + StatementDiagnostics());
                    }
                    SQLFreeStmt(m_statement, SQL_UNBIND);
                }
            }
        }
    }
    EXPECT_EQ(std::vector<std::string>(), failures);
}

// A blob read as hexadecimal text: every SQLGetData piece fills the buffer
// less its terminator, one digit when that is all it holds, so a loop until
// SQL_NO_DATA ends and joins to the whole text; each cut piece answers 01004
// with the length of the text still to come. A buffer with room for the
// terminator only is a length query: 01004 with the length, nothing taken. A
// bound column takes the text's first digits that fit, 01004, the whole length.
TEST_F(RetrievalEdgeEndToEndTest, BlobAsHexTextFillsEveryBuffer)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("hex_pieces", "(k int PRIMARY KEY, b blob)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("hex_pieces") + " (k, b) VALUES (1, 0x01ab00ff)"));
    const std::string hex = "01AB00FF";
    const std::string sql = "SELECT b FROM " + Table("hex_pieces") + " WHERE k = 1";
    // The characters of a buffer up to its terminator (wide ones by their low byte).
    const auto textOf = [](const unsigned char* buffer, SQLLEN unit) {
        std::string text;
        for (size_t i = 0; (i + 1 < 32) && ((0 != buffer[i]) || ((2 == unit) && (0 != buffer[i + 1]))); i += unit)
        {
            text += static_cast<char>(buffer[i]);
        }
        return text;
    };
    const struct
    {
        SQLSMALLINT m_cType;
        SQLLEN m_bufferLength;
    } cases[] = {
        {SQL_C_CHAR, 1}, {SQL_C_CHAR, 2},  {SQL_C_CHAR, 3},  {SQL_C_CHAR, 4},  {SQL_C_CHAR, 9},
        {SQL_C_WCHAR, 2}, {SQL_C_WCHAR, 3}, {SQL_C_WCHAR, 4}, {SQL_C_WCHAR, 5}, {SQL_C_WCHAR, 8},
        {SQL_C_WCHAR, 18},
    };
    std::vector<std::string> failures;
    for (const char* mode : MODES)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectInMode(mode));
        for (const auto& c : cases)
        {
            const SQLLEN unit = (SQL_C_WCHAR == c.m_cType) ? 2 : 1;
            const SQLLEN room = std::max<SQLLEN>(0, c.m_bufferLength / unit - 1);
            const std::string name = std::string(mode) + " C type " + std::to_string(c.m_cType) + " buffer " +
                                     std::to_string(c.m_bufferLength) + ": ";
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << name << StatementDiagnostics();
            ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << name << StatementDiagnostics();
            std::string read;
            std::string calls;
            SQLLEN left = static_cast<SQLLEN>(hex.size());
            SQLLEN pieceRoom = room;
            for (int call = 0; call < 3 + static_cast<int>(hex.size()); ++call)
            {
                unsigned char buffer[32];
                std::memset(buffer, 0x7E, sizeof(buffer));
                const CellRead piece = GetCell(1, c.m_cType, buffer, c.m_bufferLength);
                if (SQL_NO_DATA == piece.m_result)
                {
                    calls += "end";
                    break;
                }
                const std::string text = textOf(buffer, unit);
                const bool cut = left > pieceRoom;
                const std::string expected = cut ? "1 01004" : "0 ";
                const std::string got = std::to_string(piece.m_result) + " " + piece.m_state;
                if ((expected != got) || (left * unit != piece.m_indicator) ||
                    (text != hex.substr(hex.size() - left, std::min(left, pieceRoom))))
                {
                    failures.push_back(name + "call " + std::to_string(call) + " " + got + " indicator " +
                                       std::to_string(piece.m_indicator) + " text '" + text + "'");
                    break;
                }
                read += text;
                left -= static_cast<SQLLEN>(text.size());
                if (0 == pieceRoom)
                {
                    // A length query twice takes nothing; a buffer that holds it ends the value.
                    const CellRead again = GetCell(1, c.m_cType, buffer, c.m_bufferLength);
                    const CellRead whole = GetCell(1, c.m_cType, buffer, sizeof(buffer));
                    read = textOf(buffer, unit);
                    if ((SQL_SUCCESS_WITH_INFO != again.m_result) || (left * unit != again.m_indicator) ||
                        (SQL_SUCCESS != whole.m_result))
                    {
                        failures.push_back(name + "length query taken: " + std::to_string(again.m_result) + "/" +
                                           std::to_string(again.m_indicator) + " then " +
                                           std::to_string(whole.m_result));
                    }
                    left = 0;
                    pieceRoom = static_cast<SQLLEN>(hex.size());
                }
            }
            if ((hex != read) || (calls != "end"))
            {
                failures.push_back(name + "read '" + read + "' " + calls);
            }

            ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << name;
            unsigned char bound[32];
            std::memset(bound, 0x7E, sizeof(bound));
            SQLLEN indicator = -7;
            ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, c.m_cType, bound, c.m_bufferLength, &indicator));
            const SQLRETURN fetched = SQLFetch(m_statement);
            const std::string boundText = textOf(bound, unit);
            const SQLRETURN expectedFetch =
                (room < static_cast<SQLLEN>(hex.size())) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
            if ((expectedFetch != fetched) || (static_cast<SQLLEN>(hex.size()) * unit != indicator) ||
                (hex.substr(0, room) != boundText))
            {
                failures.push_back(name + "bound " + std::to_string(fetched) + "/" + std::to_string(indicator) +
                                   " '" + boundText + "' " + StatementDiagnostics());
            }
            SQLFreeStmt(m_statement, SQL_UNBIND);
        }
    }
    EXPECT_EQ(std::vector<std::string>(), failures);
}

// An application that takes every piece answering 01004 as full (PDO_ODBC
// copies 255 bytes of each 256-byte piece, as GetText does) reads a long
// blob's hex text whole.
TEST_F(RetrievalEdgeEndToEndTest, BlobAsHexTextReadsWholeByFullPieces)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("hex_full_pieces", "(k int PRIMARY KEY, b blob)"));
    std::string literal = "0x";
    for (int i = 0; i < 300; ++i)
    {
        static const char digits[] = "0123456789ABCDEF";
        literal += digits[(i * 7) % 16];
        literal += digits[i % 16];
    }
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("hex_full_pieces") + " (k, b) VALUES (1, " + literal + ")"));
    for (const char* mode : MODES)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectInMode(mode));
        EXPECT_EQ(TextRows({{literal.substr(2)}}), Query("SELECT b FROM " + Table("hex_full_pieces"))) << mode;
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
