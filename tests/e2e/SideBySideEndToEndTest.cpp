// Statements of one connection, each used by its own thread through unixODBC
// (Threading = 0): a long join of one statement leaves the others free to
// run, every thread's rows match SQLite's, SQLCancel ends only the statement
// it names, and a disconnect or a free while statements or fetches run is
// refused, not a crash.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/MirroredRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int ROWS = 1500;
// The share of the joins' rows a build runs: ThreadSanitizer slows the
// engine's work many times over, and a tenth still takes seconds there.
#if defined(__SANITIZE_THREAD__)
constexpr int WORK_SHARE = 10;
#else
constexpr int WORK_SHARE = 1;
#endif

class SideBySideEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    SideBySideEndToEndTest() : KeyspaceEndToEndTest("orvel_sidebyside") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(KeyspaceEndToEndTest::SetUp());
        m_table = TestTableName();
        const std::string definition = "(id int PRIMARY KEY, g int, v int)";
        ASSERT_NO_FATAL_FAILURE(CreateTable(m_table, definition));
        CreateSqliteTable(m_oracle, m_table, definition);
        PseudoRandomValues random(20261216);
        std::vector<std::string> inserts;
        for (int id = 0; id < ROWS; ++id)
        {
            inserts.push_back("INSERT INTO " + m_table + " (id, g, v) VALUES (" + std::to_string(id) + ", " +
                              std::to_string(random.Next(40)) + ", " + std::to_string(random.Next(1000)) +
                              ")");
        }
        for (const std::string& batch : WriteToSqliteAndBatch(m_oracle, inserts, m_keyspace))
        {
            ASSERT_NO_FATAL_FAILURE(Run(batch));
        }
        ASSERT_NO_FATAL_FAILURE(Connect(THREADED_SQL_DSN));
    }

    // The text ("@" before each table name) for the driver.
    std::string OnTable(const std::string& sql) const { return Qualified(sql, m_keyspace + "."); }

    // The text for SQLite.
    TextRows Expected(const std::string& sql) { return m_oracle.QuerySorted(Qualified(sql, "")); }

    // A join of every pair of rows.
    std::string PairJoin(const std::string& bound) const
    {
        return "SELECT a.g, COUNT(*), SUM(b.v) FROM @" + m_table + " a, @" + m_table +
               " b WHERE a.v + b.v < " + bound + " AND a.id <> b.id AND a.id < " +
               std::to_string(ROWS / WORK_SHARE) + " GROUP BY a.g";
    }

    // A join whose engine work takes seconds, all of it in the execution
    // (the grouping reads every row before the first is fetched): a few
    // rows joined with every pair.
    std::string SlowJoin() const
    {
        return "SELECT a.id, COUNT(*), SUM(c.v) FROM @" + m_table + " a, @" + m_table + " b, @" + m_table +
               " c WHERE a.id < " + std::to_string(40 / WORK_SHARE) + " AND a.v + b.v < c.v GROUP BY a.id";
    }

    std::string PointQuery(int id) const
    {
        return "SELECT g, v FROM @" + m_table + " WHERE id = " + std::to_string(id);
    }

    SQLHSTMT NewStatement()
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        return statement;
    }

    // Runs the text on the statement; its rows sorted, each cell as text.
    // With a parameter, the text is prepared and executed with it bound.
    static TextRows QueryOn(SQLHSTMT statement, const std::string& text, SQLRETURN* executed = nullptr,
                            SQLINTEGER* parameter = nullptr)
    {
        TextRows rows;
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLRETURN result = SQL_ERROR;
        if (nullptr == parameter)
        {
            result = SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS);
        }
        else if (SQL_SUCCEEDED(result = SQLPrepare(statement, (SQLCHAR*)text.c_str(), SQL_NTS)) &&
                 SQL_SUCCEEDED(result = SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG,
                                                         SQL_INTEGER, 0, 0, parameter, 0, nullptr)))
        {
            result = SQLExecute(statement);
        }
        if (nullptr != executed)
        {
            *executed = result;
        }
        if (!SQL_SUCCEEDED(result))
        {
            return rows;
        }
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement, &columns);
        while (SQL_SUCCEEDED(SQLFetch(statement)))
        {
            std::vector<std::string> row;
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
            {
                char buffer[64];
                SQLLEN indicator = 0;
                SQLGetData(statement, column, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
                row.push_back((SQL_NULL_DATA == indicator) ? std::string("NULL") : std::string(buffer));
            }
            rows.push_back(row);
        }
        SQLFreeStmt(statement, SQL_CLOSE);
        return Sorted(rows);
    }

    // A slow join on its own thread and statement; IsRunning until it returned.
    struct SlowCall
    {
        SQLHSTMT m_statement = SQL_NULL_HSTMT;
        std::atomic<bool> m_isStarted{false};
        std::atomic<bool> m_isDone{false};
        SQLRETURN m_result = SQL_ERROR;
        TextRows m_rows;
        std::string m_diagnostics;
        std::thread m_thread;

        void Start(const std::string& text)
        {
            m_thread = std::thread([this, text] {
                m_isStarted = true;
                m_rows = QueryOn(m_statement, text, &m_result);
                if (!SQL_SUCCEEDED(m_result))
                {
                    m_diagnostics = Diagnostics(SQL_HANDLE_STMT, m_statement);
                }
                m_isDone = true;
            });
            while (!m_isStarted)
            {
                std::this_thread::yield();
            }
            // Well inside the join's work by then.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        bool IsRunning() const { return !m_isDone; }
    };

    std::string m_table;
    SQLEngine::Test::SqliteOracle m_oracle;
};

// The join alone takes seconds: when it is still running as the quick
// queries of another statement of the connection have all answered, the two
// ran side by side (one at a time, the quick ones would wait for the join).
TEST_F(SideBySideEndToEndTest, QuickQueriesAnswerWhileAStatementOfTheirConnectionJoinsConcurrent)
{
    const std::string join = SlowJoin();
    const TextRows expected = Expected(join);
    SlowCall slow;
    slow.m_statement = m_statement;
    const Clock::time_point start = Clock::now();
    slow.Start(OnTable(join));
    ASSERT_TRUE(slow.IsRunning()) << "the join was too quick to show anything";
    SQLHSTMT quick = NewStatement();
    for (int id = 0; id < 5; ++id)
    {
        const std::string point = PointQuery(id * 7);
        EXPECT_EQ(Expected(point), QueryOn(quick, OnTable(point))) << Diagnostics(SQL_HANDLE_STMT, quick);
    }
    const bool isJoinRunning = slow.IsRunning();
    slow.m_thread.join();
    const double joinSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_TRUE(isJoinRunning) << "the quick queries waited for the join (" << joinSeconds << " s)";
    EXPECT_TRUE(SQL_SUCCEEDED(slow.m_result)) << slow.m_diagnostics;
    EXPECT_EQ(expected, slow.m_rows);
    SQLFreeHandle(SQL_HANDLE_STMT, quick);
}

// Eight threads, each with its own statement of the one connection, run
// joins of their own bounds at once, half of them prepared with the bound as
// a parameter, while another thread reads the table's columns: each answers
// as SQLite does.
TEST_F(SideBySideEndToEndTest, EightStatementsOfOneConnectionAnswerAsSqliteConcurrent)
{
    constexpr int THREADS = 8;
    std::vector<SQLHSTMT> statements;
    std::vector<TextRows> expected;
    for (int thread = 0; thread < THREADS; ++thread)
    {
        statements.push_back(NewStatement());
        expected.push_back(Expected(PairJoin(std::to_string(200 + 40 * thread))));
        ASSERT_FALSE(expected.back().empty());
    }
    std::vector<std::vector<TextRows>> answers(THREADS);
    std::vector<std::string> failures(THREADS);
    std::vector<std::thread> threads;
    std::atomic<int> running{THREADS};
    for (int thread = 0; thread < THREADS; ++thread)
    {
        threads.emplace_back([&, thread] {
            SQLINTEGER bound = 200 + 40 * thread;
            const bool isPrepared = (1 == thread % 2);
            const std::string text = OnTable(PairJoin(isPrepared ? "?" : std::to_string(bound)));
            for (int round = 0; round < 2; ++round)
            {
                SQLRETURN result = SQL_ERROR;
                answers[thread].push_back(
                    QueryOn(statements[thread], text, &result, isPrepared ? &bound : nullptr));
                if (!SQL_SUCCEEDED(result))
                {
                    failures[thread] += Diagnostics(SQL_HANDLE_STMT, statements[thread]);
                }
            }
            --running;
        });
    }
    SQLHSTMT catalog = NewStatement();
    // Cassandra keeps unquoted names in lower case.
    std::string table = m_table;
    std::transform(table.begin(), table.end(), table.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    int columnReads = 0;
    while ((0 < running) || (0 == columnReads))
    {
        SQLFreeStmt(catalog, SQL_CLOSE);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLColumns(catalog, nullptr, 0, (SQLCHAR*)m_keyspace.c_str(), SQL_NTS,
                                             (SQLCHAR*)table.c_str(), SQL_NTS, nullptr, 0)))
            << Diagnostics(SQL_HANDLE_STMT, catalog);
        int columns = 0;
        while (SQL_SUCCEEDED(SQLFetch(catalog)))
        {
            ++columns;
        }
        EXPECT_EQ(3, columns);
        ++columnReads;
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int thread = 0; thread < THREADS; ++thread)
    {
        EXPECT_EQ("", failures[thread]) << thread;
        for (const TextRows& rows : answers[thread])
        {
            EXPECT_EQ(expected[thread], rows) << thread;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statements[thread]);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, catalog);
}

// SQLCancel from another thread ends the join it names (HY008) and nothing
// else: another statement answers before and after, and the cancelled one
// runs its next query.
TEST_F(SideBySideEndToEndTest, CancelEndsOnlyTheStatementItNamesConcurrent)
{
    SlowCall slow;
    slow.m_statement = m_statement;
    slow.Start(OnTable(SlowJoin()));
    ASSERT_TRUE(slow.IsRunning()) << "the join was too quick to show anything";
    SQLHSTMT other = NewStatement();
    const std::string point = PointQuery(11);
    const TextRows expected = Expected(point);
    EXPECT_EQ(expected, QueryOn(other, OnTable(point))) << Diagnostics(SQL_HANDLE_STMT, other);
    EXPECT_TRUE(slow.IsRunning()) << "the query of the other statement waited for the join";
    const Clock::time_point cancelled = Clock::now();
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_statement));
    slow.m_thread.join();
    EXPECT_GT(std::chrono::seconds(3), Clock::now() - cancelled);
    EXPECT_EQ(SQL_ERROR, slow.m_result);
    EXPECT_EQ(0u, slow.m_diagnostics.rfind("HY008", 0)) << slow.m_diagnostics;
    EXPECT_EQ(expected, QueryOn(other, OnTable(point))) << Diagnostics(SQL_HANDLE_STMT, other);
    EXPECT_EQ(expected, QueryOn(m_statement, OnTable(point))) << StatementDiagnostics();
    SQLFreeHandle(SQL_HANDLE_STMT, other);
}

// SQLDisconnect while statements of the connection run on other threads is
// refused (HY010, saying why) and leaves them running to their end; once
// they are done the connection disconnects.
TEST_F(SideBySideEndToEndTest, DisconnectWhileStatementsRunIsRefusedConcurrent)
{
    const std::string join = SlowJoin();
    const TextRows expected = Expected(join);
    std::vector<std::unique_ptr<SlowCall>> calls;
    for (int call = 0; call < 3; ++call)
    {
        calls.emplace_back(new SlowCall);
        calls.back()->m_statement = (0 == call) ? m_statement : NewStatement();
    }
    for (auto& call : calls)
    {
        call->Start(OnTable(join));
    }
    ASSERT_TRUE(calls.back()->IsRunning()) << "the join was too quick to show anything";
    const Clock::time_point asked = Clock::now();
    EXPECT_EQ(SQL_ERROR, SQLDisconnect(m_connection));
    EXPECT_GT(std::chrono::seconds(1), Clock::now() - asked) << "the refusal waited";
    const std::string refusal = Diagnostics(SQL_HANDLE_DBC, m_connection);
    EXPECT_EQ(0u, refusal.rfind("HY010", 0)) << refusal;
    EXPECT_NE(std::string::npos, refusal.find("running")) << refusal;
    for (auto& call : calls)
    {
        call->m_thread.join();
        EXPECT_TRUE(SQL_SUCCEEDED(call->m_result)) << call->m_diagnostics;
        EXPECT_EQ(expected, call->m_rows);
    }
    for (size_t call = 1; call < calls.size(); ++call)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, calls[call]->m_statement));
    }
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
    m_statement = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection)) << Diagnostics(SQL_HANDLE_DBC, m_connection);
    SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    m_connection = SQL_NULL_HDBC;
}

// A fetch doing the engine's work on another thread is a running statement
// call too: the disconnect is refused while it runs, and succeeds after it.
TEST_F(SideBySideEndToEndTest, DisconnectWhileAFetchRunsIsRefusedConcurrent)
{
    // No row matches: the first fetch walks every triple of the join.
    const std::string text = OnTable("SELECT a.id, b.id, c.id FROM @" + m_table + " a, @" + m_table + " b, @" +
                                     m_table + " c WHERE a.id < " + std::to_string(10 / WORK_SHARE) +
                                     " AND ABS(a.v + b.v - c.v) > 3000");
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS))
        << Diagnostics(SQL_HANDLE_STMT, m_statement);
    std::atomic<bool> isFetching{false};
    std::atomic<bool> isDone{false};
    SQLRETURN fetched = SQL_ERROR;
    std::thread fetcher([&] {
        isFetching = true;
        fetched = SQLFetch(m_statement);
        isDone = true;
    });
    while (!isFetching)
    {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool wasRunning = !isDone;
    const SQLRETURN refused = SQLDisconnect(m_connection);
    const std::string refusal = Diagnostics(SQL_HANDLE_DBC, m_connection);
    fetcher.join();
    ASSERT_TRUE(wasRunning) << "the fetch was too quick to show anything";
    EXPECT_EQ(SQL_ERROR, refused);
    EXPECT_EQ(0u, refusal.rfind("HY010", 0)) << refusal;
    EXPECT_EQ(SQL_NO_DATA, fetched) << Diagnostics(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
    m_statement = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection)) << Diagnostics(SQL_HANDLE_DBC, m_connection);
    SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    m_connection = SQL_NULL_HDBC;
}

// SQLFreeHandle of a statement while another thread's execution or fetch
// runs on it is refused, as a disconnect is, cancelling nothing: unixODBC
// keeps its record of the statement, the call ends with its own result, and
// the statement is freed once it is idle. The execution three times, the
// free arriving at a different point of the call each time. (unixODBC
// passes on no record of a failed free: DirectDriverEndToEndTest reads the
// driver's HY010.)
TEST_F(SideBySideEndToEndTest, FreeingAStatementWhileItsCallRunsIsRefusedConcurrent)
{
    const std::string join = SlowJoin();
    const TextRows expected = Expected(join);
    // No row matches: the first fetch walks every triple of the join.
    const std::string walk = OnTable("SELECT a.id, b.id, c.id FROM @" + m_table + " a, @" + m_table + " b, @" +
                                     m_table + " c WHERE a.id < " + std::to_string(10 / WORK_SHARE) +
                                     " AND ABS(a.v + b.v - c.v) > 3000");
    for (const bool isFetch : {false, true})
    {
        for (int round = 0; round < (isFetch ? 1 : 3); ++round)
        {
            const std::string label = std::string(isFetch ? "fetch" : "execution") + ", round " +
                                      std::to_string(round);
            SQLHSTMT statement = NewStatement();
            if (isFetch)
            {
                ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(statement, (SQLCHAR*)walk.c_str(), SQL_NTS))
                    << Diagnostics(SQL_HANDLE_STMT, statement);
            }
            std::atomic<bool> isStarted{false};
            std::atomic<bool> isDone{false};
            SQLRETURN result = SQL_ERROR;
            TextRows rows;
            std::thread caller([&] {
                isStarted = true;
                if (isFetch)
                {
                    result = SQLFetch(statement);
                }
                else
                {
                    rows = QueryOn(statement, OnTable(join), &result);
                }
                isDone = true;
            });
            while (!isStarted)
            {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300 + 250 * round));
            const bool wasRunning = !isDone;
            const SQLRETURN freed = SQLFreeHandle(SQL_HANDLE_STMT, statement);
            const bool isStillRunning = !isDone;
            caller.join();
            ASSERT_TRUE(wasRunning) << label << ": the call was too quick to show anything";
            EXPECT_EQ(SQL_ERROR, freed) << label;
            EXPECT_TRUE(isStillRunning) << label << ": the free ended the call";
            if (SQL_ERROR != freed)
            {
                // Freed under the call: nothing more to ask of the handle.
                continue;
            }
            if (isFetch)
            {
                EXPECT_EQ(SQL_NO_DATA, result) << label << "\n" << Diagnostics(SQL_HANDLE_STMT, statement);
            }
            else
            {
                EXPECT_TRUE(SQL_SUCCEEDED(result)) << label << "\n" << Diagnostics(SQL_HANDLE_STMT, statement);
                EXPECT_EQ(expected, rows) << label;
            }
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement)) << label;
        }
    }
}

// Threads each loop a query, its fetch, SQLGetData and SQLCloseCursor on
// their own statement while the main thread disconnects, through the entry
// with Threading = 0 and through the one without the key (unixODBC's default
// level): every disconnect is refused (HY010) or succeeds, the calls that
// meet it end with an error or an invalid handle, and nothing crashes. A
// thread starts no new round of calls while a disconnect is asked (unixODBC
// itself frees a statement under a call it has just let in), but the round
// it is in goes on beside the disconnect.
TEST_F(SideBySideEndToEndTest, DisconnectBesideLoopingStatementCallsEndsNoCallConcurrent)
{
    constexpr int THREADS = 4;
    constexpr int ROUNDS = (1 == WORK_SHARE) ? 3 : 1;
    const std::string text = OnTable(PointQuery(7));
    for (const char* dsn : {THREADED_SQL_DSN, SQL_DSN})
    {
        for (int round = 0; round < ROUNDS; ++round)
        {
            ASSERT_NO_FATAL_FAILURE(Connect(dsn));
            std::vector<SQLHSTMT> statements;
            for (int thread = 0; thread < THREADS; ++thread)
            {
                statements.push_back(NewStatement());
            }
            std::atomic<bool> isDisconnected{false};
            std::atomic<bool> isAsked{false};
            std::atomic<int> loops{0};
            std::vector<std::string> unexpected(THREADS);
            std::vector<std::thread> threads;
            for (int thread = 0; thread < THREADS; ++thread)
            {
                threads.emplace_back([&, thread] {
                    const SQLHSTMT statement = statements[thread];
                    // "" for success; "invalid" once the handle is gone;
                    // else the failure's state, which only a disconnect
                    // explains: HY010 for a call it refused, HY008 for one it
                    // ended.
                    auto check = [&](SQLRETURN result) {
                        if (SQL_INVALID_HANDLE == result)
                        {
                            return std::string("invalid");
                        }
                        if (SQL_SUCCEEDED(result))
                        {
                            return std::string();
                        }
                        const std::string diagnostics = Diagnostics(SQL_HANDLE_STMT, statement);
                        // 24000: unixODBC's state after a refused close.
                        if (!isDisconnected.load() && (0 != diagnostics.rfind("HY010", 0)) &&
                            (0 != diagnostics.rfind("HY008", 0)) && (0 != diagnostics.rfind("24000", 0)))
                        {
                            unexpected[thread] += diagnostics;
                        }
                        return std::string("failed");
                    };
                    for (int loop = 0; loop < 100000; ++loop)
                    {
                        while (isAsked && !isDisconnected)
                        {
                            std::this_thread::yield();
                        }
                        if (isDisconnected)
                        {
                            return;
                        }
                        char cell[64];
                        SQLLEN indicator = 0;
                        std::string outcome = check(SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS));
                        if (outcome.empty())
                        {
                            outcome = check(SQLFetch(statement));
                        }
                        if (outcome.empty())
                        {
                            outcome = check(SQLGetData(statement, 1, SQL_C_CHAR, cell, sizeof(cell), &indicator));
                        }
                        // The cursor is closed in any case (a failed call may
                        // have left it open).
                        const SQLRETURN closed =
                            outcome.empty() ? SQLCloseCursor(statement) : SQLFreeStmt(statement, SQL_CLOSE);
                        if (outcome.empty())
                        {
                            outcome = check(closed);
                        }
                        if (("invalid" == outcome) || (SQL_INVALID_HANDLE == closed))
                        {
                            return;
                        }
                        ++loops;
                        // Gaps between the calls for the disconnect to find.
                        std::this_thread::sleep_for(std::chrono::microseconds(200 * (1 + (loop + thread) % 4)));
                    }
                });
            }
            while (loops < 4 * THREADS)
            {
                std::this_thread::yield();
            }
            SQLRETURN disconnected = SQL_ERROR;
            const Clock::time_point start = Clock::now();
            while (Clock::now() - start < std::chrono::seconds(30))
            {
                isAsked = true;
                disconnected = SQLDisconnect(m_connection);
                if (SQL_SUCCEEDED(disconnected))
                {
                    break;
                }
                const std::string refusal = Diagnostics(SQL_HANDLE_DBC, m_connection);
                isAsked = false;
                ASSERT_EQ(0u, refusal.rfind("HY010", 0)) << refusal;
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            isDisconnected = true;
            for (std::thread& thread : threads)
            {
                thread.join();
            }
            EXPECT_EQ(SQL_SUCCESS, disconnected) << dsn << " " << Diagnostics(SQL_HANDLE_DBC, m_connection);
            for (int thread = 0; thread < THREADS; ++thread)
            {
                EXPECT_EQ("", unexpected[thread]) << dsn << " " << thread;
            }
            SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
            m_connection = SQL_NULL_HDBC;
            m_statement = SQL_NULL_HSTMT;
        }
    }
}

// One thread sets the connection's current catalog over and over and reads
// the connection's diagnostics and attribute, while four threads write and
// read rows through statements of the same connection: every write and read
// succeeds, and Cassandra holds each row as written. (unixODBC clears a
// connection's own records before it takes any lock, at every Threading
// level: two threads' calls on the connection handle itself are the
// application's to keep apart.)
TEST_F(SideBySideEndToEndTest, ConnectionCallsBesideWritingStatementsKeepEveryRowConcurrent)
{
    constexpr int WRITERS = 4;
    constexpr int ROWS_EACH = 150;
    SQLCHAR catalog[256] = {};
    SQLINTEGER catalogLength = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof(catalog),
                                             &catalogLength))
        << Diagnostics(SQL_HANDLE_DBC, m_connection);
    std::atomic<int> writersLeft{WRITERS};
    std::vector<std::string> failures(WRITERS);
    // Statements are made and freed through the connection handle too.
    std::vector<SQLHSTMT> statements;
    for (int writer = 0; writer < WRITERS; ++writer)
    {
        statements.push_back(NewStatement());
    }
    std::vector<std::thread> threads;
    for (int writer = 0; writer < WRITERS; ++writer)
    {
        threads.emplace_back([&, writer] {
            const SQLHSTMT statement = statements[writer];
            for (int row = 0; row < ROWS_EACH; ++row)
            {
                const int id = ROWS + writer * ROWS_EACH + row;
                const std::string insert = OnTable("INSERT INTO @" + m_table + " (id, g, v) VALUES (" +
                                                   std::to_string(id) + ", " + std::to_string(writer) + ", " +
                                                   std::to_string(row) + ")");
                SQLRETURN result = SQL_ERROR;
                QueryOn(statement, insert, &result);
                if (!SQL_SUCCEEDED(result))
                {
                    failures[writer] += insert + "\n" + Diagnostics(SQL_HANDLE_STMT, statement);
                    continue;
                }
                const TextRows read = QueryOn(statement, OnTable(PointQuery(id)), &result);
                const TextRows expected{{std::to_string(writer), std::to_string(row)}};
                if (!SQL_SUCCEEDED(result) || (expected != read))
                {
                    failures[writer] += "read of " + std::to_string(id) + " " +
                                        Diagnostics(SQL_HANDLE_STMT, statement);
                }
            }
            --writersLeft;
        });
    }
    std::thread setter([&] {
        while (0 < writersLeft)
        {
            SQLSetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, catalog, SQL_NTS);
            SQLCHAR state[6];
            SQLINTEGER native = 0;
            SQLCHAR message[512];
            SQLSMALLINT length = 0;
            SQLGetDiagRec(SQL_HANDLE_DBC, m_connection, 1, state, &native, message, sizeof(message), &length);
            SQLCHAR value[256];
            SQLINTEGER valueLength = 0;
            SQLGetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, value, sizeof(value), &valueLength);
        }
    });
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    setter.join();
    for (int writer = 0; writer < WRITERS; ++writer)
    {
        EXPECT_EQ("", failures[writer]) << writer;
        SQLFreeHandle(SQL_HANDLE_STMT, statements[writer]);
    }
    // Read back through CQL.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT id, g, v FROM " + Table(m_table))))
        << StatementDiagnostics();
    int written = 0;
    for (const std::vector<std::string>& row : FetchText())
    {
        const int id = std::stoi(row[0]);
        if (id < ROWS)
        {
            continue;
        }
        ++written;
        EXPECT_EQ(std::to_string((id - ROWS) / ROWS_EACH), row[1]) << id;
        EXPECT_EQ(std::to_string((id - ROWS) % ROWS_EACH), row[2]) << id;
    }
    EXPECT_EQ(WRITERS * ROWS_EACH, written);
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
