/*
 * Scans a table for a join, either directly or by hash partitions. m_readTable decides the mode:
 * while it is null, moves and reads go to the ETTable base, even as WriteRow copies rows out; once
 * ReadPartition sets it, they go to the loaded partition. The order is StartPartitions, a WriteRow
 * per row to keep, then ReadPartition for each partition, or ShareInnerPartitions and then
 * ReadPartition with no writing. m_columnMap translates table columns to partition columns in both
 * forms.
 */
#include "SQLEngine/Executor/ETree/Relational/ETPartitionedTable.h"

#include <iterator>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETPartitionedTable.cpp";

} // namespace

ETPartitionedTable::ETPartitionedTable(Support::SharedPtr<DSIExtResultSet> table)
    : ETTable(std::move(table), false)
{}

ETPartitionedTable::~ETPartitionedTable() {}

Support::orvel_wstring ETPartitionedTable::GetLogString() const
{
    return IsPartitioned() ? Support::orvel_wstring(u"Partitioned ") + ETTable::GetLogString()
                           : ETTable::GetLogString();
}

// Long columns that are not needed do not count, since StartPartitions copies needed columns only.
bool ETPartitionedTable::CanPartition()
{
    DSI::IColumns* columns = GetColumns();
    const uint16_t count = columns->GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        if (IsDataNeeded(i) && columns->GetColumn(i)->GetMetadata()->m_isLong)
        {
            return false;
        }
    }
    return true;
}

void ETPartitionedTable::StartPartitions(uint32_t count)
{
    DSI::IColumns* columns = GetColumns();
    std::vector<uint16_t> copied;
    m_columnMap.clear();
    const uint16_t columnCount = columns->GetColumnCount();
    for (uint16_t i = 0; i < columnCount; ++i)
    {
        if (IsDataNeeded(i))
        {
            // The partition column is the position in copied: if columns 1 and 4 are needed, the
            // map takes 1 to 0 and 4 to 1.
            m_columnMap[i] = static_cast<uint16_t>(copied.size());
            copied.push_back(i);
        }
    }
    // Without a needed column each row still takes a row of its partition,
    // in the first column's place.
    if (copied.empty() && (0 != columnCount))
    {
        copied.push_back(0);
    }
    m_copiedColumns.reset(new ColumnSubsetView(copied, columns));
    m_partitions.reset(new ETHashPartitions(m_copiedColumns.get(), this, count));
    m_columnRequests = std::vector<ETDataRequest>(copied.size());
    InitializeDataRequests(m_copiedColumns.get(), m_columnRequests, &m_partitions->GetTable(0));
    m_sharedInner = nullptr;
    m_readTable = nullptr;
    m_readPartition = -1;
}

bool ETPartitionedTable::ShareInnerPartitions(ETIndexedResult& inner)
{
    if (!inner.IsPartitioned())
    {
        RaiseInvalidOperation("ShareInnerPartitions", SOURCE_UNIT, __LINE__);
    }
    // Built aside and swapped in only once every needed column is found, so a false return leaves
    // the table's state as it was.
    std::map<uint16_t, uint16_t> columnMap;
    const uint16_t columnCount = GetColumns()->GetColumnCount();
    for (uint16_t i = 0; i < columnCount; ++i)
    {
        uint16_t tableColumn = 0;
        if (IsDataNeeded(i))
        {
            if (!inner.GetTableColumn(i, tableColumn))
            {
                return false;
            }
            columnMap[i] = tableColumn;
        }
    }
    m_columnMap.swap(columnMap);
    m_sharedCells = std::vector<ETDataRequest>(m_columnMap.size());
    size_t cell = 0;
    for (const auto& mapped : m_columnMap)
    {
        m_sharedCells[cell].SetMetadata(GetColumns()->GetColumn(mapped.first)->GetMetadata(), false);
        m_sharedCells[cell++].SetMaxSize(-1);
    }
    m_partitions.reset();
    m_sharedInner = &inner;
    m_readTable = nullptr;
    m_readPartition = -1;
    return true;
}

void ETPartitionedTable::WriteRow(uint32_t partition)
{
    if ((nullptr == m_partitions) || (nullptr != m_readTable))
    {
        RaiseInvalidOperation("WriteRow", SOURCE_UNIT, __LINE__);
    }
    ETTemporaryTable& table = m_partitions->AppendRow(partition);
    for (const auto& mapped : m_columnMap)
    {
        ETDataRequest& columnRequest = m_columnRequests[mapped.second];
        // The request is reused from row to row, so a NULL left by the previous row must be
        // cleared before the next value is read.
        columnRequest.GetData()->SetNull(false);
        ETTable::RetrieveData(mapped.first, columnRequest);
        table.WriteData(mapped.second, columnRequest.GetData(), 0);
    }
}

void ETPartitionedTable::ReadPartition(uint32_t partition)
{
    if (!IsPartitioned())
    {
        RaiseInvalidOperation("ReadPartition", SOURCE_UNIT, __LINE__);
    }
    if (nullptr != m_sharedInner)
    {
        m_sharedInner->LoadPartition(partition, nullptr);
        m_readTable = m_sharedInner->GetLoadedPartition();
    }
    else
    {
        // Only a change of partition releases the old one; asking for the current one again keeps
        // it and starts over at its first row. The sign test comes first because -1 stands for
        // none and must not reach the cast.
        if ((m_readPartition >= 0) && (static_cast<uint32_t>(m_readPartition) != partition))
        {
            m_partitions->Release(static_cast<uint32_t>(m_readPartition));
        }
        m_readTable = &m_partitions->Open(partition);
    }
    m_readPartition = partition;
    m_isRewound = true;
    SetHasRow(false);
}

void ETPartitionedTable::Close()
{
    m_readTable = nullptr;
    m_readPartition = -1;
    // The partitions were built with a raw pointer to the view in m_copiedColumns, so they are
    // destroyed before it.
    m_partitions.reset();
    m_sharedInner = nullptr;
    m_sharedCells.clear();
    m_columnRequests.clear();
    m_copiedColumns.reset();
    m_columnMap.clear();
    ETTable::Close();
}

void ETPartitionedTable::Reset()
{
    if (nullptr == m_readTable)
    {
        ETTable::Reset();
        return;
    }
    m_isRewound = true;
    SetHasRow(false);
}

// Once a partition is loaded the request's direction and offset are not consulted: a move goes to
// the first row after a rewind, else to the next.
bool ETPartitionedTable::DoMove(const ETMoveRequest& request)
{
    if (nullptr == m_readTable)
    {
        return ETTable::DoMove(request);
    }
    if (nullptr != m_sharedInner)
    {
        // By position, the cells copied: the inner side's seeks move the
        // same table.
        m_sharedRow = m_isRewound ? 0 : (m_sharedRow + 1);
        m_isRewound = false;
        // After a rewind the rows asked for are 0, 1, 2 and so on. The absolute seek makes each
        // move independent of where the inner side left the table.
        const bool isOnSharedRow =
            m_readTable->TemporaryTable::Move(TemporaryTable::DIRECTION_ABSOLUTE, m_sharedRow);
        if (isOnSharedRow)
        {
            // Cell k belongs to the k-th entry of m_columnMap, the order in which
            // ShareInnerPartitions set the metadata. The cells are filled now because the table
            // may stand on another row by the time the columns are read.
            size_t cell = 0;
            for (const auto& mapped : m_columnMap)
            {
                Support::SqlData* data = m_sharedCells[cell++].GetData();
                data->SetNull(false);
                m_readTable->RetrieveData(mapped.second, data, 0, -1);
            }
        }
        SetHasRow(isOnSharedRow);
        return isOnSharedRow;
    }
    const bool isOnRow = m_readTable->Move(m_isRewound ? TemporaryTable::DIRECTION_FIRST
                                                       : TemporaryTable::DIRECTION_NEXT,
                                           0);
    m_isRewound = false;
    SetHasRow(isOnRow);
    return isOnRow;
}

bool ETPartitionedTable::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if (nullptr == m_readTable)
    {
        return ETTable::RetrieveData(column, request);
    }
    const auto mapped = m_columnMap.find(column);
    if (m_columnMap.end() == mapped)
    {
        // Only needed columns are copied.
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    if (nullptr == m_sharedInner)
    {
        return m_readTable->RetrieveData(mapped->second, request.GetData(), request.GetOffset(),
                                         request.GetMaxSize());
    }
    // mapped->second is the inner side's column number, not a cell index, so the cell is found by
    // the entry's place in the map. With entries 1 to 3 and 4 to 0, column 4 is in cell 1.
    const size_t cell = static_cast<size_t>(std::distance(m_columnMap.begin(), mapped));
    return request.ServeWholeValue(*m_sharedCells[cell].GetData());
}

bool ETPartitionedTable::SetPeek(uint64_t ahead)
{
    // While a partition is read there is no looking ahead: only 0 is accepted.
    return (nullptr == m_readTable) ? ETTable::SetPeek(ahead) : (0 == ahead);
}

void ETPartitionedTable::CountRowsAhead(uint64_t& least, uint64_t& most)
{
    if (nullptr == m_readTable)
    {
        ETTable::CountRowsAhead(least, most);
        return;
    }
    ETRelationalExpr::CountRowsAhead(least, most);
}

bool ETPartitionedTable::IsBookmarkable()
{
    return (nullptr == m_readTable) && ETTable::IsBookmarkable();
}

uint32_t ETPartitionedTable::GetBookmarkSize()
{
    return (nullptr == m_readTable) ? ETTable::GetBookmarkSize() : 0;
}

} // namespace SQLEngine
} // namespace Orvel
