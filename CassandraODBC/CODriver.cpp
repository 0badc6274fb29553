/*
 * Sets up the driver-wide state when the driver object is built and takes the logging part down
 * again when it is destroyed. The constructor opens the driver log, routes the Cassandra client
 * library's own log into it, registers the error messages and publishes the driver's properties.
 * The client library's log level and callback are global to the process, and the callback receives
 * the log as a raw pointer, so that pointer has to stay valid for as long as the callback is
 * registered.
 */
#include "CassandraODBC/CODriver.h"

#include "CassandraODBC/COEnvironment.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DriverIdentity.h"
#include "CassandraODBC/DriverLogging.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIMessageSource.h"
#include "Support/PathUtilities.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace CassandraODBC {

using Support::AttributeData;
using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

constexpr uint16_t ENCODING_UTF8 = 0;

const char* const MESSAGE_FILE_NAME = "CassandraODBCMessages";

} // namespace

CODriver::CODriver()
{
    m_driverLog = CreateLogger(DriverIdentity::GetDriverName() + orvel_wstring(u"_driver.log"));
    // Checked before the raw pointer is handed to the client library below, which keeps it for
    // later messages.
    if (m_driverLog.IsNull())
    {
        throw std::bad_alloc();
    }
    LogEntry(m_driverLog.Get(), "CODriver", "CODriver");
    cass_log_set_level(static_cast<CassLogLevel>(ToClientLogLevel(m_driverLog.Get())));
    cass_log_set_callback(&CassandraLoggingCallback, m_driverLog.Get());
    GetDSIMessageSource().RegisterMessages(MESSAGE_FILE_NAME, COMPONENT_ID_CASSANDRA);
    const orvel_wstring vendor = DriverIdentity::GetVendorName();
    // With an empty vendor name the message source keeps the one it already has.
    if (!vendor.IsEmpty())
    {
        GetDSIMessageSource().SetVendorName(vendor);
    }
    SetDriverProperties();
}

CODriver::~CODriver()
{
    // The callback goes before the log it writes to.
    cass_log_set_level(CASS_LOG_DISABLED);
    // Members are destroyed only after this body has run, so m_driverLog still exists while the
    // callback is being removed.
    cass_log_set_callback(nullptr, nullptr);
}

AutoPtr<DSI::IEnvironment> CODriver::CreateEnvironment()
{
    LogEntry(m_driverLog.Get(), "CODriver", "CreateEnvironment");
    // A failed allocation gives an AutoPtr holding null instead of throwing, so the caller has to
    // check the result.
    return AutoPtr<DSI::IEnvironment>(new (std::nothrow) COEnvironment(this));
}

// Levels from LOG_LEVEL_FATAL to LOG_LEVEL_TRACE pass through unchanged. A null logger or a level
// outside that range, such as -1, gives 0, which is CASS_LOG_DISABLED. The constructor asks once,
// so a later change of the log's level does not alter what the client library emits.
int32_t CODriver::ToClientLogLevel(Support::ILogger* logger)
{
    const int32_t level = (nullptr == logger) ? 0 : logger->GetLogLevel();
    return ((LOG_LEVEL_FATAL <= level) && (level <= LOG_LEVEL_TRACE)) ? level : 0;
}

void CODriver::SetDriverProperties()
{
    // SQL_DRIVER_NAME is the driver's file name (libcassandraodbc.so); the
    // product's name stands in only when the module cannot be found.
    orvel_wstring directory;
    orvel_wstring fileName;
    Support::PathUtilities::SplitPath(orvel_wstring::FromUtf8(DriverIdentity::GetModuleFileName()), directory,
                                      fileName);
    SetProperty(DSI::DSI_DRIVER_DRIVER_NAME,
                AttributeData::MakeNewWStringAttributeData(
                    fileName.IsEmpty() ? DriverIdentity::GetDriverName() : fileName));
    orvel_wstring version = DriverIdentity::GetVersion();
    if (version.IsEmpty())
    {
        version = orvel_wstring(DriverIdentity::BUILT_IN_VERSION);
    }
    SetProperty(DSI::DSI_DRIVER_DRIVER_VERSION, AttributeData::MakeNewWStringAttributeData(version));
    SetProperty(DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING,
                AttributeData::MakeNewUInt16AttributeData(ENCODING_UTF8));
    SetProperty(DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING,
                AttributeData::MakeNewUInt16AttributeData(ENCODING_UTF8));
}

// Has C linkage to match the client library's callback type; data is the log pointer registered by
// the constructor.
extern "C" void CassandraLoggingCallback(const CassLogMessage* message, void* data)
{
    Support::ILogger* log = static_cast<Support::ILogger*>(data);
    if ((nullptr == log) || (nullptr == message))
    {
        return;
    }
    try
    {
        // Read afresh for each message, so lowering the log's level takes effect here at once.
        const int32_t level = log->GetLogLevel();
        const char* const className = "CassandraClient";
        const char* const function = "CassandraLoggingCallback";
        switch (message->severity)
        {
        case CASS_LOG_CRITICAL:
            if (level >= LOG_LEVEL_FATAL)
            {
                // The text goes in as a %s argument, so a percent sign inside it is not taken as a
                // format.
                log->LogFatal(LOG_NAMESPACE, className, function, "cpp-driver logged fatal: %s",
                              message->message);
            }
            break;
        case CASS_LOG_ERROR:
            if (level >= LOG_LEVEL_ERROR)
            {
                log->LogError(LOG_NAMESPACE, className, function, "cpp-driver logged error: %s",
                              message->message);
            }
            break;
        case CASS_LOG_INFO:
            if (level >= LOG_LEVEL_INFO)
            {
                log->LogInfo(LOG_NAMESPACE, className, function, "cpp-driver logged info: %s",
                             message->message);
            }
            break;
        // Severities without a case of their own, CASS_LOG_WARN among them, are written at debug
        // level.
        default:
            if (level >= LOG_LEVEL_DEBUG)
            {
                log->LogDebug(LOG_NAMESPACE, className, function, "cpp-driver logged debug: %s",
                              message->message);
            }
            break;
        }
    }
    catch (...)
    {
        // Nothing may unwind into the client library's threads.
    }
}

} // namespace CassandraODBC
} // namespace Orvel
