/*
 * Tests what the connection test builds and reports. The first test reads the connection string
 * made from the configuration and the open main form; the second presses the test button, which
 * makes a real connection attempt through the driver and shows a report in a results dialog. The
 * scripted host plays the user in that dialog and hands the report back to the test.
 */
#include "CassandraODBC/Setup/COTestDialog.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "CassandraODBC/Setup/COMainDialog.h"
#include "DriverSupport/DSDialogForm.h"
#include "tests/DriverSupport/ScriptedDialogHost.h"
#include "tests/DriverSupport/SetupTestEnvironment.h"

namespace Orvel {
namespace CassandraODBC {
namespace {

using DriverSupport::DSDialogForm;
using Support::orvel_wstring;

class TestDialogTest : public ::testing::Test
{
protected:
    // The defaults are loaded before the form is initialized, because the initialize command fills
    // the controls from the configuration.
    void SetUp() override
    {
        m_configuration.reset(
            new CODSNConfiguration(orvel_wstring(u"Cassandra"), nullptr, DriverSupport::DS_REQUEST_ADD));
        m_configuration->LoadDefaults();
        m_main.reset(new DSDialogForm(&m_host, nullptr));
        COMainDialog::Attach(*m_main, m_configuration.get());
        m_main->Command(DriverSupport::DS_ID_INITIALIZE, 0);
    }

    // Destroyed in reverse order, so the main form goes before the configuration and the host that
    // it uses.
    DriverSupport::Test::SetupTestEnvironment m_environment;
    DriverSupport::Test::ScriptedDialogHost m_host;
    std::unique_ptr<CODSNConfiguration> m_configuration;
    std::unique_ptr<DSDialogForm> m_main;
};

TEST_F(TestDialogTest, TypedPasswordsAreTestedBeforeStoredOnes)
{
    COTestDialog dialog(nullptr, *m_configuration, m_main.get());
    // Set after the dialog was made and still expected below: the string is built from the values
    // at the time of the call.
    m_configuration->SetPWD(orvel_wstring(u"stored"));
    std::string text = dialog.GetTestConnectionString().ToUtf8String();
    EXPECT_EQ(0u, text.find("Driver={Cassandra};"));
    EXPECT_NE(std::string::npos, text.find(";PWD={stored}"));
    // The driver is named directly and no data source is mentioned, so the values in the dialog
    // are tested and not those saved earlier. The logging level is left out as well.
    EXPECT_EQ(std::string::npos, text.find("DSN="));
    EXPECT_EQ(std::string::npos, text.find("LogLevel="));

    // A typed password replaces the stored one, braces doubled; so does the
    // pending key password, remembered or not.
    m_main->Get(COMainDialog::PASSWORD_EDIT).m_text = orvel_wstring(u" a}b ");
    m_configuration->SetPendingKeyPassword(orvel_wstring(u"kp"));
    // "0" would keep the key password from being saved, but the test connection must still use it.
    m_configuration->SetRememberKeyPassword(orvel_wstring(u"0"));
    text = dialog.GetTestConnectionString().ToUtf8String();
    // Inside braces a closing brace is written twice, so " a}b " becomes "{ a}}b }". The blanks at
    // both ends stay part of the password.
    EXPECT_NE(std::string::npos, text.find(";PWD={ a}}b }"));
    EXPECT_EQ(std::string::npos, text.find("stored"));
    EXPECT_NE(std::string::npos, text.find(";SSLUserKeyPWD={kp}"));
}

TEST_F(TestDialogTest, AFailedConnectionIsReportedWithTheDriversDiagnostics)
{
    // A port nothing listens on.
    m_main->Type(COMainDialog::HOST_EDIT, orvel_wstring(u"127.0.0.1"));
    m_main->Type(COMainDialog::PORT_EDIT, orvel_wstring(u"1"));
    std::string report;
    // Queued before the button is pressed, since the results dialog opens and closes within that
    // press. The report is copied out because the form is gone afterwards.
    m_host.m_steps.push_back([&](DSDialogForm& results) {
        report = results.Get(COTestDialog::RESULTS_EDIT).m_text.ToUtf8String();
        EXPECT_TRUE(results.Get(DriverSupport::DS_ID_OK).m_isEnabled);
        // Escape closes the results as OK does.
        results.Command(DriverSupport::DS_ID_CANCEL, DriverSupport::DS_NOTIFY_CLICKED);
        EXPECT_EQ(DriverSupport::DS_END_OK, results.GetEndCode());
    });
    m_main->Press(COMainDialog::TEST_BUTTON);
    EXPECT_EQ(0u, report.find("Driver Version: V")) << report;
    // Starts after the version, so a new version number does not break the check. 08001 is the
    // ODBC state for a client that cannot connect.
    EXPECT_NE(std::string::npos,
              report.find("\r\n\r\nRunning connectivity tests...\r\n\r\nAttempting connection\r\n"
                          "Failed to establish connection\r\nSQLSTATE: 08001 [Orvel]"))
        << report;
    EXPECT_NE(std::string::npos, report.find("\r\nTESTS COMPLETED WITH ERROR.\r\n")) << report;
    EXPECT_EQ("Test Results", m_host.m_titles.back());
    // The fields went into the configuration before the test.
    EXPECT_EQ(u"127.0.0.1", m_configuration->GetHost().ToStdWString());

    // User name and password authentication without a password: the
    // driver names the key it lacks.
    m_main->Select(COMainDialog::AUTH_MECH_LIST, 1);
    m_host.m_steps.push_back([&](DSDialogForm& results) {
        report = results.Get(COTestDialog::RESULTS_EDIT).m_text.ToUtf8String();
        results.Press(DriverSupport::DS_ID_OK);
    });
    m_main->Press(COMainDialog::TEST_BUTTON);
    // The state and the message apart.
    EXPECT_NE(std::string::npos, report.find("SQLSTATE: 28000 [Orvel]")) << report;
    // Mechanism 1 was chosen and no password typed, so the message must name PWD, the key the user
    // has to supply.
    EXPECT_NE(std::string::npos, report.find("{[PWD]}")) << report;
}

} // namespace
} // namespace CassandraODBC
} // namespace Orvel
