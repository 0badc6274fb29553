// Threads of one connection calling the driver library's own exports (no
// Driver Manager between them, whose own races would hide the driver's): one
// thread keeps making connection-handle calls while others write and read
// rows through prepared statements. Fails, never skips, when the plain test
// node is not named (ORVEL_TEST_CASSANDRA_PLAIN) or does not answer.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ODBC/EndToEnd/DirectDriverEntries.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

class DirectConnectionThreadsTest : public ::testing::Test
{
protected:
    static constexpr const char* KEYSPACE = "orvel_directthreads";

    void SetUp() override
    {
        const char* endpoint = getenv("ORVEL_TEST_CASSANDRA_PLAIN");
        ASSERT_NE(nullptr, endpoint) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
        const std::string node(endpoint);
        const size_t colon = node.rfind(':');
        m_nodeKeys = "DRIVER={OrvelCassandra};Host=" + node.substr(0, colon) +
                     ";Port=" + ((std::string::npos == colon) ? std::string("9042") : node.substr(colon + 1)) + ";";
        m_library = dlopen(Orvel::Test::CassandraDriverPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, m_library) << dlerror();
        ASSERT_TRUE(m_entries.Load(m_library));
        ASSERT_EQ(SQL_SUCCESS, m_entries.m_allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS, m_entries.m_setEnvironment(m_environment, SQL_ATTR_ODBC_VERSION,
                                                          reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
    }

    void TearDown() override
    {
        if (nullptr == m_library)
        {
            return;
        }
        for (SQLHDBC connection : m_connections)
        {
            m_entries.m_disconnect(connection);
            m_entries.m_free(SQL_HANDLE_DBC, connection);
        }
        m_entries.m_free(SQL_HANDLE_ENV, m_environment);
        // The library stays loaded: its worker threads live as long as the
        // process.
    }

    // A connection in the query mode (1 CQL, 2 SQL), freed by TearDown.
    SQLHDBC Connect(int queryMode)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, m_entries.m_allocate(SQL_HANDLE_DBC, m_environment, &connection));
        const std::string text = m_nodeKeys + "QueryMode=" + std::to_string(queryMode) + ";";
        const SQLRETURN result = m_entries.m_connect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr,
                                                     0, nullptr, SQL_DRIVER_NOPROMPT);
        EXPECT_TRUE(SQL_SUCCEEDED(result)) << Diagnostics(SQL_HANDLE_DBC, connection);
        m_connections.push_back(connection);
        return connection;
    }

    SQLHSTMT NewStatement(SQLHDBC connection)
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, m_entries.m_allocate(SQL_HANDLE_STMT, connection, &statement));
        return statement;
    }

    std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) const
    {
        return m_entries.Diagnostics(handleType, handle);
    }

    // Runs the text on the statement; "" when it succeeded, else why.
    std::string Run(SQLHSTMT statement, const std::string& text)
    {
        m_entries.m_freeStatement(statement, SQL_CLOSE);
        if (SQL_SUCCEEDED(m_entries.m_execDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS)))
        {
            return std::string();
        }
        return text + "\n" + Diagnostics(SQL_HANDLE_STMT, statement);
    }

    // Column (1-based) of the current row as text; "NULL" for NULL.
    std::string Cell(SQLHSTMT statement, SQLUSMALLINT column)
    {
        char value[512] = {};
        SQLLEN indicator = 0;
        if (!SQL_SUCCEEDED(m_entries.m_getData(statement, column, SQL_C_CHAR, value, sizeof(value), &indicator)))
        {
            return "error: " + Diagnostics(SQL_HANDLE_STMT, statement);
        }
        return (SQL_NULL_DATA == indicator) ? std::string("NULL") : std::string(value);
    }

    void* m_library = nullptr;
    Orvel::ODBC::Test::DirectDriverEntries m_entries;
    SQLHENV m_environment = SQL_NULL_HENV;
    std::vector<SQLHDBC> m_connections;
    std::string m_nodeKeys;
};

// The text a writer stores in a row: long enough to span several buffers'
// worth of a request, and different in every row.
std::string RowText(int writer, int row)
{
    return "w" + std::to_string(writer) + "r" + std::to_string(row) + std::string(40 + (row % 50), 'a' + writer);
}

// One thread sets connection attributes (the current catalog, a statement
// attribute that passes on to every statement), reads them, the
// connection's diagnostics and information over and over, while writers
// insert rows through prepared statements with parameters, read each back,
// and list the keyspace's tables: every call of theirs succeeds, and
// Cassandra holds each row as written.
TEST_F(DirectConnectionThreadsTest, ConnectionCallsBesidePreparedWritesKeepEveryRowConcurrent)
{
    constexpr int WRITERS = 4;
    constexpr int ROWS_EACH = 60;
    const std::string table = std::string(KEYSPACE) + ".connection_calls_beside_writes";
    const SQLHDBC setup = Connect(1);
    const SQLHSTMT setupStatement = NewStatement(setup);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ("", Run(setupStatement, std::string("CREATE KEYSPACE IF NOT EXISTS ") + KEYSPACE +
                                          " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"));
    ASSERT_EQ("", Run(setupStatement, "DROP TABLE IF EXISTS " + table));
    ASSERT_EQ("", Run(setupStatement, "CREATE TABLE " + table + " (id int PRIMARY KEY, g int, v int, s text)"));

    const SQLHDBC connection = Connect(2);
    const SQLHSTMT schemaStatement = NewStatement(Connect(1));
    SQLCHAR catalog[256] = {};
    SQLINTEGER catalogLength = 0;
    ASSERT_EQ(SQL_SUCCESS, m_entries.m_getConnection(connection, SQL_ATTR_CURRENT_CATALOG, catalog,
                                                     sizeof(catalog), &catalogLength))
        << Diagnostics(SQL_HANDLE_DBC, connection);
    ASSERT_FALSE(HasFailure());
    // Statements are made before the threads start: their making is a call
    // on the connection handle as well.
    std::vector<SQLHSTMT> inserts;
    std::vector<SQLHSTMT> selects;
    for (int writer = 0; writer < WRITERS; ++writer)
    {
        inserts.push_back(NewStatement(connection));
        selects.push_back(NewStatement(connection));
    }
    std::atomic<int> writersLeft{WRITERS};
    std::vector<std::string> failures(WRITERS);
    std::vector<std::thread> threads;
    for (int writer = 0; writer < WRITERS; ++writer)
    {
        threads.emplace_back([&, writer] {
            std::string& failure = failures[writer];
            const SQLHSTMT insert = inserts[writer];
            const SQLHSTMT select = selects[writer];
            SQLINTEGER id = 0;
            SQLINTEGER g = writer;
            SQLINTEGER v = 0;
            char text[256] = {};
            SQLLEN textLength = SQL_NTS;
            const std::string insertText = "INSERT INTO " + table + " (id, g, v, s) VALUES (?, ?, ?, ?)";
            const std::string selectText = "SELECT g, v, s FROM " + table + " WHERE id = ?";
            if (!SQL_SUCCEEDED(m_entries.m_prepare(insert, (SQLCHAR*)insertText.c_str(), SQL_NTS)) ||
                !SQL_SUCCEEDED(m_entries.m_prepare(select, (SQLCHAR*)selectText.c_str(), SQL_NTS)))
            {
                failure += "prepare: " + Diagnostics(SQL_HANDLE_STMT, insert) + Diagnostics(SQL_HANDLE_STMT, select);
                --writersLeft;
                return;
            }
            m_entries.m_bindParameter(insert, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr);
            m_entries.m_bindParameter(insert, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &g, 0, nullptr);
            m_entries.m_bindParameter(insert, 3, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &v, 0, nullptr);
            m_entries.m_bindParameter(insert, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, sizeof(text), 0, text,
                                      sizeof(text), &textLength);
            m_entries.m_bindParameter(select, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr);
            for (int row = 0; row < ROWS_EACH; ++row)
            {
                id = writer * ROWS_EACH + row;
                v = row;
                const std::string expectedText = RowText(writer, row);
                std::strcpy(text, expectedText.c_str());
                if (!SQL_SUCCEEDED(m_entries.m_execute(insert)))
                {
                    failure += "insert " + std::to_string(id) + ": " + Diagnostics(SQL_HANDLE_STMT, insert);
                    continue;
                }
                if (!SQL_SUCCEEDED(m_entries.m_execute(select)) || (SQL_SUCCESS != m_entries.m_fetch(select)))
                {
                    failure += "read of " + std::to_string(id) + ": " + Diagnostics(SQL_HANDLE_STMT, select);
                }
                else
                {
                    // Columns in order: one after the other.
                    std::string read = Cell(select, 1);
                    read += "," + Cell(select, 2);
                    read += "," + Cell(select, 3);
                    const std::string expected =
                        std::to_string(writer) + "," + std::to_string(row) + "," + expectedText;
                    if (expected != read)
                    {
                        failure += "read of " + std::to_string(id) + ": " + read + "\n";
                    }
                }
                m_entries.m_freeStatement(select, SQL_CLOSE);
            }
            --writersLeft;
        });
    }
    // Catalog functions take the current catalog as their catalog.
    const SQLHSTMT listing = NewStatement(connection);
    std::string listingFailure;
    std::thread listings([&] {
        while ((0 < writersLeft) && listingFailure.empty())
        {
            if (!SQL_SUCCEEDED(m_entries.m_tables(listing, nullptr, 0, (SQLCHAR*)KEYSPACE, SQL_NTS, nullptr, 0,
                                                  nullptr, 0)))
            {
                listingFailure = "SQLTables: " + Diagnostics(SQL_HANDLE_STMT, listing);
            }
            m_entries.m_freeStatement(listing, SQL_CLOSE);
        }
    });
    std::string connectionFailure;
    std::thread connectionCalls([&] {
        SQLULEN queryTimeout = 0;
        while (0 < writersLeft)
        {
            // Refused (24000) while a statement has a cursor open: still a
            // change of the connection's state, as far as the threads go.
            m_entries.m_setConnection(connection, SQL_ATTR_CURRENT_CATALOG, catalog, SQL_NTS);
            m_entries.m_setConnection(connection, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_WRITE),
                                      0);
            m_entries.m_setConnection(connection, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(0), 0);
            // A statement attribute set on the connection passes on to its
            // statements, which read it at each execution.
            queryTimeout = (0 == queryTimeout) ? 60 : 0;
            m_entries.m_setConnection(connection, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(queryTimeout),
                                      0);
            SQLCHAR state[6];
            SQLINTEGER native = 0;
            SQLCHAR message[512];
            SQLSMALLINT length = 0;
            m_entries.m_getDiagnostic(SQL_HANDLE_DBC, connection, 1, state, &native, message, sizeof(message),
                                      &length);
            SQLCHAR value[256] = {};
            SQLINTEGER valueLength = 0;
            if (SQL_SUCCEEDED(m_entries.m_getConnection(connection, SQL_ATTR_CURRENT_CATALOG, value, sizeof(value),
                                                        &valueLength)) &&
                (0 != std::strcmp(reinterpret_cast<char*>(catalog), reinterpret_cast<char*>(value))))
            {
                connectionFailure = std::string("current catalog read as ") + reinterpret_cast<char*>(value);
            }
            SQLUINTEGER dead = SQL_CD_TRUE;
            if (SQL_SUCCEEDED(m_entries.m_getConnection(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
                (SQL_CD_FALSE != dead))
            {
                connectionFailure = "connection read as dead";
            }
            SQLCHAR info[256] = {};
            SQLSMALLINT infoLength = 0;
            for (const SQLUSMALLINT infoType : {SQL_DATABASE_NAME, SQL_SEARCH_PATTERN_ESCAPE, SQL_DBMS_NAME})
            {
                m_entries.m_getInfo(connection, infoType, info, sizeof(info), &infoLength);
            }
            SQLCHAR nativeText[256] = {};
            SQLINTEGER nativeLength = 0;
            m_entries.m_nativeSql(connection, (SQLCHAR*)"SELECT 1", SQL_NTS, nativeText, sizeof(nativeText),
                                  &nativeLength);
        }
    });
    // Another client changes the keyspace's schema meanwhile: each execution
    // then checks its tables against the session's new schema.
    const std::string sideTable = std::string(KEYSPACE) + ".connection_calls_side";
    std::string schemaFailure;
    std::thread schemaChanges([&] {
        for (int change = 0; (0 < writersLeft) && schemaFailure.empty(); ++change)
        {
            schemaFailure = Run(schemaStatement, (0 == change % 2) ? "CREATE TABLE IF NOT EXISTS " + sideTable +
                                                                         " (k int PRIMARY KEY)"
                                                                   : "DROP TABLE IF EXISTS " + sideTable);
        }
    });
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    connectionCalls.join();
    listings.join();
    schemaChanges.join();
    EXPECT_EQ("", listingFailure);
    EXPECT_EQ("", schemaFailure);
    EXPECT_EQ("", connectionFailure);
    for (int writer = 0; writer < WRITERS; ++writer)
    {
        EXPECT_EQ("", failures[writer]) << writer;
    }

    // Read back through CQL.
    ASSERT_EQ("", Run(setupStatement, "SELECT id, g, v, s FROM " + table));
    int written = 0;
    while (SQL_SUCCESS == m_entries.m_fetch(setupStatement))
    {
        const int id = std::stoi(Cell(setupStatement, 1));
        const int writer = id / ROWS_EACH;
        const int row = id % ROWS_EACH;
        const std::string g = Cell(setupStatement, 2);
        const std::string v = Cell(setupStatement, 3);
        const std::string s = Cell(setupStatement, 4);
        EXPECT_EQ(std::to_string(writer) + " " + std::to_string(row) + " " + RowText(writer, row),
                  g + " " + v + " " + s)
            << id;
        ++written;
    }
    EXPECT_EQ(WRITERS * ROWS_EACH, written);
    m_entries.m_freeStatement(setupStatement, SQL_CLOSE);
    Run(setupStatement, "DROP TABLE IF EXISTS " + table);
}

// Writes rows k = 0 .. count - 1 of a new table (k int PRIMARY KEY) in
// batches; "" when every batch went in, else why.
std::string FillKeys(const std::function<std::string(const std::string&)>& run, const std::string& table,
                     int count)
{
    std::string failure = run("DROP TABLE IF EXISTS " + table);
    failure += failure.empty() ? run("CREATE TABLE " + table + " (k int PRIMARY KEY)") : "";
    for (int first = 0; failure.empty() && (first < count); first += 200)
    {
        std::string batch = "BEGIN UNLOGGED BATCH ";
        for (int k = first; k < std::min(count, first + 200); ++k)
        {
            batch += "INSERT INTO " + table + " (k) VALUES (" + std::to_string(k) + "); ";
        }
        failure = run(batch + "APPLY BATCH");
    }
    return failure;
}

// One thread counts a join of 3,000 x 2,000 rows while another runs quick
// queries on a statement of its own and the main thread asks to disconnect,
// over and over: each disconnect is refused (HY010) and keeps its record
// although a statement of another thread is freed before it is read; the
// calls of the other threads run as if no disconnect had been tried, and
// the join counts every pair. Through the driver's exports and through
// unixODBC with the driver registered with Threading = 0.
TEST_F(DirectConnectionThreadsTest, RefusedDisconnectLeavesTheCallsOfOtherThreadsConcurrent)
{
    const std::string left = std::string(KEYSPACE) + ".ja";
    const std::string right = std::string(KEYSPACE) + ".jb";
    const SQLHSTMT setup = NewStatement(Connect(1));
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ("", Run(setup, std::string("CREATE KEYSPACE IF NOT EXISTS ") + KEYSPACE +
                                 " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"));
    const auto run = [&](const std::string& text) { return Run(setup, text); };
    ASSERT_EQ("", FillKeys(run, left, 3000));
    ASSERT_EQ("", FillKeys(run, right, 2000));

    // unixODBC reads its registration at each connect.
    const std::string directory = ::testing::TempDir() + "orvel-direct-threads-" + std::to_string(getpid());
    mkdir(directory.c_str(), 0700);
    {
        std::ofstream registration(directory + "/odbcinst.ini");
        registration << "[OrvelCassandra]\nDriver = " << Orvel::Test::CassandraDriverPath() << "\nThreading = 0\n";
    }
    setenv("ODBCSYSINI", directory.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    void* driverManager = dlopen("libodbc.so.2", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, driverManager) << dlerror();
    Orvel::ODBC::Test::DirectDriverEntries managed;
    ASSERT_TRUE(managed.Load(driverManager));

    const std::string count = "SELECT COUNT(*) FROM " + left + " a, " + right + " b WHERE a.k + b.k >= 0";
    const std::string point = "SELECT k FROM " + left + " WHERE k = 7";
    for (const bool isManaged : {false, true})
    {
        SCOPED_TRACE(isManaged ? "through unixODBC" : "through the driver's exports");
        const Orvel::ODBC::Test::DirectDriverEntries& api = isManaged ? managed : m_entries;
        SQLHENV environment = m_environment;
        if (isManaged)
        {
            ASSERT_EQ(SQL_SUCCESS, api.m_allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
            ASSERT_EQ(SQL_SUCCESS, api.m_setEnvironment(environment, SQL_ATTR_ODBC_VERSION,
                                                        reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
        }
        SQLHDBC connection = SQL_NULL_HDBC;
        ASSERT_EQ(SQL_SUCCESS, api.m_allocate(SQL_HANDLE_DBC, environment, &connection));
        const std::string keys = m_nodeKeys + "QueryMode=2;";
        ASSERT_TRUE(SQL_SUCCEEDED(api.m_connect(connection, nullptr, (SQLCHAR*)keys.c_str(), SQL_NTS, nullptr, 0,
                                                nullptr, SQL_DRIVER_NOPROMPT)))
            << api.Diagnostics(SQL_HANDLE_DBC, connection);
        // The statement calls of the threads, and the statements freed
        // between each refusal and its reading.
        SQLHSTMT slow = SQL_NULL_HSTMT;
        SQLHSTMT quick = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, api.m_allocate(SQL_HANDLE_STMT, connection, &slow));
        ASSERT_EQ(SQL_SUCCESS, api.m_allocate(SQL_HANDLE_STMT, connection, &quick));
        std::vector<SQLHSTMT> spares(40, SQL_NULL_HSTMT);
        for (SQLHSTMT& spare : spares)
        {
            ASSERT_EQ(SQL_SUCCESS, api.m_allocate(SQL_HANDLE_STMT, connection, &spare));
        }

        std::atomic<bool> isCounting{false};
        std::atomic<bool> isCounted{false};
        std::string counted;
        std::thread counter([&] {
            isCounting = true;
            char value[64] = {};
            SQLLEN indicator = 0;
            const bool isRead = SQL_SUCCEEDED(api.m_execDirect(slow, (SQLCHAR*)count.c_str(), SQL_NTS)) &&
                                (SQL_SUCCESS == api.m_fetch(slow)) &&
                                SQL_SUCCEEDED(api.m_getData(slow, 1, SQL_C_CHAR, value, sizeof(value), &indicator));
            // At once: no disconnect is asked once this thread's calls ended.
            isCounted = true;
            counted = isRead ? std::string(value) : "error: " + api.Diagnostics(SQL_HANDLE_STMT, slow);
        });
        std::string quickFailure;
        std::thread quickCalls([&] {
            while (!isCounted && quickFailure.empty())
            {
                char value[64] = {};
                SQLLEN indicator = 0;
                api.m_freeStatement(quick, SQL_CLOSE);
                if (!SQL_SUCCEEDED(api.m_execDirect(quick, (SQLCHAR*)point.c_str(), SQL_NTS)) ||
                    (SQL_SUCCESS != api.m_fetch(quick)) ||
                    !SQL_SUCCEEDED(api.m_getData(quick, 1, SQL_C_CHAR, value, sizeof(value), &indicator)) ||
                    (std::string("7") != value))
                {
                    quickFailure = std::string(value) + " " + api.Diagnostics(SQL_HANDLE_STMT, quick);
                }
                // Room between the calls: a disconnect may find none of
                // this thread's running.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            api.m_freeStatement(quick, SQL_CLOSE);
        });
        while (!isCounting)
        {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::string refusals;
        size_t freed = 0;
        while (!isCounted && (freed < spares.size()))
        {
            const SQLRETURN result = api.m_disconnect(connection);
            if (SQL_ERROR != result)
            {
                refusals += "a disconnect returned " + std::to_string(result) + "\n";
                break;
            }
            std::thread([&] { api.m_free(SQL_HANDLE_STMT, spares[freed++]); }).join();
            const std::string refusal = api.Diagnostics(SQL_HANDLE_DBC, connection);
            if ((0 != refusal.rfind("HY010", 0)) || (std::string::npos == refusal.find("running")))
            {
                refusals += "refusal " + std::to_string(freed) + " read as \"" + refusal + "\"\n";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        counter.join();
        quickCalls.join();
        EXPECT_LT(0u, freed) << "the count was too quick to show anything";
        EXPECT_EQ("", refusals);
        EXPECT_EQ("", quickFailure);
        EXPECT_EQ("6000000", counted);
        for (size_t spare = freed; spare < spares.size(); ++spare)
        {
            api.m_free(SQL_HANDLE_STMT, spares[spare]);
        }
        api.m_free(SQL_HANDLE_STMT, quick);
        api.m_free(SQL_HANDLE_STMT, slow);
        EXPECT_EQ(SQL_SUCCESS, api.m_disconnect(connection)) << api.Diagnostics(SQL_HANDLE_DBC, connection);
        api.m_free(SQL_HANDLE_DBC, connection);
        if (isManaged)
        {
            api.m_free(SQL_HANDLE_ENV, environment);
        }
    }
    Run(setup, "DROP TABLE IF EXISTS " + left);
    Run(setup, "DROP TABLE IF EXISTS " + right);
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
