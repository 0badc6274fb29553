// The cursor over a test result: bound rowsets (column-wise and row-wise,
// bind offsets, status arrays), the maximum row count, SQLGetData in pieces
// and the block path of a result that fetches in blocks.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/Cursor.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/NoDataException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "tests/DSI/TestDataStore/TestValueResult.h"
#include "tests/ODBC/RetrieverTestSupport.h"
#include "tests/ODBC/TestHandles.h"

using namespace Orvel::ODBC;
using namespace Orvel::ODBC::Test;
using namespace Orvel::Support;
using Orvel::DSI::Test::TestValueColumn;
using Orvel::DSI::Test::TestValueResult;
using Orvel::DSI::Test::TestValueRow;

namespace {

// Rows of (INTEGER n, VARCHAR "row<n>") for n = 1..count.
std::vector<TestValueRow> NumberedRows(int32_t count)
{
    std::vector<TestValueRow> rows;
    for (int32_t n = 1; n <= count; ++n)
    {
        rows.push_back({TestValueResult::Int32Cell(n), "row" + std::to_string(n)});
    }
    return rows;
}

int32_t ReadInt32(const void* at)
{
    int32_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

class CursorTest : public ::testing::Test
{
protected:
    CursorTest()
        : m_diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u"")),
          m_ard(0x7001, *m_handles.m_connection, m_diagnostics, true)
    {}

    void Open(std::vector<TestValueRow> rows, uint64_t maxRows = 0,
              SqlToCBulkConverterFactory* bulkFactory = nullptr,
              const std::vector<TestValueColumn>& columns = {{SQL_INTEGER}, {SQL_VARCHAR, ENC_UTF8}})
    {
        m_cursor.reset(); // a cursor goes before its result
        m_result.reset(new TestValueResult(columns, std::move(rows)));
        m_cursor.reset(new Cursor(m_result.get(), m_diagnostics, maxRows, bulkFactory, false, m_ascendingGetData));
    }

    void Bind(int16_t column, int16_t cType, void* data, SQLLEN length, SQLLEN* lengthOrIndicator)
    {
        m_ard.SetRecord(column, cType, 0, length, 0, 0, data, lengthOrIndicator, lengthOrIndicator);
    }

    SQLRETURN Fetch(uint64_t rowsetSize, SQLUSMALLINT* statuses = nullptr, SQLULEN* fetched = nullptr)
    {
        m_diagnostics.Clear();
        return m_cursor->FetchScroll(SQL_FETCH_NEXT, 0, rowsetSize, m_ard, statuses, fetched);
    }

    bool m_ascendingGetData = true;
    TestHandles m_handles;
    HandleDiagnostics m_diagnostics;
    ImplicitAppDescriptor m_ard;
    std::unique_ptr<TestValueResult> m_result;
    std::unique_ptr<Cursor> m_cursor;
};

TEST_F(CursorTest, ColumnWiseRowsetsWithStatusesAndTheEnd)
{
    Open(NumberedRows(6));
    int32_t numbers[4] = {};
    SQLLEN numberLengths[4] = {};
    char texts[4][8] = {};
    SQLLEN textLengths[4] = {};
    Bind(1, SQL_C_SLONG, numbers, 0, numberLengths);
    Bind(2, SQL_C_CHAR, texts, 8, textLengths);
    SQLUSMALLINT statuses[4] = {9, 9, 9, 9};
    SQLULEN fetched = 99;

    ASSERT_EQ(SQL_SUCCESS, Fetch(4, statuses, &fetched));
    EXPECT_EQ(4u, fetched);
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ(row + 1, numbers[row]);
        EXPECT_EQ(SQL_ROW_SUCCESS, statuses[row]);
        EXPECT_EQ("row" + std::to_string(row + 1), std::string(texts[row]));
        EXPECT_EQ(4, textLengths[row]);
    }

    ASSERT_EQ(SQL_SUCCESS, Fetch(4, statuses, &fetched));
    EXPECT_EQ(2u, fetched);
    EXPECT_EQ(6, numbers[1]);
    const SQLUSMALLINT expected[4] = {SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_NOROW, SQL_ROW_NOROW};
    EXPECT_EQ(0, std::memcmp(expected, statuses, sizeof(expected)));

    EXPECT_EQ(SQL_NO_DATA, Fetch(4, statuses, &fetched));
    EXPECT_EQ(0u, fetched);
}

// Row-wise binding with a bind offset: the rowset lands in the second half
// of an array of rows, at unaligned lengths.
TEST_F(CursorTest, RowWiseRowsetWithBindOffset)
{
#pragma pack(push, 1)
    struct Row
    {
        char m_pad;
        int32_t m_number;
        SQLLEN m_numberLength;
        char m_text[6];
        SQLLEN m_textLength;
    };
#pragma pack(pop)
    Open(NumberedRows(3));
    Row rows[4] = {};
    Bind(1, SQL_C_SLONG, &rows[0].m_number, 0, &rows[0].m_numberLength);
    Bind(2, SQL_C_CHAR, rows[0].m_text, sizeof(rows[0].m_text), &rows[0].m_textLength);
    uint64_t bindType = sizeof(Row);
    m_ard.SetFieldValue(0, SQL_DESC_BIND_TYPE, &bindType, SQL_IS_UINTEGER);
    SQLLEN bindOffset = 2 * sizeof(Row);
    m_ard.SetFieldValue(0, SQL_DESC_BIND_OFFSET_PTR, &bindOffset, SQL_IS_POINTER);
    SQLUSMALLINT statuses[2] = {};

    ASSERT_EQ(SQL_SUCCESS, Fetch(2, statuses));
    EXPECT_EQ(0, ReadInt32(&rows[0].m_number));
    EXPECT_EQ(1, ReadInt32(&rows[2].m_number));
    EXPECT_EQ(2, ReadInt32(&rows[3].m_number));
    EXPECT_EQ(std::string("row2"), std::string(rows[3].m_text));
    SQLLEN length = 0;
    std::memcpy(&length, &rows[3].m_textLength, sizeof(length));
    EXPECT_EQ(4, length);

    bindOffset = 0;
    ASSERT_EQ(SQL_SUCCESS, Fetch(2, statuses));
    EXPECT_EQ(3, ReadInt32(&rows[0].m_number));
    EXPECT_EQ(SQL_ROW_NOROW, statuses[1]);
}

TEST_F(CursorTest, MaximumRowCountShortensRowsets)
{
    struct MaxRowsCase
    {
        uint64_t m_maxRows;
        std::vector<uint64_t> m_rowsetSizes;
        std::vector<SQLULEN> m_fetched; // 0: SQL_NO_DATA
    };
    const std::vector<MaxRowsCase> cases = {
        {5, {3, 3, 3}, {3, 2, 0}},
        {10, {2, 3, 3, 3, 3}, {2, 3, 3, 2, 0}},
    };
    for (const MaxRowsCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_maxRows);
        Open(NumberedRows(20), testCase.m_maxRows);
        for (size_t call = 0; call < testCase.m_rowsetSizes.size(); ++call)
        {
            SQLULEN fetched = 77;
            const SQLRETURN code = Fetch(testCase.m_rowsetSizes[call], nullptr, &fetched);
            if (0 == testCase.m_fetched[call])
            {
                EXPECT_EQ(SQL_NO_DATA, code);
                EXPECT_EQ(77u, fetched); // the limit leaves rows fetched alone
            }
            else
            {
                EXPECT_EQ(SQL_SUCCESS, code);
                EXPECT_EQ(testCase.m_fetched[call], fetched);
            }
        }
    }
}

TEST_F(CursorTest, CellOutcomesBecomeRowStatuses)
{
    Open({{TestValueResult::Int32Cell(1), "abcdefghij"},
          {std::nullopt, "ok"},
          {TestValueResult::Int32Cell(3), "fits"}});
    int32_t numbers[3] = {};
    char texts[3][8] = {};
    SQLLEN textLengths[3] = {};
    Bind(1, SQL_C_SLONG, numbers, 0, nullptr);
    Bind(2, SQL_C_CHAR, texts, 8, textLengths);
    SQLUSMALLINT statuses[3] = {};
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, statuses));
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, statuses[0]);
    EXPECT_EQ(10, textLengths[0]);
    EXPECT_EQ(std::string("abcdefg"), std::string(texts[0]));
    EXPECT_EQ(SQL_ROW_ERROR, statuses[1]);
    EXPECT_EQ(SQL_ROW_SUCCESS, statuses[2]);
    EXPECT_TRUE(m_diagnostics.HasSqlState("01004"));
    EXPECT_TRUE(m_diagnostics.HasSqlState("22002"));

    // Every row of the rowset fails: SQL_ERROR.
    Open({{std::nullopt, "a"}, {std::nullopt, "b"}});
    Bind(1, SQL_C_SLONG, numbers, 0, nullptr);
    EXPECT_EQ(SQL_ERROR, Fetch(2, statuses));
    EXPECT_EQ(SQL_ROW_ERROR, statuses[1]);
}

TEST_F(CursorTest, OnlyFetchNextAndConvertibleBindings)
{
    Open(NumberedRows(3));
    const auto stateOf = [](const std::function<void()>& call) {
        try
        {
            call();
        }
        catch (const ErrorException& error)
        {
            return static_cast<int32_t>(error.GetDiagState());
        }
        return -1;
    };
    EXPECT_EQ(DIAG_HY106,
              stateOf([&] { m_cursor->FetchScroll(SQL_FETCH_PRIOR, 0, 1, m_ard, nullptr, nullptr); }));

    int32_t number = 0;
    Bind(1, SQL_C_SLONG, &number, 0, nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(1, number);
    // A binding made between fetches takes effect at the next one.
    char text[8] = {};
    Bind(2, SQL_C_CHAR, text, sizeof(text), nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(std::string("row2"), std::string(text));
    SQL_DATE_STRUCT date;
    m_ard.SetRecord(1, SQL_DATETIME, SQL_CODE_DATE, sizeof(date), 0, 0, &date, nullptr, nullptr);
    EXPECT_EQ(DIAG_07006, stateOf([&] { Fetch(1); }));
}

TEST_F(CursorTest, RowNumberOnlyOnARowset)
{
    Open(NumberedRows(2));
    EXPECT_THROW(m_cursor->GetRowNumber(), ErrorException);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(1u, m_cursor->GetRowNumber());
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(2u, m_cursor->GetRowNumber());
    EXPECT_EQ(SQL_NO_DATA, Fetch(1));
    EXPECT_THROW(m_cursor->GetRowNumber(), ErrorException);
}

TEST_F(CursorTest, DestructionClosesTheResult)
{
    Open(NumberedRows(1));
    TestValueResult* result = m_result.get();
    m_cursor.reset();
    EXPECT_EQ(1, result->m_closeCount);
}

class CursorGetDataTest : public CursorTest
{
protected:
    CursorGetDataTest()
    {
        Open({{TestValueResult::Int32Cell(7), "abcdefghij"}, {TestValueResult::Int32Cell(8), "second"}});
    }

    // SQLGetData into a buffer of the C type and length; what it raised.
    int32_t GetData(uint16_t column, ApplicationBuffer& buffer, int64_t* lengthOrIndicator)
    {
        m_diagnostics.Clear();
        try
        {
            m_cursor->GetData(column, &buffer.m_wrapper, lengthOrIndicator);
        }
        catch (const NoDataException&)
        {
            return SQL_NO_DATA;
        }
        catch (const ErrorException& error)
        {
            m_lastKey = error.GetMessageKey();
            return error.GetDiagState();
        }
        return -1;
    }

    orvel_wstring m_lastKey;
};

TEST_F(CursorGetDataTest, PiecesWithTruncationThenNoData)
{
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    int64_t length = 0;
    ApplicationBuffer probe(SQL_C_CHAR, 0);
    EXPECT_EQ(-1, GetData(2, probe, &length));
    EXPECT_EQ(10, length);

    ApplicationBuffer first(SQL_C_CHAR, 8);
    EXPECT_EQ(-1, GetData(2, first, &length));
    EXPECT_EQ(std::string("abcdefg"), std::string(first.m_bytes.data()));
    EXPECT_EQ(10, length);
    EXPECT_TRUE(m_diagnostics.HasSqlState("01004"));

    ApplicationBuffer second(SQL_C_CHAR, 8);
    EXPECT_EQ(-1, GetData(2, second, &length));
    EXPECT_EQ(std::string("hij"), std::string(second.m_bytes.data()));
    EXPECT_EQ(3, length);
    EXPECT_FALSE(m_diagnostics.HasWarning());

    EXPECT_EQ(SQL_NO_DATA, GetData(2, second, &length));

    // The next row starts the column afresh.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(-1, GetData(2, second, &length));
    EXPECT_EQ(std::string("second"), std::string(second.m_bytes.data()));
}

TEST_F(CursorGetDataTest, OrderTypesAndRowsets)
{
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    int64_t length = 0;
    ApplicationBuffer number(SQL_C_SLONG, 0);
    EXPECT_EQ(-1, GetData(1, number, &length));
    EXPECT_EQ(7, ReadInt32(number.m_bytes.data()));
    EXPECT_EQ(SQL_NO_DATA, GetData(1, number, &length));

    ApplicationBuffer text(SQL_C_CHAR, 4);
    EXPECT_EQ(-1, GetData(2, text, &length));
    ApplicationBuffer wide(SQL_C_WCHAR, 8);
    EXPECT_EQ(DIAG_HY000, GetData(2, wide, &length));
    EXPECT_EQ(orvel_wstring(u"ChangeTypesInMultipartSQLGetDataNotSupported"), m_lastKey);
    EXPECT_EQ(-1, GetData(2, text, &length)); // the column's pieces go on
    EXPECT_EQ(std::string("def"), std::string(text.m_bytes.data()));
    EXPECT_EQ(DIAG_07009, GetData(1, number, &length));
    EXPECT_EQ(orvel_wstring(u"NotAllowedToGetSpecifiedColumn"), m_lastKey);
    EXPECT_EQ(DIAG_07009, GetData(3, number, &length));
    EXPECT_EQ(DIAG_07009, GetData(0, number, &length));

    // Bound columns are not read with SQLGetData; a rowset of two rows none.
    int32_t bound[2] = {};
    Bind(1, SQL_C_SLONG, bound, 0, nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(DIAG_07009, GetData(1, number, &length));
    // A rowset of several rows: the first row, then the positioned one.
    Open(NumberedRows(4));
    ASSERT_EQ(SQL_SUCCESS, Fetch(2));
    ApplicationBuffer whole(SQL_C_CHAR, 8);
    EXPECT_EQ(-1, GetData(2, whole, &length));
    EXPECT_EQ(std::string("row1"), std::string(whole.m_bytes.data()));
    m_cursor->SetPosition(2);
    EXPECT_EQ(-1, GetData(2, whole, &length));
    EXPECT_EQ(std::string("row2"), std::string(whole.m_bytes.data()));
    EXPECT_THROW(m_cursor->SetPosition(3), ErrorException);
    // The last, short rowset is current until the next fetch.
    ASSERT_EQ(SQL_SUCCESS, Fetch(3));
    m_cursor->SetPosition(2);
    EXPECT_EQ(-1, GetData(2, whole, &length));
    EXPECT_EQ(std::string("row4"), std::string(whole.m_bytes.data()));
    EXPECT_EQ(SQL_NO_DATA, Fetch(3));
    EXPECT_EQ(DIAG_24000, GetData(2, whole, &length));
}

// Rowsets of one row one after another (the short road when nothing is
// bound) among bindings made and dropped, other rowset sizes and the maximum
// row count: each fetch gives what the general road gives.
TEST_F(CursorGetDataTest, OneRowFetchesAmongBindingsRowsetSizesAndTheLimit)
{
    struct Step
    {
        uint64_t m_rowsetSize;
        // 1: bind column 1 before the fetch, -1: unbind it, 0: leave it, 2:
        // bind it as a date, which the fetch refuses (07006, m_code SQL_ERROR)
        int m_bind;
        SQLRETURN m_code;
        SQLULEN m_fetched;    // 77: left alone
        int32_t m_firstRow;   // the row SQLGetData (or the binding) reads; 0: none
    };
    struct Case
    {
        const char* m_name;
        uint64_t m_maxRows;
        std::vector<Step> m_steps;
    };
    const Case cases[] = {
        {"to the end and past it", 0,
         {{1, 0, SQL_SUCCESS, 1, 1}, {1, 0, SQL_SUCCESS, 1, 2}, {1, 0, SQL_SUCCESS, 1, 3},
          {1, 0, SQL_SUCCESS, 1, 4}, {1, 0, SQL_SUCCESS, 1, 5}, {1, 0, SQL_NO_DATA, 0, 0},
          {1, 0, SQL_NO_DATA, 0, 0}}},
        {"limit reached between rowsets of one", 3,
         {{1, 0, SQL_SUCCESS, 1, 1}, {1, 0, SQL_SUCCESS, 1, 2}, {1, 0, SQL_SUCCESS, 1, 3},
          {1, 0, SQL_NO_DATA, 77, 0}, {1, 0, SQL_NO_DATA, 0, 0}}},
        {"rowset size changes", 0,
         {{1, 0, SQL_SUCCESS, 1, 1}, {1, 0, SQL_SUCCESS, 1, 2}, {2, 0, SQL_SUCCESS, 2, 3},
          {1, 0, SQL_SUCCESS, 1, 5}, {3, 0, SQL_NO_DATA, 0, 0}}},
        {"limit inside a larger rowset, then one", 4,
         {{1, 0, SQL_SUCCESS, 1, 1}, {2, 0, SQL_SUCCESS, 2, 2}, {1, 0, SQL_SUCCESS, 1, 4},
          {1, 0, SQL_NO_DATA, 77, 0}}},
        {"bound and unbound", 0,
         {{1, 0, SQL_SUCCESS, 1, 1}, {1, 1, SQL_SUCCESS, 1, 2}, {1, 0, SQL_SUCCESS, 1, 3},
          {1, -1, SQL_SUCCESS, 1, 4}, {1, 0, SQL_SUCCESS, 1, 5}, {1, 1, SQL_NO_DATA, 0, 0}}},
        {"a refused binding, then unbound", 0,
         {{1, 0, SQL_SUCCESS, 1, 1}, {1, 2, SQL_ERROR, 77, 0}, {1, 2, SQL_ERROR, 77, 0},
          {1, -1, SQL_SUCCESS, 1, 2}, {1, 0, SQL_SUCCESS, 1, 3}, {1, 0, SQL_SUCCESS, 1, 4}}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_name);
        Open(NumberedRows(5), testCase.m_maxRows);
        m_ard.DropRecord(1);
        int32_t bound[3] = {};
        SQL_DATE_STRUCT date = {};
        bool isBound = false;
        for (size_t index = 0; index < testCase.m_steps.size(); ++index)
        {
            const Step& step = testCase.m_steps[index];
            SCOPED_TRACE(index);
            if (1 == step.m_bind)
            {
                Bind(1, SQL_C_SLONG, bound, 0, nullptr);
                isBound = true;
            }
            else if (-1 == step.m_bind)
            {
                m_ard.DropRecord(1);
                isBound = false;
            }
            else if (2 == step.m_bind)
            {
                m_ard.SetRecord(1, SQL_DATETIME, SQL_CODE_DATE, sizeof(date), 0, 0, &date, nullptr, nullptr);
            }
            std::fill(std::begin(bound), std::end(bound), -9);
            SQLUSMALLINT statuses[3] = {9, 9, 9};
            SQLULEN fetched = 77;
            if (SQL_ERROR == step.m_code)
            {
                try
                {
                    Fetch(step.m_rowsetSize, statuses, &fetched);
                    ADD_FAILURE() << "the fetch took a binding it cannot fill";
                }
                catch (const ErrorException& error)
                {
                    EXPECT_EQ(DIAG_07006, error.GetDiagState());
                }
                EXPECT_EQ(77u, fetched);
                continue;
            }
            ASSERT_EQ(step.m_code, Fetch(step.m_rowsetSize, statuses, &fetched));
            EXPECT_EQ(step.m_fetched, fetched);
            int64_t length = 0;
            ApplicationBuffer text(SQL_C_CHAR, 8);
            if (0 == step.m_firstRow)
            {
                EXPECT_EQ(9, statuses[0]);
                EXPECT_EQ(DIAG_24000, GetData(2, text, &length));
                EXPECT_THROW(m_cursor->GetRowNumber(), ErrorException);
                continue;
            }
            EXPECT_EQ(SQL_ROW_SUCCESS, statuses[0]);
            EXPECT_EQ(9, statuses[step.m_fetched]); // nothing past the rows fetched
            EXPECT_EQ(static_cast<uint64_t>(step.m_firstRow + step.m_fetched - 1), m_cursor->GetRowNumber());
            EXPECT_EQ(isBound ? step.m_firstRow : -9, bound[0]);
            // Column 1 again after the last row's column 2: SQLGetData
            // starts afresh on the new row (a bound column is not its to read).
            ApplicationBuffer number(SQL_C_SLONG, 0);
            if (isBound)
            {
                EXPECT_EQ(DIAG_07009, GetData(1, number, &length));
            }
            else
            {
                EXPECT_EQ(-1, GetData(1, number, &length));
                EXPECT_EQ(step.m_firstRow, ReadInt32(number.m_bytes.data()));
            }
            EXPECT_EQ(-1, GetData(2, text, &length));
            EXPECT_EQ("row" + std::to_string(step.m_firstRow), std::string(text.m_bytes.data()));
        }
    }
}

TEST_F(CursorGetDataTest, ColumnBeforeABoundOneIsRefusedOnceReadStraight)
{
    // Column 1 is read in one C type row after row (the second read goes
    // straight to its retriever); binding column 2 takes it from SQLGetData.
    Open(NumberedRows(3));
    m_ard.DropRecord(1);
    ApplicationBuffer number(SQL_C_SLONG, 0);
    int64_t length = 0;
    for (int32_t row = 1; row <= 2; ++row)
    {
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        ASSERT_EQ(-1, GetData(1, number, &length));
        EXPECT_EQ(row, ReadInt32(number.m_bytes.data()));
    }
    char text[8] = {};
    Bind(2, SQL_C_CHAR, text, sizeof(text), nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(std::string("row3"), std::string(text));
    EXPECT_EQ(DIAG_07009, GetData(1, number, &length));
    m_ard.DropRecord(2);
}

TEST_F(CursorGetDataTest, EveryTargetTypeIsChecked)
{
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    int64_t length = 0;
    ApplicationBuffer number(SQL_C_SLONG, 0);
    EXPECT_EQ(-1, GetData(1, number, &length));
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    ApplicationBuffer date(SQL_C_TYPE_DATE, 0);
    EXPECT_EQ(DIAG_07006, GetData(1, date, &length));
}

// A column read again in the C type of its last read goes straight to its
// retriever: every rule of the first read still holds on that road.
TEST_F(CursorGetDataTest, RepeatedReadsKeepTheRules)
{
    Open(NumberedRows(7));
    int64_t length = 0;
    ApplicationBuffer number(SQL_C_SLONG, 0);
    for (int32_t row = 1; row <= 2; ++row)
    {
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        EXPECT_EQ(-1, GetData(1, number, &length));
        EXPECT_EQ(row, ReadInt32(number.m_bytes.data()));
        EXPECT_EQ(SQL_NO_DATA, GetData(1, number, &length));
    }

    // Row 3: a column before the last one read.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    ApplicationBuffer text(SQL_C_CHAR, 8);
    EXPECT_EQ(-1, GetData(2, text, &length));
    EXPECT_EQ(DIAG_07009, GetData(1, number, &length));
    EXPECT_EQ(orvel_wstring(u"NotAllowedToGetSpecifiedColumn"), m_lastKey);

    // Rows 4 and 5: the number as text, then NO_DATA once read.
    for (int32_t row = 4; row <= 5; ++row)
    {
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
        EXPECT_EQ(-1, GetData(1, text, &length));
        EXPECT_EQ(std::to_string(row), std::string(text.m_bytes.data()));
        EXPECT_EQ(1, length);
        EXPECT_EQ(SQL_NO_DATA, GetData(1, text, &length));
    }

    // Rows 6 and 7 in one rowset: the positioned row, not the result's.
    ASSERT_EQ(SQL_SUCCESS, Fetch(2));
    m_cursor->SetPosition(1);
    EXPECT_EQ(-1, GetData(1, number, &length));
    EXPECT_EQ(6, ReadInt32(number.m_bytes.data()));
    m_cursor->SetPosition(2);
    EXPECT_EQ(-1, GetData(1, number, &length));
    EXPECT_EQ(7, ReadInt32(number.m_bytes.data()));
}

// One SQLGetData call of a script: after fetching the next row (fetch true),
// the column into a buffer of the C type and length, with an indicator or
// without one.
struct ScriptedRead
{
    bool m_fetch;
    uint16_t m_column;
    int16_t m_cType;
    int64_t m_bufferLength;
    bool m_withIndicator;
};

// SQLGetData's usual call goes from the column's kept target and record
// straight to the retriever, and whole cells come from the result without a
// holder; every call gives what a fresh target through holders gives: bytes,
// length or indicator, warnings, errors and NO_DATA. NULL with and without
// an indicator, text and binary cut one short and fitting exactly, pieces
// after the first, length queries, another C type or length on a later row,
// a column read twice, a column before the last one, malformed UTF-8, a
// surrogate pair, SQL_C_DEFAULT.
TEST_F(CursorGetDataTest, KeptTargetsAndPeekedCellsReadAsFreshTargets)
{
    const std::vector<TestValueColumn> columns = {{SQL_INTEGER}, {SQL_VARCHAR, ENC_UTF8}, {SQL_VARBINARY}};
    const std::vector<TestValueRow> rows = {
        {TestValueResult::Int32Cell(7), std::string("abcdefgh"), std::string("\x01\x02\x03")},
        {std::nullopt, std::nullopt, std::nullopt},
        {TestValueResult::Int32Cell(-1), std::string(""), std::string("")},
        {TestValueResult::Int32Cell(42), std::string("xyz\xC3\xA9"), std::string("\x00\xFF", 2)},
        {TestValueResult::Int32Cell(9), std::string("abcdefghijklmnop"), std::string(16, 'b')},
        {TestValueResult::Int32Cell(10), std::string("q"), std::string("\x05")},
        {TestValueResult::Int32Cell(11), std::string("abcdefgh"), std::string("\x01\x02\x03")},
        {TestValueResult::Int32Cell(12), std::string("ab\xFF\xFE" "cdefghijkl"),
         std::string("\x01\x02\x03\x04")},
        {TestValueResult::Int32Cell(13), std::string("\xF0\x9F\x98\x80z"), std::string("\x07\x08")},
        {TestValueResult::Int32Cell(14), std::string("abcdefgh"), std::string("\x01\x02\x03")},
    };
    const std::vector<ScriptedRead> script = {
        // Row 1: whole reads, exact fits, a column read twice.
        {true, 1, SQL_C_SLONG, 0, true},
        {false, 1, SQL_C_SLONG, 0, true},
        {false, 2, SQL_C_WCHAR, 18, true},
        {false, 3, SQL_C_BINARY, 3, true},
        {false, 3, SQL_C_BINARY, 3, true},
        // Row 2: NULL with an indicator, then without one.
        {true, 1, SQL_C_SLONG, 0, true},
        {false, 2, SQL_C_WCHAR, 18, false},
        {false, 3, SQL_C_BINARY, 3, true},
        // Row 3: empty values; NULL-less reads without an indicator.
        {true, 1, SQL_C_SLONG, 0, false},
        {false, 2, SQL_C_WCHAR, 18, true},
        {false, 3, SQL_C_BINARY, 3, false},
        // Row 4: another C type and other lengths.
        {true, 1, SQL_C_CHAR, 8, true},
        {false, 2, SQL_C_WCHAR, 16, true},
        {false, 2, SQL_C_WCHAR, 16, true},
        {false, 3, SQL_C_CHAR, 5, true},
        // Row 5: cut one short, the pieces after the first, a length query.
        {true, 1, SQL_C_SLONG, 0, true},
        {false, 2, SQL_C_WCHAR, 32, true},
        {false, 2, SQL_C_WCHAR, 32, true},
        {false, 2, SQL_C_WCHAR, 32, true},
        {false, 3, SQL_C_BINARY, 0, true},
        {false, 3, SQL_C_BINARY, 8, true},
        // Row 6: a length query, then a column before it.
        {true, 2, SQL_C_WCHAR, 0, true},
        {false, 2, SQL_C_WCHAR, 18, true},
        {false, 1, SQL_C_SLONG, 0, true},
        // Row 7: the types of row 1 again.
        {true, 1, SQL_C_SLONG, 0, true},
        {false, 2, SQL_C_WCHAR, 18, true},
        {false, 3, SQL_C_BINARY, 3, true},
        // Row 8: malformed UTF-8, cut; binary cut; both left unfinished.
        {true, 2, SQL_C_WCHAR, 18, true},
        {false, 3, SQL_C_BINARY, 3, true},
        // Row 9: a surrogate pair and binary, fitting, each read twice.
        {true, 2, SQL_C_WCHAR, 18, true},
        {false, 2, SQL_C_WCHAR, 18, true},
        {false, 3, SQL_C_BINARY, 3, true},
        {false, 3, SQL_C_BINARY, 3, true},
        // Row 10: binary as SQL_C_DEFAULT.
        {true, 2, SQL_C_WCHAR, 18, true},
        {false, 3, SQL_C_DEFAULT, 3, true},
    };
    const auto runScript = [&](bool kept) {
        Open(rows, 0, nullptr, columns);
        if (kept)
        {
            m_result->GivePeeks();
        }
        std::vector<std::string> log;
        for (const ScriptedRead& read : script)
        {
            if (read.m_fetch)
            {
                log.push_back("fetch " + std::to_string(Fetch(1)));
            }
            ApplicationBuffer buffer(read.m_cType, read.m_bufferLength);
            int64_t lengthOrIndicator = 12345;
            int64_t* const at = read.m_withIndicator ? &lengthOrIndicator : nullptr;
            m_diagnostics.Clear();
            m_lastKey = orvel_wstring(u"");
            int32_t outcome = -1;
            try
            {
                // As the statement's state calls the cursor.
                if (!kept || !m_cursor->GetKeptData(read.m_column, read.m_cType, buffer.m_bytes.data(),
                                                    read.m_bufferLength, at))
                {
                    CDataWrapper fresh(read.m_cType);
                    CDataWrapper* target =
                        kept ? m_cursor->KeepTarget(read.m_column, read.m_cType, read.m_bufferLength) : &fresh;
                    if (!kept)
                    {
                        Cursor::DescribeTarget(fresh, read.m_cType, read.m_bufferLength);
                    }
                    target->Data = buffer.m_bytes.data();
                    m_cursor->GetData(read.m_column, target, at);
                }
            }
            catch (const NoDataException&)
            {
                outcome = SQL_NO_DATA;
            }
            catch (const ErrorException& error)
            {
                m_lastKey = error.GetMessageKey();
                outcome = error.GetDiagState();
            }
            log.push_back(std::to_string(outcome) + " " + m_lastKey.ToUtf8String() + " " +
                          std::to_string(lengthOrIndicator) + " " + std::to_string(m_diagnostics.HasSqlState("01004")) +
                          " " + buffer.Written(static_cast<size_t>(read.m_bufferLength) + 2));
        }
        return log;
    };
    const std::vector<std::string> fresh = runScript(false);
    const std::vector<std::string> kept = runScript(true);
    ASSERT_EQ(fresh.size(), kept.size());
    for (size_t index = 0; index < fresh.size(); ++index)
    {
        EXPECT_EQ(fresh[index], kept[index]) << index;
    }
    EXPECT_LT(0, m_result->m_peekCount);
}

// SQLGetData in any order may read bound columns; each following fetch still
// writes the bound buffers and leaves SQLGetData's buffers alone, whether the
// column was read whole, in a piece or as a length query.
TEST_F(CursorGetDataTest, BoundColumnsReadWithGetDataKeepTheirBuffers)
{
    m_ascendingGetData = false;
    Open(NumberedRows(5));
    int32_t bound = 0;
    SQLLEN boundLength = 0;
    char boundText[8] = {};
    SQLLEN boundTextLength = 0;
    Bind(1, SQL_C_SLONG, &bound, 0, &boundLength);
    Bind(2, SQL_C_CHAR, boundText, sizeof(boundText), &boundTextLength);
    int64_t length = 0;
    ApplicationBuffer number(SQL_C_SLONG, 0);
    ApplicationBuffer probe(SQL_C_CHAR, 0);
    ApplicationBuffer piece(SQL_C_CHAR, 3);
    ApplicationBuffer text(SQL_C_CHAR, 8);
    for (int32_t row = 1; row <= 5; ++row)
    {
        ASSERT_EQ(SQL_SUCCESS, Fetch(1)) << row;
        EXPECT_EQ(row, bound) << row;
        EXPECT_EQ("row" + std::to_string(row), std::string(boundText)) << row;
        EXPECT_EQ(4, boundTextLength) << row;
        if (1 < row)
        {
            EXPECT_EQ(row - 1, ReadInt32(number.m_bytes.data())) << row;
        }
        EXPECT_EQ(-1, GetData(1, number, &length));
        EXPECT_EQ(row, ReadInt32(number.m_bytes.data()));
        switch (row % 3)
        {
        case 0:
            EXPECT_EQ(-1, GetData(2, probe, &length));
            EXPECT_EQ(4, length);
            break;
        case 1:
            EXPECT_EQ(-1, GetData(2, piece, &length));
            EXPECT_EQ(std::string("ro"), std::string(piece.m_bytes.data()));
            break;
        default:
            EXPECT_EQ(-1, GetData(2, text, &length));
            EXPECT_EQ("row" + std::to_string(row), std::string(text.m_bytes.data()));
            break;
        }
        // Nothing the fetch wrote changed since.
        EXPECT_EQ(row, bound);
        EXPECT_EQ("row" + std::to_string(row), std::string(boundText));
    }
    const std::string lastText(text.m_bytes.data());
    EXPECT_EQ(SQL_NO_DATA, Fetch(1));
    EXPECT_EQ(lastText, std::string(text.m_bytes.data()));
}

// The value step of a test block converter: INTEGER cells into
// SQL_C_SLONG, with a warning for a negative value.
struct WarnNegativeStep
{
    int64_t operator()(const void* value, int64_t length, void* target, IBulkConversionListener& listener)
    {
        std::memcpy(target, value, static_cast<size_t>(length));
        if (ReadInt32(value) < 0)
        {
            listener.PostResult(ConversionResult::GetFractionalTrunc(CONV_FRACTION_NEGATIVE));
        }
        return length;
    }
};

// Serves INTEGER into SQL_C_SLONG only: every other binding takes the row path.
class TestBlockConverterFactory : public SqlToCBulkConverterFactory
{
public:
    TestBlockConverterFactory() : SqlToCBulkConverterFactory(nullptr) {}

    AutoPtr<SqlToCBulkConverter> CreateConverter(const SqlTypeMetadata& source,
                                                 const SqlCTypeMetadata& target) override
    {
        if ((SQL_INTEGER != source.GetSqlType()) || (SQL_C_SLONG != target.m_cType))
        {
            return AutoPtr<SqlToCBulkConverter>();
        }
        return AutoPtr<SqlToCBulkConverter>(new SqlToCBulkRowLoops<WarnNegativeStep>());
    }
};

TEST_F(CursorTest, BlockPathFillsRowsetsFromBlocks)
{
    TestBlockConverterFactory factory;
    // One column: nothing is left for SQLGetData, which would need the row path.
    Open({{TestValueResult::Int32Cell(1)},
          {TestValueResult::Int32Cell(-2)},
          {std::nullopt},
          {TestValueResult::Int32Cell(4)},
          {TestValueResult::Int32Cell(5)}},
         0, &factory, {{SQL_INTEGER}});
    m_result->AcceptBlockFetch();
    int32_t numbers[3] = {};
    SQLLEN indicators[3] = {};
    Bind(1, SQL_C_SLONG, numbers, 0, indicators);
    SQLUSMALLINT statuses[3] = {};
    SQLULEN fetched = 0;

    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(3, statuses, &fetched));
    EXPECT_EQ(std::set<uint16_t>{0}, m_result->m_blockColumns);
    EXPECT_EQ(3u, fetched);
    EXPECT_EQ(1, numbers[0]);
    EXPECT_EQ(-2, numbers[1]);
    EXPECT_EQ(SQL_NULL_DATA, indicators[2]);
    EXPECT_EQ(4, indicators[0]);
    const SQLUSMALLINT first[3] = {SQL_ROW_SUCCESS, SQL_ROW_SUCCESS_WITH_INFO, SQL_ROW_SUCCESS};
    EXPECT_EQ(0, std::memcmp(first, statuses, sizeof(first)));
    EXPECT_EQ(0, m_result->m_retrieveCount); // no cell went through the row path

    // NULL without an indicator is an error row; the rowset ends early.
    Bind(1, SQL_C_SLONG, numbers, 0, nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(3, statuses, &fetched));
    EXPECT_EQ(2u, fetched);
    EXPECT_EQ(5, numbers[1]);
    EXPECT_EQ(SQL_ROW_NOROW, statuses[2]);
    EXPECT_EQ(SQL_NO_DATA, Fetch(3, statuses, &fetched));
}

TEST_F(CursorTest, BlockPathRowErrorsAndTheRowPathForSingleRows)
{
    TestBlockConverterFactory factory;
    Open({{std::nullopt, "a"}, {std::nullopt, "b"}, {TestValueResult::Int32Cell(3), "c"}}, 0, &factory);
    m_result->AcceptBlockFetch();
    int32_t numbers[2] = {};
    Bind(1, SQL_C_SLONG, numbers, 0, nullptr);
    SQLUSMALLINT statuses[2] = {};
    EXPECT_EQ(SQL_ERROR, Fetch(2, statuses));
    EXPECT_EQ(SQL_ROW_ERROR, statuses[0]);
    EXPECT_EQ(SQL_ROW_ERROR, statuses[1]);
    EXPECT_TRUE(m_diagnostics.HasSqlState("22002"));

    // A rowset of one row goes through the row path.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1, statuses));
    EXPECT_EQ(3, numbers[0]);
    EXPECT_LT(0, m_result->m_retrieveCount);
}

// A binding the factory has no block converter for sends the whole fetch
// down the row path.
TEST_F(CursorTest, BlockPathLeavesABindingWithoutConverterToTheRowPath)
{
    TestBlockConverterFactory factory;
    Open(NumberedRows(6), 0, &factory);
    m_result->AcceptBlockFetch();
    int32_t numbers[3] = {};
    SQLLEN numberLengths[3] = {};
    char texts[3][8] = {};
    SQLLEN textLengths[3] = {};
    Bind(1, SQL_C_SLONG, numbers, 0, numberLengths);
    Bind(2, SQL_C_CHAR, texts, 8, textLengths);
    SQLUSMALLINT statuses[3] = {};
    SQLULEN fetched = 0;

    ASSERT_EQ(SQL_SUCCESS, Fetch(3, statuses, &fetched));
    EXPECT_EQ(3u, fetched);
    EXPECT_LE(6, m_result->m_retrieveCount);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(row + 1, numbers[row]);
        EXPECT_EQ(4, numberLengths[row]);
        EXPECT_EQ("row" + std::to_string(row + 1), std::string(texts[row]));
        EXPECT_EQ(4, textLengths[row]);
        EXPECT_EQ(SQL_ROW_SUCCESS, statuses[row]);
    }

    // Unbound, the column is one SQLGetData may read on any row of the
    // rowset: the row path still serves, and copies it.
    Bind(2, SQL_C_CHAR, nullptr, 0, nullptr);
    const int32_t retrieved = m_result->m_retrieveCount;
    ASSERT_EQ(SQL_SUCCESS, Fetch(3, statuses, &fetched));
    EXPECT_EQ(3u, fetched);
    EXPECT_LT(retrieved, m_result->m_retrieveCount);
    EXPECT_EQ(4, numbers[0]);
    EXPECT_EQ(6, numbers[2]);
}

// A value the result cannot read makes its row an error row, reported with
// that row's number in the rowset and the column's; the rows before and
// after it, in the same block and in the next, convert as usual.
TEST_F(CursorTest, BlockPathUnreadableValueIsARowError)
{
    TestBlockConverterFactory factory;
    Open(NumberedRows(7), 0, &factory);
    m_result->MakeUnreadable(2, 0);
    m_result->MakeUnreadable(5, 0);
    m_result->AcceptBlockFetch();
    int32_t numbers[4] = {-1, -1, -1, -1};
    SQLLEN lengths[4] = {-7, -7, -7, -7};
    Bind(1, SQL_C_SLONG, numbers, 0, lengths);
    SQLUSMALLINT statuses[4] = {};
    SQLULEN fetched = 0;

    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(4, statuses, &fetched));
    EXPECT_EQ(4u, fetched);
    const SQLUSMALLINT expected[4] = {SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS};
    EXPECT_EQ(0, std::memcmp(expected, statuses, sizeof(expected)));
    EXPECT_EQ(1, numbers[0]);
    EXPECT_EQ(2, numbers[1]);
    EXPECT_EQ(-1, numbers[2]);
    EXPECT_EQ(-7, lengths[2]);
    EXPECT_EQ(4, numbers[3]);
    EXPECT_EQ(4, lengths[3]);
    ASSERT_EQ(1, m_diagnostics.GetRecordCount());
    EXPECT_TRUE(m_diagnostics.HasSqlState("22018"));
    int64_t rowNumber = 0;
    int32_t columnNumber = 0;
    EXPECT_EQ(SQL_SUCCESS, m_diagnostics.SQLGetDiagField(1, SQL_DIAG_ROW_NUMBER, &rowNumber, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS,
              m_diagnostics.SQLGetDiagField(1, SQL_DIAG_COLUMN_NUMBER, &columnNumber, 0, nullptr));
    EXPECT_EQ(3, rowNumber);
    EXPECT_EQ(1, columnNumber);

    // The next rowset starts after the rows already read; its own error row
    // is numbered within it.
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(4, statuses, &fetched));
    EXPECT_EQ(3u, fetched);
    const SQLUSMALLINT next[4] = {SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS, SQL_ROW_NOROW};
    EXPECT_EQ(0, std::memcmp(next, statuses, sizeof(next)));
    EXPECT_EQ(5, numbers[0]);
    EXPECT_EQ(7, numbers[2]);
    EXPECT_EQ(SQL_SUCCESS, m_diagnostics.SQLGetDiagField(1, SQL_DIAG_ROW_NUMBER, &rowNumber, 0, nullptr));
    EXPECT_EQ(2, rowNumber);
}

// A result that hands over more rows than the rowset has room for: the
// rows past the rowset are not written.
TEST_F(CursorTest, BlockPathNeverWritesPastTheRowset)
{
    TestBlockConverterFactory factory;
    Open(NumberedRows(6), 0, &factory);
    m_result->AcceptBlockFetch();
    m_result->IgnoreRowCount();
    int32_t numbers[4] = {-1, -1, -1, -1};
    SQLLEN lengths[4] = {-7, -7, -7, -7};
    Bind(1, SQL_C_SLONG, numbers, 0, lengths);
    SQLULEN fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, Fetch(3, nullptr, &fetched));
    EXPECT_EQ(3u, fetched);
    EXPECT_EQ(3, numbers[2]);
    EXPECT_EQ(-1, numbers[3]);
    EXPECT_EQ(-7, lengths[3]);
}

std::string DoubleCell(double value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// What one scan of a result left: per row its cells (length or indicator,
// then the element's bytes), its status, and per diagnostic its SQLSTATE,
// native code, row (counted from the result's first row) and column.
struct ScanOutcome
{
    std::vector<std::string> m_cells;
    std::vector<SQLUSMALLINT> m_statuses;
    std::vector<std::string> m_diagnostics;
};

// With the connection's own block converters the block path leaves what the
// row path leaves: whole characters of cut UTF-8 text, the truncation
// warning of a bound column, a converter's posted warning as the row's
// status, a conversion error as an error row.
TEST_F(CursorTest, BlockPathLeavesWhatTheRowPathLeaves)
{
    const std::vector<TestValueColumn> columns = {{SQL_INTEGER}, {SQL_VARCHAR, ENC_UTF8}, {SQL_DOUBLE}};
    const std::vector<TestValueRow> rows = {
        {TestValueResult::Int32Cell(1),
         std::string("Gr\xC3\xBC\xC3\x9F"
                     "e"),
         DoubleCell(2.5)},
        {std::nullopt, std::string("ab"), DoubleCell(-7.5)},
        {TestValueResult::Int32Cell(3), std::nullopt, std::nullopt},
        {TestValueResult::Int32Cell(4), std::string("abcdefgh"), DoubleCell(1e10)},
        {TestValueResult::Int32Cell(5), std::string("\xE2\x82\xAC\xE2\x82\xAC"), DoubleCell(0.25)},
    };
    SqlToCBulkConverterFactory factory(nullptr);
    const auto scan = [&](uint64_t rowsetSize) {
        Open(rows, 0, &factory, columns);
        m_result->AcceptBlockFetch();
        int32_t numbers[3];
        SQLLEN numberIndicators[3];
        char texts[3][5];
        SQLLEN textLengths[3];
        SQLLEN textIndicators[3];
        int32_t cut[3];
        SQLLEN cutIndicators[3];
        Bind(1, SQL_C_SLONG, numbers, 0, numberIndicators);
        // The text's lengths and indicators in arrays of their own (a NULL
        // leaves the length alone).
        m_ard.SetRecord(2, SQL_C_CHAR, 0, 5, 0, 0, texts, textLengths, textIndicators);
        Bind(3, SQL_C_SLONG, cut, 0, cutIndicators);
        SQLUSMALLINT statuses[3];
        SQLULEN fetched = 0;
        ScanOutcome outcome;
        for (int call = 0; call < 10; ++call)
        {
            std::memset(numbers, 0x5A, sizeof(numbers));
            std::memset(numberIndicators, 0x5A, sizeof(numberIndicators));
            std::memset(texts, 0x5A, sizeof(texts));
            std::memset(textLengths, 0x5A, sizeof(textLengths));
            std::memset(textIndicators, 0x5A, sizeof(textIndicators));
            std::memset(cut, 0x5A, sizeof(cut));
            std::memset(cutIndicators, 0x5A, sizeof(cutIndicators));
            if (SQL_NO_DATA == Fetch(rowsetSize, statuses, &fetched))
            {
                break;
            }
            const size_t first = outcome.m_statuses.size();
            for (int32_t record = 1; record <= m_diagnostics.GetRecordCount(); ++record)
            {
                char16_t state[6] = {};
                int16_t stateLength = 0;
                char16_t message[256] = {};
                int16_t messageLength = 0;
                int32_t native = 0;
                int64_t row = 0;
                int32_t column = 0;
                m_diagnostics.SQLGetDiagField(static_cast<int16_t>(record), SQL_DIAG_SQLSTATE, state,
                                              sizeof(state), &stateLength);
                m_diagnostics.SQLGetDiagField(static_cast<int16_t>(record), SQL_DIAG_MESSAGE_TEXT, message,
                                              sizeof(message), &messageLength);
                m_diagnostics.SQLGetDiagField(static_cast<int16_t>(record), SQL_DIAG_NATIVE, &native, 0,
                                              nullptr);
                m_diagnostics.SQLGetDiagField(static_cast<int16_t>(record), SQL_DIAG_ROW_NUMBER, &row, 0,
                                              nullptr);
                m_diagnostics.SQLGetDiagField(static_cast<int16_t>(record), SQL_DIAG_COLUMN_NUMBER, &column,
                                              0, nullptr);
                outcome.m_diagnostics.push_back(
                    orvel_wstring(state).ToUtf8String() + " native " + std::to_string(native) + " row " +
                    std::to_string(first + static_cast<size_t>(row)) + " column " + std::to_string(column) +
                    " " + orvel_wstring(message).ToUtf8String());
            }
            for (SQLULEN row = 0; row < fetched; ++row)
            {
                outcome.m_cells.push_back(
                    std::to_string(numberIndicators[row]) + ":" + std::to_string(numbers[row]) + " " +
                    std::to_string(textLengths[row]) + "/" + std::to_string(textIndicators[row]) + ":" +
                    std::string(texts[row], sizeof(texts[row])) + " " + std::to_string(cutIndicators[row]) +
                    ":" + std::to_string(cut[row]));
                outcome.m_statuses.push_back(statuses[row]);
            }
        }
        std::sort(outcome.m_diagnostics.begin(), outcome.m_diagnostics.end());
        return outcome;
    };

    const ScanOutcome byRow = scan(1);
    const ScanOutcome byBlock = scan(3);
    EXPECT_EQ(0, m_result->m_retrieveCount); // the block path served the second scan
    ASSERT_EQ(5u, byRow.m_cells.size());
    EXPECT_EQ(byRow.m_cells, byBlock.m_cells);
    EXPECT_EQ(byRow.m_statuses, byBlock.m_statuses);
    EXPECT_EQ(byRow.m_diagnostics, byBlock.m_diagnostics);
    for (auto& c : byBlock.m_cells)
        printf("%s\n", c.c_str());
    // The row path itself: the cut text ends before the sharp s, the
    // doubles' fraction warnings make their rows rows with information, and
    // the error of the last column outweighs the text's warning.
    EXPECT_EQ(std::string("Gr\xC3\xBC", 5),
              byRow.m_cells[0].substr(byRow.m_cells[0].find(':', byRow.m_cells[0].find(' ')) + 1, 5));
    const std::vector<SQLUSMALLINT> statuses = {SQL_ROW_SUCCESS_WITH_INFO, SQL_ROW_SUCCESS_WITH_INFO,
                                                SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS_WITH_INFO};
    EXPECT_EQ(statuses, byRow.m_statuses);
}

} // namespace
