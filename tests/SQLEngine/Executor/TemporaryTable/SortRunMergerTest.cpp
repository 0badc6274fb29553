/*
 * Checks that the merger sorts a row store and merges sorted runs within the fan-in and memory it
 * is given. Tests reach it two ways: Run sorts a store, which is then read back by row number; or
 * WriteRuns collects runs from a store that is emptied and refilled, StartMerge opens the merge,
 * and NextRow hands out rows until it returns null. Store and merge draw on one memory manager,
 * whose figures show what a merge holds, while bytes written after the runs are made show extra
 * passes. The last test drives RunMergeHeap alone.
 */
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"

#include "DSI/DSIException.h"
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// A store of one VARBINARY(8) cell per row, sorted by a one-cell key set,
// as the execution tree sorts bookmarks; four rows per block.
struct BookmarkStore
{
    // A block has 4 * 24 = 96 bytes and the limit allows 48 more for each, so blocksOfMemory 6
    // gives 6 * 144 = 864 bytes. A small count makes the blocks compete for memory, a large one
    // leaves them resident.
    BookmarkStore(uint64_t blocksOfMemory, uint16_t strategy, uint64_t fanInLimit)
        : m_manager(MakeMemoryManager(blocksOfMemory * (4 * 24 + 48), strategy)),
          m_columns(MakeColumns({{-3, 8}})),
          m_store(new RowBlockStore(4 * 24, m_columns.get(), nullptr, 256, 1,
                                    new ETMSSwapAssistant(m_manager->FilterByStrategy(4), m_manager.get()),
                                    m_manager.get())),
          m_keys(&m_comparator, 0), m_merger(m_keys, fanInLimit, nullptr)
    {}

    // 256 is stored as 0 0 1 0 and sorts after 1, stored as 0 0 0 1. With the low byte first they
    // would be 0 1 0 0 and 1 0 0 0, and 256 would come before 1. ValueOf has to put the bytes
    // together in the same order.
    void Append(uint32_t value)
    {
        // Big-endian, so that byte order is number order.
        const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
        m_store->AppendRow()->SetData(0, bytes, sizeof(bytes), 0);
    }

    // The value of the block's current row.
    uint32_t ValueOf(DSI::RowBlock* block)
    {
        Support::AutoPtr<Support::SqlData> holder = MakeHolder(m_columns->GetColumn(0));
        block->GetData(0, holder.Get(), 0, -1);
        const unsigned char* bytes = static_cast<const unsigned char*>(holder->GetBuffer());
        // The top byte is widened to unsigned before its shift, because a byte of 128 or more
        // moved up 24 places does not fit a signed int. The other bytes move 16 places at most and
        // fit.
        return (static_cast<uint32_t>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    }

    // Goes by row number, so it shows the order the store itself has after a sort. One cursor is
    // carried from row to row, starting at null, and is given back once after the last row.
    std::vector<uint32_t> Read()
    {
        std::vector<uint32_t> values;
        DSI::RowBlock* cursor = nullptr;
        for (uint64_t row = 0; row < m_store->GetRowCount(); ++row)
        {
            m_store->GetRow(cursor, row);
            values.push_back(ValueOf(cursor));
        }
        m_store->ReleaseReadBlock(cursor);
        return values;
    }

    // Appends the values and writes them as runs; the store is emptied.
    void WriteRun(const std::vector<uint32_t>& values)
    {
        for (uint32_t value : values)
        {
            Append(value);
        }
        // WriteRuns adds to the runs the merger already holds, so repeated calls build up a merge
        // of several inputs. Without the Clear that follows, the next run would contain these rows
        // a second time.
        m_merger.WriteRuns(*m_store);
        m_store->Clear();
    }

    // Five runs of eleven rows (three blocks each, all resident); their
    // values in order.
    std::vector<uint32_t> WriteFiveRuns()
    {
        std::vector<uint32_t> all;
        for (uint32_t run = 0; run < 5; ++run)
        {
            std::vector<uint32_t> values;
            for (uint32_t i = 0; i < 11; ++i)
            {
                // 7919 and 1000 share no factor, so the 55 values all differ, and they arrive out
                // of order: 0, 919, 838, 757, each 81 less modulo 1000. A lost or doubled row
                // therefore shows when the lists are compared.
                values.push_back(((run * 11 + i) * 7919u) % 1000u);
            }
            WriteRun(values);
            all.insert(all.end(), values.begin(), values.end());
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    // Every row the merge hands out.
    std::vector<uint32_t> ReadMerge()
    {
        // StartMerge must have succeeded first. ReleaseReaders is not called here, so a test can
        // start the merge again or look at the memory in use before it lets the readers go.
        std::vector<uint32_t> values;
        while (DSI::RowBlock* block = m_merger.NextRow())
        {
            values.push_back(ValueOf(block));
        }
        return values;
    }

    // The order of these members matters: the store is built from the manager and the columns, the
    // key set points at the comparator, and the merger is built from the key set. Destruction runs
    // the other way, so the manager goes last, after the store that uses it.
    std::unique_ptr<DSI::MemoryManager> m_manager;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    std::unique_ptr<RowBlockStore> m_store;
    ETBinaryCellComparator m_comparator;
    ETKeySet m_keys;
    SortRunMerger m_merger;
};

} // namespace

TEST(SortRunMergerTest, SortsAStoreByOneCell)
{
    // 101 rows at four to a block need 26 blocks where memory has room for six, so the sort cannot
    // keep them all resident, whichever fan-in it is given.
    for (uint64_t fanInLimit : {0u, 2u, 5u})
    {
        BookmarkStore fixture(6, DSI::MEMORY_STRATEGY_DEFAULT, fanInLimit);
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < 101; ++i)
        {
            const uint32_t value = (i * 7919u) % 1000u;
            fixture.Append(value);
            expected.push_back(value);
        }
        // Run is given the owning pointer itself rather than the store, so the sorted rows have to
        // be read through m_store afterwards and not through a reference taken before.
        fixture.m_merger.Run(fixture.m_store);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, fixture.Read()) << fanInLimit;
        // The peak covers the filling of the store as well as the sort and the reading back, so no
        // step may pass the limit even for a moment.
        EXPECT_LE(fixture.m_manager->GetPeakUsed(), fixture.m_manager->GetLimit());
    }
}

TEST(SortRunMergerTest, RowsMoveWholeAndTiesBeyondThePrefixAreOrdered)
{
    // (VARCHAR(12) DESC, INTEGER ASC): texts that share their first eight
    // bytes, or differ by trailing blanks only, over blocks of five rows.
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(1 << 20);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{12, 12}, {4, 0}});
    std::unique_ptr<RowBlockStore> store(
        new RowBlockStore(5 * (32 + 8), columns.get(), nullptr, 256, 1,
                          new ETMSSwapAssistant(manager->FilterByStrategy(4), manager.get()), manager.get()));
    // The last flag of each key column gives its direction: false sorts the text descending, true
    // the number ascending. The number's offset is taken from the store's layout, so the store has
    // to exist before the keys.
    ETKeySet keys({ETKeyColumnDefinition(0, columns->GetColumn(0)->GetMetadata(), DSI::GetDefaultCollation(), false),
                   ETKeyColumnDefinition(store->GetLayout().m_columnSlots[1].m_offset,
                                         columns->GetColumn(1)->GetMetadata(), DSI::GetDefaultCollation(), true)},
                  nullptr, 1);
    // Six of the seven texts cannot be told apart, or only just, by a short prefix: "prefix00a"
    // and "prefix00b" differ in the ninth byte, while "prefix00" and "prefix00 " are equal as keys
    // and leave the order to the number. The empty text has to come last in descending order.
    const char* const words[] = {"prefix00", "prefix00a", "prefix00 ", "prefix00b", "prefix0", "", "prefix00a  "};
    Support::AutoPtr<Support::SqlData> text = MakeHolder(columns->GetColumn(0));
    Support::AutoPtr<Support::SqlData> number = MakeHolder(columns->GetColumn(1));
    for (int32_t i = 0; i < 33; ++i)
    {
        DSI::RowBlock* block = store->AppendRow();
        SetText(*text, words[(i * 5) % 7]);
        // 13 and 33 share no factor, so the numbers are 0 to 32, each once. No two rows tie on
        // both keys, which leaves exactly one right order to compare with.
        SetValue<int32_t>(*number, (i * 13) % 33);
        block->SetDataFromSqlData(0, text.Get(), 0);
        block->SetDataFromSqlData(1, number.Get(), 0);
    }
    SortRunMerger merger(keys, 3, nullptr);
    merger.Run(store);
    // Each number stays with its text: i * 5 % 7 is a function of i * 13 % 33.
    std::vector<std::pair<std::string, int32_t>> rows;
    DSI::RowBlock* cursor = nullptr;
    for (uint64_t row = 0; row < store->GetRowCount(); ++row)
    {
        store->GetRow(cursor, row);
        cursor->GetData(0, text.Get(), 0, -1);
        cursor->GetData(1, number.Get(), 0, -1);
        rows.emplace_back(GetText(*text), GetValue<int32_t>(*number));
    }
    store->ReleaseReadBlock(cursor);
    std::vector<std::pair<std::string, int32_t>> expected;
    for (int32_t i = 0; i < 33; ++i)
    {
        expected.emplace_back(words[(i * 5) % 7], (i * 13) % 33);
    }
    // For "prefix00 " the last character that is not blank is at 7, so the erase starts at 8. For
    // the empty text the search gives npos, and npos + 1 wraps to 0, which erases nothing from an
    // empty string.
    const auto trimmed = [](std::string word) { return word.erase(word.find_last_not_of(' ') + 1); };
    std::sort(expected.begin(), expected.end(), [&trimmed](const std::pair<std::string, int32_t>& left,
                                                           const std::pair<std::string, int32_t>& right) {
        const std::string l = trimmed(left.first);
        const std::string r = trimmed(right.first);
        // Texts are compared trimmed and the larger goes first; the number decides only between
        // texts that are equal once trimmed.
        return (l != r) ? (l > r) : (left.second < right.second);
    });
    // Trimming served the order alone. The texts compared here still have their trailing blanks,
    // so a row that lost them or took those of its neighbour fails.
    EXPECT_EQ(expected, rows);
}

TEST(SortRunMergerTest, BlocksOfWideRowsAreSortedThroughTheirOffsets)
{
    // Blocks of four 300 KB rows: too large to move their rows.
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(64 << 20);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{-5, 0}, {12, 300000}});
    // The row size is asked of the layout before the store is made, as the block must hold exactly
    // four rows, each with 8 bytes for its offset entry. The nine rows below then fill three
    // blocks, one more than the fan-in of 2.
    const uint64_t rowSize = RowBlockStore::MakeLayout(0, columns.get(), nullptr, 256).m_rowSize;
    std::unique_ptr<RowBlockStore> store(
        new RowBlockStore(4 * (rowSize + 8), columns.get(), nullptr, 256, 1,
                          new ETMSSwapAssistant(manager->FilterByStrategy(4), manager.get()), manager.get()));
    ETKeySet keys({ETKeyColumnDefinition(0, columns->GetColumn(0)->GetMetadata(), DSI::GetDefaultCollation(), true)},
                  nullptr, 1);
    Support::AutoPtr<Support::SqlData> number = MakeHolder(columns->GetColumn(0));
    Support::AutoPtr<Support::SqlData> text = MakeHolder(columns->GetColumn(1));
    for (int64_t value : {5, 3, 8, 1, 9, 2, 7, 4, 6})
    {
        DSI::RowBlock* block = store->AppendRow();
        SetValue<int64_t>(*number, value);
        // The text is as long as the number is large, so after the sort the length alone tells
        // whether the text stayed with its number: row 0 must hold 1 and one character, row 8 must
        // hold 9 and nine.
        SetText(*text, std::string(static_cast<size_t>(value), 'x'));
        block->SetDataFromSqlData(0, number.Get(), 0);
        block->SetDataFromSqlData(1, text.Get(), 0);
    }
    SortRunMerger merger(keys, 2, nullptr);
    merger.Run(store);
    DSI::RowBlock* cursor = nullptr;
    for (uint64_t row = 0; row < store->GetRowCount(); ++row)
    {
        store->GetRow(cursor, row);
        cursor->GetData(0, number.Get(), 0, -1);
        cursor->GetData(1, text.Get(), 0, -1);
        EXPECT_EQ(static_cast<int64_t>(row + 1), GetValue<int64_t>(*number));
        EXPECT_EQ(row + 1, GetText(*text).size());
    }
    store->ReleaseReadBlock(cursor);
}

TEST(SortRunMergerTest, MemoryOnlyStrategySortsWhatFitsAndRefusesWhatDoesNot)
{
    // Nine rows take three of the 64 blocks, so the sort has room to finish in memory and must not
    // create a swap store.
    BookmarkStore fitting(64, DSI::MEMORY_STRATEGY_MEMORY_ONLY, 8);
    for (uint32_t value : {9u, 3u, 7u, 1u, 8u, 2u, 6u, 4u, 5u})
    {
        fitting.Append(value);
    }
    fitting.m_merger.Run(fitting.m_store);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}), fitting.Read());
    EXPECT_FALSE(fitting.m_store->HasSwapStore());

    BookmarkStore tight(6, DSI::MEMORY_STRATEGY_MEMORY_ONLY, 8);
    // The rows go in from 20 down to 1, the reverse of the sorted order. One free block is not
    // enough for the sort, and this strategy makes it fail rather than write to disk.
    for (uint32_t value = 20; value > 0; --value) // five of the six blocks
    {
        tight.Append(value);
    }
    try
    {
        tight.m_merger.Run(tight.m_store);
        ADD_FAILURE();
    }
    catch (const Support::ErrorException& error)
    {
        EXPECT_EQ("DSIMemAllocErr", KeyOf(error));
    }
    EXPECT_EQ(20u, tight.m_store->GetRowCount()); // every row is still there
    // Only the number of rows is checked, since a sort that failed midway promises no order.
    // Reading them all shows that the store is still usable after the exception.
    EXPECT_EQ(20u, tight.Read().size());
}

TEST(SortRunMergerTest, RunsMergeInOnePassUpToTheFanInAndInMorePassesBeyondIt)
{
    struct Case
    {
        uint64_t m_fanInLimit; // 0: what memory grants
        bool m_takesMorePasses;
    };
    for (const Case& test : {Case{0, false}, Case{5, false}, Case{2, true}, Case{3, true}})
    {
        BookmarkStore fixture(64, DSI::MEMORY_STRATEGY_DEFAULT, test.m_fanInLimit);
        const std::vector<uint32_t> expected = fixture.WriteFiveRuns();
        EXPECT_EQ(55u, fixture.m_merger.GetRunRowCount());
        // Taken after the runs are written, so any later growth comes from passes that merge runs
        // into new ones. The memory in use is likewise noted before the merge takes its readers.
        const uint64_t written = fixture.m_merger.GetBytesWritten();
        const uint64_t used = fixture.m_manager->GetUsed();
        ASSERT_TRUE(fixture.m_merger.StartMerge(*fixture.m_manager));
        EXPECT_EQ(expected, fixture.ReadMerge()) << test.m_fanInLimit;
        // One pass reads the runs without writing them again.
        EXPECT_EQ(test.m_takesMorePasses, fixture.m_merger.GetBytesWritten() > written) << test.m_fanInLimit;
        // The runs stay: the merge starts again from the first row.
        ASSERT_TRUE(fixture.m_merger.StartMerge(*fixture.m_manager));
        EXPECT_EQ(expected, fixture.ReadMerge()) << test.m_fanInLimit;
        fixture.m_merger.ReleaseReaders();
        EXPECT_EQ(used, fixture.m_manager->GetUsed());
    }
}

// Runs just past the fan-in: only the shortest are merged before the last
// merge, so that most rows are written once; far past it, the passes still
// merge every run, in order.
TEST(SortRunMergerTest, RunsPastTheFanInWriteOnlyTheShortestAgain)
{
    struct Case
    {
        uint64_t m_fanInLimit;
        std::vector<uint32_t> m_runLengths;
        uint32_t m_rewrittenRows; // the fewest rows a merge of that fan-in writes again
    };
    // A merge of k runs leaves k - 1 fewer. Six runs at fan-in 5 need one merge of two, the
    // shortest: 4 + 12 = 16 rows. Seven runs at fan-in 3 need two merges to get down to three: 4 +
    // 4 + 8 = 16 rows, then 8 + 8 + 8 = 24, together 40. Four runs at fan-in 2 are merged in
    // pairs, 16 rows in all.
    for (const Case& test : {Case{5, {12, 12, 12, 12, 4, 12}, 12 + 4}, Case{5, {12, 12, 12, 12, 12}, 0},
                             Case{3, {8, 4, 8, 8, 8, 4, 8}, 4 + 4 + 8 + 8 + 8 + 8},
                             Case{2, {4, 4, 4, 4}, 4 + 4 + 4 + 4}})
    {
        BookmarkStore fixture(64, DSI::MEMORY_STRATEGY_DEFAULT, test.m_fanInLimit);
        std::vector<uint32_t> expected;
        uint32_t next = 0;
        for (const uint32_t length : test.m_runLengths)
        {
            std::vector<uint32_t> values;
            // The counter runs on across the runs, so values do not repeat between them. The
            // lengths are multiples of four and fill whole blocks, which keeps the bytes per row
            // even.
            for (uint32_t i = 0; i < length; ++i, ++next)
            {
                values.push_back((next * 7919u) % 1000u);
            }
            fixture.WriteRun(values);
            expected.insert(expected.end(), values.begin(), values.end());
        }
        std::sort(expected.begin(), expected.end());
        const uint64_t written = fixture.m_merger.GetBytesWritten();
        const double bytesPerRow = static_cast<double>(written) / static_cast<double>(expected.size());
        ASSERT_TRUE(fixture.m_merger.StartMerge(*fixture.m_manager)) << test.m_fanInLimit;
        EXPECT_EQ(expected, fixture.ReadMerge()) << test.m_fanInLimit;
        const double rewritten = static_cast<double>(fixture.m_merger.GetBytesWritten() - written) / bytesPerRow;
        // Bytes are turned into rows by the average of the first writing, which is not exact, so
        // the check leaves a margin: 0.5 + 16 / 8 = 2.5 rows for 16, and only half a row where
        // nothing may be written again.
        EXPECT_NEAR(test.m_rewrittenRows, rewritten, 0.5 + test.m_rewrittenRows / 8.0) << test.m_fanInLimit;
        fixture.m_merger.ClearRuns();
    }
}

// Two run blocks are the least a merge goes on with: where the limit (taken
// by others) leaves room for one, the second is granted past it.
TEST(SortRunMergerTest, AMergeWithRoomForOneRunBlockTakesTheSecondPastTheLimit)
{
    BookmarkStore fixture(8, DSI::MEMORY_STRATEGY_DEFAULT, 0);
    fixture.WriteRun({4, 2, 8, 6});
    fixture.WriteRun({3, 7, 1, 5});
    fixture.m_store->ReleaseAllBlocks();
    DSI::MemoryManager& manager = *fixture.m_manager;
    // Takes what is free except 96 + 48 = 144 bytes, the room of one block. The buffer's own
    // overhead is subtracted too, as it would otherwise eat into that room.
    DSI::MemoryBuffer* taken = manager.AllocateBuffer(manager.GetLimit() - manager.GetUsed() - (4 * 24 + 48) -
                                                      DSI::MemoryManager::BUFFER_OVERHEAD);
    ASSERT_NE(nullptr, taken);
    ASSERT_TRUE(fixture.m_merger.StartMerge(manager));
    // Going over the limit is the expected result here: with one block for each of the two runs,
    // the merge cannot do with less.
    EXPECT_GT(manager.GetUsed(), manager.GetLimit());
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}), fixture.ReadMerge());
    manager.ReleaseBuffer(taken);
}

// A read-only store holds the limit: the merge takes its blocks and merges
// the runs in one pass, where alone it gets two run blocks and merges in
// several; the store writes each block at most once and keeps its rows.
TEST(SortRunMergerTest, AMergeTakesTheBlocksOfAReadOnlyDonor)
{
    BookmarkStore fixture(64, DSI::MEMORY_STRATEGY_DEFAULT, 0);
    const std::vector<uint32_t> expected = fixture.WriteFiveRuns();
    fixture.m_store->ReleaseAllBlocks();
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{-5, 0}});
    // The donor uses the fixture's manager, so its blocks and those of the merge compete for one
    // limit. It is declared after the fixture and the columns, and so is destroyed before either.
    RowBlockStore donor(4 * 24, columns.get(), nullptr, 256, 1,
                        new ETMSSwapAssistant(0, fixture.m_manager.get()), fixture.m_manager.get());
    FillReadOnlyRows(donor, 128);
    const uint64_t written = fixture.m_merger.GetBytesWritten();

    ASSERT_TRUE(fixture.m_merger.StartMerge(*fixture.m_manager, &donor));
    EXPECT_EQ(expected, fixture.ReadMerge());
    // No byte more than before the merge means that the runs were read in a single pass.
    EXPECT_EQ(written, fixture.m_merger.GetBytesWritten());
    EXPECT_LE(fixture.m_manager->GetUsed(), fixture.m_manager->GetLimit());
    fixture.m_merger.ReleaseReaders();
    // A block has 4 * 24 bytes, so a donor that wrote some block twice and the rest once would
    // exceed this bound.
    EXPECT_LE(donor.GetSwapBytesWritten(), donor.GetBlockCount() * 4 * 24);
    EXPECT_EQ(-1, FindChangedRow(donor, columns->GetColumn(0), 3));

    // Alone, the limit taken again by the donor's rows.
    FillReadOnlyRows(donor, 256);
    // The same runs are merged again, this time without the donor's help. The first merge wrote
    // nothing, so the earlier count is still the right one to compare with.
    ASSERT_TRUE(fixture.m_merger.StartMerge(*fixture.m_manager));
    EXPECT_EQ(expected, fixture.ReadMerge());
    EXPECT_LT(written, fixture.m_merger.GetBytesWritten());
    fixture.m_merger.ReleaseReaders();
}

TEST(SortRunMergerTest, RunMergeHeapTakesPrefixesFirstAndTheOwnersOrderOnTies)
{
    // Inputs of (prefix, tie) items, each sorted; some empty, some of one
    // item, many prefixes shared across inputs.
    using Item = std::pair<uint64_t, uint32_t>;
    std::vector<std::vector<Item>> inputs(9);
    uint32_t state = 7;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // Inputs 0, 4 and 8 are empty, 1 and 5 have one item, and the other four have 42, 43, 46
        // and 47: 180 items over 12 prefixes, so ties between inputs are frequent. The generator
        // starts from a fixed state and gives the same items on every run.
        const size_t count = (i % 4 == 0) ? 0 : ((i % 4 == 1) ? 1 : 40 + i);
        for (size_t k = 0; k < count; ++k)
        {
            state = state * 1103515245u + 12345u;
            inputs[i].emplace_back((state >> 16) % 12, (state >> 4) % 1000);
        }
        std::sort(inputs[i].begin(), inputs[i].end());
    }
    // The heap knows inputs by number and prefix only; this holds where each input stands. The
    // order callback gets it as an untyped pointer, so it must outlive the heap's use.
    struct Owner
    {
        const std::vector<std::vector<Item>>* m_inputs;
        std::vector<size_t> m_positions;
        const Item& Current(uint32_t input) const { return (*m_inputs)[input][m_positions[input]]; }
    };
    const auto merge = [&inputs](bool isTieOrdered) {
        Owner owner{&inputs, std::vector<size_t>(inputs.size(), 0)};
        RunMergeHeap heap;
        for (uint32_t i = 0; i < inputs.size(); ++i)
        {
            // An empty input has no first item to take a prefix from, so it never enters the heap.
            if (!inputs[i].empty())
            {
                heap.Add(i, RunMergeHeap::Prefix{inputs[i][0].first, 1});
            }
        }
        const RunMergeHeap::ItemOrder order = [](const void* of, uint32_t left, uint32_t right) {
            const Owner& owner = *static_cast<const Owner*>(of);
            return owner.Current(left).second < owner.Current(right).second;
        };
        heap.Start(isTieOrdered ? order : nullptr, &owner);
        std::vector<Item> merged;
        while (!heap.IsEmpty())
        {
            const uint32_t input = heap.GetFront();
            merged.push_back(owner.Current(input));
            // The position moves on before the heap is told, because ReplaceFront may ask for the
            // order and that reads the current items. An input at its end is dropped instead, so
            // the loop stops once every input is used up.
            if (++owner.m_positions[input] < inputs[input].size())
            {
                heap.ReplaceFront(RunMergeHeap::Prefix{owner.Current(input).first, 1});
            }
            else
            {
                heap.DropFront();
            }
        }
        return merged;
    };
    std::vector<Item> expected;
    for (const std::vector<Item>& input : inputs)
    {
        expected.insert(expected.end(), input.begin(), input.end());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, merge(true));
    // Without an order, items of one prefix come in any order, all of them.
    std::vector<Item> byPrefix = merge(false);
    // The order by prefix is checked first, as the full sort below would hide a mistake in it.
    // That sort then shows that no item was lost or doubled.
    EXPECT_TRUE(std::is_sorted(byPrefix.begin(), byPrefix.end(),
                               [](const Item& left, const Item& right) { return left.first < right.first; }));
    std::sort(byPrefix.begin(), byPrefix.end());
    EXPECT_EQ(expected, byPrefix);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
