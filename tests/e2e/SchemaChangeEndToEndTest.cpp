// Tables dropped and made again under the same name through unixODBC, on the
// plain test node, while other connections make and drop other tables of the
// same keyspace: the next statement finds the new table at once, on a new
// connection (whose session reads the schema afresh) and on the connection
// that made it.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "schemachange_e2e";

class SchemaChangeEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    SchemaChangeEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}
};

// Another client that drops and makes its own table again until stopped.
class ChurningConnection : public CqlConnection
{
public:
    void Churn(const std::string& table, const std::atomic<bool>& stop, std::atomic<int>& changes)
    {
        while (!stop.load())
        {
            for (const std::string& text : {"DROP TABLE IF EXISTS " + table,
                                            "CREATE TABLE " + table + " (k int PRIMARY KEY, v text)"})
            {
                SQLFreeStmt(m_statement, SQL_CLOSE);
                if (SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS)))
                {
                    ++changes;
                }
            }
        }
    }
};

// The other clients' threads, stopped and joined however the test ends.
class Churners
{
public:
    explicit Churners(const std::vector<std::string>& tables)
    {
        for (const std::string& table : tables)
        {
            m_connections.emplace_back(new ChurningConnection());
            if (m_connections.back()->IsOpen())
            {
                m_threads.emplace_back(&ChurningConnection::Churn, m_connections.back().get(), table,
                                       std::cref(m_stop), std::ref(m_changes));
            }
        }
    }
    ~Churners()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
        {
            thread.join();
        }
    }
    Churners(const Churners&) = delete;
    Churners& operator=(const Churners&) = delete;

    bool AreRunning() const { return m_threads.size() == m_connections.size(); }
    int GetChanges() const { return m_changes.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_changes{0};
    std::vector<std::unique_ptr<ChurningConnection>> m_connections;
    std::vector<std::thread> m_threads;
};

TEST_F(SchemaChangeEndToEndTest, TableMadeAgainIsFoundAtOnceWhileOthersChangeTheKeyspace)
{
    constexpr int ROUNDS = 4;
    Churners churners({Table("churned0"), Table("churned1")});
    ASSERT_TRUE(churners.AreRunning());
    const std::string table = Table("made_again");
    for (int round = 0; (round < ROUNDS) && !HasFailure(); ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // Made in CQL, read by a new connection in SQL.
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        ASSERT_NO_FATAL_FAILURE(CreateTable("made_again", "(k int PRIMARY KEY)"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k) VALUES (1)"));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        EXPECT_EQ((TextRows{{"1"}}), Query("SELECT COUNT(*) FROM " + table));
        // Dropped and made in SQL, read by the same connection.
        ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE " + table));
        ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + table + " (k INTEGER PRIMARY KEY, n INTEGER)"));
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, n) VALUES (1, 2)"));
        EXPECT_EQ((TextRows{{"2"}}), Query("SELECT n FROM " + table + " WHERE k = 1"));
    }
    EXPECT_LT(0, churners.GetChanges());
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
