#include "CassandraODBC/Setup/ConfigDSN.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include <odbcinst.h>

#include "CassandraODBC/ConnectionSettings.h"
#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "CassandraODBC/Setup/COMainDialog.h"
#include "DSI/DSIDriverSingleton.h"
#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSInstallerArgument.h"
#include "DriverSupport/DSSetupException.h"
#include "DriverSupport/DSStringResources.h"
#include "DriverSupport/DSTerminalDialogHost.h"
#include "ODBC/DataSourceValues.h"
#include "ODBC/InstallerLibrary.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace CassandraODBC {

using DriverSupport::DSSetupException;
using ODBC::InstallerLibrary;
using Support::orvel_wstring;

namespace {

using Arg = DriverSupport::DSInstallerArgument;

constexpr const char* LOG_NAMESPACE = "Orvel::CassandraODBC";
constexpr const char* LOG_CLASS = "ConfigDSN";
constexpr const char* LOG_METHOD = "ConfigDSNInternal";
constexpr int32_t TRACE_LEVEL = 6;
constexpr int32_t REQUEST_FAILED_CODE = ODBC_ERROR_REQUEST_FAILED;
constexpr int32_t SETUP_TRUE = 1;
constexpr int32_t SETUP_FALSE = 0;

void PostError(int32_t code, const orvel_wstring& message)
{
    const orvel_wstring text = message.IsNull() ? orvel_wstring(u"") : message;
    InstallerLibrary::PostInstallerError(static_cast<uint32_t>(code), Arg(text));
}

// A dialog the user cancelled: nothing is written and the caller is told.
int32_t Cancelled()
{
    PostError(ODBC_ERROR_USER_CANCELED, DriverSupport::LoadStringResource(9128));
    return SETUP_FALSE;
}

void LogInfo(Support::ILogger* log, const char* format, const orvel_wstring& name)
{
    if (nullptr != log)
    {
        log->LogInfo(LOG_NAMESPACE, LOG_CLASS, LOG_METHOD, format, name.ToUtf8String().c_str());
    }
}

// The pieces of an attribute list: each runs up to the next NUL.
std::vector<std::u16string> SplitAttributes(const orvel_wstring& attributes)
{
    std::vector<std::u16string> pieces;
    const std::u16string text = attributes.ToStdWString();
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(u'\0', start);
        if (std::u16string::npos == end)
        {
            end = text.size();
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool IsDsnPair(const std::u16string& piece)
{
    return 0 == piece.compare(0, 4, u"DSN=");
}

// For a configure: the list with the first DSN pair only, and the value of
// the last DSN pair when it names another data source (the new name).
orvel_wstring SplitNewName(const orvel_wstring& attributes, orvel_wstring& newName)
{
    const std::vector<std::u16string> pieces = SplitAttributes(attributes);
    std::u16string kept;
    bool hasName = false;
    for (const std::u16string& piece : pieces)
    {
        if (IsDsnPair(piece))
        {
            if (hasName)
            {
                newName = orvel_wstring(piece.substr(4));
                continue;
            }
            hasName = true;
        }
        kept += piece;
        kept += u'\0';
    }
    return orvel_wstring(kept);
}

// The values a key of the data source takes: a whole number from m_low to
// m_high, described as m_accepted; a yes/no key takes the words a
// connection takes (m_low and m_high unused).
struct ValueRule
{
    const char16_t* m_key;
    int64_t m_low;
    int64_t m_high;
    const char* m_accepted;
    bool m_isFlag = false;
};

constexpr const char* FLAG_WORDS = "1 or 0, true or false, yes or no";

constexpr ValueRule VALUE_RULES[] = {
    {CODSNConfiguration::PORT_KEY, 1, 65535, "a number from 1 to 65535"},
    {CODSNConfiguration::QUERY_MODE_KEY, 0, 2, "0, 1 or 2"},
    {CODSNConfiguration::SSL_MODE_KEY, 0, 2, "0, 1 or 2"},
    {CODSNConfiguration::AUTH_MECH_KEY, 0, 1, "0 or 1"},
    {CODSNConfiguration::TUNABLE_CONSISTENCY_KEY, 0, 10, "a number from 0 to 10"},
    {CODSNConfiguration::STRING_COLUMN_LENGTH_KEY, 255, 67108864, "a number from 255 to 67108864"},
    {CODSNConfiguration::BINARY_COLUMN_LENGTH_KEY, 255, 67108864, "a number from 255 to 67108864"},
    {CODSNConfiguration::ROWS_PER_PAGE_KEY, 1, 1000000, "a number from 1 to 1000000"},
    {CODSNConfiguration::LOAD_BALANCING_POLICY_KEY, 0, 1, "0 or 1"},
    {CODSNConfiguration::ENABLE_PAGING_KEY, 0, 1, FLAG_WORDS, true},
    {CODSNConfiguration::ENABLE_TOKEN_AWARE_KEY, 0, 1, FLAG_WORDS, true},
    {CODSNConfiguration::ENABLE_LATENCY_AWARE_KEY, 0, 1, FLAG_WORDS, true},
    {CODSNConfiguration::ENABLE_NULL_INSERT_KEY, 0, 1, FLAG_WORDS, true},
    {CODSNConfiguration::ENABLE_CASE_SENSITIVE_KEY, 0, 1, FLAG_WORDS, true},
    {CODSNConfiguration::USE_SQL_WVARCHAR_KEY, 0, 1, FLAG_WORDS, true},
    {CODSNConfiguration::USE_SSL_IDENTITY_CHECK_KEY, 0, 1, FLAG_WORDS, true},
};

// Digits only, at most nine of them (no sign, no blanks).
bool IsWithin(const std::u16string& text, int64_t low, int64_t high)
{
    if (text.empty() || (text.size() > 9))
    {
        return false;
    }
    int64_t number = 0;
    for (const char16_t c : text)
    {
        if ((c < u'0') || (c > u'9'))
        {
            return false;
        }
        number = number * 10 + (c - u'0');
    }
    return (low <= number) && (number <= high);
}

bool IsValueAccepted(const ValueRule& rule, const std::u16string& value)
{
    bool isOn = false;
    return rule.m_isFlag ? ConnectionSettings::ParseFlagWord(orvel_wstring(value), isOn)
                         : IsWithin(value, rule.m_low, rule.m_high);
}

// Every pair of the list before anything is written: a key odbc.ini cannot
// hold, a secret under a key the driver does not read, or a value outside
// its key's range, is refused naming them.
void CheckAttributeValues(const orvel_wstring& attributes)
{
    for (const std::u16string& piece : SplitAttributes(attributes))
    {
        const size_t equals = piece.find(u'=');
        const std::u16string key = piece.substr(0, equals);
        if (!key.empty() && ((u'[' == key[0]) || (std::u16string::npos != key.find(u']'))))
        {
            throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                          orvel_wstring(u"DSKeyNotStorable"), {orvel_wstring(key)});
        }
        if (const char16_t* secretKey = CODSNConfiguration::GetSecretKeyReadFor(orvel_wstring(key)))
        {
            throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                          orvel_wstring(u"DSSecretKeyUnknown"),
                                          {orvel_wstring(key), orvel_wstring(secretKey)});
        }
        if (std::u16string::npos == equals)
        {
            continue;
        }
        const std::u16string value = piece.substr(equals + 1);
        for (const ValueRule& rule : VALUE_RULES)
        {
            if (orvel_wstring(key).IsEqual(orvel_wstring(rule.m_key), false) && !IsValueAccepted(rule, value))
            {
                throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                              orvel_wstring(u"DSValueOutOfRange"),
                                              {orvel_wstring(key), orvel_wstring(value),
                                               orvel_wstring::FromAscii(rule.m_accepted)});
            }
        }
    }
}

// Saved without a window: the host must have been given.
void CheckHostGiven(const CODSNConfiguration& configuration)
{
    const orvel_wstring& host = configuration.GetHost();
    if (host.IsEmpty() || host.IsEqual(orvel_wstring(CODSNConfiguration::HOST_PLACEHOLDER), false))
    {
        throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                      orvel_wstring(u"DSRequiredValueMissing"),
                                      {orvel_wstring(CODSNConfiguration::HOST_KEY)});
    }
}

bool DataSourceExists(const orvel_wstring& name)
{
    DSI::DSIConnSettingsMap values;
    ODBC::DataSourceValues::ReadDataSourceValues(name, values);
    return !values.empty();
}

// OK's checks and saving without a window: the attributes as typed into
// the dialog.
void AcceptWithoutWindow(CODSNConfiguration& configuration, const orvel_wstring& newName)
{
    DriverSupport::DSDialogForm form(nullptr, nullptr);
    COMainDialog::Attach(form, &configuration);
    form.Command(DriverSupport::DS_ID_INITIALIZE, 0);
    if (!newName.IsNull())
    {
        form.Get(COMainDialog::DSN_EDIT).m_text = newName;
    }
    COMainDialog::Accept(form);
}

int32_t AddDataSource(const orvel_wstring& driverName, const orvel_wstring& attributes, Support::ILogger* log,
                      DriverSupport::DSDialogHost* host)
{
    CODSNConfiguration configuration(driverName, log, DriverSupport::DS_REQUEST_ADD);
    LogInfo(log, "%s", orvel_wstring(u"Adding new DSN."));
    CheckAttributeValues(attributes);
    // The attributes first: the defaults fill only what they leave out.
    configuration.ParseDSNAttribute(attributes);
    configuration.LoadDefaults();
    if (nullptr == host)
    {
        CheckHostGiven(configuration);
        AcceptWithoutWindow(configuration, orvel_wstring());
    }
    else if (!COMainDialog::Show(*host, configuration))
    {
        return Cancelled();
    }
    // Replacing would lose the existing data source's other keys.
    if (DataSourceExists(configuration.GetDSN()))
    {
        throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                      orvel_wstring(u"DSDataSourceNotReplaced"), {configuration.GetDSN()});
    }
    configuration.Save();
    return SETUP_TRUE;
}

int32_t ConfigureDataSource(const orvel_wstring& driverName, const orvel_wstring& attributes,
                            Support::ILogger* log, DriverSupport::DSDialogHost* host)
{
    CODSNConfiguration configuration(driverName, log, DriverSupport::DS_REQUEST_CONFIGURE);
    LogInfo(log, "%s", orvel_wstring(u"Modifying existing DSN."));
    CheckAttributeValues(attributes);
    orvel_wstring newName;
    configuration.Load(SplitNewName(attributes, newName));
    const orvel_wstring keptName = configuration.GetDSN();
    LogInfo(log, "Loaded settings for DSN: %s", keptName);
    if (!keptName.IsEmpty() && !DataSourceExists(keptName))
    {
        throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                      orvel_wstring(u"DSDataSourceMissing"), {keptName});
    }

    if (nullptr == host)
    {
        CheckHostGiven(configuration);
        AcceptWithoutWindow(configuration, newName);
    }
    else if (!COMainDialog::Show(*host, configuration))
    {
        return Cancelled();
    }
    const orvel_wstring name = configuration.GetDSN();
    // Without a name in the list nothing is renamed (and the OK checks refuse it).
    const bool isRenamed = !keptName.IsEmpty() && !keptName.IsEqual(name, false);
    if (isRenamed && DataSourceExists(name))
    {
        throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                      orvel_wstring(u"DSDataSourceExists"), {name});
    }
    LogInfo(log, "Saving settings for DSN: %s", name);
    configuration.Save();
    if (isRenamed)
    {
        DriverSupport::DSDSNConfiguration::RemoveSection(keptName);
    }
    return SETUP_TRUE;
}

int32_t RemoveDataSource(const orvel_wstring& driverName, const orvel_wstring& attributes,
                         Support::ILogger* log, bool isSystem)
{
    CODSNConfiguration configuration(driverName, log, DriverSupport::DS_REQUEST_REMOVE);
    configuration.Load(attributes);
    const orvel_wstring name = configuration.GetDSN();
    LogInfo(log, "Removing DSN: %s", name);
    if (name.IsEmpty())
    {
        // The installer would take an empty name for no section at all.
        throw DSSetupException(DriverSupport::DS_INVALID_KEYWORD_VALUE);
    }
    // The installer reads and removes in the request's odbc.ini only: a name
    // of the other kind would be removed nowhere.
    if (!DataSourceExists(name))
    {
        throw Support::ErrorException(
            Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
            orvel_wstring(isSystem ? u"DSSystemDataSourceMissing" : u"DSUserDataSourceMissing"), {name});
    }
    DriverSupport::DSDSNConfiguration::RemoveSection(name);
    return SETUP_TRUE;
}

int32_t RunRequest(uint16_t request, const orvel_wstring& driverName, const orvel_wstring& attributes,
                   Support::ILogger* log, DriverSupport::DSDialogHost* host)
{
    switch (request)
    {
    case CONFIG_DSN_ADD:
    case CONFIG_DSN_ADD_SYSTEM:
        return AddDataSource(driverName, attributes, log, host);
    case CONFIG_DSN_CONFIGURE:
    case CONFIG_DSN_CONFIGURE_SYSTEM:
        return ConfigureDataSource(driverName, attributes, log, host);
    case CONFIG_DSN_REMOVE:
    case CONFIG_DSN_REMOVE_SYSTEM:
        return RemoveDataSource(driverName, attributes, log,
                                (CONFIG_DSN_REMOVE_SYSTEM == request) || InstallerLibrary::IsSystemConfigMode());
    default:
        throw DSSetupException(DriverSupport::DS_INVALID_REQUEST_TYPE);
    }
}

// The dialogs are asked for with an owner window: on this platform they are
// drawn on the process's terminal. Removing shows none.
std::unique_ptr<DriverSupport::DSTerminalDialogHost> OpenDialogHost(void* owner, uint16_t request)
{
    std::unique_ptr<DriverSupport::DSTerminalDialogHost> host;
    if ((nullptr == owner) || (CONFIG_DSN_REMOVE == request) || (CONFIG_DSN_REMOVE_SYSTEM == request))
    {
        return host;
    }
    host = DriverSupport::DSTerminalDialogHost::Open();
    if (nullptr == host)
    {
        throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                      orvel_wstring(u"DSTerminalUnavailable"),
                                      {orvel_wstring(DriverSupport::DSTerminalDialogHost::TERMINAL_PATH)});
    }
    return host;
}

// Starts the data-store layer for one request and shuts it down on every way out.
class StartupScope
{
public:
    StartupScope() { DSI::DSIDriverSingleton::Initialize(false); }
    ~StartupScope() { DSI::DSIDriverSingleton::Shutdown(); }
    StartupScope(const StartupScope&) = delete;
    StartupScope& operator=(const StartupScope&) = delete;
};

// The installer unloads the set-up library after the call; the data-store
// layer may leave threads behind that run its code, so the library stays.
void KeepLibraryLoaded()
{
    static std::once_flag s_once;
    std::call_once(s_once, []() {
        Dl_info info;
        if ((0 != dladdr(reinterpret_cast<void*>(&KeepLibraryLoaded), &info)) && (nullptr != info.dli_fname))
        {
            dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    });
}

// Length in bytes of an attribute list ended by an empty pair.
size_t AttributeListLength(const char* list)
{
    const char* end = list;
    while ('\0' != *end)
    {
        end += std::strlen(end) + 1;
    }
    return static_cast<size_t>(end - list);
}

size_t AttributeListLength(const SQLWCHAR* list)
{
    const SQLWCHAR* end = list;
    while (0 != *end)
    {
        while (0 != *end)
        {
            ++end;
        }
        ++end;
    }
    return static_cast<size_t>(end - list);
}

// Runs a request whose texts are converted once the start-up has set the
// encodings; a start-up that fails is a failed request.
template <typename ConvertTexts> int32_t RunConfigDSN(void* owner, uint16_t request, ConvertTexts convert)
{
    KeepLibraryLoaded();
    try
    {
        StartupScope startup;
        orvel_wstring driverName;
        orvel_wstring attributes;
        convert(driverName, attributes);
        return ConfigDSNInternal(owner, request, driverName, attributes);
    }
    catch (...)
    {
        PostError(REQUEST_FAILED_CODE, DriverSupport::LoadStringResource(9106));
        return SETUP_FALSE;
    }
}

} // namespace

int32_t ConfigDSNInternal(void* owner, uint16_t request, const orvel_wstring& driverName,
                          const orvel_wstring& attributes)
{
    int32_t result = SETUP_FALSE;
    try
    {
        StartupScope startup;
        DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDriver();
        Support::ILogger* log = (nullptr == driver) ? nullptr : driver->GetDriverLog();
        if ((nullptr != log) && (log->GetLogLevel() >= TRACE_LEVEL))
        {
            log->LogFunctionEntry(LOG_NAMESPACE, LOG_CLASS, LOG_METHOD);
        }
        std::unique_ptr<DriverSupport::DSTerminalDialogHost> host;
        try
        {
            host = OpenDialogHost(owner, request);
            result = RunRequest(request, driverName, attributes, log, host.get());
        }
        catch (const DSSetupException& exception)
        {
            const orvel_wstring message = exception.GetErrorMessage();
            if (nullptr != log)
            {
                log->LogError(LOG_NAMESPACE, LOG_CLASS, LOG_METHOD, "%s", message.ToUtf8String().c_str());
            }
            if (nullptr != host)
            {
                host->ShowMessage(DriverSupport::LoadStringResource(9101), message);
            }
            const int32_t code = exception.GetInstallerErrorCode();
            PostError((code > REQUEST_FAILED_CODE) ? REQUEST_FAILED_CODE : code, message);
            result = SETUP_FALSE;
        }
        catch (Support::ErrorException& exception)
        {
            // Resolved before it is logged: the log's source lacks the set-up messages.
            const orvel_wstring message = DriverSupport::GetExceptionMessage(exception);
            if (nullptr != log)
            {
                log->LogError(LOG_NAMESPACE, LOG_CLASS, LOG_METHOD, "%s", message.ToUtf8String().c_str());
            }
            PostError(REQUEST_FAILED_CODE, message);
            result = SETUP_FALSE;
        }
    }
    catch (...)
    {
        PostError(REQUEST_FAILED_CODE, DriverSupport::LoadStringResource(9106));
        result = SETUP_FALSE;
    }
    return result;
}

} // namespace CassandraODBC
} // namespace Orvel

using Orvel::CassandraODBC::RunConfigDSN;
using Orvel::Support::orvel_wstring;

#define ORVEL_SETUP_EXPORT extern "C" __attribute__((visibility("default")))

// The installer's entry: texts in the application's ANSI encoding.
ORVEL_SETUP_EXPORT BOOL INSTAPI ConfigDSN(HWND owner, WORD request, LPCSTR driver, LPCSTR attributes)
{
    return RunConfigDSN(owner, request, [&](orvel_wstring& driverName, orvel_wstring& attributeText) {
        driverName = orvel_wstring(driver);
        if (nullptr != attributes)
        {
            attributeText = orvel_wstring(
                attributes, orvel_wstring::CheckedLength(
                                Orvel::CassandraODBC::AttributeListLength(attributes), "ConfigDSN"));
        }
    });
}

// The wide entry: UTF-16 texts.
ORVEL_SETUP_EXPORT BOOL INSTAPI ConfigDSNW(HWND owner, WORD request, LPCWSTR driver, LPCWSTR attributes)
{
    return RunConfigDSN(owner, request, [&](orvel_wstring& driverName, orvel_wstring& attributeText) {
        driverName = orvel_wstring(reinterpret_cast<const SQLWCHAR*>(driver));
        if (nullptr != attributes)
        {
            const SQLWCHAR* list = reinterpret_cast<const SQLWCHAR*>(attributes);
            attributeText = orvel_wstring(
                list,
                orvel_wstring::CheckedLength(Orvel::CassandraODBC::AttributeListLength(list), "ConfigDSNW"));
        }
    });
}
