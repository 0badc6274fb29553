#include "ODBC/Driver.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include "DSI/DSIDriverSingleton.h"
#include "ODBC/CInterface.h"
#include "ODBC/CallDispatch.h"
#include "ODBC/Connection.h"
#include "ODBC/Environment.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/Statement.h"
#include "Support/CriticalSectionLock.h"
#include "Support/OrvelSettingReader.h"
#include "Support/ThreadPool.h"
#include "tests/DSI/TestDataStore/TestDriver.h"
#include "tests/DSI/TestDataStore/TestLogger.h"

namespace Orvel {
namespace ODBC {
namespace {

uintptr_t Value(SQLHANDLE handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

std::u16string SqlState(HandleDiagnostics& diagnostics, int16_t record)
{
    char16_t state[6] = {};
    diagnostics.SQLGetDiagRec(record, state, nullptr, nullptr, 0, nullptr);
    return state;
}

class DriverTest : public ::testing::Test
{
protected:
    DriverTest() { DSI::Test::InstallTestDataStore(); }
};

TEST_F(DriverTest, HandlesCountFromOneAcrossKinds)
{
    Driver driver;
    ASSERT_TRUE(driver.EnsureInitialized());
    SQLHANDLE environment = nullptr;
    ASSERT_EQ(SQL_SUCCESS, driver.CreateEnvironment(&environment));
    EXPECT_EQ(1u, Value(environment));
    Environment* object = driver.GetEnvironment(1);
    ASSERT_NE(nullptr, object);
    object->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHANDLE connection = nullptr;
    ASSERT_EQ(SQL_SUCCESS, object->SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection));
    EXPECT_EQ(2u, Value(connection));
    EXPECT_NE(nullptr, driver.GetConnection(2));
    EXPECT_EQ(&object->GetDiagnostics(), driver.GetDiagnostics(SQL_HANDLE_ENV, 1));
    EXPECT_EQ(&driver.GetConnection(2)->GetDiagnostics(), driver.GetDiagnostics(SQL_HANDLE_DBC, 2));
    EXPECT_EQ(nullptr, driver.GetDiagnostics(SQL_HANDLE_DBC, 1));
    EXPECT_EQ(nullptr, driver.GetDiagnostics(SQL_HANDLE_STMT, 2));
    EXPECT_EQ(nullptr, driver.GetStatement(2));
    EXPECT_EQ(nullptr, driver.GetDescriptor(2));

    // Freeing the environment takes its connection's value out of the table.
    EXPECT_EQ(SQL_SUCCESS, driver.FreeEnvironment(1));
    EXPECT_EQ(nullptr, driver.GetEnvironment(1));
    EXPECT_EQ(nullptr, driver.GetConnection(2));
    EXPECT_EQ(SQL_INVALID_HANDLE, driver.FreeEnvironment(1));
    EXPECT_EQ(SQL_INVALID_HANDLE, driver.FreeEnvironment(77));

    // Freed values come back oldest first, whatever the kind: the
    // environment's, then its connection's.
    ASSERT_EQ(SQL_SUCCESS, driver.CreateEnvironment(&environment));
    EXPECT_EQ(1u, Value(environment));
    ASSERT_EQ(SQL_SUCCESS, driver.CreateEnvironment(&environment));
    EXPECT_EQ(2u, Value(environment));
}

TEST_F(DriverTest, FirstEnvironmentEnablesThePoolAndLastDisablesIt)
{
    Driver driver;
    ASSERT_TRUE(driver.EnsureInitialized());
    Support::ThreadPool* pool = DSI::DSIDriverSingleton::GetThreadPool();
    const int32_t before = pool->GetEnableCount();
    SQLHANDLE first = nullptr;
    SQLHANDLE second = nullptr;
    driver.CreateEnvironment(&first);
    driver.CreateEnvironment(&second);
    EXPECT_EQ(before + 1, pool->GetEnableCount());
    driver.FreeEnvironment(Value(first));
    EXPECT_EQ(before + 1, pool->GetEnableCount());
    driver.FreeEnvironment(Value(second));
    EXPECT_EQ(before, pool->GetEnableCount());
    driver.CreateEnvironment(&first);
    EXPECT_EQ(before + 1, pool->GetEnableCount());
    driver.FreeEnvironment(Value(first));
    EXPECT_EQ(before, pool->GetEnableCount());
}

TEST_F(DriverTest, StartUpLogsVersionsAndEncodings)
{
    Driver driver;
    ASSERT_TRUE(driver.EnsureInitialized());
    auto* dataStore = static_cast<DSI::Test::TestDriver*>(DSI::DSIDriverSingleton::GetDriver());
    DSI::Test::TestLogger& log = dataStore->GetTestLog();
    EXPECT_EQ(&log, driver.GetDriverLog());
    for (const char* line :
         {"SDK Version: 09.05.10.1011", "DSII Version: 09.05.1011", "Database WCHAR Encoding: UTF-16LE",
          "Driver Manager WCHAR Encoding: UTF-16LE", "Detected Driver Manager: ", "Bitness: 64-bit"})
    {
        EXPECT_LE(1u, log.Count(line)) << line;
    }
    // The versions are written at info level whatever the level, which is restored.
    EXPECT_EQ(6, log.GetLogLevel());
}

// These need the data-store layer down when they start: they run before the
// process Driver below starts it for good.
TEST_F(DriverTest, FailedStartUpIsTriedAgain)
{
    ASSERT_EQ(0, DSI::DSIDriverSingleton::GetStartupCount());
    DSI::DSIDriverSingleton::SetDriverFactory(nullptr);
    Driver driver;
    EXPECT_FALSE(driver.EnsureInitialized());
    EXPECT_FALSE(driver.EnsureInitialized());
    SQLHANDLE environment = nullptr;
    EXPECT_EQ(SQL_ERROR, driver.CreateEnvironment(&environment));
    EXPECT_EQ(nullptr, environment);
    EXPECT_EQ(0, DSI::DSIDriverSingleton::GetStartupCount());

    DSI::Test::InstallTestDataStore();
    EXPECT_TRUE(driver.EnsureInitialized());
    EXPECT_FALSE(driver.HasConfigurationWarning());
    EXPECT_EQ(SQL_SUCCESS, driver.CreateEnvironment(&environment));
}

// A configuration warning leaves the driver usable: each new environment
// reports it as information, and the handle is valid.
TEST_F(DriverTest, ConfigurationWarningIsPostedOnEveryNewEnvironment)
{
    ASSERT_EQ(0, DSI::DSIDriverSingleton::GetStartupCount());
    setenv(Support::OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE, "no-such-encoding", 1);
    {
        Driver driver;
        EXPECT_TRUE(driver.EnsureInitialized());
        EXPECT_TRUE(driver.HasConfigurationWarning());
        for (int i = 0; i < 2; ++i)
        {
            SQLHANDLE environment = nullptr;
            ASSERT_EQ(SQL_SUCCESS_WITH_INFO, driver.CreateEnvironment(&environment));
            Environment* object = driver.GetEnvironment(Value(environment));
            ASSERT_NE(nullptr, object);
            EXPECT_EQ(u"HY000", SqlState(object->GetDiagnostics(), 1));
            char16_t message[128] = {};
            object->GetDiagnostics().SQLGetDiagRec(1, nullptr, nullptr, message, 128, nullptr);
            EXPECT_NE(std::u16string::npos, std::u16string(message).find(u"encoding"));
        }
    }
    unsetenv(Support::OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE);
}

// The exported functions' lookups go through the process Driver.
TEST_F(DriverTest, CInterfaceFindsAndPosts)
{
    Driver& driver = Driver::GetInstance();
    ASSERT_TRUE(driver.IsInitialized());
    SQLHANDLE environment = nullptr;
    ASSERT_EQ(SQL_SUCCESS, driver.CreateEnvironment(&environment));
    Environment* object = CInterface::FindEnvironment(environment, "SQLSetEnvAttr");
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(nullptr, CInterface::FindConnection(environment, "SQLConnect"));
    EXPECT_EQ(nullptr, CInterface::FindStatement(environment, "SQLExecute"));
    EXPECT_EQ(nullptr, CInterface::FindDescriptor(environment, "SQLGetDescField"));

    object->GetDiagnostics().PostWarningText(Support::DIAG_01000, 0, Support::orvel_wstring(u"old"), -1, -1);
    CInterface::PostEnvironmentError(environment, Support::DIAG_HY010, Support::orvel_wstring(u"FuncSeqErr"),
                                     "SQLEndTran");
    EXPECT_EQ(1, object->GetDiagnostics().GetRecordCount());
    EXPECT_EQ(u"HY010", SqlState(object->GetDiagnostics(), 1));
    // An unknown handle is only logged.
    CInterface::PostConnectionError(environment, Support::DIAG_HY010, Support::orvel_wstring(u"FuncSeqErr"),
                                    "SQLEndTran");
    EXPECT_EQ(SQL_SUCCESS, driver.FreeEnvironment(Value(environment)));
    EXPECT_EQ(nullptr, CInterface::FindEnvironment(environment, "SQLFreeHandle"));
}

// The statement call of the paused thread stops in its frame's entry event,
// after its lookup and before its body, until the test lets it go.
std::atomic<std::thread::id> s_pausedThread;
std::atomic<bool> s_isPaused{false};
std::atomic<bool> s_mayGo{false};

void PauseAtStatementEntry(int32_t eventCode, uintptr_t)
{
    if ((EventHandlerHelper::EVENT_STATEMENT != eventCode) || (std::this_thread::get_id() != s_pausedThread.load()))
    {
        return;
    }
    s_isPaused = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!s_mayGo && (std::chrono::steady_clock::now() < deadline))
    {
        std::this_thread::yield();
    }
}

std::string StateOf(SQLSMALLINT handleType, SQLHANDLE handle)
{
    SQLCHAR state[6] = {};
    SQLGetDiagRec(handleType, handle, 1, state, nullptr, nullptr, 0, nullptr);
    return reinterpret_cast<char*>(state);
}

class DriverExportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DSI::Test::InstallTestDataStore();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        s_isPaused = false;
        s_mayGo = false;
    }
    void TearDown() override
    {
        EventHandlerHelper::SetEventHandler(nullptr);
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }
    void Connect()
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)"DRIVER={Test};Host=h", SQL_NTS,
                                                   nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    }

    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
};

// A statement call that found its statement is counted before anything else
// runs: a disconnect of another thread meanwhile is refused (HY010) and
// frees nothing under it, whichever exported function it is; once it ended,
// the disconnect succeeds. Freeing the statement (the call's own) does not
// wait for itself.
TEST_F(DriverExportsTest, DisconnectBesideAStatementCallThatFoundItsStatementIsRefusedConcurrent)
{
    SQLINTEGER column = 0;
    SQLLEN indicator = 0;
    SQLULEN rowsetSize = 0;
    const struct
    {
        const char* m_name;
        std::function<SQLRETURN(SQLHSTMT)> m_call;
    } calls[] = {
        {"SQLCancel", [](SQLHSTMT statement) { return SQLCancel(statement); }},
        {"SQLBindCol",
         [&](SQLHSTMT statement) { return SQLBindCol(statement, 1, SQL_C_SLONG, &column, 0, &indicator); }},
        {"SQLGetStmtAttr",
         [&](SQLHSTMT statement) {
             return SQLGetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, &rowsetSize, 0, nullptr);
         }},
        {"SQLFreeStmt(SQL_CLOSE)", [](SQLHSTMT statement) { return SQLFreeStmt(statement, SQL_CLOSE); }},
        {"SQLFreeStmt(SQL_DROP)", [](SQLHSTMT statement) { return SQLFreeStmt(statement, SQL_DROP); }},
        {"SQLFreeHandle", [](SQLHSTMT statement) { return SQLFreeHandle(SQL_HANDLE_STMT, statement); }},
    };
    EventHandlerHelper::SetEventHandler(&PauseAtStatementEntry);
    for (const auto& call : calls)
    {
        ASSERT_NO_FATAL_FAILURE(Connect());
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        s_isPaused = false;
        s_mayGo = false;
        SQLRETURN callResult = SQL_ERROR;
        std::thread caller([&] {
            s_pausedThread = std::this_thread::get_id();
            callResult = call.m_call(statement);
        });
        while (!s_isPaused)
        {
            std::this_thread::yield();
        }
        EXPECT_EQ(SQL_ERROR, SQLDisconnect(m_connection)) << call.m_name;
        EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DBC, m_connection)) << call.m_name;
        s_mayGo = true;
        caller.join();
        s_pausedThread = std::thread::id();
        EXPECT_EQ(SQL_SUCCESS, callResult) << call.m_name << ": " << StateOf(SQL_HANDLE_STMT, statement);
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection)) << call.m_name;
    }
}

// A fetch or SQLGetData of a synchronous application finds its statement
// without counting itself: a disconnect of another thread between that
// lookup and the call's entry succeeds, and the call, on the thread its
// statement's lock is biased to or on another, is refused as made on no
// statement. The statement outlives the call until the next disconnect or the connection's free.
TEST_F(DriverExportsTest, UsualCallOnAStatementFoundBeforeADisconnectIsRefusedConcurrent)
{
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    const struct
    {
        const char* m_name;
        std::function<SQLRETURN(Statement&)> m_call;
    } calls[] = {
        {"SQLFetch", [](Statement& statement) { return statement.SQLFetch(); }},
        {"SQLGetData",
         [&](Statement& statement) { return statement.SQLGetData(1, SQL_C_SLONG, &value, 0, &indicator); }},
    };
    // Tracing takes every call through the full frame.
    Support::ILogger& log = *Driver::GetInstance().GetDriverLog();
    const int32_t levelBefore = log.GetLogLevel();
    log.SetLogLevel(3);
    for (const auto& call : calls)
    {
        for (const bool isCallerBiased : {false, true})
        {
            SCOPED_TRACE(std::string(call.m_name) + (isCallerBiased ? " on the biased thread" : " on another"));
            ASSERT_NO_FATAL_FAILURE(Connect());
            SQLHSTMT statement = SQL_NULL_HSTMT;
            // The first thread to take the statement's lock holds its bias.
            const auto allocate = [&] {
                ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
                SQLULEN rowsetSize = 0;
                ASSERT_EQ(SQL_SUCCESS, SQLGetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, &rowsetSize, 0, nullptr));
            };
            if (!isCallerBiased)
            {
                ASSERT_NO_FATAL_FAILURE(allocate());
            }
            std::atomic<bool> isFound{false};
            std::atomic<bool> mayGo{false};
            bool wasBiased = false;
            SQLRETURN callResult = SQL_SUCCESS;
            std::thread caller([&] {
                if (isCallerBiased)
                {
                    allocate();
                }
                Statement* found = FindSynchronousStatement(statement);
                wasBiased = (nullptr != found) && found->GetStatementLock().IsBiasedToCaller();
                isFound = true;
                while (!mayGo)
                {
                    std::this_thread::yield();
                }
                callResult = (nullptr == found) ? SQL_NO_DATA : call.m_call(*found);
            });
            while (!isFound)
            {
                std::this_thread::yield();
            }
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
            mayGo = true;
            caller.join();
            EXPECT_EQ(isCallerBiased, wasBiased);
            EXPECT_EQ(SQL_INVALID_HANDLE, callResult);
        }
    }
    log.SetLogLevel(levelBefore);
}

// A disconnect that finds a statement busy on its own path (a fetch holding
// the statement's lock) looks for a while before it is refused. The calls
// other threads make meanwhile run as if it had not been tried, and its
// record stays for the application to read though a statement of another
// thread goes in between: freeing a statement is no call on the connection.
TEST_F(DriverExportsTest, RefusedDisconnectLeavesOtherCallsAndKeepsItsRecordConcurrent)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    SQLHSTMT busy = SQL_NULL_HSTMT;
    SQLHSTMT other = SQL_NULL_HSTMT;
    SQLHSTMT freed = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &busy));
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &other));
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &freed));
    Statement* busyStatement = CallDispatch::Find(busy, "test", static_cast<Statement*>(nullptr));
    ASSERT_NE(nullptr, busyStatement);
    std::atomic<bool> isBusy{false};
    std::atomic<bool> isDisconnectDone{false};
    std::thread fetcher([&] {
        Support::CriticalSectionLock held(busyStatement->GetStatementLock());
        isBusy = true;
        while (!isDisconnectDone)
        {
            std::this_thread::yield();
        }
    });
    while (!isBusy)
    {
        std::this_thread::yield();
    }
    std::string callFailure;
    std::atomic<int> calls{0};
    std::atomic<bool> isDone{false};
    std::thread caller([&] {
        SQLULEN rowsetSize = 0;
        while (!isDone && callFailure.empty())
        {
            if (SQL_SUCCESS != SQLGetStmtAttr(other, SQL_ATTR_ROW_ARRAY_SIZE, &rowsetSize, 0, nullptr))
            {
                callFailure = StateOf(SQL_HANDLE_STMT, other);
            }
            ++calls;
            // Room between the calls: the disconnect finds none running.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    // A disconnect that found the caller's call running is refused at once;
    // one that looked at the busy statement took its while.
    int looked = 0;
    for (int round = 0; (round < 2000) && (looked < 3); ++round)
    {
        // Paced: the caller's call that waited for the last one ends first.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto start = std::chrono::steady_clock::now();
        const SQLRETURN result = SQLDisconnect(m_connection);
        EXPECT_EQ(SQL_ERROR, result);
        if (SQL_ERROR != result)
        {
            break;
        }
        looked += (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(50)) ? 1 : 0;
    }
    isDone = true;
    caller.join();
    isDisconnectDone = true;
    fetcher.join();
    EXPECT_EQ(3, looked);
    EXPECT_EQ("", callFailure) << "after " << calls.load() << " calls";
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, freed));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DBC, m_connection));
    // Nothing was left refusing: the connection goes as usual.
    SQLULEN rowsetSize = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(other, SQL_ATTR_ROW_ARRAY_SIZE, &rowsetSize, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
}

} // namespace
} // namespace ODBC
} // namespace Orvel
