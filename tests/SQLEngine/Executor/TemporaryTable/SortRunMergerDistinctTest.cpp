// Sorting with rows of equal key bytes grouped, and dropping duplicates for
// DISTINCT: rows equal under their comparator but stored differently (case,
// trailing blanks, -0 and +0, NaNs of another sign) must still end side by
// side, and dropped to one.

#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// Text without regard to case; trailing blanks count.
class CaseBlindComparator : public ICellComparator
{
public:
    int32_t Compare(const void* left, int32_t leftLength, const void* right, int32_t rightLength) override
    {
        const std::string l = Lower(static_cast<const char*>(left), leftLength);
        const std::string r = Lower(static_cast<const char*>(right), rightLength);
        return l.compare(r);
    }

    static std::string Lower(const char* text, int32_t length)
    {
        std::string lower(text, static_cast<size_t>(std::max(length, 0)));
        for (char& c : lower)
        {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return lower;
    }
};

// A key as the comparisons see it: NULL first, then the value. The number
// is 0 for the case-blind key, which reads the text alone.
struct Key
{
    bool m_isTextNull;
    std::string m_text;
    int m_numberRank; // 0 NULL, 1 a number, 2 NaN
    double m_number;

    std::tuple<bool, std::string, int, double> Tie() const
    {
        return std::make_tuple(!m_isTextNull, m_text, m_numberRank, m_number);
    }
    bool operator<(const Key& other) const { return Tie() < other.Tie(); }
    bool operator==(const Key& other) const { return Tie() == other.Tie(); }
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
// A row of the fixture's layout and its offset entry.
constexpr uint64_t ROW_BYTES = 72 + 8;

// (VARCHAR(12), DOUBLE) rows in small blocks, keyed on the text without
// regard to case, or on (text of the default collation, number).
struct DistinctFixture
{
    DistinctFixture(bool isCaseBlind, uint64_t rowsPerBlock, uint64_t managerLimit = 1 << 20)
        : m_isCaseBlind(isCaseBlind), m_manager(MakeMemoryManager(managerLimit)),
          m_columns(MakeColumns({{12, 12}, {8, 0}})),
          m_store(new RowBlockStore(rowsPerBlock * ROW_BYTES, m_columns.get(), nullptr, 256, 1,
                                    new ETMSSwapAssistant(m_manager->FilterByStrategy(4), m_manager.get()),
                                    m_manager.get())),
          m_text(MakeHolder(m_columns->GetColumn(0))), m_number(MakeHolder(m_columns->GetColumn(1)))
    {
        if (isCaseBlind)
        {
            m_keys.reset(new ETKeySet(&m_comparator, m_store->GetLayout().m_columnSlots[0].m_offset));
            return;
        }
        m_keys.reset(new ETKeySet(
            {ETKeyColumnDefinition(m_store->GetLayout().m_columnSlots[0].m_offset,
                                   m_columns->GetColumn(0)->GetMetadata(), DSI::GetDefaultCollation(), true),
             ETKeyColumnDefinition(m_store->GetLayout().m_columnSlots[1].m_offset,
                                   m_columns->GetColumn(1)->GetMetadata(), DSI::GetDefaultCollation(), true)},
            nullptr, ETKeySet::NULL_COLLATION_LOW));
    }

    void Append(const char* text, const double* number)
    {
        DSI::RowBlock* block = m_store->AppendRow();
        m_text->SetNull(nullptr == text);
        if (nullptr != text)
        {
            SetText(*m_text, text);
        }
        m_number->SetNull(nullptr == number);
        if (nullptr != number)
        {
            SetValue(*m_number, *number);
        }
        block->SetDataFromSqlData(0, m_text.Get(), 0);
        block->SetDataFromSqlData(1, m_number.Get(), 0);
        m_expected.push_back(KeyOf(text, number));
    }

    Key KeyOf(const char* text, const double* number) const
    {
        Key key{nullptr == text, "", 0, 0.0};
        if (nullptr != text)
        {
            key.m_text = m_isCaseBlind
                             ? CaseBlindComparator::Lower(text, static_cast<int32_t>(std::strlen(text)))
                             : std::string(text);
            if (!m_isCaseBlind)
            {
                key.m_text.erase(key.m_text.find_last_not_of(' ') + 1);
            }
        }
        if (!m_isCaseBlind && (nullptr != number))
        {
            key.m_numberRank = std::isnan(*number) ? 2 : 1;
            key.m_number = (std::isnan(*number) || (0.0 == *number)) ? 0.0 : *number;
        }
        return key;
    }

    std::vector<Key> Read()
    {
        std::vector<Key> keys;
        DSI::RowBlock* cursor = nullptr;
        for (uint64_t row = 0; row < m_store->GetRowCount(); ++row)
        {
            m_store->GetRow(cursor, row);
            cursor->GetData(0, m_text.Get(), 0, -1);
            cursor->GetData(1, m_number.Get(), 0, -1);
            const std::string text = m_text->IsNull() ? std::string() : GetText(*m_text);
            const double number = m_number->IsNull() ? 0.0 : GetValue<double>(*m_number);
            keys.push_back(
                KeyOf(m_text->IsNull() ? nullptr : text.c_str(), m_number->IsNull() ? nullptr : &number));
        }
        m_store->ReleaseReadBlock(cursor);
        return keys;
    }

    bool m_isCaseBlind;
    std::unique_ptr<DSI::MemoryManager> m_manager;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    std::unique_ptr<RowBlockStore> m_store;
    Support::AutoPtr<Support::SqlData> m_text;
    Support::AutoPtr<Support::SqlData> m_number;
    CaseBlindComparator m_comparator;
    std::unique_ptr<ETKeySet> m_keys;
    std::vector<Key> m_expected;
};

} // namespace

TEST(SortRunMergerDistinctTest, EqualKeysStoredDifferentlyEndSideBySideAndDropToOne)
{
    const char* const words[] = {"ab", "AB", "ab ", "Ab", "b", "B ", nullptr, "a", "abc", "ABC "};
    const double numbers[] = {0.0, -0.0, NaN, -NaN, 1.5, -1.5};
    struct Case
    {
        bool m_isCaseBlind;
        bool m_isDropping;
        uint64_t m_fanInLimit;
        int m_rows;
        // Few keys per block let equal rows follow each other in the merge.
        int m_keyCount;
        uint64_t m_rowsPerBlock;
    };
    const Case cases[] = {
        {true, false, 0, 97, 60, 5},  {true, true, 0, 97, 60, 5},    {true, true, 2, 97, 60, 5},
        {true, true, 0, 4, 60, 5},    {false, false, 2, 97, 60, 5},  {false, true, 0, 97, 60, 5},
        {false, true, 3, 160, 60, 5}, {false, true, 0, 4, 60, 5},    {true, false, 0, 200, 4, 20},
        {true, true, 2, 200, 4, 20},  {false, false, 3, 200, 4, 20}, {false, true, 0, 200, 4, 20},
        // Resident blocks, read through a reading order.
        {true, true, 0, 18, 60, 5},   {false, true, 0, 20, 4, 5},    {false, false, 0, 20, 4, 5},
        // Runs of equal rows across several run blocks.
        {false, false, 2, 2000, 4, 20}, {true, false, 0, 2000, 3, 20},
    };
    for (const Case& test : cases)
    {
        DistinctFixture fixture(test.m_isCaseBlind, test.m_rowsPerBlock);
        for (int i = 0; i < test.m_rows; ++i)
        {
            const int key = (i * 7) % test.m_keyCount;
            const double* number = (12 == key % 13) ? nullptr : &numbers[key % 6];
            fixture.Append(words[key % 10], number);
        }
        const bool isOneBlock = (1 == fixture.m_store->GetBlockCount());
        SortRunMerger merger(*fixture.m_keys, test.m_fanInLimit, nullptr, test.m_isDropping);
        merger.Run(fixture.m_store);

        std::vector<Key> expected = fixture.m_expected;
        std::sort(expected.begin(), expected.end());
        // A single block is sorted whole, its duplicates kept.
        if (test.m_isDropping && !isOneBlock)
        {
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        }
        const std::vector<Key> read = fixture.Read();
        ASSERT_EQ(expected.size(), read.size()) << test.m_isCaseBlind << test.m_isDropping << test.m_rows;
        EXPECT_TRUE(expected == read) << test.m_isCaseBlind << test.m_isDropping << test.m_rows;
    }
}

TEST(SortRunMergerDistinctTest, MostlyDistinctKeysStillSortEveryRow)
{
    // Grouping stops after a block of distinct keys; later blocks with
    // duplicates still sort right.
    DistinctFixture fixture(false, 5);
    const double one = 1.0;
    for (int i = 0; i < 60; ++i)
    {
        const std::string word = (i < 10) ? "w" + std::to_string(i) : ((i % 2) ? "x" : "y");
        fixture.Append(word.c_str(), &one);
    }
    SortRunMerger merger(*fixture.m_keys, 0, nullptr);
    merger.Run(fixture.m_store);
    std::vector<Key> expected = fixture.m_expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(expected == fixture.Read());
}

TEST(SortRunMergerDistinctTest, ManyKeysInMemoryAreReadOnceWhetherOrNotTheReadingOrderCanGrow)
{
    // Four resident blocks of mostly distinct keys: the reading order grows
    // as duplicates are dropped; where the manager refuses it more room (the
    // rest of a limit large enough for such blocks being taken), the rows are
    // merged as runs instead.
    struct Case
    {
        uint64_t m_room;
        bool m_hasReadOrder;
    };
    constexpr uint64_t LIMIT = 8 << 20;
    for (const Case& test : {Case{1 << 20, true}, Case{700 << 10, false}})
    {
        DistinctFixture fixture(false, 2000, LIMIT);
        std::unique_ptr<DSI::MemoryBuffer, std::function<void(DSI::MemoryBuffer*)>> taken(
            fixture.m_manager->AllocateBuffer(LIMIT - test.m_room - DSI::MemoryManager::BUFFER_OVERHEAD),
            [&fixture](DSI::MemoryBuffer* buffer) { fixture.m_manager->ReleaseBuffer(buffer); });
        const double one = 1.0;
        for (int i = 0; i < 8000; ++i)
        {
            fixture.Append(std::to_string((i * 7) % 6000).c_str(), &one);
        }
        SortRunMerger merger(*fixture.m_keys, 0, nullptr, true);
        merger.Run(fixture.m_store);
        EXPECT_EQ(test.m_hasReadOrder, fixture.m_store->HasReadOrder()) << test.m_room;
        std::vector<Key> expected = fixture.m_expected;
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_TRUE(expected == fixture.Read()) << test.m_room;
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
