// Values delivered in pieces into character and binary buffers: the copy,
// transcoding and converting piece converters, over result columns and
// output parameters.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/DataWarningOrError.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/SqlDataSource.h"
#include "ODBC/ValueChunks.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/orvel_wstring.h"
#include "tests/DSI/TestDataStore/TestValueResult.h"
#include "tests/ODBC/RetrieverTestSupport.h"

using namespace Orvel::ODBC;
using namespace Orvel::ODBC::Test;
using namespace Orvel::Support;
using Orvel::DSI::Test::TestValueResult;

namespace {

struct Piece
{
    std::string m_bytes; // what the buffer holds, terminator excluded
    int64_t m_length;
    bool m_more;
};

// A value of a column type read into a buffer of a C type.
struct CellCase
{
    const char* m_name;
    int16_t m_sqlType;
    EncodingType m_encoding;
    std::string m_value;
    int16_t m_cType;
    int64_t m_bufferLength;
};

struct PieceCase : CellCase
{
    PieceCase(const char* name, int16_t sqlType, EncodingType encoding, std::string value, int16_t cType,
              int64_t bufferLength, std::vector<Piece> pieces)
        : CellCase{name, sqlType, encoding, std::move(value), cType, bufferLength}, m_pieces(std::move(pieces))
    {
    }

    std::vector<Piece> m_pieces;
};

std::string Utf16(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// One cell on its row and a piece retriever over it; with peeks the result
// also gives the cell whole without a holder (IResult::PeekData).
struct OneCell
{
    OneCell(int16_t sqlType, EncodingType encoding, std::optional<std::string> value, uint16_t number,
            bool reportTotals, bool peeks = false)
        : m_result({{sqlType, encoding}}, {{std::move(value)}}),
          m_diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u"")),
          m_retriever(MakeColumnSource(m_result, 0), &m_diagnostics, number, reportTotals)
    {
        if (peeks)
        {
            m_result.GivePeeks();
        }
        m_result.Move(Orvel::DSI::DIRECTION_NEXT, 0);
        m_retriever.Restart();
    }

    TestValueResult m_result;
    HandleDiagnostics m_diagnostics;
    PieceDataRetriever m_retriever;
};

const std::string TEN_BYTES("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10);

// Each piece is read into a fresh copy of the buffer; the bytes after the
// piece and its terminator must stay untouched. The same pieces come whether
// the result gives its cells whole (peeks) or only through holders.
TEST(PieceDataRetrieverTest, DeliversPiecesWithLengthsTruncationAndTheEnd)
{
    ASSERT_EQ(ENC_UTF8, orvel_wstring::GetAnsiEncoding());
    ASSERT_EQ(ENC_UTF16_LE, orvel_wstring::GetDriverManagerEncoding());
    const std::vector<PieceCase> cases = {
        {"ANSI text, copied",
         SQL_VARCHAR,
         ENC_UTF8,
         "abcdefghij",
         SQL_C_CHAR,
         8,
         {{"abcdefg", 10, true}, {"hij", 3, false}}},
        {"a piece fills the buffer, splitting a UTF-8 sequence",
         SQL_VARCHAR,
         ENC_UTF8,
         "abcde\xC3\xA9xyz",
         SQL_C_CHAR,
         7,
         {{"abcde\xC3", 10, true}, {"\xA9xyz", 4, false}}},
        {"a buffer of one byte gets only the terminator",
         SQL_VARCHAR,
         ENC_UTF8,
         "ab",
         SQL_C_CHAR,
         1,
         {{"", 2, true}}},
        {"empty text", SQL_VARCHAR, ENC_UTF8, "", SQL_C_CHAR, 4, {{"", 0, false}}},
        {"UTF-16 text, copied, odd buffer: whole code units",
         SQL_WVARCHAR,
         ENC_UTF16_LE,
         Utf16(u"abcde"),
         SQL_C_WCHAR,
         7,
         {{Utf16(u"ab"), 10, true}, {Utf16(u"cd"), 6, true}, {Utf16(u"e"), 2, false}}},
        {"a piece fills the buffer, splitting a surrogate pair",
         SQL_WVARCHAR,
         ENC_UTF16_LE,
         Utf16(u"a\U0001F600b"),
         SQL_C_WCHAR,
         6,
         {{Utf16(u"a\U0001F600").substr(0, 4), 8, true}, {Utf16(u"\U0001F600b").substr(2), 4, false}}},
        {"UTF-8 text into a wide buffer, transcoded",
         SQL_VARCHAR,
         ENC_UTF8,
         "abcdefghij",
         SQL_C_WCHAR,
         8,
         {{Utf16(u"abc"), 20, true},
          {Utf16(u"def"), 14, true},
          {Utf16(u"ghi"), 8, true},
          {Utf16(u"j"), 2, false}}},
        {"ASCII text that just fits a wide buffer, widened whole",
         SQL_VARCHAR,
         ENC_UTF8,
         "abc",
         SQL_C_WCHAR,
         8,
         {{Utf16(u"abc"), 6, false}}},
        {"ASCII text longer than sixteen bytes, widened whole",
         SQL_VARCHAR,
         ENC_UTF8,
         "abcdefghijklmnopqrstu",
         SQL_C_WCHAR,
         64,
         {{Utf16(u"abcdefghijklmnopqrstu"), 42, false}}},
        {"empty text into a wide buffer", SQL_VARCHAR, ENC_UTF8, "", SQL_C_WCHAR, 2, {{"", 0, false}}},
        {"transcoded into an odd buffer: whole code units",
         SQL_VARCHAR,
         ENC_UTF8,
         "a\xC3\xA9z",
         SQL_C_WCHAR,
         7,
         {{Utf16(u"a\u00E9"), 6, true}, {Utf16(u"z"), 2, false}}},
        {"UTF-16 text into an ANSI buffer, transcoded",
         SQL_WVARCHAR,
         ENC_UTF16_LE,
         Utf16(u"h\u00E9llo"),
         SQL_C_CHAR,
         4,
         {{"h\xC3\xA9", 6, true}, {"llo", 3, false}}},
        {"binary into binary",
         SQL_VARBINARY,
         ENC_UNSET,
         TEN_BYTES,
         SQL_C_BINARY,
         4,
         // The remaining length of binary data is known: reported, not SQL_NO_TOTAL.
         {{TEN_BYTES.substr(0, 4), 10, true},
          {TEN_BYTES.substr(4, 4), 6, true},
          {TEN_BYTES.substr(8), 2, false}}},
        {"binary as hexadecimal text: four bytes in nine",
         SQL_VARBINARY,
         ENC_UNSET,
         TEN_BYTES,
         SQL_C_CHAR,
         9,
         {{"00010203", 20, true}, {"04050607", 12, true}, {"0809", 4, false}}},
        {"binary as wide hexadecimal text, odd buffer",
         SQL_VARBINARY,
         ENC_UNSET,
         TEN_BYTES.substr(0, 3),
         SQL_C_WCHAR,
         11,
         {{Utf16(u"0001"), 12, true}, {Utf16(u"02"), 4, false}}},
        {"binary as hexadecimal text: a piece fills the buffer, splitting a byte",
         SQL_VARBINARY,
         ENC_UNSET,
         TEN_BYTES.substr(0, 3),
         SQL_C_CHAR,
         4,
         {{"000", 6, true}, {"102", 3, false}}},
        {"binary as hexadecimal text: one digit a piece",
         SQL_VARBINARY,
         ENC_UNSET,
         TEN_BYTES.substr(2, 2),
         SQL_C_CHAR,
         2,
         {{"0", 4, true}, {"2", 3, true}, {"0", 2, true}, {"3", 1, false}}},
        {"binary as wide hexadecimal text: one digit a piece",
         SQL_VARBINARY,
         ENC_UNSET,
         TEN_BYTES.substr(9, 1),
         SQL_C_WCHAR,
         5,
         {{Utf16(u"0"), 4, true}, {Utf16(u"9"), 2, false}}},
    };
    for (const bool peeks : {false, true})
        for (const PieceCase& testCase : cases)
        {
            SCOPED_TRACE(testCase.m_name);
            SCOPED_TRACE(peeks ? "peeks" : "holders");
            OneCell cell(testCase.m_sqlType, testCase.m_encoding, testCase.m_value, 1, false, peeks);
            PieceDataRetriever& retriever = cell.m_retriever;
            for (size_t index = 0; index < testCase.m_pieces.size(); ++index)
            {
                const Piece& expected = testCase.m_pieces[index];
                SCOPED_TRACE(index);
                ApplicationBuffer buffer(testCase.m_cType, testCase.m_bufferLength);
                retriever.SetTarget(&buffer.m_wrapper);
                cell.m_diagnostics.Clear();
                int64_t length = 12345;
                retriever.RetrieveNext(&length, &length, 1);
                EXPECT_EQ(expected.m_length, length);
                EXPECT_EQ(expected.m_more, retriever.GetPieceConverter()->HasMoreData());
                EXPECT_EQ(expected.m_more, cell.m_diagnostics.HasSqlState("01004"));
                EXPECT_EQ(expected.m_bytes, buffer.Written(expected.m_bytes.size()));
                EXPECT_TRUE(buffer.IsTerminatedAfter(expected.m_bytes.size(), testCase.m_cType));
            }
            // UTF-8 text into a wide buffer and binary data ask for the
            // whole cell first.
            const bool widens = (ENC_UTF8 == testCase.m_encoding) && (SQL_C_WCHAR == testCase.m_cType);
            const bool converts = (SQL_VARBINARY == testCase.m_sqlType);
            EXPECT_EQ(peeks && (widens || converts), 0 < cell.m_result.m_peekCount);
        }
}

// How PiecesRead reads: through holders only, or from whole cells the
// result gives (peeks), each read started by SetTarget, Restart and
// RetrieveNext or by RetrieveFirst as SQLGetData starts it.
enum class Reading
{
    HOLDERS,
    PEEKS,
    PEEKS_FIRST
};

// What reading a cell of the column type into buffers of the C type and
// length gives, piece after piece until the end, a raised outcome or six
// pieces; three times, as the next rows' values are read by the same
// retriever (whose converter is made by then), the last into a buffer two
// bytes longer.
std::string PiecesRead(int16_t sqlType, const std::optional<std::string>& value, int16_t cType,
                       int64_t bufferLength, Reading reading)
{
    const EncodingType encoding = (SQL_VARCHAR == sqlType) ? ENC_UTF8 : ENC_UNSET;
    OneCell cell(sqlType, encoding, value, 1, false, Reading::HOLDERS != reading);
    std::string log;
    for (int read = 0; read < 3; ++read)
    {
        const int64_t readLength = (2 == read) ? bufferLength + 2 : bufferLength;
        const bool first = (Reading::PEEKS_FIRST == reading);
        if (!first)
        {
            cell.m_retriever.Restart();
        }
        for (int piece = 0; piece < 6; ++piece)
        {
            ApplicationBuffer buffer(cType, readLength);
            cell.m_diagnostics.Clear();
            int64_t length = 12345;
            try
            {
                if (first && (0 == piece))
                {
                    cell.m_retriever.RetrieveFirst(&buffer.m_wrapper, &length);
                }
                else
                {
                    cell.m_retriever.SetTarget(&buffer.m_wrapper);
                    cell.m_retriever.RetrieveNext(&length, &length, 1);
                }
            }
            catch (const std::exception&)
            {
                return log + "raised";
            }
            catch (const ErrorException& error)
            {
                // A buffer too small for one piece is refused.
                return log + "raised " + error.GetMessageKey().ToUtf8String();
            }
            const bool more = cell.m_retriever.GetPieceConverter()->HasMoreData();
            log += buffer.Written(static_cast<size_t>(readLength) + 2) + "|" + std::to_string(length) + "|" +
                   std::to_string(more) + std::to_string(cell.m_diagnostics.HasSqlState("01004")) +
                   std::to_string(buffer.m_wrapper.IsNull) + "\n";
            if (!more)
            {
                break;
            }
        }
        log += "next row\n";
    }
    return log;
}

// Whole cells the result gives without a holder go straight into the
// buffer, and what the whole copy cannot serve (cut, not ASCII, malformed,
// longer than a chunk) goes on through the holder: text widened, binary
// copied or as hexadecimal, text into a binary buffer, all with the same
// pieces, lengths, warnings and NULL marks as without peeks, whether a read
// starts with RetrieveFirst or not (its whole first road steps aside for
// SQL_C_DEFAULT, another buffer length and all the above).
TEST(PieceDataRetrieverTest, PeekedCellsReadAsThroughTheHolder)
{
    struct Road
    {
        int16_t m_sqlType;
        int16_t m_cType;
    };
    const Road roads[] = {{SQL_VARCHAR, SQL_C_WCHAR},   {SQL_VARBINARY, SQL_C_BINARY},
                          {SQL_VARBINARY, SQL_C_CHAR},  {SQL_VARCHAR, SQL_C_BINARY},
                          {SQL_VARBINARY, SQL_C_DEFAULT}};
    const std::optional<std::string> values[] = {std::string("abcdef"),
                                                 std::string("a\xC3\xA9z"),
                                                 std::string("ab\xFF\xFE" "cd"),
                                                 std::string("\xE2\x82"),
                                                 std::string("\xF0\x9F\x98\x80"),
                                                 std::string(""),
                                                 std::string(40, 'x'),
                                                 std::string(70000, 'q'),
                                                 std::nullopt};
    for (const Road& road : roads)
    {
        for (const std::optional<std::string>& value : values)
        {
            for (const int64_t bufferLength : {0, 1, 2, 3, 6, 7, 8, 13, 14, 16})
            {
                SCOPED_TRACE(road.m_cType);
                SCOPED_TRACE(value.value_or("NULL").substr(0, 8));
                SCOPED_TRACE(bufferLength);
                const auto read = [&](Reading reading) {
                    return PiecesRead(road.m_sqlType, value, road.m_cType, bufferLength, reading);
                };
                const std::string holders = read(Reading::HOLDERS);
                EXPECT_EQ(holders, read(Reading::PEEKS));
                EXPECT_EQ(holders, read(Reading::PEEKS_FIRST));
            }
        }
    }
}

// Bound columns and output parameters take one piece and report the whole
// length; a cut piece leaves as a warning of the row.
TEST(PieceDataRetrieverTest, BoundPieceReportsTheWholeLength)
{
    struct TotalCase : CellCase
    {
        TotalCase(const char* name, int16_t sqlType, EncodingType encoding, std::string value, int16_t cType,
                  int64_t bufferLength, int64_t total)
            : CellCase{name, sqlType, encoding, std::move(value), cType, bufferLength}, m_total(total)
        {
        }

        int64_t m_total;
    };
    const std::vector<TotalCase> cases = {
        {"copied", SQL_VARCHAR, ENC_UTF8, "abcdefghij", SQL_C_CHAR, 8, 10},
        {"transcoded", SQL_VARCHAR, ENC_UTF8, "a\xC3\xA9zzzzzzzz", SQL_C_WCHAR, 8, 20},
        {"binary", SQL_VARBINARY, ENC_UNSET, TEN_BYTES, SQL_C_BINARY, 4, 10},
        {"hexadecimal", SQL_VARBINARY, ENC_UNSET, TEN_BYTES, SQL_C_CHAR, 9, 20},
    };
    for (const TotalCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_name);
        OneCell cell(testCase.m_sqlType, testCase.m_encoding, testCase.m_value, 3, true);
        PieceDataRetriever& retriever = cell.m_retriever;
        ApplicationBuffer buffer(testCase.m_cType, testCase.m_bufferLength);
        retriever.SetTarget(&buffer.m_wrapper);
        int64_t length = 0;
        int64_t indicator = 99;
        EXPECT_TRUE(
            RaisesOutcome([&] { retriever.RetrieveBound(&length, &indicator, 7); }, DIAG_01004, false, 7, 3));
        EXPECT_EQ(testCase.m_total, length);
        EXPECT_EQ(0, indicator);
    }
}

// An empty value is one piece of length 0 whatever the column's encoding,
// the C type and the buffer (even one with no room for a terminator): no
// 01004 and nothing more to read, through SQLGetData's pieces and as a bound
// column.
TEST(PieceDataRetrieverTest, EmptyValueIsOnePieceOfLengthZero)
{
    const struct
    {
        int16_t m_sqlType;
        EncodingType m_encoding;
    } columns[] = {
        {SQL_VARCHAR, ENC_US_ASCII}, {SQL_VARCHAR, ENC_UTF8}, {SQL_WVARCHAR, ENC_UTF16_LE},
        {SQL_VARBINARY, ENC_UNSET},
    };
    for (const bool reportTotals : {false, true})
        for (const bool peeks : {false, true})
            for (const auto& column : columns)
                for (const int16_t cType : {SQL_C_BINARY, SQL_C_CHAR, SQL_C_WCHAR})
                    for (const int64_t bufferLength : {0, 1, 16})
                    {
                        SCOPED_TRACE(std::to_string(column.m_sqlType) + " encoding " +
                                     std::to_string(column.m_encoding) + " into " + std::to_string(cType) +
                                     " buffer " + std::to_string(bufferLength) + (peeks ? " peeks" : "") +
                                     (reportTotals ? " bound" : ""));
                        OneCell cell(column.m_sqlType, column.m_encoding, std::string(), 1, reportTotals,
                                     peeks);
                        ApplicationBuffer buffer(cType, bufferLength);
                        int64_t length = 12345;
                        if (reportTotals)
                        {
                            cell.m_retriever.SetTarget(&buffer.m_wrapper);
                            cell.m_retriever.Restart();
                            EXPECT_NO_THROW(cell.m_retriever.RetrieveBound(&length, &length, 1));
                        }
                        else
                        {
                            cell.m_retriever.RetrieveFirst(&buffer.m_wrapper, &length);
                        }
                        EXPECT_EQ(0, length);
                        EXPECT_FALSE(cell.m_retriever.GetPieceConverter()->HasMoreData());
                        EXPECT_FALSE(cell.m_diagnostics.HasSqlState("01004"));
                        EXPECT_FALSE(buffer.m_wrapper.IsNull);
                        // A terminator where it fits; nothing past the buffer.
                        const int64_t terminator =
                            (SQL_C_WCHAR == cType) ? 2 : ((SQL_C_CHAR == cType) ? 1 : 0);
                        EXPECT_TRUE(
                            buffer.IsTerminatedAfter(0, (terminator <= bufferLength) ? cType : SQL_C_BINARY));
                    }
}

TEST(PieceDataRetrieverTest, NullNeedsAnIndicator)
{
    for (const bool peeks : {false, true})
        for (int16_t cType : {SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY})
        {
            SCOPED_TRACE(cType);
            SCOPED_TRACE(peeks ? "peeks" : "holders");
            OneCell cell(SQL_VARCHAR, ENC_UTF8, std::nullopt, 2, false, peeks);
            PieceDataRetriever& retriever = cell.m_retriever;
            ApplicationBuffer buffer(cType, 8);
            retriever.SetTarget(&buffer.m_wrapper);
            int64_t indicator = 0;
            retriever.RetrieveNext(&indicator, &indicator, 1);
            EXPECT_EQ(SQL_NULL_DATA, indicator);
            EXPECT_FALSE(retriever.GetPieceConverter()->HasMoreData());
            EXPECT_TRUE(buffer.m_wrapper.IsNull);

            retriever.Restart();
            EXPECT_TRUE(
                RaisesOutcome([&] { retriever.RetrieveNext(nullptr, nullptr, 4); }, DIAG_22002, true, 4, 2));
            // SQLGetData's first call reads row 1.
            const auto firstWithoutIndicator = [&] { retriever.RetrieveFirst(&buffer.m_wrapper, nullptr); };
            EXPECT_TRUE(RaisesOutcome(firstWithoutIndicator, DIAG_22002, true, 1, 2));
            buffer.m_wrapper.IsNull = false;
            indicator = 0;
            retriever.RetrieveFirst(&buffer.m_wrapper, &indicator);
            EXPECT_EQ(SQL_NULL_DATA, indicator);
            EXPECT_TRUE(buffer.m_wrapper.IsNull);
        }
}

// An output parameter's value is read in slices like a column's.
TEST(PieceDataRetrieverTest, OutputParameterInPieces)
{
    AutoPtr<SqlTypeMetadata> type =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, 0);
    type->m_encoding = ENC_UTF8;
    AutoPtr<SqlData> value = SqlDataFactory::GetInstance()->MakeNewSqlData(type.Get());
    value->SetLength(10);
    std::memcpy(value->GetBuffer(), "abcdefghij", 10);
    HandleDiagnostics diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u""));
    PieceDataRetriever retriever(AutoPtr<DataSource>(new SqlDataSource(value.Get(), 2)), &diagnostics, 2,
                                 true);
    ApplicationBuffer buffer(SQL_C_CHAR, 5);
    retriever.SetTarget(&buffer.m_wrapper);
    retriever.Restart();
    int64_t length = 0;
    EXPECT_THROW(retriever.RetrieveBound(&length, &length, 1), DataWarningOrError);
    EXPECT_EQ(10, length);
    EXPECT_EQ("abcd", buffer.Written(4));

    // The next set's value replaces it.
    std::memcpy(value->GetBuffer(), "xyz", 3);
    value->SetLength(3);
    retriever.Restart();
    retriever.RetrieveBound(&length, &length, 2);
    EXPECT_EQ(3, length);
    EXPECT_EQ("xyz", buffer.Written(3));
}

// Text read in small chunks: pieces stay whole across chunk boundaries,
// and the whole length of a cut value is counted up to a bound, beyond which
// it is reported as not known.
TEST(PieceDataRetrieverTest, TranscodingInSmallChunksWithACountBound)
{
    struct ChunkCase
    {
        int64_t m_countLimit;
        int64_t m_total;
    };
    for (const ChunkCase& testCase : {ChunkCase{1000, 2 * 25}, ChunkCase{10, SQL_NO_TOTAL}})
    {
        SCOPED_TRACE(testCase.m_countLimit);
        OneCell cell(SQL_VARCHAR, ENC_UTF8, std::string("\xC3\xA9") + std::string(24, 'z'), 1, true);
        TranscodingPieceConverter converter(cell.m_retriever, cell.m_retriever.GetSource(), SQL_C_WCHAR,
                                            ENC_UTF8, ENC_UTF16_LE, 3, testCase.m_countLimit, true);
        ApplicationBuffer buffer(SQL_C_WCHAR, 10);
        converter.SetTarget(&buffer.m_wrapper);
        int64_t length = 0;
        EXPECT_TRUE(converter.ConvertNextPiece(&length, nullptr));
        EXPECT_EQ(Utf16(u"\u00E9zzz"), buffer.Written(8));
        EXPECT_EQ(testCase.m_total, length);
    }

    // Without counting, every piece follows on from the last.
    OneCell cell(SQL_VARCHAR, ENC_UTF8, std::string("ab\xC3\xA9") + "cdefg", 1, false);
    TranscodingPieceConverter converter(cell.m_retriever, cell.m_retriever.GetSource(), SQL_C_WCHAR, ENC_UTF8,
                                        ENC_UTF16_LE, 3, 1000, false);
    std::u16string text;
    bool more = true;
    while (more)
    {
        ApplicationBuffer buffer(SQL_C_WCHAR, 7);
        converter.SetTarget(&buffer.m_wrapper);
        int64_t length = 0;
        more = converter.ConvertNextPiece(&length, nullptr);
        text += std::u16string(reinterpret_cast<const char16_t*>(buffer.m_bytes.data()));
    }
    EXPECT_EQ(std::u16string(u"ab\u00E9cdefg"), text);

    // ASCII longer than a chunk, into a buffer that holds it all.
    OneCell ascii(SQL_VARCHAR, ENC_UTF8, std::string("abcdefg"), 1, false);
    TranscodingPieceConverter whole(ascii.m_retriever, ascii.m_retriever.GetSource(), SQL_C_WCHAR, ENC_UTF8,
                                    ENC_UTF16_LE, 3, 1000, false);
    ApplicationBuffer buffer(SQL_C_WCHAR, 64);
    whole.SetTarget(&buffer.m_wrapper);
    int64_t length = 0;
    EXPECT_FALSE(whole.ConvertNextPiece(&length, nullptr));
    EXPECT_EQ(14, length);
    EXPECT_EQ(Utf16(u"abcdefg"), buffer.Written(14));
}

} // namespace
