#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "Support/EncodingType.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace DSI {
namespace Test {

// A column of a TestValueResult: its ODBC SQL type and, for character
// types, the encoding its values are held in (unset: the type's default).
struct TestValueColumn
{
    int16_t m_sqlType;
    Support::EncodingType m_encoding = Support::ENC_UNSET;
};

// A row's cells: the bytes of each value as the data store holds it (an
// INTEGER cell holds the four bytes of an int32_t), or none for NULL.
typedef std::vector<std::optional<std::string>> TestValueRow;

// A result set over rows the test gives, as the ODBC cursor reads one: cells
// are retrieved in pieces from any offset. It fetches in blocks of at most
// two rows when the test lets it (AcceptBlockFetch); no result of the real
// data store does.
class TestValueResult : public DSISimpleResultSet
{
public:
    TestValueResult(const std::vector<TestValueColumn>& columns, std::vector<TestValueRow> rows);

    IColumns* GetSelectColumns() override { return &m_columns; }
    bool CopiesCellsOnly() const noexcept override { return true; }
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // The cell's bytes as held once the test lets it (GivePeeks).
    bool PeekData(uint16_t column, const Support::SqlTypeMetadata& metadata, const void*& bytes,
                  int64_t& size) override;
    // The same bytes: a cell of a record type holds its record.
    bool PeekRecord(uint16_t column, const Support::SqlTypeMetadata& metadata, const void*& record,
                    int64_t& size) override
    {
        return PeekData(column, metadata, record, size);
    }
    bool HasRowCount() override { return true; }
    int64_t GetRowCount() override { return static_cast<int64_t>(m_rows.size()); }
    bool IsBulkFetchSupported(const std::set<uint16_t>& columns) override;
    void SetRowsetSize(uint64_t rowsetSize) override { m_rowsetSizes.push_back(rowsetSize); }

    static std::string Int32Cell(int32_t value);

    void AcceptBlockFetch() { m_acceptsBlocks = true; }
    // PeekData gives readable cells of the current row.
    void GivePeeks() { m_givesPeeks = true; }
    // The cell cannot be read: the row path raises UnreadableCellError(), the
    // block path skips the row of that column with it.
    void MakeUnreadable(size_t row, uint16_t column) { m_unreadable.insert({row, column}); }
    static Support::ErrorException UnreadableCellError();
    // Blocks of two rows even when fewer were asked for.
    void IgnoreRowCount() { m_ignoresRowCount = true; }

    // What the cursor did to the result.
    int32_t m_closeCount = 0;
    int32_t m_retrieveCount = 0;
    int32_t m_peekCount = 0;
    std::vector<uint64_t> m_rowsetSizes;
    std::set<uint16_t> m_blockColumns;

protected:
    void DoCloseCursor() override { ++m_closeCount; }
    bool MoveToNextRow() override;
    int64_t DoBulkFetch(int64_t rowCount, std::vector<IBlockColumnConverter*>& converters) override;

private:
    DSIResultSetColumns m_columns;
    std::vector<TestValueRow> m_rows;
    // The current row; m_rows.size() past the end, SIZE_MAX before the first.
    size_t m_current;
    bool m_acceptsBlocks = false;
    bool m_givesPeeks = false;
    bool m_ignoresRowCount = false;
    std::set<std::pair<size_t, uint16_t>> m_unreadable;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
