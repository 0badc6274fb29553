/*
 * Reads a stretch of rows from one result page and gives it to the converters column by column.
 * Fetch moves to the next row and collects the columns' raw bytes and sizes; ConvertColumn then
 * turns one column into pointer pairs or fixed-size records, and ConvertRows passes on the runs
 * between failed rows. SetColumns has to come first, since CanRead and ConvertColumn depend on the
 * column descriptions it stores. The working arrays are members reused from column to column, so a
 * block's pointers hold only until the next column is converted.
 */
#include "CassandraODBC/DataEngine/CQLBlockReader.h"

#include <sqlext.h>

#include <algorithm>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "DSI/IBlockColumnConverter.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace CassandraODBC {

using Support::BulkDataBlock;
using Support::BulkValuePair;
using Support::BULK_NULL_LENGTH;

namespace {

// Rows read per call at most: a rowset larger than this takes several.
constexpr size_t MAX_BLOCK_ROWS = 256;

} // namespace

void CQLBlockReader::SetColumns(DSI::IColumns& columns)
{
    const uint16_t count = columns.GetColumnCount();
    m_columns.assign(count, Column());
    for (uint16_t index = 0; index < count; ++index)
    {
        const Support::SqlTypeMetadata* metadata = columns.GetColumn(index)->GetMetadata();
        Column& column = m_columns[index];
        column.m_sqlType = metadata->GetSqlType();
        column.m_recordSize = CassandraValueConverter::RecordSize(column.m_sqlType);
        column.m_isBytes = CassandraValueConverter::IsByteSqlType(column.m_sqlType);
        // The client's text is UTF-8; the US-ASCII columns (ascii, inet, uuid
        // text) hold ASCII, which is the same bytes.
        column.m_isUtf8 = (Support::ENC_UTF8 == metadata->m_encoding) || (Support::ENC_UNSET == metadata->m_encoding) ||
                          (Support::ENC_US_ASCII == metadata->m_encoding);
    }
}

bool CQLBlockReader::CanRead(const std::set<uint16_t>& columns) const
{
    for (uint16_t index : columns)
    {
        // Before SetColumns has run this refuses every number; with three columns, 2 is the last
        // one accepted.
        if (index >= m_columns.size())
        {
            return false;
        }
        const Column& column = m_columns[index];
        // Binary types carry bytes without an encoding, so they are exempt from the UTF-8 test.
        const bool isCharacter = column.m_isBytes && (SQL_BINARY != column.m_sqlType) &&
                                 (SQL_VARBINARY != column.m_sqlType) && (SQL_LONGVARBINARY != column.m_sqlType);
        // A type that is neither bytes nor given a record size has no array to be read into.
        if ((isCharacter && !column.m_isUtf8) || (!column.m_isBytes && (0 == column.m_recordSize)))
        {
            return false;
        }
    }
    return true;
}

int64_t CQLBlockReader::Fetch(int64_t rowCount, bool isPaging, std::vector<DSI::IBlockColumnConverter*>& converters)
{
    // rowCount is tested first, so that a request for no rows leaves the iterator where it is.
    if ((rowCount <= 0) || !CollectionVirtualTables::FetchNextRow(m_context, isPaging))
    {
        return 0;
    }
    // The rows of one page (the next row may be on a page that replaces it),
    // every converter's column read in one pass over them.
    const size_t capacity = std::min(static_cast<size_t>(rowCount), MAX_BLOCK_ROWS);
    const size_t width = converters.size();
    m_columnIndexes.resize(width);
    for (size_t k = 0; k < width; ++k)
    {
        m_columnIndexes[k] = Position(converters[k]->GetColumnIndex());
    }
    // One run of capacity entries per converter: row r of converter k is at k * capacity + r, so
    // with a capacity of 256 row 3 of converter 2 is entry 515. The stride stays capacity even
    // when fewer rows are read.
    m_values.resize(width * capacity);
    m_sizes.resize(width * capacity);
    CassIterator* iterator = m_context.m_rowIterator.Get();
    const size_t rows = cass_iterator_get_columns_bytes(iterator, m_columnIndexes.data(), width, capacity,
                                                        m_values.data(), m_sizes.data());
    if (0 == rows)
    {
        return 0;
    }
    // On to the last row read, also when a conversion fails: the rows are
    // consumed either way, as a row-by-row fetch consumes its row.
    const auto moveOn = [iterator, rows]() { cass_iterator_skip_rows(iterator, rows - 1); };
    // The iterator stays on the block's first row until the columns are done, because
    // ConvertColumn reads client values starting from there. Moving on skips rows - 1, as
    // FetchNextRow already reached the first: a block of 256 skips 255.
    try
    {
        for (size_t k = 0; k < width; ++k)
        {
            ConvertColumn(*converters[k], &m_values[k * capacity], &m_sizes[k * capacity], rows);
        }
    }
    catch (...)
    {
        moveOn();
        throw;
    }
    moveOn();
    return static_cast<int64_t>(rows);
}

void CQLBlockReader::ConvertColumn(DSI::IBlockColumnConverter& converter, const cass_byte_t* const* values,
                                   const int32_t* sizes, size_t rows)
{
    const uint16_t index = converter.GetColumnIndex();
    const Column& column = m_columns[index];
    // The column's number finds its description; its place in the CQL result may differ under a
    // projection.
    const size_t position = Position(index);
    CassIterator* iterator = m_context.m_rowIterator.Get();
    const int32_t cqlType = cass_result_column_type(m_context.m_result.Get(), position);
    m_failedRows.clear();
    if (column.m_isBytes && CassandraValueConverter::IsOwnBytes(cqlType, column.m_sqlType))
    {
        // Text and blobs are handed over where the client holds them.
        m_pairs.resize(rows);
        BulkValuePair* pair = m_pairs.data();
        for (size_t row = 0; row < rows; ++row)
        {
            // A negative size is null, while a size of 0 keeps its pointer and is an empty value.
            const int32_t size = sizes[row];
            pair[row].m_value = (size < 0) ? nullptr : values[row];
            pair[row].m_length = (size < 0) ? BULK_NULL_LENGTH : size;
        }
    }
    else if (column.m_isBytes)
    {
        // Other values are read from the client's values: lists and sets of
        // integers as text from their bytes, the element type being the
        // column's. The block's client values are fetched once a row needs them.
        bool haveCells = false;
        // m_cells is shared between columns, so the flag is local: each column has to fetch its
        // own values before using them.
        const auto cellsRead = [&]() {
            if (!haveCells)
            {
                m_cells.resize(rows);
                cass_iterator_get_column_values(iterator, position, rows, m_cells.data());
                haveCells = true;
            }
        };
        const CassValue* first = nullptr;
        cass_iterator_get_column_values(iterator, position, 1, &first);
        const bool isIntegerCollection =
            (nullptr != first) && CassandraValueConverter::IsIntegerCollection(first);
        const int32_t elementType = isIntegerCollection ? cass_value_primary_sub_type(first) : 0;
        m_pairs.resize(rows);
        m_text.clear();
        m_copiedRows.clear();
        for (size_t row = 0; row < rows; ++row)
        {
            BulkValuePair& pair = m_pairs[row];
            const int32_t size = sizes[row];
            if (size < 0)
            {
                pair.m_value = nullptr;
                pair.m_length = BULK_NULL_LENGTH;
                continue;
            }
            // Null is the default, and it stands when ReadBytes answers false.
            pair.m_value = nullptr;
            pair.m_length = BULK_NULL_LENGTH;
            // The text is written straight into the block's text.
            const size_t start = m_text.size();
            if (isIntegerCollection &&
                CassandraValueConverter::IntegerCollectionText(cqlType, elementType, values[row],
                                                               static_cast<size_t>(size),
                                                               CassandraValueConverter::WHOLE_TEXT, m_text))
            {
                KeptAt(row, start);
                continue;
            }
            try
            {
                cellsRead();
                const void* bytes = nullptr;
                size_t length = 0;
                if (!CassandraValueConverter::ReadBytes(cqlType, m_cells[row], column.m_sqlType, bytes, length,
                                                        m_scratch))
                {
                    continue;
                }
                pair.m_length = static_cast<int64_t>(length);
                // Bytes outside the scratch string can be pointed at directly. Those inside it
                // must be copied to m_text, since the scratch is reused for the next row.
                if (bytes != m_scratch.data())
                {
                    pair.m_value = bytes;
                    continue;
                }
                m_text.append(m_scratch);
                KeptAt(row, start);
            }
            catch (const Support::ErrorException& error)
            {
                // Recorded, not thrown, so the remaining rows are still read; exceptions of other
                // types leave the method.
                m_failedRows.emplace_back(row, error);
            }
        }
        // Only these rows hold offsets; the others hold real pointers or null, which adding the
        // base would corrupt.
        for (size_t row : m_copiedRows)
        {
            m_pairs[row].m_value = m_text.data() + reinterpret_cast<size_t>(m_pairs[row].m_value);
        }
    }
    else
    {
        m_records.resize(rows * column.m_recordSize);
        m_lengths.resize(rows);
        CassandraValueConverter::ReadRecords(cqlType, values, sizes, rows, column.m_sqlType,
                                             m_records.data(), m_lengths.data(), m_failedRows);
    }
    // Failed rows cut the block into runs, and the converter must meet every row once and in
    // order, so the failures have to be listed by ascending row. With 10 rows and a failure in row
    // 4, it gets rows 0 to 3, then row 4 alone, then rows 5 to 9.
    size_t first = 0;
    for (const auto& [row, error] : m_failedRows)
    {
        ConvertRows(converter, column, first, row);
        if (!ConvertLongNumber(converter, column, cqlType, values[row], sizes[row]))
        {
            converter.SkipRowWithError(error);
        }
        first = row + 1;
    }
    ConvertRows(converter, column, first, rows);
}

// Reads the failed cell a second time, because the number's digits travel in the LongNumberError
// that the reader throws. On false the converter has been given nothing, and the caller reports
// the recorded error for the row.
bool CQLBlockReader::ConvertLongNumber(DSI::IBlockColumnConverter& converter, const Column& column,
                                       int32_t cqlType, const cass_byte_t* bytes, int32_t size)
{
    const CassandraValueConverter::CellPlan plan = CassandraValueConverter::PlanCell(column.m_sqlType);
    if (column.m_isBytes || (size < 0) || (nullptr == plan.m_readRecord))
    {
        return false;
    }
    if (m_longNumberHolder.IsNull() || (m_longNumberType->GetSqlType() != column.m_sqlType))
    {
        // The holder was made from the old metadata, so it is released before that metadata is
        // replaced.
        m_longNumberHolder.Reset(nullptr);
        m_longNumberType = Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
            column.m_sqlType, false, 0);
        // Only a varint or a Cassandra decimal holds such numbers: the type
        // of values of their own digits, displayed as the column is.
        m_longNumberType->m_isPrecisionOfValue = (SQL_NUMERIC == column.m_sqlType);
        m_longNumberType->m_isScaleOfValue = (SQL_DECIMAL == column.m_sqlType);
        m_longNumberHolder = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_longNumberType.Get());
        m_longNumberHolder->AcceptLongNumbers();
    }
    try
    {
        plan.m_readRecord(cqlType, bytes, static_cast<size_t>(size), m_longNumberHolder->GetBuffer());
        // The second read succeeded, so this was no long number and the first failure stands.
        return false;
    }
    catch (const LongNumberError& error)
    {
        if (!m_longNumberHolder->SetLongNumber(error.GetNumber()))
        {
            return false;
        }
    }
    catch (const Support::ErrorException&)
    {
        return false;
    }
    m_longNumberHolder->SetNull(false);
    // This accounts for the row in the converter, so the caller must not also skip it.
    converter.ConvertRowValue(*m_longNumberHolder);
    return true;
}

void CQLBlockReader::KeptAt(size_t row, size_t start)
{
    // Pointed at once the block's text is complete: m_text may move as it grows.
    m_pairs[row].m_value = reinterpret_cast<const void*>(start);
    // The length is all the text added since start, so this must run before another row appends.
    // If start is 5 and m_text now has 12 characters, the value is 7 long.
    m_pairs[row].m_length = static_cast<int64_t>(m_text.size() - start);
    m_copiedRows.push_back(row);
}

void CQLBlockReader::ConvertRows(DSI::IBlockColumnConverter& converter, const Column& column, size_t first,
                                 size_t end)
{
    // Runs are empty when failures are adjacent or at either end of the block. Returning here also
    // avoids indexing one past the arrays when the last row failed.
    if (first >= end)
    {
        return;
    }
    BulkDataBlock block;
    block.m_rowCount = end - first;
    if (column.m_isBytes)
    {
        block.m_layout = Support::BULK_LAYOUT_INDIRECT;
        block.m_values = &m_pairs[first];
    }
    else
    {
        block.m_layout = Support::BULK_LAYOUT_STRIDED;
        // Records lie end to end, so the run starts at a byte offset: with 16-byte records, row 5
        // begins at byte 80.
        block.m_values = m_records.data() + first * column.m_recordSize;
        block.m_valueStride = static_cast<int64_t>(column.m_recordSize);
        block.m_lengths = &m_lengths[first];
        block.m_lengthStride = sizeof(int64_t);
    }
    converter.ConvertBlock(block);
}

} // namespace CassandraODBC
} // namespace Orvel
