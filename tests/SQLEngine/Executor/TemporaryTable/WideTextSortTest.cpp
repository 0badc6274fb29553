#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/MemoryManager.h"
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
// brings back values of any length, up to the whole declared length and
// past it, sorted by their whole values.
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
        // Rows of a few bytes to tens of kilobytes, spilled.
        {30000, {0, 5, 200, 20000, 29000}, false, 1200, 4 << 20, 3, true, true},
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
            expected.push_back({value, i}); // kept whole, also past the cell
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

namespace {

// Rows as a wide-text ORDER BY sorts them: (BIGINT, VARCHAR(100),
// VARCHAR(100)) holding an id, a name of 8 to 24 letters and one of a
// hundred city names, sorted by the name, then the id.
struct WideRow
{
    int64_t m_id;
    std::string m_name;
    std::string m_city;

    bool operator<(const WideRow& other) const
    {
        return (m_name != other.m_name) ? (m_name < other.m_name) : (m_id < other.m_id);
    }
    bool operator==(const WideRow& other) const
    {
        return (m_id == other.m_id) && (m_name == other.m_name) && (m_city == other.m_city);
    }
};

struct WideTable
{
    WideTable(uint64_t memoryLimit, uint64_t fanInLimit, int32_t moveMode)
        : m_manager(MakeMemoryManager(memoryLimit)), m_columns(MakeColumns({{-5, 0}, {12, 100}, {12, 100}})),
          m_table({{1, true}, {0, true}}, new ETTemporaryTableInfo(m_columns.get(), nullptr, false, m_manager.get()),
                  nullptr, 4096, fanInLimit, &m_cancel, nullptr, ETKeySet::NULL_COLLATION_LOW, m_manager.get())
    {
        m_table.SetMoveMode(moveMode);
        for (uint16_t i = 0; i < 3; ++i)
        {
            m_holders.push_back(MakeHolder(m_columns->GetColumn(i)));
        }
    }

    void Append(const WideRow& row)
    {
        m_table.AppendRow(true);
        SetValue(*m_holders[0], row.m_id);
        m_table.WriteData(0, m_holders[0].Get(), 0);
        SetText(*m_holders[1], row.m_name);
        m_table.WriteData(1, m_holders[1].Get(), 0);
        SetText(*m_holders[2], row.m_city);
        m_table.WriteData(2, m_holders[2].Get(), 0);
    }

    WideRow Current()
    {
        for (uint16_t i = 0; i < 3; ++i)
        {
            m_table.RetrieveData(i, m_holders[i].Get(), 0, -1);
        }
        return WideRow{GetValue<int64_t>(*m_holders[0]), GetText(*m_holders[1]), GetText(*m_holders[2])};
    }

    std::vector<WideRow> ReadForward()
    {
        std::vector<WideRow> rows;
        while (m_table.Move(TemporaryTable::DIRECTION_NEXT, 0))
        {
            rows.push_back(Current());
        }
        return rows;
    }

    std::atomic<bool> m_cancel{false};
    std::unique_ptr<DSI::MemoryManager> m_manager;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    ETSortedTemporaryTable m_table;
    std::vector<Support::AutoPtr<Support::SqlData>> m_holders;
};

} // namespace

// Past the memory limit, the rows are sorted in runs as large as memory and
// written once; the runs are merged in one pass as the rows are read forward
// (more passes only past the fan-in), and into the table for other moves.
// Within the limit, nothing is written and the sort adds no second copy.
TEST(WideTextSortTest, PastTheMemoryLimitRowsAreWrittenAboutOnce)
{
    constexpr int32_t SORTED = ETSortedTemporaryTable::MOVE_MODE_SORTED;
    constexpr int32_t FULL = ETSortedTemporaryTable::MOVE_MODE_FULL;
    struct Case
    {
        uint64_t m_memoryDivisor; // the limit is the data's size over this; 0: room for all
        uint64_t m_fanInLimit;
        int32_t m_moveMode;
        uint64_t m_mostWrittenPerDataByte; // 0: nothing is written; UINT64_MAX: not checked
    };
    const Case cases[] = {
        {0, 256, SORTED, 0},
        {0, 256, FULL, 0},
        {3, 256, SORTED, 3},
        {3, 256, FULL, 3},
        // More runs than the fan-in: more passes.
        {10, 256, SORTED, UINT64_MAX},
        {3, 3, SORTED, UINT64_MAX},
        {3, 3, FULL, UINT64_MAX},
    };
    std::mt19937_64 random(20261214);
    std::vector<WideRow> rows(20000);
    uint64_t dataBytes = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        rows[i].m_id = static_cast<int64_t>(i);
        rows[i].m_name.resize(8 + random() % 17);
        for (char& c : rows[i].m_name)
        {
            c = static_cast<char>('a' + random() % 26);
        }
        rows[i].m_city = "city-" + std::to_string(random() % 100);
        dataBytes += sizeof(int64_t) + rows[i].m_name.size() + rows[i].m_city.size();
    }
    std::vector<WideRow> expected = rows;
    std::sort(expected.begin(), expected.end());
    for (const Case& test : cases)
    {
        const std::string label = std::to_string(test.m_memoryDivisor) + "/" + std::to_string(test.m_fanInLimit) +
                                  "/" + std::to_string(test.m_moveMode);
        WideTable table((0 == test.m_memoryDivisor) ? 64 << 20 : dataBytes / test.m_memoryDivisor,
                        test.m_fanInLimit, test.m_moveMode);
        for (const WideRow& row : rows)
        {
            table.Append(row);
        }
        const uint64_t filledPeak = table.m_manager->GetPeakUsed();
        table.m_table.Sort();
        EXPECT_EQ(static_cast<int64_t>(rows.size()), table.m_table.GetRowCount()) << label;
        EXPECT_TRUE(expected == table.ReadForward()) << label;
        const uint64_t written = table.m_table.GetSwapBytesWritten();
        if (FULL == test.m_moveMode)
        {
            // Moves other than forward, from the first row and from the last.
            ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_FIRST, 0));
            ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_ABSOLUTE, 1));
            ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_PRIOR, 0));
            EXPECT_TRUE(expected[0] == table.Current()) << label;
            ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_LAST, 0));
            ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_PRIOR, 0));
            EXPECT_TRUE(expected[rows.size() - 2] == table.Current()) << label;
            ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_ABSOLUTE, 777));
            EXPECT_TRUE(expected[777] == table.Current()) << label;
        }
        if (0 == test.m_mostWrittenPerDataByte)
        {
            EXPECT_EQ(0u, written) << label;
            // The reading order is all the sort adds.
            EXPECT_LE(table.m_manager->GetPeakUsed(),
                      filledPeak + rows.size() * sizeof(uint64_t) + DSI::MemoryManager::BUFFER_OVERHEAD)
                << label;
        }
        else
        {
            EXPECT_LE(table.m_manager->GetPeakUsed(), table.m_manager->GetLimit()) << label;
            EXPECT_LT(0u, written) << label;
            if (UINT64_MAX != test.m_mostWrittenPerDataByte)
            {
                EXPECT_LE(written, test.m_mostWrittenPerDataByte * dataBytes) << label << " " << written;
            }
        }
    }
}

// Spilled rows read forward with a step back to the previous row at each new
// key (as DISTINCT and GROUP BY read their sorted input) come from the merge
// as it goes: the rows are written once, not merged again into the table.
TEST(WideTextSortTest, ASpilledSortReadForwardWithStepsBackIsNotWrittenAgain)
{
    std::vector<WideRow> rows(6000);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        rows[i] = WideRow{static_cast<int64_t>(i), "name-" + std::to_string((i * 7919) % 600),
                          "city-" + std::to_string(i % 100)};
    }
    std::vector<WideRow> expected = rows;
    std::sort(expected.begin(), expected.end());
    WideTable table(64 << 10, 256, ETSortedTemporaryTable::MOVE_MODE_FULL);
    for (const WideRow& row : rows)
    {
        table.Append(row);
    }
    table.m_table.Sort();
    const uint64_t written = table.m_table.GetSwapBytesWritten();
    ASSERT_LT(0u, written);
    std::vector<WideRow> read;
    while (table.m_table.Move(TemporaryTable::DIRECTION_NEXT, 0))
    {
        read.push_back(table.Current());
        if ((read.size() > 1) && (read[read.size() - 2].m_name != read.back().m_name))
        {
            ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_PRIOR, 0));
            ASSERT_TRUE(read[read.size() - 2] == table.Current()) << read.size();
            ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_NEXT, 0));
            ASSERT_TRUE(read.back() == table.Current()) << read.size();
        }
    }
    EXPECT_TRUE(expected == read);
    EXPECT_EQ(written, table.m_table.GetSwapBytesWritten());
    // Two steps back need the rows in the table: they are merged into it.
    ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_FIRST, 0));
    ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_NEXT, 0));
    ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_NEXT, 0));
    ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_PRIOR, 0));
    ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_PRIOR, 0));
    EXPECT_TRUE(expected[0] == table.Current());
    ASSERT_TRUE(table.m_table.Move(TemporaryTable::DIRECTION_NEXT, 0));
    EXPECT_TRUE(expected[1] == table.Current());
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
