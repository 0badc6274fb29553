#include "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIException.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// Rows (INTEGER a, VARCHAR(8) b, VARCHAR(8) payload) indexed on (a, b); b
// and payload of another declared length where given.
struct IndexedFixture
{
    // With isKeyRead the key is the row's cells (a, b), which the index may
    // read at the row rather than copy.
    explicit IndexedFixture(uint64_t limit = 64 << 20, uint16_t hashedKeyCount = 0, bool isKeyRead = false,
                            uint32_t textLength = 8)
        : m_manager(MakeMemoryManager(limit)),
          m_columns(MakeColumns({{4, 0}, {12, textLength}, {12, textLength}})),
          m_table(new ETTemporaryTableInfo(m_columns.get(), nullptr, false, m_manager.get()), nullptr,
                  new ETMSSwapAssistant(16, m_manager.get()), m_manager.get()),
          m_a(MakeHolder(m_columns->GetColumn(0))), m_text(MakeHolder(m_columns->GetColumn(1))),
          m_keyCell(MakeHolder(m_columns->GetColumn(1)))
    {
        m_table.CreateIndex({m_columns->GetColumn(0)->GetMetadata(), m_columns->GetColumn(1)->GetMetadata()},
                            {DSI::GetDefaultCollation(), DSI::GetDefaultCollation()}, nullptr,
                            hashedKeyCount);
        if (isKeyRead)
        {
            m_table.SetKeyReader([this](ETIndexKey& key) {
                for (uint16_t i = 0; i < 2; ++i)
                {
                    Support::AutoPtr<Support::SqlData> cell = MakeHolder(m_columns->GetColumn(i));
                    m_table.RetrieveData(i, cell.Get(), 0, -1);
                    ETIndexedTemporaryTable::CopyKeyCell(cell.Get(), key[i]);
                }
            });
            m_table.SetKeyColumns({0, 1});
        }
    }

    void Append(int32_t a, const char* b, const std::string& payload)
    {
        m_table.AppendRow(true);
        SetValue(*m_a, a);
        m_table.WriteData(0, m_a.Get(), 0);
        m_table.SetKeyValue(0, m_a.Get());
        if (nullptr == b)
        {
            m_text->SetNull(true);
        }
        else
        {
            SetText(*m_text, b);
        }
        m_table.WriteData(1, m_text.Get(), 0);
        m_table.SetKeyValue(1, m_text.Get());
        SetText(*m_text, payload);
        m_table.WriteData(2, m_text.Get(), 0);
    }

    std::string Payload()
    {
        m_table.RetrieveData(2, m_text.Get(), 0, -1);
        return GetText(*m_text);
    }

    // The payloads from a seek on, while the first key cell stays a.
    std::vector<std::string> SeekPayloads(const ETIndexKey& key, uint32_t mode, int32_t a)
    {
        std::vector<std::string> payloads;
        bool isOnRow = m_table.Seek(key, mode);
        while (isOnRow)
        {
            m_table.RetrieveData(0, m_a.Get(), 0, -1);
            if (GetValue<int32_t>(*m_a) != a)
            {
                break;
            }
            payloads.push_back(Payload());
            isOnRow = m_table.Move(TemporaryTable::DIRECTION_NEXT, 0);
        }
        return payloads;
    }

    // Every payload from a seek to the scan's end.
    std::vector<std::string> ScanPayloads(const ETIndexKey& key, uint32_t mode)
    {
        std::vector<std::string> payloads;
        for (bool isOnRow = m_table.Seek(key, mode); isOnRow; isOnRow = m_table.Move(TemporaryTable::DIRECTION_NEXT, 0))
        {
            payloads.push_back(Payload());
        }
        return payloads;
    }

    // The payloads of the rows of the sought key only.
    std::vector<std::string> KeyPayloads(const ETIndexKey& key)
    {
        std::vector<std::string> payloads;
        for (bool isOnRow = m_table.Seek(key, ITemporaryIndex::SEEK_EQUAL); isOnRow;
             isOnRow = m_table.MoveWithinKey())
        {
            payloads.push_back(Payload());
        }
        return payloads;
    }

    static ETIndexKey Key(int32_t a, const char* b)
    {
        ETIndexKey key(2);
        key[0].m_isNull = false;
        key[0].m_bytes.resize(sizeof(a));
        std::memcpy(key[0].m_bytes.data(), &a, sizeof(a));
        if (nullptr != b)
        {
            key[1].m_isNull = false;
            key[1].m_bytes.assign(b, b + std::strlen(b));
        }
        return key;
    }

    std::unique_ptr<DSI::MemoryManager> m_manager;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    ETIndexedTemporaryTable m_table;
    Support::AutoPtr<Support::SqlData> m_a;
    Support::AutoPtr<Support::SqlData> m_text;
    Support::AutoPtr<Support::SqlData> m_keyCell;
};

} // namespace

TEST(ETIndexedTemporaryTableTest, SeeksEqualKeysRangesAndPrefixes)
{
    IndexedFixture fixture;
    EXPECT_THROW(fixture.m_table.SetKeyValue(0, fixture.m_a.Get()), SEInvalidOperationException);
    fixture.Append(2, "b", "r0");
    fixture.Append(1, "z", "r1");
    fixture.Append(2, "a", "r2");
    fixture.Append(2, "b", "r3");
    fixture.Append(3, "a", "r4");
    fixture.Append(2, nullptr, "r5");
    for (int i = 0; i < 10; ++i)
    {
        fixture.Append(5, "same", "s" + std::to_string(i));
    }
    EXPECT_THROW(fixture.m_table.SetKeyValue(2, fixture.m_a.Get()), SEInvalidArgumentException);
    fixture.m_table.InsertPendingKey();
    // Equal keys come in insertion order.
    EXPECT_EQ((std::vector<std::string>{"r0", "r3"}),
              fixture.SeekPayloads(IndexedFixture::Key(2, "b"), ITemporaryIndex::SEEK_EQUAL, 2));
    std::vector<std::string> same;
    for (int i = 0; i < 10; ++i)
    {
        same.push_back("s" + std::to_string(i));
    }
    EXPECT_EQ(same, fixture.SeekPayloads(IndexedFixture::Key(5, "same"), ITemporaryIndex::SEEK_EQUAL, 5));
    // A prefix: (2, NULL) sorts before every (2, value).
    EXPECT_EQ((std::vector<std::string>{"r5", "r2", "r0", "r3"}),
              fixture.SeekPayloads(IndexedFixture::Key(2, nullptr), ITemporaryIndex::SEEK_GREATER_OR_EQUAL, 2));
    // A range: above (2, "a").
    EXPECT_EQ((std::vector<std::string>{"r0", "r3"}),
              fixture.SeekPayloads(IndexedFixture::Key(2, "a"), ITemporaryIndex::SEEK_GREATER, 2));
    EXPECT_FALSE(fixture.m_table.Seek(IndexedFixture::Key(4, "a"), ITemporaryIndex::SEEK_EQUAL));
    EXPECT_FALSE(fixture.m_table.Move(TemporaryTable::DIRECTION_NEXT, 0));
    ASSERT_TRUE(fixture.m_table.Seek(IndexedFixture::Key(0, nullptr), ITemporaryIndex::SEEK_LAST));
    EXPECT_EQ("s9", fixture.Payload());
    EXPECT_FALSE(fixture.m_table.Move(TemporaryTable::DIRECTION_NEXT, 0));
    EXPECT_EQ(16, fixture.m_table.GetRowCount());
}

// Rows of (a, b) keys with duplicates, NULLs and blanks, appended alike to
// a table under a small limit and to one under a large limit: every seek
// mode finds the same rows in the same order in both, and the small one
// stays near its limit although its index alone would pass it. One whose
// key columns are only sought equal keeps key hashes past the limit, and one
// whose first is keeps its hash and the second cell: their seeks find the
// same rows, their moves end with the sought hash, and a scan from the first
// row gives every row once.
TEST(ETIndexedTemporaryTableTest, AnIndexPastTheMemoryLimitSeeksAsOneWithinIt)
{
    const uint64_t limit = 1 << 20;
    IndexedFixture small(limit);
    IndexedFixture hashed(limit, 2);
    IndexedFixture hashedFirst(limit, 1);
    IndexedFixture large;
    const char* const texts[] = {"", "x", "x \t", "yy", nullptr, "zzzzzzzz", "b"};
    const int32_t rowCount = 30000;
    for (int32_t i = 0; i < rowCount; ++i)
    {
        const int32_t a = static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % 4001) - 2000;
        const char* b = texts[(i / 3) % 7];
        const std::string payload = "r" + std::to_string(i);
        small.Append(a, b, payload);
        hashed.Append(a, b, payload);
        hashedFirst.Append(a, b, payload);
        large.Append(a, b, payload);
    }
    small.m_table.InsertPendingKey();
    hashed.m_table.InsertPendingKey();
    hashedFirst.m_table.InsertPendingKey();
    large.m_table.InsertPendingKey();
    // The rows alone fit in about 1 MiB; the index would need several.
    EXPECT_LT(small.m_manager->GetPeakUsed(), limit + (512 << 10));
    const ETSpilledIndex* spilled =
        static_cast<ETBPlusTreeIndex*>(small.m_table.GetIndex())->GetSpilledIndex();
    ASSERT_NE(nullptr, spilled);
    EXPECT_EQ(nullptr, static_cast<ETBPlusTreeIndex*>(large.m_table.GetIndex())->GetSpilledIndex());
    const ETSpilledIndex* hashes =
        static_cast<ETBPlusTreeIndex*>(hashed.m_table.GetIndex())->GetSpilledIndex();
    ASSERT_NE(nullptr, hashes);
    EXPECT_TRUE(hashed.m_table.IsIndexSpilledByHash());
    EXPECT_TRUE(hashedFirst.m_table.IsIndexSpilledByHash());
    EXPECT_FALSE(small.m_table.IsIndexSpilledByHash());

    for (uint32_t mode : {ITemporaryIndex::SEEK_FIRST, ITemporaryIndex::SEEK_FIRST_NOT_NULL,
                          ITemporaryIndex::SEEK_LAST})
    {
        SCOPED_TRACE(mode);
        const std::vector<std::string> expected = large.ScanPayloads(IndexedFixture::Key(0, nullptr), mode);
        EXPECT_EQ(expected, small.ScanPayloads(IndexedFixture::Key(0, nullptr), mode));
    }
    std::vector<std::string> everyRow =
        large.ScanPayloads(IndexedFixture::Key(0, nullptr), ITemporaryIndex::SEEK_FIRST);
    std::sort(everyRow.begin(), everyRow.end());
    for (IndexedFixture* byHash : {&hashed, &hashedFirst})
    {
        std::vector<std::string> hashOrder =
            byHash->ScanPayloads(IndexedFixture::Key(0, nullptr), ITemporaryIndex::SEEK_FIRST);
        std::sort(hashOrder.begin(), hashOrder.end());
        EXPECT_EQ(everyRow, hashOrder);
        for (uint32_t mode : {ITemporaryIndex::SEEK_FIRST_NOT_NULL, ITemporaryIndex::SEEK_LAST})
        {
            EXPECT_THROW(byHash->m_table.Seek(IndexedFixture::Key(0, "x"), mode), SEInvalidOperationException)
                << mode;
        }
    }
    for (int32_t a : {-2001, -2000, -1, 0, 17, 1999, 2000, 2001})
    {
        for (const char* b : {"", "x", "x  ", "yy", static_cast<const char*>(nullptr), "zzzzzzzz", "c"})
        {
            const ETIndexKey key = IndexedFixture::Key(a, b);
            SCOPED_TRACE(std::to_string(a) + "/" + ((nullptr == b) ? "NULL" : b));
            EXPECT_EQ(large.SeekPayloads(key, ITemporaryIndex::SEEK_EQUAL, a),
                      small.SeekPayloads(key, ITemporaryIndex::SEEK_EQUAL, a));
            EXPECT_EQ(large.KeyPayloads(key), small.KeyPayloads(key));
            EXPECT_EQ(large.KeyPayloads(key), hashed.KeyPayloads(key));
            EXPECT_EQ(large.KeyPayloads(key), hashedFirst.KeyPayloads(key));
            // Moves end with the sought hash: here, with the first cell.
            for (uint32_t mode : {ITemporaryIndex::SEEK_GREATER, ITemporaryIndex::SEEK_GREATER_OR_EQUAL})
            {
                EXPECT_EQ(large.SeekPayloads(key, mode, a), hashedFirst.ScanPayloads(key, mode)) << mode;
            }
            for (uint32_t mode : {ITemporaryIndex::SEEK_GREATER, ITemporaryIndex::SEEK_GREATER_OR_EQUAL})
            {
                EXPECT_EQ(large.SeekPayloads(key, mode, a), small.SeekPayloads(key, mode, a)) << mode;
            }
        }
    }
    EXPECT_LT(small.m_manager->GetPeakUsed(), limit + (512 << 10));
    EXPECT_LT(hashed.m_manager->GetPeakUsed(), limit + (512 << 10));
    EXPECT_LT(hashedFirst.m_manager->GetPeakUsed(), limit + (512 << 10));
    // Its entries went to the swap file, as sorted runs and once merged; the
    // hashes' smaller entries stay in memory in place of rows.
    EXPECT_GT(spilled->GetSwapBytesWritten(), 0u);
    EXPECT_EQ(0u, hashes->GetSwapBytesWritten());
    EXPECT_EQ(uint64_t(rowCount), spilled->GetEntryCount());
}

// Text declared as long as a data source allows (VARCHAR(67,108,864)) is
// indexed past the memory limit as short text is: its entries spill, and
// seeks find what they find within the limit.
TEST(ETIndexedTemporaryTableTest, AnIndexOfTextDeclaredLongSpillsPastTheLimit)
{
    IndexedFixture small(1 << 20, 0, false, 67108864);
    IndexedFixture large;
    const char* const texts[] = {"", "x", "yy", nullptr, "zzzzzzzz", "b"};
    for (int32_t i = 0; i < 30000; ++i)
    {
        const int32_t a = static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % 4001) - 2000;
        const std::string payload = "r" + std::to_string(i);
        small.Append(a, texts[(i / 3) % 6], payload);
        large.Append(a, texts[(i / 3) % 6], payload);
    }
    small.m_table.InsertPendingKey();
    large.m_table.InsertPendingKey();
    const ETSpilledIndex* spilled = static_cast<ETBPlusTreeIndex*>(small.m_table.GetIndex())->GetSpilledIndex();
    ASSERT_NE(nullptr, spilled);
    EXPECT_GT(spilled->GetSwapBytesWritten(), 0u);
    for (int32_t a : {-2000, 0, 17, 2000})
    {
        for (const char* b : {"", "x", static_cast<const char*>(nullptr), "zzzzzzzz", "c"})
        {
            const ETIndexKey key = IndexedFixture::Key(a, b);
            EXPECT_EQ(large.KeyPayloads(key), small.KeyPayloads(key)) << a << " " << ((nullptr == b) ? "NULL" : b);
        }
    }
}

// Within the limit an index whose first columns are only sought equal keeps
// its keys in hash order: seeks find exactly the rows of the sought key (text
// equal as the order says, NULL only as the order says), and the moves after
// a seek end with the sought first cells, so that a range seek after equal
// columns reads no other key's rows.
TEST(ETIndexedTemporaryTableTest, AnEqualityIndexWithinTheLimitSeeksAsAnOrderedOne)
{
    IndexedFixture ordered;
    IndexedFixture hashed(64 << 20, 2);
    IndexedFixture hashedFirst(64 << 20, 1);
    // The same with keys read at the rows.
    IndexedFixture hashedRead(64 << 20, 2, true);
    IndexedFixture hashedFirstRead(64 << 20, 1, true);
    const std::vector<IndexedFixture*> all{&ordered, &hashed, &hashedFirst, &hashedRead, &hashedFirstRead};
    const char* const texts[] = {"", "x", "x \t", "yy", nullptr, "zzzzzzzz", "b", "x "};
    const auto append = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i)
        {
            const int32_t a = static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % 401) - 200;
            const char* b = texts[(i / 3) % 8];
            for (IndexedFixture* fixture : all)
            {
                fixture->Append(a, b, "r" + std::to_string(i));
            }
        }
        for (IndexedFixture* fixture : all)
        {
            fixture->m_table.InsertPendingKey();
        }
    };
    append(0, 2000);
    // Seeks, then rows appended after them.
    for (IndexedFixture* fixture : all)
    {
        fixture->KeyPayloads(IndexedFixture::Key(17, "x"));
    }
    append(2000, 3000);
    EXPECT_FALSE(static_cast<ETBPlusTreeIndex*>(ordered.m_table.GetIndex())->IsHashOrdered());
    for (IndexedFixture* byHash : {&hashed, &hashedFirst, &hashedRead, &hashedFirstRead})
    {
        EXPECT_TRUE(static_cast<ETBPlusTreeIndex*>(byHash->m_table.GetIndex())->IsHashOrdered());
        EXPECT_FALSE(byHash->m_table.IsIndexSpilledByHash());
        const ETIndexKey none = IndexedFixture::Key(0, nullptr);
        std::vector<std::string> everyRow = ordered.ScanPayloads(none, ITemporaryIndex::SEEK_FIRST);
        std::vector<std::string> hashOrder = byHash->ScanPayloads(none, ITemporaryIndex::SEEK_FIRST);
        std::sort(everyRow.begin(), everyRow.end());
        std::sort(hashOrder.begin(), hashOrder.end());
        EXPECT_EQ(everyRow, hashOrder);
    }
    for (int32_t a : {-201, -200, -1, 0, 17, 200, 201})
    {
        for (const char* b : {"", "x", "x  ", "x\t", "yy", static_cast<const char*>(nullptr), "zzzzzzzz", "c", "X"})
        {
            const ETIndexKey key = IndexedFixture::Key(a, b);
            SCOPED_TRACE(std::to_string(a) + "/" + ((nullptr == b) ? "NULL" : b));
            for (IndexedFixture* byHash : {&hashed, &hashedFirst, &hashedRead, &hashedFirstRead})
            {
                EXPECT_EQ(ordered.KeyPayloads(key), byHash->KeyPayloads(key));
            }
            for (IndexedFixture* byAll : {&hashed, &hashedRead})
            {
                // The whole sought key's rows, then nothing.
                EXPECT_EQ(ordered.KeyPayloads(key), byAll->ScanPayloads(key, ITemporaryIndex::SEEK_EQUAL));
            }
            for (uint32_t mode : {ITemporaryIndex::SEEK_EQUAL, ITemporaryIndex::SEEK_GREATER,
                                  ITemporaryIndex::SEEK_GREATER_OR_EQUAL})
            {
                for (IndexedFixture* byFirst : {&hashedFirst, &hashedFirstRead})
                {
                    EXPECT_EQ(ordered.SeekPayloads(key, mode, a), byFirst->ScanPayloads(key, mode)) << mode;
                }
            }
            // The key the index gives for its current row.
            if (hashedFirstRead.m_table.Seek(key, ITemporaryIndex::SEEK_GREATER_OR_EQUAL))
            {
                const ETIndexKey* current = hashedFirstRead.m_table.GetIndex()->GetCurrentKey();
                ASSERT_NE(nullptr, current);
                hashedFirstRead.m_table.RetrieveData(1, hashedFirstRead.m_keyCell.Get(), 0, -1);
                ETIndexKeyCell rowCell;
                ETIndexedTemporaryTable::CopyKeyCell(hashedFirstRead.m_keyCell.Get(), rowCell);
                EXPECT_EQ(rowCell.m_isNull, (*current)[1].m_isNull);
                EXPECT_EQ(rowCell.m_bytes, (*current)[1].m_bytes);
            }
        }
    }
}

// Keys read at the rows while most row blocks lie in the swap file (the
// assistant keeps 16 resident) and the index stays in memory: seeks, the
// keys of the rows they find, and rows appended after them, as with copies.
TEST(ETIndexedTemporaryTableTest, KeysReadAtSwappedRowsSeekAsCopiesDo)
{
    IndexedFixture copied(64 << 20, 1);
    IndexedFixture read(64 << 20, 1, true);
    const auto append = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i)
        {
            const std::string text = (0 == i % 13) ? std::string() : std::string(1 + i % 8, 'a' + i % 5);
            for (IndexedFixture* fixture : {&copied, &read})
            {
                fixture->Append(i % 997, (0 == i % 11) ? nullptr : text.c_str(), std::to_string(i));
            }
        }
        for (IndexedFixture* fixture : {&copied, &read})
        {
            fixture->m_table.InsertPendingKey();
        }
    };
    const auto check = [&]() {
        for (int32_t a = 0; a < 997; a += 7)
        {
            for (const char* b : {static_cast<const char*>(nullptr), "", "a", "bb", "ccc"})
            {
                for (uint32_t mode : {ITemporaryIndex::SEEK_EQUAL, ITemporaryIndex::SEEK_GREATER})
                {
                    const ETIndexKey key = IndexedFixture::Key(a, b);
                    ASSERT_EQ(copied.ScanPayloads(key, mode), read.ScanPayloads(key, mode))
                        << a << "/" << ((nullptr == b) ? "NULL" : b) << " mode " << mode;
                }
            }
        }
    };
    append(0, 30000);
    EXPECT_TRUE(read.m_table.GetStore().HasSwapStore());
    EXPECT_FALSE(read.m_table.IsIndexSpilledByHash());
    EXPECT_EQ(nullptr, static_cast<ETBPlusTreeIndex*>(read.m_table.GetIndex())->GetSpilledIndex());
    check();
    append(30000, 31000);
    check();
}

// Seeks within groups compare keys of rows whose blocks are swapped out: they
// must not bring a block back per comparison.
TEST(ETIndexedTemporaryTableTest, SeeksOverSwappedRowsReadTheRowsAboutOnce)
{
    IndexedFixture copied(64 << 20, 1);
    IndexedFixture read(64 << 20, 1, true);
    for (int32_t i = 0; i < 30000; ++i)
    {
        const std::string text = std::to_string(i / 997);
        for (IndexedFixture* fixture : {&copied, &read})
        {
            fixture->Append(i % 997, text.c_str(), std::string(40, 'p'));
        }
    }
    uint64_t readBefore[2] = {};
    int index = 0;
    for (IndexedFixture* fixture : {&copied, &read})
    {
        fixture->m_table.InsertPendingKey();
        ASSERT_TRUE(fixture->m_table.GetStore().HasSwapStore());
        readBefore[index++] = fixture->m_table.GetStore().GetSwapBytesRead();
    }
    for (int32_t a = 0; a < 997; ++a)
    {
        for (int32_t b = 0; b < 31; b += 3)
        {
            const std::string text = std::to_string(b);
            const ETIndexKey key = IndexedFixture::Key(a, text.c_str());
            ASSERT_EQ(copied.KeyPayloads(key), read.KeyPayloads(key)) << a << "/" << b;
        }
    }
    const uint64_t rowBytes = read.m_table.GetStore().GetSwapBytesWritten();
    const uint64_t copiedRead = copied.m_table.GetStore().GetSwapBytesRead() - readBefore[0];
    EXPECT_LT(read.m_table.GetStore().GetSwapBytesRead() - readBefore[1], copiedRead + rowBytes * 3 / 2);
}

TEST(ETIndexedTemporaryTableTest, HashedEqualitySeeksOfTextIgnoreTrailingBlanksAsTheOrderDoes)
{
    IndexedFixture fixture;
    fixture.Append(7, "pad", "p0");
    fixture.Append(7, "pad \t ", "p1");
    fixture.Append(7, " pad", "p2");
    fixture.Append(7, "Pad", "p3");
    fixture.m_table.InsertPendingKey();
    for (const char* text : {"pad", "pad  ", "pad\t"})
    {
        EXPECT_EQ((std::vector<std::string>{"p0", "p1"}),
                  fixture.SeekPayloads(IndexedFixture::Key(7, text), ITemporaryIndex::SEEK_EQUAL, 7))
            << text;
    }
    ASSERT_TRUE(fixture.m_table.Seek(IndexedFixture::Key(7, "Pad"), ITemporaryIndex::SEEK_EQUAL));
    EXPECT_EQ("p3", fixture.Payload());
    EXPECT_FALSE(fixture.m_table.Seek(IndexedFixture::Key(7, "pa"), ITemporaryIndex::SEEK_EQUAL));
    EXPECT_TRUE(static_cast<ETBPlusTreeIndex*>(fixture.m_table.GetIndex())->HasEqualityHash());
}

TEST(ETIndexedTemporaryTableTest, WithoutAnIndexItMovesAsATable)
{
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(64 << 20);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}});
    ETIndexedTemporaryTable table(new ETTemporaryTableInfo(columns.get(), nullptr, false, manager.get()), nullptr,
                                  new ETMSSwapAssistant(16, manager.get()), manager.get());
    table.AppendRow(false);
    table.AppendRow(false);
    EXPECT_TRUE(table.Move(TemporaryTable::DIRECTION_LAST, 0));
    EXPECT_FALSE(table.Seek(IndexedFixture::Key(1, nullptr), ITemporaryIndex::SEEK_FIRST));
    Support::AutoPtr<Support::SqlTypeMetadata> xml =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(4, false, 0);
    xml->m_sqlType = -152;
    EXPECT_THROW(table.CreateIndex({xml.Get()}, {DSI::GetDefaultCollation()}, nullptr), SESqlErrorException);
}

namespace {

// A join's inner side as the driver describes it: (INTEGER team, VARCHAR(4000)
// label), made as a join makes it and keyed by team.
struct WideInnerSide
{
    explicit WideInnerSide(DSI::MemoryManager* manager)
        : m_columns(MakeColumns({{4, 0}, {12, 4000}})),
          m_table(ETIndexUtils::MakeIndexedTemporaryTable(m_columns.get(), nullptr, true, manager)),
          m_team(MakeHolder(m_columns->GetColumn(0))), m_label(MakeHolder(m_columns->GetColumn(1)))
    {
        m_table->CreateIndex({m_columns->GetColumn(0)->GetMetadata()}, {DSI::GetDefaultCollation()}, nullptr);
    }

    static std::string Label(int32_t team, size_t length)
    {
        std::string label = "label-" + std::to_string(team);
        label.resize(std::max(label.size(), length), 'x');
        return label;
    }

    // Teams 0..count-1 in a scrambled order, labels of at least labelLength bytes.
    void Fill(int32_t count, size_t labelLength)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t team = static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % count);
            m_table->AppendRow(true);
            SetValue(*m_team, team);
            m_table->WriteData(0, m_team.Get(), 0);
            m_table->SetKeyValue(0, m_team.Get());
            SetText(*m_label, Label(team, labelLength));
            m_table->WriteData(1, m_label.Get(), 0);
        }
        m_table->InsertPendingKey();
    }

    // The teams whose probe did not find their own label.
    std::vector<int32_t> ProbeAll(int32_t count, size_t labelLength)
    {
        std::vector<int32_t> wrong;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t team = static_cast<int32_t>((static_cast<int64_t>(i) * 104729) % count);
            if (!m_table->Seek(IndexedFixture::Key(team, nullptr), ITemporaryIndex::SEEK_EQUAL))
            {
                wrong.push_back(team);
                continue;
            }
            m_table->RetrieveData(1, m_label.Get(), 0, -1);
            if (GetText(*m_label) != Label(team, labelLength))
            {
                wrong.push_back(team);
            }
        }
        return wrong;
    }

    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    Support::AutoPtr<ETIndexedTemporaryTable> m_table;
    Support::AutoPtr<Support::SqlData> m_team;
    Support::AutoPtr<Support::SqlData> m_label;
};

// A text self-join's inner side as the join makes it: (INTEGER id,
// VARCHAR(4000) text) keyed by the text's hash, then the id. With
// isRemade the index makes its entries again from the rows, as a join's
// does (with isReadAtRows, from the rows' cells rather than through the key
// reader); else it writes them as runs.
struct TextInnerSide
{
    TextInnerSide(uint64_t limit, bool isRemade, bool isReadAtRows = false)
        : m_manager(MakeMemoryManager(limit)), m_columns(MakeColumns({{4, 0}, {12, 4000}})),
          m_table(ETIndexUtils::MakeIndexedTemporaryTable(m_columns.get(), nullptr, true, m_manager.get())),
          m_id(MakeHolder(m_columns->GetColumn(0))), m_text(MakeHolder(m_columns->GetColumn(1))),
          m_keyId(MakeHolder(m_columns->GetColumn(0))), m_keyText(MakeHolder(m_columns->GetColumn(1)))
    {
        m_table->CreateIndex({m_columns->GetColumn(1)->GetMetadata(), m_columns->GetColumn(0)->GetMetadata()},
                             {DSI::GetDefaultCollation(), DSI::GetDefaultCollation()}, nullptr, 1);
        if (isRemade)
        {
            m_table->SetKeyReader([this](ETIndexKey& key) {
                m_table->RetrieveData(1, m_keyText.Get(), 0, -1);
                ETIndexedTemporaryTable::CopyKeyCell(m_keyText.Get(), key[0]);
                m_table->RetrieveData(0, m_keyId.Get(), 0, -1);
                ETIndexedTemporaryTable::CopyKeyCell(m_keyId.Get(), key[1]);
            });
            if (isReadAtRows)
            {
                m_table->SetKeyColumns({1, 0});
            }
        }
    }
    TextInnerSide(const TextInnerSide&) = delete;
    TextInnerSide& operator=(const TextInnerSide&) = delete;

    // text null for a NULL text.
    void Append(int32_t id, const std::string* text)
    {
        m_table->AppendRow(true);
        SetValue(*m_id, id);
        m_table->WriteData(0, m_id.Get(), 0);
        m_text->SetNull(nullptr == text);
        if (nullptr != text)
        {
            SetText(*m_text, *text);
        }
        m_table->WriteData(1, m_text.Get(), 0);
        m_table->SetKeyValue(0, m_text.Get());
        m_table->SetKeyValue(1, m_id.Get());
    }

    // From a seek to (text, id) on to the index's end, the ids of the rows
    // whose text is the sought one (the join's own test of the text).
    std::vector<int32_t> IdsOfText(const std::string& text, int32_t id, uint32_t mode)
    {
        ETIndexKey key = IndexedFixture::Key(id, nullptr);
        std::swap(key[0], key[1]);
        key[0].m_isNull = false;
        key[0].m_bytes.assign(text.begin(), text.end());
        std::vector<int32_t> ids;
        for (bool isOnRow = m_table->Seek(key, mode); isOnRow;
             isOnRow = m_table->Move(TemporaryTable::DIRECTION_NEXT, 0))
        {
            m_table->RetrieveData(1, m_text.Get(), 0, -1);
            if (!m_text->IsNull() && (GetText(*m_text) == text))
            {
                m_table->RetrieveData(0, m_id.Get(), 0, -1);
                ids.push_back(GetValue<int32_t>(*m_id));
            }
        }
        return ids;
    }

    const ETSpilledIndex* GetSpilledIndex()
    {
        return static_cast<ETBPlusTreeIndex*>(m_table->GetIndex())->GetSpilledIndex();
    }

    std::unique_ptr<DSI::MemoryManager> m_manager;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    Support::AutoPtr<ETIndexedTemporaryTable> m_table;
    Support::AutoPtr<Support::SqlData> m_id;
    Support::AutoPtr<Support::SqlData> m_text;
    Support::AutoPtr<Support::SqlData> m_keyId;
    Support::AutoPtr<Support::SqlData> m_keyText;
};

} // namespace

TEST(ETIndexedTemporaryTableTest, WideTextRowsAreHeldByTheirSizeWithoutSwapping)
{
    // Rows at the declared width would take 16 KB each (about 48 MiB here).
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(64 << 20);
    WideInnerSide inner(manager.get());
    inner.Fill(3000, 0);
    EXPECT_EQ(std::vector<int32_t>(), inner.ProbeAll(3000, 0));
    EXPECT_FALSE(inner.m_table->GetStore().HasSwapStore());
    EXPECT_LT(manager->GetPeakUsed(), uint64_t(4) << 20);
}

TEST(ETIndexedTemporaryTableTest, RowsBeyondTheMemoryLimitSwapOrAreRefused)
{
    // About 6 MiB of labels under a 3 MiB limit.
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(3 << 20);
    WideInnerSide inner(manager.get());
    inner.Fill(3000, 2000);
    EXPECT_TRUE(inner.m_table->GetStore().HasSwapStore());
    EXPECT_EQ(std::vector<int32_t>(), inner.ProbeAll(3000, 2000));

    std::unique_ptr<DSI::MemoryManager> memoryOnly = MakeMemoryManager(3 << 20, DSI::MEMORY_STRATEGY_MEMORY_ONLY);
    WideInnerSide refused(memoryOnly.get());
    try
    {
        refused.Fill(3000, 2000);
        FAIL() << "rows beyond the limit were accepted without swapping";
    }
    catch (const DSI::DSIException& error)
    {
        EXPECT_EQ("DSIMemAllocErr", KeyOf(error));
    }
}

// Probes of a complete table that spilled read its blocks back and drop
// them again unwritten: its rows go to the swap file about once.
TEST(ETIndexedTemporaryTableTest, ProbesOfASpilledTableDoNotWriteItsBlocksAgain)
{
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(3 << 20);
    WideInnerSide inner(manager.get());
    inner.Fill(3000, 2000);
    const RowBlockStore& store = inner.m_table->GetStore();
    ASSERT_TRUE(store.HasSwapStore());
    const uint64_t rowBytes = 3000 * 2000;
    EXPECT_LT(store.GetSwapBytesWritten(), rowBytes * 11 / 10);
    const uint64_t writtenByFill = store.GetSwapBytesWritten();
    EXPECT_EQ(std::vector<int32_t>(), inner.ProbeAll(3000, 2000));
    EXPECT_EQ(std::vector<int32_t>(), inner.ProbeAll(3000, 2000));
    // Only blocks still resident when the rows ended are written, once.
    EXPECT_LE(store.GetSwapBytesWritten() - writtenByFill, uint64_t(3) << 20);
    EXPECT_LT(store.GetSwapBytesWritten(), rowBytes * 3 / 2);
}

// A self-join's inner side past the memory limit, as the join on the text
// makes it: (INTEGER id, VARCHAR(4000) text) keyed by the text's hash, then
// the id. Its rows go to the swap file once, by their bytes (the text and its
// cells' headers, as a sort's runs keep them) whatever room blocks keep for
// longer rows; its index entries, made again from the rows in passes over
// hash ranges, go out once.
TEST(ETIndexedTemporaryTableTest, AnInnerSidePastTheLimitWritesAboutItsRowsOnce)
{
    for (const bool isReadAtRows : {false, true})
    {
        SCOPED_TRACE(isReadAtRows);
        TextInnerSide inner(2 << 20, true, isReadAtRows);
        // About 2.3 MB of index entries under 2 MB.
        const int32_t rowCount = 120000;
        const auto textOf = [](int32_t pair) {
            const std::string seed = std::to_string(1000000 + pair) + "-";
            std::string value;
            while (value.size() < 150)
            {
                value += seed;
            }
            return value.substr(0, 150);
        };
        for (int32_t i = 0; i < rowCount; ++i)
        {
            const std::string text = textOf(i / 2);
            inner.Append(i, &text);
        }
        inner.Append(rowCount, nullptr);
        inner.m_table->InsertPendingKey();
        // As the join probes for a.text = b.text AND a.id < b.id: the rows of the
        // text past an id.
        for (int32_t pair = 0; pair < rowCount / 2; pair += 7)
        {
            EXPECT_EQ((std::vector<int32_t>{2 * pair, 2 * pair + 1}),
                      inner.IdsOfText(textOf(pair), 2 * pair - 1, ITemporaryIndex::SEEK_GREATER))
                << pair;
        }
        const ETSpilledIndex* spilled = inner.GetSpilledIndex();
        ASSERT_NE(nullptr, spilled);
        // The rows at their image (less than their cells and text with 32 bytes
        // of headers), the index's 19-byte records (hash, id, row number) once.
        const uint64_t rowBytes = uint64_t(rowCount) * (150 + 32);
        const uint64_t entryBytes = uint64_t(rowCount + 1) * 19;
        const uint64_t rowsWritten = inner.m_table->GetStore().GetSwapBytesWritten();
        const uint64_t entriesWritten = spilled->GetSwapBytesWritten();
        EXPECT_LT(rowsWritten, rowBytes);
        EXPECT_LE(entriesWritten, entryBytes);
        EXPECT_GT(entriesWritten, entryBytes * 9 / 10);
        EXPECT_LT(inner.m_manager->GetPeakUsed(), uint64_t(3) << 20);
        // The row of a NULL text comes first in a scan of its NULL key.
        ETIndexKey nullText = IndexedFixture::Key(0, nullptr);
        std::swap(nullText[0], nullText[1]);
        ASSERT_TRUE(inner.m_table->Seek(nullText, ITemporaryIndex::SEEK_GREATER_OR_EQUAL));
        inner.m_table->RetrieveData(1, inner.m_text.Get(), 0, -1);
        EXPECT_TRUE(inner.m_text->IsNull());
    }
}

// A join's inner side of fixed-width columns gets its first block under the
// smallest memory limit (1 MB).
TEST(ETIndexedTemporaryTableTest, ASmallInnerSideFitsTheSmallestLimit)
{
    std::unique_ptr<DSI::MemoryManager> manager = MakeMemoryManager(1 << 20);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = MakeColumns({{4, 0}, {4, 0}});
    Support::AutoPtr<ETIndexedTemporaryTable> table;
    ASSERT_NO_THROW(table = ETIndexUtils::MakeIndexedTemporaryTable(columns.get(), nullptr, true, manager.get()));
    table->CreateIndex({columns->GetColumn(0)->GetMetadata()}, {DSI::GetDefaultCollation()}, nullptr);
    Support::AutoPtr<Support::SqlData> key = MakeHolder(columns->GetColumn(0));
    for (int32_t team : {3, 1, 2})
    {
        table->AppendRow(true);
        SetValue(*key, team);
        table->WriteData(0, key.Get(), 0);
        table->SetKeyValue(0, key.Get());
    }
    table->InsertPendingKey();
    EXPECT_TRUE(table->Seek(IndexedFixture::Key(2, nullptr), ITemporaryIndex::SEEK_EQUAL));
}

// A text self-join's inner side past the memory limit, (INTEGER id,
// VARCHAR(4000) text) keyed by the text's hash and the id, probed as the join
// probes a.text = b.text AND a.id < b.id (or a.id = b.id): every probe finds
// the rows a scan of all rows finds, with their whole text, whether the index
// makes its entries again from the rows or writes them as runs. Its entries
// too lie past memory. One text repeats over many pages of index records and
// many row blocks; NULL texts and texts that differ only at their end lie
// between.
TEST(ETIndexedTemporaryTableTest, ProbesOfAnInnerSidePastTheLimitFindWhatAScanFinds)
{
    struct Row
    {
        int32_t m_id;
        bool m_isNull;
        std::string m_text;
    };
    std::vector<Row> rows;
    const std::string common(300, 'c');
    for (int32_t id = 0; id < 60000; ++id)
    {
        if (0 == id % 11)
        {
            rows.push_back({id, true, std::string()});
        }
        else if (0 == id % 40)
        {
            rows.push_back({id, false, common});
        }
        else
        {
            // Pairs of ids share a text; texts differ in their last bytes.
            rows.push_back({id, false, std::string(100 + id % 200, 't') + std::to_string(id / 2)});
        }
    }
    // The ids of each text, ascending.
    std::map<std::string, std::vector<int32_t>> idsOfText;
    for (const Row& row : rows)
    {
        if (!row.m_isNull)
        {
            idsOfText[row.m_text].push_back(row.m_id);
        }
    }
    for (const bool isRemade : {true, false})
    {
        SCOPED_TRACE(isRemade ? "entries made again from the rows" : "entries written as runs");
        TextInnerSide inner(1 << 20, isRemade);
        // Scrambled, as rows arrive from the store.
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const Row& row = rows[i * 7919 % rows.size()];
            inner.Append(row.m_id, row.m_isNull ? nullptr : &row.m_text);
        }
        inner.m_table->InsertPendingKey();
        ASSERT_TRUE(inner.m_table->GetStore().HasSwapStore());
        const ETSpilledIndex* spilled = inner.GetSpilledIndex();
        ASSERT_NE(nullptr, spilled);
        for (size_t i = 0; i < rows.size(); i += 7)
        {
            const Row& probe = rows[i * 104729 % rows.size()];
            if (probe.m_isNull)
            {
                continue; // a NULL probe seeks nothing
            }
            for (const uint32_t mode : {ITemporaryIndex::SEEK_GREATER, ITemporaryIndex::SEEK_EQUAL})
            {
                const auto isSought = [&](int32_t rowId) {
                    return (ITemporaryIndex::SEEK_EQUAL == mode) ? (rowId == probe.m_id)
                                                                 : (rowId > probe.m_id);
                };
                std::vector<int32_t> expected;
                for (const int32_t rowId : idsOfText[probe.m_text])
                {
                    if (isSought(rowId))
                    {
                        expected.push_back(rowId);
                    }
                }
                // The join's own test of the condition.
                std::vector<int32_t> found;
                for (const int32_t foundId : inner.IdsOfText(probe.m_text, probe.m_id, mode))
                {
                    if (isSought(foundId))
                    {
                        found.push_back(foundId);
                    }
                }
                std::sort(found.begin(), found.end());
                ASSERT_EQ(expected, found) << probe.m_id << " mode " << mode;
            }
        }
        EXPECT_GT(spilled->GetSwapBytesWritten(), 0u);
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
