// Calls made on the test driver library directly, without the Driver
// Manager: what unixODBC itself refuses must still be sound in the driver.

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "tests/ODBC/EndToEnd/DirectDriverEntries.h"
#include "tests/ODBC/EndToEnd/EndToEndFixture.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// The driver's own entry points, looked up in the library.
class DirectDriverEndToEndTest : public ::testing::Test, protected DirectDriverEntries
{
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the library's symbols at load, so a missing one fails here and not in
        // the middle of a test. RTLD_LOCAL keeps the driver's names out of the global scope, where
        // they could mix with a Driver Manager's functions of the same names.
        m_library = dlopen(Orvel::Test::TestDriverPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, m_library) << dlerror();
        ASSERT_TRUE(Load(m_library));
        ASSERT_EQ(SQL_SUCCESS, m_allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        // ODBC wants the version set before a connection is allocated on the environment. The
        // number travels in the pointer argument itself, so there is no buffer and the length is
        // 0.
        ASSERT_EQ(SQL_SUCCESS, m_setEnvironment(m_environment, SQL_ATTR_ODBC_VERSION,
                                                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
        ASSERT_EQ(SQL_SUCCESS, m_allocate(SQL_HANDLE_DBC, m_environment, &m_connection));
        // SQL_SUCCEEDED also accepts SQL_SUCCESS_WITH_INFO, which a connect may return. With no
        // window handle and SQL_DRIVER_NOPROMPT, the string alone must be enough to connect.
        ASSERT_TRUE(SQL_SUCCEEDED(m_connect(m_connection, nullptr, (SQLCHAR*)"DRIVER={OrvelTest};Host=localhost",
                                            SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    }

    void TearDown() override
    {
        // This runs even when an ASSERT ended SetUp early; without a library there are no entry
        // points to call. The order is child before parent: a connection is disconnected before it
        // is freed and freed before its environment, and the library is closed last because the
        // calls above run its code.
        if (nullptr != m_library)
        {
            m_disconnect(m_connection);
            m_free(SQL_HANDLE_DBC, m_connection);
            m_free(SQL_HANDLE_ENV, m_environment);
            dlclose(m_library);
        }
    }

    // The pointer type is deduced from the caller's variable and dlsym checks no types, so that
    // variable must be declared with the exact signature of the export. The return type is void
    // because ASSERT_NE needs it.
    template <typename Function> void Find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(m_library, name));
        ASSERT_NE(nullptr, function) << name;
    }

    void* m_library = nullptr;
    SQLHENV m_environment = SQL_NULL_HANDLE;
    SQLHDBC m_connection = SQL_NULL_HANDLE;
};

// SQLFetch and SQLGetData take a short road for a statement without a task:
// values that name no statement still answer SQL_INVALID_HANDLE, and an
// asynchronous statement's fetch and read still run as tasks with their
// arguments, reading what a synchronous statement reads.
TEST_F(DirectDriverEndToEndTest, FetchAndGetDataRefuseOtherValuesAndRunAsTasks)
{
    // Keeps a value that was a real statement until a moment ago, to be offered as a stale handle
    // below.
    SQLHSTMT freed = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, m_allocate(SQL_HANDLE_STMT, m_connection, &freed));
    ASSERT_EQ(SQL_SUCCESS, m_free(SQL_HANDLE_STMT, freed));
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    // Four ways to name no statement: null, a freed statement, a live handle of another type and a
    // number that is simply made up. The other arguments are valid, so the handle is the only
    // thing left to refuse.
    for (const SQLHANDLE other : {SQLHANDLE(nullptr), freed, SQLHANDLE(m_connection),
                                  reinterpret_cast<SQLHANDLE>(uintptr_t(1) << 40)})
    {
        EXPECT_EQ(SQL_INVALID_HANDLE, m_fetch(other));
        EXPECT_EQ(SQL_INVALID_HANDLE, m_getData(other, 1, SQL_C_SLONG, &value, 0, &indicator));
    }

    // Slot 0 takes the synchronous round's value and slot 1 the asynchronous one's; they are
    // compared after the loop.
    SQLINTEGER values[2] = {};
    for (const bool isAsync : {false, true})
    {
        SQLHSTMT statement = SQL_NULL_HANDLE;
        ASSERT_EQ(SQL_SUCCESS, m_allocate(SQL_HANDLE_STMT, m_connection, &statement));
        // Executed before the asynchronous attribute is set, so this call answers SQL_SUCCESS
        // directly in both rounds and only the fetches and the read can become tasks.
        ASSERT_EQ(SQL_SUCCESS, m_execDirect(statement, (SQLCHAR*)"SELECT * FROM bench LIMIT 3", SQL_NTS));
        ASSERT_EQ(SQL_SUCCESS,
                  m_setStatement(
                      statement, SQL_ATTR_ASYNC_ENABLE,
                      reinterpret_cast<SQLPOINTER>(isAsync ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF), 0));
        // Polls as ODBC asks: the same call is repeated with the same arguments until it answers
        // something other than SQL_STILL_EXECUTING. The first answer also proves the path taken:
        // the asynchronous round must see SQL_STILL_EXECUTING at least once, the synchronous round
        // never.
        const auto finish = [&](const std::function<SQLRETURN()>& call) {
            SQLRETURN result = call();
            EXPECT_EQ(isAsync, SQL_STILL_EXECUTING == result);
            while (SQL_STILL_EXECUTING == result)
            {
                std::this_thread::yield();
                result = call();
            }
            return result;
        };
        // Two fetches put the cursor on the second of at most three rows, so the read below
        // happens past the first row.
        EXPECT_EQ(SQL_SUCCESS, finish([&] { return m_fetch(statement); }));
        EXPECT_EQ(SQL_SUCCESS, finish([&] { return m_fetch(statement); }));
        // Cleared because the earlier round left its length here, and the check after the read
        // would pass on that old value.
        indicator = 0;
        EXPECT_EQ(SQL_SUCCESS, finish([&] {
                      return m_getData(statement, 1, SQL_C_SLONG, &values[isAsync ? 1 : 0], 0, &indicator);
                  }));
        EXPECT_EQ(SQLLEN(sizeof(SQLINTEGER)), indicator);
        EXPECT_EQ(SQL_SUCCESS, m_free(SQL_HANDLE_STMT, statement));
    }
    EXPECT_EQ(values[0], values[1]);
}

// Freeing a statement whose task runs waits for the task, which still uses
// the statement, instead of freeing it under the worker; the task is canceled
// first, so the free does not wait out its whole sleep.
TEST_F(DirectDriverEndToEndTest, FreeingAStatementWaitsForItsRunningTask)
{
    SQLHSTMT statement = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, m_allocate(SQL_HANDLE_STMT, m_connection, &statement));
    ASSERT_EQ(SQL_SUCCESS, m_setStatement(statement, SQL_ATTR_ASYNC_ENABLE,
                                          reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    // Taken before the statement starts, so the limit below covers the whole life of the task.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(SQL_STILL_EXECUTING, m_execDirect(statement, (SQLCHAR*)"SLEEP 300", SQL_NTS));
    // Gives the task time to get into its sleep. The free then begins at about 50 ms and must end
    // before 250 ms; one that waited out a 300 ms sleep would miss that limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(SQL_SUCCESS, m_free(SQL_HANDLE_STMT, statement));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // The second free must find no statement, which shows that the first one really removed it.
    EXPECT_EQ(SQL_INVALID_HANDLE, m_free(SQL_HANDLE_STMT, statement));
}

// A disconnect destroys the statements under the connection's lock, which a
// running task needs too: the tasks end first, so the disconnect neither
// hangs nor frees a statement under its task.
TEST_F(DirectDriverEndToEndTest, DisconnectingWhileATaskRunsNeitherHangsNorFreesUnderIt)
{
    for (const char* text : {"SLEEP 300", "SELECT * FROM bench LIMIT 100"})
    {
        SQLHSTMT statement = SQL_NULL_HANDLE;
        ASSERT_EQ(SQL_SUCCESS, m_allocate(SQL_HANDLE_STMT, m_connection, &statement));
        ASSERT_EQ(SQL_SUCCESS, m_setStatement(statement, SQL_ATTR_ASYNC_ENABLE,
                                              reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
        // No pause follows, unlike in the test above, so the disconnect may also meet a task that
        // has barely begun.
        ASSERT_EQ(SQL_STILL_EXECUTING, m_execDirect(statement, (SQLCHAR*)text, SQL_NTS));
        // Runs on its own thread so that this one can time it and notice a hang.
        auto disconnected = std::async(std::launch::async, [this] { return m_disconnect(m_connection); });
        if (std::future_status::ready != disconnected.wait_for(std::chrono::seconds(10)))
        {
            std::fprintf(stderr, "SQLDisconnect hangs while a task runs\n");
            // A failed assertion would not get out of here: the destructor of a future from
            // std::async waits for its thread, which is stuck. _Exit ends the process without
            // running destructors, hence the message to stderr first.
            std::_Exit(1);
        }
        EXPECT_TRUE(SQL_SUCCEEDED(disconnected.get()));
        // The disconnect has already destroyed the statement, so its handle names nothing any
        // more.
        EXPECT_EQ(SQL_INVALID_HANDLE, m_free(SQL_HANDLE_STMT, statement));
        // The next round and TearDown both expect an open connection on the same handle.
        ASSERT_TRUE(SQL_SUCCEEDED(m_connect(m_connection, nullptr, (SQLCHAR*)"DRIVER={OrvelTest};Host=localhost",
                                            SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    }
}

// A disconnect, or the statement's free, from another thread while a call
// of the statement waits on the data store is refused at once (HY010: the
// application's Driver Manager would free its record of the statement under
// the call) and leaves the call running; once SQLCancel ended it, the
// disconnect or the free succeeds.
TEST_F(DirectDriverEndToEndTest, DisconnectAndFreeWhileACallWaitsAreRefusedUntilItEnds)
{
    for (const bool isDisconnect : {false, true})
    {
        SQLHSTMT statement = SQL_NULL_HANDLE;
        ASSERT_EQ(SQL_SUCCESS, m_allocate(SQL_HANDLE_STMT, m_connection, &statement));
        // The asynchronous attribute is not set here, so the call blocks its own thread until the
        // sleep ends or is canceled.
        auto executed = std::async(std::launch::async,
                                   [this, statement] { return m_execDirect(statement, (SQLCHAR*)"SLEEP 8000", SQL_NTS); });
        // Lets the call get into the driver and start waiting; a free that came earlier could find
        // an idle statement and succeed.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto start = std::chrono::steady_clock::now();
        // ODBC leaves a diagnostic on the handle the failing call was given: the connection for a
        // disconnect, the statement for a free.
        const SQLSMALLINT handleType = isDisconnect ? SQL_HANDLE_DBC : SQL_HANDLE_STMT;
        const SQLHANDLE handle = isDisconnect ? m_connection : statement;
        EXPECT_EQ(SQL_ERROR, isDisconnect ? m_disconnect(m_connection) : m_free(SQL_HANDLE_STMT, statement));
        // Five characters of SQLSTATE and the terminating null. Zeroed, so the comparison below
        // reads a valid string even if nothing is written.
        SQLCHAR state[6] = {};
        SQLCHAR message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  m_getDiagnostic(handleType, handle, 1, state, &native, message, sizeof(message), &length));
        EXPECT_EQ(std::string("HY010"), reinterpret_cast<char*>(state)) << message;
        EXPECT_NE(std::string::npos, std::string(reinterpret_cast<char*>(message)).find("running")) << message;
        // A timeout is the wanted answer: the refusal must not have ended or canceled the call.
        EXPECT_EQ(std::future_status::timeout, executed.wait_for(std::chrono::milliseconds(300)));
        EXPECT_EQ(SQL_SUCCESS, m_cancel(statement));
        // The wait above uses 300 ms of the 2000, leaving about 1700 for the refusal, the
        // diagnostic and the cancel. If one of them waited for the 8000 ms sleep, roughly 7800 ms
        // would have passed.
        EXPECT_GE(std::chrono::milliseconds(2000), std::chrono::steady_clock::now() - start) << isDisconnect;
        // SQLCancel only asks the call to stop. It must have returned before the disconnect or
        // free is tried again, or that would be refused once more.
        ASSERT_EQ(std::future_status::ready, executed.wait_for(std::chrono::seconds(10)));
        executed.get();
        if (isDisconnect)
        {
            EXPECT_TRUE(SQL_SUCCEEDED(m_disconnect(m_connection)));
        }
        else
        {
            EXPECT_EQ(SQL_SUCCESS, m_free(SQL_HANDLE_STMT, statement));
        }
        EXPECT_EQ(SQL_INVALID_HANDLE, m_free(SQL_HANDLE_STMT, statement));
        if (isDisconnect)
        {
            ASSERT_TRUE(SQL_SUCCEEDED(m_connect(m_connection, nullptr, (SQLCHAR*)"DRIVER={OrvelTest};Host=localhost",
                                                SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
        }
    }
}

// The connection passes SQL_ATTR_ASYNC_ENABLE to its statements under its
// own lock while a statement's call, holding the statement's call lock,
// waits for that lock: the switch must not wait for the call lock.
TEST_F(DirectDriverEndToEndTest, AsyncSwitchOnTheConnectionNeverWaitsForAStatementsCall)
{
    SQLHSTMT statement = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, m_allocate(SQL_HANDLE_STMT, m_connection, &statement));
    std::atomic<bool> isStopping{false};
    std::atomic<int64_t> switches{0};
    std::atomic<int64_t> executions{0};
    std::thread switcher([&] {
        while (!isStopping)
        {
            // The value stays OFF, so the executor's calls remain synchronous while the switch
            // itself is exercised over and over.
            m_setConnection(m_connection, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0);
            ++switches;
        }
    });
    std::thread executor([&] {
        while (!isStopping)
        {
            m_execDirect(statement, (SQLCHAR*)"UPDATE canned SET x = 1", SQL_NTS);
            ++executions;
        }
    });
    for (int round = 0; round < 8; ++round)
    {
        // Both counters only grow, so an unchanged sum means that neither thread finished a call
        // in 250 ms, which is how two threads waiting for each other look. Eight rounds give about
        // two seconds for the locks to collide.
        const int64_t before = switches + executions;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (before == switches + executions)
        {
            std::fprintf(stderr, "the connection's async switch and a statement's call wait for each other\n");
            // Joining threads that wait for each other would never return, so the process ends
            // here instead.
            std::_Exit(1);
        }
    }
    // Both threads must be joined before the free, since the executor still uses the statement,
    // and before the locals they capture by reference go away.
    isStopping = true;
    switcher.join();
    executor.join();
    EXPECT_EQ(SQL_SUCCESS, m_free(SQL_HANDLE_STMT, statement));
}

// A null output handle pointer is refused; nothing is made.
TEST_F(DirectDriverEndToEndTest, NullOutputHandlePointerIsRefused)
{
    EXPECT_EQ(SQL_ERROR, m_allocate(SQL_HANDLE_STMT, m_connection, nullptr));
    EXPECT_EQ(SQL_ERROR, m_allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, nullptr));
    // Here the handle type is not one ODBC defines either, so two arguments are wrong at once and
    // the answer is still a plain SQL_ERROR.
    EXPECT_EQ(SQL_ERROR, m_allocate(9, m_connection, nullptr));
}

// What the driver's SQLGetFunctions reports (asked directly: the Driver
// Manager answers with its own view) is exactly what the library exports.
TEST_F(DirectDriverEndToEndTest, ReportedFunctionsAreTheExportedOnes)
{
    SQLRETURN (*getFunctions)(SQLHDBC, SQLUSMALLINT, SQLUSMALLINT*) = nullptr;
    Find(getFunctions, "SQLGetFunctions");
    // One bit for each function id, in 16-bit words: id 43 (SQLGetData) is bit 11 of word 2, as 43
    // = 2 * 16 + 11. Zeroed, so a bit that is set was set by the driver.
    std::vector<SQLUSMALLINT> bitmap(SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, 0);
    ASSERT_EQ(SQL_SUCCESS, getFunctions(m_connection, SQL_API_ODBC3_ALL_FUNCTIONS, bitmap.data()));

    struct Function
    {
        SQLUSMALLINT m_id;
        const char* m_name;
    };
    // Pairs each id with the name looked up in the library. A function the driver newly reports
    // must be added here, or the last loop fails on its id.
    const Function functions[] = {
        {SQL_API_SQLALLOCHANDLE, "SQLAllocHandle"},   {SQL_API_SQLBINDCOL, "SQLBindCol"},
        {SQL_API_SQLBINDPARAMETER, "SQLBindParameter"}, {SQL_API_SQLBROWSECONNECT, "SQLBrowseConnect"},
        {SQL_API_SQLCANCEL, "SQLCancel"},             {SQL_API_SQLCANCELHANDLE, "SQLCancelHandle"},
        {SQL_API_SQLCLOSECURSOR, "SQLCloseCursor"},   {SQL_API_SQLCOLATTRIBUTE, "SQLColAttribute"},
        {SQL_API_SQLCOLUMNPRIVILEGES, "SQLColumnPrivileges"}, {SQL_API_SQLCOLUMNS, "SQLColumns"},
        {SQL_API_SQLCONNECT, "SQLConnect"},           {SQL_API_SQLCOPYDESC, "SQLCopyDesc"},
        {SQL_API_SQLDATASOURCES, "SQLDataSources"},   {SQL_API_SQLDESCRIBECOL, "SQLDescribeCol"},
        {SQL_API_SQLDESCRIBEPARAM, "SQLDescribeParam"}, {SQL_API_SQLDISCONNECT, "SQLDisconnect"},
        {SQL_API_SQLDRIVERCONNECT, "SQLDriverConnect"}, {SQL_API_SQLDRIVERS, "SQLDrivers"},
        {SQL_API_SQLENDTRAN, "SQLEndTran"},           {SQL_API_SQLEXECDIRECT, "SQLExecDirect"},
        {SQL_API_SQLEXECUTE, "SQLExecute"},           {SQL_API_SQLEXTENDEDFETCH, "SQLExtendedFetch"},
        {SQL_API_SQLFETCH, "SQLFetch"},               {SQL_API_SQLFETCHSCROLL, "SQLFetchScroll"},
        {SQL_API_SQLFOREIGNKEYS, "SQLForeignKeys"},   {SQL_API_SQLFREEHANDLE, "SQLFreeHandle"},
        {SQL_API_SQLFREESTMT, "SQLFreeStmt"},         {SQL_API_SQLGETCONNECTATTR, "SQLGetConnectAttr"},
        {SQL_API_SQLGETCURSORNAME, "SQLGetCursorName"}, {SQL_API_SQLGETDATA, "SQLGetData"},
        {SQL_API_SQLGETDESCFIELD, "SQLGetDescField"}, {SQL_API_SQLGETDESCREC, "SQLGetDescRec"},
        {SQL_API_SQLGETDIAGFIELD, "SQLGetDiagField"}, {SQL_API_SQLGETDIAGREC, "SQLGetDiagRec"},
        {SQL_API_SQLGETENVATTR, "SQLGetEnvAttr"},     {SQL_API_SQLGETFUNCTIONS, "SQLGetFunctions"},
        {SQL_API_SQLGETINFO, "SQLGetInfo"},           {SQL_API_SQLGETSTMTATTR, "SQLGetStmtAttr"},
        {SQL_API_SQLGETTYPEINFO, "SQLGetTypeInfo"},   {SQL_API_SQLMORERESULTS, "SQLMoreResults"},
        {SQL_API_SQLNATIVESQL, "SQLNativeSql"},       {SQL_API_SQLNUMPARAMS, "SQLNumParams"},
        {SQL_API_SQLNUMRESULTCOLS, "SQLNumResultCols"}, {SQL_API_SQLPARAMDATA, "SQLParamData"},
        {SQL_API_SQLPREPARE, "SQLPrepare"},           {SQL_API_SQLPRIMARYKEYS, "SQLPrimaryKeys"},
        {SQL_API_SQLPROCEDURECOLUMNS, "SQLProcedureColumns"}, {SQL_API_SQLPROCEDURES, "SQLProcedures"},
        {SQL_API_SQLPUTDATA, "SQLPutData"},           {SQL_API_SQLROWCOUNT, "SQLRowCount"},
        {SQL_API_SQLSETCONNECTATTR, "SQLSetConnectAttr"}, {SQL_API_SQLSETCURSORNAME, "SQLSetCursorName"},
        {SQL_API_SQLSETDESCFIELD, "SQLSetDescField"}, {SQL_API_SQLSETDESCREC, "SQLSetDescRec"},
        {SQL_API_SQLSETENVATTR, "SQLSetEnvAttr"},     {SQL_API_SQLSETPOS, "SQLSetPos"},
        {SQL_API_SQLSETSTMTATTR, "SQLSetStmtAttr"},   {SQL_API_SQLSPECIALCOLUMNS, "SQLSpecialColumns"},
        {SQL_API_SQLSTATISTICS, "SQLStatistics"},     {SQL_API_SQLTABLEPRIVILEGES, "SQLTablePrivileges"},
        {SQL_API_SQLTABLES, "SQLTables"},
    };
    std::set<SQLUSMALLINT> named;
    for (const Function& function : functions)
    {
        named.insert(function.m_id);
        // Checks both directions: a function exported but not reported fails, and so does one
        // reported but not exported.
        EXPECT_EQ(nullptr != dlsym(m_library, function.m_name), SQL_FUNC_EXISTS(bitmap.data(), function.m_id))
            << function.m_name;
    }
    // Goes through every bit of the map, 250 words * 16 = 4000 ids, to catch those the table does
    // not name and the loop above therefore cannot see.
    for (SQLUSMALLINT id = 0; id < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * 16; ++id)
    {
        EXPECT_FALSE((0 == named.count(id)) && SQL_FUNC_EXISTS(bitmap.data(), id)) << "reported, not listed: " << id;
    }
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
