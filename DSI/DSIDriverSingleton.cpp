/*
 * Brings the data-store layer up on the first Initialize and takes it down on the matching last
 * Shutdown, with a count kept under one lock deciding which call does the work. StartUp prepares
 * the settings reader first, then has the registered factory make the driver, and builds the
 * services that depend on that driver from it. The results are published through atomic pointers,
 * which the accessors read without the lock. Release lets the driver go last, so that it stays
 * reachable while the rest is dismantled. A factory must be registered before the first
 * Initialize.
 */
#include "DSI/DSIDriverSingleton.h"

#include <atomic>
#include <climits>

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIException.h"
#include "DSI/DriverManagerInfo.h"
#include "DSI/IDriverPropertySource.h"
#include "DSI/MemoryManager.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/FileHandler.h"
#include "Support/OrvelSettingReader.h"
#include "Support/Platform.h"
#include "Support/Security/CredentialProvider.h"
#include "Support/SyncPointNotifier.h"
#include "Support/ThreadPool.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/Conversions/CDataPool.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/TypeUtilitiesFactory.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace DSI {

using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

// Made when the library loads and never destroyed: a start-up or shutdown may
// run while static destructors run.
Support::CriticalSection& StartupLock()
{
    static Support::CriticalSection* const s_lock = new Support::CriticalSection();
    return *s_lock;
}
// Binding this reference calls StartupLock during static initialisation, so the lock is made at
// load and not by whichever thread first needs it.
[[maybe_unused]] Support::CriticalSection& s_startupLockAtLoad = StartupLock();

// A plain integer because it is touched only with StartupLock held; the values below are atomic
// because the accessors read them without that lock.
int32_t s_startupCount = 0;
std::atomic<DSIDriverFactoryFunction> s_driverFactory{nullptr};
std::atomic<bool> s_isServer{false};
// Looked up only in a start-up that is not a server's; otherwise it stays null.
std::atomic<pthread_key_t*> s_stepKey{nullptr};
std::atomic<bool> s_traceToStdErr{false};
std::atomic<IDriver*> s_driver{nullptr};
std::atomic<int32_t> s_streamingBufferSize{0};
std::atomic<int32_t> s_putDataBufferSize{0};
std::atomic<int32_t> s_longDataSize{0};
std::atomic<DriverManagerInfo*> s_driverManagerInfo{nullptr};
// Raw pointers, never static owners: exit must not wait for pool workers.
std::atomic<Support::ThreadPool*> s_threadPool{nullptr};
std::atomic<Support::CredentialProvider*> s_credentialProvider{nullptr};

// The installed driver's properties, as the memory manager reads them when it
// is first used.
class InstalledDriverProperties : public IDriverPropertySource
{
public:
    // Asks for the current driver on each call instead of keeping a pointer, so it follows a newly
    // installed driver and answers null when there is none.
    const Support::AttributeData* FindProperty(int32_t propertyId) override
    {
        IDriver* driver = s_driver.load();
        return (nullptr == driver) ? nullptr : driver->GetProperty(propertyId);
    }
};
InstalledDriverProperties s_installedDriverProperties;

// Swaps the new object in before deleting the old one, so the holder never points to a deleted
// object. A null object empties the holder, and deleting a null predecessor does nothing. Pointers
// handed out earlier do die with the old object.
template <typename T> void Replace(std::atomic<T*>& holder, T* object)
{
    delete holder.exchange(object, std::memory_order_acq_rel);
}

} // namespace

// The step from 0 to 1 runs StartUp; a step from 1 to 2 only counts, and its isServer argument is
// ignored. A second thread waits on the lock, so it does not return before a running start-up has
// ended.
void DSIDriverSingleton::Initialize(bool isServer)
{
    Support::CriticalSectionLock lock(StartupLock());
    const int32_t previousCount = s_startupCount;
    ++s_startupCount;
    if (0 != previousCount)
    {
        return;
    }
    StartUp(isServer);
}

// Runs with StartupLock held by Initialize. The order matters: the driver's constructor reads
// settings, and the type services and the thread pool are set up from the installed driver.
void DSIDriverSingleton::StartUp(bool isServer)
{
    s_isServer.store(isServer);
    if (isServer)
    {
        Support::OrvelSettingReader::InitializeForVendor(
            orvel_wstring(u"Orvel"), orvel_wstring(u"orvelserver.ini"), orvel_wstring(u"Server"));
    }
    else
    {
        // An existing reader, or the identity the library set at load, wins:
        // a start-up after a full shutdown reads the driver's own file.
        Support::OrvelSettingReader::InitializeForVendor(orvel_wstring(u"Orvel"), orvel_wstring(u"orvel.ini"),
                                                         orvel_wstring(u"Driver"));
        s_stepKey.store(Support::SyncPointNotifier::LookUpStepKey());
        Replace(s_driverManagerInfo, new DriverManagerInfo());
    }

    // The factory is kept across Release, so a later start-up can make a new driver without
    // registering it again.
    const DSIDriverFactoryFunction factory = s_driverFactory.load();
    if (nullptr == factory)
    {
        throw DSIException(orvel_wstring(u"DSINoDriverFactory"));
    }
    // Filled in by the factory through its reference parameter, then handed to the driver by
    // SetDriver.
    Support::ModuleHandle module = nullptr;
    AutoPtr<IDriver> driver = factory(module);
    if (driver.IsNull())
    {
        throw DSIException(orvel_wstring(u"DSINoDriverFactory"));
    }
    SetDriver(std::move(driver), module);
    // The local owner was emptied by the move, so the driver is reached through the published
    // pointer from here on.
    IDriver* installed = s_driver.load();
    // The memory settings of the driver's settings file bound the temporary tables.
    MemoryManager::SetPropertySource(&s_installedDriverProperties);

    // The support layer prints its encoding and platform trace lines by it.
    s_traceToStdErr.store(Support::OrvelSettingReader::GetTraceToStdErr());
    Support::Platform::s_traceToStdErr.store(s_traceToStdErr.load());

    Support::ThreadPool* pool = new Support::ThreadPool();
    // The callback is set before the pool is published, so no caller of GetThreadPool sees a pool
    // without it. The driver base returns null here.
    pool->SetThreadEventCallback(installed->GetEventHandler());
    Replace(s_threadPool, pool);
    Replace(s_credentialProvider, new Support::CredentialProvider());

    AutoPtr<Support::TypeUtilitiesFactory> typeFactory = installed->CreateTypeUtilitiesFactory();
    AutoPtr<Support::SqlConverterFactory> converterFactory = typeFactory->CreateSqlConverterFactory();
    AutoPtr<Support::SqlDataFactory> dataFactory = typeFactory->CreateSqlDataFactory();
    AutoPtr<Support::SqlDataTypeUtilities> dataTypeUtilities = typeFactory->CreateSqlDataTypeUtilities();
    AutoPtr<Support::SqlTypeMetadataFactory> typeMetadataFactory =
        typeFactory->CreateSqlTypeMetadataFactory();
    AutoPtr<Support::SqlCDataTypeUtilities> cDataTypeUtilities = typeFactory->CreateSqlCDataTypeUtilities();
    AutoPtr<Support::SqlCTypeMetadataFactory> cTypeMetadataFactory =
        typeFactory->CreateSqlCTypeMetadataFactory();
    // Installation begins only after all six objects exist, so an exception from one of the Create
    // calls leaves the installed instances as they were.
    Support::SqlConverterFactory::SetInstance(std::move(converterFactory));
    Support::SqlDataFactory::SetInstance(std::move(dataFactory));
    Support::SqlDataTypeUtilities::SetInstance(std::move(dataTypeUtilities));
    Support::SqlTypeMetadataFactory::SetInstance(std::move(typeMetadataFactory));
    Support::SqlCDataTypeUtilities::SetInstance(std::move(cDataTypeUtilities));
    Support::SqlCTypeMetadataFactory::SetInstance(std::move(cTypeMetadataFactory));
    // The database encodings are the driver's to say; new type metadata reads them.
    Support::SqlTypeMetadataFactory::SetDatabaseCharEncoding(
        installed->GetProperty(DSI_DRIVER_DATABASE_CHAR_ENCODING)->GetInt32Value());
    Support::SqlTypeMetadataFactory::SetDatabaseWCharEncoding(
        installed->GetProperty(DSI_DRIVER_DATABASE_WCHAR_ENCODING)->GetInt32Value());

    Support::CDataPool::EnsureInstance();

    orvel_wstring::SetDriverManagerEncoding(Support::OrvelSettingReader::GetDriverManagerEncoding());
    orvel_wstring::InitializeAnsiEncoding(Support::OrvelSettingReader::GetAppCharEncoding());
}

void DSIDriverSingleton::SetDriver(AutoPtr<IDriver> driver, Support::ModuleHandle module)
{
    // The raw pointer is taken first because Detach empties the owner, and the calls below still
    // need the driver.
    IDriver* installed = driver.Get();
    Replace(s_driver, driver.Detach());
    // Comes after the driver is published, so code that runs in here, such as the creation of a
    // log, can already find it through GetDriver.
    installed->SetModuleHandle(module);
    s_longDataSize.store(installed->GetProperty(DSI_DRIVER_LONG_DATA_SIZE)->GetInt32Value());
    s_putDataBufferSize.store(installed->GetProperty(DSI_DRIVER_PUT_DATA_BUFFER_SIZE)->GetInt32Value());
    s_streamingBufferSize.store(installed->GetProperty(DSI_DRIVER_STREAMING_BUFFER_SIZE)->GetInt32Value());
}

// With a count of 2 this only lowers it to 1; the next call reaches 0 and releases. The lock stays
// held through Release, so a new Initialize waits for the end.
void DSIDriverSingleton::Shutdown()
{
    Support::CriticalSectionLock lock(StartupLock());
    if (0 == s_startupCount)
    {
        return;
    }
    --s_startupCount;
    if (0 != s_startupCount)
    {
        return;
    }
    Release();
}

// Undoes StartUp but leaves the factory, the server flag and the three copied sizes at their last
// values.
void DSIDriverSingleton::Release()
{
    IDriver* driver = s_driver.load();
    // The mark is set before anything is taken down, so code that asks IsShutdownMarked during the
    // release sees it. A driver that was marked earlier is left as it is.
    if ((nullptr != driver) && !driver->IsShutdownMarked())
    {
        driver->MarkShutdown();
    }
    Replace<DriverManagerInfo>(s_driverManagerInfo, nullptr);
    Support::SqlCDataTypeUtilities::SetInstance(AutoPtr<Support::SqlCDataTypeUtilities>());
    Support::SqlCTypeMetadataFactory::SetInstance(AutoPtr<Support::SqlCTypeMetadataFactory>());
    Support::SqlConverterFactory::SetInstance(AutoPtr<Support::SqlConverterFactory>());
    Support::SqlDataFactory::SetInstance(AutoPtr<Support::SqlDataFactory>());
    Support::SqlDataTypeUtilities::SetInstance(AutoPtr<Support::SqlDataTypeUtilities>());
    Support::SqlTypeMetadataFactory::SetInstance(AutoPtr<Support::SqlTypeMetadataFactory>());
    Replace<Support::CredentialProvider>(s_credentialProvider, nullptr);
    // By now the ODBC layer has disabled the pool with its last environment.
    Replace<Support::ThreadPool>(s_threadPool, nullptr);
    Support::OrvelSettingReader::Destroy();
    delete Support::CDataPool::GetInstance();
    // Only the pointer is dropped; the key it points to is not deleted here.
    s_stepKey.store(nullptr);
    s_traceToStdErr.store(false);
    Support::Platform::s_traceToStdErr.store(false);
    // The source answers from s_driver, so the memory manager is detached from it before the
    // driver goes.
    MemoryManager::SetPropertySource(nullptr);
    // The exchange inside Replace clears s_driver before the delete, so GetDriver already returns
    // null while the driver's destructor runs.
    Replace<IDriver>(s_driver, nullptr);
}

// Takes effect at the next start-up; a driver that is already installed stays in place.
void DSIDriverSingleton::SetDriverFactory(DSIDriverFactoryFunction factory)
{
    Support::CriticalSectionLock lock(StartupLock());
    s_driverFactory.store(factory);
}

IDriver* DSIDriverSingleton::GetDriver()
{
    // The acquire pairs with the exchange in Replace, so a thread that sees the pointer also sees
    // the finished object behind it. Null before start-up and after release.
    return s_driver.load(std::memory_order_acquire);
}

// Takes the lock, unlike the other accessors, so it waits while a start-up or release is running.
int32_t DSIDriverSingleton::GetStartupCount()
{
    Support::CriticalSectionLock lock(StartupLock());
    return s_startupCount;
}

bool DSIDriverSingleton::IsServer()
{
    return s_isServer.load();
}

pthread_key_t* DSIDriverSingleton::GetStepKey()
{
    return s_stepKey.load();
}

bool DSIDriverSingleton::IsTraceToStdErr()
{
    return s_traceToStdErr.load();
}

int32_t DSIDriverSingleton::GetStreamingBufferSize()
{
    return s_streamingBufferSize.load();
}

int32_t DSIDriverSingleton::GetPutDataBufferSize()
{
    return s_putDataBufferSize.load();
}

int32_t DSIDriverSingleton::GetLongDataSize()
{
    return s_longDataSize.load();
}

DriverManagerInfo* DSIDriverSingleton::GetDriverManagerInfo()
{
    return s_driverManagerInfo.load(std::memory_order_acquire);
}

Support::ThreadPool* DSIDriverSingleton::GetThreadPool()
{
    return s_threadPool.load(std::memory_order_acquire);
}

Support::CredentialProvider* DSIDriverSingleton::GetCredentialProvider()
{
    return s_credentialProvider.load(std::memory_order_acquire);
}

int32_t GetConfiguredLogFileCount()
{
    const uint32_t count =
        Support::FileHandler::ParseLogFileCount(Support::OrvelSettingReader::GetLogFileCount());
    // Caps the unsigned count before the cast, which could otherwise turn negative: 3000000000
    // becomes 2147483647.
    return (count > static_cast<uint32_t>(INT32_MAX)) ? INT32_MAX : static_cast<int32_t>(count);
}

int64_t GetConfiguredLogFileSize()
{
    const uint64_t size =
        Support::FileHandler::ParseLogFileSize(Support::OrvelSettingReader::GetLogFileSize());
    // The same cap in 64 bits: a size above INT64_MAX is reported as INT64_MAX.
    return (size > static_cast<uint64_t>(INT64_MAX)) ? INT64_MAX : static_cast<int64_t>(size);
}

} // namespace DSI
} // namespace Orvel
