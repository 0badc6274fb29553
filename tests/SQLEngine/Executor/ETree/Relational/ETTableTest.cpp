/*
 * Checks the relations at the bottom of the execution tree, plain and cached tables, one-row
 * relations and the type conversion, against RowsTable, a source held in memory. Its m_reads lets
 * the tests tell rows fetched from the source from rows replayed out of a copy. The caches are
 * driven through Open, Reset, reading and Close, since these calls, together with the read-once
 * and retain notices, decide when a copy is made, replayed or dropped. Two tests with many rows
 * look at where the copy lives: in memory, or in blocks given up to a swap file and read back.
 */
#include <cstring>
#include <fstream>
#include <sqlext.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETDummyTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"
#include "tests/SQLEngine/TestSqlEngineStore.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;

// Makes the VARCHAR(20) type in UTF-8 that the tests read with. The caller owns it and must keep
// it alive while a request or conversion holds the raw pointer.
AutoPtr<Support::SqlTypeMetadata> Varchar()
{
    AutoPtr<Support::SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, 0);
    type->SetLengthOrIntervalPrecision(20);
    type->m_encoding = Support::ENC_UTF8;
    return type;
}

// Reads cells as text through one shared request, so each call of Cell overwrites the data of the
// one before; the returned string is a copy and stays valid.
class ETTableTest : public ::testing::Test
{
protected:
    // Every row of the relation, column 0, by Move.
    std::vector<std::string> Read(ETRelationalExpr& relation, int limit = 100)
    {
        std::vector<std::string> values;
        // The limit is tested before Move, so Read(table, 2) stops on the second row without
        // asking for a third.
        while ((limit-- > 0) && relation.Move(ETMoveRequest()))
        {
            values.push_back(Cell(relation, 0));
        }
        return values;
    }

    std::string Cell(ETRelationalExpr& relation, uint16_t column)
    {
        // The null flag of the previous cell is cleared first, so that it cannot be taken for the
        // state of this one.
        m_request.GetData()->SetNull(false);
        relation.RetrieveData(column, m_request);
        const Support::SqlData* data = m_request.GetData();
        return data->IsNull() ? "NULL"
                              : std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength());
    }

    // Must stay declared before m_request: members are initialised in this order, and the request
    // is built from this pointer.
    AutoPtr<Support::SqlTypeMetadata> m_type = Varchar();
    ETDataRequest m_request{m_type.Get(), false};
    // A maximum of -1 sets no limit, so Cell gets a whole value with one call.
    void SetUp() override { m_request.SetMaxSize(-1); }
};

TEST_F(ETTableTest, AnOuterJoinOperandWithoutARowReadsNull)
{
    SharedPtr<DSIExtResultSet> rows(new RowsTable({{"x", "y"}}, 2));
    // The flag true makes the table an outer join operand, which reads as NULL before its first
    // row and again after its last.
    ETTable table(rows, true);
    EXPECT_EQ(u"ETTable: c..t", table.GetLogString().ToStdWString());
    table.Open(0);
    EXPECT_EQ("NULL", Cell(table, 1));
    EXPECT_THROW(Cell(table, 2), SEInvalidArgumentException);
    ASSERT_TRUE(table.Move(ETMoveRequest()));
    EXPECT_EQ("y", Cell(table, 1));
    EXPECT_FALSE(table.Move(ETMoveRequest()));
    EXPECT_EQ("NULL", Cell(table, 0));
    EXPECT_THROW(ETTable(SharedPtr<DSIExtResultSet>(), false), SEInvalidArgumentException);
}

TEST_F(ETTableTest, ACachedTableReadsTheDataStoreOnce)
{
    // The table takes ownership through the SharedPtr; the raw pointer stays behind to read the
    // counter.
    RowsTable* rows = new RowsTable({{"1"}, {"2"}, {"3"}}, 1);
    ETCachedTable table(SharedPtr<DSIExtResultSet>(rows), false);
    ASSERT_TRUE(table.IsCaching());
    EXPECT_EQ(u"Cached ETTable: c..t", table.GetLogString().ToStdWString());
    table.Open(0);
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), Read(table, 2));
    // A Reset in the first reading replays the copy, then goes on.
    table.Reset();
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Read(table));
    // Rows 1 and 2 were fetched before the Reset and came from the copy after it, so row 3 alone
    // was added: 2 + 1 = 3.
    EXPECT_EQ(3, rows->m_reads);
    table.Reset();
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Read(table));
    EXPECT_EQ(3, rows->m_reads);

    // Closed without being retained: the next Open reads everything again.
    table.Close();
    table.Open(0);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Read(table));
    // Close dropped the copy, so three more rows were fetched: 3 + 3 = 6.
    EXPECT_EQ(6, rows->m_reads);

    // Retained: the copy survives Close.
    table.RetainCaches();
    table.Close();
    table.Open(0);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Read(table));
    EXPECT_EQ(6, rows->m_reads);
}

TEST_F(ETTableTest, ACachedTableWithoutNeededColumnsCountsRows)
{
    RowsTable* rows = new RowsTable({{"1"}, {"2"}}, 1);
    rows->SetDataNeeded(0, false);
    ETCachedTable table(SharedPtr<DSIExtResultSet>(rows), false);
    table.Open(0);
    int count = 0;
    while (table.Move(ETMoveRequest()))
    {
        ++count;
    }
    table.Reset();
    while (table.Move(ETMoveRequest()))
    {
        ++count;
    }
    // Two readings of two rows make 4, while the source was read for the first of them alone.
    EXPECT_EQ(4, count);
    EXPECT_EQ(2, rows->m_reads);

    // The read-once notice turns caching off for good.
    ETCachedTable once(SharedPtr<DSIExtResultSet>(new RowsTable({{"1"}}, 1)), false);
    // Open without an argument is the notice; a reading starts with Open(0).
    once.Open();
    EXPECT_FALSE(once.IsCaching());
}

TEST_F(ETTableTest, ARetainedCachedTableKeepsCachingWhenToldItIsReadOnce)
{
    // Told it is read once (by a sort above it), then retained (by a
    // correlated sub-query above that), or the other way round: each opening
    // replays one reading.
    for (const bool isNoticeFirst : {true, false})
    {
        RowsTable* rows = new RowsTable({{"1"}, {"2"}}, 1);
        ETCachedTable table(SharedPtr<DSIExtResultSet>(rows), false);
        if (isNoticeFirst)
        {
            table.Open();
            ASSERT_FALSE(table.IsCaching());
        }
        // Retaining outweighs the notice in both orders. With the notice first, caching is off
        // until this call; the notice that follows it must not switch caching off again.
        table.RetainCaches();
        table.Open();
        EXPECT_TRUE(table.IsCaching()) << isNoticeFirst;
        for (int opening = 0; opening < 3; ++opening)
        {
            table.Open(0);
            EXPECT_EQ((std::vector<std::string>{"1", "2"}), Read(table)) << isNoticeFirst;
            table.Close();
        }
        // Three openings of two rows would cost 6 reads without the retained copy; the first one
        // fills it and the others replay it.
        EXPECT_EQ(2, rows->m_reads) << isNoticeFirst;
    }
}

TEST_F(ETTableTest, ARelationalCacheIsFilledOncePerOpening)
{
    RowsTable* rows = new RowsTable({{"a"}, {"b"}}, 1);
    SharedPtr<DSIExtResultSet> shared(rows);
    std::unique_ptr<DSI::IColumns> columns(new ColumnSubsetView({0}, rows->GetSelectColumns()));
    // The cache keeps a pointer to this flag, so it is declared before the cache and outlives it.
    std::atomic<bool> canceled{false};
    ETRelationalCache cache(AutoPtr<ETRelationalExpr>(new ETTable(shared, false)), std::move(columns),
                            &canceled);
    cache.Open(0);
    // Opening a cache that is already open must not fill it twice, which the count of 2 reads
    // below confirms.
    cache.Open(0);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Read(cache));
    cache.Reset();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Read(cache));
    EXPECT_EQ(2, rows->m_reads);
    cache.Close();
    EXPECT_FALSE(cache.IsOpen());
    cache.Open(0);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Read(cache));
    EXPECT_EQ(4, rows->m_reads);

    canceled = true;
    // The cache is already filled at this point, so the exception shows that the flag is looked at
    // during a replay too. Reset itself does not throw.
    cache.Reset();
    EXPECT_THROW(cache.Move(ETMoveRequest()), SESqlEngineException);
}

// A join's inner side copies only the columns its operand needs, read by
// their own numbers; with none needed its rows are only counted. Either way
// the operand is read once and replayed after every Reset.
TEST_F(ETTableTest, ARelationalCacheOfNeededColumnsKeepsThoseOrCountsTheRows)
{
    for (const bool isAnyNeeded : {true, false})
    {
        SCOPED_TRACE(isAnyNeeded);
        // The one missing value sits in column 1, which is not needed in either round, so the
        // expected texts contain no NULL.
        RowsTable* rows = new RowsTable({{"a0", "a1", "a2"}, {"b0", "b1", "b2"}, {"c0", nullptr, "c2"}}, 3);
        SharedPtr<DSIExtResultSet> shared(rows);
        for (uint16_t column = 0; column < 3; ++column)
        {
            // The first round needs columns 0 and 2 and the second none. The gap at 1 matters: a
            // cache that renumbered its copied columns would answer wrongly for column 2.
            rows->SetDataNeeded(column, isAnyNeeded && (1 != column));
        }
        std::unique_ptr<DSI::IColumns> columns(new ColumnSubsetView({0, 1, 2}, rows->GetSelectColumns()));
        ETRelationalCache cache(AutoPtr<ETRelationalExpr>(new ETTable(shared, false)), std::move(columns), nullptr,
                                ETRelationalCache::CopiedColumns::NEEDED);
        cache.Open(0);
        for (int replay = 0; replay < 3; ++replay)
        {
            cache.Reset();
            std::vector<std::string> read;
            while (cache.Move(ETMoveRequest()))
            {
                read.push_back(isAnyNeeded ? Cell(cache, 0) + Cell(cache, 2) : "row");
                if (isAnyNeeded)
                {
                    // A column that was not copied is refused; it does not read as NULL.
                    EXPECT_THROW(Cell(cache, 1), SEInvalidArgumentException);
                }
            }
            EXPECT_EQ(isAnyNeeded ? (std::vector<std::string>{"a0a2", "b0b2", "c0c2"})
                                  : (std::vector<std::string>{"row", "row", "row"}),
                      read);
        }
        EXPECT_EQ(3, cache.GetRowCount());
        EXPECT_EQ(3, rows->m_reads);
        cache.Close();
        EXPECT_FALSE(cache.IsOpen());
    }
}

// Bytes the process has written so far (a swap file's blocks among them).
uint64_t WrittenBytes()
{
    // Linux lists here one counter per line as a name with its colon, then a number, which is why
    // the comparison includes the colon. Where the file cannot be read the result is 0 at each
    // call, so differences are 0 as well.
    std::ifstream io("/proc/self/io");
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value)
    {
        if ("wchar:" == name)
        {
            return value;
        }
    }
    return 0;
}

TEST_F(ETTableTest, CachesReadAgainStayInMemoryWhileTheManagerAllows)
{
    // The rows of a join's inner side, read again for every outer row: a few
    // hundred KB in a relational cache, some 40 MB in a cached table.
    struct Case
    {
        const char* m_name;
        size_t m_rows;
        bool m_isRelationalCache;
    };
    const char* const cell = "twenty characters...";
    for (const Case& test : {Case{"relational cache", 20000, true}, Case{"cached table", 800000, false}})
    {
        SCOPED_TRACE(test.m_name);
        // Each row points at the same literal, so even 800000 rows cost the source little more
        // than their pointers.
        std::vector<std::vector<const char*>> values(test.m_rows, std::vector<const char*>{cell});
        // A last row that differs from the others shows that a reading reached the true end and
        // not merely the right number of rows.
        values.back()[0] = "last";
        RowsTable* rows = new RowsTable(std::move(values), 1);
        SharedPtr<DSIExtResultSet> shared(rows);
        std::unique_ptr<ETRelationalExpr> relation;
        if (test.m_isRelationalCache)
        {
            std::unique_ptr<DSI::IColumns> columns(new ColumnSubsetView({0}, rows->GetSelectColumns()));
            relation.reset(new ETRelationalCache(AutoPtr<ETRelationalExpr>(new ETTable(shared, false)),
                                                 std::move(columns), nullptr));
        }
        else
        {
            relation.reset(new ETCachedTable(shared, false));
        }
        // Taken once the source is built and before Open, so that the filling of the copy is
        // measured along with the replays.
        const uint64_t before = WrittenBytes();
        relation->Open(0);
        for (int reading = 0; reading < 3; ++reading)
        {
            relation->Reset();
            size_t count = 0;
            while (relation->Move(ETMoveRequest()))
            {
                ++count;
            }
            EXPECT_EQ(test.m_rows, count);
            // Move has just returned false, yet the cell still gives the last row; an outer join
            // operand would read NULL here.
            EXPECT_EQ("last", Cell(*relation, 0));
        }
        // The limit is 65536 bytes for whatever else the process writes. The cached table holds
        // 800000 * 20 = 16000000 bytes of text alone, so swapping it out would go far beyond that.
        EXPECT_LT(WrittenBytes() - before, uint64_t(64) << 10);
        EXPECT_EQ(static_cast<int>(test.m_rows), rows->m_reads);
        relation->Close();
    }
}

// Once complete, a cached table's copy may give up its blocks to a table
// filled beside it: replays read them back, and each block is written once.
TEST_F(ETTableTest, ACompleteCachedTableLendsItsBlocks)
{
    const size_t count = 200000;
    std::vector<std::vector<const char*>> values(count, std::vector<const char*>{"twenty characters..."});
    values.back()[0] = "last";
    ETCachedTable table(SharedPtr<DSIExtResultSet>(new RowsTable(std::move(values), 1)), false);
    table.Open(0);
    EXPECT_EQ(3u, Read(table, 3).size());
    EXPECT_EQ(nullptr, table.GetMemoryDonor()); // still reading the source
    table.Reset();
    // The extra one in the limit lets the loop make the Move that returns false. With a limit of
    // exactly 200000 it would stop on the last row, before the end of the source had been met.
    Read(table, static_cast<int>(count) + 1);
    RowBlockStore* donor = table.GetMemoryDonor();
    ASSERT_NE(nullptr, donor);
    ASSERT_TRUE(donor->IsReadOnly());
    ASSERT_LT(2u, donor->GetBlockCount());
    for (int reading = 0; reading < 3; ++reading)
    {
        // Takes blocks until the store has none left to give, so the replay that follows starts
        // with as few in memory as possible.
        while (donor->GiveUpBlock())
        {
        }
        table.Reset();
        EXPECT_EQ(count, Read(table, static_cast<int>(count) + 1).size());
        EXPECT_EQ("last", Cell(table, 0));
    }
    // The blocks are given up in three rounds, but a read-only store does not change them, so what
    // was written the first time still serves. The total stays within one full copy of the store.
    EXPECT_LE(donor->GetSwapBytesWritten(), donor->GetBlockCount() * donor->GetLayout().m_blockSize);
    table.Close();
}

TEST_F(ETTableTest, OneRowRelationsAndConversion)
{
    ETDummyTable dummy;
    EXPECT_EQ((std::vector<std::string>{"NULL"}), Read(dummy));
    // The single row has been used up, and without a Reset it does not come back.
    EXPECT_TRUE(Read(dummy).empty());
    dummy.Reset();
    EXPECT_EQ(1u, Read(dummy).size());
    EXPECT_THROW(dummy.GetBookmark(nullptr), SEInvalidOperationException);

    AutoPtr<ETValueList> values(new ETValueList());
    values->AddElement(SharedPtr<ETValueExpr>(new TestText("v0")));
    values->AddElement(SharedPtr<ETValueExpr>(new TestText("v1")));
    ETTableConstructor row(std::move(values));
    row.Open(0);
    ASSERT_TRUE(row.Move(ETMoveRequest()));
    EXPECT_EQ("v1", Cell(row, 1));
    EXPECT_FALSE(row.Move(ETMoveRequest()));

    // An absent entry passes the value untouched; a present one converts it
    // into the reader's type, here INTEGER text to INTEGER.
    AutoPtr<Support::SqlTypeMetadata> text = Varchar();
    RowsTable* rows = new RowsTable({{"42", "x"}}, 2);
    // The list gives the source type for each column by position, and the target type comes from
    // the request. The conversion gets a raw pointer to the type, so that is declared first.
    ETRelationalConvert convert(
        AutoPtr<ETRelationalExpr>(new ETTable(SharedPtr<DSIExtResultSet>(rows), false)),
        {text.Get(), nullptr}, nullptr);
    convert.Open(0);
    ASSERT_TRUE(convert.Move(ETMoveRequest()));
    EXPECT_EQ("x", Cell(convert, 1));
    ETDataRequest integer;
    integer.SetType(SQL_INTEGER);
    convert.RetrieveData(0, integer);
    int32_t value = 0;
    std::memcpy(&value, integer.GetData()->GetBuffer(), sizeof(value));
    EXPECT_EQ(42, value);
    EXPECT_THROW(convert.RetrieveData(2, integer), SEInvalidArgumentException);
}

// Pieces of a text converted into another encoding are pieces of the
// converted text: the reader's offsets count the target's bytes.
TEST_F(ETTableTest, ConvertedTextReadInPiecesIsTheWholeConversion)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
    {
        // One repetition takes 1 + 2 + 4 = 7 bytes in UTF-8 and 2 + 2 + 4 = 8 in UTF-16, so after
        // the first one the offsets of source and target no longer agree. The 40 repetitions make
        // 280 and 320 bytes.
        text += "a\u00E9\U0001F600";
    }
    AutoPtr<Support::SqlTypeMetadata> source = Varchar();
    source->SetLengthOrIntervalPrecision(200);
    AutoPtr<Support::SqlTypeMetadata> wide =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_WLONGVARCHAR, false, 0);
    wide->SetLengthOrIntervalPrecision(200);
    wide->m_encoding = Support::ENC_UTF16_LE;
    // -1 reads the value whole. Pieces of 10 bytes can end inside a surrogate pair, as at byte 30
    // within the pair at 28 to 31, and 33 is not a whole number of two-byte units.
    for (int64_t piece : {int64_t(-1), int64_t(10), int64_t(33)})
    {
        SCOPED_TRACE(piece);
        // The short second row shows that no text or offset of the first, read in pieces, is
        // carried over into the next value.
        ETRelationalConvert convert(
            AutoPtr<ETRelationalExpr>(
                new ETTable(SharedPtr<DSIExtResultSet>(new RowsTable({{text.c_str()}, {"b"}}, 1)), false)),
            {source.Get()}, nullptr);
        convert.Open(0);
        std::vector<std::string> values;
        while (convert.Move(ETMoveRequest()))
        {
            ETDataRequest request(wide.Get(), false);
            request.SetMaxSize(piece);
            std::string bytes;
            bool hasMore = true;
            while (hasMore)
            {
                // The offset is the number of bytes received so far and not a multiple of the
                // piece size, so a piece shorter than asked for leaves no gap.
                request.SetOffset(static_cast<int64_t>(bytes.size()));
                hasMore = convert.RetrieveData(0, request);
                bytes.append(static_cast<const char*>(request.GetData()->GetBuffer()),
                             request.GetData()->GetLength());
            }
            values.push_back(bytes);
        }
        ASSERT_EQ(2u, values.size());
        EXPECT_EQ(orvel_wstring::FromUtf8(text).ToString(Support::ENC_UTF16_LE), values[0]);
        EXPECT_EQ(orvel_wstring::FromUtf8("b").ToString(Support::ENC_UTF16_LE), values[1]);
    }
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
