// SQL writes through unixODBC and the driver library whose rows must be in
// the table exactly as reported: parameter arrays bound column-wise and
// row-wise, INSERT ... SELECT, and collection virtual tables, from a few rows
// to more than Cassandra takes in one batch; read back in CQL mode.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "h2a_written_e2e";

// Rows of a table (k text, c int, v text, PRIMARY KEY (k, c)).
struct Rows
{
    std::vector<std::string> m_keys;
    std::vector<SQLINTEGER> m_clusterings;
    std::vector<std::string> m_values;

    void Add(const std::string& key, SQLINTEGER clustering, const std::string& value)
    {
        m_keys.push_back(key);
        m_clusterings.push_back(clustering);
        m_values.push_back(value);
    }
    size_t Size() const { return m_keys.size(); }
};

// count rows over partitions of perPartition rows, each value valueSize
// characters.
Rows MakeRows(size_t count, size_t valueSize, size_t perPartition)
{
    Rows rows;
    for (size_t i = 0; i < count; ++i)
    {
        std::string value = std::to_string(i);
        value.insert(0, (valueSize > value.size()) ? valueSize - value.size() : 0, 'v');
        rows.Add("p" + std::to_string(i / perPartition), static_cast<SQLINTEGER>(i % perPartition), value);
    }
    return rows;
}

// What one SQLExecute of a parameter array reported.
struct ArrayOutcome
{
    SQLRETURN m_result = SQL_ERROR;
    std::vector<SQLUSMALLINT> m_statuses;
    SQLULEN m_processed = 0;
    std::string m_diagnostics;
    // The header's SQL_DIAG_ROW_COUNT; after a successful execution,
    // SQLRowCount's return code, count and diagnostics.
    SQLLEN m_headerRowCount = -2;
    SQLRETURN m_rowCountResult = SQL_ERROR;
    SQLLEN m_rowCount = -2;
    std::string m_rowCountDiagnostics;
    // SQLCancel was called on the statement during SQLExecute.
    bool m_isCancelIssued = false;
};

// A CQL mode connection of its own, open before the statement it watches
// runs, so that it reads the table at once when asked.
class TableWatcher : public CqlConnection
{
public:
    // The k of every row the query returns; "failed" alone when it fails.
    std::set<std::string> Keys(const std::string& query)
    {
        std::set<std::string> keys;
        SQLFreeStmt(m_statement, SQL_CLOSE);
        if (!SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)query.c_str(), SQL_NTS)))
        {
            return {"failed"};
        }
        SQLRETURN result;
        while (SQL_SUCCEEDED(result = SQLFetch(m_statement)))
        {
            char key[64] = {};
            SQLLEN length = 0;
            SQLGetData(m_statement, 1, SQL_C_CHAR, key, sizeof(key), &length);
            keys.insert(key);
        }
        return (SQL_NO_DATA == result) ? keys : std::set<std::string>{"failed"};
    }
};

class WrittenRowsEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    WrittenRowsEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    void ConnectSql() { Connect(SQL_DSN, "QueryMode=0;" + m_sqlKeys); }

    // A fresh (k text, c int, v text) table, made in CQL mode: keyed by k
    // alone, or by k and c.
    std::string MakeRowTable(const std::string& name, bool isKeyedByRow)
    {
        EXPECT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        EXPECT_NO_FATAL_FAILURE(CreateTable(name, isKeyedByRow ? "(k text PRIMARY KEY, c int, v text)"
                                                                : "(k text, c int, v text, PRIMARY KEY (k, c))"));
        return Table(name);
    }

    // INSERT INTO table (k, c, v) VALUES (?, ?, ?) for every row as one
    // parameter array, bound column-wise or row-wise, in SQL mode; alongside
    // runs with the statement on a thread of its own during SQLExecute,
    // onReturn as soon as SQLExecute returns; queryTimeout is the statement's
    // SQL_ATTR_QUERY_TIMEOUT.
    ArrayOutcome InsertArray(const std::string& table, const Rows& rows, bool isRowWise,
                             const std::function<void(SQLHSTMT)>& alongside = nullptr,
                             const std::function<void()>& onReturn = nullptr, SQLULEN queryTimeout = 0)
    {
        ArrayOutcome outcome;
        EXPECT_NO_FATAL_FAILURE(ConnectSql());
        const SQLULEN count = rows.Size();
        size_t keyWidth = 1;
        size_t valueWidth = 1;
        for (size_t i = 0; i < count; ++i)
        {
            keyWidth = std::max(keyWidth, rows.m_keys[i].size() + 1);
            valueWidth = std::max(valueWidth, rows.m_values[i].size() + 1);
        }
        // Row-wise: one record per row (key, its length, clustering, value,
        // its length), every field aligned; column-wise: the same fields as
        // arrays, one after another.
        const auto aligned = [](size_t size) { return (size + 7) / 8 * 8; };
        const size_t keyOffset = 0;
        const size_t keyLengthOffset = aligned(keyWidth);
        const size_t clusteringOffset = keyLengthOffset + sizeof(SQLLEN);
        const size_t valueOffset = clusteringOffset + 8;
        const size_t valueLengthOffset = valueOffset + aligned(valueWidth);
        const size_t recordSize = valueLengthOffset + sizeof(SQLLEN);
        std::vector<char> buffer(recordSize * count + 8);
        const auto field = [&](size_t offset, size_t width, size_t row) -> char* {
            return isRowWise ? &buffer[row * recordSize + offset] : &buffer[offset * count + row * width];
        };
        for (size_t row = 0; row < count; ++row)
        {
            memcpy(field(keyOffset, aligned(keyWidth), row), rows.m_keys[row].c_str(), rows.m_keys[row].size() + 1);
            const SQLLEN keyLength = static_cast<SQLLEN>(rows.m_keys[row].size());
            memcpy(field(keyLengthOffset, sizeof(SQLLEN), row), &keyLength, sizeof(keyLength));
            const SQLBIGINT clustering = rows.m_clusterings[row];
            memcpy(field(clusteringOffset, 8, row), &clustering, sizeof(clustering));
            memcpy(field(valueOffset, aligned(valueWidth), row), rows.m_values[row].c_str(),
                   rows.m_values[row].size() + 1);
            const SQLLEN valueLength = static_cast<SQLLEN>(rows.m_values[row].size());
            memcpy(field(valueLengthOffset, sizeof(SQLLEN), row), &valueLength, sizeof(valueLength));
        }
        outcome.m_statuses.assign(count, 0xFFFF);
        const std::string insert = "INSERT INTO " + table + " (k, c, v) VALUES (?, ?, ?)";
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_BIND_TYPE,
                                              (SQLPOINTER)(isRowWise ? recordSize : SQL_PARAM_BIND_BY_COLUMN), 0));
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)count, 0));
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, outcome.m_statuses.data(), 0));
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &outcome.m_processed, 0));
        const SQLLEN keyStride = static_cast<SQLLEN>(aligned(keyWidth));
        const SQLLEN valueStride = static_cast<SQLLEN>(aligned(valueWidth));
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, keyWidth, 0,
                                                field(keyOffset, aligned(keyWidth), 0), keyStride,
                                                (SQLLEN*)field(keyLengthOffset, sizeof(SQLLEN), 0)));
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0,
                                                field(clusteringOffset, 8, 0), 0, nullptr));
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, valueWidth,
                                                0, field(valueOffset, aligned(valueWidth), 0), valueStride,
                                                (SQLLEN*)field(valueLengthOffset, sizeof(SQLLEN), 0)));
        EXPECT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)queryTimeout, 0));
        std::thread other;
        if (alongside)
        {
            other = std::thread(alongside, m_statement);
        }
        outcome.m_result = SQLExecute(m_statement);
        if (onReturn)
        {
            onReturn();
        }
        if (other.joinable())
        {
            other.join();
        }
        outcome.m_diagnostics = StatementDiagnostics();
        SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 0, SQL_DIAG_ROW_COUNT, &outcome.m_headerRowCount, 0,
                        nullptr);
        if (SQL_SUCCEEDED(outcome.m_result))
        {
            outcome.m_rowCountResult = SQLRowCount(m_statement, &outcome.m_rowCount);
            outcome.m_rowCountDiagnostics = StatementDiagnostics();
        }
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)0, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
        return outcome;
    }

    // Every (k, c, v) of the table as CQL mode reads it.
    std::set<std::vector<std::string>> ReadRows(const std::string& table)
    {
        EXPECT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        const TextRows rows = Query("SELECT k, c, v FROM " + table);
        return std::set<std::vector<std::string>>(rows.begin(), rows.end());
    }

    // Keys added to the SQL mode connection string.
    std::string m_sqlKeys;

    // The rows reported written are exactly the table's but for rows the
    // diagnostics say may have been partly written: statuses, the processed
    // count, the row count and the return code agree with it. The call
    // fails whenever a set was not written.
    void ExpectWrittenAsReported(const std::string& table, const Rows& rows, const ArrayOutcome& outcome,
                                 const std::string& label)
    {
        std::set<std::vector<std::string>> open;
        const std::regex partly("Rows ([0-9]+) to ([0-9]+) of the statement may have been partly written");
        for (std::sregex_iterator match(outcome.m_diagnostics.begin(), outcome.m_diagnostics.end(), partly), end;
             match != end; ++match)
        {
            for (size_t row = std::stoul((*match)[1]); (row <= std::stoul((*match)[2])) && (row <= rows.Size());
                 ++row)
            {
                open.insert({rows.m_keys[row - 1], std::to_string(rows.m_clusterings[row - 1]),
                             rows.m_values[row - 1]});
            }
        }
        std::set<std::vector<std::string>> reported;
        size_t used = 0;
        for (size_t i = 0; i < rows.Size(); ++i)
        {
            const SQLUSMALLINT status = outcome.m_statuses[i];
            EXPECT_TRUE((SQL_PARAM_SUCCESS == status) || (SQL_PARAM_ERROR == status) ||
                        (SQL_PARAM_DIAG_UNAVAILABLE == status) || (SQL_PARAM_UNUSED == status))
                << label << " set " << i + 1 << " status " << status;
            if (SQL_PARAM_UNUSED != status)
            {
                EXPECT_EQ(i, used) << label << ": set " << i + 1 << " processed after an unused one";
                ++used;
            }
            if (SQL_PARAM_SUCCESS == status)
            {
                reported.insert({rows.m_keys[i], std::to_string(rows.m_clusterings[i]), rows.m_values[i]});
            }
        }
        EXPECT_EQ(used, outcome.m_processed) << label;
        const SQLLEN expected = static_cast<SQLLEN>(reported.size());
        EXPECT_EQ(expected, outcome.m_headerRowCount) << label << "\n" << outcome.m_diagnostics;
        if (reported.size() < rows.Size())
        {
            EXPECT_EQ(SQL_ERROR, outcome.m_result) << label << "\n" << outcome.m_diagnostics;
        }
        else
        {
            EXPECT_TRUE(SQL_SUCCEEDED(outcome.m_result)) << label << "\n" << outcome.m_diagnostics;
            // A SQLCancel that returns once SQLExecute has returned takes
            // unixODBC's own state back to "prepared", and unixODBC then
            // refuses SQLRowCount itself, without asking the driver.
            const bool isRefusedByDriverManager =
                outcome.m_isCancelIssued && (SQL_ERROR == outcome.m_rowCountResult) &&
                (0 == outcome.m_rowCountDiagnostics.find("HY010:[unixODBC][Driver Manager]"));
            if (!isRefusedByDriverManager)
            {
                EXPECT_EQ(SQL_SUCCESS, outcome.m_rowCountResult) << label << "\n"
                                                                 << outcome.m_rowCountDiagnostics;
                EXPECT_EQ(expected, outcome.m_rowCount) << label << "\n" << outcome.m_diagnostics;
            }
        }
        std::set<std::vector<std::string>> written = ReadRows(table);
        for (const std::vector<std::string>& row : reported)
        {
            EXPECT_EQ(1u, written.erase(row)) << label << ": " << row[0] << " " << row[1]
                                              << " reported written is not in the table";
        }
        for (const std::vector<std::string>& row : written)
        {
            EXPECT_EQ(1u, open.count(row)) << label << ": " << row[0] << " " << row[1]
                                           << " is in the table, reported not written\n"
                                           << outcome.m_diagnostics;
        }
    }
};

TEST_F(WrittenRowsEndToEndTest, ParameterArraysOfAnySizeAreWrittenWhole)
{
    // Narrow rows up to 100,000 and wide ones, each far beyond one batch:
    // a partition per row (what Cassandra counts most of) or 100 rows per
    // partition.
    struct SizeCase
    {
        size_t m_rows;
        size_t m_valueSize;
        size_t m_perPartition;
        bool m_isRowWise;
    };
    const SizeCase cases[] = {
        {700, 0, 1, false},    {1000, 0, 1, true},       {10000, 8, 1, false}, {100000, 0, 1, true},
        {1000, 200, 1, true}, {2000, 2000, 100, false}, {300, 60000, 1, true},
    };
    for (const SizeCase& size : cases)
    {
        const std::string label = std::to_string(size.m_rows) + " rows of " + std::to_string(size.m_valueSize) +
                                  (size.m_isRowWise ? " bytes, row-wise" : " bytes, column-wise");
        const std::string table = MakeRowTable("sizes", 1 == size.m_perPartition);
        const Rows rows = MakeRows(size.m_rows, size.m_valueSize, size.m_perPartition);
        const ArrayOutcome outcome = InsertArray(table, rows, size.m_isRowWise);
        EXPECT_EQ(SQL_SUCCESS, outcome.m_result) << label << "\n" << outcome.m_diagnostics;
        EXPECT_EQ(size.m_rows, static_cast<size_t>(std::count(outcome.m_statuses.begin(), outcome.m_statuses.end(),
                                                              SQL_PARAM_SUCCESS)))
            << label;
        ASSERT_NO_FATAL_FAILURE(ExpectWrittenAsReported(table, rows, outcome, label));
    }
}

TEST_F(WrittenRowsEndToEndTest, SetsWhoseRowsCassandraRefusedAreErrorsAndTheOthersAreWrittenAsReported)
{
    // A partition key longer than 65535 bytes is refused by Cassandra, and
    // with it the batch that holds it: in a short array, and deep in a long one after
    // batches that were written. Every set before the refused one is
    // written, and the failure names its row.
    // Rows are bound as they come (EnableNullInsert=1) or kept until a
    // batch of them is full.
    struct RefusedCase
    {
        size_t m_rows;
        size_t m_badRow;
        bool m_isRowWise;
        const char* m_keys;
    };
    const RefusedCase cases[] = {{3, 1, false, ""},
                                 {3, 1, true, "EnableNullInsert=1;"},
                                 {3000, 2500, false, "EnableNullInsert=1;"},
                                 {7000, 6500, true, ""}};
    for (const RefusedCase& refused : cases)
    {
        m_sqlKeys = refused.m_keys;
        const std::string label = "row " + std::to_string(refused.m_badRow + 1) + " of " +
                                  std::to_string(refused.m_rows) + (refused.m_isRowWise ? " row-wise " : " column-wise ") +
                                  refused.m_keys;
        const std::string table = MakeRowTable("refused", false);
        Rows rows = MakeRows(refused.m_rows, 4, 100);
        rows.m_keys[refused.m_badRow] = std::string(70000, 'k');
        const ArrayOutcome outcome = InsertArray(table, rows, refused.m_isRowWise);
        EXPECT_NE(SQL_SUCCESS, outcome.m_result) << label;
        EXPECT_NE(std::string::npos, outcome.m_diagnostics.find("not written")) << label << "\n"
                                                                                << outcome.m_diagnostics;
        EXPECT_EQ(std::string::npos, outcome.m_diagnostics.find("01000:"))
            << label << ": a failure is no 01000 warning\n"
            << outcome.m_diagnostics;
        EXPECT_EQ(SQL_PARAM_ERROR, outcome.m_statuses[refused.m_badRow]) << label;
        EXPECT_NE(std::string::npos, outcome.m_diagnostics.find("Rows " + std::to_string(refused.m_badRow + 1) + " to"))
            << label << "\n"
            << outcome.m_diagnostics;
        EXPECT_EQ(refused.m_badRow, static_cast<size_t>(std::count(outcome.m_statuses.begin(),
                                                                    outcome.m_statuses.begin() + refused.m_badRow,
                                                                    SQL_PARAM_SUCCESS)))
            << label;
        ASSERT_NO_FATAL_FAILURE(ExpectWrittenAsReported(table, rows, outcome, label));
    }
}

TEST_F(WrittenRowsEndToEndTest, AnArrayCancelledWhileItsBatchesGoReportsTheRowsWrittenAsTheyAre)
{
    // SQLCancel once the table has rows, deep in a long array: the statuses
    // say what the table holds.
    const std::string table = MakeRowTable("cancelled", true);
    const Rows rows = MakeRows(100000, 0, 1);
    std::atomic<bool> isCancelled{false};
    const auto cancel = [&](SQLHSTMT statement) {
        TableWatcher watcher;
        // At most 300 looks: the array may also be over before.
        for (int look = 0; (look < 300) && watcher.IsOpen(); ++look)
        {
            const std::set<std::string> keys = watcher.Keys("SELECT k FROM " + table + " LIMIT 1");
            if (!keys.empty() && (0 == keys.count("failed")))
            {
                break;
            }
        }
        SQLCancel(statement);
        isCancelled = true;
    };
    ArrayOutcome outcome = InsertArray(table, rows, false, cancel);
    EXPECT_TRUE(isCancelled);
    outcome.m_isCancelIssued = isCancelled;
    ASSERT_NO_FATAL_FAILURE(ExpectWrittenAsReported(table, rows, outcome, "cancelled"));
}

TEST_F(WrittenRowsEndToEndTest, AnArrayStoppedMidwayAnswersAsCassandraDidAndWritesNothingLater)
{
    // A cancel from another thread early in the array, or the query
    // time-out, ends it while batches go. The call returns once the batch
    // in flight is answered: the table read then and a second later is the
    // same, holds every set reported written and no other (the local node
    // answers every batch, so no set is left "may have been written"), a
    // failed set is named by a record, and sets never sent are unused and
    // not processed.
    struct StopCase
    {
        const char* m_name;
        size_t m_rows;
        int m_cancelMs;
        SQLULEN m_timeout;
    };
    const StopCase cases[] = {
        {"cancel at 50 ms", 3000, 50, 0},
        {"cancel at 100 ms", 3000, 100, 0},
        {"cancel at 150 ms", 3000, 150, 0},
        {"query time-out of 1 s", 100000, -1, 1},
    };
    for (const StopCase& stop : cases)
    {
        const std::string label = stop.m_name;
        const std::string table = MakeRowTable("stopped", true);
        const Rows rows = MakeRows(stop.m_rows, 0, 1);
        TableWatcher watcher;
        ASSERT_TRUE(watcher.IsOpen()) << label;
        const std::string everyKey = "SELECT k FROM " + table;
        std::set<std::string> atReturn;
        const auto cancel = [&](SQLHSTMT statement) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stop.m_cancelMs));
            SQLCancel(statement);
        };
        ArrayOutcome outcome = InsertArray(
            table, rows, false, (stop.m_cancelMs < 0) ? nullptr : std::function<void(SQLHSTMT)>(cancel),
            [&]() { atReturn = watcher.Keys(everyKey); }, stop.m_timeout);
        outcome.m_isCancelIssued = stop.m_cancelMs >= 0;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::set<std::string> later = watcher.Keys(everyKey);
        EXPECT_EQ(atReturn.size(), later.size()) << label << ": rows landed after SQLExecute returned";
        EXPECT_TRUE(atReturn == later) << label;
        EXPECT_EQ(std::string::npos, outcome.m_diagnostics.find("may have been"))
            << label << ": a batch the node answered is left open\n"
            << outcome.m_diagnostics;
        // The sets each record names.
        std::set<size_t> named;
        const std::regex range("Rows ([0-9]+) to ([0-9]+) of the statement");
        for (std::sregex_iterator match(outcome.m_diagnostics.begin(), outcome.m_diagnostics.end(), range),
             end;
             match != end; ++match)
        {
            for (size_t row = std::stoul((*match)[1]); row <= std::stoul((*match)[2]); ++row)
            {
                named.insert(row);
            }
        }
        size_t firstNotWritten = 0;
        for (size_t set = 1; set <= rows.Size(); ++set)
        {
            const SQLUSMALLINT status = outcome.m_statuses[set - 1];
            if (SQL_PARAM_ERROR == status)
            {
                EXPECT_EQ(1u, named.count(set))
                    << label << ": failed set " << set << " is named by no record\n"
                    << outcome.m_diagnostics;
            }
            if ((SQL_PARAM_SUCCESS != status) && (0 == firstNotWritten))
            {
                firstNotWritten = set;
            }
        }
        if ((0 == firstNotWritten) && (stop.m_timeout > 0))
        {
            ADD_FAILURE() << label << ": the array finished within the time-out; make it longer";
        }
        // A record that names sets not written names every one, those never
        // sent included.
        const bool isNamingUnwritten = std::string::npos != outcome.m_diagnostics.find("were not written");
        for (size_t set = firstNotWritten; isNamingUnwritten && (0 != firstNotWritten) && (set <= rows.Size());
             ++set)
        {
            if (0 == named.count(set))
            {
                ADD_FAILURE() << label << ": set " << set << " of " << rows.Size()
                              << " was not written and no record names it\n"
                              << outcome.m_diagnostics;
                break;
            }
        }
        // Looked up by the key: the last set written and the first not.
        const size_t lastWritten = (0 == firstNotWritten) ? rows.Size() : firstNotWritten - 1;
        const std::string lookup = "SELECT k FROM " + table + " WHERE k = '";
        if (lastWritten > 0)
        {
            EXPECT_EQ(
                1u,
                watcher.Keys(lookup + rows.m_keys[lastWritten - 1] + "'").count(rows.m_keys[lastWritten - 1]))
                << label;
        }
        if (0 != firstNotWritten)
        {
            EXPECT_TRUE(watcher.Keys(lookup + rows.m_keys[firstNotWritten - 1] + "'").empty()) << label;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectWrittenAsReported(table, rows, outcome, label));
    }
}

TEST_F(WrittenRowsEndToEndTest, AnArrayStoppedByTheQueryTimeOutWritesNothingAfterItReturns)
{
    // A long array under a query time-out of 1 s, several times: whatever
    // batch is out when the time-out passes is waited for until Cassandra
    // answers, so that the table a few seconds later is the table at the
    // return, and the statuses say what it holds (only a batch left
    // unanswered could be "may have been written").
    for (int run = 1; run <= 4; ++run)
    {
        const std::string label = "run " + std::to_string(run);
        const std::string table = MakeRowTable("timed_out", true);
        const Rows rows = MakeRows(100000, 40, 1);
        TableWatcher watcher;
        ASSERT_TRUE(watcher.IsOpen()) << label;
        const std::string everyKey = "SELECT k FROM " + table;
        std::set<std::string> atReturn;
        ArrayOutcome outcome =
            InsertArray(table, rows, false, nullptr, [&]() { atReturn = watcher.Keys(everyKey); }, 1);
        EXPECT_EQ(SQL_ERROR, outcome.m_result) << label;
        EXPECT_NE(std::string::npos, outcome.m_diagnostics.find("HYT00")) << label << "\n" << outcome.m_diagnostics;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const std::set<std::string> later = watcher.Keys(everyKey);
        EXPECT_EQ(0u, atReturn.count("failed")) << label;
        EXPECT_EQ(atReturn.size(), later.size()) << label << ": rows landed after SQLExecute returned";
        const size_t succeeded = static_cast<size_t>(
            std::count(outcome.m_statuses.begin(), outcome.m_statuses.end(), SQL_PARAM_SUCCESS));
        const size_t failed = static_cast<size_t>(
            std::count(outcome.m_statuses.begin(), outcome.m_statuses.end(), SQL_PARAM_ERROR));
        std::cout << label << ": " << succeeded << " sets written, " << failed << " failed, " << later.size()
                  << " rows in the table 3 s after the return" << std::endl;
        ASSERT_NO_FATAL_FAILURE(ExpectWrittenAsReported(table, rows, outcome, label));
    }
}

TEST_F(WrittenRowsEndToEndTest, InsertSelectBeyondOneBatchWritesEveryRow)
{
    const std::string source = MakeRowTable("source", true);
    const Rows rows = MakeRows(3000, 0, 1);
    ASSERT_EQ(SQL_SUCCESS, InsertArray(source, rows, false).m_result);
    const std::string target = MakeRowTable("target", true);
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("INSERT INTO " + target + " (k, c, v) SELECT k, c, v FROM " + source))
        << StatementDiagnostics();
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
    EXPECT_EQ(3000, count);
    EXPECT_TRUE(ReadRows(source) == ReadRows(target));
}

TEST_F(WrittenRowsEndToEndTest, InsertSelectStopsAtARefusedRowAndWritesTheRowsBeforeIt)
{
    // 30 partitions of 100 rows; one has an empty k first, which the target
    // cannot take as its partition key: the driver refuses it, naming the
    // column.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    ASSERT_NO_FATAL_FAILURE(CreateTable("keyed", "(p int, k text, v text, PRIMARY KEY (p, k))"));
    const std::string source = Table("keyed");
    const std::string target = MakeRowTable("rekeyed", true);
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    for (int p = 0; p < 30; ++p)
    {
        std::string batch = "BEGIN UNLOGGED BATCH ";
        for (int k = 0; k < 100; ++k)
        {
            batch += "INSERT INTO " + source + " (p, k, v) VALUES (" + std::to_string(p) + ", 'k" +
                     std::to_string(p * 100 + k) + "', 'v') ";
        }
        ASSERT_NO_FATAL_FAILURE(Run(batch + "APPLY BATCH"));
    }
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + source + " (p, k, v) VALUES (17, '', 'v')"));

    // The rows in the order the INSERT reads them.
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    const TextRows order = Query("SELECT k FROM " + source);
    ASSERT_EQ(3001u, order.size());
    const size_t refused = std::find(order.begin(), order.end(), std::vector<std::string>{""}) - order.begin();
    ASSERT_NE(0u, refused);

    const SQLRETURN result = ExecDirect("INSERT INTO " + target + " (k, c, v) SELECT k, p, v FROM " + source);
    const std::string diagnostics = StatementDiagnostics();
    EXPECT_EQ(SQL_ERROR, result) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("23000:")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("partition key k ")) << diagnostics;
    std::set<std::string> expected;
    for (size_t row = 0; row < refused; ++row)
    {
        expected.insert(order[row][0]);
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    std::set<std::string> written;
    for (const std::vector<std::string>& row : Query("SELECT k FROM " + target))
    {
        written.insert(row[0]);
    }
    EXPECT_EQ(expected.size(), written.size());
    EXPECT_TRUE(expected == written) << "the rows written are not those before the refused one";
}

// What one SQL write that stopped part-way reported.
struct StoppedWrite
{
    SQLRETURN m_result = SQL_ERROR;
    std::string m_diagnostics;
    SQLLEN m_headerRowCount = -2;
};

// The rows written before the statement stopped, as its message gives them
// ("Rows 1 to N ... were written before it stopped"); 0 when it names none.
int64_t RowsNamedWritten(const std::string& diagnostics)
{
    std::smatch match;
    static const std::regex written("Rows 1 to ([0-9]+) of the statement were written before it stopped");
    return std::regex_search(diagnostics, match, written) ? std::stoll(match[1]) : 0;
}

// The rows a batch left unanswered may have written ("Rows A to B ... may
// have been partly written"): how many, 0 when none.
int64_t RowsMaybeWritten(const std::string& diagnostics)
{
    int64_t count = 0;
    static const std::regex open("Rows ([0-9]+) to ([0-9]+) of the statement may have been partly written");
    for (std::sregex_iterator match(diagnostics.begin(), diagnostics.end(), open), end; match != end; ++match)
    {
        count += std::stoll((*match)[2]) - std::stoll((*match)[1]) + 1;
    }
    return count;
}

TEST_F(WrittenRowsEndToEndTest, AnSqlWriteStoppedPartWayReportsTheRowsItWrote)
{
    // 20,000 rows of c = 0; an UPDATE adding 1 to every c stops at an
    // overflow late in its scan, at a cancel from another thread or at the
    // query time-out. The error's text and SQL_DIAG_ROW_COUNT give the rows
    // written, which are the rows changed as CQL reads them back (but for
    // rows a batch left unanswered, which the error names).
    const size_t rowCount = 20000;
    const Rows rows = MakeRows(rowCount, 0, 1);
    struct StopCase
    {
        const char* m_name;
        const char* m_keys;
        bool m_isOverflow;
        bool m_isCancelled;
        SQLULEN m_timeout;
        const char* m_state;
    };
    const StopCase cases[] = {
        {"overflow", "", true, false, 0, "22003"},
        {"cancel", "BatchLimit=20;", false, true, 0, "HY008"},
        {"query time-out", "BatchLimit=10;", false, false, 1, "HYT00"},
    };
    for (const StopCase& stop : cases)
    {
        const std::string label = stop.m_name;
        m_sqlKeys = "";
        const std::string table = MakeRowTable("stopped_update", true);
        ASSERT_EQ(SQL_SUCCESS, InsertArray(table, rows, false).m_result) << label;
        if (stop.m_isOverflow)
        {
            // The row the scan reads at nine tenths of the table cannot take
            // another 1.
            ASSERT_NO_FATAL_FAILURE(ConnectSql());
            const TextRows order = Query("SELECT k FROM " + table);
            ASSERT_EQ(rowCount, order.size()) << label;
            ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
            ASSERT_NO_FATAL_FAILURE(
                Run("UPDATE " + table + " SET c = 2147483647 WHERE k = '" + order[rowCount * 9 / 10][0] + "'"));
        }
        m_sqlKeys = stop.m_keys;
        ASSERT_NO_FATAL_FAILURE(ConnectSql());
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)stop.m_timeout, 0));
        std::thread canceller;
        if (stop.m_isCancelled)
        {
            // Once a row shows the change.
            canceller = std::thread([&table, statement = m_statement]() {
                TableWatcher watcher;
                for (int look = 0; (look < 600) && watcher.IsOpen(); ++look)
                {
                    const std::set<std::string> keys =
                        watcher.Keys("SELECT k FROM " + table + " WHERE c = 1 LIMIT 1 ALLOW FILTERING");
                    if (!keys.empty() && (0 == keys.count("failed")))
                    {
                        break;
                    }
                }
                SQLCancel(statement);
            });
        }
        StoppedWrite outcome;
        outcome.m_result = ExecDirect("UPDATE " + table + " SET c = c + 1");
        if (canceller.joinable())
        {
            canceller.join();
        }
        outcome.m_diagnostics = StatementDiagnostics();
        SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 0, SQL_DIAG_ROW_COUNT, &outcome.m_headerRowCount, 0,
                        nullptr);
        EXPECT_EQ(SQL_ERROR, outcome.m_result) << label << "\n" << outcome.m_diagnostics;
        EXPECT_NE(std::string::npos, outcome.m_diagnostics.find(std::string(stop.m_state) + ":"))
            << label << "\n" << outcome.m_diagnostics;
        // Nothing lands after the call returned.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        int64_t changed = 0;
        for (const std::vector<std::string>& row : ReadRows(table))
        {
            changed += ("1" == row[1]) ? 1 : 0;
        }
        const int64_t named = RowsNamedWritten(outcome.m_diagnostics);
        const int64_t open = RowsMaybeWritten(outcome.m_diagnostics);
        std::cout << label << ": " << changed << " rows changed, " << outcome.m_headerRowCount
                  << " reported written, " << open << " may have been" << std::endl;
        EXPECT_LT(0, changed) << label << ": the write stopped before any row";
        EXPECT_GT(static_cast<int64_t>(rowCount), changed) << label;
        EXPECT_EQ(named, static_cast<int64_t>(outcome.m_headerRowCount)) << label << "\n" << outcome.m_diagnostics;
        EXPECT_LE(static_cast<int64_t>(outcome.m_headerRowCount), changed) << label << "\n" << outcome.m_diagnostics;
        EXPECT_GE(static_cast<int64_t>(outcome.m_headerRowCount) + open, changed)
            << label << "\n" << outcome.m_diagnostics;
        if (stop.m_isOverflow)
        {
            // Every row the scan read before the overflowing one.
            EXPECT_EQ(static_cast<int64_t>(rowCount * 9 / 10), changed) << label;
        }
    }
    m_sqlKeys = "";
}

TEST_F(WrittenRowsEndToEndTest, InsertSelectStoppedByAnOverflowReportsTheRowsItWrote)
{
    const std::string source = MakeRowTable("overflow_source", true);
    const Rows rows = MakeRows(3000, 0, 1);
    ASSERT_EQ(SQL_SUCCESS, InsertArray(source, rows, false).m_result);
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    const TextRows order = Query("SELECT k FROM " + source);
    ASSERT_EQ(3000u, order.size());
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + source + " SET c = 2147483647 WHERE k = '" + order[2500][0] + "'"));
    const std::string target = MakeRowTable("overflow_target", true);
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    const SQLRETURN result = ExecDirect("INSERT INTO " + target + " (k, c, v) SELECT k, c + 1, v FROM " + source);
    const std::string diagnostics = StatementDiagnostics();
    SQLLEN reported = -2;
    SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 0, SQL_DIAG_ROW_COUNT, &reported, 0, nullptr);
    EXPECT_EQ(SQL_ERROR, result) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("22003:")) << diagnostics;
    EXPECT_EQ(2500, reported) << diagnostics;
    EXPECT_EQ(2500, RowsNamedWritten(diagnostics)) << diagnostics;
    EXPECT_EQ(2500u, ReadRows(target).size());
}

TEST_F(WrittenRowsEndToEndTest, CollectionVirtualTableWritesBeyondOneBatchAreApplied)
{
    // 150 lists of six 100-byte elements.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    ASSERT_NO_FATAL_FAILURE(CreateTable("bags", "(k int PRIMARY KEY, l list<text>, s set<text>)"));
    const std::string base = Table("bags");
    const std::string element(100, 'e');
    for (int k = 0; k < 150; ++k)
    {
        std::string list;
        for (int i = 0; i < 6; ++i)
        {
            list += std::string(list.empty() ? "" : ", ") + "'" + std::to_string(i) + element + "'";
        }
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + base + " (k, l) VALUES (" + std::to_string(k) + ", [" + list + "])"));
    }
    const auto expectLists = [&](const std::vector<int>& firsts, const std::string& label) {
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        const TextRows lists = Query("SELECT l FROM " + base);
        ASSERT_EQ(150u, lists.size()) << label;
        for (const std::vector<std::string>& list : lists)
        {
            std::string expected;
            for (int first : firsts)
            {
                expected += std::string(expected.empty() ? "[" : ", ") + "'" + std::to_string(first) + element + "'";
            }
            EXPECT_EQ(expected + "]", list[0]) << label;
        }
    };

    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("DELETE FROM " + Table("bags_vt_l") + " WHERE l_index = 0"))
        << StatementDiagnostics();
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
    EXPECT_EQ(150, count);
    ASSERT_NO_FATAL_FAILURE(expectLists({1, 2, 3, 4, 5}, "after DELETE"));

    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("UPDATE " + Table("bags_vt_l") + " SET l_index = 0 WHERE l_index = 4"))
        << StatementDiagnostics();
    ASSERT_NO_FATAL_FAILURE(expectLists({5, 1, 2, 3, 4}, "after UPDATE"));

    // 400 elements of 200 bytes into the sets of 200 base rows (50 of them
    // new), as a parameter array.
    ASSERT_NO_FATAL_FAILURE(ConnectSql());
    const SQLULEN count400 = 400;
    std::vector<SQLINTEGER> keys(count400);
    std::vector<char> values(count400 * 201);
    std::vector<SQLUSMALLINT> statuses(count400);
    for (SQLULEN i = 0; i < count400; ++i)
    {
        keys[i] = static_cast<SQLINTEGER>(i % 200);
        snprintf(&values[i * 201], 201, "%0200d", static_cast<int>(i));
    }
    const std::string insert = "INSERT INTO " + Table("bags_vt_s") + " (k, s_value) VALUES (?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)count400, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                            keys.data(), 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 200, 0,
                                            values.data(), 201, nullptr));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    EXPECT_EQ(count400, static_cast<SQLULEN>(std::count(statuses.begin(), statuses.end(), SQL_PARAM_SUCCESS)));
    SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    const TextRows sets = Query("SELECT k, s FROM " + base);
    EXPECT_EQ(200u, sets.size());
    for (const std::vector<std::string>& set : sets)
    {
        const int k = std::stoi(set[0]);
        char first[201];
        char second[201];
        snprintf(first, sizeof(first), "%0200d", k);
        snprintf(second, sizeof(second), "%0200d", k + 200);
        EXPECT_EQ("{'" + std::string(first) + "', '" + second + "'}", set[1]) << "k = " << k;
    }
}

// The sizes the node logged for the batches of one table since an offset of
// its log (every batch past the warning threshold is logged with its size),
// in KiB; refused is set when a batch was over the failure threshold.
std::vector<double> LoggedBatchSizes(std::streamoff offset, const std::string& table, bool& refused)
{
    refused = false;
    std::vector<double> sizes;
    const char* path = getenv("ORVEL_TEST_CASSANDRA_PLAIN_LOG");
    EXPECT_NE(nullptr, path) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    std::ifstream file((nullptr == path) ? "" : path, std::ios::binary);
    file.seekg(offset);
    const std::regex batch("Batch for \\[" + table + "\\] is of size ([0-9.]+)KiB");
    std::string line;
    while (std::getline(file, line))
    {
        std::smatch match;
        if (std::regex_search(line, match, batch))
        {
            sizes.push_back(std::stod(match[1]));
            refused = refused || (0 == line.compare(0, 5, "ERROR"));
        }
    }
    return sizes;
}

std::streamoff LogSize()
{
    const char* path = getenv("ORVEL_TEST_CASSANDRA_PLAIN_LOG");
    std::ifstream file((nullptr == path) ? "" : path, std::ios::binary | std::ios::ate);
    return file ? static_cast<std::streamoff>(file.tellg()) : 0;
}

// Parameter arrays into a table of 200 columns of every type in turn, and
// into one of 200 booleans (the smallest cells, where the per-cell overhead
// weighs most), naming 1, 60 or 200 of them: the node takes every batch the
// first time (none over its failure threshold, which would make the driver
// send the rows again one by one), the batches are not needlessly small (the
// largest over 36 KiB of the 50 KiB Cassandra takes), and every row lands.
TEST_F(WrittenRowsEndToEndTest, BatchesOfRowsOfManySmallCellsAreTakenTheFirstTime)
{
    struct TypeCase
    {
        const char* m_type;
        const char* m_value;
        // The value as CQL mode reads it back.
        const char* m_readBack;
    };
    const TypeCase types[] = {{"boolean", "1", "1"},
                              {"tinyint", "7", "7"},
                              {"smallint", "300", "300"},
                              {"int", "70000", "70000"},
                              {"bigint", "5000000000", "5000000000"},
                              {"varint", "123456789012345678901234567890", "123456789012345678901234567890"},
                              {"float", "1.5", "1.5"},
                              {"double", "2.25", "2.25"},
                              {"decimal", "123.456", "123.456"},
                              {"text", "x", "x"},
                              {"ascii", "abc", "abc"},
                              {"date", "2024-01-02", "2024-01-02"},
                              {"time", "03:04:05", "03:04:05"},
                              {"timestamp", "2024-01-02 03:04:05", "2024-01-02 03:04:05"},
                              {"uuid", "123e4567-e89b-12d3-a456-426614174000", "123E4567-E89B-12D3-A456-426614174000"},
                              {"inet", "127.0.0.1", "127.0.0.1"},
                              {"blob", "0102", "0102"}};
    constexpr size_t TYPE_COUNT = sizeof(types) / sizeof(types[0]);
    constexpr size_t MAX_COLUMNS = 200;
    // Each table: its name and the type of each column.
    const std::vector<std::pair<std::string, std::vector<size_t>>> tables = {
        {"wide_mixed", [] {
             std::vector<size_t> columns(MAX_COLUMNS);
             for (size_t column = 0; column < MAX_COLUMNS; ++column)
             {
                 columns[column] = column % TYPE_COUNT;
             }
             return columns;
         }()},
        {"wide_boolean", std::vector<size_t>(MAX_COLUMNS, 0)}};
    for (const auto& [name, columnTypes] : tables)
    {
        std::string definition = "(id int PRIMARY KEY";
        for (size_t column = 0; column < MAX_COLUMNS; ++column)
        {
            definition += ", c" + std::to_string(column) + " " + types[columnTypes[column]].m_type;
        }
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        ASSERT_NO_FATAL_FAILURE(CreateTable(name, definition + ")"));
        const std::string table = Table(name);
        for (const size_t columns : {size_t(1), size_t(60), MAX_COLUMNS})
        {
            const std::string label = name + " x " + std::to_string(columns);
            // Enough rows for several batches.
            const SQLULEN rows = (1 == columns) ? 1200 : ((60 == columns) ? 150 : 40);
            const SQLINTEGER firstId = static_cast<SQLINTEGER>(columns * 100000);
            ASSERT_NO_FATAL_FAILURE(ConnectSql());
            std::string names = "id";
            std::string markers = "?";
            for (size_t column = 0; column < columns; ++column)
            {
                names += ", c" + std::to_string(column);
                markers += ", ?";
            }
            const std::string insert = "INSERT INTO " + table + " (" + names + ") VALUES (" + markers + ")";
            std::vector<SQLINTEGER> ids(rows);
            for (SQLULEN row = 0; row < rows; ++row)
            {
                ids[row] = firstId + static_cast<SQLINTEGER>(row);
            }
            // One array of values per type, bound to every column of that type.
            std::vector<std::vector<char>> values(TYPE_COUNT);
            for (size_t type = 0; type < TYPE_COUNT; ++type)
            {
                const size_t width = strlen(types[type].m_value) + 1;
                for (SQLULEN row = 0; row < rows; ++row)
                {
                    values[type].insert(values[type].end(), types[type].m_value, types[type].m_value + width);
                }
            }
            std::vector<SQLLEN> lengths(rows, SQL_NTS);
            ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS))
                << label << StatementDiagnostics();
            ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)rows, 0));
            ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                    ids.data(), 0, nullptr));
            TextRows expected(1);
            for (size_t column = 0; column < columns; ++column)
            {
                const size_t type = columnTypes[column];
                const SQLLEN width = static_cast<SQLLEN>(strlen(types[type].m_value) + 1);
                ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, static_cast<SQLUSMALLINT>(column + 2),
                                                        SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, width, 0,
                                                        values[type].data(), width, lengths.data()));
                expected[0].push_back(types[type].m_readBack);
            }
            const std::streamoff offset = LogSize();
            ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << label << StatementDiagnostics();
            SQLLEN written = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &written));
            EXPECT_EQ(static_cast<SQLLEN>(rows), written) << label;
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            // The node may log a batch just after it answered.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            bool refused = false;
            const std::vector<double> sizes = LoggedBatchSizes(offset, table, refused);
            EXPECT_FALSE(refused) << label;
            ASSERT_FALSE(sizes.empty()) << label;
            EXPECT_GT(*std::max_element(sizes.begin(), sizes.end()), 36.0) << label;
            EXPECT_LT(*std::max_element(sizes.begin(), sizes.end()), 50.0) << label;

            ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
            EXPECT_EQ((TextRows{{std::to_string(rows)}}),
                      Query("SELECT COUNT(*) FROM " + table + " WHERE id >= " + std::to_string(firstId) +
                            " AND id < " + std::to_string(firstId + rows) + " ALLOW FILTERING"))
                << label;
            EXPECT_EQ(expected, Query("SELECT " + names.substr(4) + " FROM " + table +
                                      " WHERE id = " + std::to_string(firstId + rows - 1)))
                << label;
        }
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
