/*
 * Fills one bound column's part of a rowset, whole blocks at a time through the bulk converter or
 * one cell at a time, and writes lengths and indicators into the application's strided arrays.
 * Prepare has to run before each fetch: it stores the target and sizes m_sourceLengths, and that
 * size is the row limit the other steps check. ConvertBlock, ConvertRowValue and SkipRowWithError
 * continue at m_rowsConverted, so a fetch can mix them. The listener reads the one-based
 * m_rowCounter through a pointer, so a result is filed under whatever row the counter shows when
 * it is posted.
 */
#include "ODBC/CursorBlockColumnConverter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ODBC/HandleDiagnostics.h"
#include "ODBC/ValueChunks.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

namespace {

// Marks a NULL cell in a source length slot. Test for it before negating a negative length,
// because the smallest int64_t has no positive counterpart.
constexpr int64_t NULL_SOURCE_LENGTH = std::numeric_limits<int64_t>::min();

} // namespace

void PlaceInRow(ErrorException& outcome, int64_t row, int32_t column)
{
    // Row and column are filled in separately, so an outcome that already knows one of them keeps
    // it and gains only the other.
    if (UNKNOWN_COLUMN_NUMBER == outcome.GetColumnNumber())
    {
        outcome.SetColumnNumber(column);
    }
    if (UNKNOWN_ROW_NUMBER == outcome.GetRowNumber())
    {
        outcome.SetRowNumber(row);
    }
}

BulkConversionListener::BulkConversionListener(uint16_t columnNumber, uint64_t* rowCounter,
                                               HandleDiagnostics* diagnostics, bool truncationAsPieces)
    : m_columnNumber(columnNumber), m_rowCounter(rowCounter), m_diagnostics(diagnostics),
      m_truncationAsPieces(truncationAsPieces)
{}

void BulkConversionListener::PostResult(const ConversionResult& result)
{
    // The counter is read at the moment of posting, so the converter must have moved it to the
    // right row beforehand.
    const int64_t row = static_cast<int64_t>(*m_rowCounter);
    if (CONV_NULL_INDICATOR_NOT_SUPPLIED == result.ConversionResultCode)
    {
        m_diagnostics->PostError(DIAG_22002, result.ComponentID, result.MessageKey, row, m_columnNumber);
        m_errorRows.insert(*m_rowCounter);
        return;
    }
    if (m_truncationAsPieces && (CONV_STRING_RIGHT_TRUNCATION == result.ConversionResultCode))
    {
        m_diagnostics->PostTruncationWarning(
            ErrorException(DIAG_01004, COMPONENT_ID_ODBC, u"StrRightTruncWarn", row, m_columnNumber));
        m_warningRows.insert(*m_rowCounter);
        return;
    }
    try
    {
        // Warnings are posted, errors raised: here both are only recorded.
        result.RaiseAsDiagnostic(m_diagnostics, static_cast<int16_t>(m_columnNumber), row);
        // Reached only when nothing was thrown. The sets hold row numbers, so a second warning for
        // the same row does not count twice.
        m_warningRows.insert(*m_rowCounter);
    }
    catch (const ErrorException& error)
    {
        PostError(error);
    }
}

void BulkConversionListener::PostError(const ErrorException& error)
{
    m_diagnostics->PostError(error);
    m_errorRows.insert(*m_rowCounter);
}

void BulkConversionListener::ForgetRows()
{
    // Only the row sets are emptied; diagnostics already posted stay where they are.
    m_warningRows.clear();
    m_errorRows.clear();
}

// Column indexes start at 0 here and at 1 in diagnostics, hence the listener's columnIndex + 1.
// The binding is kept as a reference, not copied.
BlockColumnConverter::BlockColumnConverter(uint16_t columnIndex, AutoPtr<SqlToCBulkConverter> converter,
                                           const CDataWrapper& binding, HandleDiagnostics* diagnostics,
                                           bool truncationAsPieces)
    : m_columnIndex(columnIndex), m_converter(std::move(converter)), m_binding(binding),
      m_diagnostics(diagnostics), m_rowCounter(1), m_rowsConverted(0),
      m_listener(static_cast<uint16_t>(columnIndex + 1), &m_rowCounter, diagnostics, truncationAsPieces)
{}

BlockColumnConverter::~BlockColumnConverter() = default;

void BlockColumnConverter::Prepare(const BlockColumnTarget& target, int64_t rowCapacity)
{
    m_target = target;
    m_rowCounter = 1;
    m_rowsConverted = 0;
    m_listener.ForgetRows();
    // Every slot a fetch reads is written by its conversion first.
    m_sourceLengths.resize(static_cast<size_t>(rowCapacity));
}

void BlockColumnConverter::StoreLengths(int64_t row, int64_t sourceLength)
{
    const bool isNull = NULL_SOURCE_LENGTH == sourceLength;
    // The sign of a source length is dropped: -12 and 12 both reach the application as 12.
    const int64_t length = isNull ? 0 : (sourceLength < 0 ? -sourceLength : sourceLength);
    // Both arrays are stepped in bytes with the same stride: at a stride of 24, row 2 lies 48
    // bytes past the start.
    int64_t* lengthAt = (nullptr == m_target.m_lengths)
                            ? nullptr
                            : reinterpret_cast<int64_t*>(m_target.m_lengths + row * m_target.m_lengthStride);
    int64_t* indicatorAt =
        (nullptr == m_target.m_indicators)
            ? nullptr
            : reinterpret_cast<int64_t*>(m_target.m_indicators + row * m_target.m_lengthStride);
    // The listener files the error under the counter, so the counter is moved to this row first:
    // row 4 is reported as 5. ConvertBlock sets the counter again after its loop.
    if (isNull && (nullptr == indicatorAt))
    {
        // NULL cannot be reported: the row is an error row.
        m_rowCounter = static_cast<uint64_t>(row) + 1;
        m_listener.PostResult(ConversionResult::GetNullIndPtrNotSupplied());
        return;
    }
    // With one shared slot a single value is stored. Going on to the separate writes would
    // overwrite the length with the indicator's 0.
    if (lengthAt == indicatorAt)
    {
        StoreApplicationLength(lengthAt, isNull ? INDICATOR_NULL_DATA : length);
        return;
    }
    // A NULL leaves a length buffer of its own alone, as the row path does.
    if (!isNull)
    {
        StoreApplicationLength(lengthAt, length);
    }
    StoreApplicationLength(indicatorAt, isNull ? INDICATOR_NULL_DATA : 0);
}

void BlockColumnConverter::ConvertBlock(const BulkDataBlock& block)
{
    // Zero-based position of the block's first row within the fetch; it offsets the data, length
    // and indicator arrays alike.
    const int64_t first = m_rowsConverted;
    if (static_cast<size_t>(first) >= m_sourceLengths.size())
    {
        return; // the result delivered more rows than it was asked for
    }
    // Rows past the rowset would land beyond the application's arrays.
    BulkDataBlock bounded(block);
    // With room for 100 rows and 80 converted, a block of 50 is cut to 20. The cut is made on a
    // copy, so the caller's block keeps its count.
    bounded.m_rowCount =
        std::min<uint64_t>(block.m_rowCount, m_sourceLengths.size() - static_cast<size_t>(first));
    // Remembered because the bulk converter can move the counter through the listener, and
    // StoreLengths moves it for a NULL it cannot report.
    const uint64_t counterBefore = m_rowCounter;
    // Values go straight into the application's array, while source lengths go to m_sourceLengths,
    // one int64_t per row, to be translated below.
    const int64_t rows = static_cast<int64_t>(m_converter->Convert(
        bounded, m_target.m_base + first * m_target.m_dataStride, m_target.m_elementSize,
        m_target.m_dataStride, &m_sourceLengths[static_cast<size_t>(first)], sizeof(int64_t), &m_listener));
    // The returned count is limited as well, so the loops below cannot read past the end of
    // m_sourceLengths.
    const int64_t stored = std::min<int64_t>(rows, static_cast<int64_t>(m_sourceLengths.size()) - first);
    const int64_t* sourceLength = &m_sourceLengths[static_cast<size_t>(first)];
    if ((nullptr != m_target.m_indicators) && (m_target.m_lengths == m_target.m_indicators))
    {
        // One array for lengths and indicators, the usual binding: every
        // row's slot gets its length or NULL in one pass.
        const int64_t stride = m_target.m_lengthStride;
        char* at = m_target.m_indicators + first * stride;
        for (int64_t i = 0; i < stored; ++i, at += stride)
        {
            const int64_t length = sourceLength[i];
            const int64_t value =
                (NULL_SOURCE_LENGTH == length) ? INDICATOR_NULL_DATA : (length < 0 ? -length : length);
            // The stride comes from the binding and need not keep the slots aligned for int64_t,
            // so the bytes are copied instead of assigned.
            std::memcpy(at, &value, sizeof(value));
        }
    }
    else
    {
        for (int64_t i = 0; i < stored; ++i)
        {
            StoreLengths(first + i, sourceLength[i]);
        }
    }
    // Computed from the saved value, which discards intermediate moves: starting at 81 with 20
    // rows stored, the next row is 101.
    m_rowCounter = counterBefore + static_cast<uint64_t>(stored);
    m_rowsConverted += stored;
}

// Converts a single cell with a converter made for this value and target. If creating or running
// it throws, neither counter has moved, so the same row can still be given to SkipRowWithError.
void BlockColumnConverter::ConvertRowValue(SqlData& value)
{
    if (static_cast<size_t>(m_rowsConverted) >= m_sourceLengths.size())
    {
        return;
    }
    const int64_t row = m_rowsConverted;
    // The row's element, as the row path's wrapper of the binding points at it.
    CDataWrapper target(m_binding.Metadata->m_cType);
    *target.Metadata = *m_binding.Metadata;
    target.Data = (nullptr == m_target.m_base) ? nullptr : m_target.m_base + row * m_target.m_dataStride;
    target.HasBuffer = nullptr != target.Data;
    const AutoPtr<ISqlToCConverter> converter =
        SqlConverterFactory::GetInstance()->CreateSqlToCConverter(value, target, m_diagnostics);
    const AutoPtr<ConversionResult> result(converter->Convert(value, target));
    // PostResult does not say whether it recorded a warning or an error, so the size of the error
    // set is compared before and after.
    const size_t errorsBefore = m_listener.GetErrorRows().size();
    if (!result.IsNull())
    {
        m_listener.PostResult(*result);
    }
    // A row that has just become an error row gets no length or indicator; a row with a warning
    // still gets both.
    if (errorsBefore == m_listener.GetErrorRows().size())
    {
        StoreLengths(row, target.IsNull ? NULL_SOURCE_LENGTH : target.OutputLength);
    }
    ++m_rowCounter;
    ++m_rowsConverted;
}

// Uses up one row without touching the application's buffers, so later rows still land in their
// own elements. The error is posted before the counters advance, because the listener files it
// under the current row.
void BlockColumnConverter::SkipRowWithError(const ErrorException& error)
{
    if (static_cast<size_t>(m_rowsConverted) >= m_sourceLengths.size())
    {
        return;
    }
    ErrorException placed(error);
    PlaceInRow(placed, static_cast<int64_t>(m_rowCounter), static_cast<int32_t>(m_columnIndex) + 1);
    m_listener.PostError(placed);
    ++m_rowCounter;
    ++m_rowsConverted;
}

} // namespace ODBC
} // namespace Orvel
