// Parameter arrays of SQL writes through unixODBC and the driver library,
// cut at each of their sets in turn by a relay to the plain node that fails
// one chosen request (a read time-out, Unavailable, a server error, a write
// time-out after the node applied it): whatever ends the call, when rows
// were written before, its records say which ("Rows 1 to N of the statement
// were written", or "may have been"), SQL_DIAG_ROW_COUNT counts them, and
// Cassandra holds exactly those (read back through the plain node).
#include <algorithm>
#include <chrono>
#include <cctype>
#include <functional>
#include <thread>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/FaultingRelay.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

constexpr SQLULEN SETS = 10;

// What one SQLExecute of the array reported.
struct CutOutcome
{
    SQLRETURN m_result = SQL_ERROR;
    std::vector<SQLUSMALLINT> m_statuses;
    std::string m_diagnostics;
    SQLLEN m_headerRowCount = -2;
};

class CutArrayEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    CutArrayEndToEndTest() : KeyspaceEndToEndTest("cut_array_e2e") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(KeyspaceEndToEndTest::SetUp());
        const std::string endpoint = PlainNodeEndpoint();
        const size_t colon = endpoint.rfind(':');
        m_relay.reset(new FaultingRelay(endpoint.substr(0, colon), std::stoi(endpoint.substr(colon + 1))));
        m_table = TestTableName();
        ASSERT_NO_FATAL_FAILURE(CreateTable(m_table, "(id int PRIMARY KEY, n counter)"));
        // Every row exists, so that the UPDATE finds it.
        for (SQLULEN id = 1; id <= SETS; ++id)
        {
            ASSERT_NO_FATAL_FAILURE(
                Run("UPDATE " + Table(m_table) + " SET n = n + 1 WHERE id = " + std::to_string(id)));
        }
    }

    // The counters by id, read through the plain node.
    std::vector<long long> Counters()
    {
        std::vector<long long> counters(SETS + 1, 0);
        const SQLRETURN result = ExecDirect("SELECT id, n FROM " + Table(m_table));
        EXPECT_TRUE(SQL_SUCCEEDED(result)) << StatementDiagnostics();
        for (const std::vector<std::string>& row : FetchText())
        {
            counters[std::stoul(row[0])] = std::stoll(row[1]);
        }
        return counters;
    }

    // The array UPDATE ... SET n = n + 1 WHERE id = ? over ids 1 to SETS,
    // on a QueryMode 0 connection through the relay.
    // During the execution, stop(statement) runs on another thread;
    // timeout: the statement's query time-out.
    CutOutcome IncrementThroughRelay(const std::function<void(SQLHSTMT)>& stop = nullptr, SQLULEN timeout = 0)
    {
        CutOutcome outcome;
        SQLHDBC connection = SQL_NULL_HDBC;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        const std::string keys = "DRIVER={OrvelCassandra};Host=127.0.0.1;Port=" + std::to_string(m_relay->Port()) +
                                 ";QueryMode=0;DefaultKeyspace=" + m_keyspace + ";";
        const SQLRETURN connected = SQLDriverConnect(connection, nullptr, (SQLCHAR*)keys.c_str(), SQL_NTS, nullptr, 0,
                                                     nullptr, SQL_DRIVER_NOPROMPT);
        EXPECT_TRUE(SQL_SUCCEEDED(connected)) << Diagnostics(SQL_HANDLE_DBC, connection);
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        std::vector<SQLINTEGER> ids(SETS);
        for (SQLULEN set = 0; set < SETS; ++set)
        {
            ids[set] = static_cast<SQLINTEGER>(set + 1);
        }
        outcome.m_statuses.assign(SETS, 99);
        SQLULEN processed = 0;
        SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SETS), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_PARAM_STATUS_PTR, outcome.m_statuses.data(), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
        const std::string text = "UPDATE " + m_table + " SET n = n + 1 WHERE id = ?";
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(statement, (SQLCHAR*)text.c_str(), SQL_NTS))
            << Diagnostics(SQL_HANDLE_STMT, statement);
        SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, ids.data(), 0, nullptr);
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);
        std::thread stopper;
        if (stop)
        {
            stopper = std::thread([&stop, statement] { stop(statement); });
        }
        outcome.m_result = SQLExecute(statement);
        if (stopper.joinable())
        {
            stopper.join();
        }
        outcome.m_diagnostics = Diagnostics(SQL_HANDLE_STMT, statement);
        SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_ROW_COUNT, &outcome.m_headerRowCount, 0, nullptr);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        return outcome;
    }

    std::unique_ptr<FaultingRelay> m_relay;
    std::string m_table;
};

// The statement reads each set's row, then writes the sets' increments in
// one batch when the array ends (or when a set fails, for the sets before
// it). Cut at each set's read with each failure, or held there until a
// cancel or the query time-out ends the call, and at the batch after the
// node applied it: the first record says which rows were written, or may
// have been, whenever any were; SQL_DIAG_ROW_COUNT and the statuses count
// those written, and the counters hold exactly them.
TEST_F(CutArrayEndToEndTest, AnArrayCutAtAnySetSaysWhichRowsWereWritten)
{
    struct Failure
    {
        const char* m_name;
        FaultingRelay::Failure m_failure;
        // Made on another thread while the read is held.
        std::function<void(SQLHSTMT)> m_stop;
        SQLULEN m_timeout;
        const char* m_state;
    };
    const auto cancel = [this](SQLHSTMT statement) {
        while (!m_relay->IsHolding())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        SQLCancel(statement);
    };
    const Failure failures[] = {
        {"read time-out", FaultingRelay::Failure::READ_TIMEOUT, nullptr, 0, "HYT00"},
        {"Unavailable", FaultingRelay::Failure::UNAVAILABLE, nullptr, 0, "HY000"},
        {"server error", FaultingRelay::Failure::SERVER_ERROR, nullptr, 0, "HY000"},
        {"cancel", FaultingRelay::Failure::HELD, cancel, 0, "HY008"},
        {"query time-out", FaultingRelay::Failure::HELD, nullptr, 1, "HYT00"},
    };
    std::string table = m_table;
    std::transform(table.begin(), table.end(), table.begin(), [](unsigned char c) { return std::tolower(c); });
    // Each set's read: a prepared lookup by the key (EXECUTE), or a QUERY of its text.
    const std::string read = "SELECT \"id\", \"n\" FROM \"" + m_keyspace + "\".\"" + table + "\"";
    const std::regex written("Rows 1 to ([0-9]+) of the statement were written");
    for (const Failure& failure : failures)
    {
        // A held read takes a second or more: a few sets.
        const std::vector<int> cuts = (FaultingRelay::Failure::HELD == failure.m_failure)
                                          ? std::vector<int>{2, 10}
                                          : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        for (const int cutAt : cuts)
        {
            const std::string label = std::string(failure.m_name) + " at set " + std::to_string(cutAt);
            const std::vector<long long> before = Counters();
            m_relay->CutAt(cutAt, failure.m_failure,
                           [&read](uint8_t opcode, const std::string& text) {
                               return ((0x07 == opcode) || (0x0A == opcode)) && (0 == text.rfind(read, 0));
                           });
            const CutOutcome outcome = IncrementThroughRelay(failure.m_stop, failure.m_timeout);
            const std::vector<long long> after = Counters();
            // The sets before the cut are written, or (after a cancel or
            // the time-out, which send nothing more) none of them.
            const bool isStop = FaultingRelay::Failure::HELD == failure.m_failure;
            long long changed = 0;
            for (SQLULEN id = 1; id <= SETS; ++id)
            {
                changed += after[id] - before[id];
            }
            for (SQLULEN id = 1; id <= SETS; ++id)
            {
                const bool isWritten = (static_cast<int>(id) < cutAt) && (!isStop || (0 != changed));
                EXPECT_EQ(isWritten ? 1 : 0, after[id] - before[id]) << label << ", id " << id;
            }
            EXPECT_EQ(SQL_ERROR, outcome.m_result) << label;
            EXPECT_EQ(0u, outcome.m_diagnostics.rfind(std::string(failure.m_state) + ":", 0))
                << label << "\n" << outcome.m_diagnostics;
            EXPECT_EQ(changed, static_cast<long long>(outcome.m_headerRowCount)) << label << "\n" << outcome.m_diagnostics;
            EXPECT_EQ(changed, std::count(outcome.m_statuses.begin(), outcome.m_statuses.end(), SQL_PARAM_SUCCESS))
                << label;
            std::smatch match;
            const std::string first = outcome.m_diagnostics.substr(0, outcome.m_diagnostics.find('\n'));
            if (0 == changed)
            {
                EXPECT_FALSE(std::regex_search(outcome.m_diagnostics, written)) << label << "\n" << outcome.m_diagnostics;
            }
            else if (std::regex_search(first, match, written))
            {
                EXPECT_EQ(std::to_string(changed), match[1].str()) << label << "\n" << outcome.m_diagnostics;
            }
            else
            {
                ADD_FAILURE() << label << ": no record says which rows were written\n" << outcome.m_diagnostics;
            }
        }
    }
    // The batch applied, then answered as a write time-out: the rows may
    // have been written, and are not counted.
    const std::vector<long long> before = Counters();
    m_relay->CutAt(1, FaultingRelay::Failure::WRITE_TIMEOUT,
                   [](uint8_t opcode, const std::string&) { return 0x0D == opcode; });
    const CutOutcome outcome = IncrementThroughRelay();
    const std::vector<long long> after = Counters();
    for (SQLULEN id = 1; id <= SETS; ++id)
    {
        EXPECT_EQ(1, after[id] - before[id]) << "id " << id;
    }
    EXPECT_EQ(SQL_ERROR, outcome.m_result);
    EXPECT_EQ(0, outcome.m_headerRowCount) << outcome.m_diagnostics;
    EXPECT_NE(std::string::npos, outcome.m_diagnostics.find("may have been")) << outcome.m_diagnostics;
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
