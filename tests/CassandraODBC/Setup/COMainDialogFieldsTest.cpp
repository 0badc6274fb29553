/*
 * Tests the main dialog's logic as plain values, with no form or dialog host. Initialize copies a
 * configuration into the fields, a test edits them as a user would, and Accept checks them and
 * writes them back, throwing when a value is missing or the name is refused. IsOkEnabled answers
 * beforehand whether OK may be pressed. The kind of request matters throughout: set-up needs a
 * data source name and leaves the password alone, while a prompt needs no name and takes the typed
 * password.
 */
#include "CassandraODBC/Setup/COMainDialogFields.h"

#include <gtest/gtest.h>

#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "DriverSupport/DSSetupException.h"
#include "Support/ErrorException.h"
#include "tests/DriverSupport/SetupTestEnvironment.h"

namespace Orvel {
namespace CassandraODBC {
namespace {

using DriverSupport::DSRequestKind;
using Support::orvel_wstring;

TEST(COMainDialogFieldsTest, AuthMechSelectsItsIndexOrNone)
{
    // Only text that reads wholly as 0 or 1 selects that entry: "+1" gives 1, but "1 " with its
    // trailing blank gives 0. Numbers outside the list, such as "2" and "-1", and text that is no
    // number also fall back to 0.
    const std::pair<const char16_t*, int32_t> cases[] = {{u"0", 0},  {u"1", 1},   {u"+1", 1}, {u"2", 0},
                                                         {u"-1", 0}, {u"abc", 0}, {u"", 0},   {u"1 ", 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, COMainDialogFields::GetAuthMechIndex(orvel_wstring(c.first)))
            << orvel_wstring(c.first).ToUtf8String();
    }
}

TEST(COMainDialogFieldsTest, OkNeedsHostPortAndInSetUpAName)
{
    struct Case
    {
        bool m_isPrompt;
        const char16_t* m_dsn;
        const char16_t* m_host;
        const char16_t* m_port;
        bool m_isEnabled;
    };
    // A field of blanks or tabs counts as empty. The first five rows vary the name, host and port
    // one at a time; the prompt rows show that an empty name is accepted there but a blank port is
    // not.
    const Case cases[] = {
        {false, u"ds", u"h", u"9042", true}, {false, u" ", u"h", u"9042", false},
        {false, u"ds", u" \t", u"1", false}, {false, u"ds", u"h", u"", false},
        {true, u"", u"h", u"9042", true},    {true, u"", u"h", u" ", false},
    };
    for (const Case& c : cases)
    {
        CODSNConfiguration configuration(nullptr, DriverSupport::DS_REQUEST_CONNECTION_PROMPT, true);
        if (c.m_isPrompt)
        {
            // Both kinds of case construct the same object; it is this Load with true that makes
            // it count as a prompt here. Without it the fifth row, with its empty name, would
            // expect the wrong answer.
            configuration.Load(DSI::DSIConnSettingsMap(), true);
        }
        COMainDialogFields fields;
        fields.m_dsn = orvel_wstring(c.m_dsn);
        fields.m_host = orvel_wstring(c.m_host);
        fields.m_port = orvel_wstring(c.m_port);
        EXPECT_EQ(c.m_isEnabled, fields.IsOkEnabled(configuration))
            << fields.m_dsn.ToUtf8String() << "|" << fields.m_host.ToUtf8String() << "|"
            << fields.m_port.ToUtf8String();
    }
}

TEST(COMainDialogFieldsTest, OkSavesTrimmedFieldsButNeverTrimsPasswords)
{
    DriverSupport::Test::SetupTestEnvironment environment;
    for (DSRequestKind kind : {DriverSupport::DS_REQUEST_ADD, DriverSupport::DS_REQUEST_CONNECTION_PROMPT})
    {
        CODSNConfiguration configuration(orvel_wstring(u"Cassandra"), nullptr, kind);
        configuration.SetAuthMech(orvel_wstring(u"1"));
        // The blanks at both ends are there to show up any trimming on the way through Initialize
        // and Accept.
        configuration.SetSSLUserKeyPWD(orvel_wstring(u" key pass "));
        configuration.SetPWD(orvel_wstring(u"stored"));
        COMainDialogFields fields = COMainDialogFields::Initialize(configuration);
        EXPECT_EQ(1, fields.m_authMechIndex);
        // The stored password is not copied into the field, so an empty field does not mean that
        // no password is stored.
        EXPECT_TRUE(fields.m_password.IsEmpty());
        // Nothing in this test set the flag before: Initialize turned it on because a key password
        // was already stored.
        EXPECT_EQ(u"1", configuration.GetRememberKeyPassword().ToStdWString());
        fields.m_dsn = orvel_wstring(u"  name ");
        fields.m_host = orvel_wstring(u" h1 ");
        fields.m_port = orvel_wstring(u"\t9042");
        fields.m_description = orvel_wstring(u" d ");
        fields.m_password = orvel_wstring(u" p w ");
        // The blanks and the tab around name, host, port and description must be gone afterwards;
        // " p w " must keep its own.
        fields.Accept(configuration);
        EXPECT_EQ(u"name", configuration.GetDSN().ToStdWString());
        EXPECT_EQ(u"h1", configuration.GetHost().ToStdWString());
        EXPECT_EQ(u"9042", configuration.GetPort().ToStdWString());
        EXPECT_EQ(u"d", configuration.GetDescription().ToStdWString());
        EXPECT_EQ(u"1", configuration.GetAuthMech().ToStdWString());
        EXPECT_EQ(u" key pass ", configuration.GetSSLUserKeyPWD().ToStdWString());
        // The typed password is taken only when prompting; set-up keeps the stored one.
        const bool isPrompt = (DriverSupport::DS_REQUEST_CONNECTION_PROMPT == kind);
        // With PWD stored as "stored" and " p w " typed, the prompt ends with " p w " and set-up
        // still has "stored".
        EXPECT_EQ(isPrompt ? u" p w " : u"stored",
                  configuration.GetValue(orvel_wstring(u"PWD")).ToStdWString());

        // A key password no longer remembered is stored empty.
        configuration.SetRememberKeyPassword(orvel_wstring(u"0"));
        // Saves again from the same fields, so the changed flag alone accounts for the key
        // password going from " key pass " to empty.
        fields.SaveFields(configuration);
        EXPECT_EQ(u"", configuration.GetSSLUserKeyPWD().ToStdWString());
    }
}

TEST(COMainDialogFieldsTest, OkRefusesMissingValuesAndNamesTheInstallerRefuses)
{
    DriverSupport::Test::SetupTestEnvironment environment;
    CODSNConfiguration configuration(orvel_wstring(u"Cassandra"), nullptr,
                                     DriverSupport::DS_REQUEST_CONFIGURE);
    // Fills in host and port but no name, so the untouched fields fail on the name alone.
    configuration.LoadDefaults();
    COMainDialogFields fields = COMainDialogFields::Initialize(configuration);
    COMainDialogFields noHost = fields;
    noHost.m_dsn = orvel_wstring(u"n");
    noHost.m_host = orvel_wstring(u" ");
    // Copied from noHost to inherit the name "n". Each entry then lacks exactly one value, and the
    // key reported cannot depend on the order of the checks.
    COMainDialogFields noPort = noHost;
    noPort.m_host = orvel_wstring(u"h");
    noPort.m_port = orvel_wstring(u"");
    const std::pair<const char16_t*, COMainDialogFields> missing[] = {
        {u"DSN", fields}, {u"Host", noHost}, {u"Port", noPort}};
    for (const auto& c : missing)
    {
        try
        {
            // Accept must throw; returning normally reaches ADD_FAILURE. The exception's first
            // parameter has to be the key of the missing value, not a label from the dialog.
            c.second.Accept(configuration);
            ADD_FAILURE() << "accepted";
        }
        catch (const Support::ErrorException& exception)
        {
            EXPECT_EQ(u"DSRequiredValueMissing", exception.GetMessageKey().ToStdWString());
            EXPECT_EQ(c.first, exception.GetMessageParameters().at(0).ToStdWString());
        }
    }

    // This name is not empty, so it passes the check for missing values and is refused later, for
    // its "[" character. That refusal has its own exception type, with an error kind in place of a
    // message key.
    fields.m_dsn = orvel_wstring(u"bad[name");
    fields.m_uid = orvel_wstring(u" user ");
    try
    {
        fields.Accept(configuration);
        ADD_FAILURE() << "accepted";
    }
    catch (const DriverSupport::DSSetupException& exception)
    {
        EXPECT_EQ(DriverSupport::DS_INVALID_DSN_NAME, exception.GetErrorKind());
    }
    // The dialog stays open with the fields already saved.
    EXPECT_EQ(u"user", configuration.GetUID().ToStdWString());
    // The refused name itself is not stored, although the user name saved in the same call is.
    EXPECT_TRUE(configuration.GetDSN().IsEmpty());
}

} // namespace
} // namespace CassandraODBC
} // namespace Orvel
