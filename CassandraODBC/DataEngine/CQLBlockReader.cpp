#include "CassandraODBC/DataEngine/CQLBlockReader.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "DSI/IBlockColumnConverter.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

using Support::BulkDataBlock;
using Support::BulkValuePair;
using Support::BULK_NULL_LENGTH;

namespace {

// Rows read per call at most: a rowset larger than this takes several.
constexpr size_t MAX_BLOCK_ROWS = 1024;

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
        column.m_length = metadata->m_lengthOrIntervalPrecision;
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
        if (index >= m_columns.size())
        {
            return false;
        }
        const Column& column = m_columns[index];
        const bool isCharacter = column.m_isBytes && (SQL_BINARY != column.m_sqlType) &&
                                 (SQL_VARBINARY != column.m_sqlType) && (SQL_LONGVARBINARY != column.m_sqlType);
        if ((isCharacter && !column.m_isUtf8) || (!column.m_isBytes && (0 == column.m_recordSize)))
        {
            return false;
        }
    }
    return true;
}

int64_t CQLBlockReader::Fetch(int64_t rowCount, bool isPaging, std::vector<DSI::IBlockColumnConverter*>& converters)
{
    if ((rowCount <= 0) || !CollectionVirtualTables::FetchNextRow(m_context, isPaging))
    {
        return 0;
    }
    // The rows of one page: the next row may be on a page that replaces it.
    const size_t capacity = std::min(static_cast<size_t>(rowCount), MAX_BLOCK_ROWS);
    const size_t width = converters.size();
    m_cells.resize(width * capacity);
    m_columnIndexes.resize(width);
    for (size_t k = 0; k < width; ++k)
    {
        m_columnIndexes[k] = converters[k]->GetColumnIndex();
    }
    CassIterator* iterator = m_context.m_rowIterator.Get();
    size_t rows = 0;
    do
    {
        const CassRow* row = cass_iterator_get_row(iterator);
        for (size_t k = 0; k < width; ++k)
        {
            m_cells[k * capacity + rows] = cass_row_get_column(row, m_columnIndexes[k]);
        }
        ++rows;
    } while ((rows < capacity) && cass_iterator_next(iterator));
    for (size_t k = 0; k < width; ++k)
    {
        ConvertColumn(*converters[k], &m_cells[k * capacity], rows);
    }
    return static_cast<int64_t>(rows);
}

void CQLBlockReader::ConvertColumn(DSI::IBlockColumnConverter& converter, const CassValue* const* cells,
                                   size_t rows)
{
    const Column& column = m_columns[converter.GetColumnIndex()];
    m_failedRows.clear();
    if (column.m_isBytes)
    {
        // Every cell of a column has the column's type (a NULL cell reads as
        // NULL whatever its type).
        const int32_t cqlType = (nullptr == cells[0]) ? CASS_VALUE_TYPE_UNKNOWN : cass_value_type(cells[0]);
        const bool isOwnBytes = CassandraValueConverter::IsOwnBytes(cqlType, column.m_sqlType);
        // Lists and sets of integers as text: the element type is the column's.
        const bool isIntegerCollection =
            !isOwnBytes && (nullptr != cells[0]) && CassandraValueConverter::IsIntegerCollection(cells[0]);
        const int32_t elementType = isIntegerCollection ? cass_value_primary_sub_type(cells[0]) : 0;
        const size_t limit =
            (column.m_length > 0) ? static_cast<size_t>(column.m_length) : std::numeric_limits<size_t>::max();
        m_pairs.resize(rows);
        m_text.clear();
        m_copiedRows.clear();
        for (size_t row = 0; row < rows; ++row)
        {
            BulkValuePair& pair = m_pairs[row];
            pair.m_value = nullptr;
            pair.m_length = BULK_NULL_LENGTH;
            if (isOwnBytes || isIntegerCollection)
            {
                const cass_byte_t* data = nullptr;
                size_t size = 0;
                if (CASS_OK != cass_value_get_bytes(cells[row], &data, &size))
                {
                    continue;
                }
                if (isOwnBytes && (size <= std::numeric_limits<uint32_t>::max()))
                {
                    pair.m_value = data;
                    pair.m_length = static_cast<int64_t>(size);
                    continue;
                }
                if (isIntegerCollection &&
                    CassandraValueConverter::IntegerCollectionText(cqlType, elementType, data, size, limit,
                                                                   m_scratch))
                {
                    KeepText(row);
                    continue;
                }
            }
            try
            {
                const void* bytes = nullptr;
                size_t size = 0;
                if (!CassandraValueConverter::ReadBytes(cqlType, cells[row], column.m_sqlType,
                                                        column.m_length, bytes, size, m_scratch))
                {
                    continue;
                }
                pair.m_length = static_cast<int64_t>(size);
                if (bytes != m_scratch.data())
                {
                    pair.m_value = bytes;
                    continue;
                }
                KeepText(row);
            }
            catch (const Support::ErrorException& error)
            {
                m_failedRows.emplace_back(row, error);
            }
        }
        for (size_t row : m_copiedRows)
        {
            m_pairs[row].m_value = m_text.data() + reinterpret_cast<size_t>(m_pairs[row].m_value);
        }
    }
    else
    {
        m_records.resize(rows * column.m_recordSize);
        m_lengths.resize(rows);
        CassandraValueConverter::ReadRecords(cells, rows, column.m_sqlType, m_records.data(),
                                             m_lengths.data(), m_failedRows);
    }
    size_t first = 0;
    for (const auto& [row, error] : m_failedRows)
    {
        ConvertRows(converter, column, first, row);
        converter.SkipRowWithError(error);
        first = row + 1;
    }
    ConvertRows(converter, column, first, rows);
}

void CQLBlockReader::KeepText(size_t row)
{
    // Pointed at once the block's text is complete: m_text may move as it grows.
    m_pairs[row].m_value = reinterpret_cast<const void*>(m_text.size());
    m_pairs[row].m_length = static_cast<int64_t>(m_scratch.size());
    m_text.append(m_scratch);
    m_copiedRows.push_back(row);
}

void CQLBlockReader::ConvertRows(DSI::IBlockColumnConverter& converter, const Column& column, size_t first,
                                 size_t end)
{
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
        block.m_values = m_records.data() + first * column.m_recordSize;
        block.m_valueStride = static_cast<int64_t>(column.m_recordSize);
        block.m_lengths = &m_lengths[first];
        block.m_lengthStride = sizeof(int64_t);
    }
    converter.ConvertBlock(block);
}

} // namespace CassandraODBC
} // namespace Orvel
