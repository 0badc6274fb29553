// Writes through unixODBC whose coordinator applied them but could not hear
// from a paused replica: at LOCAL_QUORUM the coordinator times out (and a
// re-send to it is refused as Unavailable once the replica is taken for
// down). Each failure must say the rows may have been written, naming them,
// never that they were not written or that Cassandra refused them: the
// rows are read back at ALL once the node runs again. Every write path:
// SQL writes, a parameter array, CQL in QueryMode 1 (a counter update too)
// and CQL fall-back in QueryMode 2 (an SQL UPDATE reads its row first, at
// LOCAL_QUORUM too, and so never gets to write). Fails, never skips,
// without the cluster.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/Cluster/ClusterEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "write_outcome";

// One write on a connection of its own: a warm-up before the pause (so that
// nothing but the write itself waits), then the write while the node is paused.
struct Writer
{
    std::string m_label;
    std::string m_keys;    // QueryMode and the like
    std::string m_warmUp;  // succeeds before the pause
    std::string m_write;   // runs while the node is paused
    std::vector<SQLINTEGER> m_arrayKeys = {}; // a parameter array of INSERT (k, v) when not empty
    // Seconds into the pause: the failure detector then soon takes the node
    // for down, and the coordinator refuses the re-send of the write it
    // timed out as Unavailable.
    int m_delaySeconds = 0;

    SQLHDBC m_connection = SQL_NULL_HANDLE;
    SQLHSTMT m_statement = SQL_NULL_HANDLE;
    SQLRETURN m_result = SQL_SUCCESS;
    std::string m_diagnostics = {};

    SQLRETURN Execute(const std::string& text)
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        if (m_arrayKeys.empty() || (text != m_write))
        {
            SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            return SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS);
        }
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)m_arrayKeys.size(), 0);
        for (SQLUSMALLINT parameter = 1; parameter <= 2; ++parameter)
        {
            SQLBindParameter(m_statement, parameter, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                             m_arrayKeys.data(), 0, nullptr);
        }
        return SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS);
    }
};

class ClusterWriteOutcomeEndToEndTest : public ClusterEndToEndTest
{
protected:
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetUpTables(
            KEYSPACE, {{"rows", "(k int PRIMARY KEY, v int)"}, {"counted", "(k int PRIMARY KEY, n counter)"}}));
        Disconnect();
    }

    void TearDown() override
    {
        for (Writer& writer : m_writers)
        {
            if (SQL_NULL_HANDLE != writer.m_statement)
            {
                SQLFreeHandle(SQL_HANDLE_STMT, writer.m_statement);
            }
            if (SQL_NULL_HANDLE != writer.m_connection)
            {
                SQLDisconnect(writer.m_connection);
                SQLFreeHandle(SQL_HANDLE_DBC, writer.m_connection);
            }
        }
        if (!m_names.empty() && m_isPaused)
        {
            EXPECT_EQ(0, ControlNode("resume", m_names[1]));
        }
        DriverEndToEndTest::TearDown();
    }

    std::vector<Writer> m_writers;
    bool m_isPaused = false;
};

TEST_F(ClusterWriteOutcomeEndToEndTest, AWriteItsCoordinatorAppliedIsNeverReportedNotWritten)
{
    const std::string rows = std::string(KEYSPACE) + ".rows";
    const std::string counted = std::string(KEYSPACE) + ".counted";
    const auto insert = [&rows](int key, const std::string& tail = std::string()) {
        return "INSERT INTO " + rows + " (k, v) VALUES (" + std::to_string(key) + ", 1)" + tail;
    };
    const auto increment = [&counted](int key) {
        return "UPDATE " + counted + " SET n = n + 1 WHERE k = " + std::to_string(key);
    };
    m_writers = {
        {"SQL INSERT", "QueryMode=0;", insert(101), insert(1)},
        {"CQL INSERT", "QueryMode=1;", insert(102), insert(2)},
        {"CQL fall-back INSERT", "QueryMode=2;", insert(103, " USING TTL 86400"), insert(3, " USING TTL 86400")},
        {"SQL parameter array", "QueryMode=0;", insert(104), "INSERT INTO " + rows + " (k, v) VALUES (?, ?)",
         {11, 12, 13}},
        {"SQL INSERT later", "QueryMode=0;", insert(105), insert(5), {}, 8},
        {"CQL INSERT later", "QueryMode=1;", insert(106), insert(6), {}, 8},
        {"CQL counter UPDATE", "QueryMode=1;", increment(102), increment(2)},
    };
    // Every request to the first node, which coordinates them; its replica
    // in dc1 is the second node, paused; LOCAL_QUORUM needs both.
    const std::string keys = "DSN=" + std::string(SQL_DSN) + ";" + m_hosts + "WhitelistFilteringHosts=" +
                             m_addresses[0] + ";TunableConsistency=6;";
    for (Writer& writer : m_writers)
    {
        SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &writer.m_connection);
        const std::string text = keys + writer.m_keys;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(writer.m_connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS,
                                                   nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            << writer.m_label << ": " << Diagnostics(SQL_HANDLE_DBC, writer.m_connection);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, writer.m_connection, &writer.m_statement)));
        ASSERT_TRUE(SQL_SUCCEEDED(writer.Execute(writer.m_warmUp)))
            << writer.m_label << ": " << Diagnostics(SQL_HANDLE_STMT, writer.m_statement);
    }

    ASSERT_EQ(0, ControlNode("pause", m_names[1])) << m_names[1];
    m_isPaused = true;
    std::vector<std::thread> threads;
    for (Writer& writer : m_writers)
    {
        threads.emplace_back([&writer] {
            std::this_thread::sleep_for(std::chrono::seconds(writer.m_delaySeconds));
            writer.m_result = writer.Execute(writer.m_write);
            writer.m_diagnostics = Diagnostics(SQL_HANDLE_STMT, writer.m_statement);
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    ASSERT_EQ(0, ControlNode("resume", m_names[1])) << m_names[1];
    m_isPaused = false;

    size_t failed = 0;
    for (const Writer& writer : m_writers)
    {
        SCOPED_TRACE(writer.m_label);
        if (SQL_SUCCEEDED(writer.m_result))
        {
            continue;
        }
        ++failed;
        std::cout << writer.m_label << ": " << writer.m_diagnostics << std::endl;
        // The coordinator applied it: said so, in a state that tells no
        // application to send it again as a refusal or a time-out would.
        EXPECT_EQ("HY000", writer.m_diagnostics.substr(0, 5)) << writer.m_diagnostics;
        EXPECT_NE(std::string::npos, writer.m_diagnostics.find("may have been")) << writer.m_diagnostics;
        EXPECT_EQ(std::string::npos, writer.m_diagnostics.find("not written")) << writer.m_diagnostics;
        EXPECT_EQ(std::string::npos, writer.m_diagnostics.find("refused")) << writer.m_diagnostics;
        if (!writer.m_arrayKeys.empty())
        {
            EXPECT_NE(std::string::npos, writer.m_diagnostics.find("Rows 1 to 3")) << writer.m_diagnostics;
        }
    }
    EXPECT_LT(0u, failed) << "no write waited on the paused node";

    // Read at ALL once the paused node answers again: the coordinator wrote
    // every row, reported or not.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, m_hosts + "TunableConsistency=5;"));
    TextRows stored;
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        if (SQL_SUCCEEDED(ExecDirect("SELECT k FROM " + rows)))
        {
            stored = Sorted(FetchText());
            break;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    SQLFreeStmt(m_statement, SQL_CLOSE);
    const TextRows expected = {{"1"},  {"101"}, {"102"}, {"103"}, {"104"}, {"105"}, {"106"},
                               {"11"}, {"12"},  {"13"},  {"2"},   {"3"},   {"5"},   {"6"}};
    EXPECT_EQ(expected, stored);
    // The counter's leader replica may be the paused node (it applies the
    // update when it runs again, or never): counted at most once when it
    // failed, once when it succeeded.
    const TextRows counters = Sorted(Query("SELECT k, n FROM " + counted));
    const bool isCounterWritten = SQL_SUCCEEDED(m_writers.back().m_result);
    EXPECT_TRUE((counters == TextRows{{"102", "1"}, {"2", "1"}}) ||
                (!isCounterWritten && (counters == TextRows{{"102", "1"}})))
        << counters.size() << " counters";
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
