#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

typedef std::pair<std::string, int64_t> TextRow;

// Rows of (VARCHAR(declared), BIGINT) sorted by the text, then the number.
struct WideTextCase
{
    uint32_t m_declaredLength;
    std::vector<uint32_t> m_valueLengths; // drawn at random per row
    bool m_hasLongValues; // also lengths about the cell's capacity in bytes
    int m_rows;
    uint64_t m_memoryLimit;
    uint64_t m_residentLimit;
    bool m_isAscending;
    bool m_spills;
};

} // namespace

// Text columns are often declared far wider than their values: a sort of such
// rows keeps them by their real size, spills only past its limits, and
// brings back values of any length, up to the whole declared length.
TEST(WideTextSortTest, RowsKeepTheirRealSizeAndSpillOnlyPastTheLimits)
{
    const WideTextCase cases[] = {
        // 20,000 short values of a 30,000-character column: about 1 MB of
        // rows, which would take 600 MB at the declared width.
        {30000, {1, 3, 8, 12}, false, 20000, 64 << 20, 256, true, false},
        // Only the memory limit decides spilling, not the count of blocks
        // kept resident (here also the merge's fan-in).
        {30000, {1, 3, 8, 12}, false, 20000, 64 << 20, 2, false, false},
        // Values of every length up to past the cell's, in 1 MB.
        {1000, {0, 1, 7, 100}, true, 1000, 1 << 20, 3, false, true},
    };
    for (const WideTextCase& test : cases)
    {
        std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(test.m_memoryLimit);
        std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{12, test.m_declaredLength}, {-5, 0}});
        std::atomic<bool> cancel{false};
        ETSortedTemporaryTable table({{0, test.m_isAscending}, {1, true}},
                                     new ETTemporaryTableInfo(columns.get(), nullptr, false, manager.get()),
                                     nullptr, 65536, test.m_residentLimit, &cancel, nullptr,
                                     ETKeySet::NULL_COLLATION_LOW, manager.get());
        table.SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_SORTED);
        Support::AutoPtr<Support::SqlData> text = MakeHolder(columns->GetColumn(0));
        Support::AutoPtr<Support::SqlData> number = MakeHolder(columns->GetColumn(1));
        const uint32_t capacity = table.GetStore().GetLayout().m_columnSlots[0].m_width - 8;
        std::vector<uint32_t> lengths = test.m_valueLengths;
        if (test.m_hasLongValues)
        {
            lengths.insert(lengths.end(), {capacity - 1, capacity, capacity + 100});
        }
        std::mt19937 random(test.m_declaredLength);
        std::vector<TextRow> expected;
        for (int i = 0; i < test.m_rows; ++i)
        {
            std::string value(lengths[random() % lengths.size()], ' ');
            for (char& c : value)
            {
                c = static_cast<char>('a' + random() % 4);
            }
            table.AppendRow(true);
            SetText(*text, value);
            table.WriteData(0, text.Get(), 0);
            SetValue(*number, static_cast<int64_t>(i));
            table.WriteData(1, number.Get(), 0);
            expected.push_back({value.substr(0, capacity), i});
        }
        table.Sort();
        EXPECT_EQ(test.m_spills, 0 != table.GetSwapBytesWritten()) << test.m_declaredLength;
        EXPECT_LE(manager->GetPeakUsed(), test.m_memoryLimit);
        std::sort(expected.begin(), expected.end(), [&test](const TextRow& left, const TextRow& right) {
            if (left.first != right.first)
            {
                return test.m_isAscending == (left.first < right.first);
            }
            return left.second < right.second;
        });
        std::vector<TextRow> read;
        while (table.Move(TemporaryTable::DIRECTION_NEXT, 0))
        {
            table.RetrieveData(0, text.Get(), 0, -1);
            table.RetrieveData(1, number.Get(), 0, -1);
            read.push_back({GetText(*text), GetValue<int64_t>(*number)});
        }
        EXPECT_TRUE(expected == read) << test.m_declaredLength;
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
