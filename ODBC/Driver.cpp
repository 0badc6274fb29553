/*
 * Starts the data-store layer on first use, hands out environments and turns the handle values an
 * application holds back into objects. Calls reach the process's Driver through GetInstance, which
 * tries Initialize under m_lock until one attempt succeeds; that attempt makes the connection
 * states and then publishes the initialised flag. CreateEnvironment and FreeEnvironment work under
 * the same lock, and the first environment in and the last one out switch the thread pool and the
 * credential provider's usage. The other register, unregister and lookup methods do not take that
 * lock and go straight to the handle tables.
 */
#include "ODBC/Driver.h"

#include <cassert>
#include <new>
#include <string>

#include <sqlext.h>

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSITrace.h"
#include "DSI/DriverManagerInfo.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Environment.h"
#include "ODBC/InstallerLibrary.h"
#include "ODBC/Statement.h"
#include "Support/CriticalSectionLock.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/Platform.h"
#include "Support/Security/CredentialProvider.h"
#include "Support/StartupInitException.h"
#include "Support/ThreadPool.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const NAMESPACE = "Orvel::ODBC";
const char* const CLASS_NAME = "Driver";

// The result goes to a %s of the log, so an encoding without a name in the registry must still
// give a text and not null.
const char* EncodingName(EncodingType encoding)
{
    const char* name = EncodingRegistry::GetIcuName(encoding);
    return (nullptr == name) ? "Unknown" : name;
}

// Only the value 1 means on: a property holding 0 reads as off, and so does one holding 2.
bool IsSwitchOn(DSI::IDriver& driver, int32_t property)
{
    return 1 == driver.GetProperty(property)->GetUIntNativeValue();
}

// Start-up messages go to standard error with the trace switch on.
void TraceStartupError(const ErrorException* exception)
{
    Platform::s_traceToStdErr.store(true);
    // Null stands for an exception that is no ErrorException and so has no message key to print;
    // the trace switch is turned on all the same.
    if (nullptr != exception)
    {
        Platform::TraceToStdErr(
            ("[ODBC] Driver initialization error: " + exception->GetMessageKey().ToUtf8String()).c_str());
    }
}

} // namespace

// True until ReadDriverProperties stores the property's answer. It is shared by the whole process,
// so the start of a second Driver writes it again.
std::atomic<bool> Driver::s_connectionLockBypass{true};

std::atomic<Driver*> Driver::s_ready{nullptr};

// Reached while s_ready is still null. The language makes the static once even when several
// threads arrive together. After a failed start the object is returned uninitialised, so callers
// must be ready for IsInitialized() to be false, as CreateEnvironment is.
Driver& Driver::GetInstanceSlow()
{
    // Never destroyed: see the class comment.
    static Driver* const s_instance = new Driver();
    if (s_instance->EnsureInitialized())
    {
        // Pairs with the acquire loads in GetInstance and GetStarted: a thread that sees the
        // pointer also sees what initialisation wrote. Two threads may both store here, but they
        // store the same pointer.
        s_ready.store(s_instance, std::memory_order_release);
    }
    return *s_instance;
}

// Brings up the platform only; the data store waits for EnsureInitialized. The tables are built on
// m_allocator, which therefore has to stay declared ahead of them.
Driver::Driver()
    : m_platform(Platform::InitializePlatform()), m_driverLog(nullptr), m_statements(m_allocator),
      m_connections(m_allocator), m_environments(m_allocator), m_implDescriptors(m_allocator),
      m_appDescriptors(m_allocator), m_isInitialized(false), m_hasConfigurationWarning(false)
{}

// Takes things down in dependency order: environments first, because each owns an object of the
// data store, then the pool and the credential usage, then the data store, and the platform last.
Driver::~Driver()
{
    {
        CriticalSectionLock lock(m_lock);
        const bool hadEnvironments = !m_environmentList.empty();
        while (!m_environmentList.empty())
        {
            // The value leaves the table before pop_back destroys the environment, so a lookup
            // cannot return an object that is being destroyed.
            m_environments.Remove(m_environmentList.back()->GetHandle());
            m_environmentList.pop_back();
        }
        if (hadEnvironments)
        {
            // What the last FreeEnvironment would have done: the data store's
            // shutdown expects the pool stopped.
            DSI::DSIDriverSingleton::GetThreadPool()->Disable();
            DSI::DSIDriverSingleton::GetCredentialProvider()->DecrementUsage();
        }
        if (IsInitialized())
        {
            // The log goes with the data store's driver.
            InstallerLibrary::SetLog(nullptr);
            DSI::DSIDriverSingleton::Shutdown();
        }
    }
    Platform::UninitializePlatform();
}

bool Driver::InitializeOnce()
{
    // Threads that raced here wait for the one that starts the driver; the test is repeated under
    // the lock, so they find the work done and do not start it twice.
    CriticalSectionLock lock(m_lock);
    if (!IsInitialized())
    {
        Initialize();
    }
    return IsInitialized();
}

// Has three outcomes: a clean start, a start with a configuration warning, and a failure. A
// failure the handlers catch returns with the flag still false, the log pointer null and the data
// store's start-up given back, so InitializeOnce can try again. StartupInitException is itself an
// ErrorException, so its handler has to stand before the general one.
void Driver::Initialize()
{
    bool isStarted = false;
    try
    {
        try
        {
            DSI::DSIDriverSingleton::Initialize(false);
        }
        catch (const StartupInitException&)
        {
            // This exception leaves a usable driver behind, so there is no Shutdown here: the
            // outer handler goes on to read the driver's properties.
            isStarted = true;
            m_driverLog = DSI::DSIDriverSingleton::GetDriver()->GetDriverLog();
            throw;
        }
        catch (...)
        {
            // The start-up counts a failed attempt too: give it back, so the
            // next call starts afresh.
            DSI::DSIDriverSingleton::Shutdown();
            throw;
        }
        // From here a failure must be answered with a Shutdown in the outer handlers. Had the
        // start-up itself failed, the inner handler would have given it back already and the flag
        // would still be false, so the count drops once and not twice.
        isStarted = true;
        DSI::IDriver& driver = *DSI::DSIDriverSingleton::GetDriver();
        m_driverLog = driver.GetDriverLog();
        LogVersions(driver);
        ReadDriverProperties(driver);
    }
    catch (StartupInitException& exception)
    {
        TraceStartupError(&exception);
        try
        {
            // When the start-up threw, the property read that follows it was skipped, so it is
            // made up for here. If it fails too, the start counts as failed and not as a warning.
            ReadDriverProperties(*DSI::DSIDriverSingleton::GetDriver());
        }
        catch (...)
        {
            DSI::DSIDriverSingleton::Shutdown();
            m_driverLog = nullptr;
            return;
        }
        m_hasConfigurationWarning = true;
    }
    catch (ErrorException& exception)
    {
        TraceStartupError(&exception);
        if (isStarted)
        {
            DSI::DSIDriverSingleton::Shutdown();
        }
        // The log belongs to the data store's driver, so the pointer must not outlive the
        // Shutdown.
        m_driverLog = nullptr;
        return;
    }
    catch (...)
    {
        TraceStartupError(nullptr);
        if (isStarted)
        {
            DSI::DSIDriverSingleton::Shutdown();
        }
        m_driverLog = nullptr;
        return;
    }
    // Set only once no failure path is left that would shut the data store down, so the installer
    // library is not left holding a log that has gone.
    InstallerLibrary::SetLog(m_driverLog);
    // The five states are assigned together, so slot 0 answers for all of them.
    if (!m_connectionStates[0])
    {
        m_connectionStates = {std::unique_ptr<ConnectionState>(new ConnectionState2),
                              std::unique_ptr<ConnectionState>(new ConnectionState3),
                              std::unique_ptr<ConnectionState>(new ConnectionState4),
                              std::unique_ptr<ConnectionState>(new ConnectionState5),
                              std::unique_ptr<ConnectionState>(new ConnectionState6)};
    }
    // The release store comes after the log, the properties and the states: a thread that reads
    // true without the lock may use all of them at once.
    m_isInitialized.store(true, std::memory_order_release);
    LogEncodings();
}

// Writes the versions at any log level but 0. Level 2, for example, is raised to 4 for the two
// lines and then put back to 2.
void Driver::LogVersions(DSI::IDriver& driver)
{
    if ((nullptr == m_driverLog) || (0 == m_driverLog->GetLogLevel()))
    {
        return;
    }
    const int32_t level = m_driverLog->GetLogLevel();
    m_driverLog->SetLogLevel(4);
    // %02d pads to two digits but does not cut, so this prints 09.05.10.1011.
    m_driverLog->LogInfo(NAMESPACE, CLASS_NAME, "LogVersions", "SDK Version: %02d.%02d.%02d.%02d", 9, 5, 10,
                         1011);
    const AttributeData* version = driver.GetProperty(DSI::DSI_DRIVER_DRIVER_VERSION);
    m_driverLog->LogInfo(NAMESPACE, CLASS_NAME, "LogVersions", "DSII Version: %s",
                         version->GetWStringValue()->ToUtf8String().c_str());
    m_driverLog->SetLogLevel(level);
}

// Copies the data store's choices into process-wide settings. They are stored one by one, so an
// exception part way leaves the earlier ones changed; Initialize then decides whether the start
// fails.
void Driver::ReadDriverProperties(DSI::IDriver& driver)
{
    SqlTypeMetadataFactory::SetDatabaseWCharEncoding(
        driver.GetProperty(DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING)->GetInt32Value());
    SqlTypeMetadataFactory::SetDatabaseCharEncoding(
        driver.GetProperty(DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING)->GetInt32Value());
    ConversionTextSettings::SetExactNumericLeadingZero(
        IsSwitchOn(driver, DSI::DSI_DRIVER_EXACT_NUMERIC_LEADING_ZERO));
    ConversionTextSettings::SetExactNumericLoneZero(
        IsSwitchOn(driver, DSI::DSI_DRIVER_EXACT_NUMERIC_LONE_ZERO));
    ConversionTextSettings::SetIntervalLeadingFieldPadding(
        IsSwitchOn(driver, DSI::DSI_DRIVER_INTERVAL_LEADING_ZEROS));
    ConversionTextSettings::SetShowTimestampFraction(IsSwitchOn(driver, DSI::DSI_DRIVER_TIMESTAMP_FRACTION));
    ConversionTextSettings::SetShowTimeFraction(IsSwitchOn(driver, DSI::DSI_DRIVER_TIME_FRACTION));
    s_connectionLockBypass.store(IsSwitchOn(driver, DSI::DSI_DRIVER_SKIP_CONNECTION_LOCK));
}

// Runs after the properties are read, as the two database encodings it prints are the ones stored
// there. The level is tested once up front to spare building the texts when they would not be
// written.
void Driver::LogEncodings()
{
    if ((nullptr == m_driverLog) || (m_driverLog->GetLogLevel() < 4))
    {
        return;
    }
    const char* const method = "Initialize";
    m_driverLog->LogInfo(NAMESPACE, CLASS_NAME, method, "Database CHAR Encoding: %s",
                         EncodingName(SqlTypeMetadataFactory::GetDatabaseCharEncoding()));
    m_driverLog->LogInfo(NAMESPACE, CLASS_NAME, method, "Database WCHAR Encoding: %s",
                         EncodingName(SqlTypeMetadataFactory::GetDatabaseWCharEncoding()));
    m_driverLog->LogInfo(NAMESPACE, CLASS_NAME, method, "ANSI CHAR Encoding: %s",
                         EncodingName(orvel_wstring::GetAnsiEncoding()));
    m_driverLog->LogInfo(NAMESPACE, CLASS_NAME, method, "Driver Manager WCHAR Encoding: %s",
                         EncodingName(orvel_wstring::GetDriverManagerEncoding()));
    const DSI::DriverManagerInfo* driverManager = DSI::DSIDriverSingleton::GetDriverManagerInfo();
    if (nullptr != driverManager)
    {
        m_driverLog->LogInfo(NAMESPACE, CLASS_NAME, method, "Detected Driver Manager: %s, %s",
                             driverManager->GetName().c_str(), driverManager->GetVersion().c_str());
    }
    m_driverLog->LogInfo(NAMESPACE, CLASS_NAME, method, "Locale name: %s",
                         m_platform->GetDefaultLocale().ToUtf8String().c_str());
    m_driverLog->LogInfo(NAMESPACE, CLASS_NAME, method, "Bitness: 64-bit");
}

void Driver::LogEntry(const char* functionName)
{
    DSI::DSITrace::LogEntry(m_driverLog, NAMESPACE, CLASS_NAME, functionName);
}

// The lock is held from the data store's call to the return, so the test for the first environment
// and the insertion into the list are one step to other threads. Until the list takes it, the
// environment belongs to a local unique_ptr.
SQLRETURN Driver::CreateEnvironment(SQLHANDLE* outputHandle)
{
    LogEntry("CreateEnvironment");
    // There is no environment yet to carry a diagnostic record, so a driver that failed to start
    // shows only as SQL_ERROR.
    if (!IsInitialized())
    {
        return SQL_ERROR;
    }
    CriticalSectionLock lock(m_lock);
    try
    {
        AutoPtr<DSI::IEnvironment> dataStoreEnvironmentOwner =
            DSI::DSIDriverSingleton::GetDriver()->CreateEnvironment();
        if (dataStoreEnvironmentOwner.IsNull())
        {
            return SQL_ERROR;
        }
        std::unique_ptr<Environment> environment(
            new Environment(*this, std::move(dataStoreEnvironmentOwner)));
        DSI::IEnvironment* dataStoreEnvironment = environment->GetDataStoreEnvironment();
        // Warnings the data store raises from now on land in the environment's own diagnostics,
        // including those from the property set next.
        dataStoreEnvironment->RegisterWarningListener(&environment->GetDiagnostics());
        dataStoreEnvironment->SetProperty(4, AttributeData::MakeNewInt32AttributeData(0));

        LogEntry("RegisterEnvironment");
        const uintptr_t handle = m_environments.Register(environment.get());
        environment->SetHandle(handle);
        try
        {
            // Makes room while the registration can still be undone. With the room reserved, the
            // push_back below cannot throw, so a listed environment is also a registered one.
            m_environmentList.reserve(m_environmentList.size() + 1);
        }
        catch (...)
        {
            m_environments.Remove(handle);
            throw;
        }
        // Tested before the insertion: an empty list means this is the first environment, and only
        // that one starts the pool. Going from one to two changes nothing.
        if (m_environmentList.empty())
        {
            DSI::DSIDriverSingleton::GetCredentialProvider()->IncrementUsage();
            DSI::DSIDriverSingleton::GetThreadPool()->Enable();
        }
        // The unique_ptr is empty after the move into the list, so the plain pointer is kept for
        // posting the warning.
        Environment* created = environment.get();
        m_environmentList.push_back(std::move(environment));
        *outputHandle = reinterpret_cast<SQLHANDLE>(handle);

        // The flag stays set after start-up, so each environment made later gets the warning, not
        // just the first.
        if (!m_hasConfigurationWarning)
        {
            return SQL_SUCCESS;
        }
        // A warning, not an error: unixODBC turns an error here into IM004
        // and leaks the environment.
        created->GetDiagnostics().Clear();
        created->GetDiagnostics().PostWarning(DIAG_HY000, COMPONENT_ID_ODBC,
                                              orvel_wstring(u"DriverConfigurationWarningEncoding"),
                                              UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
        if (nullptr != m_driverLog)
        {
            m_driverLog->LogWarning(NAMESPACE, CLASS_NAME, "CreateEnvironment", "%s",
                                    "DriverConfigurationWarningEncoding");
        }
        return SQL_SUCCESS_WITH_INFO;
    }
    catch (ErrorException& exception)
    {
        // The caller has no handle to ask for diagnostics, so the log is the place where the cause
        // is recorded.
        if (nullptr != m_driverLog)
        {
            m_driverLog->LogError(NAMESPACE, CLASS_NAME, "CreateEnvironment", exception);
        }
    }
    catch (const std::bad_alloc&)
    {
        if (nullptr != m_driverLog)
        {
            ErrorException exception(DIAG_HY001, COMPONENT_ID_ODBC, orvel_wstring(u"MemAllocErr"));
            m_driverLog->LogError(NAMESPACE, CLASS_NAME, "CreateEnvironment", exception);
        }
    }
    catch (...)
    {}
    return SQL_ERROR;
}

// Finding, unlisting and destroying happen under one hold of the lock, so a second call with the
// same value finds nothing and gets SQL_INVALID_HANDLE.
SQLRETURN Driver::FreeEnvironment(uintptr_t handle)
{
    LogEntry("FreeEnvironment");
    CriticalSectionLock lock(m_lock);
    LogEntry("GetEnvironment");
    Environment* environment = m_environments.Find(handle);
    if (nullptr == environment)
    {
        return SQL_INVALID_HANDLE;
    }
    std::unique_ptr<Environment> owned;
    for (auto it = m_environmentList.begin(); it != m_environmentList.end(); ++it)
    {
        if (it->get() == environment)
        {
            // Ownership moves to a local first, so erasing the list entry does not yet destroy the
            // environment.
            owned = std::move(*it);
            m_environmentList.erase(it);
            break;
        }
    }
    LogEntry("UnregisterEnvironment");
    m_environments.Remove(handle);
    // Destroyed after its value has left the table and while the pool still runs; its destructor
    // in turn unregisters the connections it still owns.
    owned.reset();
    // Mirrors CreateEnvironment in reverse: the pool stops before the credential usage is given
    // back. With two environments, the first free skips this and the second runs it.
    if (m_environmentList.empty())
    {
        DSI::DSIDriverSingleton::GetThreadPool()->Disable();
        DSI::DSIDriverSingleton::GetCredentialProvider()->DecrementUsage();
    }
    return SQL_SUCCESS;
}

Environment* Driver::GetEnvironment(uintptr_t handle)
{
    LogEntry("GetEnvironment");
    return m_environments.Find(handle);
}

// The table draws the value here and returns it, unlike statements and descriptors, which bring a
// value from GetNextHandle. The table only maps to the connection; an Environment owns it.
uintptr_t Driver::RegisterConnection(Connection* connection)
{
    LogEntry("RegisterConnection");
    return m_connections.Register(connection);
}

void Driver::UnregisterConnection(uintptr_t handle)
{
    LogEntry("UnregisterConnection");
    m_connections.Remove(handle);
}

Connection* Driver::GetConnection(uintptr_t handle)
{
    LogEntry("GetConnection");
    return m_connections.Find(handle);
}

// The value must come from GetNextHandle, so that it does not collide with one from another table.
void Driver::RegisterStatement(uintptr_t handle, Statement* statement)
{
    LogEntry("RegisterStatement");
    m_statements.Insert(handle, statement);
}

void Driver::UnregisterStatement(uintptr_t handle)
{
    LogEntry("UnregisterStatement");
    m_statements.Remove(handle);
}

void Driver::RegisterImplDescriptor(uintptr_t handle, Descriptor* descriptor)
{
    LogEntry("RegisterImplDescriptor");
    m_implDescriptors.Insert(handle, descriptor);
}

void Driver::UnregisterImplDescriptor(uintptr_t handle)
{
    LogEntry("UnregisterImplDescriptor");
    m_implDescriptors.Remove(handle);
}

void Driver::RegisterAppDescriptor(uintptr_t handle, Descriptor* descriptor)
{
    LogEntry("RegisterAppDescriptor");
    m_appDescriptors.Insert(handle, descriptor);
}

void Driver::UnregisterAppDescriptor(uintptr_t handle)
{
    LogEntry("UnregisterAppDescriptor");
    m_appDescriptors.Remove(handle);
}

// Both tables draw on one allocator, so a value names one descriptor and the order of the lookups
// does not change the answer.
Descriptor* Driver::GetDescriptor(uintptr_t handle)
{
    LogEntry("GetDescriptor");
    Descriptor* descriptor = m_implDescriptors.Find(handle);
    return (nullptr != descriptor) ? descriptor : m_appDescriptors.Find(handle);
}

// Answers null for an implementation descriptor's value, which lets a caller accept only
// application descriptors.
Descriptor* Driver::GetAppDescriptor(uintptr_t handle)
{
    LogEntry("GetAppDescriptor");
    return m_appDescriptors.Find(handle);
}

// States 2 to 6 sit in slots 0 to 4, so state 4 is slot 2. The range is the caller's duty, since
// the assert is gone in a build with NDEBUG. The object is shared between connections and stays
// the Driver's.
ConnectionState& Driver::GetConnectionState(int32_t state)
{
    // A connection exists only once the Driver has initialised.
    assert((2 <= state) && (state <= 6) && m_connectionStates[state - 2]);
    return *m_connectionStates[state - 2];
}

// The diagnostics are part of the object found, so the pointer is good only as long as that handle
// is not freed.
HandleDiagnostics* Driver::GetDiagnostics(SQLSMALLINT handleType, uintptr_t handle)
{
    switch (handleType)
    {
    case SQL_HANDLE_ENV:
    {
        Environment* environment = GetEnvironment(handle);
        return (nullptr == environment) ? nullptr : &environment->GetDiagnostics();
    }
    case SQL_HANDLE_DBC:
    {
        Connection* connection = GetConnection(handle);
        return (nullptr == connection) ? nullptr : &connection->GetDiagnostics();
    }
    case SQL_HANDLE_STMT:
    {
        Statement* statement = GetStatement(handle);
        return (nullptr == statement) ? nullptr : &statement->GetDiagnostics();
    }
    case SQL_HANDLE_DESC:
    {
        Descriptor* descriptor = GetDescriptor(handle);
        return (nullptr == descriptor) ? nullptr : &descriptor->GetDiagnostics();
    }
    default:
        return nullptr;
    }
}

} // namespace ODBC
} // namespace Orvel
