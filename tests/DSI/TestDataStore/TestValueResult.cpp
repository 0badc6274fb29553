/*
 * Serves rows held as raw bytes along three paths: cell by cell with RetrieveData, by pointer with
 * PeekData, and in blocks with DoBulkFetch. All three work from m_current and the same set of
 * unreadable cells, so a test can compare how a cursor behaves on each path. Public counters
 * record what was asked of the result.
 */
#include "tests/DSI/TestDataStore/TestValueResult.h"

#include <algorithm>
#include <cstring>

#include "DSI/Client/DSIResultColumn.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IBlockColumnConverter.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

using namespace Orvel::Support;

namespace Orvel {
namespace DSI {
namespace Test {

TestValueResult::TestValueResult(const std::vector<TestValueColumn>& columns, std::vector<TestValueRow> rows)
    : m_rows(std::move(rows)), m_current(SIZE_MAX)
{
    for (const TestValueColumn& column : columns)
    {
        AutoPtr<SqlTypeMetadata> type =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(column.m_sqlType, false, 0);
        // Set only when given, so that other columns keep the encoding the factory chose.
        if (ENC_UNSET != column.m_encoding)
        {
            type->m_encoding = column.m_encoding;
        }
        AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
        m_columns.AddColumn(new DSIResultColumn(std::move(type), std::move(columnMetadata)));
    }
}

// Copies the four bytes in the machine's own order; the explicit size keeps zero bytes, which most
// small numbers contain.
std::string TestValueResult::Int32Cell(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

ErrorException TestValueResult::UnreadableCellError()
{
    return ErrorException(DIAG_22018, COMPONENT_ID_DSI, orvel_wstring(u"UnreadableCell"));
}

bool TestValueResult::RetrieveData(uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    // Counted before the check, so a read that raises counts as well.
    ++m_retrieveCount;
    if (0 != m_unreadable.count({m_current, column}))
    {
        throw UnreadableCellError();
    }
    const std::optional<std::string>& cell = m_rows.at(m_current).at(column);
    if (!cell.has_value())
    {
        data->SetNull(true);
        return false;
    }
    return DSITypeUtilities::OutputBinaryData(cell->data(), static_cast<uint32_t>(cell->size()), data, offset,
                                              maxSize);
}

bool TestValueResult::PeekData(uint16_t column, const SqlTypeMetadata&, const void*& bytes, int64_t& size)
{
    // An unreadable cell is declined here, not raised; the error comes from RetrieveData. The size
    // comparison also covers SIZE_MAX, the position before the first row.
    if (!m_givesPeeks || (m_current >= m_rows.size()) || (0 != m_unreadable.count({m_current, column})))
    {
        return false;
    }
    ++m_peekCount;
    const std::optional<std::string>& cell = m_rows[m_current].at(column);
    // Points into m_rows, which does not change after construction. NULL gives a null pointer and
    // -1, while an empty value gives a real pointer and 0.
    bytes = cell.has_value() ? cell->data() : nullptr;
    size = cell.has_value() ? static_cast<int64_t>(cell->size()) : -1;
    return true;
}

bool TestValueResult::MoveToNextRow()
{
    // Capped at m_rows.size(), so moving on past the end can never reach SIZE_MAX and start over.
    m_current = (SIZE_MAX == m_current) ? 0 : std::min(m_current + 1, m_rows.size());
    return m_current < m_rows.size();
}

bool TestValueResult::IsBulkFetchSupported(const std::set<uint16_t>& columns)
{
    // Recorded even when blocks are refused, so a test can see what was asked.
    m_blockColumns = columns;
    return m_acceptsBlocks;
}

int64_t TestValueResult::DoBulkFetch(int64_t rowCount, std::vector<IBlockColumnConverter*>& converters)
{
    const size_t first = (SIZE_MAX == m_current) ? 0 : m_current + 1;
    if (first >= m_rows.size())
    {
        m_current = m_rows.size();
        return 0;
    }
    const size_t asked = m_ignoresRowCount ? size_t(2) : static_cast<size_t>(rowCount);
    // At most two rows a call: three rows with ten asked for come as 2, then 1, then 0.
    const size_t count = std::min<size_t>({asked, size_t(2), m_rows.size() - first});
    std::vector<Support::BulkValuePair> pairs(count);
    for (IBlockColumnConverter* converter : converters)
    {
        const uint16_t column = converter->GetColumnIndex();
        // The readable rows before an unreadable one go as one block.
        size_t pending = 0;
        // Hands over the rows gathered so far. The pairs are then overwritten from the start, so a
        // converter must be done with them when ConvertBlock returns.
        auto flush = [&]() {
            if (0 == pending)
            {
                return;
            }
            Support::BulkDataBlock block;
            block.m_layout = Support::BULK_LAYOUT_INDIRECT;
            block.m_rowCount = pending;
            block.m_values = pairs.data();
            converter->ConvertBlock(block);
            pending = 0;
        };
        for (size_t row = 0; row < count; ++row)
        {
            if (0 != m_unreadable.count({first + row, column}))
            {
                // Flushing first keeps the row order: the converter gets the rows before the bad
                // one, then the skip. Blocks and skips together make up count rows for each
                // column.
                flush();
                converter->SkipRowWithError(UnreadableCellError());
                continue;
            }
            const std::optional<std::string>& cell = m_rows[first + row][column];
            pairs[pending].m_value = cell.has_value() ? cell->data() : nullptr;
            pairs[pending].m_length =
                cell.has_value() ? static_cast<int64_t>(cell->size()) : Support::BULK_NULL_LENGTH;
            ++pending;
        }
        flush();
    }
    // The last row fetched becomes the current one. If count is 0 the position is unchanged, with
    // 0 - 1 wrapping back to SIZE_MAX.
    m_current = first + count - 1;
    return static_cast<int64_t>(count);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
