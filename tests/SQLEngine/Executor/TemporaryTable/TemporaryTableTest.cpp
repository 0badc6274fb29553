/*
 * Checks that a temporary table gives back what was written to it while its rows are appended,
 * positioned, pushed out to swap, indexed, emptied and refilled. A fixture builds a table over its
 * own memory manager, and small helpers carry integers and text between test values and typed
 * holders. The usual path is to append a row, write its cells through a holder, move the table to
 * a row and read the cells back whole or in pieces. Small memory or resident limits force rows
 * into swap, and a fake source relation supplies long values that rows hold only in part. Order
 * matters: a cell can be written or read only while the table has a current row, and a source must
 * stand on the matching row while the table is filled from it.
 */
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"

#include <gtest/gtest.h>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIException.h"
#include "DSI/MemoryFile.h"
#include "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"
#include "SQLEngine/Executor/TemporaryTable/LongDataCacheTable.h"
#include "Support/InvalidArgumentException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "tests/SQLEngine/Executor/TemporaryTable/FakeRelation.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// Short names keep the step table in the first test narrow enough to read as direction, offset,
// result and value.
constexpr int32_t FIRST = TemporaryTable::DIRECTION_FIRST;
constexpr int32_t LAST = TemporaryTable::DIRECTION_LAST;
constexpr int32_t NEXT = TemporaryTable::DIRECTION_NEXT;
constexpr int32_t PRIOR = TemporaryTable::DIRECTION_PRIOR;
constexpr int32_t ABSOLUTE = TemporaryTable::DIRECTION_ABSOLUTE;
constexpr int32_t RELATIVE = TemporaryTable::DIRECTION_RELATIVE;

// A table of the columns over its own memory manager, filled from source.
struct TableFixture
{
    // The table gets raw pointers to the manager and the columns, so both must exist before it is
    // built. A limit of 64 << 20 is 64 MiB, which leaves the small tests far from memory pressure;
    // tests that want swapping pass a lower limit or rely on the resident limit of 4 blocks.
    TableFixture(const std::vector<ColumnType>& columnTypes, ETRelationalExpr* source, bool forceCache = false,
                 uint64_t limit = 64 << 20, uint16_t strategy = DSI::MEMORY_STRATEGY_DEFAULT, bool isPacked = false,
                 uint64_t residentLimit = 4)
        : m_manager(MakeMemoryManager(limit, strategy)), m_columns(MakeColumns(columnTypes)),
          m_table(new ETTemporaryTableInfo(m_columns.get(), source, forceCache, m_manager.get()), source, 4096, 1,
                  new ETMSSwapAssistant(residentLimit, m_manager.get()), m_manager.get(), isPacked)
    {}

    // The holder takes its type from the column's metadata, so its buffer matches the cell it is
    // used with. Every call makes a new holder, and no value or NULL flag carries over between
    // reads.
    Support::AutoPtr<Support::SqlData> Holder(uint16_t column) { return MakeHolder(m_columns->GetColumn(column)); }

    // The NULL flag is not looked at, so this suits only cells known to hold a value. Without a
    // current row the exception from the table passes through to the caller.
    int32_t ReadInt(uint16_t column)
    {
        Support::AutoPtr<Support::SqlData> holder = Holder(column);
        m_table.RetrieveData(column, holder.Get(), 0, -1);
        return GetValue<int32_t>(*holder);
    }

    // The whole cell, read in pieces of the size (-1: at once).
    std::string ReadText(uint16_t column, int64_t pieceSize = -1)
    {
        Support::AutoPtr<Support::SqlData> holder = Holder(column);
        std::string text;
        bool hasMore = true;
        while (hasMore)
        {
            // The next offset is the number of bytes received so far, not a multiple of the piece
            // size, so a piece shorter than asked for leaves no gap. Sixteen bytes in pieces of 5
            // are read at offsets 0, 5, 10 and 15, and the last call returns one byte and false.
            hasMore = m_table.RetrieveData(column, holder.Get(), static_cast<int64_t>(text.size()), pieceSize);
            // NULL has to be told apart from an empty text, which would also add nothing. The
            // marker is an ordinary string, so no test value may use it as real text.
            if (holder->IsNull())
            {
                return "<NULL>";
            }
            text += GetText(*holder);
        }
        return text;
    }

    // Passes on the result of WriteData, which the tests expect to be true only when part of the
    // value was lost. A value that overflows its cell but is kept elsewhere still gives false.
    bool WriteText(uint16_t column, const std::string& text)
    {
        Support::AutoPtr<Support::SqlData> holder = Holder(column);
        SetText(*holder, text);
        return m_table.WriteData(column, holder.Get(), 0);
    }

    // Members are built in this order and destroyed in reverse. The table must stay last, because
    // it is built from pointers to the manager and the columns and has to go before them.
    std::unique_ptr<DSI::MemoryManager> m_manager;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    ETTemporaryTable m_table;
};

// Row i holds i * 10, so a value read back tells which row the table is on: 700 rows end with 6990
// in row 699. Rows are added to those already there, so a test that wants a fresh numbering closes
// the cursor first.
void FillInts(TableFixture& fixture, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Passing true makes the new row current, which the WriteData below relies on to reach it.
        fixture.m_table.AppendRow(true);
        Support::AutoPtr<Support::SqlData> holder = fixture.Holder(0);
        SetValue<int32_t>(*holder, i * 10);
        fixture.m_table.WriteData(0, holder.Get(), 0);
    }
}

// Zero times gives an empty string, which the index test uses for keys that have no leading
// letters.
std::string Repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
    {
        text += piece;
    }
    return text;
}

} // namespace

TEST(TemporaryTableTest, MovesByDirection)
{
    TableFixture fixture({{4, 0}}, nullptr);
    TemporaryTable& table = fixture.m_table;
    EXPECT_FALSE(table.Move(NEXT, 0));
    EXPECT_FALSE(table.Move(FIRST, 0));
    EXPECT_FALSE(table.Move(ABSOLUTE, 0)); // empty: no current row
    EXPECT_THROW(fixture.ReadInt(0), DSI::DSIException);
    FillInts(fixture, 700); // several blocks
    // The move fails but keeps the table past the end, so the PRIOR that follows lands on the last
    // row, 699, and not on the one before it.
    EXPECT_FALSE(table.Move(NEXT, 0)); // the append left the table past the last row
    EXPECT_TRUE(table.Move(PRIOR, 0));
    EXPECT_EQ(6990, fixture.ReadInt(0));
    // Closing the cursor also discards the rows, as the count of 0 shows. The refills below
    // therefore start again at row 0.
    table.CloseCursor();
    EXPECT_EQ(0, table.GetRowCount());
    FillInts(fixture, 700);
    // Leaves the table in the middle before it is emptied, so that the next fill would show any
    // position left over from the previous one.
    fixture.m_table.Move(ABSOLUTE, 5);
    table.CloseCursor();
    FillInts(fixture, 700);
    struct Step
    {
        int32_t m_direction;
        int64_t m_offset;
        bool m_result;
        int32_t m_value; // -1: do not read
    };
    // The steps run in order, each from where the last one ended. From row 3, RELATIVE 5 reaches
    // row 8 (80) and RELATIVE -8 row 0. An offset move past the end fails and leaves the table on
    // the last row: from row 698, RELATIVE 2 aims at row 700, stops on 699, and PRIOR then reads
    // row 698 (6980).
    const Step steps[] = {
        {LAST, 0, true, 6990},     {ABSOLUTE, 700, false, 6990}, {ABSOLUTE, 3, true, 30},
        {RELATIVE, 0, true, 30},   {RELATIVE, 5, true, 80},      {RELATIVE, -8, true, 0},
        {RELATIVE, -1, false, -1}, {FIRST, 0, true, 0},          {NEXT, 0, true, 10},
        {RELATIVE, 697, true, 6980}, {RELATIVE, 2, false, -1},  {PRIOR, 0, true, 6980},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.m_result, table.Move(step.m_direction, step.m_offset))
            << step.m_direction << " " << step.m_offset;
        if (-1 != step.m_value)
        {
            EXPECT_EQ(step.m_value, fixture.ReadInt(0)) << step.m_direction << " " << step.m_offset;
        }
    }
    // A direction the table does not support is an error, whereas a supported move that finds no
    // row just returns false.
    for (int32_t direction : {5, 7, -1})
    {
        EXPECT_THROW(table.Move(direction, 0), DSI::DSIException) << direction;
    }
    // A negative absolute offset throws, unlike an offset past the last row, which returned false
    // in the steps above.
    EXPECT_THROW(table.Move(ABSOLUTE, -1), DSI::DSIException);
}

TEST(TemporaryTableTest, NextWithoutACurrentRowStartsAtTheFirst)
{
    TableFixture fixture({{4, 0}}, nullptr);
    // Passing false appends without moving, so the table has two rows but no current one.
    fixture.m_table.AppendRow(false);
    fixture.m_table.AppendRow(false);
    EXPECT_FALSE(fixture.m_table.Move(PRIOR, 0));
    try
    {
        fixture.ReadInt(0);
        // Reached only when the read did not throw; without it the test would pass although no
        // error was raised.
        ADD_FAILURE();
    }
    catch (const DSI::DSIException& error)
    {
        EXPECT_EQ("CannotAccessDataWithCursor", KeyOf(error));
    }
    EXPECT_TRUE(fixture.m_table.Move(NEXT, 0));
    EXPECT_EQ(0u, fixture.m_table.GetPosition());
    Support::AutoPtr<Support::SqlData> holder = fixture.Holder(0);
    fixture.m_table.RetrieveData(0, holder.Get(), 0, -1);
    // A cell that was never written in an appended row reads as NULL.
    EXPECT_TRUE(holder->IsNull());
    // The table has one column, so index 1 is the first one out of range. The row is valid here,
    // which makes the column the only cause of the error.
    EXPECT_THROW(fixture.m_table.RetrieveData(1, holder.Get(), 0, -1), Support::InvalidArgumentException);
    std::vector<DSI::IBlockColumnConverter*> converters;
    EXPECT_THROW(fixture.m_table.BulkFetch(1, converters), DSI::DSIException);
}

TEST(TemporaryTableTest, AppendingWithoutMovingKeepsTheCurrentRow)
{
    TableFixture fixture({{4, 0}}, nullptr);
    // Four blocks for 1024 rows means 256 rows to a block, so row 1024 is the first of the fifth
    // block.
    FillInts(fixture, 1024); // four full blocks: the resident limit
    ASSERT_TRUE(fixture.m_table.Move(FIRST, 0));
    fixture.m_table.AppendRow(false); // a fifth block evicts the current row's
    EXPECT_TRUE(fixture.m_table.GetStore().HasSwapStore());
    // Row 0 is still current although its block has left memory, so this read has to bring the
    // block back from swap.
    EXPECT_EQ(0, fixture.ReadInt(0));
    Support::AutoPtr<Support::SqlData> holder = fixture.Holder(0);
    SetValue<int32_t>(*holder, 777);
    // The write goes to a block that was read back from swap. The change must survive further
    // appends and moves, which the later read of 777 checks.
    fixture.m_table.WriteData(0, holder.Get(), 0);
    fixture.m_table.AppendRow(false);
    ASSERT_TRUE(fixture.m_table.Move(ABSOLUTE, 0));
    EXPECT_EQ(777, fixture.ReadInt(0));
    // Row 299 lies in the second block, rows 256 to 511, and shows that a block other than the
    // changed one kept its contents.
    ASSERT_TRUE(fixture.m_table.Move(ABSOLUTE, 299));
    EXPECT_EQ(2990, fixture.ReadInt(0));
    ASSERT_TRUE(fixture.m_table.Move(ABSOLUTE, 1024));
    fixture.m_table.RetrieveData(0, holder.Get(), 0, -1);
    EXPECT_TRUE(holder->IsNull());
}

// Text and binary values longer than their cells (the declared length does
// not bound what a source gives) are kept whole: the cell keeps what fits,
// whole characters, and the rest is read back after it.
TEST(TemporaryTableTest, ValuesLongerThanTheirCellsAreKeptWhole)
{
    TableFixture fixture({{12, 3}, {-3, 4}}, nullptr); // VARCHAR(3): 12 bytes of UTF-8
    // One single-byte letter and six two-byte ones: a cut at the cell's 12 bytes would fall inside
    // the last character, so the part kept in the cell has to end earlier.
    const std::string accents = "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"; // 13 bytes
    fixture.m_table.AppendRow(true);
    EXPECT_FALSE(fixture.WriteText(0, "abc"));
    EXPECT_EQ("abc", fixture.ReadText(0));
    // Sixteen bytes do not fit the 12-byte cell, yet the result is false because nothing is lost.
    EXPECT_FALSE(fixture.WriteText(0, "abcdefghijklmnop"));
    EXPECT_EQ("abcdefghijklmnop", fixture.ReadText(0));
    EXPECT_EQ("abcdefghijklmnop", fixture.ReadText(0, 5)); // in pieces
    // Binary data has no characters to keep together; here five bytes go into a cell declared for
    // four.
    EXPECT_FALSE(fixture.WriteText(1, "\x01\x02\x03\x04\x05"));
    EXPECT_EQ("\x01\x02\x03\x04\x05", fixture.ReadText(1));
    // A value that fits again replaces the overflowing one, also when it
    // fills its cell.
    EXPECT_FALSE(fixture.WriteText(0, "abcdefghijkl"));
    EXPECT_EQ("abcdefghijkl", fixture.ReadText(0));
    fixture.m_table.AppendRow(true);
    EXPECT_FALSE(fixture.WriteText(0, accents));
    EXPECT_EQ(accents, fixture.ReadText(0));
    // Going back to the first row checks that the overflow of the second row did not replace or
    // attach itself to the values of the first.
    ASSERT_TRUE(fixture.m_table.Move(FIRST, 0));
    EXPECT_EQ("abcdefghijkl", fixture.ReadText(0));
    EXPECT_EQ("\x01\x02\x03\x04\x05", fixture.ReadText(1));
    ASSERT_TRUE(fixture.m_table.Move(NEXT, 0));
    EXPECT_EQ(accents, fixture.ReadText(0));
    EXPECT_EQ("<NULL>", fixture.ReadText(1));
}

// Until a value overflows there is no cache, and cells of overflow columns
// are read straight; once it is made they are looked up in it first. Both
// give the same pieces of values that fit, NULL and empty ones.
TEST(TemporaryTableTest, FittingValuesReadAlikeBeforeAndAfterTheCacheIsMade)
{
    TableFixture fixture({{12, 3}, {-3, 4}}, nullptr); // VARCHAR(3): 12 bytes of UTF-8
    const std::vector<std::vector<std::string>> values = {
        {"abc", "\x01\x02"}, {"abcdefghijkl", ""}, {"", "<NULL>"}, {"<NULL>", "\x01\x02\x03\x04"}};
    // Every piece of every cell, read whole and five bytes at a time.
    const auto readAll = [&] {
        std::vector<std::string> pieces;
        EXPECT_TRUE(fixture.m_table.Move(FIRST, 0));
        for (size_t row = 0; row < values.size(); ++row)
        {
            for (uint16_t column = 0; column < 2; ++column)
            {
                pieces.push_back(fixture.ReadText(column));
                Support::AutoPtr<Support::SqlData> holder = fixture.Holder(column);
                // The loop stores the pieces that have more after them, and the line after it
                // stores the last one. For 12 bytes that is "abcde" and "fghij" in the loop, then
                // "kl". Stepping by a fixed 5 works because the values give full pieces up to the
                // last.
                for (int64_t offset = 0; fixture.m_table.RetrieveData(column, holder.Get(), offset, 5);
                     offset += 5)
                {
                    pieces.push_back(GetText(*holder));
                }
                pieces.push_back(holder->IsNull() ? "<NULL>" : GetText(*holder));
            }
            // The result is ignored because the last pass may have no further row to move to; the
            // row loop ends by its own count.
            fixture.m_table.Move(NEXT, 0);
        }
        return pieces;
    };
    for (const std::vector<std::string>& row : values)
    {
        fixture.m_table.AppendRow(true);
        for (uint16_t column = 0; column < 2; ++column)
        {
            if ("<NULL>" == row[column])
            {
                Support::AutoPtr<Support::SqlData> holder = fixture.Holder(column);
                holder->SetNull(true);
                fixture.m_table.WriteData(column, holder.Get(), 0);
            }
            else
            {
                fixture.WriteText(column, row[column]);
            }
        }
    }
    // Each cell adds its whole text and then its pieces. The two cells of the first row give two
    // entries each, so the second row starts at index 4 and its first cell takes entries 4 to 7.
    const std::vector<std::string> straight = readAll();
    // The second row's first cell: whole, then in pieces.
    EXPECT_EQ((std::vector<std::string>{"abcdefghijkl", "abcde", "fghij", "kl"}),
              std::vector<std::string>(straight.begin() + 4, straight.begin() + 8));
    // This must hold before the overflowing write, or both passes would read through the cache and
    // the comparison would prove nothing.
    ASSERT_EQ(nullptr, fixture.m_table.GetInfo().GetLongDataCache());
    fixture.m_table.AppendRow(true);
    fixture.WriteText(0, "abcdefghijklmnop");
    ASSERT_NE(nullptr, fixture.m_table.GetInfo().GetLongDataCache());
    // Only the rows in the value list are visited, so the extra row that caused the cache to be
    // made does not enter the comparison.
    EXPECT_EQ(straight, readAll());
}

// Whole values past their cells in several columns, beside NULLs, empty
// values and values that fill their cells, in rows of full width and packed
// rows, in memory and written to swap.
TEST(TemporaryTableTest, OverflowingValuesOfSeveralColumnsComeBackWhole)
{
    const std::string accents = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"; // 14 bytes
    // VARCHAR(3) (12 bytes), VARBINARY(2) (room for a reference only), VARCHAR(40).
    const std::vector<std::vector<std::string>> values = {
        {"abc", "\x01", "short"},
        {"abcdefghijkl", "\x01\x02\x03\x04\x05\x06\x07\x08", Repeat("x", 160)},
        {"abcdefghijklm", "\x01\x02\x03\x04\x05\x06\x07\x08\x09", Repeat("y", 161)},
        {accents, "", "<NULL>"},
        {"<NULL>", Repeat("\xFF", 300), ""},
        {Repeat("0123456789", 50), "<NULL>", Repeat("z\xC3\xA9", 1000)},
        {"", Repeat("\x00", 40), accents},
    };
    struct Case
    {
        uint64_t m_limit;
        bool m_isPacked;
    };
    for (const Case& test : {Case{64 << 20, false}, Case{64 << 20, true}, Case{48 << 10, false}, Case{48 << 10, true}})
    {
        // Splits the cases at 1 MiB: the 48 KiB limit has to spill, the 64 MiB limit must not. The
        // same flag picks the resident limit and the expected swap result.
        const bool isSpilled = test.m_limit < (1 << 20);
        TableFixture fixture({{12, 3}, {-3, 2}, {12, 40}}, nullptr, false, test.m_limit, DSI::MEMORY_STRATEGY_DEFAULT,
                             test.m_isPacked, isSpilled ? 4 : 0);
        // Seven value patterns over 2100 rows give 300 rounds, enough data to exceed the small
        // limit several times over.
        const size_t rowCount = 2100;
        for (size_t row = 0; row < rowCount; ++row)
        {
            fixture.m_table.AppendRow(true);
            for (uint16_t column = 0; column < 3; ++column)
            {
                const std::string& value = values[row % values.size()][column];
                Support::AutoPtr<Support::SqlData> holder = fixture.Holder(column);
                if ("<NULL>" == value)
                {
                    holder->SetNull(true);
                }
                else
                {
                    SetText(*holder, value);
                }
                EXPECT_FALSE(fixture.m_table.WriteData(column, holder.Get(), 0));
            }
        }
        // Confirms that the case really ran in the mode it stands for; otherwise a spill case
        // could pass entirely in memory.
        EXPECT_EQ(isSpilled, 0 != fixture.m_table.GetStore().GetSwapBytesWritten());
        ASSERT_TRUE(fixture.m_table.Move(FIRST, 0));
        for (size_t row = 0; row < rowCount; ++row)
        {
            for (uint16_t column = 0; column < 3; ++column)
            {
                const std::string& value = values[row % values.size()][column];
                ASSERT_EQ(value, fixture.ReadText(column)) << row << " " << column << " " << test.m_isPacked;
                // Seven does not divide the 12-byte cell width, so pieces do not line up with the
                // end of the cell and one may need bytes from both the cell and the overflow.
                ASSERT_EQ(value, fixture.ReadText(column, 7)) << row << " " << column;
            }
            // Moving must succeed on every row but the last, which also shows that no rows were
            // lost or added.
            ASSERT_EQ(row + 1 < rowCount, fixture.m_table.Move(NEXT, 0));
        }
    }
}

// An indexed table (the inner side of a join) gives its overflowing keys and
// payloads back whole at each seek, within the memory limit and past it.
TEST(TemporaryTableTest, OverflowingValuesComeBackWholeFromAnIndexedTable)
{
    for (uint64_t limit : {uint64_t{64} << 20, uint64_t{256} << 10})
    {
        std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(limit);
        // INTEGER a, VARCHAR(2) b (8 bytes), VARCHAR(2) payload; indexed on (a, b).
        std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}, {12, 2}, {12, 2}});
        ETIndexedTemporaryTable table(new ETTemporaryTableInfo(columns.get(), nullptr, false, manager.get()), nullptr,
                                      new ETMSSwapAssistant(16, manager.get()), manager.get());
        // The index is created on the empty table, before any row is appended, and takes its keys
        // as the rows arrive.
        table.CreateIndex({columns->GetColumn(0)->GetMetadata(), columns->GetColumn(1)->GetMetadata()},
                          {DSI::GetDefaultCollation(), DSI::GetDefaultCollation()}, nullptr, 0);
        Support::AutoPtr<Support::SqlData> number = MakeHolder(columns->GetColumn(0));
        Support::AutoPtr<Support::SqlData> text = MakeHolder(columns->GetColumn(1));
        // Gives 0, 7, 14, 21 or 28 letters and one digit. Lengths 1 and 8 fit the 8-byte cell,
        // while 15, 22 and 29 overflow, so one index holds both kinds of key.
        const auto keyText = [](int32_t i) {
            return Repeat("k", static_cast<size_t>(i % 5) * 7) + std::to_string(i % 3);
        };
        // At least 56 bytes (15 of text, one digit, 40 dots), so each payload overflows its 8-byte
        // cell. The row number makes it unique and identifies the row found.
        const auto payload = [](int32_t i) { return "payload of row " + std::to_string(i) + Repeat(".", 40); };
        const int32_t rowCount = 6000;
        for (int32_t i = 0; i < rowCount; ++i)
        {
            table.AppendRow(true);
            SetValue(*number, i % 100);
            table.WriteData(0, number.Get(), 0);
            // The index gets its key values separately from the cells, so each key column is
            // handed over twice: once to WriteData and once here.
            table.SetKeyValue(0, number.Get());
            SetText(*text, keyText(i));
            EXPECT_FALSE(table.WriteData(1, text.Get(), 0));
            table.SetKeyValue(1, text.Get());
            SetText(*text, payload(i));
            EXPECT_FALSE(table.WriteData(2, text.Get(), 0));
        }
        // No further append follows the last row, so its key is still pending and has to be
        // inserted before the table is sought.
        table.InsertPendingKey();
        EXPECT_EQ(limit < (1 << 20), 0 != table.GetStore().GetSwapBytesWritten()) << limit;
        for (int32_t sought : {0, 1, 7, 29, 58, 99})
        {
            // A search key is put together from raw bytes in index column order: the integer as it
            // lies in memory, then the text without a terminator. Both parts are marked as not
            // NULL, since neither seeks a NULL.
            ETIndexKey key(2);
            key[0].m_isNull = false;
            key[0].m_bytes.resize(sizeof(sought));
            std::memcpy(key[0].m_bytes.data(), &sought, sizeof(sought));
            key[1].m_isNull = false;
            const std::string soughtText = keyText(sought);
            key[1].m_bytes.assign(soughtText.begin(), soughtText.end());
            std::vector<std::string> expected;
            // Rows 100 apart share the integer key and the number of letters, but their last digit
            // changes with i % 3. Only every third one matches: for 7 these are rows 7, 307, 607
            // and so on, 20 of the 60 candidates.
            for (int32_t i = sought; i < rowCount; i += 100)
            {
                if (keyText(i) == soughtText)
                {
                    expected.push_back(payload(i));
                }
            }
            std::vector<std::string> found;
            // Seek stops on the first row with the key and MoveWithinKey goes on until the key
            // ends, so no row of a neighbouring key may show up.
            for (bool isOnRow = table.Seek(key, ITemporaryIndex::SEEK_EQUAL); isOnRow; isOnRow = table.MoveWithinKey())
            {
                table.RetrieveData(1, text.Get(), 0, -1);
                EXPECT_EQ(soughtText, GetText(*text));
                table.RetrieveData(2, text.Get(), 0, -1);
                found.push_back(GetText(*text));
            }
            // The vectors are compared in order, so rows with equal keys must also come back in
            // the order they were appended.
            EXPECT_EQ(expected, found) << sought << " " << limit;
        }
    }
}

// Numbers no exact record holds, in a decimal column that only carries its
// values, beside ordinary numbers and NULLs, in memory and written to swap:
// a holder that accepts them reads them whole, any other is 22003 naming the
// number; an ordinary number read after one is no long number.
TEST(TemporaryTableTest, LongNumbersComeBackWholeWhereAccepted)
{
    // The row number is followed by 90 more digits, so every number has at least 91. Starting from
    // i + 1 avoids a leading zero. Row 3 gives a negative number starting with 4 and exponent -3;
    // multiples of 5 get -10000 for a very small value.
    const auto longNumber = [](int32_t i) {
        Support::TDWLongNumber number;
        number.m_isNegative = (0 != i % 2);
        number.m_digits = std::to_string(i + 1) + Repeat("123456789", 10);
        number.m_exponent = (0 == i % 5) ? -10000 : -(i % 40);
        return number;
    };
    for (uint64_t limit : {uint64_t{64} << 20, uint64_t{48} << 10})
    {
        TableFixture fixture({{4, 0}, {3, 0}}, nullptr, false, limit, DSI::MEMORY_STRATEGY_DEFAULT, false,
                             (limit < (1 << 20)) ? 4 : 0);
        EXPECT_FALSE(fixture.m_table.CarriesLongNumbers(0));
        ASSERT_TRUE(fixture.m_table.CarriesLongNumbers(1));
        Support::AutoPtr<Support::SqlData> number = fixture.Holder(1);
        // Accepting long numbers is a property of the holder and not of the column, which is why a
        // second holder without this call can refuse the same cell.
        number->AcceptLongNumbers();
        const int32_t rowCount = 3000;
        for (int32_t i = 0; i < rowCount; ++i)
        {
            fixture.m_table.AppendRow(true);
            if (0 == i % 3)
            {
                // The holder is shared by all rows, and the row before this one may have left it
                // NULL.
                number->SetNull(false);
                ASSERT_TRUE(number->SetLongNumber(longNumber(i)));
            }
            else if (1 == i % 3)
            {
                number->SetNull(false);
                *static_cast<Support::TDWExactNumericType*>(number->GetBuffer()) = Support::TDWExactNumericType(i);
            }
            else
            {
                number->SetNull(true);
            }
            EXPECT_FALSE(fixture.m_table.WriteData(1, number.Get(), 0));
        }
        EXPECT_EQ(limit < (1 << 20), 0 != fixture.m_table.GetStore().GetSwapBytesWritten());
        Support::AutoPtr<Support::SqlData> refusing = fixture.Holder(1);
        ASSERT_TRUE(fixture.m_table.Move(FIRST, 0));
        for (int32_t i = 0; i < rowCount; ++i)
        {
            fixture.m_table.RetrieveData(1, number.Get(), 0, -1);
            // Gives null when the holder contains an ordinary number or NULL, so the pointer
            // itself tells which kind was read.
            const Support::TDWLongNumber* read = Support::ConversionUtilities::LongNumberOf(*number);
            if (0 == i % 3)
            {
                ASSERT_NE(nullptr, read) << i;
                const Support::TDWLongNumber expected = longNumber(i);
                EXPECT_EQ(expected.m_isNegative, read->m_isNegative);
                EXPECT_EQ(expected.m_digits, read->m_digits);
                EXPECT_EQ(expected.m_exponent, read->m_exponent);
                try
                {
                    fixture.m_table.RetrieveData(1, refusing.Get(), 0, -1);
                    ADD_FAILURE() << "a holder that computes took a long number";
                }
                catch (const Support::ErrorException& error)
                {
                    // The error has to name the number as its first parameter, in the same text
                    // form the conversion helper gives for the expected value.
                    EXPECT_EQ(Support::DIAG_22003, error.GetDiagState());
                    EXPECT_EQ(Support::ConversionUtilities::LongNumberText(expected),
                              error.GetMessageParameters().at(0).ToUtf8String());
                }
            }
            else
            {
                // The previous row may have put a long number into this same holder, so this also
                // checks that nothing of it remains after an ordinary read.
                EXPECT_EQ(nullptr, read) << i;
                EXPECT_EQ(2 == i % 3, number->IsNull()) << i;
                if (1 == i % 3)
                {
                    EXPECT_EQ(Support::TDWExactNumericType(i),
                              *static_cast<const Support::TDWExactNumericType*>(number->GetBuffer()));
                }
            }
            ASSERT_EQ(i + 1 < rowCount, fixture.m_table.Move(NEXT, 0));
        }
    }
}

// Rows whose values fit their cells take their cells' bytes and nothing more:
// only long values read again from a source keep a hidden key per row.
TEST(TemporaryTableTest, RowsOfFittingValuesTakeOnlyTheirCells)
{
    TableFixture fixture({{4, 0}, {12, 10}, {-3, 20}}, nullptr, false, 64 << 20, DSI::MEMORY_STRATEGY_DEFAULT, true);
    EXPECT_EQ(nullptr, fixture.m_table.GetInfo().GetHiddenKeyColumn());
    const DSI::RowBlockLayout& layout = fixture.m_table.GetStore().GetLayout();
    // One slot for each declared column, so no hidden key column has been added to the layout.
    ASSERT_EQ(3u, layout.m_columnSlots.size());
    // The row header, the INTEGER cell and two packed cells' headers.
    EXPECT_EQ(32u, layout.m_rowSize);
    fixture.m_table.AppendRow(true);
    Support::AutoPtr<Support::SqlData> number = fixture.Holder(0);
    SetValue<int32_t>(*number, 7);
    fixture.m_table.WriteData(0, number.Get(), 0);
    fixture.WriteText(1, "abcdefghij");
    fixture.WriteText(2, "\x01\x02\x03");
    DSI::RowBlock* cursor = nullptr;
    fixture.m_table.GetStore().GetRow(cursor, 0);
    // A packed row grows by the bytes its values really use: 32 fixed, 10 for the text and 3 for
    // the binary value make 45, although the columns allow longer ones.
    EXPECT_EQ(32u + 10 + 3, cursor->GetRowLength(cursor->GetCurrentRowOffset()));
    // The cursor keeps hold of the block it reads, so it is released before the table goes on to
    // be destroyed.
    fixture.m_table.GetStore().ReleaseReadBlock(cursor);

    FakeRelation source(8);
    TableFixture longData({{4, 0}, {-1, 0}, {12, 10}}, &source);
    EXPECT_NE(nullptr, longData.m_table.GetInfo().GetHiddenKeyColumn());
    EXPECT_FALSE(longData.m_table.GetInfo().IsLongDataCached());
    // Three declared columns and the hidden key make four slots. The long values themselves stay
    // with the source and are not cached.
    EXPECT_EQ(4u, longData.m_table.GetStore().GetLayout().m_columnSlots.size());
}

TEST(TemporaryTableTest, LongValuesAreReadAgainFromTheSourceByBookmark)
{
    FakeRelation source(8);
    const std::string longValue = Repeat("0123456789", 100);
    source.AddRow({{false, "short"}, {false, longValue}});
    source.AddRow({{false, "null"}, {true, ""}});
    source.AddRow({{false, "mid"}, {false, Repeat("x", 200)}});
    TableFixture fixture({{4, 0}, {-1, 0}}, &source);
    for (size_t row = 0; row < 3; ++row)
    {
        // The source is placed before the append so that the row's key refers to the source row
        // its values come from.
        source.SetCurrentRow(row);
        fixture.m_table.AppendRow(true);
        Support::AutoPtr<Support::SqlData> holder = fixture.Holder(1);
        if (source.GetRow(row)[1].m_isNull)
        {
            holder->SetNull(true);
        }
        else
        {
            SetText(*holder, source.GetRow(row)[1].m_bytes);
        }
        EXPECT_FALSE(fixture.m_table.WriteData(1, holder.Get(), 0));
    }
    // Leaves the source on another row, so the reads below succeed only if the table positions it
    // by the key kept in the row.
    source.SetCurrentRow(1);
    ASSERT_TRUE(fixture.m_table.Move(FIRST, 0));
    source.m_retrieveCount = 0;
    EXPECT_EQ(longValue, fixture.ReadText(1, 100));
    EXPECT_EQ(longValue, fixture.ReadText(1));
    // A request ending inside the prefix is served from the row.
    Support::AutoPtr<Support::SqlData> holder = fixture.Holder(1);
    const int countBefore = source.m_retrieveCount;
    // Bytes 10 to 29 lie inside the part stored in the row. The result is true because the value
    // goes on, and the unchanged count shows that the source was not asked.
    EXPECT_TRUE(fixture.m_table.RetrieveData(1, holder.Get(), 10, 20));
    EXPECT_EQ(longValue.substr(10, 20), GetText(*holder));
    EXPECT_EQ(countBefore, source.m_retrieveCount);
    ASSERT_TRUE(fixture.m_table.Move(NEXT, 0));
    source.m_retrieveCount = 0;
    EXPECT_EQ("<NULL>", fixture.ReadText(1));
    // The row itself knows that the value is NULL, so the source need not be positioned.
    EXPECT_EQ(0, source.m_retrieveCount);
    ASSERT_TRUE(fixture.m_table.Move(NEXT, 0));
    EXPECT_EQ(Repeat("x", 200), fixture.ReadText(1)); // short, still from the source
    EXPECT_LT(0, source.m_retrieveCount);
    // A closed source marked for reopening is opened before it is positioned.
    source.Close();
    source.RetainCaches();
    EXPECT_EQ(Repeat("x", 200), fixture.ReadText(1));
    EXPECT_TRUE(source.IsOpen());
}

TEST(TemporaryTableTest, LongValuePiecesPastAShortInlinePrefixComeFromTheRest)
{
    FakeRelation source(8);
    const std::string value = Repeat("ab\xF0\x9F\x98\x80", 100); // byte 256 falls inside a character
    source.AddRow({{false, value}});
    TableFixture fixture({{-1, 0}}, &source);
    source.SetCurrentRow(0);
    fixture.m_table.AppendRow(true);
    // A transcoded first piece ends on a whole character, short of 256 bytes.
    fixture.WriteText(0, value.substr(0, 252));
    ASSERT_TRUE(fixture.m_table.Move(FIRST, 0));
    Support::AutoPtr<Support::SqlData> holder = fixture.Holder(0);
    // Offset 254 is past the 252 bytes stored but below 256, so the choice between row and source
    // must go by the stored length and not by the cell's width. The piece starts and ends on whole
    // characters.
    EXPECT_TRUE(fixture.m_table.RetrieveData(0, holder.Get(), 254, 100));
    EXPECT_EQ(value.substr(254, 100), GetText(*holder));
    EXPECT_EQ(value, fixture.ReadText(0, 127));
}

TEST(TemporaryTableTest, LongValuesGoThroughTheCacheWhenTheSourceCannotSeek)
{
    for (uint16_t strategy : {DSI::MEMORY_STRATEGY_DEFAULT, DSI::MEMORY_STRATEGY_MEMORY_ONLY})
    {
        FakeRelation source(0);
        // 26 letters 50000 times make 1,300,000 bytes, so the value has to be stored and read back
        // across chunks.
        const std::string big = Repeat("abcdefghijklmnopqrstuvwxyz", 50000); // past the chunk size
        source.AddRow({{false, big}});
        source.AddRow({{false, "tiny"}});
        TableFixture fixture({{-4, 0}}, &source, false, 64 << 20, strategy);
        ASSERT_TRUE(fixture.m_table.GetInfo().HasLongDataCache());
        for (size_t row = 0; row < 2; ++row)
        {
            source.SetCurrentRow(row);
            fixture.m_table.AppendRow(true);
            // Only the first 256 bytes are written here. The rest is taken from the source while
            // the table is being filled, so the source must still be on this row.
            fixture.WriteText(0, source.GetRow(row)[0].m_bytes.substr(0, 256));
        }
        // The source moves on: the table reads its own copies.
        source.GetRow(0)[0].m_bytes = "changed";
        source.GetRow(1)[0].m_bytes = "changed";
        ASSERT_TRUE(fixture.m_table.Move(FIRST, 0));
        EXPECT_EQ(big, fixture.ReadText(0));
        // Thirteen pieces of 100000 bytes end exactly at the end of the value, so the last full
        // piece must already report that nothing follows.
        EXPECT_EQ(big, fixture.ReadText(0, 100000));
        Support::AutoPtr<Support::SqlData> holder = fixture.Holder(0);
        // Five bytes are left where 100 are asked for: the read gives those five and reports the
        // end.
        EXPECT_FALSE(fixture.m_table.RetrieveData(0, holder.Get(), big.size() - 5, 100));
        EXPECT_EQ(big.substr(big.size() - 5), GetText(*holder));
        // An offset past the end is no error; it gives an empty piece and false.
        EXPECT_FALSE(fixture.m_table.RetrieveData(0, holder.Get(), big.size() + 5, 100));
        EXPECT_EQ(0u, holder->GetLength());
        ASSERT_TRUE(fixture.m_table.Move(NEXT, 0));
        EXPECT_EQ("tiny", fixture.ReadText(0));
    }
}

TEST(TemporaryTableTest, CachedLongValuesOfLaterColumnsStayInTheirOwnColumns)
{
    // Cache column 0 is table column 1 and cache column 1 table column 3.
    FakeRelation source(0);
    // Both long values, 500 and 600 bytes, exceed the 256 kept in the row, so a mix-up of cache
    // columns would show in what is read after that part.
    source.AddRow({{false, "a"}, {false, Repeat("first", 100)}, {false, "b"}, {false, Repeat("second", 100)}});
    TableFixture fixture({{12, 10}, {-4, 0}, {12, 10}, {-1, 0}}, &source);
    fixture.m_table.AppendRow(true);
    for (uint16_t column = 0; column < 4; ++column)
    {
        fixture.WriteText(column, source.GetRow(0)[column].m_bytes);
    }
    ASSERT_TRUE(fixture.m_table.Move(FIRST, 0));
    EXPECT_EQ(Repeat("first", 100), fixture.ReadText(1));
    EXPECT_EQ(Repeat("second", 100), fixture.ReadText(3));
    EXPECT_EQ("b", fixture.ReadText(2));
}

TEST(TemporaryTableTest, RefilledTableKeysItsRowsAfresh)
{
    FakeRelation source(0);
    source.AddRow({{false, Repeat("a", 1000)}});
    TableFixture fixture({{-4, 0}}, &source);
    for (const char* piece : {"a", "b"})
    {
        source.GetRow(0)[0].m_bytes = Repeat(piece, 1000);
        // On the second pass this drops the row of the first, and the new row gets number 0 again.
        // If the old cached value were still found under it, the read would return the letter a
        // instead of b.
        fixture.m_table.CloseCursor();
        fixture.m_table.AppendRow(true);
        fixture.WriteText(0, Repeat(piece, 256));
        ASSERT_TRUE(fixture.m_table.Move(FIRST, 0));
        EXPECT_EQ(Repeat(piece, 1000), fixture.ReadText(0)) << piece;
    }
}

TEST(TemporaryTableTest, LongValuesWithoutASourceKeepTheirInlineValue)
{
    TableFixture fixture({{-1, 0}}, nullptr);
    fixture.m_table.AppendRow(true);
    EXPECT_FALSE(fixture.WriteText(0, "short"));
    EXPECT_EQ("short", fixture.ReadText(0));
    // With no source to read the rest from, 300 bytes are cut to 256 and the result is true to
    // report the loss.
    EXPECT_TRUE(fixture.WriteText(0, Repeat("y", 300)));
    // Reading ends at the stored 256 bytes without announcing more, although the value written was
    // longer.
    EXPECT_EQ(Repeat("y", 256), fixture.ReadText(0));
}

TEST(LongDataCacheTableTest, CacheFileFollowsTheStrategy)
{
    std::unique_ptr<DSI::MemoryManager> memoryOnly = MakeMemoryManager(1 << 20, DSI::MEMORY_STRATEGY_MEMORY_ONLY);
    // The function returns a raw pointer that the caller owns. With the memory-only strategy the
    // file has to be the in-memory kind, which the cast checks by its actual type.
    std::unique_ptr<Support::IFile> file(LongDataCacheTable::MakeLongDataCacheFile(*memoryOnly));
    EXPECT_NE(nullptr, dynamic_cast<DSI::MemoryFile*>(file.get()));
    std::unique_ptr<DSI::MemoryManager> swapping = MakeMemoryManager(1 << 20);
    file.reset(LongDataCacheTable::MakeLongDataCacheFile(*swapping));
    EXPECT_EQ(nullptr, dynamic_cast<DSI::MemoryFile*>(file.get()));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
