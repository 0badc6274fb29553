// Whole values into fixed-size and short text buffers, for result columns
// and output parameters.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/ColumnDataRetriever.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/OutputParamRetriever.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/DSI/TestDataStore/TestValueResult.h"
#include "tests/ODBC/RetrieverTestSupport.h"

using namespace Orvel::ODBC;
using namespace Orvel::ODBC::Test;
using namespace Orvel::Support;
using Orvel::DSI::Test::TestValueResult;

namespace {

// Gives a test one INTEGER column with two rows, 123456 and then NULL, and a retriever for it. The
// test sets a target before Retrieve, and moves the result on to reach the NULL.
class ColumnDataRetrieverTest : public ::testing::Test
{
protected:
    ColumnDataRetrieverTest()
        : m_result({{SQL_INTEGER}}, {{TestValueResult::Int32Cell(123456)}, {std::nullopt}}),
          m_diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u"")),
          m_retriever(&m_result, m_result.GetSelectColumns()->GetColumn(0)->GetMetadata(), 0, &m_diagnostics)
    {
        m_result.Move(Orvel::DSI::DIRECTION_NEXT, 0);
    }

    // Members are built in this order, and the order matters: the retriever is given the addresses
    // of the result and the diagnostics and takes its metadata from the result, so both must come
    // before it.
    TestValueResult m_result;
    HandleDiagnostics m_diagnostics;
    ColumnDataRetriever m_retriever;
};

TEST_F(ColumnDataRetrieverTest, ConvertsTheValueAndReportsItsLength)
{
    ApplicationBuffer buffer(SQL_C_SLONG, 0);
    m_retriever.SetTarget(&buffer.m_wrapper);
    int64_t length = 0;
    // Starts at 7 so that the 0 checked below proves a write. With separate pointers, a value that
    // is not NULL puts its byte count, 4, in the length and 0 in the indicator.
    int64_t indicator = 7;
    m_retriever.Retrieve(&length, &indicator, 1);
    int32_t value = 0;
    std::memcpy(&value, buffer.m_bytes.data(), sizeof(value));
    EXPECT_EQ(123456, value);
    EXPECT_EQ(4, length);
    EXPECT_EQ(0, indicator);
}

// A converter keeps the buffer length it was made for: a shorter buffer
// of the same C type must get a converter of its own, not the old length.
TEST_F(ColumnDataRetrieverTest, ANewBufferLengthGetsANewConverter)
{
    ApplicationBuffer wide(SQL_C_CHAR, 20);
    m_retriever.SetTarget(&wide.m_wrapper);
    int64_t length = 0;
    m_retriever.Retrieve(&length, &length, 1);
    EXPECT_EQ("123456", wide.Written(6));

    // Three bytes hold two digits and a terminator, while 123456 needs seven bytes. Whole digits
    // may not be cut from a number, so the read has to fail with 22003 and not return "12".
    ApplicationBuffer narrow(SQL_C_CHAR, 3);
    m_retriever.SetTarget(&narrow.m_wrapper);
    try
    {
        m_retriever.Retrieve(&length, &length, 1);
        ADD_FAILURE() << "six digits fitted into three bytes";
    }
    catch (const ErrorException& error)
    {
        EXPECT_EQ(DIAG_22003, error.GetDiagState());
        // The retriever was made with column index 0; errors count columns from 1.
        EXPECT_EQ(1, error.GetColumnNumber());
    }
    EXPECT_TRUE(narrow.IsTerminatedAfter(0, SQL_C_BINARY));
}

TEST_F(ColumnDataRetrieverTest, NullGoesToTheIndicatorOrFails)
{
    m_result.Move(Orvel::DSI::DIRECTION_NEXT, 0);
    ApplicationBuffer buffer(SQL_C_SLONG, 0);
    m_retriever.SetTarget(&buffer.m_wrapper);
    int64_t length = 5;
    int64_t indicator = 0;
    m_retriever.Retrieve(&length, &indicator, 2);
    EXPECT_EQ(SQL_NULL_DATA, indicator);
    // NULL is reported through the indicator alone, so the length keeps its 5.
    EXPECT_EQ(5, length);
    // Without an indicator there is no place to report NULL, so the read raises 22002. The 2 is
    // the row passed to Retrieve and the 1 is the column.
    EXPECT_TRUE(RaisesOutcome([&] { m_retriever.Retrieve(&length, nullptr, 2); }, DIAG_22002, true, 2, 1));
}

// What one Retrieve left: the buffer with its guard bytes, the length and
// indicator, the state raised (empty: none), the warnings posted.
struct RetrieveOutcome
{
    std::string m_bytes;
    int64_t m_length;
    int64_t m_indicator;
    std::string m_raised;
    // Kept beside m_warning because that names only 01S07 or 01004: another warning leaves the
    // text empty and shows up here alone.
    bool m_hasWarning;
    std::string m_warning;

    bool operator==(const RetrieveOutcome& other) const
    {
        return (m_bytes == other.m_bytes) && (m_length == other.m_length) &&
               (m_indicator == other.m_indicator) && (m_raised == other.m_raised) &&
               (m_hasWarning == other.m_hasWarning) && (m_warning == other.m_warning);
    }
};

// Makes the cell for 2024-02-29 23:59:58 from the bytes of the struct. The fraction counts
// billionths of a second, so 123000000 is 123 milliseconds.
std::string TimestampCell(uint32_t fraction)
{
    TDWTimestamp timestamp;
    timestamp.Year = 2024;
    timestamp.Month = 2;
    timestamp.Day = 29;
    timestamp.Hour = 23;
    timestamp.Minute = 59;
    timestamp.Second = 58;
    timestamp.Fraction = fraction;
    return std::string(reinterpret_cast<const char*>(&timestamp), sizeof(timestamp));
}

// Copies the bytes of the object itself, so T must carry its whole value inside it. A type that
// kept its data behind an owned pointer would leave the cell with a pointer to freed memory, since
// the parameter ends with the call.
template <typename T> std::string Cell(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

std::string DecimalCell(const char16_t* text)
{
    return Cell(TDWExactNumericType(orvel_wstring(text)));
}

// The sixteen bytes all differ, so a byte swapped on one road shows in the text. Data4 runs from
// 0x87 in steps of 0x11 to 0x87 + 0x77 = 0xFE, which still fits a byte. The text has 36
// characters: 0F1E2D3C-4B5A-6978-8798-A9BACBDCEDFE.
std::string GuidCell()
{
    TDWGuid guid{};
    guid.Data1 = 0x0F1E2D3C;
    guid.Data2 = 0x4B5A;
    guid.Data3 = 0x6978;
    for (uint8_t index = 0; index < 8; ++index)
    {
        guid.Data4[index] = static_cast<uint8_t>(0x87 + 0x11 * index);
    }
    guid.IsValid = true;
    return Cell(guid);
}

// A kept converter that takes records converts the record the result peeks,
// without the holder: every value, length, indicator, warning and error is
// the holder's, for the first read (which makes the converter) and the reads
// after it. Values the record road refuses (a fraction cut, a cell of
// another size, an unreadable cell), conversions that take no records, and
// NULL go as through the holder.
TEST(ColumnDataRetrieverRecordTest, PeekedRecordsConvertAsHeldValues)
{
    enum Pointers
    {
        SHARED,   // one pointer for the length and the indicator
        SEPARATE, // a length and an indicator of its own
        LENGTH    // a length and no indicator
    };
    struct Case
    {
        const char* m_name;
        int16_t m_sqlType;
        std::optional<std::string> m_cell;
        int16_t m_cType;
        int64_t m_bufferLength;
        Pointers m_pointers;
        bool m_hasBuffer;
        bool m_isRecordRead; // the reads after the first read no holder of the source
        bool m_isUnreadable = false;
    };
    // No row states the bytes it expects: the outcome through the holder is what the peeked one
    // must match. Many text lengths sit on an edge, counted in bytes. "-12.50" has six characters,
    // so with a terminator it needs 7 bytes as SQL_C_CHAR and 14 as SQL_C_WCHAR; the rows with 6
    // and 13 are one byte short. A guid has 36 characters and needs 37 or 74 bytes, so 36 and 73
    // are too few.
    const Case cases[] = {
        {"integer", SQL_INTEGER, Cell<int32_t>(INT32_MIN), SQL_C_SLONG, 0, SEPARATE, true, true},
        {"integer, one pointer", SQL_INTEGER, Cell<int32_t>(123456), SQL_C_SLONG, 0, SHARED, true, true},
        {"integer, no indicator", SQL_INTEGER, Cell<int32_t>(-1), SQL_C_LONG, 0, LENGTH, true, true},
        {"integer, no buffer", SQL_INTEGER, Cell<int32_t>(7), SQL_C_SLONG, 0, SEPARATE, false, true},
        {"bigint", SQL_BIGINT, Cell<int64_t>(INT64_MIN), SQL_C_SBIGINT, 0, SEPARATE, true, true},
        {"double", SQL_DOUBLE, Cell<double>(-2.5), SQL_C_DOUBLE, 0, SHARED, true, true},
        {"float", SQL_FLOAT, Cell<double>(1e300), SQL_C_DOUBLE, 0, SHARED, true, true},
        {"bit", SQL_BIT, Cell<uint8_t>(1), SQL_C_BIT, 0, SHARED, true, true},
        {"smallint", SQL_SMALLINT, Cell<int16_t>(-32768), SQL_C_SSHORT, 0, SHARED, true, true},
        {"timestamp, milliseconds", SQL_TYPE_TIMESTAMP, TimestampCell(123000000), SQL_C_TYPE_TIMESTAMP, 0,
         SHARED, true, true},
        {"timestamp, fraction cut", SQL_TYPE_TIMESTAMP, TimestampCell(123456789), SQL_C_TYPE_TIMESTAMP, 0,
         SEPARATE, true, false},
        {"null, indicator", SQL_INTEGER, std::nullopt, SQL_C_SLONG, 0, SEPARATE, true, true},
        {"null, one pointer", SQL_DOUBLE, std::nullopt, SQL_C_DOUBLE, 0, SHARED, true, true},
        {"null, no indicator", SQL_BIGINT, std::nullopt, SQL_C_SBIGINT, 0, LENGTH, true, true},
        {"cell shorter than the record", SQL_INTEGER, std::string("\x01\x02"), SQL_C_SLONG, 0, SHARED, true,
         false},
        {"unreadable cell", SQL_INTEGER, Cell<int32_t>(5), SQL_C_SLONG, 0, SHARED, true, false, true},
        {"integer as text", SQL_INTEGER, Cell<int32_t>(-42), SQL_C_CHAR, 8, SHARED, true, false},
        {"integer as short text", SQL_INTEGER, Cell<int32_t>(-42000), SQL_C_CHAR, 3, SHARED, true, false},
        {"bigint as integer", SQL_BIGINT, Cell<int64_t>(INT64_MAX), SQL_C_SLONG, 0, SHARED, true, false},
        {"double as integer", SQL_DOUBLE, Cell<double>(2.75), SQL_C_SLONG, 0, SHARED, true, false},
        // Decimal and guid text that fits whole goes by record; text that
        // would be cut or refused, and a wide target without a buffer, by
        // the holder.
        {"decimal as wide text", SQL_DECIMAL, DecimalCell(u"-12.50"), SQL_C_WCHAR, 4096, SEPARATE, true, true},
        {"decimal as wide text, just fits", SQL_DECIMAL, DecimalCell(u"-12.50"), SQL_C_WCHAR, 14, SHARED, true,
         true},
        {"decimal as wide text, fraction cut", SQL_DECIMAL, DecimalCell(u"-12.50"), SQL_C_WCHAR, 13, SEPARATE,
         true, false},
        {"decimal as short wide text", SQL_DECIMAL, DecimalCell(u"-12.50"), SQL_C_WCHAR, 8, SEPARATE, true,
         false},
        {"decimal as wide text, no buffer", SQL_DECIMAL, DecimalCell(u"-12.50"), SQL_C_WCHAR, 4096, SEPARATE,
         false, false},
        {"decimal as text", SQL_DECIMAL, DecimalCell(u"0.0001"), SQL_C_CHAR, 4096, SEPARATE, true, true},
        {"decimal as text, just fits", SQL_DECIMAL, DecimalCell(u"-12.50"), SQL_C_CHAR, 7, LENGTH, true, true},
        {"decimal as text, fraction cut", SQL_DECIMAL, DecimalCell(u"-12.50"), SQL_C_CHAR, 6, SEPARATE, true,
         false},
        {"decimal, integral part cut", SQL_DECIMAL, DecimalCell(u"123456"), SQL_C_CHAR, 4, SHARED, true, false},
        {"decimal zero, shown as the lone-zero switch says", SQL_DECIMAL, DecimalCell(u"0.00"), SQL_C_CHAR,
         4096, SHARED, true, false},
        {"decimal of 20 digits", SQL_DECIMAL, DecimalCell(u"-98765432109876543210"), SQL_C_WCHAR, 4096, SHARED,
         true, false},
        {"decimal of 20 fraction digits", SQL_DECIMAL, DecimalCell(u"0.12345678901234567890"), SQL_C_CHAR,
         4096, SHARED, true, false},
        {"null decimal", SQL_DECIMAL, std::nullopt, SQL_C_WCHAR, 4096, SEPARATE, true, true},
        {"null decimal, no indicator", SQL_DECIMAL, std::nullopt, SQL_C_CHAR, 4096, LENGTH, true, true},
        {"guid as text", SQL_GUID, GuidCell(), SQL_C_CHAR, 4096, SEPARATE, true, true},
        {"guid as text, just fits", SQL_GUID, GuidCell(), SQL_C_CHAR, 37, SHARED, true, true},
        {"guid as text, no buffer", SQL_GUID, GuidCell(), SQL_C_CHAR, 4096, SEPARATE, false, true},
        {"guid as short text", SQL_GUID, GuidCell(), SQL_C_CHAR, 36, SEPARATE, true, false},
        {"guid as wide text", SQL_GUID, GuidCell(), SQL_C_WCHAR, 4096, SEPARATE, true, true},
        {"guid as wide text, just fits", SQL_GUID, GuidCell(), SQL_C_WCHAR, 74, SHARED, true, true},
        {"guid as short wide text", SQL_GUID, GuidCell(), SQL_C_WCHAR, 73, SEPARATE, true, false},
        {"guid as wide text, no buffer", SQL_GUID, GuidCell(), SQL_C_WCHAR, 4096, SEPARATE, false, false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_name);
        // Runs one case down one road: a fresh result and retriever, then three reads with that
        // retriever. It returns the three outcomes and sets retrieves to the number of times the
        // result was asked for its value after the first read.
        auto read = [&](bool givesPeeks, int32_t& retrieves) {
            TestValueResult result({{row.m_sqlType}}, {{row.m_cell}});
            SqlTypeMetadata* metadata = result.GetSelectColumns()->GetColumn(0)->GetMetadata();
            // Allows three fraction digits, and is set before the retriever gets the metadata.
            // 123000000 fits in them, while 123456789 loses its 456789 and so cannot go by record.
            if (SQL_TYPE_TIMESTAMP == row.m_sqlType)
            {
                metadata->m_precision = 3;
            }
            // The only thing that differs between the two runs, so a difference in outcome comes
            // from the peeked record.
            if (givesPeeks)
            {
                result.GivePeeks();
            }
            if (row.m_isUnreadable)
            {
                result.MakeUnreadable(0, 0);
            }
            result.Move(Orvel::DSI::DIRECTION_NEXT, 0);
            HandleDiagnostics diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u""));
            ColumnDataRetriever retriever(&result, metadata, 0, &diagnostics);
            std::vector<RetrieveOutcome> outcomes;
            for (int32_t time = 0; time < 3; ++time)
            {
                // Until the loop ends, retrieves holds the count at the start of the second read;
                // the line after the loop turns it into a difference. The first read is left out
                // because it still has to make the converter.
                if (1 == time)
                {
                    retrieves = result.m_retrieveCount;
                }
                // A new buffer for each read, so bytes left by the read before cannot hide one
                // that wrote nothing. Type and length stay the same, which lets the converter be
                // kept.
                ApplicationBuffer buffer(row.m_cType, row.m_bufferLength);
                if (!row.m_hasBuffer)
                {
                    buffer.m_wrapper.Data = nullptr;
                }
                retriever.SetTarget(&buffer.m_wrapper);
                // 99 and 98 mark fields that the read did not touch. They differ from each other,
                // so a length and an indicator that were mixed up would show too.
                RetrieveOutcome outcome{"", 99, 98, "", false, ""};
                int64_t* const length = &outcome.m_length;
                int64_t* const indicator = (SHARED == row.m_pointers)
                                               ? length
                                               : ((SEPARATE == row.m_pointers) ? &outcome.m_indicator : nullptr);
                // Drops the warnings of the read before, which would otherwise be counted for this
                // one.
                diagnostics.Clear();
                try
                {
                    retriever.Retrieve(length, indicator, 1);
                }
                catch (const ErrorException& error)
                {
                    // This is the enumerator's number, not the five-character state. It is enough
                    // here because both runs write it the same way.
                    outcome.m_raised = std::to_string(error.GetDiagState());
                }
                // Takes the whole buffer and not just the value, so a stray write beside the value
                // also counts as a difference.
                outcome.m_bytes = buffer.Written(buffer.m_bytes.size());
                outcome.m_hasWarning = diagnostics.HasWarning();
                outcome.m_warning = diagnostics.HasSqlState("01S07") ? "01S07"
                                    : (diagnostics.HasSqlState("01004") ? "01004" : "");
                outcomes.push_back(outcome);
            }
            retrieves = result.m_retrieveCount - retrieves;
            return outcomes;
        };
        int32_t heldRetrieves = 0;
        int32_t peekedRetrieves = 0;
        const std::vector<RetrieveOutcome> held = read(false, heldRetrieves);
        const std::vector<RetrieveOutcome> peeked = read(true, peekedRetrieves);
        for (size_t time = 0; time < held.size(); ++time)
        {
            SCOPED_TRACE(time);
            EXPECT_EQ(held[time].m_bytes, peeked[time].m_bytes);
            EXPECT_EQ(held[time].m_length, peeked[time].m_length);
            EXPECT_EQ(held[time].m_indicator, peeked[time].m_indicator);
            EXPECT_EQ(held[time].m_raised, peeked[time].m_raised);
            EXPECT_EQ(held[time].m_hasWarning, peeked[time].m_hasWarning);
            EXPECT_EQ(held[time].m_warning, peeked[time].m_warning);
        }
        // Equal outcomes do not show which road was taken, so the counts do. The holder road asks
        // the result once per read, which makes 2 for the second and third. A record that is taken
        // asks 0 times; one that is refused falls back to the holder and makes 2 again.
        EXPECT_EQ(2, heldRetrieves);
        EXPECT_EQ(row.m_isRecordRead ? 0 : 2, peekedRetrieves);
    }
}

// An output parameter's value per set; the set is the row of its outcome.
TEST(OutputParamRetrieverTest, WritesEachSetsValue)
{
    AutoPtr<SqlTypeMetadata> type =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0);
    AutoPtr<SqlData> first = SqlDataFactory::GetInstance()->MakeNewSqlData(type.Get());
    AutoPtr<SqlData> second = SqlDataFactory::GetInstance()->MakeNewSqlData(type.Get());
    const int32_t value = -42;
    std::memcpy(first->GetBuffer(), &value, sizeof(value));
    second->SetNull(true);
    HandleDiagnostics diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u""));
    // The 3 is the parameter's number and is reported as it stands, unlike the column index of
    // ColumnDataRetriever, where 0 is reported as 1.
    OutputParamRetriever retriever(first.Get(), 3, &diagnostics);
    ApplicationBuffer buffer(SQL_C_CHAR, 10);
    retriever.SetTarget(&buffer.m_wrapper);
    int64_t length = 0;
    retriever.Retrieve(&length, &length, 1);
    EXPECT_EQ(3, length);
    EXPECT_EQ("-42", buffer.Written(3));

    // Only the source changes; the target set above stays in use. This set is NULL and gets no
    // indicator, so it fails with 22002 for row 2, the set, and column 3, the parameter.
    retriever.SetSqlData(second.Get());
    EXPECT_TRUE(RaisesOutcome([&] { retriever.Retrieve(&length, nullptr, 2); }, DIAG_22002, true, 2, 3));
}

} // namespace
