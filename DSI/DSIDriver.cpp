/*
 * Fills and serves the driver-wide settings that a data store's driver starts from. Construction
 * writes fixed defaults into the property table, sets the string encoding, picks the asynchronous
 * mode by the host process and turns the memory-manager settings into range-checked numbers. A
 * warning raised on the way is queued, because the derived driver is not built yet, and
 * SetModuleHandle writes the queue to the log. The settings reader has to be ready before a driver
 * is constructed, and CreateCredentialFactory works only while the singleton holds a credential
 * provider.
 */
#include "DSI/DSIDriver.h"

#include <cstdio>

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/DSIFileLogger.h"
#include "DSI/DSIMessageSource.h"
#include "Support/CriticalSectionLock.h"
#include "Support/NumberConverter.h"
#include "Support/OrvelSettingReader.h"
#include "Support/Platform.h"
#include "Support/Security/CredentialProvider.h"
#include "Support/Security/ICredentialFactory.h"
#include "Support/StartupInitException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/Conversions/TypeUtilitiesFactory.h"

namespace Orvel {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

const char16_t* const PROPERTY_NOT_FOUND_KEY = u"DSIDriverPropNotFound";

constexpr uint16_t DEFAULT_MEMORY_STRATEGY = 2;
constexpr uint32_t DEFAULT_MEMORY_LIMIT_MB = 1024;
constexpr uint64_t BYTES_PER_MEGABYTE = 1048576;
constexpr uint16_t DEFAULT_MEMORY_THRESHOLD = 80;

// Hosts that must not see asynchronous execution: they poll in ways that
// asynchronous calls break.
const char16_t* const LISTED_HOSTS[] = {u"QV.EXE", u"QLIKSENSE.EXE", u"QLIKSENSEBROWSER.EXE", u"MSQRY64.EXE",
                                        u"QVCONNECT64.EXE"};

} // namespace

DSIDriver::DSIDriver()
    : m_messageSource(new DSIMessageSource()), m_moduleHandle(nullptr), m_properties(PROPERTY_NOT_FOUND_KEY),
      m_isShutdownMarked(false)
{
    // Runs after the member initialisers because it fills m_properties and may append to
    // m_pendingWarnings. A derived constructor's body runs later still, so its SetProperty calls
    // win over these defaults.
    SetDefaultProperties();
}

// Defined here, where DSIMessageSource is a complete type; the header only forward-declares it.
DSIDriver::~DSIDriver() = default;

Support::ILogger* DSIDriver::GetDriverLog()
{
    // The lock covers both the test and the creation, so threads that meet on first use get the
    // same logger. The pointer handed out stays owned by m_driverLog.
    Support::CriticalSectionLock lock(m_lock);
    if (m_driverLog.IsNull())
    {
        m_driverLog = AutoPtr<Support::ILogger>(new DSIFileLogger(orvel_wstring(u"driver.log")));
    }
    return m_driverLog.Get();
}

Support::SharedPtr<Support::IMessageSource> DSIDriver::GetMessageSource()
{
    return Support::SharedPtr<Support::IMessageSource>(m_messageSource.Get());
}

AttributeData* DSIDriver::GetProperty(int32_t propertyId)
{
    return m_properties.Get(propertyId);
}

void DSIDriver::SetModuleHandle(Support::ModuleHandle module)
{
    m_moduleHandle = module;
    m_moduleDirectory = Support::PathUtilities::GetModuleDirectory(module);
    // The log is fetched only when there is something to write, so a start without warnings does
    // not create it here.
    if (!m_pendingWarnings.empty())
    {
        Support::ILogger* log = GetDriverLog();
        for (const std::string& warning : m_pendingWarnings)
        {
            // The warning goes through %s because it contains the raw setting text, in which a
            // percent sign would otherwise be read as a format directive.
            log->LogWarning("Orvel::DSI", "DSIDriver", "SetMemoryManagerProperties", "%s", warning.c_str());
        }
        // Emptied so that a second SetModuleHandle call does not write the same warnings again.
        m_pendingWarnings.clear();
    }
}

AutoPtr<Support::TypeUtilitiesFactory> DSIDriver::CreateTypeUtilitiesFactory()
{
    return AutoPtr<Support::TypeUtilitiesFactory>(new Support::TypeUtilitiesFactory());
}

AutoPtr<Support::ICredentialFactory> DSIDriver::CreateCredentialFactory()
{
    // The provider exists only between the singleton's start-up and its release, so a call made
    // from a driver's constructor during start-up also ends in the exception below.
    Support::CredentialProvider* provider = DSIDriverSingleton::GetCredentialProvider();
    if (nullptr == provider)
    {
        throw DSIException(orvel_wstring(u"DSINotInitialized"));
    }
    return provider->CreateCredentialFactory(GetDriverLog());
}

void DSIDriver::SetProperty(int32_t propertyId, AutoPtr<AttributeData> value)
{
    m_properties.Set(propertyId, std::move(value));
}

// Compares the tail of the path with each listed name. For "/opt/QV.EXE" the lengths are 11 and 6,
// so Substr(5) yields "QV.EXE" and the result is true.
bool DSIDriver::DetectHostApplication(const orvel_wstring& executablePath)
{
    const int32_t pathLength = executablePath.GetLength();
    for (const char16_t* name : LISTED_HOSTS)
    {
        const orvel_wstring hostName(name);
        const int32_t nameLength = hostName.GetLength();
        // The path must be longer than the name, which keeps the Substr start above 0; a path that
        // consists of the bare name alone does not match.
        if ((pathLength > nameLength) &&
            executablePath.Substr(pathLength - nameLength).IsEqual(hostName, false))
        {
            return true;
        }
    }
    return false;
}

// Accepts 1 to 3 and answers everything else with the default: "3" gives 3, while "0", "7" and an
// empty text give 2.
uint16_t DSIDriver::ParseMemoryManagerStrategy(const std::string& text)
{
    if (text.empty())
    {
        return DEFAULT_MEMORY_STRATEGY;
    }
    uint16_t strategy = 0;
    try
    {
        strategy = Support::NumberConverter::ParseUInt16(text.c_str(), true);
    }
    catch (const Support::ErrorException&)
    {
        // 0 lies outside the accepted range, so a failed parse takes the same way to the default
        // as a number out of range.
        strategy = 0;
    }
    return ((1 <= strategy) && (strategy <= 3)) ? strategy : DEFAULT_MEMORY_STRATEGY;
}

// Turns a setting in megabytes into bytes. An empty, unreadable or zero setting becomes 1024 MB,
// which is 1073741824 bytes, and does not count as clamped.
uint32_t DSIDriver::ParseMemoryManagerMemoryLimit(const std::string& text, bool& clamped)
{
    clamped = false;
    uint64_t megabytes = 0;
    if (!text.empty())
    {
        try
        {
            megabytes = Support::NumberConverter::ParseUInt32(text.c_str(), true);
        }
        catch (const Support::ErrorException&)
        {
            megabytes = 0;
        }
    }
    if (0 == megabytes)
    {
        megabytes = DEFAULT_MEMORY_LIMIT_MB;
    }
    // At most 2^32 - 1 megabytes: the product stays far below 2^64.
    const uint64_t bytes = megabytes * BYTES_PER_MEGABYTE;
    // 4095 MB is 4293918720 bytes and still fits; 4096 MB is 4294967296, one more than UINT32_MAX,
    // and is the first value to be clamped.
    if (bytes > UINT32_MAX)
    {
        clamped = true;
        return UINT32_MAX;
    }
    return static_cast<uint32_t>(bytes);
}

uint16_t DSIDriver::ParseMemoryManagerThresholdPercent(const std::string& text)
{
    if (text.empty())
    {
        return DEFAULT_MEMORY_THRESHOLD;
    }
    // 101 marks failure here, not 0, because 0 is a percentage that the range test accepts. Thus
    // "0" gives 0, "100" gives 100, and "101" or unreadable text gives 80.
    uint16_t percent = 101;
    try
    {
        percent = Support::NumberConverter::ParseUInt16(text.c_str(), true);
    }
    catch (const Support::ErrorException&)
    {
        percent = 101;
    }
    return (percent <= 100) ? percent : DEFAULT_MEMORY_THRESHOLD;
}

void DSIDriver::SetDefaultProperties()
{
    SetProperty(DSI_DRIVER_ACTIVE_ENVIRONMENTS, AttributeData::MakeNewUInt16AttributeData(0));
    SetProperty(DSI_DRIVER_SKIP_CONNECTION_LOCK, AttributeData::MakeNewUInt32AttributeData(1));
    char version[32];
    // Yields "09.05.1011", ten characters and the terminator, well within the buffer.
    snprintf(version, sizeof(version), "%02d.%02d.%04d", 9, 5, 1011);
    SetProperty(DSI_DRIVER_DRIVER_VERSION,
                AttributeData::MakeNewWStringAttributeData(orvel_wstring(version)));
    SetProperty(DSI_DRIVER_DRIVER_NAME, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"")));
    SetProperty(DSI_DRIVER_ODBC_VERSION, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"03.80")));
    SetProperty(DSI_DRIVER_XOPEN_CLI_YEAR,
                AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"1995")));
    SetProperty(DSI_DRIVER_FILE_USAGE, AttributeData::MakeNewUInt16AttributeData(0));
    SetProperty(DSI_DRIVER_STREAMING_BUFFER_SIZE, AttributeData::MakeNewInt32AttributeData(65532));
    SetProperty(DSI_DRIVER_LONG_DATA_SIZE, AttributeData::MakeNewInt32AttributeData(65532));
    SetProperty(DSI_DRIVER_PUT_DATA_BUFFER_SIZE, AttributeData::MakeNewInt32AttributeData(65532));
    SetProperty(DSI_DRIVER_TRANSLATE_SQL, AttributeData::MakeNewInt32AttributeData(0));
    SetProperty(DSI_DRIVER_INTERFACE_CONFORMANCE, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_GET_DATA_ANY_ORDER, AttributeData::MakeNewInt16AttributeData(0));
    SetProperty(DSI_DRIVER_STANDARD_CLI_CONFORMANCE, AttributeData::MakeNewUInt32AttributeData(2));
    SetProperty(DSI_DRIVER_EXACT_NUMERIC_LEADING_ZERO, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_EXACT_NUMERIC_LONE_ZERO, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_INTERVAL_LEADING_ZEROS, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_TIMESTAMP_FRACTION, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_TIME_FRACTION, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_METADATA_FILTERING, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_APPROXIMATE_SIZE_IS_PRECISION, AttributeData::MakeNewUInt32AttributeData(1));

    // A missing or bad encoding setting must not stop the driver from being constructed, so the
    // exception ends here and the encoding is initialised as unset.
    try
    {
        orvel_wstring::InitializeAnsiEncoding(Support::OrvelSettingReader::GetAppCharEncoding());
    }
    catch (const Support::StartupInitException&)
    {
        orvel_wstring::InitializeAnsiEncoding(Support::ENC_UNSET);
    }
    // Reads the encoding back from the string class instead of the setting, so the property also
    // holds the right value after the fallback. It therefore has to follow the block above.
    SetProperty(
        DSI_DRIVER_DATABASE_CHAR_ENCODING,
        AttributeData::MakeNewInt16AttributeData(static_cast<int16_t>(orvel_wstring::GetAnsiEncoding())));
    SetProperty(DSI_DRIVER_DATABASE_WCHAR_ENCODING,
                AttributeData::MakeNewInt16AttributeData(Support::ENC_UTF16_LE));
    SetProperty(DSI_DRIVER_ENVIRONMENT_CREDENTIALS, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_UNUSED_TEXT, AttributeData::MakeNewWStringAttributeData(orvel_wstring()));

    // unixODBC offers no asynchronous connection functions, whatever the host.
    const bool isListedHost = DetectHostApplication(Support::Platform::GetExecutablePath());
    SetProperty(DSI_DRIVER_ASYNC_DBC_FUNCTIONS, AttributeData::MakeNewUInt32AttributeData(0));
    // A listed host gets 0, any other host 2. The mode is settled once, at construction, from the
    // path of the running executable.
    SetProperty(DSI_DRIVER_ASYNC_MODE, AttributeData::MakeNewUInt32AttributeData(isListedHost ? 0 : 2));

    SetMemoryManagerProperties();
}

// Reads the settings as text and leaves the judging to the Parse functions. StartUp initialises
// the settings reader before it calls the driver factory, which is why the settings can be read
// from a constructor.
void DSIDriver::SetMemoryManagerProperties()
{
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY,
                AttributeData::MakeNewUInt16AttributeData(
                    ParseMemoryManagerStrategy(Support::OrvelSettingReader::GetMemoryManagerStrategy())));
    const std::string limitText = Support::OrvelSettingReader::GetMemoryManagerMemoryLimit();
    bool clamped = false;
    const uint32_t limit = ParseMemoryManagerMemoryLimit(limitText, clamped);
    if (clamped)
    {
        // GetDriverLog is virtual, and a call during this constructor would reach the base version
        // instead of a derived driver's. The text waits for SetModuleHandle instead; for a setting
        // of 8192 it names 8192 MB and 4294967295 bytes.
        m_pendingWarnings.push_back("MemoryManagerMemoryLimit " + limitText +
                                    " MB exceeds the largest byte count; using " + std::to_string(limit) +
                                    " bytes.");
    }
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_LIMIT, AttributeData::MakeNewUInt32AttributeData(limit));
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD,
                AttributeData::MakeNewUInt16AttributeData(ParseMemoryManagerThresholdPercent(
                    Support::OrvelSettingReader::GetMemoryManagerThresholdPercent())));
}

} // namespace DSI
} // namespace Orvel
