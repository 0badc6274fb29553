#include "SQLEngine/Executor/TemporaryTable/Indexes/ETHashIndex.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

const int32_t NULL_KEY = INT32_MIN;

ETIndexKey MakeKey(int32_t a, int32_t b)
{
    ETIndexKey key(2);
    const int32_t values[] = {a, b};
    for (size_t i = 0; i < 2; ++i)
    {
        key[i].m_isNull = (NULL_KEY == values[i]);
        if (!key[i].m_isNull)
        {
            key[i].m_bytes.resize(sizeof(int32_t));
            std::memcpy(key[i].m_bytes.data(), &values[i], sizeof(int32_t));
        }
    }
    return key;
}

struct Row
{
    int32_t m_a;
    int32_t m_b;
    int64_t m_row;
};

// NULL sorts first, as the index orders cells.
bool IsBefore(int32_t left, int32_t right)
{
    return (left != right) && ((NULL_KEY == left) || ((NULL_KEY != right) && (left < right)));
}

// What a seek of (a, b) must deliver: the group of a in (b, arrival) order,
// from the first key at or past (b) on; for an equality seek only when that
// key is (a, b).
std::vector<int64_t> Expected(const std::vector<Row>& rows, int32_t a, int32_t b, uint32_t mode)
{
    std::vector<Row> group;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(group), [a](const Row& row) { return row.m_a == a; });
    std::stable_sort(group.begin(), group.end(), [](const Row& l, const Row& r) { return IsBefore(l.m_b, r.m_b); });
    const auto start = std::find_if(group.begin(), group.end(), [b, mode](const Row& row) {
        return (ITemporaryIndex::SEEK_GREATER == mode) ? IsBefore(b, row.m_b) : !IsBefore(row.m_b, b);
    });
    std::vector<int64_t> found;
    if ((group.end() == start) || ((ITemporaryIndex::SEEK_EQUAL == mode) && (start->m_b != b)))
    {
        return found;
    }
    std::transform(start, group.end(), std::back_inserter(found), [](const Row& row) { return row.m_row; });
    return found;
}

// How the index holds its keys: copies, or read at their rows; rows at hand
// in memory, or some only through their numbers.
enum class KeyHolding
{
    COPIES,
    ROWS,
    ROWS_PARTLY_AWAY,
    // As ROWS_PARTLY_AWAY, where the rows tell that they may be away after
    // the first seek: the index then copies the keys.
    ROWS_AWAY_THEN_COPIES,
};

// Keys kept as a table keeps rows: each read at its location while at hand,
// else by its row number into a copy per side.
class FakeRowKeyCells : public IRowKeyCells
{
public:
    explicit FakeRowKeyCells(bool isPartlyAway) : m_isPartlyAway(isPartlyAway) {}

    // What MayBeAway answers.
    bool m_mayBeAway = false;

    // The location the index is given for the row.
    uint64_t Add(const ETIndexKey& key)
    {
        m_keys.push_back(key);
        return m_keys.size() - 1;
    }

    size_t GetCellCount() const override { return 2; }

    bool GetResidentCell(uint64_t location, size_t cell, const unsigned char*& bytes,
                         int32_t& length) const override
    {
        // Every third row is away.
        if (m_isPartlyAway && (0 == location % 3))
        {
            return false;
        }
        Read(m_keys.at(location).at(cell), bytes, length);
        return true;
    }

    void ReadCell(int64_t rowNumber, size_t cell, int side, const unsigned char*& bytes, int32_t& length) override
    {
        EXPECT_TRUE(m_isPartlyAway);
        EXPECT_TRUE((0 == side) || (1 == side));
        // A copy per side, as another read of that side overwrites it.
        m_copies[side] = m_keys.at(static_cast<size_t>(rowNumber)).at(cell);
        Read(m_copies[side], bytes, length);
    }

    void Prefetch(uint64_t) const override {}
    bool MayBeAway() const override { return m_mayBeAway; }

private:
    static void Read(const ETIndexKeyCell& cell, const unsigned char*& bytes, int32_t& length)
    {
        bytes = cell.m_isNull ? nullptr : cell.m_bytes.data();
        length = cell.m_isNull ? -1 : cell.GetLength();
    }

    bool m_isPartlyAway;
    std::vector<ETIndexKey> m_keys;
    ETIndexKeyCell m_copies[2];
};

struct HashIndexFixture
{
    explicit HashIndexFixture(KeyHolding holding = KeyHolding::COPIES, uint16_t groupCellCount = 1)
        : m_comparator({new ETCellComparatorT<int32_t>(), new ETCellComparatorT<int32_t>()}),
          m_rowKeys((KeyHolding::ROWS_PARTLY_AWAY == holding) || (KeyHolding::ROWS_AWAY_THEN_COPIES == holding)),
          m_index(m_comparator, groupCellCount, (KeyHolding::COPIES == holding) ? nullptr : &m_rowKeys),
          m_holding(holding)
    {}

    // A tiny hash: many groups share one.
    static uint64_t Hash(int32_t a) { return (NULL_KEY == a) ? 3 : static_cast<uint64_t>((a % 4 + 4) % 4); }

    // Rows are numbered from 0 in arrival order.
    void Add(int32_t a, int32_t b, int64_t row)
    {
        ASSERT_EQ(static_cast<int64_t>(m_rows.size()), row);
        ETIndexKey key = MakeKey(a, b);
        const uint64_t location = m_rowKeys.Add(key);
        if (KeyHolding::COPIES == m_holding)
        {
            m_index.Add(key, Hash(a), row);
        }
        else if (KeyHolding::ROWS_AWAY_THEN_COPIES == m_holding)
        {
            // Once rows may be away, entries added later copy the key given.
            m_index.Add(key, Hash(a), row, location);
        }
        else
        {
            // The index reads the key at the row, not the one given.
            m_index.Add(MakeKey(-7, -7), Hash(a), row, location);
        }
        m_rows.push_back(Row{a, b, row});
    }

    std::vector<int64_t> Seek(int32_t a, int32_t b, uint32_t mode)
    {
        return Seek(MakeKey(a, b), Hash(a), mode);
    }

    std::vector<int64_t> Seek(const ETIndexKey& key, uint64_t hash, uint32_t mode)
    {
        std::vector<int64_t> rows;
        int64_t row = -1;
        for (bool isFound = m_index.Seek(key, hash, mode, row); isFound;
             isFound = m_index.MoveNext(row))
        {
            rows.push_back(row);
        }
        m_rowKeys.m_mayBeAway = (KeyHolding::ROWS_AWAY_THEN_COPIES == m_holding);
        return rows;
    }

    ETIndexKeyComparator m_comparator;
    FakeRowKeyCells m_rowKeys;
    ETHashIndex m_index;
    KeyHolding m_holding;
    std::vector<Row> m_rows;
};

class ETHashIndexHoldingTest : public ::testing::TestWithParam<KeyHolding>
{};

} // namespace

// Groups that share a hash (a tiny one here) are told apart by their cells;
// NULL cells form groups of their own; a key added many times keeps its rows
// in arrival order; a large group is sought by halves; a new entry after a
// seek is found by the next one. Alike whether the index copies its keys or
// reads them at their rows (also where rows are away from memory).
TEST_P(ETHashIndexHoldingTest, SeeksFindTheirGroupsRowsInKeyOrder)
{
    HashIndexFixture fixture(GetParam());
    int64_t row = 0;
    for (int32_t i = 0; i < 3000; ++i)
    {
        const int32_t a = (0 == i % 97) ? NULL_KEY : (i * 7) % 40;
        // The first cell 5 is a group of 750 rows; (5, 9) is one key of 75 rows.
        const int32_t b = (0 == i % 89) ? NULL_KEY : ((5 == a) ? (i % 10) : (i % 3));
        fixture.Add(a, b, row++);
    }
    fixture.Add(5, 9, row++);
    const std::vector<int32_t> seconds{NULL_KEY, -1, 0, 1, 2, 3, 8, 9, 10};
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int32_t a = -2; a <= 41; ++a)
        {
            const int32_t first = (41 == a) ? NULL_KEY : a;
            for (int32_t b : seconds)
            {
                for (uint32_t mode : {ITemporaryIndex::SEEK_EQUAL, ITemporaryIndex::SEEK_GREATER,
                                      ITemporaryIndex::SEEK_GREATER_OR_EQUAL})
                {
                    ASSERT_EQ(Expected(fixture.m_rows, first, b, mode), fixture.Seek(first, b, mode))
                        << a << "/" << b << " mode " << mode << " pass " << pass;
                }
            }
        }
        // After a new entry the rows are sorted again.
        fixture.Add(41, 0, row++);
        fixture.Add(5, 9, row++);
        EXPECT_FALSE(fixture.m_index.IsBuilt());
    }
    // The rows of one key, key by key, and the key each one carries.
    int64_t found = -1;
    ASSERT_TRUE(fixture.m_index.Seek(MakeKey(5, 9), HashIndexFixture::Hash(5), ITemporaryIndex::SEEK_EQUAL, found));
    std::vector<int64_t> keyRows{found};
    while (fixture.m_index.MoveNextInKey(found))
    {
        keyRows.push_back(found);
        const ETIndexKey* current = fixture.m_index.GetCurrentKey();
        ASSERT_NE(nullptr, current);
        EXPECT_EQ(0, fixture.m_comparator.Compare(*current, MakeKey(5, 9)));
    }
    EXPECT_EQ(static_cast<size_t>(std::count_if(fixture.m_rows.begin(), fixture.m_rows.end(),
                                                 [](const Row& r) { return (5 == r.m_a) && (9 == r.m_b); })),
              keyRows.size());
    EXPECT_TRUE(std::is_sorted(keyRows.begin(), keyRows.end()));
    EXPECT_EQ(row - 1, keyRows.back());
    // A scan from the first entry delivers every row once.
    std::vector<int64_t> all;
    for (bool isFound = fixture.m_index.Seek(ETIndexKey(), 0, ITemporaryIndex::SEEK_FIRST, found); isFound;
         isFound = fixture.m_index.MoveNext(found))
    {
        all.push_back(found);
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(static_cast<size_t>(row), all.size());
    EXPECT_EQ(row - 1, all.back());
    EXPECT_LT(uint64_t(0), fixture.m_index.GetHeldBytes());
    // Each entry's key as it delivers the entry, in the scan's order.
    std::vector<std::pair<int32_t, int32_t>> keys;
    fixture.m_index.ForEach([&keys](const ETIndexKey& key, int64_t) {
        int32_t cells[2] = {NULL_KEY, NULL_KEY};
        for (size_t i = 0; i < 2; ++i)
        {
            if (!key[i].m_isNull)
            {
                std::memcpy(&cells[i], key[i].m_bytes.data(), sizeof(int32_t));
            }
        }
        keys.emplace_back(cells[0], cells[1]);
    });
    std::vector<std::pair<int32_t, int32_t>> added;
    for (const Row& r : fixture.m_rows)
    {
        added.emplace_back(r.m_a, r.m_b);
    }
    std::sort(added.begin(), added.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(added, keys);
}

// Where the sought key has no cells past the group's, every row of the
// group matches it: an equal or greater-or-equal seek delivers the whole
// group (in the order of its other cells, then arrival) and a greater seek
// nothing. Groups of both cells, and of the first cell sought by it alone.
TEST_P(ETHashIndexHoldingTest, AKeyOfTheGroupCellsOnlyFindsTheWholeGroup)
{
    for (uint16_t groupCellCount : {1, 2})
    {
        HashIndexFixture fixture(GetParam(), groupCellCount);
        for (int32_t i = 0; i < 600; ++i)
        {
            fixture.Add((0 == i % 31) ? NULL_KEY : (i * 5) % 23, (0 == i % 13) ? NULL_KEY : i % 3, i);
        }
        for (int32_t a : {NULL_KEY, -1, 0, 4, 7, 22, 23})
        {
            for (int32_t b : {NULL_KEY, 0, 2, 3})
            {
                ETIndexKey key = MakeKey(a, b);
                key.resize(groupCellCount);
                std::vector<int64_t> group =
                    Expected(fixture.m_rows, a, NULL_KEY, ITemporaryIndex::SEEK_GREATER_OR_EQUAL);
                if (2 == groupCellCount)
                {
                    group = Expected(fixture.m_rows, a, b, ITemporaryIndex::SEEK_EQUAL);
                    const auto isOtherKey = [&fixture, b](int64_t row) {
                        return fixture.m_rows[static_cast<size_t>(row)].m_b != b;
                    };
                    group.erase(std::remove_if(group.begin(), group.end(), isOtherKey), group.end());
                }
                for (uint32_t mode : {ITemporaryIndex::SEEK_EQUAL, ITemporaryIndex::SEEK_GREATER,
                                      ITemporaryIndex::SEEK_GREATER_OR_EQUAL})
                {
                    ASSERT_EQ((ITemporaryIndex::SEEK_GREATER == mode) ? std::vector<int64_t>() : group,
                              fixture.Seek(key, HashIndexFixture::Hash(a), mode))
                        << groupCellCount << ": " << a << "/" << b << " mode " << mode;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Holdings, ETHashIndexHoldingTest,
                         ::testing::Values(KeyHolding::COPIES, KeyHolding::ROWS, KeyHolding::ROWS_PARTLY_AWAY,
                                           KeyHolding::ROWS_AWAY_THEN_COPIES));

// A scan from the first entry follows (hash, key, arrival) order over the
// whole width of the hash: hashes that differ in any byte, runs of one hash
// short and long, with colliding groups, equal keys and NULL cells.
TEST(ETHashIndexTest, AScanFollowsHashThenKeyThenArrival)
{
    ETIndexKeyComparator comparator({new ETCellComparatorT<int32_t>(), new ETCellComparatorT<int32_t>()});
    ETHashIndex index(comparator, 1);
    struct Added
    {
        uint64_t m_hash;
        ETIndexKey m_key;
        int64_t m_row;
    };
    std::vector<Added> added;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int64_t row = 0; row < 4000; ++row)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // One hash in 200 distinct values, each shifted into a different byte
        // (runs of about 20 entries), or one of few values for a long run.
        const uint64_t pick = (state >> 33) % 200;
        const uint64_t hash = (pick < 190) ? ((pick + 1) << (8 * (pick % 8))) : UINT64_MAX - (pick % 2);
        const int32_t a = static_cast<int32_t>((state >> 20) % 3);
        const int32_t b = (0 == row % 13) ? NULL_KEY : static_cast<int32_t>((state >> 40) % 4);
        added.push_back(Added{hash, MakeKey((0 == row % 17) ? NULL_KEY : a, b), row});
        index.Add(added.back().m_key, hash, row);
    }
    std::stable_sort(added.begin(), added.end(), [&comparator](const Added& left, const Added& right) {
        return (left.m_hash != right.m_hash) ? (left.m_hash < right.m_hash)
                                             : (comparator.Compare(left.m_key, right.m_key) < 0);
    });
    std::vector<int64_t> expected;
    std::transform(added.begin(), added.end(), std::back_inserter(expected), [](const Added& a) { return a.m_row; });
    std::vector<int64_t> scanned;
    int64_t row = -1;
    for (bool isFound = index.Seek(ETIndexKey(), 0, ITemporaryIndex::SEEK_FIRST, row); isFound;
         isFound = index.MoveNext(row))
    {
        scanned.push_back(row);
    }
    EXPECT_EQ(expected, scanned);
    // Each run's groups are found by their key, rows of one key in arrival order.
    for (const Added& entry : added)
    {
        std::vector<int64_t> found;
        for (bool isFound = index.Seek(entry.m_key, entry.m_hash, ITemporaryIndex::SEEK_EQUAL, row); isFound;
             isFound = index.MoveNextInKey(row))
        {
            found.push_back(row);
        }
        std::vector<int64_t> same;
        for (const Added& other : added)
        {
            if ((other.m_hash == entry.m_hash) && (0 == comparator.Compare(other.m_key, entry.m_key)))
            {
                same.push_back(other.m_row);
            }
        }
        ASSERT_EQ(same, found) << entry.m_row;
    }
}

// An empty index finds nothing, and a scan of it ends at once.
TEST(ETHashIndexTest, AnEmptyIndexFindsNothing)
{
    HashIndexFixture fixture;
    int64_t row = -1;
    EXPECT_FALSE(fixture.m_index.Seek(MakeKey(1, 1), 1, ITemporaryIndex::SEEK_EQUAL, row));
    EXPECT_FALSE(fixture.m_index.Seek(ETIndexKey(), 0, ITemporaryIndex::SEEK_FIRST, row));
    EXPECT_FALSE(fixture.m_index.MoveNext(row));
    EXPECT_FALSE(fixture.m_index.MoveNextInKey(row));
    EXPECT_EQ(nullptr, fixture.m_index.GetCurrentKey());
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
