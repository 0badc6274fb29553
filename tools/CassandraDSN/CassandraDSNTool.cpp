// orvel-cassandra-dsn: the Cassandra driver's data sources from a terminal.
//
//   add DRIVER [KEY=VALUE...]     the main set-up dialog over the defaults
//   configure DSN [KEY=VALUE...]  the main set-up dialog over the data source
//   remove DSN
//   test DSN                      the connectivity test with the stored values
//                                 (with --no-dialog: no terminal, results on
//                                 standard output)
//   export DSN FILE               the connection settings into a definition file
//   import DSN FILE               a definition file into the data source
//
// Options before the command: --system (a system data source), --no-dialog
// (add and configure take the KEY=VALUE pairs without showing the dialog),
// --driver NAME (the driver of a data source that import creates),
// --save-password (add and configure store the PWD and SSLUserKeyPWD pairs
// given; without it they are left out, as the dialog leaves them out unless
// asked to remember them). An option after the command is refused; a key the
// driver never reads is stored with a warning naming the key it nearly spells.
// Add, configure, remove and import go through the installer's
// SQLConfigDataSource, which calls the driver's ConfigDSN; the dialogs and
// boxes are drawn on /dev/tty. Errors and warnings are the set-up's keyed
// messages (DSMessages beside the program). The exit status is 0 on success.

#include <odbcinst.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CassandraODBC/DriverEntry.h"
#include "CassandraODBC/DriverIdentity.h"
#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "CassandraODBC/Setup/COTestDialog.h"
#include "DSI/DSIDriverSingleton.h"
#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSLoggingDialog.h"
#include "DriverSupport/DSSetupException.h"
#include "DriverSupport/DSStringResources.h"
#include "DriverSupport/DSTerminalDialogHost.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

// unixODBC's folder and name of its odbcinst.ini (exported, declared only in
// its private header).
extern "C" char* odbcinst_system_file_path(char* buffer);
extern "C" char* odbcinst_system_file_name(char* buffer);

namespace {

using Orvel::Support::orvel_wstring;

struct Options
{
    bool m_isSystem = false;
    bool m_hasDialog = true;
    bool m_isPasswordSaved = false;
    std::string m_driver;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: orvel-cassandra-dsn [--system] [--no-dialog] [--save-password] [--driver NAME] "
                 "COMMAND ...\n"
                 "  add DRIVER [KEY=VALUE...]\n"
                 "  configure DSN [KEY=VALUE...]\n"
                 "  remove DSN\n"
                 "  test DSN\n"
                 "  export DSN FILE\n"
                 "  import DSN FILE\n");
    return 2;
}

// The data-store layer around the commands that run the set-up code here.
class Startup
{
public:
    Startup()
    {
        // What loading the driver library does: the identity (this program
        // is the module) and the driver's factory.
        Orvel::CassandraODBC::DllMain(reinterpret_cast<Orvel::Support::ModuleHandle>(&Usage),
                                      Orvel::CassandraODBC::DLL_PROCESS_ATTACH_REASON, nullptr);
        Orvel::DSI::DSIDriverSingleton::SetDriverFactory(&Orvel::CassandraODBC::DSIDriverFactory);
        Orvel::DSI::DSIDriverSingleton::Initialize(false);
    }
    ~Startup() { Orvel::DSI::DSIDriverSingleton::Shutdown(); }
};

// One line of the program's own on standard error.
void PrintLine(const std::string& text)
{
    std::fprintf(stderr, "orvel-cassandra-dsn: %s\n", text.c_str());
}

// Prints the exception's message from the set-up's message files, with the
// data-store layer up for the lookup (an exception caught after the layer
// went down still holds its key).
void PrintException(Orvel::Support::ErrorException& exception)
{
    Startup startup;
    PrintLine(Orvel::DriverSupport::GetExceptionMessage(exception).ToUtf8String());
}

// Prints one of the set-up's messages, named by its key.
void PrintMessage(const char16_t* key, const std::vector<orvel_wstring>& parameters)
{
    Orvel::Support::ErrorException message(Orvel::Support::DIAG_HY000, Orvel::DriverSupport::DS_COMPONENT_ID,
                                           orvel_wstring(key), parameters);
    PrintException(message);
}

// The pairs without the passwords, unless they are to be saved; says what
// was left out.
std::vector<std::string> StorablePairs(const std::vector<std::string>& pairs, const Options& options)
{
    if (options.m_isPasswordSaved)
    {
        return pairs;
    }
    std::vector<std::string> kept;
    for (const std::string& pair : pairs)
    {
        const std::string key = pair.substr(0, pair.find('='));
        if ((0 == strcasecmp(key.c_str(), "PWD")) || (0 == strcasecmp(key.c_str(), "SSLUserKeyPWD")))
        {
            PrintMessage(u"DSToolPasswordNotStored", {orvel_wstring::FromUtf8(key)});
            continue;
        }
        kept.push_back(pair);
    }
    return kept;
}

// Single-character edits from one text to the other, letters compared without case.
size_t Distance(const std::string& from, const std::string& to)
{
    std::vector<size_t> row(to.size() + 1);
    for (size_t j = 0; j < row.size(); ++j)
    {
        row[j] = j;
    }
    for (size_t i = 1; i <= from.size(); ++i)
    {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= to.size(); ++j)
        {
            const size_t above = row[j];
            const bool isSame = std::tolower(static_cast<unsigned char>(from[i - 1])) ==
                                std::tolower(static_cast<unsigned char>(to[j - 1]));
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (isSame ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

// Names each key the driver never reads, with the known key it nearly spells;
// the pair is stored all the same.
void WarnOfUnknownKeys(const std::vector<std::string>& pairs)
{
    for (const std::string& pair : pairs)
    {
        const std::string key = pair.substr(0, pair.find('='));
        std::string nearest;
        size_t nearestDistance = std::string::npos;
        for (const char16_t* known : Orvel::CassandraODBC::CODSNConfiguration::GetKnownKeys())
        {
            const std::string name = orvel_wstring(known).ToUtf8String();
            const size_t distance = Distance(key, name);
            if (distance < nearestDistance)
            {
                nearest = name;
                nearestDistance = distance;
            }
        }
        // A secret under a key the driver never reads is refused by the set-up itself.
        if ((0 == nearestDistance) ||
            (nullptr != Orvel::CassandraODBC::CODSNConfiguration::GetSecretKeyReadFor(orvel_wstring::FromUtf8(key))))
        {
            continue;
        }
        // Beyond a third of the name it is another word, not a misspelling.
        if (nearestDistance <= std::max<size_t>(2, key.size() / 3))
        {
            PrintMessage(u"DSToolKeyMisspelt",
                         {orvel_wstring::FromUtf8(key), orvel_wstring::FromUtf8(nearest)});
        }
        else
        {
            PrintMessage(u"DSToolKeyUnknown", {orvel_wstring::FromUtf8(key)});
        }
    }
}

// The installer's attribute list: each pair ended by a NUL, the list by another.
std::string AttributeList(const std::vector<std::string>& pairs)
{
    std::string list;
    for (const std::string& pair : pairs)
    {
        list += pair;
        list.push_back('\0');
    }
    list.push_back('\0');
    return list;
}

// One of the installer's error records, whole; false past the last. The
// installer ends a text it cuts one byte beyond the length it is given.
bool ReadInstallerError(WORD record, DWORD& code, std::string& message)
{
    std::vector<char> text(SQL_MAX_MESSAGE_LENGTH + 1);
    WORD length = 0;
    RETCODE result =
        SQLInstallerError(record, &code, text.data(), static_cast<WORD>(text.size() - 1), &length);
    if ((SQL_SUCCESS_WITH_INFO == result) && (length >= text.size() - 1))
    {
        text.assign(std::min<size_t>(length, UINT16_MAX - 1) + 2, '\0');
        result = SQLInstallerError(record, &code, text.data(), static_cast<WORD>(text.size() - 1), &length);
    }
    if ((SQL_SUCCESS != result) && (SQL_SUCCESS_WITH_INFO != result))
    {
        return false;
    }
    message = text.data();
    return true;
}

// Every error the request left: the installer's own (a generic one first,
// when its write failed) and the driver's, which names the cause. The
// driver's records are our own messages already, prefix included: they are
// printed as they stand.
int ReportInstallerError()
{
    const std::string ownPrefix =
        "[" + Orvel::CassandraODBC::DriverIdentity::GetVendorName().ToUtf8String() + "]";
    DWORD code = 0;
    std::string message;
    WORD record = 1;
    for (; ReadInstallerError(record, code, message); ++record)
    {
        if (0 == message.compare(0, ownPrefix.size(), ownPrefix))
        {
            PrintLine(message);
            continue;
        }
        PrintMessage(u"DSToolInstallerError", {Orvel::Support::NumberConverter::ConvertUInt32ToWString(code),
                                               orvel_wstring::FromUtf8(message)});
    }
    if (1 == record)
    {
        PrintMessage(u"DSToolRequestFailed", {});
    }
    return 1;
}

// The driver a data source names in odbc.ini; empty when it has none.
std::string DriverOf(const std::string& dsn)
{
    char driver[1024] = {};
    SQLGetPrivateProfileString(dsn.c_str(), "Driver", "", driver, sizeof(driver), "odbc.ini");
    return driver;
}

// A registered driver without the Setup line the installer loads its
// ConfigDSN from: says which line is missing where; false when it has one
// (or is not registered at all, which the installer reports).
bool ReportMissingSetupLine(const std::string& driver)
{
    char value[1024] = {};
    SQLGetPrivateProfileString(driver.c_str(), "Driver", "", value, sizeof(value), "odbcinst.ini");
    if ('\0' == value[0])
    {
        return false;
    }
    for (const char* line : {"Setup64", "Setup"})
    {
        SQLGetPrivateProfileString(driver.c_str(), line, "", value, sizeof(value), "odbcinst.ini");
        if ('\0' != value[0])
        {
            return false;
        }
    }
    char folder[1024] = {};
    char name[1024] = {};
    const std::string file = std::string(odbcinst_system_file_path(folder)) + "/" + odbcinst_system_file_name(name);
    PrintMessage(u"DSSetupLineMissing", {orvel_wstring::FromUtf8(driver), orvel_wstring::FromUtf8(file)});
    return true;
}

int ConfigDataSource(WORD request, const std::string& driver, const std::vector<std::string>& pairs,
                     bool hasDialog)
{
    if (ReportMissingSetupLine(driver))
    {
        return 1;
    }
    // Any window asks the driver for its dialog; this program draws on its terminal.
    static char s_terminalWindow;
    HWND owner = hasDialog ? reinterpret_cast<HWND>(&s_terminalWindow) : nullptr;
    const std::string list = AttributeList(pairs);
    return SQLConfigDataSource(owner, request, driver.c_str(), list.c_str()) ? 0 : ReportInstallerError();
}

int RunLocal(const std::string& command, const std::string& dsn, const std::string& file,
             const Options& options)
{
    Startup startup;
    std::string driver = DriverOf(dsn);
    if (driver.empty())
    {
        driver = options.m_driver;
    }
    if (driver.empty())
    {
        PrintMessage(u"DSToolDataSourceUnknown", {orvel_wstring::FromUtf8(dsn)});
        return 1;
    }
    Orvel::CassandraODBC::CODSNConfiguration configuration(orvel_wstring::FromUtf8(driver), nullptr,
                                                           Orvel::DriverSupport::DS_REQUEST_CONFIGURE);
    const bool exists = !DriverOf(dsn).empty();
    configuration.Load(exists ? orvel_wstring::FromUtf8("DSN=" + dsn) : orvel_wstring(u""));
    if (("test" == command) && !options.m_hasDialog)
    {
        // The same test for a script: the results on standard output.
        Orvel::DriverSupport::DSDialogForm form(nullptr, nullptr);
        Orvel::CassandraODBC::COTestDialog dialog(nullptr, configuration, nullptr);
        dialog.Attach(form);
        dialog.RunTests(form);
        orvel_wstring results = form.Get(Orvel::CassandraODBC::COTestDialog::RESULTS_EDIT).m_text;
        results.ReplaceAll(orvel_wstring(u"\r\n"), orvel_wstring(u"\n"));
        std::fputs(results.ToUtf8String().c_str(), stdout);
        return dialog.IsConnected() ? 0 : 1;
    }
    std::unique_ptr<Orvel::DriverSupport::DSTerminalDialogHost> host =
        Orvel::DriverSupport::DSTerminalDialogHost::Open();
    if ("test" == command)
    {
        if (nullptr == host)
        {
            PrintMessage(u"DSToolTestNeedsTerminal", {});
            return 1;
        }
        Orvel::CassandraODBC::COTestDialog dialog(nullptr, configuration, nullptr);
        dialog.Show(*host);
        return dialog.IsConnected() ? 0 : 1;
    }
    if ("export" == command)
    {
        return Orvel::DriverSupport::DSLoggingDialog::ExportDefinition(
                   configuration, orvel_wstring::FromUtf8(file), host.get())
                   ? 0
                   : 1;
    }
    try
    {
        Orvel::DriverSupport::DSLoggingDialog::ImportDefinition(configuration, orvel_wstring::FromUtf8(file));
    }
    catch (Orvel::Support::ErrorException& exception)
    {
        // Printed once the terminal is given back.
        host.reset();
        PrintException(exception);
        return 1;
    }
    Orvel::DSI::DSIConnSettingsMap settings;
    configuration.GetConnectionSettings(settings);
    std::vector<std::string> pairs = {"DSN=" + dsn};
    for (const auto& setting : settings)
    {
        const std::string key = setting.first.ToUtf8String();
        if (!setting.first.IsEmpty() && (key != "DSN") && (key != "Driver"))
        {
            pairs.push_back(key + "=" + setting.second.m_text.ToUtf8String());
        }
    }
    host.reset();
    const WORD request = exists ? (options.m_isSystem ? ODBC_CONFIG_SYS_DSN : ODBC_CONFIG_DSN)
                                : (options.m_isSystem ? ODBC_ADD_SYS_DSN : ODBC_ADD_DSN);
    return ConfigDataSource(request, driver, pairs, false);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    int next = 1;
    for (; next < argc; ++next)
    {
        const std::string argument = argv[next];
        if ("--system" == argument)
        {
            options.m_isSystem = true;
        }
        else if ("--no-dialog" == argument)
        {
            options.m_hasDialog = false;
        }
        else if ("--save-password" == argument)
        {
            options.m_isPasswordSaved = true;
        }
        else if (("--driver" == argument) && (next + 1 < argc))
        {
            options.m_driver = argv[++next];
        }
        else if (0 == argument.compare(0, 1, "-"))
        {
            PrintMessage(u"DSToolUnknownOption", {orvel_wstring::FromUtf8(argument)});
            return Usage();
        }
        else
        {
            break;
        }
    }
    if (next + 2 > argc)
    {
        return Usage();
    }
    const std::string command = argv[next];
    const std::string name = argv[next + 1];
    const bool takesPairs = ("add" == command) || ("configure" == command);
    std::vector<std::string> pairs;
    for (int i = next + 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // An option after the command would otherwise be taken as a pair or a file, or dropped.
        if (0 == argument.compare(0, 1, "-"))
        {
            PrintMessage(u"DSToolOptionAfterCommand", {orvel_wstring::FromUtf8(argument)});
            return Usage();
        }
        if (takesPairs && ((std::string::npos == argument.find('=')) || ('=' == argument[0])))
        {
            PrintMessage(u"DSToolNotAPair", {orvel_wstring::FromUtf8(argument)});
            return Usage();
        }
        pairs.push_back(argument);
    }
    if ("remove" == command && !pairs.empty())
    {
        return Usage();
    }
    if (takesPairs)
    {
        WarnOfUnknownKeys(pairs);
        pairs = StorablePairs(pairs, options);
    }
    try
    {
        if ("add" == command)
        {
            return ConfigDataSource(options.m_isSystem ? ODBC_ADD_SYS_DSN : ODBC_ADD_DSN, name, pairs,
                                    options.m_hasDialog);
        }
        if (("configure" == command) || ("remove" == command))
        {
            const std::string driver = DriverOf(name);
            if (driver.empty())
            {
                if ("remove" == command)
                {
                    PrintMessage(u"DSToolNothingToRemove", {orvel_wstring::FromUtf8(name)});
                }
                else
                {
                    PrintMessage(u"DSDataSourceMissing", {orvel_wstring::FromUtf8(name)});
                }
                return 1;
            }
            pairs.insert(pairs.begin(), "DSN=" + name);
            if ("remove" == command)
            {
                return ConfigDataSource(options.m_isSystem ? ODBC_REMOVE_SYS_DSN : ODBC_REMOVE_DSN, driver,
                                        {"DSN=" + name}, false);
            }
            return ConfigDataSource(options.m_isSystem ? ODBC_CONFIG_SYS_DSN : ODBC_CONFIG_DSN, driver, pairs,
                                    options.m_hasDialog);
        }
        if (("test" == command) && pairs.empty())
        {
            return RunLocal(command, name, std::string(), options);
        }
        if ((("export" == command) || ("import" == command)) && (1 == pairs.size()))
        {
            return RunLocal(command, name, pairs[0], options);
        }
        return Usage();
    }
    catch (const Orvel::DriverSupport::DSSetupException& exception)
    {
        PrintLine(exception.GetErrorMessage().ToUtf8String());
    }
    catch (Orvel::Support::ErrorException& exception)
    {
        PrintException(exception);
    }
    return 1;
}
