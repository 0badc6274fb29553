/*
 * Splits appended rows over a set of temporary tables, fixed in number once constructed, and reads
 * them back one partition at a time. Rows go in through AppendRow until the first Seal, which Open
 * and Take also trigger; after that appending raises. Sealing makes the tables read-only and
 * strips them of their blocks, and Release and Put strip a single table again after reading. A
 * table lent out by Take leaves a null slot, which GetTable rejects and the byte totals skip until
 * Put fills it.
 */
#include "SQLEngine/Executor/TemporaryTable/ETHashPartitions.h"

#include <algorithm>

#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/ETHashPartitions.cpp";
// Both bounds are powers of two, so doubling from the minimum lands exactly on the maximum.
constexpr uint32_t MAX_PARTITIONS = 64;
constexpr uint32_t MIN_PARTITIONS = 4;
// Each table works with one block: it appends into it, or reads from it.
constexpr uint64_t WORKING_BLOCKS = 1;
// The working blocks of all the tables take at most this share of the limit.
constexpr uint64_t LIMIT_SHARE = 4;
// Swapped out beyond the working blocks: every block is written once, in
// order, and read once.
constexpr uint32_t SWAP_PARAMETER = 0;

} // namespace

ETHashPartitions::ETHashPartitions(DSI::IColumns* columns, ETRelationalExpr* source, uint32_t count,
                                   TableMaker maker)
    : m_maker(std::move(maker))
{
    if ((nullptr == columns) && !m_maker)
    {
        ETNode::RaiseInvalidArgument("ETHashPartitions", SOURCE_UNIT, __LINE__);
    }
    if (!m_maker)
    {
        m_maker = [columns, source]() {
            // A value too long for a block goes to a cache of the table's
            // own; the table reserves its one working block.
            return MakeTemporaryTable(columns, source, BLOCK_SIZE, SWAP_PARAMETER, false, WORKING_BLOCKS);
        };
    }
    // The first table comes before the count is settled because its layout tells the real block
    // size; the loop below adds only the rest.
    AddTable();
    if (0 == count)
    {
        // Blocks hold at least the longest row: the count follows their size.
        count = GetCountFor(*DSI::MemoryManager::GetInstance(),
                            m_tables.front()->GetStore().GetLayout().m_blockSize);
    }
    m_tables.reserve(count);
    while (m_tables.size() < count)
    {
        AddTable();
    }
}

void ETHashPartitions::AddTable()
{
    m_tables.push_back(m_maker());
    // Kept in step with the tables but untouched by Take, so a lent partition still answers its
    // row count.
    m_rowCounts.push_back(0);
    if (m_tables.back().IsNull())
    {
        ETNode::RaiseInvalidOperation("AddTable", SOURCE_UNIT, __LINE__);
    }
    m_tables.back()->GetStore().SetAppendOnly();
}

ETHashPartitions::~ETHashPartitions() {}

uint64_t ETHashPartitions::GetRoom(DSI::MemoryManager& manager)
{
    const uint64_t threshold = manager.GetThreshold();
    const uint64_t held = manager.GetHeld();
    // The values are unsigned: without the test, holding more than the threshold would wrap to a
    // huge room.
    return (threshold > held) ? threshold - held : 0;
}

uint32_t ETHashPartitions::GetCountFor(DSI::MemoryManager& manager, uint64_t blockSize)
{
    // With 1.5 MiB of room and blocks of 16384 bytes the share is 24, so the count doubles from 4
    // to 16 and stops, as 32 exceeds 24. No room still gives 4.
    const uint64_t share =
        GetRoom(manager) / LIMIT_SHARE / (WORKING_BLOCKS * std::max<uint64_t>(blockSize, 1));
    uint32_t count = MIN_PARTITIONS;
    while ((count < MAX_PARTITIONS) && (2 * count <= share))
    {
        count *= 2;
    }
    return count;
}

ETTemporaryTable& ETHashPartitions::AppendRow(uint32_t partition)
{
    if (m_isSealed)
    {
        ETNode::RaiseInvalidOperation("AppendRow", SOURCE_UNIT, __LINE__);
    }
    ETTemporaryTable& table = GetTable(partition);
    table.AppendRow(true);
    // Counted after the append, so a row whose append throws is not included.
    ++m_rowCounts[partition];
    return table;
}

void ETHashPartitions::GiveBlocksBack(ETTemporaryTable& table)
{
    RowBlockStore& store = table.GetStore();
    table.ForgetCursorBlock();
    store.ReleaseAppendAndReadBlocks();
    // The quota is zero only while the loop gives blocks up; restoring it lets the table hold
    // blocks when it is read again.
    const uint64_t quota = store.GetBlockQuota();
    store.SetBlockQuota(0);
    while (store.GiveUpBlock())
    {
    }
    store.SetBlockQuota(quota);
}

void ETHashPartitions::Seal()
{
    if (m_isSealed)
    {
        return;
    }
    m_isSealed = true;
    for (Support::AutoPtr<ETTemporaryTable>& table : m_tables)
    {
        if (table.IsNull())
        {
            continue;
        }
        // Blocks read back are dropped again, never written twice.
        table->GetStore().SetReadOnly(true);
        GiveBlocksBack(*table);
    }
}

ETTemporaryTable& ETHashPartitions::GetTable(uint32_t partition) const
{
    if ((partition >= m_tables.size()) || m_tables[partition].IsNull())
    {
        ETNode::RaiseInvalidArgument("GetTable", SOURCE_UNIT, __LINE__);
    }
    return *m_tables[partition];
}

ETTemporaryTable& ETHashPartitions::Open(uint32_t partition)
{
    // Only the first call seals. Later ones leave other partitions' blocks alone, so a finished
    // partition keeps its memory until Release.
    Seal();
    return GetTable(partition);
}

void ETHashPartitions::Release(uint32_t partition)
{
    GiveBlocksBack(GetTable(partition));
}

Support::AutoPtr<ETTemporaryTable> ETHashPartitions::Take(uint32_t partition)
{
    Seal();
    // Called only for its check: a bad number or a partition already taken raises here.
    GetTable(partition);
    return std::move(m_tables[partition]);
}

void ETHashPartitions::Put(uint32_t partition, Support::AutoPtr<ETTemporaryTable> table)
{
    // Only an empty slot accepts a table, so a held partition is never overwritten.
    if ((partition >= m_tables.size()) || !m_tables[partition].IsNull() || table.IsNull())
    {
        ETNode::RaiseInvalidArgument("Put", SOURCE_UNIT, __LINE__);
    }
    m_tables[partition] = std::move(table);
    GiveBlocksBack(*m_tables[partition]);
}

uint64_t ETHashPartitions::GetSwapBytesWritten() const
{
    uint64_t bytes = 0;
    for (const Support::AutoPtr<ETTemporaryTable>& table : m_tables)
    {
        // A lent table counts as zero, so the total drops between Take and Put.
        bytes += table.IsNull() ? 0 : table->GetStore().GetSwapBytesWritten();
    }
    return bytes;
}

uint64_t ETHashPartitions::GetSwapBytesRead() const
{
    uint64_t bytes = 0;
    for (const Support::AutoPtr<ETTemporaryTable>& table : m_tables)
    {
        bytes += table.IsNull() ? 0 : table->GetStore().GetSwapBytesRead();
    }
    return bytes;
}

} // namespace SQLEngine
} // namespace Orvel
