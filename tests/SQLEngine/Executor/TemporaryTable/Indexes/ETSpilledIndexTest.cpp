#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTableInfo.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// A key of one binary cell: null for NULL.
ETIndexKey Key(const char* bytes)
{
    ETIndexKey key(1);
    if (nullptr != bytes)
    {
        key[0].m_isNull = false;
        key[0].m_bytes.assign(bytes, bytes + std::string(bytes).size());
    }
    return key;
}

// The rows of an equality seek of the key, to the key's end.
std::vector<int64_t> RowsWithinKey(ETSpilledIndex& index, const ETIndexKey& key)
{
    std::vector<int64_t> rows;
    int64_t row = -1;
    for (bool isOnRow = index.Seek(key, ITemporaryIndex::SEEK_EQUAL, row); isOnRow;
         isOnRow = index.MoveNextInKey(row))
    {
        rows.push_back(row);
    }
    return rows;
}

// The hash (big-endian), then a byte, NULL where isNull.
ETIndexKey HashAndByteKey(uint64_t hash, bool isNull, unsigned char byte)
{
    ETIndexKey key(2);
    key[0].m_isNull = false;
    for (int i = 0; i < 8; ++i)
    {
        key[0].m_bytes.push_back(static_cast<unsigned char>(hash >> (56 - 8 * i)));
    }
    key[1].m_isNull = isNull;
    if (!isNull)
    {
        key[1].m_bytes.push_back(byte);
    }
    return key;
}

// The rows of every entry of the hash, of a hash-keyed index.
std::vector<int64_t> RowsOfHash(ETSpilledIndex& index, uint64_t hash)
{
    std::vector<int64_t> rows;
    int64_t row = -1;
    for (bool isFound = index.SeekHash(hash, ETIndexKey(), 0, ITemporaryIndex::SEEK_GREATER_OR_EQUAL, row);
         isFound; isFound = index.MoveNextInHash(row))
    {
        rows.push_back(row);
    }
    return rows;
}

// A join's hashed key of the value: a hash of the value modulo 5003 (8
// bytes), then the value's low two bytes, NULL for multiples of 7.
ETIndexKey HashedKey(int64_t value)
{
    ETIndexKey entry(2);
    uint64_t hash = static_cast<uint64_t>(value % 5003) * 0x9E3779B97F4A7C15ull;
    entry[0].m_isNull = false;
    for (int i = 0; i < 8; ++i, hash >>= 8)
    {
        entry[0].m_bytes.push_back(static_cast<unsigned char>(hash));
    }
    entry[1].m_isNull = (0 == value % 7);
    if (!entry[1].m_isNull)
    {
        entry[1].m_bytes.assign({static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)});
    }
    return entry;
}

struct SpilledFixture
{
    SpilledFixture(uint64_t limit, uint16_t capacity)
        : m_manager(limit, 100), m_comparator({new ETBinaryCellComparator()}),
          m_index({capacity}, m_comparator, m_manager)
    {}

    // Every row from a seek to the scan's end.
    std::vector<int64_t> Scan(const char* key, uint32_t mode)
    {
        std::vector<int64_t> rows;
        int64_t row = -1;
        for (bool isOnRow = m_index.Seek(Key(key), mode, row); isOnRow; isOnRow = m_index.MoveNext(row))
        {
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<int64_t> WithinKey(const char* key) { return RowsWithinKey(m_index, Key(key)); }

    DSI::MemoryManager m_manager;
    ETIndexKeyComparator m_comparator;
    ETSpilledIndex m_index;
};

} // namespace

// NULL sorts first and is not the empty value; equal keys keep their rows in
// row order; every mode seeks as the tree does. Under a small limit the
// entries go out as runs and come back merged, with the same answers; keys
// of a short cell are held as records, those of a long one as rows.
TEST(ETSpilledIndexTest, SeeksByModeInMemoryAndPastTheLimit)
{
    for (const auto& limitAndCapacity :
         {std::make_pair(uint64_t(64) << 20, 40), std::make_pair(uint64_t(256) << 10, 40),
          std::make_pair(uint64_t(64) << 20, 200), std::make_pair(uint64_t(256) << 10, 200)})
    {
        const uint64_t limit = limitAndCapacity.first;
        SCOPED_TRACE(limit);
        SCOPED_TRACE(limitAndCapacity.second);
        SpilledFixture fixture(limit, static_cast<uint16_t>(limitAndCapacity.second));
        const int64_t groups = 6000;
        // Rows 0..3*groups-1: keys "", NULL and "k<n>" for n = 0..groups-3,
        // three rows each, appended out of order.
        for (int64_t i = 3 * groups - 1; i >= 0; --i)
        {
            const int64_t group = i % groups;
            const std::string text = "k" + std::to_string(100000 + group);
            fixture.m_index.Append(Key((0 == group) ? "" : (1 == group) ? nullptr : text.c_str()), i);
        }
        EXPECT_EQ(uint64_t(3 * groups), fixture.m_index.GetEntryCount());
        EXPECT_EQ((std::vector<int64_t>{1, groups + 1, 2 * groups + 1}), fixture.WithinKey(nullptr));
        EXPECT_EQ((std::vector<int64_t>{0, groups, 2 * groups}), fixture.WithinKey(""));
        EXPECT_EQ((std::vector<int64_t>{7, groups + 7, 2 * groups + 7}), fixture.WithinKey("k100007"));
        EXPECT_EQ(std::vector<int64_t>(), fixture.WithinKey("k1000070"));
        // Greater than k<last>: nothing; at least k<last>: its rows.
        const std::string last = "k" + std::to_string(100000 + groups - 1);
        EXPECT_EQ(std::vector<int64_t>(), fixture.Scan(last.c_str(), ITemporaryIndex::SEEK_GREATER));
        EXPECT_EQ((std::vector<int64_t>{groups - 1, 2 * groups - 1, 3 * groups - 1}),
                  fixture.Scan(last.c_str(), ITemporaryIndex::SEEK_GREATER_OR_EQUAL));
        // Past an absent key between two others: the next key's rows on.
        EXPECT_EQ(uint64_t(3 * (groups - 8)), fixture.Scan("k1000070", ITemporaryIndex::SEEK_GREATER).size());
        // Modes 0, 1 and 2: every row; all but NULL's; the last row alone.
        EXPECT_EQ(uint64_t(3 * groups), fixture.Scan(nullptr, ITemporaryIndex::SEEK_FIRST).size());
        const std::vector<int64_t> notNull = fixture.Scan(nullptr, ITemporaryIndex::SEEK_FIRST_NOT_NULL);
        ASSERT_EQ(uint64_t(3 * groups - 3), notNull.size());
        EXPECT_EQ((std::vector<int64_t>{0, groups, 2 * groups}),
                  std::vector<int64_t>(notNull.begin(), notNull.begin() + 3));
        EXPECT_EQ((std::vector<int64_t>{3 * groups - 1}), fixture.Scan(nullptr, ITemporaryIndex::SEEK_LAST));
        EXPECT_EQ((limit < (uint64_t(1) << 20)), 0 != fixture.m_index.GetSwapBytesWritten());
        EXPECT_LT(fixture.m_manager.GetPeakUsed(), limit + (256 << 10));
    }
}

// Entries of a join's hashed key (an 8-byte hash and an integer) past the
// limit are written about twice at their own size (a run, then the merged
// index), and entries added after a seek join those already merged.
TEST(ETSpilledIndexTest, EntriesPastTheLimitWriteAboutTheirSize)
{
    DSI::MemoryManager manager(256 << 10, 100);
    ETIndexKeyComparator comparator({new ETBinaryCellComparator(), new ETBinaryCellComparator()});
    ETSpilledIndex index({8, 8}, comparator, manager);
    const auto key = HashedKey;
    const auto rowsOf = [&](int64_t value) { return RowsWithinKey(index, key(value)); };
    const int64_t count = 100000;
    for (int64_t row = 0; row < count; ++row)
    {
        index.Append(key((row * 7919) % 50000), row);
    }
    const auto expected = [&](int64_t value, int64_t total) {
        const ETIndexKey sought = key(value);
        std::vector<int64_t> rows;
        for (int64_t row = 0; row < total; ++row)
        {
            if (0 == comparator.Compare(key((row * 7919) % 50000), sought))
            {
                rows.push_back(row);
            }
        }
        return rows;
    };
    for (int64_t value : {0, 1, 7, 4999, 5003, 49999})
    {
        EXPECT_EQ(expected(value, count), rowsOf(value)) << value;
    }
    const uint64_t written = index.GetSwapBytesWritten();
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, uint64_t(count) * 2 * 28) << written;
    for (int64_t row = count; row < count + 3000; ++row)
    {
        index.Append(key((row * 7919) % 50000), row);
    }
    EXPECT_EQ(uint64_t(count + 3000), index.GetEntryCount());
    for (int64_t value : {0, 1, 7, 4999, 5003, 49999})
    {
        EXPECT_EQ(expected(value, count + 3000), rowsOf(value)) << value;
    }
    EXPECT_LT(manager.GetPeakUsed(), uint64_t(512) << 10);
}

// While room is kept for an operator above (a grouping's sort), the records
// grow no further than leaves that room below the threshold, where the
// sort's blocks find it once it is given back; without it they may grow to
// the limit. The answers are the same either way.
TEST(ETSpilledIndexTest, RecordsLeaveKeptRoomBelowTheThreshold)
{
    const uint64_t limit = uint64_t(4) << 20;
    const uint64_t kept = uint64_t(1) << 20;
    for (const bool isRoomKept : {false, true})
    {
        SCOPED_TRACE(isRoomKept);
        DSI::MemoryManager manager(limit, 80);
        ETIndexKeyComparator comparator({new ETBinaryCellComparator(), new ETBinaryCellComparator()});
        ETSpilledIndex index({8, 8}, comparator, manager);
        const int owner = 0;
        if (isRoomKept)
        {
            ASSERT_EQ(kept, manager.ReserveRoom(&owner, kept));
        }
        const int64_t count = 300000;
        for (int64_t row = 0; row < count; ++row)
        {
            index.Append(HashedKey(row % 50000), row);
        }
        EXPECT_EQ(isRoomKept, manager.GetPeakUsed() <= manager.GetThreshold()) << manager.GetPeakUsed();
        EXPECT_EQ((std::vector<int64_t>{4999, 54999, 104999, 154999, 204999, 254999}),
                  RowsWithinKey(index, HashedKey(4999)));
        manager.ReleaseReservation(&owner);
    }
}

// Entries of a join's hashed key whose rows make them again: past the limit
// the records held are dropped, and the sort makes the merged blocks in
// passes over hash ranges, so that each record is written once. Keys of one
// hash that fill more than memory, or entries that come out of row order,
// take the runs; entries added after a seek join those already merged.
TEST(ETSpilledIndexTest, EntriesASourceMakesAgainAreWrittenOnce)
{
    struct Case
    {
        const char* m_name;
        // The key's hash and its second cell come from this value.
        int64_t (*m_valueOf)(int64_t row);
        // Rows appended after the first row count go before their places.
        bool m_isOutOfOrder;
        bool m_isWrittenOnce;
    };
    const Case cases[] = {
        {"uniform hashes", [](int64_t row) { return (row * 7919) % 50000; }, false, true},
        {"one hash for most rows", [](int64_t row) { return (0 == row % 10) ? row : int64_t(3); }, false,
         false},
        {"a row out of order", [](int64_t row) { return (row * 7919) % 50000; }, true, false},
    };
    const auto keyOf = HashedKey;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        // About 2.3 MB of records under 1 MB.
        DSI::MemoryManager manager(1 << 20, 100);
        ETIndexKeyComparator comparator({new ETBinaryCellComparator(), new ETBinaryCellComparator()});
        ETSpilledIndex index({8, 8}, comparator, manager);
        const int64_t count = 100000;
        // Rows 0 to count - 1, then (out of order) count + 1 before count.
        std::vector<int64_t> rows;
        for (int64_t row = 0; row < count; ++row)
        {
            rows.push_back(row);
        }
        rows.insert(rows.end(), test.m_isOutOfOrder ? std::initializer_list<int64_t>{count + 1, count}
                                                    : std::initializer_list<int64_t>{count, count + 1});
        int64_t sourceCalls = 0;
        index.SetEntrySource([&](int64_t row, ETIndexKey& key) {
            ++sourceCalls;
            key = keyOf(test.m_valueOf(row));
        });
        for (int64_t row : rows)
        {
            index.Append(keyOf(test.m_valueOf(row)), row);
        }
        const int64_t total = count + 2;
        const auto rowsOf = [&](int64_t value) { return RowsWithinKey(index, keyOf(value)); };
        const auto expected = [&](int64_t value, int64_t end) {
            std::vector<int64_t> found;
            for (int64_t row = 0; row < end; ++row)
            {
                // Keys are equal where the values are (the hash's value
                // modulo 5003 and the second cell's two bytes).
                const int64_t other = test.m_valueOf(row);
                if ((other % 5003 == value % 5003) && ((0 == other % 7) == (0 == value % 7)) &&
                    ((0 == value % 7) || ((other & 0xFFFF) == (value & 0xFFFF))))
                {
                    found.push_back(row);
                }
            }
            return found;
        };
        for (int64_t value :
             {int64_t(0), int64_t(3), int64_t(7), int64_t(4999), int64_t(5003), int64_t(49999)})
        {
            EXPECT_EQ(expected(value, total), rowsOf(value)) << value;
        }
        EXPECT_EQ(uint64_t(total), index.GetEntryCount());
        // A record: the hash and the second cell with their length bytes,
        // and a 5-byte row number.
        const uint64_t recordBytes = uint64_t(total) * (9 + 9 + 5);
        const uint64_t written = index.GetSwapBytesWritten();
        if (test.m_isWrittenOnce)
        {
            EXPECT_LE(written, recordBytes) << written;
            EXPECT_GT(written, recordBytes * 9 / 10) << written;
            // Every row made again in each of a few passes.
            EXPECT_LE(sourceCalls, 4 * total);
        }
        else
        {
            EXPECT_GT(written, recordBytes * 5 / 4) << written;
        }
        for (int64_t row = total; row < total + 3000; ++row)
        {
            index.Append(keyOf(test.m_valueOf(row)), row);
        }
        for (int64_t value : {int64_t(0), int64_t(3), int64_t(7), int64_t(49999)})
        {
            EXPECT_EQ(expected(value, total + 3000), rowsOf(value)) << value;
        }
        EXPECT_LT(manager.GetPeakUsed(), uint64_t(5) << 18);
    }
}

// Hashed entries a source makes again, sorted past the limit in passes: the
// last pass's records stay in memory, so that seeks of their hashes read no
// file. Every hash finds the rows it finds in memory alone; the hashes on
// file take a read each (absent ones next to them none), those kept none.
// The donor, asked for a block, gives the kept records up first; so do rows
// added after. While an owner keeps room, none are kept. The index gives
// back all it charged.
TEST(ETSpilledIndexTest, PassesKeepTheLastInMemoryForSeeks)
{
    const auto valueOf = [](int64_t row) { return (row * 7919) % 50000; };
    const auto hashOf = [](const ETIndexKey& key) {
        uint64_t hash = 0;
        for (unsigned char byte : key[0].m_bytes)
        {
            hash = (hash << 8) | byte;
        }
        return hash;
    };
    for (const bool isRoomKept : {false, true})
    {
        SCOPED_TRACE(isRoomKept);
        DSI::MemoryManager plainManager(uint64_t(64) << 20, 100);
        DSI::MemoryManager manager(1 << 20, 100);
        ETIndexKeyComparator comparator({new ETBinaryCellComparator(), new ETBinaryCellComparator()});
        ETSpilledIndex plain({8, 8}, comparator, plainManager);
        // A donor holding no more than its quota: it gives up no block of its own.
        DSI::DSIResultSetColumns columns;
        columns.AddColumn(TemporaryTableInfo::MakeBinaryColumn(8));
        RowBlockStore donor(32768, &columns, nullptr, 256, 1, new ETMSSwapAssistant(0, &manager), &manager,
                            true);
        const int owner = 0;
        if (isRoomKept)
        {
            manager.ReserveRoom(&owner, 65536);
        }
        const uint64_t donorUsed = manager.GetUsed();
        std::unique_ptr<ETSpilledIndex> index(new ETSpilledIndex({8, 8}, comparator, manager));
        plain.SetHashKeyed();
        index->SetHashKeyed();
        index->SetDonor(&donor);
        index->SetEntrySource([&](int64_t row, ETIndexKey& key) { key = HashedKey(valueOf(row)); });
        int64_t count = 0;
        const auto append = [&](int64_t end) {
            for (; count < end; ++count)
            {
                plain.Append(HashedKey(valueOf(count)), count);
                index->Append(HashedKey(valueOf(count)), count);
            }
        };
        // Every hash (5003 values modulo 5003), and as many absent ones, in
        // an order that leaves no range read for the next.
        const auto checkSeeks = [&]() {
            const uint64_t readsBefore = index->GetFileReadCount();
            for (int64_t i = 0; i < 5003; ++i)
            {
                const uint64_t hash = hashOf(HashedKey(i * 2039 % 5003));
                for (uint64_t sought : {hash, hash ^ 1})
                {
                    EXPECT_EQ(RowsOfHash(plain, sought), RowsOfHash(*index, sought)) << sought;
                }
            }
            return index->GetFileReadCount() - readsBefore;
        };
        append(100000);
        const uint64_t reads = checkSeeks();
        EXPECT_NE(0u, index->GetSwapBytesWritten());
        EXPECT_LT(manager.GetPeakUsed(), uint64_t(5) << 18);
        if (isRoomKept)
        {
            EXPECT_GE(reads, 5003u);
            EXPECT_FALSE(donor.GiveUpBlock());
        }
        else
        {
            // About a third of the records stay in memory: a read for each
            // of the other hashes.
            EXPECT_LT(reads, 5003u * 3 / 4) << reads;
            EXPECT_GT(reads, 5003u / 3) << reads;
            const uint64_t used = manager.GetUsed();
            ASSERT_TRUE(donor.GiveUpBlock());
            EXPECT_LT(manager.GetUsed() + (uint64_t(1) << 18), used);
            EXPECT_FALSE(donor.GiveUpBlock());
            EXPECT_GE(checkSeeks(), 5003u);
        }
        append(103000);
        checkSeeks();
        index.reset();
        EXPECT_EQ(donorUsed, manager.GetUsed());
        manager.ReleaseReservation(&owner);
    }
}

// Hashes that share their leading bits (a partition of a join's rows) or
// differ only in their low 32 bits spread over all the ranges: past the limit
// a probe reads its hash's range alone, once (a walk to its key's end reads
// no further), and every probe (present, absent, below the lowest hash and
// above the highest) finds the rows the same entries in memory give,
// duplicates and NULL second cells included.
TEST(ETSpilledIndexTest, HashesOfANarrowSpanReadOneRangePerProbe)
{
    // Every hash; a partition of eight; hashes of one value of their high 32 bits.
    const std::pair<uint64_t, uint32_t> spans[] = {
        {0, 64}, {uint64_t(3) << 61, 61}, {uint64_t(0x1234567) << 32, 32}};
    for (const auto& span : spans)
    {
        const uint64_t base = span.first;
        const uint32_t bits = span.second;
        SCOPED_TRACE(bits);
        // 20,000 values on 60,000 rows: three rows a hash.
        const auto hashOf = [&](int64_t value) {
            const uint64_t mixed = static_cast<uint64_t>(value % 20000) * 0x9E3779B97F4A7C15ull;
            return base + ((64 == bits) ? mixed : (mixed >> (64 - bits)));
        };
        const auto keyOf = [&](int64_t row) {
            return HashAndByteKey(hashOf(row), 0 == row % 7, static_cast<unsigned char>(row % 3));
        };
        DSI::MemoryManager plainManager(uint64_t(64) << 20, 100);
        DSI::MemoryManager manager(256 << 10, 100);
        ETIndexKeyComparator comparator({new ETBinaryCellComparator(), new ETBinaryCellComparator()});
        ETSpilledIndex plain({8, 1}, comparator, plainManager);
        ETSpilledIndex index({8, 1}, comparator, manager);
        plain.SetHashKeyed();
        index.SetHashKeyed();
        for (int64_t row = 0; row < 60000; ++row)
        {
            plain.Append(keyOf(row), row);
            index.Append(keyOf(row), row);
        }
        std::vector<uint64_t> sought{0, base - 1, base, UINT64_MAX};
        for (int64_t value = 0; value < 20000; ++value)
        {
            // Far apart, so that no probe finds the range of the one before read.
            sought.push_back(hashOf(value * 7919 % 20000));
        }
        sought.push_back(hashOf(5) + 1);
        uint64_t reads = index.GetFileReadCount();
        for (uint64_t hash : sought)
        {
            EXPECT_EQ(RowsOfHash(plain, hash), RowsOfHash(index, hash)) << hash;
        }
        reads = index.GetFileReadCount() - reads;
        // Equality seeks of whole keys, walked to their key's end.
        uint64_t keyReads = index.GetFileReadCount();
        for (int64_t row = 0; row < 20000; ++row)
        {
            const ETIndexKey key = keyOf(row * 7919 % 20000);
            EXPECT_EQ(RowsWithinKey(plain, key), RowsWithinKey(index, key)) << row;
        }
        keyReads = index.GetFileReadCount() - keyReads;
        EXPECT_LE(keyReads, 20000u * 101 / 100) << keyReads;
        EXPECT_NE(0u, index.GetSwapBytesWritten());
        EXPECT_EQ(0u, plain.GetSwapBytesWritten());
        EXPECT_EQ(3u, RowsOfHash(index, hashOf(11)).size());
        EXPECT_LE(reads, sought.size() * 21 / 20) << reads;
        EXPECT_GT(reads, sought.size() / 2) << reads;
    }
}

// Entries whose first cell is a hash (SetHashKeyed) are sorted in place and
// found by the hash's leading bits: seeks, moves and scans answer as those of
// the same entries ordered by the comparator alone, in memory and past the
// limit, before and after rows added after a seek. A seek of the hash and
// the other cells needs no entry key; moves within a hash end at its last
// entry. Hashes 0, 2^63 - 1, 2^63 and 2^64 - 1 take many rows each.
TEST(ETSpilledIndexTest, HashedKeysSeekAsTheComparatorOrders)
{
    const auto hashOf = [](int64_t value) {
        const uint64_t edges[] = {0, (uint64_t(1) << 63) - 1, uint64_t(1) << 63, UINT64_MAX};
        return (value % 8 < 4) ? edges[value % 8] : uint64_t(value % 3001) * 0x9E3779B97F4A7C15ull;
    };
    // The hash (big-endian), then a byte of the value, NULL for multiples of 7.
    const auto keyOf = [&](int64_t value) {
        return HashAndByteKey(hashOf(value), 0 == value % 7, static_cast<unsigned char>(value / 8 % 5));
    };
    const auto valueOf = [](int64_t row) { return (row * 7919) % 20000; };
    for (uint64_t limit : {uint64_t(64) << 20, uint64_t(256) << 10})
    {
        SCOPED_TRACE(limit);
        DSI::MemoryManager hashedManager(limit, 100);
        DSI::MemoryManager plainManager(limit, 100);
        ETIndexKeyComparator comparator({new ETBinaryCellComparator(), new ETBinaryCellComparator()});
        ETSpilledIndex hashed({8, 1}, comparator, hashedManager);
        ETSpilledIndex plain({8, 1}, comparator, plainManager);
        hashed.SetHashKeyed();
        int64_t count = 0;
        const auto append = [&](int64_t end) {
            for (; count < end; ++count)
            {
                hashed.Append(keyOf(valueOf(count)), count);
                plain.Append(keyOf(valueOf(count)), count);
            }
        };
        // A seek's row and the next few, within the key or on; of the hash
        // alone where given.
        using Move = bool (ETSpilledIndex::*)(int64_t&);
        const auto rows = [](ETSpilledIndex& index, const std::function<bool(int64_t&)>& seek, Move move,
                             const ETIndexKeyCell* hash = nullptr) {
            std::vector<int64_t> found;
            int64_t row = -1;
            for (bool isFound = seek(row);
                 isFound && (found.size() < 12) &&
                 ((nullptr == hash) || ((*index.GetCurrentKey())[0].m_bytes == hash->m_bytes));
                 isFound = (index.*move)(row))
            {
                found.push_back(row);
            }
            return found;
        };
        const auto check = [&]() {
            const auto first = [](ETSpilledIndex& index) {
                return [&index](int64_t& row) { return index.Seek({}, ITemporaryIndex::SEEK_FIRST, row); };
            };
            EXPECT_EQ(rows(plain, first(plain), &ETSpilledIndex::MoveNext),
                      rows(hashed, first(hashed), &ETSpilledIndex::MoveNext));
            int64_t row = -1;
            // Present values; a hash present with another second cell; absent hashes.
            for (int64_t value : {0, 1, 2, 3, 7, 12, 4004, 19999, 8 * 3001 + 4, 20000 + 5, 20000 + 6, 2999})
            {
                SCOPED_TRACE(value);
                const ETIndexKey key = keyOf(value);
                for (uint32_t mode : {ITemporaryIndex::SEEK_EQUAL, ITemporaryIndex::SEEK_GREATER,
                                      ITemporaryIndex::SEEK_GREATER_OR_EQUAL})
                {
                    const auto seek = [&](ETSpilledIndex& index) {
                        return [&](int64_t& found) { return index.Seek(key, mode, found); };
                    };
                    const auto seekHash = [&](int64_t& found) {
                        return hashed.SeekHash(hashOf(value), key, 1, mode, found);
                    };
                    for (Move move : {&ETSpilledIndex::MoveNextInKey, &ETSpilledIndex::MoveNext})
                    {
                        EXPECT_EQ(rows(plain, seek(plain), move), rows(hashed, seek(hashed), move)) << mode;
                    }
                    // A seek of the hash finds only its entries.
                    EXPECT_EQ(rows(plain, seek(plain), &ETSpilledIndex::MoveNextInKey, &key[0]),
                              rows(hashed, seekHash, &ETSpilledIndex::MoveNextInKey))
                        << mode;
                    EXPECT_EQ(rows(plain, seek(plain), &ETSpilledIndex::MoveNext, &key[0]),
                              rows(hashed, seekHash, &ETSpilledIndex::MoveNextInHash))
                        << mode;
                }
                // The rows of the hash, of every key that has it; none of a hash
                // next to it.
                for (const bool isPresent : {true, false})
                {
                    ETIndexKey hashKey(key.begin(), key.begin() + 1);
                    hashKey[0].m_bytes[7] ^= isPresent ? 0 : 1;
                    const uint64_t hash = hashOf(value) ^ (isPresent ? 0 : 1);
                    const auto seekHash = [&](int64_t& found) {
                        return hashed.SeekHash(hash, ETIndexKey(), 0, ITemporaryIndex::SEEK_GREATER_OR_EQUAL,
                                               found);
                    };
                    const std::vector<int64_t> ofHash =
                        rows(plain, [&](int64_t& found) {
                            return plain.Seek(hashKey, ITemporaryIndex::SEEK_GREATER_OR_EQUAL, found);
                        }, &ETSpilledIndex::MoveNext, &hashKey[0]);
                    EXPECT_EQ(isPresent, !ofHash.empty());
                    EXPECT_EQ(ofHash, rows(hashed, seekHash, &ETSpilledIndex::MoveNextInHash));
                    uint64_t current = 0;
                    EXPECT_EQ(isPresent,
                              seekHash(row) && hashed.GetCurrentHash(current) && (hash == current));
                }
            }
        };
        append(30000);
        check();
        append(31000);
        check();
        EXPECT_EQ(limit < (uint64_t(1) << 20), 0 != hashed.GetSwapBytesWritten());
        EXPECT_EQ(plain.GetSwapBytesWritten(), hashed.GetSwapBytesWritten());
        EXPECT_EQ(plainManager.GetPeakUsed(), hashedManager.GetPeakUsed());
    }
}

// Records of every size class, sorted in memory (hashed ones in place:
// ranges of one hash and many records by heap, others by insertion), come
// back whole and in key then row order.
TEST(ETSpilledIndexTest, RecordsOfEachSizeSortWhole)
{
    struct Case
    {
        std::vector<uint16_t> m_capacities;
        bool m_isHashKeyed;
    };
    // Records of 7, 8, 14, 18, 35 and 64 bytes.
    for (const Case& c : {Case{{1}, false}, Case{{2}, false}, Case{{8}, true}, Case{{8, 4}, true},
                          Case{{8, 20}, true}, Case{{8, 49}, true}})
    {
        SCOPED_TRACE(c.m_capacities.back());
        DSI::MemoryManager manager(64 << 20, 100);
        std::vector<ICellComparator*> comparators;
        for (size_t i = 0; i < c.m_capacities.size(); ++i)
        {
            comparators.push_back(new ETBinaryCellComparator());
        }
        ETIndexKeyComparator comparator(comparators);
        ETSpilledIndex index(c.m_capacities, comparator, manager);
        if (c.m_isHashKeyed)
        {
            index.SetHashKeyed();
        }
        // Every cell full: its bytes order as the strings do. Half the rows
        // share a few hashes.
        std::vector<std::pair<std::vector<std::string>, int64_t>> entries;
        for (int64_t row = 0; row < 3000; ++row)
        {
            const uint64_t value = static_cast<uint64_t>((row * 7919) % 3000);
            const uint64_t mixed = ((value % 2) ? (value % 5) : value) * 0x9E3779B97F4A7C15ull;
            std::vector<std::string> cells;
            for (uint16_t capacity : c.m_capacities)
            {
                std::string cell;
                for (uint16_t i = 0; i < capacity; ++i)
                {
                    cell.push_back(static_cast<char>(cells.empty() ? (mixed >> (8 * (i % 8)))
                                                                   : ((value % 7) * 37 + i * 11) % 251));
                }
                cells.push_back(cell);
            }
            ETIndexKey key(cells.size());
            for (size_t i = 0; i < cells.size(); ++i)
            {
                key[i].m_isNull = false;
                key[i].m_bytes.assign(cells[i].begin(), cells[i].end());
            }
            index.Append(key, row);
            entries.emplace_back(cells, row);
        }
        std::sort(entries.begin(), entries.end());
        size_t position = 0;
        int64_t row = -1;
        for (bool isOnRow = index.Seek({}, ITemporaryIndex::SEEK_FIRST, row); isOnRow;
             isOnRow = index.MoveNext(row), ++position)
        {
            ASSERT_LT(position, entries.size());
            ASSERT_EQ(entries[position].second, row) << position;
            const ETIndexKey& key = *index.GetCurrentKey();
            for (size_t i = 0; i < key.size(); ++i)
            {
                ASSERT_EQ(entries[position].first[i], std::string(key[i].m_bytes.begin(), key[i].m_bytes.end()))
                    << position;
            }
        }
        EXPECT_EQ(entries.size(), position);
    }
}

// A hashed key's first cell is its 8-byte hash: another is refused, with the
// index unchanged; hashed seeks need SetHashKeyed.
TEST(ETSpilledIndexTest, HashedKeysRefuseOtherFirstCells)
{
    SpilledFixture fixture(64 << 20, 8);
    int64_t row = -1;
    EXPECT_THROW(fixture.m_index.SeekHash(0, Key(nullptr), 1, ITemporaryIndex::SEEK_EQUAL, row),
                 SEInvalidOperationException);
    fixture.m_index.SetHashKeyed();
    fixture.m_index.Append(Key("12345678"), 0);
    for (const char* bytes : {static_cast<const char*>(nullptr), "1234567", ""})
    {
        EXPECT_THROW(fixture.m_index.Append(Key(bytes), 1), SEInvalidArgumentException);
    }
    EXPECT_THROW(fixture.m_index.SetHashKeyed(), SEInvalidOperationException);
    EXPECT_EQ(1u, fixture.m_index.GetEntryCount());
    EXPECT_EQ((std::vector<int64_t>{0}), fixture.WithinKey("12345678"));
    EXPECT_THROW(SpilledFixture(64 << 20, 9).m_index.SetHashKeyed(), SEInvalidOperationException);
}

// A cell longer than its capacity, a key of another cell count, or a row
// number a record cannot hold, is refused with the index unchanged.
TEST(ETSpilledIndexTest, RefusesKeysItsCellsCannotHold)
{
    SpilledFixture fixture(64 << 20, 40);
    fixture.m_index.Append(Key("short"), 0);
    EXPECT_THROW(fixture.m_index.Append(Key(std::string(41, 'x').c_str()), 1), SEInvalidArgumentException);
    EXPECT_THROW(fixture.m_index.Append(ETIndexKey(2), 2), SEInvalidArgumentException);
    // Records hold row numbers of five bytes.
    EXPECT_THROW(fixture.m_index.Append(Key("short"), -1), SEInvalidArgumentException);
    EXPECT_THROW(fixture.m_index.Append(Key("short"), int64_t(1) << 40), SEInvalidArgumentException);
    EXPECT_EQ(1u, fixture.m_index.GetEntryCount());
    EXPECT_EQ((std::vector<int64_t>{0}), fixture.WithinKey("short"));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
