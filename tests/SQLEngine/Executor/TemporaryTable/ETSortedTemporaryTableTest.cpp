/*
 * Drives ETSortedTemporaryTable through append, sort and forward reading and checks the outcome
 * against the same values ordered by std::sort. A row is added with AppendRow and then filled with
 * WriteData column by column; after a change to the sorted or distinct mode the table needs a Sort
 * before Move can read it. The limit given to the memory manager decides whether a sort stays in
 * memory or writes runs to swap, and GetSwapBytesWritten tells which happened. Besides plain sorts
 * the tests cover long and overflowing values, distinct reading, memory shared with a source or a
 * join, and cancellation.
 */
#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "tests/SQLEngine/Executor/TemporaryTable/FakeRelation.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

constexpr int32_t NEXT = TemporaryTable::DIRECTION_NEXT;
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A table of (BIGINT, DOUBLE, VARCHAR(12)) rows; a NaN-free optional cell is
// written NULL when its flag says so.
struct SortFixture
{
    // The memory limit is in bytes and goes to the manager, the other two numbers to the table.
    // Without a cancelFlag the table watches m_cancel. The table is handed a new
    // ETTemporaryTableInfo that the fixture neither keeps nor deletes.
    SortFixture(const std::vector<ETSortColumn>& keys, uint64_t blockSize, uint64_t residentLimit, uint64_t limit,
                uint32_t nullCollation = ETKeySet::NULL_COLLATION_LOW,
                DSIExtCustomBehaviorProvider* provider = nullptr, std::atomic<bool>* cancelFlag = nullptr,
                ETRelationalExpr* source = nullptr)
        : m_manager(MakeMemoryManager(limit)), m_columns(MakeColumns({{-5, 0}, {8, 0}, {12, 12}})),
          m_table(keys, new ETTemporaryTableInfo(m_columns.get(), nullptr, false, m_manager.get()), source,
                  blockSize, residentLimit, (nullptr != cancelFlag) ? cancelFlag : &m_cancel, provider,
                  nullCollation, m_manager.get()),
          m_int(MakeHolder(m_columns->GetColumn(0))), m_double(MakeHolder(m_columns->GetColumn(1))),
          m_text(MakeHolder(m_columns->GetColumn(2)))
    {}

    void Append(const int64_t* number, double real, const char* text)
    {
        // AppendRow makes the new row current, and the WriteData calls below fill it. The holders
        // are reused from row to row, so each column is set again for every row, to a value or to
        // NULL.
        m_table.AppendRow(true);
        if (nullptr == number)
        {
            m_int->SetNull(true);
        }
        else
        {
            SetValue(*m_int, *number);
        }
        m_table.WriteData(0, m_int.Get(), 0);
        SetValue(*m_double, real);
        m_table.WriteData(1, m_double.Get(), 0);
        if (nullptr == text)
        {
            m_text->SetNull(true);
        }
        else
        {
            SetText(*m_text, text);
        }
        m_table.WriteData(2, m_text.Get(), 0);
    }

    // The other two columns are constant, so two rows with the same number are full duplicates,
    // also for a key that includes the text.
    void AppendInt(int64_t number) { Append(&number, 0.0, "x"); }

    // The BIGINT cell of the current row; INT64_MIN for NULL.
    int64_t Int()
    {
        m_table.RetrieveData(0, m_int.Get(), 0, -1);
        // A row that stored INT64_MIN itself could not be told from NULL, so test values have to
        // keep clear of it.
        return m_int->IsNull() ? INT64_MIN : GetValue<int64_t>(*m_int);
    }
    double Double()
    {
        m_table.RetrieveData(1, m_double.Get(), 0, -1);
        return GetValue<double>(*m_double);
    }

    // Every BIGINT cell in reading order.
    std::vector<int64_t> ReadInts()
    {
        std::vector<int64_t> values;
        // Reads to the end; the tests call Sort before they read the rows again.
        while (m_table.Move(NEXT, 0))
        {
            values.push_back(Int());
        }
        return values;
    }

    // The order of the members matters. The table is given pointers to the flag, the manager and
    // the columns, so these are declared before it and destroyed after it; the holders are made
    // from the columns and also come later.
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<DSI::MemoryManager> m_manager;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    ETSortedTemporaryTable m_table;
    Support::AutoPtr<Support::SqlData> m_int;
    Support::AutoPtr<Support::SqlData> m_double;
    Support::AutoPtr<Support::SqlData> m_text;
};

// Row width 16 + 16 + 56 = 88 bytes: a 1 KiB block holds 10 rows.
constexpr uint64_t SMALL_BLOCK = 1024;
// That is 1008 bytes. Tests state the memory limit as a number of blocks times this: 6 blocks make
// 6048 bytes, room for about 60 rows.
constexpr uint64_t SMALL_BLOCK_CHARGE = 10 * 96 + 48;

} // namespace

TEST(ETSortedTemporaryTableTest, EmptyAndOneBlockTablesSortInPlace)
{
    SortFixture empty({{0, true}}, SMALL_BLOCK, 8, 1 << 20);
    empty.m_table.Sort();
    EXPECT_FALSE(empty.m_table.Move(NEXT, 0));

    SortFixture fixture({{0, true}}, SMALL_BLOCK, 8, 1 << 20);
    // Five rows fill half of a block of ten, so nothing may go to swap.
    for (int64_t value : {5, 3, 9, 1, 7})
    {
        fixture.AppendInt(value);
    }
    fixture.m_table.Sort();
    EXPECT_EQ(0u, fixture.m_table.GetSwapBytesWritten());
    EXPECT_EQ((std::vector<int64_t>{1, 3, 5, 7, 9}), fixture.ReadInts());
}

TEST(ETSortedTemporaryTableTest, SpilledSortsTakeSeveralPassesAndKeepEveryRow)
{
    struct Case
    {
        uint64_t m_residentLimit; // the fan-in limit
        uint64_t m_blocksOfMemory;
        bool m_isAscending;
    };
    // 2000 rows take 200 blocks, so memory for 6, 8 or 12 blocks forces runs while 4096 blocks
    // hold everything. With a fan-in of 2 or 3, few runs merge at a time, and merged runs have to
    // be merged again.
    for (const Case& test : {Case{2, 6, true}, Case{3, 8, false}, Case{64, 12, true}, Case{256, 4096, false}})
    {
        SortFixture fixture({{0, test.m_isAscending}}, SMALL_BLOCK, test.m_residentLimit,
                            test.m_blocksOfMemory * SMALL_BLOCK_CHARGE);
        std::vector<int64_t> expected;
        std::mt19937_64 random(test.m_residentLimit);
        for (int i = 0; i < 2000; ++i)
        {
            // The remainder 0 to 499 becomes -250 to 249; 2000 rows over 500 values give many
            // duplicates, and a merge that dropped equal keys would come out short.
            const int64_t value = static_cast<int64_t>(random() % 500) - 250;
            expected.push_back(value);
            fixture.AppendInt(value);
        }
        std::sort(expected.begin(), expected.end());
        // Before sorting, every move reads every row, also those written to runs.
        std::vector<int64_t> unsorted;
        for (bool isOnRow = fixture.m_table.Move(TemporaryTable::DIRECTION_FIRST, 0); isOnRow;
             isOnRow = fixture.m_table.Move(NEXT, 0))
        {
            unsorted.push_back(fixture.Int());
        }
        // No order is promised before the sort, so the rows are compared as sorted lists.
        std::sort(unsorted.begin(), unsorted.end());
        EXPECT_EQ(expected, unsorted) << test.m_residentLimit;
        fixture.m_table.Sort();
        // The peak covers appending as well as sorting: writing runs must keep both within the
        // limit.
        EXPECT_LE(fixture.m_manager->GetPeakUsed(), test.m_blocksOfMemory * SMALL_BLOCK_CHARGE);
        if (!test.m_isAscending)
        {
            // Equal numbers look alike, so the reversed ascending list is the one right descending
            // result.
            std::reverse(expected.begin(), expected.end());
        }
        EXPECT_EQ(expected, fixture.ReadInts()) << test.m_residentLimit;
        // Mode 1 reads the same rows once each.
        fixture.m_table.SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_SORTED);
        fixture.m_table.Sort();
        EXPECT_EQ(expected, fixture.ReadInts()) << test.m_residentLimit;
        EXPECT_FALSE(fixture.m_table.Move(NEXT, 0));
    }
}

// Long values keep only their first 256 bytes in the rows: keys that agree on
// those bytes, and more, sort and fall together by their whole values (read
// back from the long-data cache), in memory and spilled to runs.
TEST(ETSortedTemporaryTableTest, LongKeysOrderByTheirWholeValues)
{
    std::vector<std::string> values;
    // The two values of a pair agree up to their last character, so the place of that character
    // decides how much of a value the sort must see.
    const auto addPair = [&values](const std::string& start) {
        values.push_back(start + "x");
        values.push_back(start + "y");
    };
    // The last character is byte count + 1: with 255 it is byte 256, the last one kept in the row,
    // and with 256 it is byte 257, found only in the whole value.
    for (size_t count : {100, 252, 253, 254, 255, 256, 300, 1000})
    {
        addPair(std::string(count, 'a'));
    }
    // The two bytes are one UTF-8 character: 127 of them take 254 bytes, so the pair differs
    // within the kept part, while 128 take 256 and it differs just past it.
    for (size_t count : {127, 128, 200})
    {
        std::string start;
        for (size_t i = 0; i < count; ++i)
        {
            start += "\xc3\xa9";
        }
        addPair(start);
    }
    // As text the first two are equal (trailing blanks do not count) and
    // precede the third, whose blank is not trailing.
    values.push_back(std::string(300, 'a'));
    values.push_back(std::string(300, 'a') + "  ");
    values.push_back(std::string(300, 'a') + " \x10");
    struct Case
    {
        int16_t m_sqlType;
        bool m_isAscending;
        uint64_t m_limit;
    };
    // 25 values in 12 copies make 300 rows; at about 256 bytes each that is some 75 KB, which 16
    // MiB hold and 64 KiB do not.
    for (const Case& test : {Case{-1, true, 1 << 24}, Case{-1, false, 1 << 24}, Case{-1, true, 64 << 10},
                             Case{-4, false, 64 << 10}})
    {
        const bool isText = (-1 == test.m_sqlType);
        // The value as the key compares it.
        const auto key = [isText](std::string value) {
            // Blanks are dropped for text only; as binary the three values that start with 300
            // letters and end without x or y stay three different keys.
            while (isText && !value.empty() && (' ' == value.back()))
            {
                value.pop_back();
            }
            return value;
        };
        FakeRelation source(0);
        std::mt19937 random(static_cast<uint32_t>(test.m_limit));
        std::vector<std::string> rows;
        for (int copy = 0; copy < 12; ++copy)
        {
            rows.insert(rows.end(), values.begin(), values.end());
        }
        std::shuffle(rows.begin(), rows.end(), random);
        for (const std::string& value : rows)
        {
            source.AddRow({{false, value}});
        }
        std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(test.m_limit);
        std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{test.m_sqlType, 0}});
        ETSortedTemporaryTable table({{0, test.m_isAscending}},
                                     new ETTemporaryTableInfo(columns.get(), &source, true, manager.get()), &source,
                                     4096, 8, nullptr, nullptr, ETKeySet::NULL_COLLATION_LOW, manager.get());
        Support::AutoPtr<Support::SqlData> holder = MakeHolder(columns->GetColumn(0));
        for (size_t row = 0; row < rows.size(); ++row)
        {
            // The source has to stand on the row before it is appended: the holder brings only the
            // first 256 bytes, and the table gets the rest from the source.
            source.SetCurrentRow(row);
            table.AppendRow(true);
            SetText(*holder, rows[row].substr(0, 256));
            table.WriteData(0, holder.Get(), 0);
        }
        std::vector<std::string> expected;
        for (const std::string& value : rows)
        {
            expected.push_back(key(value));
        }
        // std::string orders by unsigned bytes, the order that both key types use for these
        // values.
        std::sort(expected.begin(), expected.end());
        if (!test.m_isAscending)
        {
            std::reverse(expected.begin(), expected.end());
        }
        const auto read = [&table, &holder, &key]() {
            std::vector<std::string> keys;
            while (table.Move(NEXT, 0))
            {
                table.RetrieveData(0, holder.Get(), 0, -1);
                // Reduced to the key, because equal texts may differ in trailing blanks and either
                // of them may come first, or alone when reading distinct rows.
                keys.push_back(key(GetText(*holder)));
            }
            return keys;
        };
        table.Sort();
        EXPECT_EQ(expected, read()) << test.m_sqlType << " " << test.m_limit;
        EXPECT_EQ(test.m_limit < (1 << 20), 0 != table.GetSwapBytesWritten()) << test.m_limit;
        table.SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_DISTINCT);
        table.Sort();
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(expected, read()) << test.m_sqlType << " " << test.m_limit;
    }
}

// A decimal column that is no key carries numbers no exact record holds
// through the sort, in memory and through runs and merges; keys, and every
// column once equal rows fall together, carry none.
TEST(ETSortedTemporaryTableTest, LongNumbersOfOtherColumnsFollowTheirRows)
{
    // Built from the key, so the reading loop can work out what must come back: key 4 gives a 5
    // followed by 90 sevens and exponent -4.
    const auto longNumber = [](int32_t key) {
        Support::TDWLongNumber number;
        number.m_isNegative = (0 != key % 2);
        number.m_digits = std::to_string(key + 1) + std::string(90, '7');
        number.m_exponent = -key;
        return number;
    };
    struct Case
    {
        uint64_t m_limit;
        bool m_isPacked;
    };
    for (const Case& test : {Case{1 << 24, false}, Case{96 << 10, false}, Case{96 << 10, true}})
    {
        std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(test.m_limit);
        std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}, {3, 0}});
        ETSortedTemporaryTable table({{0, false}}, new ETTemporaryTableInfo(columns.get(), nullptr, false, manager.get()),
                                     nullptr, 4096, (test.m_limit < (1 << 20)) ? 8 : 1 << 16, nullptr, nullptr,
                                     ETKeySet::NULL_COLLATION_LOW, manager.get(), test.m_isPacked);
        EXPECT_FALSE(table.CarriesLongNumbers(0));
        ASSERT_TRUE(table.CarriesLongNumbers(1));
        Support::AutoPtr<Support::SqlData> key = MakeHolder(columns->GetColumn(0));
        Support::AutoPtr<Support::SqlData> number = MakeHolder(columns->GetColumn(1));
        // The holder is opened to long numbers before the first one is set; the same holder later
        // takes them from RetrieveData.
        number->AcceptLongNumbers();
        std::vector<int32_t> keys(4000);
        for (size_t i = 0; i < keys.size(); ++i)
        {
            keys[i] = static_cast<int32_t>(i);
        }
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
        for (int32_t value : keys)
        {
            table.AppendRow(true);
            SetValue<int32_t>(*key, value);
            table.WriteData(0, key.Get(), 0);
            // The odd rows write straight into the buffer, which does not touch the NULL flag, so
            // it is cleared here.
            number->SetNull(false);
            // Long and plain numbers alternate by key, so neighbours in the sorted order differ in
            // form and a number left over from the row before would show.
            if (0 == value % 2)
            {
                ASSERT_TRUE(number->SetLongNumber(longNumber(value)));
            }
            else
            {
                *static_cast<Support::TDWExactNumericType*>(number->GetBuffer()) = Support::TDWExactNumericType(value);
            }
            table.WriteData(1, number.Get(), 0);
        }
        table.Sort();
        EXPECT_EQ(test.m_limit < (1 << 20), 0 != table.GetSwapBytesWritten()) << test.m_limit;
        // The key descends, so reading starts at 3999. The counter is signed because the loop ends
        // when it falls below 0.
        for (int32_t expected = static_cast<int32_t>(keys.size()) - 1; expected >= 0; --expected)
        {
            ASSERT_TRUE(table.Move(NEXT, 0));
            table.RetrieveData(0, key.Get(), 0, -1);
            ASSERT_EQ(expected, GetValue<int32_t>(*key));
            table.RetrieveData(1, number.Get(), 0, -1);
            const Support::TDWLongNumber* read = Support::ConversionUtilities::LongNumberOf(*number);
            if (0 == expected % 2)
            {
                ASSERT_NE(nullptr, read) << expected;
                EXPECT_EQ(longNumber(expected).m_digits, read->m_digits);
                EXPECT_EQ(-expected, read->m_exponent);
            }
            else
            {
                ASSERT_EQ(nullptr, read) << expected;
                EXPECT_EQ(Support::TDWExactNumericType(expected),
                          *static_cast<const Support::TDWExactNumericType*>(number->GetBuffer()));
            }
        }
        EXPECT_FALSE(table.Move(NEXT, 0));
        table.SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_DISTINCT);
        EXPECT_FALSE(table.CarriesLongNumbers(1));
    }
}

// Keys longer than their cells (VARCHAR(3): 12 bytes; VARBINARY(2): room for
// a reference only) sort and fall together by their whole values, and the
// rows' other overflowing values come back whole: in memory and through
// runs and merges, in rows of full width and packed rows.
TEST(ETSortedTemporaryTableTest, OverflowingKeysOrderByTheirWholeValues)
{
    // Each value begins with the one before it, and 11, 12, 13 and 14 letters lie around the 12
    // bytes that a VARCHAR(3) cell holds: 13 is the first length that overflows.
    std::vector<std::string> values = {"", "a", "abcdefghijk", "abcdefghijkl", "abcdefghijklm", "abcdefghijklmn"};
    // Twice the count is the length in bytes: 8, 10, 12, 14, 40 and 600. With count 6 the keys of
    // b's differ only in byte 13, the first one outside the VARCHAR(3) cell.
    for (size_t count : {4, 5, 6, 7, 20, 300})
    {
        std::string start;
        for (size_t i = 0; i < count; ++i)
        {
            start += "\xc3\xa9";
        }
        values.push_back(start);
        values.push_back(start + "x");
        values.push_back(std::string(2 * count, 'b') + "y");
        values.push_back(std::string(2 * count, 'b') + "z");
    }
    // The payload column keeps a value of its own per key.
    const auto payload = [](const std::string& key) { return std::string(key.rbegin(), key.rend()) + "#payload"; };
    struct Case
    {
        int16_t m_sqlType;
        uint32_t m_length;
        bool m_isAscending;
        uint64_t m_limit;
        bool m_isPacked;
    };
    for (const Case& test : {Case{12, 3, true, 1 << 24, false}, Case{12, 3, false, 1 << 24, true},
                             Case{12, 3, true, 96 << 10, false}, Case{12, 3, true, 96 << 10, true},
                             Case{-3, 2, false, 96 << 10, true}, Case{-3, 2, true, 1 << 24, false}})
    {
        std::mt19937 random(static_cast<uint32_t>(test.m_limit + test.m_length));
        std::vector<std::string> rows;
        // 30 values in 40 copies make 1200 rows, so each key has to fall together from many places
        // when read distinct.
        for (int copy = 0; copy < 40; ++copy)
        {
            rows.insert(rows.end(), values.begin(), values.end());
        }
        std::shuffle(rows.begin(), rows.end(), random);
        std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(test.m_limit);
        std::unique_ptr<DSI::DSIResultSetColumns> columns =
            MakeColumns({{test.m_sqlType, test.m_length}, {12, 3}, {-5, 0}});
        ETSortedTemporaryTable table({{0, test.m_isAscending}},
                                     new ETTemporaryTableInfo(columns.get(), nullptr, false, manager.get()), nullptr,
                                     4096, (test.m_limit < (1 << 20)) ? 8 : 1 << 16, nullptr, nullptr,
                                     ETKeySet::NULL_COLLATION_LOW, manager.get(), test.m_isPacked);
        EXPECT_EQ(nullptr, table.GetInfo().GetHiddenKeyColumn());
        Support::AutoPtr<Support::SqlData> key = MakeHolder(columns->GetColumn(0));
        Support::AutoPtr<Support::SqlData> other = MakeHolder(columns->GetColumn(1));
        Support::AutoPtr<Support::SqlData> nulls = MakeHolder(columns->GetColumn(2));
        nulls->SetNull(true);
        for (const std::string& value : rows)
        {
            table.AppendRow(true);
            SetText(*key, value);
            SetText(*other, payload(value));
            ASSERT_FALSE(table.WriteData(0, key.Get(), 0));
            ASSERT_FALSE(table.WriteData(1, other.Get(), 0));
            table.WriteData(2, nulls.Get(), 0);
        }
        std::vector<std::string> expected = rows;
        // No value ends in a blank, so plain byte order is right for text and binary keys alike.
        std::sort(expected.begin(), expected.end());
        if (!test.m_isAscending)
        {
            std::reverse(expected.begin(), expected.end());
        }
        const auto read = [&]() {
            std::vector<std::string> keys;
            while (table.Move(NEXT, 0))
            {
                table.RetrieveData(0, key.Get(), 0, -1);
                keys.push_back(GetText(*key));
                table.RetrieveData(1, other.Get(), 0, -1);
                // The expected payload is rebuilt from the key just read, so a value attached to
                // the wrong row shows at once.
                EXPECT_EQ(payload(keys.back()), GetText(*other));
            }
            return keys;
        };
        table.Sort();
        EXPECT_EQ(expected, read()) << test.m_sqlType << " " << test.m_limit << " " << test.m_isPacked;
        EXPECT_EQ(test.m_limit < (1 << 20), 0 != table.GetSwapBytesWritten()) << test.m_limit;
        table.SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_DISTINCT);
        table.Sort();
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(expected, read()) << test.m_sqlType << " " << test.m_limit << " " << test.m_isPacked;
    }
}

// A few short rows of text columns declared as long as a data source allows
// (VARCHAR(67,108,864)) take the memory of their values, not of their
// declared length, and never swap; values past what a cell holds (a few
// thousand characters and more) still sort and fall together whole.
TEST(ETSortedTemporaryTableTest, DeclaredTextLengthDoesNotSizeTheRows)
{
    // 100000 equal letters before the last one: only a comparison of the whole value tells this
    // key from the one that ends in "a".
    const std::string longest = std::string(100000, 'q') + "z";
    const std::vector<std::string> names = {"lyon", longest, "delft", std::string(5000, 'q'), longest,
                                            std::string(100000, 'q') + "a", "", "ayr"};
    // Rows with room for the declared length would need 8 x 2 x 67108864 bytes, 1 GiB, for the
    // longest declaration.
    for (uint32_t length : {4000u, 1000000u, 67108864u})
    {
        for (bool isPacked : {false, true})
        {
            std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(DSI::MemoryManager::DEFAULT_LIMIT);
            std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{-5, 0}, {12, length}, {12, length}});
            ETSortedTemporaryTable table({{1, true}},
                                         new ETTemporaryTableInfo(columns.get(), nullptr, false, manager.get()),
                                         nullptr, 65536, 256, nullptr, nullptr, ETKeySet::NULL_COLLATION_LOW,
                                         manager.get(), isPacked);
            Support::AutoPtr<Support::SqlData> id = MakeHolder(columns->GetColumn(0));
            Support::AutoPtr<Support::SqlData> name = MakeHolder(columns->GetColumn(1));
            Support::AutoPtr<Support::SqlData> city = MakeHolder(columns->GetColumn(2));
            for (size_t i = 0; i < names.size(); ++i)
            {
                table.AppendRow(true);
                SetValue(*id, static_cast<int64_t>(i));
                table.WriteData(0, id.Get(), 0);
                SetText(*name, names[i]);
                ASSERT_FALSE(table.WriteData(1, name.Get(), 0));
                SetText(*city, names[i] + "#city");
                ASSERT_FALSE(table.WriteData(2, city.Get(), 0));
            }
            const auto read = [&]() {
                std::vector<std::string> keys;
                while (table.Move(NEXT, 0))
                {
                    table.RetrieveData(1, name.Get(), 0, -1);
                    keys.push_back(GetText(*name));
                    table.RetrieveData(2, city.Get(), 0, -1);
                    EXPECT_EQ(keys.back() + "#city", GetText(*city));
                }
                return keys;
            };
            std::vector<std::string> expected = names;
            std::sort(expected.begin(), expected.end());
            table.Sort();
            EXPECT_EQ(expected, read()) << length << " " << isPacked;
            table.SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_DISTINCT);
            table.Sort();
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            EXPECT_EQ(expected, read()) << length << " " << isPacked;
            EXPECT_EQ(0u, table.GetSwapBytesWritten()) << length << " " << isPacked;
            // The three long names and their cities take about 600 KB, so 1 MiB leaves space for
            // the values but not for rows sized by a declared length of 1000000.
            EXPECT_LE(manager->GetPeakUsed(), uint64_t(1) << 20) << length << " " << isPacked;
        }
    }
}

TEST(ETSortedTemporaryTableTest, NullsAndNaNFollowTheNullCollationAndNumberOrder)
{
    // The double is the first key and ascends, the BIGINT is the second and descends; HIGH ranks
    // NULL above all numbers.
    SortFixture fixture({{1, true}, {0, false}}, SMALL_BLOCK, 4, 1 << 20, ETKeySet::NULL_COLLATION_HIGH);
    const int64_t one = 1;
    const int64_t two = 2;
    fixture.Append(&one, NaN, "a");
    fixture.Append(&two, 1.5, "b");
    fixture.Append(nullptr, NaN, "c");
    fixture.Append(&one, -INFINITY, "d");
    fixture.Append(&two, NaN, "e");
    fixture.Append(&one, 1.5, "f");
    fixture.m_table.Sort();
    std::vector<std::pair<double, int64_t>> rows;
    while (fixture.m_table.Move(NEXT, 0))
    {
        rows.push_back({fixture.Double(), fixture.Int()});
    }
    ASSERT_EQ(6u, rows.size());
    EXPECT_EQ(-INFINITY, rows[0].first);
    EXPECT_EQ(1.5, rows[1].first);
    EXPECT_EQ(2, rows[1].second); // the second key descends
    EXPECT_EQ(1.5, rows[2].first);
    EXPECT_EQ(1, rows[2].second);
    for (size_t i = 3; i < 6; ++i)
    {
        // NaN is unequal to itself, so EXPECT_EQ could not check it. The three NaN rows tie on the
        // first key and are ordered by the second: NULL, 2, 1.
        EXPECT_TRUE(std::isnan(rows[i].first)) << i;
    }
    EXPECT_EQ(INT64_MIN, rows[3].second); // NULL is high: first when descending
    EXPECT_EQ(2, rows[4].second);
    EXPECT_EQ(1, rows[5].second);
}

TEST(ETSortedTemporaryTableTest, DistinctModeReadsEachKeyOnce)
{
    SortFixture fixture({{0, true}, {2, true}}, SMALL_BLOCK, 4, 1 << 20);
    fixture.m_table.SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_DISTINCT);
    for (int64_t value : {2, 1, 3, 2, 1, 2})
    {
        fixture.AppendInt(value);
    }
    // These two rows have NULL in both keys, and NULL equals NULL when keys fall together; 0.0
    // against 1.0 lies in a column that is no key, so one row remains.
    fixture.Append(nullptr, 0.0, nullptr);
    fixture.Append(nullptr, 1.0, nullptr); // differs only where both are NULL
    // Runs of equal keys that cross block boundaries.
    for (int i = 0; i < 35; ++i)
    {
        // i / 12 gives twelve rows of 10, twelve of 11 and eleven of 12, each group longer than a
        // block of ten rows.
        fixture.AppendInt(10 + i / 12);
    }
    fixture.m_table.Sort();
    EXPECT_EQ((std::vector<int64_t>{INT64_MIN, 1, 2, 3, 10, 11, 12}), fixture.ReadInts());
    EXPECT_FALSE(fixture.m_table.Move(NEXT, 0));
}

// The source's read-only rows hold the memory limit (written to swap once,
// some read back): the sort takes their blocks rather than writing runs of a
// few blocks, so that its runs are as large as alone and merge in one pass.
// The source's rows are written at most once and read back when needed.
TEST(ETSortedTemporaryTableTest, ASpilledSortTakesTheMemoryOfItsSourcesReadOnlyRows)
{
    // 64 blocks hold 640 rows, less than a third of the 2000, so the sort has to spill.
    constexpr uint64_t LIMIT = 64 * SMALL_BLOCK_CHARGE;
    constexpr int ROWS = 2000;
    std::mt19937_64 random(7);
    std::vector<int64_t> values;
    for (int i = 0; i < ROWS; ++i)
    {
        values.push_back(static_cast<int64_t>(random() % 100000));
    }
    SortFixture alone({{0, true}}, SMALL_BLOCK, 8, LIMIT);
    for (int64_t value : values)
    {
        alone.AppendInt(value);
    }
    alone.m_table.Sort();
    // Without a spill here the bound below would be 0 times 5/4 and say nothing about the number
    // of passes.
    ASSERT_LT(0u, alone.m_table.GetSwapBytesWritten());

    FakeRelation source(0);
    SortFixture fixture({{0, true}}, SMALL_BLOCK, 8, LIMIT, ETKeySet::NULL_COLLATION_LOW, nullptr, nullptr,
                        &source);
    // The donor draws on the fixture's memory manager, so its blocks count against the same limit.
    // Declared after the fixture, it is destroyed while that manager and the columns still exist.
    RowBlockStore donor(SMALL_BLOCK, fixture.m_columns.get(), nullptr, 256, 1,
                        new ETMSSwapAssistant(0, fixture.m_manager.get()), fixture.m_manager.get());
    FillReadOnlyRows(donor, 150);
    // Taken after the filling, so that the later check sees only what the sort made the donor
    // write.
    const uint64_t donorWritten = donor.GetSwapBytesWritten();
    source.m_memoryDonor = &donor;

    std::vector<int64_t> expected(values);
    std::sort(expected.begin(), expected.end());
    for (int64_t value : values)
    {
        fixture.AppendInt(value);
    }
    fixture.m_table.Sort();
    EXPECT_EQ(expected, fixture.ReadInts());
    // The bound leaves a quarter for differences in the runs; one more merge pass over all rows
    // would write far more than that.
    EXPECT_LE(fixture.m_table.GetSwapBytesWritten(), alone.m_table.GetSwapBytesWritten() * 5 / 4);
    EXPECT_LE(fixture.m_manager->GetPeakUsed(), LIMIT + 4 * SMALL_BLOCK_CHARGE);
    // Blocks never written go out once; those read back are dropped.
    EXPECT_LE(donor.GetSwapBytesWritten(), donorWritten + 50 * SMALL_BLOCK);
    EXPECT_EQ(-1, FindChangedRow(donor, fixture.m_columns->GetColumn(0), 7));
}

// A join below fills its index of the inner side as the sort's first rows
// come, and holds what it takes to the end (charged as held): the sort keeps
// a quarter of the limit, at most 4 MiB, from it until a row finds no other
// memory, so that rows the kept room holds write no run. Below 8 MiB, and
// over no join, nothing is kept. The room goes back when the rows are
// discarded.
TEST(ETSortedTemporaryTableTest, ASortKeepsRoomFromAJoinBelowUntilItsRowsNeedIt)
{
    constexpr uint64_t MIB = uint64_t(1) << 20;
    constexpr uint64_t INDEX_STEP = 64 << 10;
    constexpr int ROWS = 16000; // about 1.5 MiB
    struct Case
    {
        uint64_t m_limit;
        bool m_isJoin;
        uint64_t m_kept;
    };
    // A quarter of 16 MiB is 4 and of 8 is 2; a quarter of 64 would be 16 and is cut to 4; 4 MiB
    // is below the threshold, and the last case has no join.
    for (const Case& item : {Case{16 * MIB, true, 4 * MIB}, Case{8 * MIB, true, 2 * MIB},
                             Case{64 * MIB, true, 4 * MIB}, Case{4 * MIB, true, 0}, Case{16 * MIB, false, 0}})
    {
        FakeRelation source(0);
        source.m_isJoin = item.m_isJoin;
        SortFixture fixture({{0, true}}, 64 << 10, 0, item.m_limit, ETKeySet::NULL_COLLATION_LOW, nullptr, nullptr,
                            &source);
        DSI::MemoryManager& manager = *fixture.m_manager;
        const uint64_t blocks = manager.GetUsed();
        fixture.m_table.KeepRoomFromJoin();
        EXPECT_EQ(blocks + item.m_kept, manager.GetUsed()) << item.m_limit << item.m_isJoin;
        fixture.m_table.CloseCursor();
        EXPECT_EQ(blocks, manager.GetUsed()) << item.m_limit << item.m_isJoin;

        fixture.m_table.KeepRoomFromJoin();
        // The index takes what the manager grants while it fills.
        uint64_t held = 0;
        // The kept room is already charged, so CanAllocate refuses before the index gets at it.
        // held adds up what has to be released at the end.
        for (; manager.CanAllocate(INDEX_STEP); held += INDEX_STEP)
        {
            manager.ChargeHeld(INDEX_STEP);
        }
        std::vector<int64_t> expected;
        for (int i = 0; i < ROWS; ++i)
        {
            expected.push_back(i);
            // 7919 is prime and does not divide 16000, so i * 7919 % 16000 takes each number from
            // 0 to 15999 once: a mixed order without a random generator.
            fixture.AppendInt(static_cast<int64_t>(i) * 7919 % ROWS);
        }
        fixture.m_table.Sort();
        // Rows of about 1.5 MiB fit in the kept 4 or 2 MiB and write no run; with nothing kept,
        // the index has the memory and the sort must spill.
        EXPECT_EQ(0 != item.m_kept, 0 == fixture.m_table.GetSwapBytesWritten()) << item.m_limit << item.m_isJoin;
        EXPECT_EQ(expected, fixture.ReadInts()) << item.m_limit << item.m_isJoin;
        manager.ReleaseHeld(held);
    }
}

TEST(ETSortedTemporaryTableTest, ForwardModesRefuseWhatTheyCannotDo)
{
    SortFixture fixture({{0, true}}, SMALL_BLOCK, 4, 1 << 20);
    fixture.AppendInt(1);
    fixture.m_table.SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_SORTED);
    // Setting the mode does not sort: moving before Sort is refused.
    EXPECT_THROW(fixture.m_table.Move(NEXT, 0), SEInvalidOperationException);
    fixture.m_table.Sort();
    EXPECT_THROW(fixture.m_table.Move(TemporaryTable::DIRECTION_PRIOR, 0), SEInvalidArgumentException);
    EXPECT_TRUE(fixture.m_table.Move(NEXT, 0));
    fixture.m_table.CloseCursor();
    fixture.m_table.SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_DISTINCT);
    // A change of mode asks for a new Sort, although the table was sorted for the mode before.
    EXPECT_THROW(fixture.m_table.Move(NEXT, 0), SEInvalidOperationException);
    fixture.m_table.SetMoveMode(7);
    // SetMoveMode takes the unknown mode without complaint; the move is what raises the error.
    EXPECT_THROW(fixture.m_table.Move(NEXT, 0), SELogicErrorException);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}});
    EXPECT_THROW(ETSortedTemporaryTable({{0, true}}, new ETTemporaryTableInfo(columns.get(), nullptr, false),
                                        nullptr, SMALL_BLOCK, 4, nullptr, nullptr, 3),
                 SEInvalidArgumentException);
    // Collation 0 is valid here, so the refusal comes from key column 1 of a table that has just
    // column 0.
    EXPECT_THROW(ETSortedTemporaryTable({{1, true}}, new ETTemporaryTableInfo(columns.get(), nullptr, false),
                                        nullptr, SMALL_BLOCK, 4, nullptr, nullptr, 0),
                 SEInvalidArgumentException);
}

namespace {

// Compares BIGINT cells, and raises the cancel flag at a given comparison.
struct CancelingComparator : ICellComparator
{
    int32_t Compare(const void* left, int32_t, const void* right, int32_t) override
    {
        // Only the step from 1 to 0 raises the flag; after that the count runs on below zero, so a
        // flag the test has cleared stays cleared.
        if (0 == --*m_countdown)
        {
            *m_flag = true;
        }
        return ETCellComparatorT<int64_t>().Compare(left, 0, right, 0);
    }
    std::atomic<bool>* m_flag;
    int64_t* m_countdown;
};

struct CancelingProvider : DSIExtCustomBehaviorProvider
{
    struct Factory : ICellComparatorFactory
    {
        // The type is ignored, so this provider suits only tables whose keys are BIGINT.
        Support::AutoPtr<ICellComparator> CreateCellComparator(const Support::SqlTypeMetadata&) override
        {
            CancelingComparator* comparator = new CancelingComparator();
            comparator->m_flag = m_flag;
            comparator->m_countdown = m_countdown;
            return Support::AutoPtr<ICellComparator>(comparator);
        }
        std::atomic<bool>* m_flag = nullptr;
        int64_t* m_countdown = nullptr;
    };
    void InitializeCellComparatorFactory() override
    {
        Factory* factory = new Factory();
        // The flag pointer is copied now, so the test must set it before this call. The countdown
        // goes by address, so the test can still reset it after the table has its comparators.
        factory->m_flag = m_flag;
        factory->m_countdown = &m_countdown;
        SetCellComparatorFactory(Support::AutoPtr<ICellComparatorFactory>(factory));
    }
    std::atomic<bool>* m_flag = nullptr;
    // Comparisons left before the flag is raised.
    int64_t m_countdown = 1000;
};

std::vector<int64_t> OneTo(int64_t last)
{
    std::vector<int64_t> values;
    for (int64_t i = 1; i <= last; ++i)
    {
        values.push_back(i);
    }
    return values;
}

} // namespace

TEST(ETSortedTemporaryTableTest, CancellationBetweenPassesEndsTheSortEarly)
{
    // 500 rows take 50 of the 64 blocks, so this sort stays in memory.
    SortFixture fixture({{0, true}}, SMALL_BLOCK, 4, 64 * SMALL_BLOCK_CHARGE);
    for (int64_t i = 500; i > 0; --i)
    {
        fixture.AppendInt(i);
    }
    // Raised before the sort begins, the flag makes Sort return without an exception and leaves
    // the order open; the rows stay and can be sorted later.
    fixture.m_cancel = true;
    fixture.m_table.Sort(); // the caller's own check reports the cancellation
    EXPECT_EQ(500, fixture.m_table.GetRowCount());
    fixture.m_cancel = false;
    fixture.m_table.Sort();
    EXPECT_EQ(OneTo(500), fixture.ReadInts());
}

TEST(ETSortedTemporaryTableTest, CancellationWhileMergingRaisesAndKeepsTheRows)
{
    // In memory, and spilled to runs merged in several passes (fan-in 4).
    for (uint64_t blocksOfMemory : {64, 6})
    {
        // The flag and the provider are declared before the fixture, so they outlive the table
        // that uses them.
        std::atomic<bool> cancel{false};
        CancelingProvider provider;
        provider.m_flag = &cancel;
        // So high that no comparison made while appending raises the flag; with 6 blocks the table
        // already writes runs during the appends, as the check before Sort shows.
        provider.m_countdown = INT64_MAX;
        provider.InitializeCellComparatorFactory();
        SortFixture canceling({{0, true}}, SMALL_BLOCK, 4, blocksOfMemory * SMALL_BLOCK_CHARGE,
                              ETKeySet::NULL_COLLATION_LOW, &provider, &cancel);
        for (int64_t i = 500; i > 0; --i)
        {
            canceling.AppendInt(i);
        }
        EXPECT_EQ(64 != blocksOfMemory, 0 != canceling.m_table.GetSwapBytesWritten());
        // The 200th comparison from here raises the flag, in the middle of the sort; unlike a flag
        // raised beforehand, this ends in an exception.
        provider.m_countdown = 200;
        try
        {
            canceling.m_table.Sort();
            ADD_FAILURE() << blocksOfMemory;
        }
        catch (const SESqlEngineException& error)
        {
            EXPECT_EQ("OperationCanceled", KeyOf(error));
            EXPECT_EQ(Support::DIAG_HY008, error.GetDiagState());
        }
        EXPECT_EQ(500, canceling.m_table.GetRowCount());
        cancel = false;
        // The countdown is past zero and cannot raise the flag again, so this sort runs to the end
        // over the rows the canceled one left.
        canceling.m_table.Sort();
        EXPECT_EQ(OneTo(500), canceling.ReadInts()) << blocksOfMemory;
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
