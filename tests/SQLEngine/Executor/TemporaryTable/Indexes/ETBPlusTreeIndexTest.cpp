/*
 * Checks a B+ tree index against answers worked out by hand, by standard containers, or by a
 * second index that keeps plain key order. IndexFixture owns an index over int32 cells, and the
 * tests fill it with keys from MakeKey, each paired with a row number. A seek delivers its first
 * row and sets the position from which MoveNext or MoveNextInKey carries on. Hashing, key order
 * and the memory manager are set before the first insert. A manager is declared ahead of the index
 * that charges it, so the index is destroyed first and can give its bytes back.
 */
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "DSI/MemoryManager.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// The value is taken from the int32 range, so MakeKey cannot build a key holding a real INT32_MIN.
// It is also negative, which matters wherever a test compares a cell value before turning it into
// a key.
const int32_t NULL_KEY = INT32_MIN;

// A key of INTEGER cells; NULL_KEY stands for NULL.
ETIndexKey* MakeKey(std::initializer_list<int32_t> values)
{
    // The caller gets a raw pointer. Keys passed to Insert are not freed by the tests, even when
    // an equal key is already in the index, while a key made only for seeking stays with the
    // caller.
    ETIndexKey* key = new ETIndexKey();
    for (int32_t value : values)
    {
        ETIndexKeyCell cell;
        cell.m_isNull = (NULL_KEY == value);
        if (!cell.m_isNull)
        {
            // A NULL cell keeps its byte buffer empty; only a value gets the four bytes that the
            // int32 comparator reads.
            cell.m_bytes.resize(sizeof(value));
            std::memcpy(cell.m_bytes.data(), &value, sizeof(value));
        }
        key->push_back(cell);
    }
    return key;
}

// The key needs a first cell that is not NULL, since a NULL cell has no bytes to copy. Callers
// with possible NULLs test m_isNull before coming here.
int32_t FirstValue(const ETIndexKey& key)
{
    int32_t value = 0;
    std::memcpy(&value, key[0].m_bytes.data(), sizeof(value));
    return value;
}

struct IndexFixture
{
    // One comparator per column, handed over as raw pointers that the fixture does not keep. The
    // column count is the length of a whole key; a sought key may be shorter and is then a prefix.
    explicit IndexFixture(size_t columns = 1)
    {
        std::vector<ICellComparator*> comparators;
        for (size_t i = 0; i < columns; ++i)
        {
            comparators.push_back(new ETCellComparatorT<int32_t>());
        }
        m_index.SetComparators(comparators);
    }

    bool Seek(std::initializer_list<int32_t> key, uint32_t mode, int64_t& row)
    {
        // The sought key is needed only during the call, so it is freed here, unlike the keys
        // given to Insert.
        std::unique_ptr<ETIndexKey> owned(MakeKey(key));
        return m_index.Seek(*owned, mode, row);
    }

    // The rows the scan delivers from its position on.
    std::vector<int64_t> Rest()
    {
        std::vector<int64_t> rows;
        int64_t row = -1;
        // MoveNext steps on before it delivers, so after a successful seek the row that the seek
        // returned is not in the result. Tests that want the full scan put that row in front
        // themselves.
        while (m_index.MoveNext(row))
        {
            rows.push_back(row);
        }
        return rows;
    }

    ETBPlusTreeIndex m_index;
};

} // namespace

// A leaf holds 24 keys, so 24 inserts leave a tree of height 0. The 25th splits the keys into 1 to
// 12 and 13 to 25, and the root's only separator becomes 13, the first key of the right leaf.
TEST(ETBPlusTreeIndexTest, TheFirstLeafSplitsInHalves)
{
    IndexFixture fixture;
    for (int32_t i = 1; i <= 24; ++i)
    {
        fixture.m_index.Insert(MakeKey({i}), i);
    }
    EXPECT_EQ(0u, fixture.m_index.GetHeight());
    fixture.m_index.Insert(MakeKey({25}), 25);
    EXPECT_EQ(1u, fixture.m_index.GetHeight());
    EXPECT_EQ((std::vector<uint16_t>{12, 13}), fixture.m_index.GetLeafSizes());
    std::vector<const ETIndexKey*> separators = fixture.m_index.GetRootSeparators();
    ASSERT_EQ(1u, separators.size());
    EXPECT_EQ(13, FirstValue(*separators[0]));
    // A key below every key goes to the leftmost leaf; separators stay.
    fixture.m_index.Insert(MakeKey({0}), 0);
    separators = fixture.m_index.GetRootSeparators();
    ASSERT_EQ(1u, separators.size());
    EXPECT_EQ(13, FirstValue(*separators[0]));
    int64_t row = -1;
    ASSERT_TRUE(fixture.Seek({0}, ETBPlusTreeIndex::SEEK_FIRST, row));
    EXPECT_EQ(0, row);
}

TEST(ETBPlusTreeIndexTest, SeeksByMode)
{
    IndexFixture fixture;
    int64_t row = -1;
    EXPECT_FALSE(fixture.Seek({1}, ETBPlusTreeIndex::SEEK_FIRST, row)); // empty
    EXPECT_TRUE(fixture.Rest().empty());
    // Keys 0, 10, ..., 490 (leaves split at several places), row = key.
    for (int32_t i = 49; i >= 0; --i)
    {
        // Falling keys each become the new smallest one, so the splits happen at the left edge of
        // the tree, the opposite of the rising keys in the split test.
        fixture.m_index.Insert(MakeKey({i * 10}), i * 10);
    }
    // m_row is compared only where a row is expected; the -1 of the other cases is a filler.
    struct Case
    {
        int32_t m_key;
        uint32_t m_mode;
        bool m_isFound;
        int64_t m_row;
    };
    // The first two cases seek the same key and get opposite ends, as SEEK_FIRST and SEEK_LAST pay
    // no heed to it. 125 lies between the stored 120 and 130, so it separates the exact mode from
    // the two that move up. The last case uses a mode number outside the known ones, which must
    // find nothing rather than throw.
    const Case cases[] = {
        {0, ETBPlusTreeIndex::SEEK_FIRST, true, 0},
        {0, ETBPlusTreeIndex::SEEK_LAST, true, 490},
        {120, ETBPlusTreeIndex::SEEK_EQUAL, true, 120},
        {125, ETBPlusTreeIndex::SEEK_EQUAL, false, -1},
        {120, ETBPlusTreeIndex::SEEK_GREATER, true, 130},
        {125, ETBPlusTreeIndex::SEEK_GREATER, true, 130},
        {125, ETBPlusTreeIndex::SEEK_GREATER_OR_EQUAL, true, 130},
        {130, ETBPlusTreeIndex::SEEK_GREATER_OR_EQUAL, true, 130},
        {-5, ETBPlusTreeIndex::SEEK_GREATER_OR_EQUAL, true, 0},
        {490, ETBPlusTreeIndex::SEEK_GREATER, false, -1},
        {495, ETBPlusTreeIndex::SEEK_GREATER_OR_EQUAL, false, -1},
        {0, 6, false, -1},
    };
    for (const Case& test : cases)
    {
        row = -1;
        EXPECT_EQ(test.m_isFound, fixture.Seek({test.m_key}, test.m_mode, row)) << test.m_key << " " << test.m_mode;
        if (test.m_isFound)
        {
            EXPECT_EQ(test.m_row, row) << test.m_key << " " << test.m_mode;
        }
    }
    // Every key from a leaf's last key on to the next leaf's: each boundary.
    for (int32_t key = 0; key < 490; key += 10)
    {
        // In the last round 485 and 480 must both lead to 490. The loop stops before 490 itself,
        // because no greater key exists to be found.
        ASSERT_TRUE(fixture.Seek({key + 5}, ETBPlusTreeIndex::SEEK_GREATER_OR_EQUAL, row));
        EXPECT_EQ(key + 10, row);
        ASSERT_TRUE(fixture.Seek({key}, ETBPlusTreeIndex::SEEK_GREATER, row));
        EXPECT_EQ(key + 10, row);
    }
    ASSERT_FALSE(fixture.Seek({125}, ETBPlusTreeIndex::SEEK_EQUAL, row));
    EXPECT_TRUE(fixture.Rest().empty()); // a failed equal seek leaves nothing to scan
    ASSERT_TRUE(fixture.Seek({0}, ETBPlusTreeIndex::SEEK_LAST, row));
    EXPECT_TRUE(fixture.Rest().empty());
    // The scan goes on past the sought key: equality decides only where it starts, and 480 and 490
    // follow 470.
    ASSERT_TRUE(fixture.Seek({470}, ETBPlusTreeIndex::SEEK_EQUAL, row));
    EXPECT_EQ((std::vector<int64_t>{480, 490}), fixture.Rest());
}

TEST(ETBPlusTreeIndexTest, EqualKeysShareOneEntryInInsertionOrder)
{
    IndexFixture fixture;
    for (int64_t row = 0; row < 30; ++row)
    {
        // Thirty rows fall on the keys 0, 1 and 2, ten each. A leaf size counts distinct keys, so
        // the single leaf reports 3 and never splits.
        fixture.m_index.Insert(MakeKey({static_cast<int32_t>(row % 3)}), row);
    }
    EXPECT_EQ((std::vector<uint16_t>{3}), fixture.m_index.GetLeafSizes());
    int64_t row = -1;
    ASSERT_TRUE(fixture.Seek({1}, ETBPlusTreeIndex::SEEK_EQUAL, row));
    // Collects rows 1, 4, ..., 28 of key 1 and then, as MoveNext crosses into the next key, rows
    // 2, 5, ..., 29 of key 2. It is compared at the end, once expected has grown to cover both
    // keys.
    std::vector<int64_t> rows{row};
    for (int64_t next : fixture.Rest())
    {
        rows.push_back(next);
    }
    std::vector<int64_t> expected;
    for (int64_t r = 1; r < 30; r += 3)
    {
        expected.push_back(r);
    }
    // Within the key, the scan ends with its rows.
    ASSERT_TRUE(fixture.Seek({1}, ETBPlusTreeIndex::SEEK_EQUAL, row));
    std::vector<int64_t> inKey{row};
    while (fixture.m_index.MoveNextInKey(row))
    {
        inKey.push_back(row);
    }
    EXPECT_EQ(expected, inKey);
    // Asking again after the end of the key must stay false and not slip into the rows of key 2.
    EXPECT_FALSE(fixture.m_index.MoveNextInKey(row));
    // Extends the expected rows by those of key 2, which the unrestricted scan above also
    // delivered.
    for (int64_t r = 2; r < 30; r += 3)
    {
        expected.push_back(r);
    }
    EXPECT_EQ(expected, rows);
}

TEST(ETBPlusTreeIndexTest, NullKeysSortFirstAndModeOneSkipsThem)
{
    IndexFixture fixture(2);
    fixture.m_index.Insert(MakeKey({NULL_KEY, NULL_KEY}), 0);
    int64_t row = -1;
    // With only (NULL, NULL) stored there is nothing to start at, so the seek fails although the
    // index is not empty.
    EXPECT_FALSE(fixture.Seek({}, ETBPlusTreeIndex::SEEK_FIRST_NOT_NULL, row));
    fixture.m_index.Insert(MakeKey({NULL_KEY, 4}), 1);
    fixture.m_index.Insert(MakeKey({2, NULL_KEY}), 2);
    fixture.m_index.Insert(MakeKey({2, 1}), 3);
    fixture.m_index.Insert(MakeKey({NULL_KEY, NULL_KEY}), 4);
    // Only keys whose cells are all NULL are skipped: (NULL, NULL) with rows 0 and 4 is passed
    // over, but (NULL, 4) with row 1 is a valid start. Then follow (2, NULL) and (2, 1), since
    // NULL also sorts first in the second cell.
    ASSERT_TRUE(fixture.Seek({}, ETBPlusTreeIndex::SEEK_FIRST_NOT_NULL, row));
    EXPECT_EQ(1, row);
    EXPECT_EQ((std::vector<int64_t>{2, 3}), fixture.Rest());
    // Before any seek a scan starts at the first key.
    IndexFixture unseeked(2);
    unseeked.m_index.Insert(MakeKey({5, 5}), 7);
    unseeked.m_index.Insert(MakeKey({NULL_KEY, 5}), 8);
    EXPECT_EQ((std::vector<int64_t>{8, 7}), unseeked.Rest());
}

TEST(ETBPlusTreeIndexTest, ManyRandomKeysScanInOrderAndSeekEveryKey)
{
    IndexFixture fixture;
    // The fixed seed gives the same keys on every run. With 20000 rows over 5000 possible values,
    // from -2500 to 2499, many keys get several rows.
    std::mt19937 random(7);
    std::multimap<int32_t, int64_t> expected;
    for (int64_t row = 0; row < 20000; ++row)
    {
        const int32_t key = static_cast<int32_t>(random() % 5000) - 2500;
        expected.insert({key, row});
        fixture.m_index.Insert(MakeKey({key}), row);
    }
    // At least two levels above the leaves are needed for the test to cover splits of inner nodes
    // and not just of the root leaf.
    EXPECT_LE(2u, fixture.m_index.GetHeight());
    int64_t row = -1;
    ASSERT_TRUE(fixture.Seek({0}, ETBPlusTreeIndex::SEEK_FIRST, row));
    std::vector<int64_t> scanned{row};
    for (int64_t next : fixture.Rest())
    {
        scanned.push_back(next);
    }
    std::vector<int64_t> inOrder;
    for (const auto& entry : expected)
    {
        inOrder.push_back(entry.second); // multimap keeps insertion order among equals
    }
    EXPECT_EQ(inOrder, scanned);
    // The range goes one past the possible keys on both sides: -2501 must fail as an equal seek
    // but lead to the smallest key, and 2500 has nothing at or above it.
    for (int32_t key = -2501; key <= 2500; ++key)
    {
        const auto range = expected.equal_range(key);
        const bool isPresent = range.first != range.second;
        ASSERT_EQ(isPresent, fixture.Seek({key}, ETBPlusTreeIndex::SEEK_EQUAL, row)) << key;
        if (isPresent)
        {
            // equal_range starts at the row inserted first among equals, which is the row the
            // index must deliver first.
            ASSERT_EQ(range.first->second, row) << key;
        }
        const auto above = expected.lower_bound(key);
        ASSERT_EQ(above != expected.end(), fixture.Seek({key}, ETBPlusTreeIndex::SEEK_GREATER_OR_EQUAL, row));
        if (above != expected.end())
        {
            ASSERT_EQ(above->second, row) << key;
        }
    }
}

TEST(ETBPlusTreeIndexTest, HashedEqualitySeeksFindWhatTheTreeFinds)
{
    // Keys (a, b): 300 values of a, 3 of b, NULL among both; the whole-key
    // seeks and the scans after them must be the tree's.
    const auto fill = [](IndexFixture& fixture) {
        for (int32_t i = 0; i < 3000; ++i)
        {
            // The values of a repeat every 300 rows, so a key gets several rows: i = 1 and i = 301
            // both give (7, 1).
            const int32_t a = (0 == i % 97) ? NULL_KEY : (i * 7) % 300;
            fixture.m_index.Insert(MakeKey({a, (0 == i % 89) ? NULL_KEY : i % 3}), i);
        }
    };
    const auto seekAll = [](IndexFixture& fixture) {
        std::vector<std::vector<int64_t>> answers;
        // The range covers absent values on both sides of 0 to 299, and 302 is turned into NULL,
        // so that absent and NULL first cells are sought as well.
        for (int32_t a = -2; a <= 302; ++a)
        {
            for (int32_t b : {NULL_KEY, 0, 1, 2, 3})
            {
                int64_t row = -1;
                std::vector<int64_t> rows;
                if (fixture.Seek({(302 == a) ? NULL_KEY : a, b}, ETBPlusTreeIndex::SEEK_EQUAL, row))
                {
                    rows.push_back(row);
                    // A few rows of the scan from there.
                    for (int step = 0; (step < 3) && fixture.m_index.MoveNext(row); ++step)
                    {
                        rows.push_back(row);
                    }
                }
                // A failed seek adds an empty list, which keeps the answers of two indexes aligned
                // by position.
                answers.push_back(rows);
            }
        }
        return answers;
    };
    IndexFixture tree(2);
    fill(tree);
    const std::vector<std::vector<int64_t>> expected = seekAll(tree);

    struct Case
    {
        const char* m_name;
        uint64_t m_limit;
        bool m_isHashed;
    };
    // The same work runs once with ample memory and once with a limit of 4096 bytes, too small for
    // the hash. The answers must agree in both; only HasEqualityHash tells which way they were
    // found.
    for (const Case& test : {Case{"hashed", 64 << 20, true}, Case{"refused", 4096, false}})
    {
        SCOPED_TRACE(test.m_name);
        DSI::MemoryManager manager(test.m_limit, 100);
        IndexFixture hashed(2);
        hashed.m_index.SetEqualityHashing({ETIndexCellHashing::BYTES, ETIndexCellHashing::BYTES}, &manager);
        fill(hashed);
        EXPECT_EQ(expected, seekAll(hashed));
        // Asked after the seeks, not straight after filling, as the insert further down shows that
        // a new key drops the hash.
        EXPECT_EQ(test.m_isHashed, hashed.m_index.HasEqualityHash());
        // A prefix is no whole key: it is sought in the tree.
        int64_t row = -1;
        ASSERT_TRUE(hashed.Seek({5}, ETBPlusTreeIndex::SEEK_EQUAL, row));
        ASSERT_TRUE(tree.Seek({5}, ETBPlusTreeIndex::SEEK_EQUAL, row));
        // A new key moves others: it is found, and so are they.
        hashed.m_index.Insert(MakeKey({1000, 0}), 5000);
        EXPECT_FALSE(hashed.m_index.HasEqualityHash());
        ASSERT_TRUE(hashed.Seek({1000, 0}, ETBPlusTreeIndex::SEEK_EQUAL, row));
        EXPECT_EQ(5000, row);
        // The tree outlives the loop and so gets this key in both rounds. The second copy does no
        // harm: seekAll seeks first cells up to 299 and takes at most four rows per seek, which
        // ends before 1000 is reached.
        tree.m_index.Insert(MakeKey({1000, 0}), 5000);
        EXPECT_EQ(seekAll(tree), seekAll(hashed));
    }
    // Keys of one cell decide equality by the value the hash holds; the hash
    // is charged to the manager and given back with the index.
    DSI::MemoryManager manager(64 << 20, 100);
    {
        IndexFixture hashed(1);
        hashed.m_index.SetEqualityHashing({ETIndexCellHashing::BYTES}, &manager);
        for (int32_t i = 0; i < 2000; ++i)
        {
            // All keys are multiples of 3, so the values between them are absent neighbours for
            // the seeks below. Each key repeats after 1000 rows: i = 5 and i = 1005 both give 105.
            hashed.m_index.Insert(MakeKey({(0 == i % 101) ? NULL_KEY : (i * 7) % 1000 * 3}), i);
        }
        std::map<int32_t, int64_t> first;
        // Counting down lets the lowest row overwrite the later ones, so the map ends with the
        // first inserted row of each key, such as row 5 for key 105.
        for (int32_t i = 1999; i >= 0; --i)
        {
            first[(0 == i % 101) ? NULL_KEY : (i * 7) % 1000 * 3] = i;
        }
        for (int32_t key = -3; key <= 3003; ++key)
        {
            int64_t row = -1;
            const int32_t sought = (-3 == key) ? NULL_KEY : key;
            const bool isPresent = first.count(sought) != 0;
            ASSERT_EQ(isPresent, hashed.Seek({sought}, ETBPlusTreeIndex::SEEK_EQUAL, row)) << key;
            if (isPresent)
            {
                ASSERT_EQ(first[sought], row) << key;
            }
        }
        EXPECT_TRUE(hashed.m_index.HasEqualityHash());
        // The charge is checked while the index lives; the inner block then destroys the index
        // before the manager is asked again.
        EXPECT_LT(0u, manager.GetUsed());
    }
    EXPECT_EQ(0u, manager.GetUsed());
}

// A tree whose first cells are only sought equal orders keys by their hash:
// keys of one hash (here forced to share a few) are still told apart by the
// comparator, so equality seeks find exactly the sought key's rows, and
// range seeks after equal first cells find what the ordered tree finds.
TEST(ETBPlusTreeIndexTest, HashOrderedSeeksFindExactlyTheOrderedTreesRows)
{
    const auto fill = [](IndexFixture& fixture) {
        for (int32_t i = 0; i < 3000; ++i)
        {
            const int32_t a = (0 == i % 97) ? NULL_KEY : (i * 7) % 300;
            // Keys of a first cell below 10 form groups too large to walk.
            const int32_t b = (0 <= a) && (a < 10) ? i % 50 : i % 3;
            fixture.m_index.Insert(MakeKey({a, (0 == i % 89) ? NULL_KEY : b}), i);
        }
    };
    // The rows a seek finds while the first cells stay the sought ones.
    const auto seek = [](IndexFixture& fixture, int32_t a, int32_t b, uint32_t mode, size_t cells) {
        std::unique_ptr<ETIndexKey> sought(MakeKey({a, b}));
        std::vector<int64_t> rows;
        int64_t row = -1;
        // The walk ends at the first key whose leading cells differ from the sought ones. Beyond
        // that point a hash-ordered tree and a key-ordered one continue with different keys, so
        // their rows could not be compared.
        for (bool isFound = fixture.m_index.Seek(*sought, mode, row); isFound;
             isFound = fixture.m_index.MoveNext(row))
        {
            const ETIndexKey& key = *fixture.m_index.GetCurrentKey();
            if (!std::equal(key.begin(), key.begin() + cells, sought->begin(),
                            [](const ETIndexKeyCell& left, const ETIndexKeyCell& right) {
                                return (left.m_isNull == right.m_isNull) && (left.m_bytes == right.m_bytes);
                            }))
            {
                break;
            }
            rows.push_back(row);
        }
        return rows;
    };
    const auto scan = [](IndexFixture& fixture) {
        std::vector<int64_t> rows;
        int64_t row = -1;
        if (fixture.m_index.Seek(ETIndexKey(2), ETBPlusTreeIndex::SEEK_FIRST, row))
        {
            rows = fixture.Rest();
            rows.push_back(row);
        }
        // The two trees deliver keys in different orders, so only the sets of rows are compared.
        // That is also why the first row may be appended last.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    IndexFixture tree(2);
    fill(tree);

    struct Case
    {
        const char* m_name;
        uint16_t m_hashedKeyCount;
        ETBPlusTreeIndex::OrderHasher m_hasher;
    };
    // Forces collisions: first cells 7 and 10 both get 1, and NULL shares 0 with 0, 3 and 6. Only
    // the first cell counts, so with the whole key hashed, keys that differ just in the second
    // cell collide too.
    const ETBPlusTreeIndex::OrderHasher fewHashes = [](const ETIndexKey& key) -> uint64_t {
        return key[0].m_isNull ? 0 : static_cast<uint64_t>(FirstValue(key) % 3);
    };
    for (const Case& test : {Case{"whole key", 2, nullptr}, Case{"first cell", 1, nullptr},
                             Case{"whole key, colliding", 2, fewHashes}, Case{"first cell, colliding", 1, fewHashes}})
    {
        SCOPED_TRACE(test.m_name);
        DSI::MemoryManager manager(64 << 20, 100);
        IndexFixture hashed(2);
        hashed.m_index.SetEqualityHashing({ETIndexCellHashing::BYTES, ETIndexCellHashing::BYTES}, &manager);
        hashed.m_index.SetSpilling({4, 4}, test.m_hashedKeyCount);
        hashed.m_index.SetOrderHasher(test.m_hasher);
        fill(hashed);
        EXPECT_TRUE(hashed.m_index.IsHashOrdered());
        EXPECT_EQ(scan(tree), scan(hashed));
        // With both cells hashed no key order is left to seek a range in, so only equality is
        // tried. With one hashed cell the second stays ordered among equal first cells, and the
        // range modes must work there.
        const std::vector<uint32_t> modes = (2 == test.m_hashedKeyCount)
                                                ? std::vector<uint32_t>{ETBPlusTreeIndex::SEEK_EQUAL}
                                                : std::vector<uint32_t>{ETBPlusTreeIndex::SEEK_EQUAL,
                                                                        ETBPlusTreeIndex::SEEK_GREATER,
                                                                        ETBPlusTreeIndex::SEEK_GREATER_OR_EQUAL};
        for (int32_t a = -2; a <= 302; ++a)
        {
            for (int32_t b : {NULL_KEY, -1, 0, 1, 2, 3, 48, 49, 50})
            {
                const int32_t first = (302 == a) ? NULL_KEY : a;
                for (uint32_t mode : modes)
                {
                    ASSERT_EQ(seek(tree, first, b, mode, test.m_hashedKeyCount),
                              seek(hashed, first, b, mode, test.m_hashedKeyCount))
                        << a << "/" << b << " mode " << mode;
                }
                // Walks the rows of one key in both trees in step. If the key is absent both walks
                // must end at once; otherwise the hashed one must give the same rows and stop at
                // the same point. The first rows were already compared by the equality seeks
                // above.
                int64_t treeRow = -1;
                int64_t hashedRow = -1;
                ASSERT_EQ(tree.Seek({first, b}, ETBPlusTreeIndex::SEEK_EQUAL, treeRow),
                          hashed.Seek({first, b}, ETBPlusTreeIndex::SEEK_EQUAL, hashedRow));
                while (tree.m_index.MoveNextInKey(treeRow))
                {
                    ASSERT_TRUE(hashed.m_index.MoveNextInKey(hashedRow));
                    ASSERT_EQ(treeRow, hashedRow);
                }
                ASSERT_FALSE(hashed.m_index.MoveNextInKey(hashedRow));
            }
        }
        // Equality seeks went through the hash of the keys (with the whole key
        // hashed, by the order hash kept in the leaves).
        EXPECT_TRUE(hashed.m_index.HasEqualityHash());
        int64_t row = -1;
        // Both modes ask for a place in key order, which a hash-ordered tree does not have, so
        // they must throw rather than return some row.
        for (uint32_t mode : {ETBPlusTreeIndex::SEEK_FIRST_NOT_NULL, ETBPlusTreeIndex::SEEK_LAST})
        {
            EXPECT_THROW(hashed.Seek({1, 1}, mode, row), SEInvalidOperationException) << mode;
        }
        // A prefix of the hashed cells cannot be placed.
        if (2 == test.m_hashedKeyCount)
        {
            EXPECT_THROW(hashed.Seek({1}, ETBPlusTreeIndex::SEEK_GREATER, row), SEInvalidOperationException);
        }
    }
    // Without hashing cells, or with none sought equal only, the tree keeps key order.
    for (uint16_t hashedKeyCount : {0, 1})
    {
        IndexFixture ordered(2);
        // In the round with count 0 both cells can be hashed but none is declared sought equal
        // only; in the round with count 1 the first cell is declared so but has no hashing. Either
        // lack alone must keep the tree in key order.
        ordered.m_index.SetEqualityHashing({(0 == hashedKeyCount) ? ETIndexCellHashing::BYTES
                                                                   : ETIndexCellHashing::NONE,
                                            ETIndexCellHashing::BYTES},
                                           nullptr);
        ordered.m_index.SetSpilling({4, 4}, hashedKeyCount);
        fill(ordered);
        EXPECT_FALSE(ordered.m_index.IsHashOrdered()) << hashedKeyCount;
    }
}

// The keys, their row lists and the nodes are charged to the manager, so that
// the tables beside the index allocate against what is left; the index keeps
// every key even past the limit, and gives the charge back with itself.
TEST(ETBPlusTreeIndexTest, KeysAndNodesAreChargedToTheManager)
{
    const int32_t keyCount = 5000;
    const size_t keyBytes = 1000;
    // The second limit, 64 KiB, is far below the roughly 5 MB of keys, so the same bounds on the
    // charge must hold when the index goes well past what the manager allows.
    for (uint64_t limit : {uint64_t(64) << 20, uint64_t(64) << 10})
    {
        SCOPED_TRACE(limit);
        DSI::MemoryManager manager(limit, 100);
        {
            IndexFixture fixture;
            // The manager reaches the index through this call, so it is needed even though the
            // cell takes no hashing.
            fixture.m_index.SetEqualityHashing({ETIndexCellHashing::NONE}, &manager);
            for (int32_t i = 0; i < 2 * keyCount; ++i)
            {
                // Wide cells whose first 4 bytes are the value compared.
                ETIndexKey* key = MakeKey({(i * 7919) % keyCount});
                (*key)[0].m_bytes.resize(keyBytes);
                fixture.m_index.Insert(key, i);
            }
            // 7919 shares no factor with 5000, so the first 5000 rounds give each value once and
            // the next 5000 repeat them. That makes 5000 distinct keys of 1000 bytes, at least
            // 5,000,000 bytes.
            EXPECT_GE(manager.GetUsed(), keyCount * keyBytes);
            // The upper bound of 7,000,000 bytes leaves 400 per key for row lists and nodes. It
            // would fail if the repeated keys stayed charged as well, as 10000 keys need
            // 10,000,000.
            EXPECT_LE(manager.GetUsed(), keyCount * (keyBytes + 400));
            int64_t row = -1;
            // The sought cell has just the four value bytes, yet must match the stored cell of
            // 1000, since the comparator decides by the value.
            ASSERT_TRUE(fixture.Seek({keyCount - 1}, ETBPlusTreeIndex::SEEK_EQUAL, row));
        }
        EXPECT_EQ(0u, manager.GetUsed());
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
