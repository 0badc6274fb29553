/*
 * Runs the dialog for logging settings and carries connection settings to and from definition
 * files of key=value lines. Show makes a form, Attach fills it with controls and installs
 * ActionProc, and RunModal sends commands there until an action ends the form. Initialize copies
 * the configuration into the controls, and DoOkAction copies the controls back. ExportDefinition
 * and ImportDefinition need no form and throw on failure; when called from a button, the exception
 * is caught by ReportFailures around ActionProc's switch and the form stays open.
 */
#include "DriverSupport/DSLoggingDialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DSI/DSILoggerBase.h"
#include "DriverSupport/DSDSNConfiguration.h"
#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSDialogHost.h"
#include "DriverSupport/DSDialogUtilities.h"
#include "DriverSupport/DSStringResources.h"
#include "Support/ErrorException.h"
#include "Support/IFile.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformFile.h"

namespace Orvel {
namespace DriverSupport {

using Support::orvel_wstring;

namespace {

constexpr const char* LOG_NAMESPACE = "Orvel::DriverSupport";
constexpr const char* LOG_CLASS = "DSLoggingDialog";
// Matches the position of LOG_TRACE in LEVEL_NAMES.
constexpr int32_t TRACE_LEVEL = 6;
constexpr int32_t LOG_OFF_INDEX = 0;

// The position in this list is the level: DoOkAction stores the selected index as a number, so
// choosing LOG_INFO stores "4". Changing the order would change the meaning of stored values.
constexpr const char16_t* LEVEL_NAMES[] = {u"LOG_OFF",  u"LOG_FATAL", u"LOG_ERROR", u"LOG_WARNING",
                                           u"LOG_INFO", u"LOG_DEBUG", u"LOG_TRACE"};

// Keys a definition file never holds: the data source's identity, its
// passwords and the driver-wide logging values.
constexpr const char16_t* NEVER_EXPORTED[] = {u"DSN",          u"Driver",       u"LogLevel",
                                              u"LogPath",      u"LogNamespace", u"LogFileCount",
                                              u"LogFileSize",  u"PWD",          u"SSLUserKeyPWD"};
// Keys an import ignores: export never writes them.
constexpr const char16_t* NEVER_IMPORTED[] = {u"DSN", u"Driver"};

// The array size N is deduced from the table, so keys can be added to a table without touching its
// callers.
template <size_t N> bool IsOneOf(const orvel_wstring& key, const char16_t* const (&keys)[N])
{
    for (const char16_t* name : keys)
    {
        if (key.IsEqual(orvel_wstring(name), false))
        {
            return true;
        }
    }
    return false;
}

// A null logger is accepted, and the entry is written only when the logger's level reaches trace.
void LogEntry(const DSDSNConfiguration& configuration, const char* method)
{
    Support::ILogger* logger = configuration.GetLogger();
    if ((nullptr != logger) && (logger->GetLogLevel() >= TRACE_LEVEL))
    {
        logger->LogFunctionEntry(LOG_NAMESPACE, LOG_CLASS, method);
    }
}

// "/a/b.odc" gives "/a", "/b.odc" gives "/" rather than an empty text, and a bare "b.odc" gives
// the current folder ".".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return (std::string::npos == slash) ? std::string(".")
                                        : ((0 == slash) ? std::string("/") : path.substr(0, slash));
}

bool IsFolder(const std::string& path)
{
    struct stat status;
    return (0 == stat(path.c_str(), &status)) && S_ISDIR(status.st_mode);
}

// lstat does not follow links, so a link whose target is gone still counts as existing and the
// user is asked before the export writes through it.
bool Exists(const std::string& path)
{
    struct stat status;
    return 0 == lstat(path.c_str(), &status);
}

// The path becomes the parameter of the message. Being noreturn, it lets callers go straight on
// after their check.
[[noreturn]] void ThrowFileError(const char16_t* key, const orvel_wstring& path)
{
    throw Support::ErrorException(Support::DIAG_HY000, DS_COMPONENT_ID, orvel_wstring(key), {path});
}

} // namespace

DSLoggingDialog::DSLoggingDialog(DSDSNConfiguration& configuration, bool isImportExportShown)
    : m_configuration(configuration), m_isImportExportShown(isImportExportShown)
{}

// True only when the form ended with OK. Without a host nothing is shown and the result is the
// same as for a cancel.
bool DSLoggingDialog::Show(DSDialogForm& parent, DSDSNConfiguration& configuration, bool isImportExportShown)
{
    LogEntry(configuration, "Show");
    if (nullptr == parent.GetHost())
    {
        return false;
    }
    // dialog must outlive the modal run, because the procedure that Attach installs in the form
    // captures its address.
    DSLoggingDialog dialog(configuration, isImportExportShown);
    DSDialogForm form(parent.GetHost(), &parent);
    dialog.Attach(form);
    return DS_END_OK == parent.GetHost()->RunModal(form);
}

bool DSLoggingDialog::Show(DSDialogHost& host)
{
    LogEntry(m_configuration, "Show");
    // With no parent form, CenterWindow places this one in the middle of the screen.
    DSDialogForm form(&host, nullptr);
    Attach(form);
    return DS_END_OK == host.RunModal(form);
}

// Must run before RunModal, since Initialize and the other actions look controls up by the ids
// added here. The English texts are replaced from the string table when Initialize runs.
void DSLoggingDialog::Attach(DSDialogForm& form)
{
    form.SetTitle(orvel_wstring(u"Logging Configuration"));
    // Character cells. Without a parent on an 80 by 24 screen, CenterWindow puts the form at x =
    // (80 - 64) / 2 = 8 and y = (24 - 14) / 2 = 5.
    form.m_width = 64;
    form.m_height = 14;
    form.m_context = &m_configuration;
    form.Add(LEVEL_LABEL, DS_CONTROL_LABEL, orvel_wstring(u"Log Level:"));
    // The returned reference is used up before the next Add, so nothing here depends on earlier
    // controls staying in place; count and size below follow the same pattern.
    DSDialogControl& level = form.Add(LEVEL_LIST, DS_CONTROL_LIST, orvel_wstring(u""));
    level.m_key = orvel_wstring(DSDSNConfiguration::LOG_LEVEL_KEY);
    for (const char16_t* name : LEVEL_NAMES)
    {
        level.m_choices.push_back(orvel_wstring(name));
    }
    form.Add(PATH_LABEL, DS_CONTROL_LABEL, orvel_wstring(u"Log Directory:"));
    form.Add(PATH_EDIT, DS_CONTROL_DIRECTORY, orvel_wstring(u"")).m_key =
        orvel_wstring(DSDSNConfiguration::LOG_PATH_KEY);
    form.Add(BROWSE_BUTTON, DS_CONTROL_BUTTON, orvel_wstring(u"Browse...")).m_group = PATH_EDIT;
    form.Add(ROTATION_GROUP, DS_CONTROL_GROUP, orvel_wstring(u"Log Rotation"));
    form.Add(COUNT_LABEL, DS_CONTROL_LABEL, orvel_wstring(u"Max Number Files:"));
    DSDialogControl& count = form.Add(COUNT_EDIT, DS_CONTROL_DIGITS, orvel_wstring(u""));
    count.m_key = orvel_wstring(DSDSNConfiguration::LOG_FILE_COUNT_KEY);
    count.m_help = orvel_wstring(u"Number of log files kept in rotation, 0 to 4294967295.");
    form.Add(SIZE_LABEL, DS_CONTROL_LABEL, orvel_wstring(u"Max File Size (MB):"));
    DSDialogControl& size = form.Add(SIZE_EDIT, DS_CONTROL_DIGITS, orvel_wstring(u""));
    size.m_key = orvel_wstring(DSDSNConfiguration::LOG_FILE_SIZE_KEY);
    size.m_help = orvel_wstring(u"Size of each log file in megabytes, 0 to 4096.");
    form.Add(IMPORT_BUTTON, DS_CONTROL_BUTTON, orvel_wstring(u"Import Configuration..."));
    form.Add(EXPORT_BUTTON, DS_CONTROL_BUTTON, orvel_wstring(u"Export Configuration..."));
    form.Add(DS_ID_OK, DS_CONTROL_DEFAULT_BUTTON, orvel_wstring(u"OK"));
    form.Add(DS_ID_CANCEL, DS_CONTROL_BUTTON, orvel_wstring(u"Cancel"));
    form.SetProcedure([this](DSDialogForm& target, int32_t id, int32_t notification) {
        return ActionProc(target, id, notification);
    });
}

// The result says whether the id is known, not whether the action succeeded: a failing action is
// reported inside ReportFailures and still returns true, and only the default case returns false.
bool DSLoggingDialog::ActionProc(DSDialogForm& form, int32_t id, int32_t notification)
{
    bool isHandled = true;
    // The switch runs inside the lambda, so an exception from any action below is shown over this
    // form.
    DSDialogUtilities::ReportFailures(form, m_configuration.GetLogger(), LOG_NAMESPACE, LOG_CLASS, [&]() {
        switch (id)
        {
        case DS_ID_INITIALIZE:
            Initialize(form);
            break;
        case DS_ID_OK:
            DoOkAction(form);
            break;
        case DS_ID_CANCEL:
            DoCancelAction(form);
            break;
        case IMPORT_BUTTON:
            DoImportAction(form);
            break;
        case EXPORT_BUTTON:
            DoExportAction(form);
            break;
        case SIZE_EDIT:
        case COUNT_EDIT:
        case PATH_EDIT:
            // Other notifications of these fields count as handled but change nothing.
            if (DS_NOTIFY_TEXT_CHANGED == notification)
            {
                UpdateOkButton(form);
            }
            break;
        case LEVEL_LIST:
            if (DS_NOTIFY_SELECTION_CHANGED == notification)
            {
                EnableLogControls(form);
            }
            break;
        case BROWSE_BUTTON:
            BrowseForDir(form);
            break;
        default:
            isHandled = false;
        }
    });
    return isHandled;
}

// Answers the command that the host sends before the user can act, so labels, values and enabled
// states are in place by then.
void DSLoggingDialog::Initialize(DSDialogForm& form)
{
    LogEntry(m_configuration, "Initialize");
    // Uses the width and height that Attach has set.
    DSDialogUtilities::CenterWindow(form);
    // The texts of the string table.
    form.SetTitle(LoadStringResource(9124));
    DSDialogUtilities::SetText(form, LEVEL_LABEL, LoadStringResource(9125));
    DSDialogUtilities::SetText(form, PATH_LABEL, LoadStringResource(9126));
    DSDialogUtilities::SetText(form, BROWSE_BUTTON, LoadStringResource(9113));
    DSDialogUtilities::SetText(form, ROTATION_GROUP, LoadStringResource(9118));
    DSDialogUtilities::SetText(form, COUNT_LABEL, LoadStringResource(9116));
    DSDialogUtilities::SetText(form, SIZE_LABEL, LoadStringResource(9117));
    DSDialogUtilities::SetText(form, IMPORT_BUTTON, LoadStringResource(1096));
    DSDialogUtilities::SetText(form, EXPORT_BUTTON, LoadStringResource(1097));
    DSDialogUtilities::SetText(form, DS_ID_OK, LoadStringResource(9114));
    DSDialogUtilities::SetText(form, DS_ID_CANCEL, LoadStringResource(9115));
    DSDialogUtilities::SetDialogIcon(form);

    // The parsed level serves directly as the index in LEVEL_NAMES.
    form.Get(LEVEL_LIST).m_selection =
        DSI::DSILoggerBase::ParseLogLevel(m_configuration.GetLogLevel().ToUtf8String());
    DSDialogUtilities::SetText(form, PATH_EDIT, m_configuration.GetLogPath());
    DSDialogUtilities::SetText(form, COUNT_EDIT, m_configuration.GetLogFileCount());
    DSDialogUtilities::SetText(form, SIZE_EDIT, m_configuration.GetLogFileSize());
    // The buttons are disabled as well as hidden, so they offer no action whichever of the two
    // flags a front end looks at.
    if (!m_isImportExportShown)
    {
        for (int32_t id : {IMPORT_BUTTON, EXPORT_BUTTON})
        {
            form.Get(id).m_isEnabled = false;
            form.Get(id).m_isVisible = false;
        }
    }
    if (!m_configuration.IsDSNSetup())
    {
        // A connection prompt shows the driver-wide values without changing them.
        for (int32_t id : {LEVEL_LIST, PATH_EDIT, COUNT_EDIT, SIZE_EDIT})
        {
            form.Get(id).m_isEnabled = false;
        }
    }
    else
    {
        // Sets the fields' enabled state from the level just loaded and then the OK button, so it
        // has to follow the lines that fill the controls.
        EnableLogControls(form);
    }
}

// Runs at start-up and after each change of the level. With LOG_OFF the path, its button and the
// rotation fields are disabled but keep their texts, so turning logging on again brings the old
// values back.
void DSLoggingDialog::EnableLogControls(DSDialogForm& form)
{
    const bool isOn = LOG_OFF_INDEX != form.Get(LEVEL_LIST).m_selection;
    for (int32_t id : {PATH_EDIT, BROWSE_BUTTON, COUNT_EDIT, SIZE_EDIT})
    {
        form.Get(id).m_isEnabled = isOn;
    }
    // The OK rule depends on the level too, so it is worked out again here.
    UpdateOkButton(form);
}

// With LOG_OFF the button is enabled even if the fields are empty. With another level, path, count
// and size must each hold something other than blanks: LOG_DEBUG with an empty size disables OK.
void DSLoggingDialog::UpdateOkButton(DSDialogForm& form)
{
    form.Get(DS_ID_OK).m_isEnabled =
        (LOG_OFF_INDEX == form.Get(LEVEL_LIST).m_selection) ||
        (!DSDialogUtilities::IsEmpty(form, PATH_EDIT) && !DSDialogUtilities::IsEmpty(form, COUNT_EDIT) &&
         !DSDialogUtilities::IsEmpty(form, SIZE_EDIT));
}

void DSLoggingDialog::DoOkAction(DSDialogForm& form)
{
    LogEntry(m_configuration, "DoOkAction");
    const int32_t selection = form.Get(LEVEL_LIST).m_selection;
    // A negative selection, meaning that no entry is chosen, is stored as "0", the same as
    // LOG_OFF.
    m_configuration.SetLogLevel(
        Support::NumberConverter::ConvertInt32ToWString((selection < 0) ? 0 : selection));
    m_configuration.SetLogPath(DSDialogUtilities::GetTrimmedText(form, PATH_EDIT));
    m_configuration.SetLogFileSize(DSDialogUtilities::GetTrimmedText(form, SIZE_EDIT));
    m_configuration.SetLogFileCount(DSDialogUtilities::GetTrimmedText(form, COUNT_EDIT));
    // Comes last: if one of the setters throws, the form is still open when the message is shown
    // and the user can correct the entry.
    form.EndDialog(DS_END_OK);
}

// Copies nothing from the controls into the configuration.
void DSLoggingDialog::DoCancelAction(DSDialogForm& form)
{
    LogEntry(m_configuration, "DoCancelAction");
    form.EndDialog(DS_END_CANCEL);
}

void DSLoggingDialog::BrowseForDir(DSDialogForm& form)
{
    LogEntry(m_configuration, "BrowseForDir");
    DSDialogUtilities::ChooseDirectory(form, PATH_EDIT, LoadStringResource(9119));
    // ChooseDirectory assigns the control's text directly, without a text-changed notification
    // through ActionProc, so the OK button has to be updated here.
    UpdateOkButton(form);
}

// With HOME set to "/home/user" the proposal is "/home/user/Documents/backup.odc" if that
// Documents folder exists, otherwise "/home/user/backup.odc". If HOME is missing or empty, the
// question starts with an empty path.
orvel_wstring DSLoggingDialog::GetDefaultDefinitionPath()
{
    const char* home = getenv("HOME");
    if ((nullptr == home) || ('\0' == *home))
    {
        return orvel_wstring(u"");
    }
    const std::string documents = std::string(home) + "/Documents";
    return orvel_wstring::FromUtf8((IsFolder(documents) ? documents : std::string(home)) + "/backup.odc");
}

// Returns false only when the user declines to overwrite; failures are thrown. Both checks of the
// target come before the file is opened, so a refusal leaves the disk untouched.
bool DSLoggingDialog::ExportDefinition(DSDSNConfiguration& configuration, const orvel_wstring& path,
                                       DSDialogHost* host)
{
    const std::string file = path.ToUtf8String();
    if (!IsFolder(FolderOf(file)))
    {
        ThrowFileError(u"DSFolderNotFound", orvel_wstring::FromUtf8(FolderOf(file)));
    }
    if (Exists(file))
    {
        // Without a host nobody can agree to the overwrite, so an existing file is refused.
        if (nullptr == host)
        {
            ThrowFileError(u"DSFileExists", path);
        }
        if (!host->Confirm(LoadStringResource(1098), path + orvel_wstring(u"\n") + LoadStringResource(9127)))
        {
            return false;
        }
    }
    DSI::DSIConnSettingsMap settings;
    configuration.GetConnectionSettings(settings);
    std::vector<std::pair<orvel_wstring, orvel_wstring>> lines;
    for (const auto& setting : settings)
    {
        // Example: if the map holds DSN, PWD and UID, only UID gets a line, since the other two
        // are in the table.
        if (!IsOneOf(setting.first, NEVER_EXPORTED))
        {
            lines.emplace_back(setting.first, setting.second.m_text);
        }
    }
    // The settings map is already ordered by key without regard to case.
    std::string content;
    // The content is built completely before the file is opened, so an exception while converting
    // a setting cannot leave a partly written file.
    for (const auto& line : lines)
    {
        content += line.first.ToUtf8String() + "=" + line.second.ToUtf8String() + "\r\n";
    }
    // Credentials (UID, SSLUserKeyPWD) may be in it: readable by the owner
    // only, also when an existing file is replaced.
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
    {
        ThrowFileError(u"DSFileNotWritten", path);
    }
    // The mode given to open counts only for a file it creates; an existing one keeps its own
    // until this call, which therefore comes before the first byte is written.
    bool isWritten = (0 == fchmod(descriptor, 0600));
    size_t written = 0;
    while (isWritten && (written < content.size()))
    {
        const ssize_t count = write(descriptor, content.data() + written, content.size() - written);
        // After a short write the loop continues behind the bytes taken. An interrupted call
        // leaves written as it was, so the same part is offered again.
        if (count > 0)
        {
            written += static_cast<size_t>(count);
        }
        else if ((count < 0) && (EINTR != errno))
        {
            isWritten = false;
        }
    }
    // close is called first in the condition, so the descriptor is released also after a failed
    // write. Its own failure counts too, since some file systems report a write error only then.
    isWritten = (0 == close(descriptor)) && isWritten;
    if (!isWritten)
    {
        ThrowFileError(u"DSFileNotWritten", path);
    }
    return true;
}

// Collects the settings in a map of its own and hands them over at the end, so a file without a
// usable line throws before the configuration is touched.
void DSLoggingDialog::ImportDefinition(DSDSNConfiguration& configuration, const orvel_wstring& path)
{
    Support::PlatformFile input(path, Support::FILE_MODE_READ);
    DSI::DSIConnSettingsMap settings;
    std::string line;
    bool isDefinition = false;
    while (input.ReadLine(line))
    {
        // Lines without "=" are skipped, such as a "[section]" header. Only the first "=" divides:
        // "Options=a=b" gives the key "Options" and the value "a=b".
        const size_t equals = line.find('=');
        if (std::string::npos == equals)
        {
            continue;
        }
        const orvel_wstring key = orvel_wstring::FromUtf8(line.substr(0, equals));
        if (IsOneOf(key, NEVER_IMPORTED))
        {
            continue;
        }
        // The first line of a key wins.
        settings.emplace(key, Support::Variant(orvel_wstring::FromUtf8(line.substr(equals + 1))));
        // Set only for a line that is not ignored, so a file with nothing but DSN and Driver lines
        // is refused as no definition.
        isDefinition = true;
    }
    if (!isDefinition)
    {
        throw Support::ErrorException(Support::DIAG_HY000, DS_COMPONENT_ID, orvel_wstring(u"DSNotADefinition"),
                                      {path});
    }
    configuration.Load(settings, false);
}

// Writes what the configuration holds, not texts typed into this form and not yet confirmed with
// OK. The form stays open afterwards.
void DSLoggingDialog::DoExportAction(DSDialogForm& form)
{
    LogEntry(m_configuration, "DoExportAction");
    DSDialogHost* host = form.GetHost();
    orvel_wstring path = GetDefaultDefinitionPath();
    // A missing host is treated like a cancelled question.
    if ((nullptr == host) || !host->AskPath(LoadStringResource(1098), path))
    {
        return;
    }
    path.TrimLeft();
    path.TrimRight();
    // The result is not needed: when the user declines to overwrite, control simply returns to the
    // form.
    ExportDefinition(m_configuration, path, host);
}

void DSLoggingDialog::DoImportAction(DSDialogForm& form)
{
    LogEntry(m_configuration, "DoImportAction");
    orvel_wstring path = GetDefaultDefinitionPath();
    // AskExistingFile has already trimmed the path and checked that it names a readable file, so
    // unlike the export nothing is trimmed here.
    if (!DSDialogUtilities::AskExistingFile(form, LoadStringResource(1099), path))
    {
        return;
    }
    // The form ends with cancel rather than OK because DoOkAction would write the controls' old
    // texts over the imported values. Show therefore returns false after an import as well, and a
    // caller cannot tell the two apart by its result. If the import throws, the form stays open.
    ImportDefinition(m_configuration, path);
    // The configuration is loaded afresh: its logging values too.
    form.EndDialog(DS_END_CANCEL);
}

} // namespace DriverSupport
} // namespace Orvel
