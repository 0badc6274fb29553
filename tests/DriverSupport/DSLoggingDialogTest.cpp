/*
 * Drives the logging dialog as a front end would and checks both the state of its controls and
 * what it stores, exports and imports. Open builds a DSLoggingDialog on the shared configuration,
 * attaches it to a form and sends the initialize command; the tests then select, type and press,
 * with ScriptedDialogHost answering path and confirmation questions. Values go from the
 * configuration into the controls on opening and return on an accepted OK, so a test sets the
 * configuration before it calls Open.
 */
#include "DriverSupport/DSLoggingDialog.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "DriverSupport/DSDSNConfiguration.h"
#include "DriverSupport/DSDialogForm.h"
#include "Support/ErrorException.h"
#include "tests/DriverSupport/ScriptedDialogHost.h"
#include "tests/DriverSupport/SetupTestEnvironment.h"

namespace Orvel {
namespace DriverSupport {
namespace {

using Support::orvel_wstring;
using Support::Test::TestDirectory;
using Test::ScriptedDialogHost;

// Supplies two defaults, Host and Port, which LoadDefaults puts into the configuration; the export
// and import tests find them among the connection settings.
class LoggingConfiguration : public DSDSNConfiguration
{
public:
    explicit LoggingConfiguration(DSRequestKind kind = DS_REQUEST_ADD)
        : DSDSNConfiguration(orvel_wstring(u"TestDriver"), nullptr, kind, true)
    {}

    void GetDefaultSettings(DSDefaultSettings& defaults) override
    {
        defaults = {{orvel_wstring(u"Host"), orvel_wstring(u"h0")},
                    {orvel_wstring(u"Port"), orvel_wstring(u"9042")}};
    }
};

// The dialog opened on a form of its own, as a front end would open it.
class LoggingDialogTest : public ::testing::Test
{
protected:
    // May be called repeatedly in one test: each call replaces dialog and form, while
    // configuration and host keep their state. Attach must come before the initialize command,
    // because it connects the dialog that handles it.
    void Open(bool isImportExportShown = false)
    {
        m_dialog.reset(new DSLoggingDialog(m_configuration, isImportExportShown));
        m_form.reset(new DSDialogForm(&m_host, nullptr));
        m_dialog->Attach(*m_form);
        m_form->Command(DS_ID_INITIALIZE, 0);
    }

    bool IsEnabled(int32_t id) const { return m_form->Get(id).m_isEnabled; }

    // Members are destroyed in reverse order, so the form goes first, then the dialog, and only
    // then the host and configuration they were given.
    DriverSupport::Test::SetupTestEnvironment m_environment;
    LoggingConfiguration m_configuration;
    DriverSupport::Test::ScriptedDialogHost m_host;
    std::unique_ptr<DSLoggingDialog> m_dialog;
    std::unique_ptr<DSDialogForm> m_form;
};

TEST_F(LoggingDialogTest, StoredLevelsSelectTheirEntry)
{
    // A level may be stored as a number or a name, with or without the LOG_ prefix and in any
    // case. A number above the range selects the last entry, so 9 gives 6, and unknown text falls
    // back to 0, which is off.
    const std::pair<const char16_t*, int32_t> cases[] = {{u"Warning", 3}, {u"3", 3},   {u"LOG_WARNING", 3},
                                                         {u"9", 6},       {u"abc", 0}, {u"log_debug", 5}};
    for (const auto& c : cases)
    {
        m_configuration.SetLogLevel(orvel_wstring(c.first));
        Open();
        EXPECT_EQ(c.second, m_form->Get(DSLoggingDialog::LEVEL_LIST).m_selection)
            << orvel_wstring(c.first).ToUtf8String();
    }
}

TEST_F(LoggingDialogTest, LevelOffDisablesTheFieldsAndAllowsOk)
{
    // Folder and count are emptied so that OK being enabled can only come from the level being
    // off, not from complete fields.
    m_configuration.SetLogLevel(orvel_wstring(u"0"));
    m_configuration.SetLogPath(orvel_wstring(u""));
    m_configuration.SetLogFileCount(orvel_wstring(u""));
    Open();
    for (int32_t id : {DSLoggingDialog::PATH_EDIT, DSLoggingDialog::BROWSE_BUTTON,
                       DSLoggingDialog::COUNT_EDIT, DSLoggingDialog::SIZE_EDIT})
    {
        EXPECT_FALSE(IsEnabled(id)) << id;
    }
    EXPECT_TRUE(IsEnabled(DS_ID_OK));

    // LOG_DEBUG with an empty folder: OK waits for the folder, the count and the size.
    ASSERT_TRUE(m_form->Select(DSLoggingDialog::LEVEL_LIST, 5));
    EXPECT_TRUE(IsEnabled(DSLoggingDialog::PATH_EDIT));
    EXPECT_FALSE(IsEnabled(DS_ID_OK));
    // Each Type replaces the control's text and notifies the dialog, which then decides anew
    // whether OK is enabled.
    m_form->Type(DSLoggingDialog::PATH_EDIT, orvel_wstring(u"/tmp/logs"));
    m_form->Type(DSLoggingDialog::COUNT_EDIT, orvel_wstring(u"5"));
    EXPECT_FALSE(IsEnabled(DS_ID_OK));
    m_form->Type(DSLoggingDialog::SIZE_EDIT, orvel_wstring(u"10"));
    EXPECT_TRUE(IsEnabled(DS_ID_OK));
    // Blanks alone count as an empty folder, so OK is disabled again.
    m_form->Type(DSLoggingDialog::PATH_EDIT, orvel_wstring(u"  "));
    EXPECT_FALSE(IsEnabled(DS_ID_OK));

    // Browsing takes a typed folder that exists.
    TestDirectory folder;
    // The missing folder costs one warning and a second question, and the second answer is taken.
    // OK recovers without further typing, so the dialog also reacts to a browsed path.
    m_host.m_paths = {folder / "missing", folder.Path()};
    EXPECT_TRUE(m_form->Press(DSLoggingDialog::BROWSE_BUTTON));
    EXPECT_EQ(folder.Path(), m_form->Get(DSLoggingDialog::PATH_EDIT).m_text.ToUtf8String());
    EXPECT_TRUE(IsEnabled(DS_ID_OK));
    ASSERT_EQ(1u, m_host.m_messages.size());
    EXPECT_NE(std::string::npos, m_host.m_messages[0].second.find("DSFolderNotFound"));
}

TEST_F(LoggingDialogTest, OkChecksTheRotationLimits)
{
    struct Case
    {
        const char16_t* m_size;
        const char16_t* m_count;
        bool m_isAccepted;
        const char* m_message;
    };
    // Both limits are inclusive: 4096 passes and 4097 fails, 4294967295 (the largest 32-bit
    // unsigned value) passes and one more fails. Empty size and count are accepted too.
    const Case cases[] = {
        {u"4096", u"4294967295", true, ""},
        {u"", u"", true, ""},
        {u"4097", u"1", false, "valid values are [0, 4096]"},
        {u"70000", u"1", false, "valid values are [0, 4096]"},
        {u"10", u"4294967296", false, "valid values are [0, 4294967295]"},
    };
    for (const Case& c : cases)
    {
        // The host outlives each pass, so messages of an earlier case would upset the count
        // expected below.
        m_host.m_messages.clear();
        m_configuration.SetLogLevel(orvel_wstring(u"4"));
        Open();
        m_form->Type(DSLoggingDialog::PATH_EDIT, orvel_wstring(u" /var/log/x "));
        // Assigned directly, not typed, so no control limit can shorten or refuse the value before
        // the OK check sees it.
        m_form->Get(DSLoggingDialog::SIZE_EDIT).m_text = orvel_wstring(c.m_size);
        m_form->Get(DSLoggingDialog::COUNT_EDIT).m_text = orvel_wstring(c.m_count);
        // Sent as a command because Press depends on the button's state, and with an empty size
        // and count the OK button would be disabled.
        m_form->Command(DS_ID_OK, DS_NOTIFY_CLICKED);
        EXPECT_EQ(c.m_isAccepted, m_form->IsEnded()) << orvel_wstring(c.m_size).ToUtf8String();
        if (c.m_isAccepted)
        {
            EXPECT_EQ(u"4", m_configuration.GetLogLevel().ToStdWString());
            // The blanks typed around the folder are not stored.
            EXPECT_EQ(u"/var/log/x", m_configuration.GetLogPath().ToStdWString());
            EXPECT_EQ(c.m_size, m_configuration.GetLogFileSize().ToStdWString());
            EXPECT_TRUE(m_host.m_messages.empty());
        }
        else
        {
            ASSERT_EQ(1u, m_host.m_messages.size());
            EXPECT_NE(std::string::npos, m_host.m_messages[0].second.find(c.m_message));
        }
    }
}

TEST_F(LoggingDialogTest, ButtonsOfTheMainDialogAndThePromptsFields)
{
    Open(false);
    // Hidden buttons must also refuse to be pressed, not just be out of sight.
    for (int32_t id : {DSLoggingDialog::IMPORT_BUTTON, DSLoggingDialog::EXPORT_BUTTON})
    {
        EXPECT_FALSE(m_form->Get(id).m_isVisible);
        EXPECT_FALSE(m_form->Press(id));
    }
    Open(true);
    EXPECT_TRUE(m_form->Get(DSLoggingDialog::EXPORT_BUTTON).m_isVisible);

    // A connection prompt shows the driver-wide values but does not change them.
    m_configuration.Load(DSI::DSIConnSettingsMap(), true);
    Open(false);
    for (int32_t id : {DSLoggingDialog::LEVEL_LIST, DSLoggingDialog::PATH_EDIT, DSLoggingDialog::COUNT_EDIT,
                       DSLoggingDialog::SIZE_EDIT})
    {
        EXPECT_FALSE(IsEnabled(id)) << id;
    }
    // Browse stays enabled here, unlike with the level off, where it is disabled together with the
    // fields.
    EXPECT_TRUE(IsEnabled(DSLoggingDialog::BROWSE_BUTTON));
}

TEST_F(LoggingDialogTest, ExportWritesTheConnectionSettingsButNeverThePassword)
{
    m_configuration.LoadDefaults();
    // make_pair turns the literals into pointers, which gives all pairs one type although the
    // strings differ in length; the loop's list needs that.
    for (const auto& pair : {std::make_pair(u"DSN", u"ds"), std::make_pair(u"PWD", u"secret"),
                             std::make_pair(u"UID", u"user"), std::make_pair(u"SSLUserKeyPWD", u"kp"),
                             std::make_pair(u"zeta", u""), std::make_pair(u"Alpha", u"a=b")})
    {
        m_configuration.SetValue(orvel_wstring(pair.first), orvel_wstring(pair.second));
    }
    TestDirectory directory;
    const std::string path = directory / "backup.odc";
    Open(true);
    m_host.m_paths = {path};
    EXPECT_TRUE(m_form->Press(DSLoggingDialog::EXPORT_BUTTON));
    EXPECT_FALSE(m_form->IsEnded());
    // DSN, PWD and SSLUserKeyPWD are left out. The rest is sorted without regard to case, so zeta
    // follows UID; an empty value keeps its line, and the '=' inside "a=b" is written as it is.
    EXPECT_EQ("Alpha=a=b\r\nHost=h0\r\nPort=9042\r\nUID=user\r\nzeta=\r\n",
              TestDirectory::ReadFile(path));
    struct stat status;
    ASSERT_EQ(0, stat(path.c_str(), &status));
    // The file still holds connection details such as the user name, so group and others get no
    // access.
    EXPECT_EQ(0600u, status.st_mode & 0777u);

    // Replacing asks first: no keeps the file; yes replaces it, owner-only again.
    TestDirectory::WriteFile(path, "old");
    // Widened on purpose: the 0600 checked after the replacement shows that the old file's mode is
    // not carried over.
    chmod(path.c_str(), 0644);
    m_host.m_paths = {path};
    m_host.m_confirmations = {false};
    m_form->Press(DSLoggingDialog::EXPORT_BUTTON);
    EXPECT_EQ("old", TestDirectory::ReadFile(path));
    m_host.m_paths = {path};
    m_host.m_confirmations = {true};
    m_form->Press(DSLoggingDialog::EXPORT_BUTTON);
    EXPECT_EQ(0u, TestDirectory::ReadFile(path).find("Alpha=a=b\r\n"));
    ASSERT_EQ(0, stat(path.c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777u);
    // Three exports but two questions, as the first one created a new file and had nothing to
    // confirm.
    EXPECT_EQ(2u, m_host.m_questions.size());

    // Without a front end nothing is replaced; a missing folder is refused.
    EXPECT_THROW(DSLoggingDialog::ExportDefinition(m_configuration, orvel_wstring::FromUtf8(path), nullptr),
                 Support::ErrorException);
    // No file exists at this path, so there is nothing to confirm; the refusal comes from the
    // folder "none", which was never created.
    EXPECT_THROW(DSLoggingDialog::ExportDefinition(
                     m_configuration, orvel_wstring::FromUtf8(directory / "none/x.odc"), nullptr),
                 Support::ErrorException);
}

TEST_F(LoggingDialogTest, ImportTakesTheFirstLineOfAKeyAndLoadsAfresh)
{
    TestDirectory directory;
    const std::string path = directory / "in.odc";
    // Covers a key repeated in another case, a line without '=', blanks around '=', entries that
    // must be ignored, and a last line without a line end.
    TestDirectory::WriteFile(
        path, "Host=a\r\nhost=b\r\nno equals sign\r\nKey = v \r\nDriver=Other\r\nDSN=x\r\nUID=u");
    m_configuration.LoadDefaults();
    // Neither the extra setting nor the level 6 is in the file, which shows below how each kind of
    // value is treated by the import.
    m_configuration.SetValue(orvel_wstring(u"Stale"), orvel_wstring(u"1"));
    m_configuration.SetLogLevel(orvel_wstring(u"6"));
    Open(true);
    m_host.m_paths = {path};
    EXPECT_TRUE(m_form->Press(DSLoggingDialog::IMPORT_BUTTON));
    EXPECT_TRUE(m_form->IsEnded());
    // A successful import closes the dialog with the cancel code, so a caller cannot read that
    // code as "nothing changed".
    EXPECT_EQ(DS_END_CANCEL, m_form->GetEndCode());
    EXPECT_EQ(u"a", m_configuration.GetValue(orvel_wstring(u"Host")).ToStdWString());
    // Lines are split at '=' without trimming: "Key = v " yields the name "Key " and the value " v
    // ", both with their blanks.
    EXPECT_EQ(u" v ", m_configuration.GetValue(orvel_wstring(u"Key ")).ToStdWString());
    EXPECT_EQ(u"u", m_configuration.GetValue(orvel_wstring(u"UID")).ToStdWString());
    EXPECT_EQ(u"9042", m_configuration.GetValue(orvel_wstring(u"Port")).ToStdWString());
    // Export never writes these: an import ignores them.
    EXPECT_EQ(u"TestDriver", m_configuration.GetDriverName().ToStdWString());
    EXPECT_FALSE(m_configuration.HasValue(orvel_wstring(u"DSN")));
    // Loaded afresh: the logging values from the driver's settings.
    EXPECT_EQ(u"0", m_configuration.GetLogLevel().ToStdWString());
    // A setting the file does not mention survives the import; only the logging values are
    // replaced.
    EXPECT_EQ(u"1", m_configuration.GetValue(orvel_wstring(u"Stale")).ToStdWString());

    // A file that is not there is refused and asked again; cancelling changes nothing.
    Open(true);
    // The single answer is refused with a warning, and the emptied queue then acts as the user
    // cancelling, so the dialog stays open.
    m_host.m_paths = {directory / "missing.odc"};
    m_host.m_messages.clear();
    m_form->Press(DSLoggingDialog::IMPORT_BUTTON);
    EXPECT_FALSE(m_form->IsEnded());
    EXPECT_EQ(1u, m_host.m_messages.size());
}

} // namespace
} // namespace DriverSupport
} // namespace Orvel
