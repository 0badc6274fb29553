#include "SQLEngine/Executor/ETree/Relational/ETDistinctRowSet.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {
namespace {

using Outcome = ETDistinctRowSet::Outcome;

Outcome Insert(ETDistinctRowSet& set, const std::string& bytes)
{
    return set.Insert(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<uint32_t>(bytes.size()));
}

} // namespace

TEST(ETDistinctRowSetTest, RowsOfTheSameBytesAreSeenOnce)
{
    DSI::MemoryManager manager(1 << 24, 100);
    ETDistinctRowSet set(&manager);
    struct Case
    {
        std::string m_bytes;
        Outcome m_outcome;
    };
    const Case cases[] = {
        {"", Outcome::NEW},
        {"", Outcome::SEEN},
        {std::string(1, '\0'), Outcome::NEW},
        {"abc", Outcome::NEW},
        {"abc ", Outcome::NEW},
        {"ABC", Outcome::NEW},
        {"abc", Outcome::SEEN},
        {std::string(9, 'x'), Outcome::NEW},
        {std::string(8, 'x'), Outcome::NEW},
        {std::string(9, 'x'), Outcome::SEEN},
        {std::string(70000, 'y'), Outcome::NEW}, // longer than a chunk
        {std::string(70000, 'y'), Outcome::SEEN},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.m_outcome, Insert(set, test.m_bytes)) << test.m_bytes.size();
    }
    // Enough rows to grow the table several times: each is found again.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 5000; ++i)
        {
            EXPECT_EQ((0 == pass) ? Outcome::NEW : Outcome::SEEN, Insert(set, "row " + std::to_string(i)));
        }
    }
    EXPECT_EQ(5008u, set.GetRowCount());
    set.Clear();
    EXPECT_EQ(0u, manager.GetUsed());
    EXPECT_EQ(Outcome::NEW, Insert(set, "abc"));
}

TEST(ETDistinctRowSetTest, RoomRefusedLeavesTheRowsSeenSoFar)
{
    // Room for the first slots and one chunk: growing past 512 rows is refused.
    DSI::MemoryManager manager(8192 + 65536 + 2 * DSI::MemoryManager::BUFFER_OVERHEAD + 100, 100);
    ETDistinctRowSet set(&manager);
    int added = 0;
    while (Outcome::NEW == Insert(set, "row " + std::to_string(added)))
    {
        ++added;
    }
    EXPECT_EQ(512, added);
    EXPECT_EQ(Outcome::REFUSED, Insert(set, "row " + std::to_string(added)));
    EXPECT_EQ(Outcome::SEEN, Insert(set, "row 0"));
    EXPECT_EQ(Outcome::SEEN, Insert(set, "row 511"));
    EXPECT_LE(manager.GetPeakUsed(), manager.GetLimit());

    DSI::MemoryManager none(100, 100);
    ETDistinctRowSet empty(&none);
    EXPECT_EQ(Outcome::REFUSED, Insert(empty, "row"));
}

// Grouping's rows: the compared bytes decide, the rest is kept; each row's
// payload starts zeroed, stays in place and is walked in the order the rows
// came; a row not seen is refused when adding is not allowed.
TEST(ETDistinctRowSetTest, RowsKeepTheirPayloadAndUncomparedBytes)
{
    DSI::MemoryManager manager(1 << 24, 100);
    ETDistinctRowSet set(&manager, 8);
    const auto insert = [&set](const std::string& bytes, uint32_t compared, unsigned char*& payload,
                               bool mayAdd) {
        return set.Insert(reinterpret_cast<const unsigned char*>(bytes.data()), compared,
                          static_cast<uint32_t>(bytes.size()), payload, mayAdd);
    };
    std::vector<unsigned char*> payloads;
    for (int i = 0; i < 3000; ++i)
    {
        unsigned char* payload = nullptr;
        ASSERT_EQ(Outcome::NEW, insert("key" + std::to_string(i) + "|kept" + std::to_string(i),
                                       static_cast<uint32_t>(3 + std::to_string(i).size()), payload, true));
        EXPECT_EQ(0, payload[0]);
        payload[0] = static_cast<unsigned char>(i % 251);
        payloads.push_back(payload);
    }
    unsigned char* payload = nullptr;
    // Other uncompared bytes: the same row, its payload in place.
    EXPECT_EQ(Outcome::SEEN, insert("key7|other", 4, payload, false));
    EXPECT_EQ(payloads[7], payload);
    EXPECT_EQ(7, payload[0]);
    EXPECT_EQ(Outcome::REFUSED, insert("key3000|x", 7, payload, false));
    EXPECT_EQ(nullptr, payload);
    EXPECT_LT(0u, set.GetHeldBytes());

    uint64_t cursor = 0;
    const unsigned char* bytes = nullptr;
    uint32_t length = 0;
    int row = 0;
    while (set.Next(cursor, bytes, length, payload))
    {
        const std::string expected = "key" + std::to_string(row) + "|kept" + std::to_string(row);
        ASSERT_EQ(expected, std::string(reinterpret_cast<const char*>(bytes), length));
        EXPECT_EQ(payloads[row], payload);
        ++row;
    }
    EXPECT_EQ(3000, row);
    set.Clear();
    EXPECT_EQ(0u, set.GetHeldBytes());
    cursor = 0;
    EXPECT_FALSE(set.Next(cursor, bytes, length, payload));
}

// A read-only store holds the limit (written to swap once, some blocks read
// back): the set takes its blocks and holds about as many rows as alone; the
// store writes each block at most once and reads its rows back.
TEST(ETDistinctRowSetTest, RefusedRoomComesFromTheDonorsReadOnlyRows)
{
    constexpr uint64_t LIMIT = 1 << 20;
    constexpr uint64_t BLOCK = 4096;
    const auto fill = [](ETDistinctRowSet& set) {
        int added = 0;
        while (Outcome::NEW == Insert(set, "row " + std::to_string(added) + std::string(40, 'x')))
        {
            ++added;
        }
        return added;
    };
    std::unique_ptr<DSI::MemoryManager> alone = SQLEngine::Test::MakeMemoryManager(LIMIT);
    ETDistinctRowSet aloneSet(alone.get());
    const int aloneRows = fill(aloneSet);

    std::unique_ptr<DSI::MemoryManager> manager = SQLEngine::Test::MakeMemoryManager(LIMIT);
    std::unique_ptr<DSI::DSIResultSetColumns> columns = SQLEngine::Test::MakeColumns({{-5, 0}});
    RowBlockStore donor(BLOCK, columns.get(), nullptr, 256, 1, new ETMSSwapAssistant(0, manager.get()),
                        manager.get());
    SQLEngine::Test::FillReadOnlyRows(donor, 2 * LIMIT / BLOCK);

    ETDistinctRowSet refused(manager.get());
    EXPECT_GT(aloneRows / 10, fill(refused));
    refused.Clear();
    ETDistinctRowSet set(manager.get());
    set.SetDonor(&donor);
    EXPECT_LE(aloneRows * 9 / 10, fill(set));
    EXPECT_LE(manager->GetPeakUsed(), LIMIT);
    EXPECT_LE(donor.GetSwapBytesWritten(), donor.GetBlockCount() * BLOCK);

    EXPECT_EQ(-1, SQLEngine::Test::FindChangedRow(donor, columns->GetColumn(0), 5));
}

} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
