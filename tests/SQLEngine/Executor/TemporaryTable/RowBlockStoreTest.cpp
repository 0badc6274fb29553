#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/FileSwapStore.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// A store of one BIGINT column in blocks of four rows.
struct Int64Store
{
    explicit Int64Store(uint64_t limit, uint16_t strategy = DSI::MEMORY_STRATEGY_DEFAULT,
                        uint64_t residentLimit = 0)
        : m_manager(MakeMemoryManager(limit, strategy)), m_columns(MakeColumns({{-5, 0}})),
          m_store(4 * (16 + 8), m_columns.get(), nullptr, 256, 1,
                  new ETMSSwapAssistant(residentLimit, m_manager.get()), m_manager.get())
    {}

    void Append(int64_t value)
    {
        DSI::RowBlock* block = m_store.AppendRow();
        block->SetData(0, &value, sizeof(value), 0);
    }

    int64_t Read(DSI::RowBlock*& cursor, uint64_t row)
    {
        m_store.GetRow(cursor, row);
        Support::AutoPtr<Support::SqlData> holder = MakeHolder(m_columns->GetColumn(0));
        cursor->GetData(0, holder.Get(), 0, -1);
        return GetValue<int64_t>(*holder);
    }

    // Room for n blocks of this layout.
    static uint64_t BlocksOf(uint64_t n) { return n * (4 * 24 + 48); }

    std::unique_ptr<DSI::MemoryManager> m_manager;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    RowBlockStore m_store;
};

} // namespace

TEST(RowBlockStoreTest, LayoutRoundsCellsAndRows)
{
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}, {4, 0}, {12, 5}, {-10, 0}});
    const DSI::RowBlockLayout layout = RowBlockStore::MakeLayout(4, columns.get(), nullptr, 256);
    ASSERT_EQ(4u, layout.m_columnSlots.size());
    EXPECT_EQ(8u, layout.m_columnSlots[0].m_width); // 4 header + 4 data
    EXPECT_EQ(8u, layout.m_columnSlots[1].m_offset);
    EXPECT_EQ(8u + 5 * 4, layout.m_columnSlots[2].m_width); // five UTF-8 characters
    EXPECT_TRUE(layout.m_columnSlots[2].m_variableLength);
    EXPECT_EQ(8u + 256, layout.m_columnSlots[3].m_width); // long data: inline prefix
    EXPECT_EQ(48u, layout.m_columnSlots[3].m_offset);
    EXPECT_EQ(48u + 264, layout.m_rowSize);
    EXPECT_EQ(1u, layout.m_rowsPerBlock); // a block smaller than a row holds one
    EXPECT_EQ(8u, layout.m_rowsStart);
    EXPECT_EQ(8u + 312, layout.m_blockSize);

    // WVARCHAR(5): five UTF-16 code units, or five whole characters of UTF-8.
    std::unique_ptr<DSI::DSIResultSetColumns> wide = MakeColumns({{-9, 5}, {-9, 5}});
    wide->GetColumn(0)->GetMetadata()->m_encoding = Support::ENC_UTF16_LE;
    wide->GetColumn(1)->GetMetadata()->m_encoding = Support::ENC_UTF8;
    const DSI::RowBlockLayout wideLayout = RowBlockStore::MakeLayout(4, wide.get(), nullptr, 256);
    EXPECT_EQ(8u + 5 * 2, wideLayout.m_columnSlots[0].m_width);
    EXPECT_EQ(8u + 5 * 4, wideLayout.m_columnSlots[1].m_width);
}

TEST(RowBlockStoreTest, RowsFilledPastTheLimitReadBackExactly)
{
    Int64Store fixture(Int64Store::BlocksOf(4));
    for (int64_t i = 0; i < 1000; ++i)
    {
        fixture.Append(i * 7 - 3);
    }
    EXPECT_TRUE(fixture.m_store.HasSwapStore());
    EXPECT_EQ(1000u, fixture.m_store.GetRowCount());
    EXPECT_EQ(250u, fixture.m_store.GetBlockCount());
    EXPECT_LE(fixture.m_manager->GetPeakUsed(), Int64Store::BlocksOf(4));
    DSI::RowBlock* cursor = nullptr;
    for (uint64_t row : {999u, 0u, 1u, 2u, 3u, 4u, 500u, 998u, 3u})
    {
        EXPECT_EQ(static_cast<int64_t>(row) * 7 - 3, fixture.Read(cursor, row)) << row;
    }
    for (uint64_t row = 0; row < 1000; ++row)
    {
        ASSERT_EQ(static_cast<int64_t>(row) * 7 - 3, fixture.Read(cursor, row)) << row;
    }
}

// A block whose offset table no longer follows its rows (sorted in place)
// goes to the swap file as it lies and comes back in the same order.
TEST(RowBlockStoreTest, ABlockReorderedInPlaceSwapsAsItLies)
{
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(1 << 20);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{12, 400}});
    RowBlockStore store(32768, columns.get(), nullptr, 256, 1, new ETMSSwapAssistant(0, manager.get()),
                        manager.get(), true);
    const auto textOf = [](uint64_t row) {
        return std::string(10 + row % 50, static_cast<char>('a' + row % 26));
    };
    const uint64_t rowCount = 20000;
    for (uint64_t row = 0; row < rowCount; ++row)
    {
        const std::string value = textOf(row);
        store.AppendRow()->SetData(0, value.data(), static_cast<uint32_t>(value.size()), 0);
    }
    Support::AutoPtr<Support::SqlData> text = MakeHolder(columns->GetColumn(0));
    DSI::RowBlock* cursor = nullptr;
    store.GetRow(cursor, 4);
    unsigned char* table = cursor->GetDataArea();
    std::swap_ranges(table + 4 * sizeof(int64_t), table + 5 * sizeof(int64_t), table + 7 * sizeof(int64_t));
    store.ReleaseReadBlock(cursor);
    cursor = nullptr;
    while (store.GiveUpBlock())
    {}
    for (uint64_t row = 0; row < rowCount; ++row)
    {
        store.GetRow(cursor, row);
        cursor->GetData(0, text.Get(), 0, -1);
        ASSERT_EQ(textOf((4 == row) ? 7 : (7 == row) ? 4 : row), GetText(*text)) << row;
    }
}

TEST(RowBlockStoreTest, GetRowAnswersWhetherTheCursorMoved)
{
    Int64Store fixture(Int64Store::BlocksOf(8));
    for (int64_t i = 0; i < 10; ++i)
    {
        fixture.Append(i);
    }
    DSI::RowBlock* cursor = nullptr;
    EXPECT_TRUE(fixture.m_store.GetRow(cursor, 1));
    EXPECT_FALSE(fixture.m_store.GetRow(cursor, 3));
    EXPECT_TRUE(fixture.m_store.GetRow(cursor, 4)); // the row after the block
    for (uint64_t row : {10u, 11u})
    {
        try
        {
            fixture.m_store.GetRow(cursor, row);
            ADD_FAILURE() << row;
        }
        catch (const DSI::DSIException& error)
        {
            EXPECT_EQ("SwapInvalidRowNum", KeyOf(error));
        }
    }
    Int64Store empty(Int64Store::BlocksOf(8));
    DSI::RowBlock* none = nullptr;
    EXPECT_THROW(empty.m_store.GetRow(none, 0), DSI::DSIException);
}

TEST(RowBlockStoreTest, AppendingAfterTheLastBlockWasSwappedOutReloadsIt)
{
    Int64Store fixture(Int64Store::BlocksOf(3));
    for (int64_t i = 0; i < 6; ++i) // blocks 0 and 1, the last one half full
    {
        fixture.Append(i);
    }
    DSI::RowBlock* cursor = nullptr;
    // Reading the early rows evicts the append block's buffer.
    for (uint64_t row = 0; row < 4; ++row)
    {
        fixture.Read(cursor, row);
    }
    fixture.m_store.ReleaseReadBlock(cursor);
    cursor = nullptr;
    for (int64_t i = 6; i < 40; ++i)
    {
        fixture.Append(i);
    }
    for (uint64_t row = 0; row < 40; ++row)
    {
        ASSERT_EQ(static_cast<int64_t>(row), fixture.Read(cursor, row)) << row;
    }
}

TEST(RowBlockStoreTest, MemoryOnlyStrategyNeverSwaps)
{
    Int64Store fixture(Int64Store::BlocksOf(3), DSI::MEMORY_STRATEGY_MEMORY_ONLY);
    try
    {
        for (int64_t i = 0; i < 100; ++i)
        {
            fixture.Append(i);
        }
        ADD_FAILURE();
    }
    catch (const DSI::DSIException& error)
    {
        EXPECT_EQ("DSIMemAllocErr", KeyOf(error));
        EXPECT_EQ(Support::DIAG_HY013, error.GetDiagState());
    }
    EXPECT_FALSE(fixture.m_store.HasSwapStore());
    EXPECT_EQ(12u, fixture.m_store.GetRowCount()); // what fitted stays readable
    DSI::RowBlock* cursor = nullptr;
    EXPECT_EQ(11, fixture.Read(cursor, 11));
}

// The limit is the process's: where other tables hold all of it, a store
// still starts and fills, with a block past the limit (another past it would
// not be needed: that one swaps), and reads every row back.
TEST(RowBlockStoreTest, AStoreWhoseLimitOthersHoldSwapsWithABlockPastIt)
{
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(Int64Store::BlocksOf(4));
    DSI::MemoryBuffer* others =
        manager->AllocateBuffer(manager->GetLimit() - DSI::MemoryManager::BUFFER_OVERHEAD);
    ASSERT_NE(nullptr, others);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{-5, 0}});
    {
        RowBlockStore store(4 * (16 + 8), columns.get(), nullptr, 256, 2, new ETMSSwapAssistant(0, manager.get()),
                            manager.get());
        for (int64_t i = 0; i < 100; ++i)
        {
            DSI::RowBlock* block = store.AppendRow();
            block->SetData(0, &i, sizeof(i), 0);
        }
        EXPECT_TRUE(store.HasSwapStore());
        EXPECT_EQ(manager->GetLimit() + Int64Store::BlocksOf(1), manager->GetPeakUsed());
        DSI::RowBlock* cursor = nullptr;
        Support::AutoPtr<Support::SqlData> holder = MakeHolder(columns->GetColumn(0));
        for (uint64_t row : {99u, 0u, 57u})
        {
            store.GetRow(cursor, row);
            cursor->GetData(0, holder.Get(), 0, -1);
            EXPECT_EQ(static_cast<int64_t>(row), GetValue<int64_t>(*holder)) << row;
        }
    }
    EXPECT_EQ(manager->GetLimit(), manager->GetUsed());
    manager->ReleaseBuffer(others);
}

// Blocks are at most a thirty-second of the limit, however large the
// preferred size; a block must hold a row, and exact sizes are kept.
TEST(RowBlockStoreTest, BlocksFitTheLimit)
{
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(2 << 20);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{-5, 0}});
    RowBlockStore capped(2 << 20, columns.get(), nullptr, 256, 1, new ETMSSwapAssistant(0, manager.get()),
                         manager.get());
    EXPECT_LE(capped.GetLayout().m_blockSize, 65536u);
    EXPECT_GT(capped.GetLayout().m_blockSize, 60000u);
    RowBlockStore exact(2 << 20, columns.get(), nullptr, 256, 1, new ETMSSwapAssistant(0, manager.get()),
                        manager.get(), false, true);
    EXPECT_GT(exact.GetLayout().m_blockSize, 2000000u);
    // Packed rows of up to 40,000 and 160,000 bytes (VARCHAR of UTF-8).
    for (uint32_t length : {10000u, 40000u})
    {
        std::unique_ptr<DSI::DSIResultSetColumns> wide = MakeColumns({{12, length}});
        const DSI::RowBlockLayout packed =
            RowBlockStore::MakeLayout(2 << 20, wide.get(), nullptr, 256, true, 65536);
        const uint64_t rowBytes = packed.m_blockSize - packed.m_rowsStart;
        EXPECT_GE(rowBytes, packed.m_maxRowSize) << length;
        EXPECT_EQ(std::max<uint64_t>(packed.m_maxRowSize, 65536), rowBytes) << length;
    }
}

// Rows of an append-only store change only in the last block: a block read
// back while rows are still appended goes out again unwritten, the last one
// is written again once rows go into it, and after a clear every block is
// new. A plain store writes the blocks it reads back again.
TEST(RowBlockStoreTest, AnAppendOnlyStoreWritesAgainOnlyTheBlockRowsGoInto)
{
    for (const bool isAppendOnly : {true, false})
    {
        Int64Store fixture(Int64Store::BlocksOf(3));
        RowBlockStore& store = fixture.m_store;
        if (isAppendOnly)
        {
            store.SetAppendOnly();
        }
        DSI::RowBlock* cursor = nullptr;
        const auto readAll = [&](int64_t base) {
            for (uint64_t row = 0; row < store.GetRowCount(); ++row)
            {
                ASSERT_EQ(base + static_cast<int64_t>(row), fixture.Read(cursor, row)) << row << isAppendOnly;
            }
            store.ReleaseReadBlock(cursor);
            cursor = nullptr;
        };
        for (int64_t i = 0; i < 38; ++i) // ten blocks, the last half full
        {
            fixture.Append(i);
        }
        // Blocks 0 to 6 went out; reading every row twice writes the three
        // others once, where a plain store writes each block it reads back.
        const uint64_t blockBytes = store.GetSwapBytesWritten() / 7;
        uint64_t written = store.GetSwapBytesWritten();
        readAll(0);
        readAll(0);
        EXPECT_EQ(isAppendOnly, store.GetSwapBytesWritten() - written <= 3 * blockBytes) << isAppendOnly;
        // Rows into the last block while early ones are read back.
        for (int64_t i = 38; i < 41; ++i)
        {
            fixture.Append(i);
            ASSERT_EQ(i / 3, fixture.Read(cursor, static_cast<uint64_t>(i / 3)));
            store.ReleaseReadBlock(cursor);
            cursor = nullptr;
        }
        readAll(0);
        // Read-only and back: the last block read then still takes new rows.
        store.SetReadOnly(true);
        readAll(0);
        fixture.Append(41);
        written = store.GetSwapBytesWritten();
        readAll(0);
        EXPECT_LE(store.GetSwapBytesWritten() - written, isAppendOnly ? blockBytes : 11 * blockBytes);
        store.Clear();
        for (int64_t i = 0; i < 30; ++i)
        {
            fixture.Append(100 + i);
        }
        readAll(100);
    }
}

TEST(RowBlockStoreTest, ClearKeepsItsBlocksForReuse)
{
    Int64Store fixture(Int64Store::BlocksOf(16));
    for (int64_t i = 0; i < 20; ++i)
    {
        fixture.Append(i);
    }
    const uint64_t used = fixture.m_manager->GetUsed();
    fixture.m_store.Clear();
    EXPECT_EQ(0u, fixture.m_store.GetRowCount());
    for (int64_t i = 0; i < 20; ++i)
    {
        fixture.Append(100 + i);
    }
    EXPECT_EQ(used, fixture.m_manager->GetUsed());
    DSI::RowBlock* cursor = nullptr;
    EXPECT_EQ(119, fixture.Read(cursor, 19));
    fixture.m_store.SetBlockQuota(1);
    fixture.m_store.Clear();
    fixture.m_store.TrimFreeBlocks();
    EXPECT_EQ(1u, fixture.m_store.GetHeldBlockCount());
}

TEST(RowBlockStoreTest, CopyTakesABlockFromItsSourceWhenMemoryIsOut)
{
    Int64Store fixture(Int64Store::BlocksOf(3));
    for (int64_t i = 0; i < 30; ++i)
    {
        fixture.Append(i);
    }
    RowBlockStore copy(fixture.m_store);
    EXPECT_EQ(1u, copy.GetHeldBlockCount());
    EXPECT_EQ(0u, copy.GetRowCount());
    DSI::RowBlock* block = copy.AppendRow();
    int64_t value = 42;
    block->SetData(0, &value, sizeof(value), 0);
    DSI::RowBlock* cursor = nullptr;
    EXPECT_EQ(29, fixture.Read(cursor, 29));
    EXPECT_EQ(5, fixture.Read(cursor, 5));
}

// Where the manager refuses a store, its donor writes out blocks and gives
// their memory back: the store's rows stay in memory, the donor's read back
// from the swap file. Without a donor, or past what the donor can give, the
// store swaps its own blocks.
TEST(RowBlockStoreTest, AStoreTakesMemoryFromItsDonorBeforeSwapping)
{
    Int64Store donor(Int64Store::BlocksOf(8));
    for (int64_t i = 0; i < 32; ++i)
    {
        donor.Append(i);
    }
    EXPECT_FALSE(donor.m_store.HasSwapStore());
    RowBlockStore store(4 * (16 + 8), donor.m_columns.get(), nullptr, 256, 1,
                        new ETMSSwapAssistant(0, donor.m_manager.get()), donor.m_manager.get());
    store.SetDonor(&donor.m_store);
    for (int64_t i = 0; i < 24; ++i)
    {
        ASSERT_TRUE(store.HasRoomForRow()) << i;
        DSI::RowBlock* block = store.AppendRow();
        const int64_t value = 1000 + i;
        block->SetData(0, &value, sizeof(value), 0);
    }
    EXPECT_FALSE(store.HasSwapStore());
    EXPECT_TRUE(donor.m_store.HasSwapStore());
    EXPECT_LE(donor.m_manager->GetPeakUsed(), Int64Store::BlocksOf(8));
    // The donor keeps its quota: beyond it the store swaps its own blocks.
    for (int64_t i = 24; i < 64; ++i)
    {
        DSI::RowBlock* block = store.AppendRow();
        const int64_t value = 1000 + i;
        block->SetData(0, &value, sizeof(value), 0);
    }
    EXPECT_TRUE(store.HasSwapStore());
    EXPECT_EQ(1u, donor.m_store.GetHeldBlockCount());
    Support::AutoPtr<Support::SqlData> holder = MakeHolder(donor.m_columns->GetColumn(0));
    DSI::RowBlock* cursor = nullptr;
    for (uint64_t row = 0; row < 64; ++row)
    {
        store.GetRow(cursor, row);
        cursor->GetData(0, holder.Get(), 0, -1);
        ASSERT_EQ(static_cast<int64_t>(1000 + row), GetValue<int64_t>(*holder)) << row;
    }
    store.ReleaseReadBlock(cursor);
    cursor = nullptr;
    for (uint64_t row = 0; row < 32; ++row)
    {
        ASSERT_EQ(static_cast<int64_t>(row), donor.Read(cursor, row)) << row;
    }
}

// Packed rows far shorter than the longest a block makes room for: a block
// swapped out writes the offset table's entries for its rows and the rows,
// not the table's room for shorter rows, and reads back exactly.
TEST(RowBlockStoreTest, PackedBlocksSwapTheirRowsNotTheirTablesRoom)
{
    // Blocks of up to 128 KiB (a thirty-second of the limit): room for four
    // of the longest rows, and a table for 2,000 of the shortest.
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(4 << 20);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}, {12, 4000}});
    RowBlockStore store(32768, columns.get(), nullptr, 256, 1, new ETMSSwapAssistant(0, manager.get()),
                        manager.get(), true);
    Support::AutoPtr<Support::SqlData> text = MakeHolder(columns->GetColumn(1));
    const auto textOf = [](int32_t row) { return std::string(static_cast<size_t>(100 + row % 57), 'a' + row % 26); };
    uint64_t rowBytes = 0;
    const int32_t rowCount = 250000;
    for (int32_t row = 0; row < rowCount; ++row)
    {
        DSI::RowBlock* block = store.AppendRow();
        block->SetData(0, &row, sizeof(row), 0);
        const std::string value = textOf(row);
        block->SetData(1, value.data(), static_cast<uint32_t>(value.size()), 0);
        // Its length (two 7-bit groups), cells and text, to the word: no
        // offset-table entry and no 8-byte row header, as a sort's runs.
        rowBytes += 2 + 8 + 8 + (value.size() + 7) / 8 * 8;
    }
    // Every block but a few the store works with goes out, once.
    ASSERT_TRUE(store.HasSwapStore());
    while (store.GiveUpBlock())
    {}
    EXPECT_GT(store.GetSwapBytesWritten(), rowBytes - (uint64_t(1) << 20));
    EXPECT_LE(store.GetSwapBytesWritten(), rowBytes);
    store.SetReadOnly(true);
    DSI::RowBlock* cursor = nullptr;
    Support::AutoPtr<Support::SqlData> id = MakeHolder(columns->GetColumn(0));
    for (int32_t row = 0; row < rowCount; row += 97)
    {
        store.GetRow(cursor, static_cast<uint64_t>(row));
        cursor->GetData(0, id.Get(), 0, -1);
        cursor->GetData(1, text.Get(), 0, -1);
        ASSERT_EQ(row, GetValue<int32_t>(*id));
        ASSERT_EQ(textOf(row), GetText(*text)) << row;
    }
}

// A read-only store that keeps its rows' starts reads a row of a swapped
// block alone: rows of every length and NULL text come back exactly, in any
// order, mixed with whole-block reads, and after rows are appended again;
// what it reads is about the rows' bytes, not their blocks'.
TEST(RowBlockStoreTest, ARowOfASwappedBlockIsReadAlone)
{
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(2 << 20);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}, {12, 4000}});
    RowBlockStore store(32768, columns.get(), nullptr, 256, 1, new ETMSSwapAssistant(0, manager.get()),
                        manager.get(), true);
    store.KeepRowStarts();
    // Every seventh text NULL, the others of 1 to 300 bytes.
    const auto textOf = [](int32_t row) {
        return (0 == row % 7) ? std::string() : std::string(static_cast<size_t>(1 + row * 37 % 300), 'a' + row % 26);
    };
    Support::AutoPtr<Support::SqlData> id = MakeHolder(columns->GetColumn(0));
    Support::AutoPtr<Support::SqlData> text = MakeHolder(columns->GetColumn(1));
    const auto append = [&](int32_t row) {
        DSI::RowBlock* block = store.AppendRow();
        block->SetData(0, &row, sizeof(row), 0);
        const std::string value = textOf(row);
        if (!value.empty())
        {
            block->SetData(1, value.data(), static_cast<uint32_t>(value.size()), 0);
        }
    };
    const int32_t rowCount = 30000;
    uint64_t rowBytes = 0;
    for (int32_t row = 0; row < rowCount; ++row)
    {
        append(row);
        rowBytes += 2 + 8 + 8 + (textOf(row).size() + 7) / 8 * 8;
    }
    ASSERT_TRUE(store.HasSwapStore());
    while (store.GiveUpBlock())
    {}
    // The rows only: their starts stay in memory.
    EXPECT_LE(store.GetSwapBytesWritten(), rowBytes);
    store.SetReadOnly(true);

    DSI::RowBlock* cursor = nullptr;
    const auto check = [&](bool isAlone, int32_t row) {
        if (isAlone)
        {
            store.GetSingleRow(cursor, static_cast<uint64_t>(row));
        }
        else
        {
            store.GetRow(cursor, static_cast<uint64_t>(row));
        }
        cursor->GetData(0, id.Get(), 0, -1);
        cursor->GetData(1, text.Get(), 0, -1);
        const std::string expected = textOf(row);
        return (GetValue<int32_t>(*id) == row) && (expected.empty() ? text->IsNull() : (expected == GetText(*text)));
    };
    const uint64_t readBefore = store.GetSwapBytesRead();
    int32_t probes = 0;
    for (int32_t i = 0; i < rowCount; i += 3, ++probes)
    {
        const int32_t row = static_cast<int32_t>(static_cast<int64_t>(i) * 7919 % rowCount);
        ASSERT_TRUE(check(true, row)) << row;
    }
    // The row's bytes, not its stretch's or its block's.
    EXPECT_LT(store.GetSwapBytesRead() - readBefore, uint64_t(probes) * 330);

    // Whole-block reads between single rows, runs within one block, and the
    // same row twice.
    for (int32_t row : {5, 29999, 5, 6, 7, 8, 9, 10, 11, 4000, 4000, 12, 17000, 0})
    {
        ASSERT_TRUE(check(true, row)) << row;
        ASSERT_TRUE(check(false, (row * 13 + 1) % rowCount)) << row;
    }
    store.ReleaseReadBlock(cursor);

    // Appending ends the read-only state; every row still reads back.
    append(rowCount);
    store.SetReadOnly(true);
    cursor = nullptr;
    for (int32_t row : {rowCount, 3, 20001, rowCount - 1, 3})
    {
        ASSERT_TRUE(check(true, row)) << row;
        ASSERT_TRUE(check(false, row)) << row;
    }
    store.ReleaseReadBlock(cursor);
    // The starts kept were charged, and are given back with the rows.
    store.Clear();
    EXPECT_EQ(0u, manager->GetHeld());
}

// Rows read alone at every place of their blocks: where all rows have one
// length (nothing kept but it), where each row's start is kept (NULLs, long
// values), and where only stretches are (short rows, stretches longer than a
// row's start can tell); then after a block comes back whole and goes out
// again, and after blocks are written again.
TEST(RowBlockStoreTest, RowsOfEveryPlaceReadAloneAfterBlocksComeAndGo)
{
    enum Read { ONE_LENGTH, ALONE, STRETCH };
    struct Case
    {
        const char* m_name;
        uint32_t m_textSize;
        int32_t m_rowCount;
        std::function<std::string(int32_t)> m_textOf; // empty: NULL
        Read m_read;
    };
    const std::vector<Case> cases = {
        {"one length", 4000, 2000, [](int32_t row) { return std::string(120, 'a' + row % 26); }, ONE_LENGTH},
        {"varied, NULLs, long values", 4000, 3000,
         [](int32_t row) {
             return (0 == row % 7)    ? std::string()
                    : (0 == row % 61) ? std::string(3000, 'L')
                                      : std::string(static_cast<size_t>(1 + row * 37 % 300), 'a' + row % 26);
         },
         ALONE},
        {"short rows", 4000, 5000,
         [](int32_t row) { return (0 == row % 5) ? std::string() : std::string(row % 21, 'a' + row % 26); },
         STRETCH},
        {"long stretches", 8000, 400,
         [](int32_t row) { return std::string(static_cast<size_t>(4500 + row * 13 % 1000), 'a' + row % 26); },
         STRETCH},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(8 << 20);
        std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}, {12, test.m_textSize}});
        std::unique_ptr<RowBlockStore> store(new RowBlockStore(
            32768, columns.get(), nullptr, 256, 1, new ETMSSwapAssistant(0, manager.get()), manager.get(), true));
        store->KeepRowStarts();
        Support::AutoPtr<Support::SqlData> id = MakeHolder(columns->GetColumn(0));
        Support::AutoPtr<Support::SqlData> text = MakeHolder(columns->GetColumn(1));
        int32_t rowCount = 0;
        const auto append = [&]() {
            DSI::RowBlock* block = store->AppendRow();
            block->SetData(0, &rowCount, sizeof(rowCount), 0);
            const std::string value = test.m_textOf(rowCount++);
            if (!value.empty())
            {
                block->SetData(1, value.data(), static_cast<uint32_t>(value.size()), 0);
            }
        };
        const auto swapAll = [&]() {
            store->SetReadOnly(true);
            while (store->GiveUpBlock())
            {}
        };
        DSI::RowBlock* cursor = nullptr;
        // Reads the row; what was read past its bytes fails unless the read
        // may bring its block back.
        const auto check = [&](int32_t row, bool isAlone = true) {
            const uint64_t before = store->GetSwapBytesRead();
            store->GetSingleRow(cursor, static_cast<uint64_t>(row));
            const uint64_t read = store->GetSwapBytesRead() - before;
            cursor->GetData(0, id.Get(), 0, -1);
            cursor->GetData(1, text.Get(), 0, -1);
            const std::string expected = test.m_textOf(row);
            if ((GetValue<int32_t>(*id) != row) || (expected.empty() ? !text->IsNull() : (expected != GetText(*text))))
            {
                return ::testing::AssertionFailure() << "row " << row;
            }
            if (isAlone && (STRETCH != test.m_read) && (read > expected.size() + 32))
            {
                return ::testing::AssertionFailure() << "row " << row << " read " << read;
            }
            return ::testing::AssertionSuccess();
        };
        // Every row, each after a row of another block (a run in one block
        // would bring it back).
        const auto checkAll = [&]() {
            for (int32_t row = 0; row < rowCount; ++row)
            {
                ASSERT_TRUE(check(row));
                ASSERT_TRUE(check((0 == store->GetBlockIndex(static_cast<uint64_t>(row))) ? rowCount - 1 : 0));
            }
        };
        while (rowCount < test.m_rowCount)
        {
            append();
        }
        swapAll();
        ASSERT_GT(store->GetBlockCount(), 3u);
        EXPECT_EQ(ONE_LENGTH == test.m_read, 0 == manager->GetHeld());
        checkAll();

        // A run of reads in one block brings it back whole; out again, its
        // rows are read alone as before.
        const uint64_t block = store->GetBlockCount() / 2;
        const int32_t first = static_cast<int32_t>(store->GetBlockFirstRow(block));
        const int32_t last = static_cast<int32_t>(store->GetBlockFirstRow(block + 1)) - 1;
        for (int32_t row : {first, last, first + 1, last - 1, last, first})
        {
            ASSERT_TRUE(check(row, false));
        }
        store->ReleaseReadBlock(cursor);
        cursor = nullptr;
        swapAll();
        for (int32_t row : {0, last, rowCount - 1, first})
        {
            ASSERT_TRUE(check(row));
        }

        // An append ends the read-only state: blocks read back whole are
        // written again, with their starts.
        for (int32_t row : {first, first + 1, first + 2, first + 3})
        {
            ASSERT_TRUE(check(row, false));
        }
        store->ReleaseReadBlock(cursor);
        cursor = nullptr;
        append();
        swapAll();
        checkAll();
        store->ReleaseReadBlock(cursor);
        store.reset();
        EXPECT_EQ(0u, manager->GetHeld());
    }
}

TEST(ETMSSwapAssistantTest, PinsAndPicksVictims)
{
    EXPECT_THROW(ETMSSwapAssistant(1), SEInvalidArgumentException);
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(1 << 20);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}});
    const DSI::RowBlockLayout layout = RowBlockStore::MakeLayout(64, columns.get(), nullptr, 256);
    DSI::RowBlock b0(0, layout), b1(1, layout), b2(2, layout);
    ETMSSwapAssistant assistant(3, manager.get());
    assistant.AddBlock(&b0);
    assistant.AddBlock(&b1);
    EXPECT_THROW(assistant.AddBlock(&b1), SEInvalidOperationException);
    EXPECT_TRUE(assistant.CanAddBlock(layout));
    assistant.AddBlock(&b2);
    EXPECT_FALSE(assistant.CanAddBlock(layout)); // the resident limit
    EXPECT_EQ(nullptr, assistant.ReleaseBlock(5)); // all pinned
    EXPECT_THROW(assistant.ReleaseBlock(1), SEInvalidOperationException);
    assistant.UnpinReadBlock(&b0);
    assistant.UnpinReadBlock(&b2);
    EXPECT_EQ(&b2, assistant.ReleaseBlock(5)); // the most recently unpinned
    EXPECT_EQ(&b0, assistant.ReleaseBlock(5)); // then the lowest unpinned
    EXPECT_EQ(nullptr, assistant.ReleaseBlock(5));
    std::unique_ptr<IResidentBlockIterator> blocks(assistant.GetResidentBlockIterator());
    ASSERT_TRUE(blocks->HasMore());
    EXPECT_EQ(&b1, blocks->Next());
    EXPECT_FALSE(blocks->HasMore());
    EXPECT_THROW(blocks->Next(), Support::InvalidOperationException);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
