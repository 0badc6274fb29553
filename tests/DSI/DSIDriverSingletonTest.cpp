/*
 * Checks the counted start-up of the process-wide driver: the first Initialize builds the driver
 * and its services, later ones raise a count, and the Shutdown that brings the count to zero
 * destroys them. Settings are read during that first start-up, so a test writes its file or
 * environment variable before Initialize and shuts down fully before trying other values. The
 * step-key hook defined here and the TestDriver counters run on for the whole process, so tests
 * compare them with a value taken beforehand.
 */
#include "DSI/DSIDriverSingleton.h"

#include <pthread.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/DriverManagerInfo.h"
#include "Support/OrvelSettingReader.h"
#include "Support/Platform.h"
#include "Support/Security/CredentialProvider.h"
#include "Support/StartupInitException.h"
#include "Support/ThreadPool.h"
#include "Support/TypedDataWrapper/Conversions/CDataPool.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "tests/DSI/DSITestSettings.h"

namespace {

// Atomic because the start-ups in the concurrent test run on several threads.
std::atomic<int32_t> s_stepKeyCalls{0};
// Serves as an address to recognise: the test checks that GetStepKey returns this very variable.
pthread_key_t s_stepKey;

} // namespace

// The tests play a host that exports the step-key hook.
extern "C" __attribute__((visibility("default"))) pthread_key_t* Orvel_GetStepKey()
{
    // Counted to show that a start-up asks the hook once and a repeated Initialize does not ask
    // again.
    ++s_stepKeyCalls;
    return &s_stepKey;
}

namespace Orvel {
namespace DSI {
namespace Test {

using Support::orvel_wstring;

// Several tests end with the driver still started while others expect exact counts from zero, so
// the base fixture has to bring the singleton back to zero between tests.
class DSIDriverSingletonTest : public DSITestSettings
{};

TEST_F(DSIDriverSingletonTest, FirstStartUpBuildsEverythingAndLaterOnesOnlyCount)
{
    // Taken before the start-up, as drivers of earlier tests are already in these totals.
    const int32_t created = TestDriver::GetCreatedCount();
    const int32_t stepKeyCalls = s_stepKeyCalls.load();
    DSIDriverSingleton::Initialize(false);
    IDriver* driver = DSIDriverSingleton::GetDriver();
    ASSERT_NE(nullptr, driver);
    Support::ThreadPool* pool = DSIDriverSingleton::GetThreadPool();
    Support::SqlConverterFactory* converters = Support::SqlConverterFactory::GetInstance();
    EXPECT_NE(nullptr, pool);
    EXPECT_NE(nullptr, DSIDriverSingleton::GetCredentialProvider());
    EXPECT_NE(nullptr, DSIDriverSingleton::GetDriverManagerInfo());
    EXPECT_NE(nullptr, Support::CDataPool::GetInstance());
    EXPECT_EQ(&s_stepKey, DSIDriverSingleton::GetStepKey());
    EXPECT_EQ(stepKeyCalls + 1, s_stepKeyCalls.load());
    EXPECT_EQ(65532, DSIDriverSingleton::GetLongDataSize());
    EXPECT_EQ(65532, DSIDriverSingleton::GetPutDataBufferSize());
    EXPECT_EQ(65532, DSIDriverSingleton::GetStreamingBufferSize());
    EXPECT_FALSE(DSIDriverSingleton::IsTraceToStdErr());
    EXPECT_TRUE(driver->GetModulePath().GetLength() > 0);

    // Brings the count to 2. The pointers saved above must come back unchanged, which shows that
    // nothing was rebuilt.
    DSIDriverSingleton::Initialize(false);
    EXPECT_EQ(2, DSIDriverSingleton::GetStartupCount());
    EXPECT_EQ(driver, DSIDriverSingleton::GetDriver());
    EXPECT_EQ(pool, DSIDriverSingleton::GetThreadPool());
    EXPECT_EQ(converters, Support::SqlConverterFactory::GetInstance());
    EXPECT_EQ(created + 1, TestDriver::GetCreatedCount());
    EXPECT_EQ(stepKeyCalls + 1, s_stepKeyCalls.load());

    // From 2 to 1: the driver stays in use and must not even be marked for shutdown.
    DSIDriverSingleton::Shutdown();
    EXPECT_EQ(driver, DSIDriverSingleton::GetDriver());
    EXPECT_FALSE(driver->IsShutdownMarked());

    const int32_t destroyed = TestDriver::GetDestroyedCount();
    // From 1 to 0, which destroys the driver. The saved driver, pool and converter pointers dangle
    // from here on, so the checks ask the singletons afresh.
    DSIDriverSingleton::Shutdown();
    EXPECT_EQ(0, DSIDriverSingleton::GetStartupCount());
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDriver());
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetThreadPool());
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetCredentialProvider());
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDriverManagerInfo());
    EXPECT_EQ(nullptr, Support::CDataPool::GetInstance());
    EXPECT_EQ(nullptr, Support::OrvelSettingReader::GetInstance());
    EXPECT_EQ(destroyed + 1, TestDriver::GetDestroyedCount());
}

TEST_F(DSIDriverSingletonTest, ShutdownWithoutStartUpNeverGoesBelowZero)
{
    // Were the count to drop to -2 here, the Initialize below would leave it at -1 instead of 1
    // and the driver would not be built.
    DSIDriverSingleton::Shutdown();
    DSIDriverSingleton::Shutdown();
    EXPECT_EQ(0, DSIDriverSingleton::GetStartupCount());
    DSIDriverSingleton::Initialize(false);
    EXPECT_EQ(1, DSIDriverSingleton::GetStartupCount());
    EXPECT_NE(nullptr, DSIDriverSingleton::GetDriver());
    DSIDriverSingleton::Shutdown();
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDriver());
}

TEST_F(DSIDriverSingletonTest, RestartAfterFullShutdownReadsTheDriversOwnSettings)
{
    // Has to precede Initialize, which copies the flag both to the singleton and to Platform.
    WriteSettings("TraceToStdErr=1\n");
    DSIDriverSingleton::Initialize(false);
    EXPECT_TRUE(DSIDriverSingleton::IsTraceToStdErr());
    EXPECT_TRUE(Support::Platform::s_traceToStdErr.load());
    DSIDriverSingleton::Shutdown();

    // The reader was released; the new one must read the identity's file,
    // not the generic "orvel.ini".
    DSIDriverSingleton::Initialize(false);
    ASSERT_NE(nullptr, Support::OrvelSettingReader::GetInstance());
    EXPECT_EQ(orvel_wstring::FromUtf8(ConfigFilePath()),
              Support::OrvelSettingReader::GetInstance()->GetConfigFileName());
    EXPECT_TRUE(DSIDriverSingleton::IsTraceToStdErr());
    EXPECT_NE(nullptr, DSIDriverSingleton::GetDriver());
}

TEST_F(DSIDriverSingletonTest, TraceFlagNeedsExactlyOne)
{
    // Just the value 1 switches tracing on; other words, even affirmative ones, leave it off.
    WriteSettings("TraceToStdErr=yes\n");
    DSIDriverSingleton::Initialize(false);
    EXPECT_FALSE(DSIDriverSingleton::IsTraceToStdErr());
    EXPECT_FALSE(Support::Platform::s_traceToStdErr.load());
}

TEST_F(DSIDriverSingletonTest, UnknownAnsiEncodingFailsAfterTheDriverAndServicesExist)
{
    setenv(Support::OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE, "no-such-encoding", 1);
    EXPECT_THROW(DSIDriverSingleton::Initialize(false), Support::StartupInitException);
    // The failed call has been counted and its driver and services remain. A caller therefore owes
    // a Shutdown even after Initialize has thrown.
    EXPECT_EQ(1, DSIDriverSingleton::GetStartupCount());
    EXPECT_NE(nullptr, DSIDriverSingleton::GetDriver());
    EXPECT_NE(nullptr, DSIDriverSingleton::GetThreadPool());
    EXPECT_NE(nullptr, DSIDriverSingleton::GetCredentialProvider());
    // The environment belongs to the process, so a variable left set would make later start-ups
    // fail as well.
    unsetenv(Support::OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE);
    DSIDriverSingleton::Shutdown();
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDriver());
}

TEST_F(DSIDriverSingletonTest, MissingDriverFactoryFailsTheStartUp)
{
    DSIDriverSingleton::SetDriverFactory(nullptr);
    try
    {
        DSIDriverSingleton::Initialize(false);
        // Ends the test at once, so the checks after the handler run only when the exception was
        // thrown.
        FAIL() << "no driver factory";
    }
    catch (const Support::ErrorException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"DSINoDriverFactory"), exception.GetMessageKey());
    }
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDriver());
    // Pairs the failed Initialize, as after the unknown encoding, and must leave the count at
    // zero.
    DSIDriverSingleton::Shutdown();
    EXPECT_EQ(0, DSIDriverSingleton::GetStartupCount());
}

TEST_F(DSIDriverSingletonTest, LogRotationSettings)
{
    // The K suffix multiplies by 1024, so 2K gives 2048.
    WriteSettings("LogFileCount=7\nLogFileSize=2K\n");
    DSIDriverSingleton::Initialize(false);
    EXPECT_EQ(7, GetConfiguredLogFileCount());
    EXPECT_EQ(2048, GetConfiguredLogFileSize());
    DSIDriverSingleton::Shutdown();
    // Neither value is usable, so the defaults return: 50 files of 20 * 1024 * 1024 = 20971520
    // bytes. The full shutdown before this is what makes the file be read again.
    WriteSettings("LogFileCount=0\nLogFileSize=lots\n");
    DSIDriverSingleton::Initialize(false);
    EXPECT_EQ(50, GetConfiguredLogFileCount());
    EXPECT_EQ(20971520, GetConfiguredLogFileSize());
}

TEST_F(DSIDriverSingletonTest, ConcurrentStartUpsBuildOneDriver)
{
    const int32_t created = TestDriver::GetCreatedCount();
    std::vector<std::thread> threads;
    std::atomic<int32_t> sameDriver{0};
    for (int i = 0; i < 8; ++i)
    {
        threads.emplace_back([&sameDriver]() {
            DSIDriverSingleton::Initialize(false);
            IDriver* driver = DSIDriverSingleton::GetDriver();
            // Every thread must find a finished driver when its own Initialize returns, even if
            // another thread is building it; reading a property shows that it can be used.
            if ((nullptr != driver) && (nullptr != driver->GetProperty(1)))
            {
                ++sameDriver;
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Read after the joins, so each thread has had its say. That there was one driver follows from
    // the created count below, not from this number.
    EXPECT_EQ(8, sameDriver.load());
    EXPECT_EQ(8, DSIDriverSingleton::GetStartupCount());
    EXPECT_EQ(created + 1, TestDriver::GetCreatedCount());
    // Destroying the thread objects is allowed because they have been joined; a joinable one would
    // end the process.
    threads.clear();
    for (int i = 0; i < 8; ++i)
    {
        // Eight shutdowns answer the eight start-ups in no fixed order. Whichever brings the count
        // to zero takes the driver down.
        threads.emplace_back([]() { DSIDriverSingleton::Shutdown(); });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, DSIDriverSingleton::GetStartupCount());
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDriver());
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
