#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DSI/DSIException.h"
#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "DSITestSupport.h"

using namespace Orvel::DSI;
using namespace Orvel::DSI::Test;
using namespace Orvel::Support;

namespace {

// Three rows per block: a fixed 4-byte integer (width 8) and a variable
// slot of width 24 (16 data bytes). Row size 32, the offset table 24 bytes.
class RowBlockTest : public ::testing::Test
{
protected:
    RowBlockTest() : m_manager(1 << 20, 80)
    {
        m_layout.m_rowSize = 32;
        m_layout.m_rowsPerBlock = 3;
        m_layout.m_rowsStart = 24;
        m_layout.m_blockSize = 24 + 3 * 32;
        m_layout.m_columnSlots = {{0, 8, false}, {8, 24, true}};
        m_block = m_manager.AllocateBlock(0, m_layout);
    }

    ~RowBlockTest() override { m_manager.ReleaseBlock(m_block); }

    std::string ReadCell(uint16_t column, int64_t offset, int64_t maxSize, bool* more = nullptr)
    {
        Holder holder(SQL_TYPE_VARBINARY);
        const bool remaining = m_block->GetData(column, holder.m_data.Get(), offset, maxSize);
        if (nullptr != more)
        {
            *more = remaining;
        }
        return holder.m_data->IsNull() ? std::string("<NULL>") : holder.Bytes();
    }

    static std::string KeyOf(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const DSIException& exception)
        {
            return exception.GetMessageKey().ToUtf8String();
        }
        return "none";
    }

    MemoryManager m_manager;
    RowBlockLayout m_layout;
    RowBlock* m_block;
};

TEST_F(RowBlockTest, AppendsOnlyTheNextRowUntilFull)
{
    struct AppendCase
    {
        uint64_t m_rowNumber;
        bool m_appended;
    };
    const AppendCase cases[] = {{7, true}, {8, true}, {10, false}, {8, false}, {9, true}, {10, false}};
    for (const AppendCase& row : cases)
    {
        EXPECT_EQ(row.m_appended, m_block->AppendRow(row.m_rowNumber)) << row.m_rowNumber;
    }
    EXPECT_EQ(7, m_block->GetFirstRowNumber());
    EXPECT_EQ(3u, m_block->GetRowCount());
    int64_t offsets[3];
    std::memcpy(offsets, m_block->GetDataArea(), sizeof(offsets));
    EXPECT_EQ(24, offsets[0]);
    EXPECT_EQ(56, offsets[1]);
    EXPECT_EQ(88, offsets[2]);
    EXPECT_EQ(88, m_block->GetCurrentRowOffset());
}

TEST_F(RowBlockTest, FreshRowIsNullInEveryColumn)
{
    ASSERT_TRUE(m_block->AppendRow(0));
    m_block->SetData(1, "stale", 5, 0);
    ASSERT_TRUE(m_block->AppendRow(1));
    EXPECT_EQ("<NULL>", ReadCell(0, 0, -1));
    EXPECT_EQ("<NULL>", ReadCell(1, 0, -1));
}

TEST_F(RowBlockTest, VariableCellsKeepWhatFitsAndReadBackInPieces)
{
    ASSERT_TRUE(m_block->AppendRow(0));
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    EXPECT_TRUE(m_block->SetData(1, twenty.data(), 20, 0)); // 16 of 20 bytes kept
    struct ReadCase
    {
        int64_t m_offset;
        int64_t m_maxSize;
        const char* m_expected; // nullptr: SwapInvalidOffset
        bool m_more;
    };
    const ReadCase cases[] = {
        {0, -1, "ABCDEFGHIJKLMNOP", false},
        {10, -1, "KLMNOP", false},
        {10, 4, "KLMN", true},
        {16, -1, "", false},
        {17, -1, nullptr, false},
        {23, -1, nullptr, false},
        {24, -1, nullptr, false},
        {-1, -1, nullptr, false},
    };
    for (const ReadCase& row : cases)
    {
        if (nullptr == row.m_expected)
        {
            EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { ReadCell(1, row.m_offset, row.m_maxSize); }))
                << row.m_offset;
            continue;
        }
        bool more = false;
        EXPECT_EQ(row.m_expected, ReadCell(1, row.m_offset, row.m_maxSize, &more)) << row.m_offset;
        EXPECT_EQ(row.m_more, more) << row.m_offset;
    }
}

TEST_F(RowBlockTest, WritesInPiecesUpToTheEdgeOfTheCell)
{
    ASSERT_TRUE(m_block->AppendRow(0));
    EXPECT_FALSE(m_block->SetData(1, "0123456789", 10, 0));
    EXPECT_FALSE(m_block->SetData(1, "abcdef", 6, 10)); // ends exactly at the edge
    EXPECT_EQ("0123456789abcdef", ReadCell(1, 0, -1));
    EXPECT_TRUE(m_block->SetData(1, "xyz", 3, 14)); // two of three fit
    EXPECT_EQ("0123456789abcdxy", ReadCell(1, 0, -1));
    EXPECT_TRUE(m_block->SetData(1, "z", 1, 16)); // at the edge nothing fits
    // Past the data bytes is past the cell, also where the width would allow it.
    EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { m_block->SetData(1, "z", 1, 17); }));
    EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { m_block->SetData(1, "z", 1, 23); }));
    EXPECT_EQ("SwapInvalidColumnNum", KeyOf([&] { m_block->SetData(2, "z", 1, 0); }));
    EXPECT_EQ("SwapInvalidColumnNum", KeyOf([&] { ReadCell(2, 0, -1); }));
    EXPECT_FALSE(m_block->SetData(1, nullptr, 0, 0));
    EXPECT_EQ("<NULL>", ReadCell(1, 0, -1));
}

TEST_F(RowBlockTest, FixedCellsTakeWholeValuesThatFit)
{
    ASSERT_TRUE(m_block->AppendRow(0));
    const int32_t value = -123456;
    EXPECT_FALSE(m_block->SetData(0, &value, sizeof(value), 0));
    Holder integer(SQL_TYPE_INTEGER);
    integer.m_data->SetNull(true); // a holder left NULL by an earlier row
    EXPECT_FALSE(m_block->GetData(0, integer.m_data.Get(), 0, -1));
    EXPECT_FALSE(integer.m_data->IsNull());
    int32_t read = 0;
    std::memcpy(&read, integer.m_data->GetBuffer(), sizeof(read));
    EXPECT_EQ(value, read);

    const char eight[8] = {};
    EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { m_block->SetData(0, eight, 8, 0); }));
    std::memcpy(&read, integer.m_data->GetBuffer(), sizeof(read));
    EXPECT_EQ(value, read); // the refused value changed nothing

    Holder fromHolder(SQL_TYPE_INTEGER);
    fromHolder.m_data->SetNull(true);
    m_block->SetDataFromSqlData(0, fromHolder.m_data.Get(), 0);
    EXPECT_EQ("<NULL>", ReadCell(0, 0, -1));
}

TEST_F(RowBlockTest, DamagedStoredLengthIsClampedToTheCell)
{
    ASSERT_TRUE(m_block->AppendRow(0));
    m_block->SetData(1, "abc", 3, 0);
    // Bytes swapped in from damaged storage: a stored length of 0xFFFFFFFF.
    unsigned char* cell = m_block->GetDataArea() + m_block->GetCurrentRowOffset() + 8;
    std::memset(cell + 4, 0xFF, 4);
    EXPECT_EQ(16u, ReadCell(1, 0, -1).size());
    EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { ReadCell(1, 17, -1); }));
}

TEST_F(RowBlockTest, NoCellIsAddressedWithoutACurrentRow)
{
    EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { m_block->SetData(1, "a", 1, 0); }));
    EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { ReadCell(0, 0, -1); }));
}

TEST(RowBlockLayoutTest, RowsThatDoNotFitTheBlockAreRefused)
{
    MemoryManager manager(1 << 20, 80);
    RowBlockLayout layout;
    layout.m_rowSize = 32;
    layout.m_rowsPerBlock = 4; // claims more rows than the block holds
    layout.m_rowsStart = 32;
    layout.m_blockSize = 32 + 2 * 32;
    layout.m_columnSlots = {{0, 32, true}};
    RowBlock* block = manager.AllocateBlock(0, layout);
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(block->AppendRow(0));
    EXPECT_TRUE(block->AppendRow(1));
    EXPECT_FALSE(block->AppendRow(2));
    manager.ReleaseBlock(block);
}

} // namespace

// Packed rows: an 8-byte row header, a fixed 4-byte integer (width 8) and two
// variable slots of 16 data bytes that keep only their headers in the row.
// Fixed part 32 bytes, a row grows to at most 64; up to 8 rows and 256 bytes
// of rows, where full-width rows (8 + 8 + 24 + 24 = 64 bytes) would fit 4.
class PackedRowBlockTest : public RowBlockTest
{
protected:
    PackedRowBlockTest()
    {
        m_packed.m_isPacked = true;
        m_packed.m_rowSize = 32;
        m_packed.m_maxRowSize = 64;
        m_packed.m_rowsPerBlock = 8;
        m_packed.m_rowsStart = 64;
        m_packed.m_blockSize = 64 + 256;
        m_packed.m_columnSlots = {{8, 8, false}, {16, 24, true}, {24, 24, true}};
        m_block->SetLayout(m_packed); // the fixture's block is too small: make one
        m_manager.ReleaseBlock(m_block);
        m_block = m_manager.AllocateBlock(0, m_packed);
    }

    RowBlockLayout m_packed;
};

TEST_F(PackedRowBlockTest, ShortValuesTakeTheirRealSize)
{
    // Rows of 32 + 2 + 1 bytes: a row is appended while 64 bytes are left.
    uint64_t rows = 0;
    while (m_block->AppendRow(rows))
    {
        const std::string text = std::to_string(10 + rows);
        m_block->SetData(1, text.data(), 2, 0);
        m_block->SetData(2, "z", 1, 0);
        ++rows;
    }
    EXPECT_EQ(6u, rows);
    EXPECT_EQ(64u + 6 * 35, m_block->GetUsedSize());
    for (uint64_t row = 0; row < rows; ++row)
    {
        int64_t offset = 0;
        std::memcpy(&offset, m_block->GetDataArea() + row * 8, sizeof(offset));
        m_block->SetCurrentRowOffset(offset);
        EXPECT_EQ(35u, m_block->GetRowLength(offset));
        EXPECT_EQ(std::to_string(10 + row), ReadCell(1, 0, -1));
        EXPECT_EQ("z", ReadCell(2, 0, -1));
        EXPECT_EQ("<NULL>", ReadCell(0, 0, -1));
    }
}

// A referenced value keeps its first bytes and a reference in its cell:
// reads give the bytes, the reference lies after them, and a later value
// replaces both; in rows of full width and packed rows.
TEST_F(PackedRowBlockTest, ReferencedValuesKeepTheirReferenceBesideTheirFirstBytes)
{
    const unsigned char reference[VARIABLE_CELL_REFERENCE_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8};
    RowBlock* full = m_manager.AllocateBlock(1, m_layout);
    for (RowBlock* block : {full, m_block})
    {
        const uint16_t column = (block == full) ? 1 : 2;
        ASSERT_TRUE(block->AppendRow(0));
        block->SetReferencedData(column, "abcdefgh", 8, reference);
        const unsigned char* cell = block->GetCurrentCell(column);
        EXPECT_EQ(CELL_REFERENCED_VALUE, cell[0]);
        EXPECT_EQ(8u, GetVariableCellLength(cell));
        EXPECT_EQ(0, std::memcmp(reference, GetVariableCellReference(cell), sizeof(reference)));
        Holder holder(SQL_TYPE_VARBINARY);
        EXPECT_FALSE(block->GetData(column, holder.m_data.Get(), 0, -1));
        EXPECT_EQ("abcdefgh", holder.Bytes());
        EXPECT_TRUE(block->GetData(column, holder.m_data.Get(), 2, 3));
        EXPECT_EQ("cde", holder.Bytes());
        // The bytes and the reference must fit the cell's 16 bytes.
        EXPECT_EQ("SwapInvalidOffset",
                  KeyOf([&]() { block->SetReferencedData(column, "abcdefghi", 9, reference); }));
        block->SetData(column, "xyz", 3, 0);
        EXPECT_EQ(CELL_VALUE, block->GetCurrentCell(column)[0]);
        EXPECT_FALSE(block->GetData(column, holder.m_data.Get(), 0, -1));
        EXPECT_EQ("xyz", holder.Bytes());
    }
    m_manager.ReleaseBlock(full);
}

TEST_F(PackedRowBlockTest, TheLastRowsValuesAreRewrittenGrownAndCut)
{
    ASSERT_TRUE(m_block->AppendRow(0));
    EXPECT_FALSE(m_block->SetData(1, "abc", 3, 0));
    EXPECT_FALSE(m_block->SetData(2, "xy", 2, 0));
    // Growing a value that no longer ends the row moves it to the end.
    EXPECT_FALSE(m_block->SetData(1, "0123456789", 10, 0));
    EXPECT_FALSE(m_block->SetData(1, "abcdef", 6, 10)); // in pieces, to the edge
    EXPECT_TRUE(m_block->SetData(1, "!", 1, 16));
    EXPECT_TRUE(m_block->SetData(2, "ABCDEFGHIJKLMNOPQRST", 20, 0));
    // Rewrites over and over stay within the row's room.
    for (int i = 0; i < 20; ++i)
    {
        m_block->SetData(1, nullptr, 0, 0);
        m_block->SetData(2, "short", 5, 0);
        m_block->SetData(1, "0123456789abcdef", 16, 0);
        m_block->SetData(2, "ABCDEFGHIJKLMNOP", 16, 0);
    }
    EXPECT_EQ("0123456789abcdef", ReadCell(1, 0, -1));
    EXPECT_EQ("ABCDEFGHIJKLMNOP", ReadCell(2, 0, -1));
    EXPECT_EQ("KLMNOP", ReadCell(2, 10, -1));
    EXPECT_EQ(64u, m_block->GetRowLength(m_block->GetCurrentRowOffset()));
    EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { m_block->SetData(1, "z", 1, 17); }));
    // A second row still has the room of a whole row.
    ASSERT_TRUE(m_block->AppendRow(1));
    EXPECT_TRUE(m_block->SetData(2, "ABCDEFGHIJKLMNOPQRST", 20, 0));
    EXPECT_EQ("ABCDEFGHIJKLMNOP", ReadCell(2, 0, -1));
}

TEST_F(PackedRowBlockTest, AnEarlierRowIsRewrittenOnlyWithinItsBytes)
{
    ASSERT_TRUE(m_block->AppendRow(0));
    m_block->SetData(1, "abcd", 4, 0);
    const int64_t first = m_block->GetCurrentRowOffset();
    ASSERT_TRUE(m_block->AppendRow(1));
    m_block->SetData(1, "next", 4, 0);
    m_block->SetCurrentRowOffset(first);
    EXPECT_FALSE(m_block->SetData(1, "xy", 2, 0));
    EXPECT_EQ("xy", ReadCell(1, 0, -1));
    EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { m_block->SetData(1, "longer", 6, 0); }));
    EXPECT_EQ("SwapInvalidOffset", KeyOf([&] { m_block->SetData(2, "new", 3, 0); }));
    EXPECT_EQ("xy", ReadCell(1, 0, -1));
    ASSERT_TRUE(m_block->AppendRowCopy(2, m_block->GetDataArea() + first, m_block->GetRowLength(first)));
    EXPECT_EQ("xy", ReadCell(1, 0, -1)); // a copy reads the same
    EXPECT_FALSE(m_block->AppendRowCopy(3, m_block->GetDataArea() + first, 65)); // longer than any row
}
