// Scans a Cassandra table sends before its first row is read (a join asks
// both of its sides when it opens), against the plain test node.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/CODataEngine.h"
#include "CassandraODBC/DataEngine/COTable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/CassandraODBC/Live/DataEngineLiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

class ScanAheadLiveTest : public DataEngineLiveFixture
{
protected:
    // Rows (1, c, "vc") for c from 1 to 5, read in pages of two rows: an
    // answer sent ahead is a first page. Each test loads its own table:
    // tests run at once.
    void Load(const std::string& name)
    {
        m_name = name;
        ASSERT_NO_FATAL_FAILURE(Open({{"RowsPerPage", "2"}}));
        CassandraClient* client = m_connection->GetClient();
        const std::string table = std::string(KEYSPACE) + "." + m_name;
        ASSERT_EQ("", Run(client, "CREATE TABLE IF NOT EXISTS " + table + " (k int, c int, v text, PRIMARY KEY (k, c))"));
        ASSERT_EQ("", Run(client, "TRUNCATE " + table));
        for (int c = 1; c <= 5; ++c)
        {
            ASSERT_EQ("", Run(client, "INSERT INTO " + table + " (k, c, v) VALUES (1, " + std::to_string(c) +
                                          ", 'v" + std::to_string(c) + "')"));
        }
    }

    // The table, scanning its text column v.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> OpenLoaded()
    {
        Support::SharedPtr<SQLEngine::DSIExtResultSet> opened =
            static_cast<CODataEngine&>(*m_engine)
                .OpenTable(orvel_wstring(), orvel_wstring::FromUtf8(KEYSPACE), orvel_wstring::FromUtf8(m_name),
                           SQLEngine::TABLE_OPEN_READ_ONLY);
        if (!opened.IsNull())
        {
            opened->SetDataNeeded(2, true);
        }
        return opened;
    }

    std::string m_name;
};

TEST_F(ScanAheadLiveTest, AScanSentAheadAnswersAsTheScanSentAtTheFirstRead)
{
    // Pages of two rows: the answer sent ahead is a first page.
    ASSERT_NO_FATAL_FAILURE(Load("shapes_ahead"));
    const std::vector<std::string> all{"v1", "v2", "v3", "v4", "v5"};
    Support::SharedPtr<SQLEngine::DSIExtResultSet> opened = OpenLoaded();
    ASSERT_FALSE(opened.IsNull());
    COTable& scanned = static_cast<COTable&>(*opened);
    scanned.AddFilter("( \"c\" > 2 )");

    // The first scan (its text), asked for twice before the read.
    scanned.StartReading();
    scanned.StartReading();
    EXPECT_EQ((std::vector<std::string>{"v3", "v4", "v5"}), ScanText(scanned, {2}));
    // Asked for again while read to the end: the next read starts over.
    scanned.StartReading();
    scanned.Reset();
    EXPECT_EQ((std::vector<std::string>{"v3", "v4", "v5"}), ScanText(scanned, {2}));
    // The statement sent again, then a reset before the read keeps it.
    scanned.CloseCursor();
    scanned.StartReading();
    scanned.Reset();
    EXPECT_EQ((std::vector<std::string>{"v3", "v4", "v5"}), ScanText(scanned, {2}));
    // An answer not read goes with the closed cursor or the cleared filter.
    scanned.CloseCursor();
    scanned.StartReading();
    scanned.CloseCursor();
    EXPECT_EQ((std::vector<std::string>{"v3", "v4", "v5"}), ScanText(scanned, {2}));
    scanned.CloseCursor();
    scanned.StartReading();
    scanned.ClearFilter();
    scanned.AddFilter("( \"c\" < 3 )");
    EXPECT_EQ((std::vector<std::string>{"v1", "v2"}), ScanText(scanned, {2}));
    scanned.CloseCursor();
    scanned.ClearFilter();
    scanned.StartReading();
    EXPECT_EQ(all, ScanText(scanned, {2}));
    // A table that gave its clause to a count is not scanned.
    scanned.CloseCursor();
    scanned.ClearFilter();
    scanned.TakeCountText();
    scanned.StartReading();
    EXPECT_THROW(scanned.Move(DSI::DIRECTION_NEXT, 0), SQLEngine::SEInvalidOperationException);
}

TEST_F(ScanAheadLiveTest, ConcurrentScansOfOneConnectionEachAnswerTheirOwnRows)
{
    // Both scans wait on the node at once (the client's threads finish
    // them), then are read in turns, page after page.
    ASSERT_NO_FATAL_FAILURE(Load("shapes_ahead_both"));
    Support::SharedPtr<SQLEngine::DSIExtResultSet> first = OpenLoaded();
    Support::SharedPtr<SQLEngine::DSIExtResultSet> second = OpenLoaded();
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    static_cast<COTable&>(*first).AddFilter("( \"c\" > 1 )");
    static_cast<COTable&>(*second).AddFilter("( \"c\" < 5 )");
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        first->StartReading();
        second->StartReading();
        std::vector<std::string> firstRows;
        std::vector<std::string> secondRows;
        for (bool more = true; more;)
        {
            more = false;
            for (auto* side : {&first, &second})
            {
                std::vector<std::string> row;
                if ((*side)->Move(DSI::DIRECTION_NEXT, 0))
                {
                    Support::AutoPtr<Support::SqlData> data = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
                        (*side)->GetSelectColumns()->GetColumn(2)->GetMetadata());
                    (*side)->RetrieveData(2, data.Get(), 0, -1);
                    (side == &first ? firstRows : secondRows)
                        .push_back(orvel_wstring::FromCharData(*data).ToUtf8String());
                    more = true;
                }
            }
        }
        EXPECT_EQ((std::vector<std::string>{"v2", "v3", "v4", "v5"}), firstRows);
        EXPECT_EQ((std::vector<std::string>{"v1", "v2", "v3", "v4"}), secondRows);
        first->CloseCursor();
        second->CloseCursor();
    }
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
