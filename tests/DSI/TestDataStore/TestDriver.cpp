/*
 * Makes the test driver and holds the state that outlives any single driver: creation counts, the
 * starting log level and the message folder. InstallTestDataStore registers TestDriverFactory,
 * which creates a driver on each call, and the driver creates the environments. The shared values
 * are atomics or guarded by a lock, so tests may use them from several threads.
 */
#include "tests/DSI/TestDataStore/TestDriver.h"

#include <atomic>
#include <mutex>

#include "DSI/DSIMessageSource.h"
#include "tests/DSI/TestDataStore/TestEnvironment.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace DSI {
namespace Test {

namespace {

// Guards s_messagesDirectory, since a std::string cannot be read while another thread assigns it.
std::mutex s_directoryLock;
std::string s_messagesDirectory;
std::atomic<int32_t> s_createdCount{0};
std::atomic<int32_t> s_destroyedCount{0};
std::atomic<int32_t> s_initialLogLevel{6};

} // namespace

TestDriver::TestDriver()
{
    ++s_createdCount;
    // Replaces the level the logger's own constructor chose.
    m_log.SetLogLevel(s_initialLogLevel.load());
    GetDSIMessageSource().SetVendorName(Support::orvel_wstring(u"Orvel"));
}

TestDriver::~TestDriver()
{
    ++s_destroyedCount;
}

Support::AutoPtr<IEnvironment> TestDriver::CreateEnvironment()
{
    return Support::AutoPtr<IEnvironment>(new TestEnvironment(this));
}

Support::orvel_wstring TestDriver::GetModulePath()
{
    // The folder is looked up at each call, so a change also reaches a driver that already exists.
    std::lock_guard<std::mutex> lock(s_directoryLock);
    return Support::orvel_wstring::FromUtf8(s_messagesDirectory.empty() ? Orvel::Test::LibraryDirectory()
                                                                        : s_messagesDirectory);
}

void TestDriver::SetInitialLogLevel(int32_t level)
{
    s_initialLogLevel = level;
}

void TestDriver::SetMessagesDirectory(const std::string& directory)
{
    std::lock_guard<std::mutex> lock(s_directoryLock);
    s_messagesDirectory = directory;
}

int32_t TestDriver::GetCreatedCount()
{
    return s_createdCount.load();
}

int32_t TestDriver::GetDestroyedCount()
{
    return s_destroyedCount.load();
}

Support::AutoPtr<IDriver> TestDriverFactory(Support::ModuleHandle& module)
{
    // Any address inside the test program stands for the library.
    module = reinterpret_cast<Support::ModuleHandle>(&TestDriverFactory);
    return Support::AutoPtr<IDriver>(new TestDriver());
}

void InstallTestDataStore()
{
    DSIDriverSingleton::SetDriverFactory(&TestDriverFactory);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
