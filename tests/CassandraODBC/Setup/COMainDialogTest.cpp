/*
 * Drives the main dialog through a real form and a scripted host that stands in for the user. Make
 * builds the configuration for one kind of request, Open attaches a new form to it and sends the
 * initialize command, and the tests then type, select and press by control id. What they check is
 * the state of the controls, the form's end code and the values that reach the configuration.
 * Dialogs and message boxes opened over the main one go to the host, which plays queued steps and
 * records titles and messages.
 */
#include "CassandraODBC/Setup/COMainDialog.h"

#include <memory>

#include <gtest/gtest.h>

#include "CassandraODBC/DriverIdentity.h"
#include "CassandraODBC/Setup/COAdvancedDialog.h"
#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSLoggingDialog.h"
#include "DriverSupport/DSSetupException.h"
#include "Support/ErrorException.h"
#include "tests/DriverSupport/ScriptedDialogHost.h"
#include "tests/DriverSupport/SetupTestEnvironment.h"

namespace Orvel {
namespace CassandraODBC {
namespace {

using DriverSupport::DSDialogForm;
using DriverSupport::DSRequestKind;
using Support::orvel_wstring;

typedef COMainDialog D;

// The main dialog over a configuration as ConfigDSN (add, configure) or the
// connection's prompt makes it.
class MainDialogTest : public ::testing::Test
{
protected:
    // Replaces the configuration, so a reference from an earlier Make and a form opened over it
    // must not be used again: call Open after each Make. A prompt gets no driver name and loads
    // the one setting a connection gave, DSN "given"; set-up gets the driver's name and the
    // defaults, but no data source name.
    CODSNConfiguration& Make(DSRequestKind kind, bool areOptionalFieldsEditable = true)
    {
        if (DriverSupport::DS_REQUEST_CONNECTION_PROMPT == kind)
        {
            m_configuration.reset(new CODSNConfiguration(nullptr, kind, areOptionalFieldsEditable));
            DSI::DSIConnSettingsMap settings;
            settings[orvel_wstring(u"DSN")] = Support::Variant(orvel_wstring(u"given"));
            m_configuration->Load(settings, true);
        }
        else
        {
            m_configuration.reset(new CODSNConfiguration(orvel_wstring(u"Cassandra"), nullptr, kind));
            m_configuration->LoadDefaults();
        }
        return *m_configuration;
    }

    // Attach comes before the initialize command, so that the dialog is there to handle it. The
    // form gets a bare pointer and the fixture keeps ownership. Calling Open again gives a fresh
    // form over the same configuration, with the values that the last OK saved.
    DSDialogForm& Open()
    {
        m_form.reset(new DSDialogForm(&m_host, nullptr));
        D::Attach(*m_form, m_configuration.get());
        m_form->Command(DriverSupport::DS_ID_INITIALIZE, 0);
        return *m_form;
    }

    bool IsEnabled(int32_t id) const { return m_form->Get(id).m_isEnabled; }
    std::u16string Text(int32_t id) const { return m_form->Get(id).m_text.ToStdWString(); }

    // The order of these members matters: they are destroyed from last to first, so the form goes
    // before the configuration and the host it points to, and the environment goes last.
    DriverSupport::Test::SetupTestEnvironment m_environment;
    DriverSupport::Test::ScriptedDialogHost m_host;
    std::unique_ptr<CODSNConfiguration> m_configuration;
    std::unique_ptr<DSDialogForm> m_form;
};

TEST_F(MainDialogTest, AuthMechSelectsItsIndexOrNone)
{
    const std::pair<const char16_t*, int32_t> cases[] = {{u"0", 0},  {u"1", 1},   {u"+1", 1}, {u"2", 0},
                                                         {u"-1", 0}, {u"abc", 0}, {u"", 0},   {u"1 ", 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, D::GetAuthMechIndex(orvel_wstring(c.first)))
            << orvel_wstring(c.first).ToUtf8String();
    }
    // Set before Open, because the initial state of the user name and password edits follows the
    // stored mechanism.
    Make(DriverSupport::DS_REQUEST_ADD).SetAuthMech(orvel_wstring(u"1"));
    Open();
    EXPECT_TRUE(IsEnabled(D::UID_EDIT));
    EXPECT_TRUE(IsEnabled(D::PASSWORD_EDIT));
    // Changing the selection updates the edits at once, without waiting for OK.
    m_form->Select(D::AUTH_MECH_LIST, 0);
    EXPECT_FALSE(IsEnabled(D::UID_EDIT));
    EXPECT_FALSE(IsEnabled(D::PASSWORD_EDIT));
}

TEST_F(MainDialogTest, SetUpTitleDefaultsAndWhatOkNeeds)
{
    Make(DriverSupport::DS_REQUEST_ADD);
    Open();
    EXPECT_EQ(DriverIdentity::GetDriverName().ToUtf8String() + " DSN Setup",
              m_form->GetTitle().ToUtf8String());
    EXPECT_EQ(u"<your_cassandra_server>", Text(D::HOST_EDIT));
    EXPECT_EQ(u"9042", Text(D::PORT_EDIT));
    EXPECT_EQ(u"v" + DriverIdentity::GetVersion().ToStdWString() + u" (64 bit)", Text(D::VERSION_LABEL));
    EXPECT_TRUE(IsEnabled(D::DSN_EDIT));
    EXPECT_TRUE(IsEnabled(D::TEST_BUTTON));
    // The defaults supply host and port but no name, so OK is off. The test button beside it is
    // on, as it does not need a name.
    EXPECT_FALSE(IsEnabled(DriverSupport::DS_ID_OK));
    EXPECT_FALSE(IsEnabled(D::UID_EDIT));
    // 40 characters are typed and the edit keeps 32 of them. Having a name is also what turns OK
    // on.
    m_form->Type(D::DSN_EDIT, orvel_wstring(u"0123456789012345678901234567890123456789"));
    EXPECT_EQ(32u, Text(D::DSN_EDIT).size());
    EXPECT_TRUE(IsEnabled(DriverSupport::DS_ID_OK));
    // A host of blanks is empty; the port takes digits only.
    m_form->Type(D::HOST_EDIT, orvel_wstring(u"   "));
    EXPECT_FALSE(IsEnabled(DriverSupport::DS_ID_OK));
    EXPECT_FALSE(IsEnabled(D::TEST_BUTTON));
    // The whole input is refused, not just its letter: the port stays "9042" and does not become
    // "90".
    EXPECT_FALSE(m_form->Type(D::PORT_EDIT, orvel_wstring(u"90a")));
    EXPECT_EQ(u"9042", Text(D::PORT_EDIT));
}

TEST_F(MainDialogTest, PromptTitleAndTheFieldsItLeavesAlone)
{
    for (bool isEditable : {true, false})
    {
        Make(DriverSupport::DS_REQUEST_CONNECTION_PROMPT, isEditable);
        Open();
        EXPECT_EQ(DriverIdentity::GetDriverName().ToUtf8String() + " Connection Dialog",
                  m_form->GetTitle().ToUtf8String());
        EXPECT_FALSE(IsEnabled(D::DSN_EDIT));
        EXPECT_EQ(isEditable, IsEnabled(D::DESCRIPTION_EDIT));
        EXPECT_EQ(isEditable, IsEnabled(D::KEYSPACE_EDIT));
        EXPECT_TRUE(IsEnabled(D::HOST_EDIT));
        EXPECT_TRUE(IsEnabled(D::AUTH_MECH_LIST));
        // OK needs host and port only.
        EXPECT_TRUE(IsEnabled(DriverSupport::DS_ID_OK));
        // Written straight into the control, since the name edit is disabled here. Set-up would
        // refuse this name; the prompt neither checks nor stores it, so OK ends the dialog and
        // "given" remains.
        m_form->Get(D::DSN_EDIT).m_text = orvel_wstring(u"bad[name");
        m_form->Press(DriverSupport::DS_ID_OK);
        EXPECT_EQ(DriverSupport::DS_END_OK, m_form->GetEndCode());
        EXPECT_EQ(u"given", m_configuration->GetDSN().ToStdWString());
    }
}

TEST_F(MainDialogTest, PasswordsAreTakenAsTypedAndOnlyWherePrompted)
{
    // Set-up: the password edit never reaches the configuration.
    CODSNConfiguration& setUp = Make(DriverSupport::DS_REQUEST_ADD);
    // Mechanism 1 has to be in place before Open, so that the user name and password edits are
    // enabled for the typing below.
    setUp.SetAuthMech(orvel_wstring(u"1"));
    setUp.SetPWD(orvel_wstring(u"stored"));
    Open();
    // The edit starts empty although a password is stored, so the stored one is not put on the
    // screen.
    EXPECT_EQ(u"", Text(D::PASSWORD_EDIT));
    m_form->Type(D::DSN_EDIT, orvel_wstring(u"  name "));
    m_form->Type(D::HOST_EDIT, orvel_wstring(u" h1 "));
    m_form->Type(D::PASSWORD_EDIT, orvel_wstring(u" p w "));
    m_form->Type(D::UID_EDIT, orvel_wstring(u" user "));
    m_form->Press(DriverSupport::DS_ID_OK);
    EXPECT_TRUE(m_form->IsEnded());
    EXPECT_EQ(u"name", setUp.GetDSN().ToStdWString());
    EXPECT_EQ(u"h1", setUp.GetHost().ToStdWString());
    EXPECT_EQ(u"user", setUp.GetUID().ToStdWString());
    EXPECT_EQ(u"1", setUp.GetAuthMech().ToStdWString());
    // " p w " was typed and dropped. The other fields typed with blanks around them were saved
    // trimmed.
    EXPECT_EQ(u"stored", setUp.GetValue(orvel_wstring(u"PWD")).ToStdWString());

    // A prompt keeps the password the connection gave unless another is typed.
    CODSNConfiguration& prompt = Make(DriverSupport::DS_REQUEST_CONNECTION_PROMPT);
    // The Make above destroyed the configuration behind setUp, so only prompt may be used from
    // here on.
    prompt.SetPWD(orvel_wstring(u"given"));
    Open();
    // Enables the password edit but leaves it empty, which shows that an empty edit does not wipe
    // out "given".
    m_form->Select(D::AUTH_MECH_LIST, 1);
    m_form->Press(DriverSupport::DS_ID_OK);
    EXPECT_EQ(u"given", prompt.GetValue(orvel_wstring(u"PWD")).ToStdWString());
    Open();
    // The mechanism chosen before was saved by OK, so this second form opens with the password
    // edit already enabled. The typed blanks are kept.
    m_form->Type(D::PASSWORD_EDIT, orvel_wstring(u" typed "));
    m_form->Press(DriverSupport::DS_ID_OK);
    EXPECT_EQ(u" typed ", prompt.GetValue(orvel_wstring(u"PWD")).ToStdWString());
}

TEST_F(MainDialogTest, TheKeyPasswordIsSavedOnlyWhenRememberedButPromptedAlways)
{
    for (DSRequestKind kind :
         {DriverSupport::DS_REQUEST_CONFIGURE, DriverSupport::DS_REQUEST_CONNECTION_PROMPT})
    {
        CODSNConfiguration& configuration = Make(kind);
        configuration.SetDSN(orvel_wstring(u"ds"));
        configuration.SetSSLUserKeyPWD(orvel_wstring(u" kp "));
        Open();
        // Opening the dialog sets the flag to "1" because a key password is present; the test has
        // not set it.
        EXPECT_EQ(u"1", configuration.GetRememberKeyPassword().ToStdWString());
        m_form->Press(DriverSupport::DS_ID_OK);
        EXPECT_EQ(u" kp ", configuration.GetSSLUserKeyPWD().ToStdWString());

        // "Remember" cleared in the advanced options.
        Open();
        // Queued before the button is pressed, because the advanced dialog runs to its end inside
        // that press and takes its step from the host.
        m_host.m_steps.push_back([](DSDialogForm& advanced) {
            advanced.Get(COAdvancedDialog::REMEMBER_PASSWORD_CHECK).m_isChecked = false;
            advanced.Press(DriverSupport::DS_ID_OK);
        });
        m_form->Press(D::ADVANCED_BUTTON);
        EXPECT_EQ(u"0", configuration.GetRememberKeyPassword().ToStdWString());
        m_form->Press(DriverSupport::DS_ID_OK);
        const bool isPrompt = DriverSupport::DS_REQUEST_CONNECTION_PROMPT == kind;
        // With the flag at "0", set-up stores an empty key password so that it is not saved with
        // the data source. A prompt keeps " kp ", which the connection still needs.
        EXPECT_EQ(isPrompt ? u" kp " : u"", configuration.GetSSLUserKeyPWD().ToStdWString());
    }
}

TEST_F(MainDialogTest, OkRefusesMissingValuesAndNamesTheInstallerRefuses)
{
    Make(DriverSupport::DS_REQUEST_CONFIGURE);
    Open();
    // One open dialog goes through three states. Each turn supplies the value missed before and
    // blanks the next: first there is no name, then name "n" with a blank host, then host "h" with
    // an empty port.
    for (const char16_t* key : {u"DSN", u"Host", u"Port"})
    {
        // One side must be a string, as comparing two literals would compare their addresses.
        if (std::u16string(u"Host") == key)
        {
            m_form->Type(D::DSN_EDIT, orvel_wstring(u"n"));
            m_form->Type(D::HOST_EDIT, orvel_wstring(u" "));
        }
        if (std::u16string(u"Port") == key)
        {
            m_form->Type(D::HOST_EDIT, orvel_wstring(u"h"));
            m_form->Type(D::PORT_EDIT, orvel_wstring(u""));
        }
        try
        {
            // Called directly so that the exception reaches the test. Pressing OK, as below, turns
            // a refusal into a message box.
            D::Accept(*m_form);
            ADD_FAILURE() << "accepted";
        }
        catch (const Support::ErrorException& exception)
        {
            EXPECT_EQ(u"DSRequiredValueMissing", exception.GetMessageKey().ToStdWString());
            EXPECT_EQ(key, exception.GetMessageParameters().at(0).ToStdWString());
        }
    }

    // The name is checked at OK: the box shows the characters, the dialog
    // stays open and keeps the fields it saved.
    m_form->Type(D::PORT_EDIT, orvel_wstring(u"9042"));
    m_form->Type(D::DSN_EDIT, orvel_wstring(u"bad[name"));
    m_form->Type(D::UID_EDIT, orvel_wstring(u" user "));
    m_form->Get(D::UID_EDIT).m_isEnabled = true;
    m_form->Press(DriverSupport::DS_ID_OK);
    EXPECT_FALSE(m_form->IsEnded());
    ASSERT_EQ(1u, m_host.m_messages.size());
    EXPECT_EQ("DSN Configuration Error", m_host.m_messages[0].first);
    // The message must list the refused characters, so that the user can see why "bad[name" fails.
    EXPECT_NE(std::string::npos, m_host.m_messages[0].second.find("[]{}(),;?*=!@\\"));
    EXPECT_EQ(u"h", m_configuration->GetHost().ToStdWString());
    EXPECT_TRUE(m_configuration->GetDSN().IsEmpty());
    // The same form is still usable after the refusal: correcting the name alone is enough for OK
    // to end it.
    m_form->Type(D::DSN_EDIT, orvel_wstring(u"good"));
    m_form->Press(DriverSupport::DS_ID_OK);
    EXPECT_EQ(DriverSupport::DS_END_OK, m_form->GetEndCode());
}

TEST_F(MainDialogTest, SecondaryDialogsOpenOverItAndCancelEndsIt)
{
    CODSNConfiguration& configuration = Make(DriverSupport::DS_REQUEST_ADD);
    Open();
    // The logging options from the main dialog: without import and export.
    m_host.m_steps.push_back([](DSDialogForm& logging) {
        // Runs inside the press of the logging button below, with the logging form as its
        // argument. A failed check here still counts against this test.
        EXPECT_FALSE(logging.Get(DriverSupport::DSLoggingDialog::EXPORT_BUTTON).m_isVisible);
        logging.Select(DriverSupport::DSLoggingDialog::LEVEL_LIST, 2);
        logging.Type(DriverSupport::DSLoggingDialog::PATH_EDIT, orvel_wstring(u"/tmp"));
        logging.Press(DriverSupport::DS_ID_OK);
    });
    m_form->Press(D::LOGGING_BUTTON);
    // The level is in the configuration as soon as the logging dialog closes with OK, while the
    // main dialog is still open.
    EXPECT_EQ(u"2", configuration.GetLogLevel().ToStdWString());
    EXPECT_EQ("Logging Options", m_host.m_titles.back());
    m_form->Press(DriverSupport::DS_ID_CANCEL);
    EXPECT_EQ(DriverSupport::DS_END_CANCEL, m_form->GetEndCode());
}

} // namespace
} // namespace CassandraODBC
} // namespace Orvel
