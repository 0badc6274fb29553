/*
 * Drives the advanced options dialog through a scripted host and compares what its controls show
 * with what reaches the DSN configuration. A test stores values in the configuration, opens a form
 * that loads them, acts on the controls and presses OK, which writes them back. Form and
 * configuration are thus separate states, and limits and defaults are checked in both directions.
 * A form that has ended is not used again: later rounds open a new one over the same
 * configuration, so values stored by one round carry over to the next.
 */
#include "CassandraODBC/Setup/COAdvancedDialog.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "CassandraODBC/DriverIdentity.h"
#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "DriverSupport/DSDialogForm.h"
#include "tests/DriverSupport/ScriptedDialogHost.h"
#include "tests/DriverSupport/SetupTestEnvironment.h"

namespace Orvel {
namespace CassandraODBC {
namespace {

using DriverSupport::DSDialogForm;
using Support::orvel_wstring;

typedef COAdvancedDialog A;

class AdvancedDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(true); }

    // Replaces the configuration, so a form opened earlier is left with a pointer to a deleted
    // object. Call it before Open, as SetUp and the prompt test do. Loading the defaults gives the
    // settings a test does not touch their usual values.
    void Reset(bool areOptionalFieldsEditable)
    {
        m_configuration.reset(new CODSNConfiguration(nullptr, DriverSupport::DS_REQUEST_CONNECTION_PROMPT,
                                                     areOptionalFieldsEditable));
        m_configuration->LoadConnSettingDefaults();
    }

    // Builds a new form on each call, so the controls reflect what the configuration holds at that
    // moment; values stored afterwards need another Open to be shown. The initialize command has
    // to follow Attach, which ties the dialog's behaviour to the form. The previous form is
    // destroyed, and references to it become invalid.
    DSDialogForm& Open()
    {
        m_form.reset(new DSDialogForm(&m_host, nullptr));
        A::Attach(*m_form, m_configuration.get());
        m_form->Command(DriverSupport::DS_ID_INITIALIZE, 0);
        return *m_form;
    }

    void Ok()
    {
        m_form->Press(DriverSupport::DS_ID_OK);
        // A fatal failure here leaves only this helper, and the calling test runs on. Tests that
        // expect OK to be refused press the button themselves.
        ASSERT_EQ(DriverSupport::DS_END_OK, m_form->GetEndCode());
    }

    std::u16string Shown(int32_t id) const { return m_form->Get(id).m_text.ToStdWString(); }
    std::u16string Stored(const char16_t* key) const
    {
        return m_configuration->GetValue(orvel_wstring(key)).ToStdWString();
    }

    DriverSupport::Test::SetupTestEnvironment m_environment;
    DriverSupport::Test::ScriptedDialogHost m_host;
    std::unique_ptr<CODSNConfiguration> m_configuration;
    // Declared last and so destroyed first, before the host and the configuration it was given by
    // raw pointer.
    std::unique_ptr<DSDialogForm> m_form;
};

TEST_F(AdvancedDialogTest, ColumnLengthsAreBroughtWithinTheLimits)
{
    struct Case
    {
        const char16_t* m_stored;
        const char16_t* m_shown;
        const char16_t* m_typed;
        const char16_t* m_saved;
    };
    // The range is 255 to 67108864. A length of 100 is raised to 255, but 0 becomes the maximum
    // rather than the minimum, and 70000000 is cut to the maximum. Stored text that is no number
    // shows the default 4000. The typed 99999999999 does not fit in 32 bits and must still end at
    // the maximum instead of wrapping.
    const Case cases[] = {
        {u"100", u"255", u"100", u"255"},
        {u"0", u"67108864", u"0", u"67108864"},
        {u"70000000", u"67108864", u"70000000", u"67108864"},
        {u"67108864", u"67108864", u"67108864", u"67108864"},
        {u"255", u"255", u"255", u"255"},
        {u"abc", u"4000", u"99999999999", u"67108864"},
    };
    for (const Case& c : cases)
    {
        m_configuration->SetStringColumnLength(orvel_wstring(c.m_stored));
        m_configuration->SetBinaryColumnLength(orvel_wstring(c.m_stored));
        Open();
        EXPECT_EQ(c.m_shown, Shown(A::STRING_LENGTH_EDIT)) << orvel_wstring(c.m_stored).ToUtf8String();
        EXPECT_EQ(c.m_shown, Shown(A::BINARY_LENGTH_EDIT));
        // The raw value is typed over the corrected one, so OK has to apply the limits itself and
        // cannot rely on what was done at opening.
        m_form->Type(A::STRING_LENGTH_EDIT, orvel_wstring(c.m_typed));
        Ok();
        EXPECT_EQ(c.m_saved, Stored(u"StringColumnLength")) << orvel_wstring(c.m_typed).ToUtf8String();
    }
}

TEST_F(AdvancedDialogTest, ListsMapCodesAndKeepWhatTheyCannotShow)
{
    struct Case
    {
        const char16_t* m_key;
        int32_t m_list;
        const char16_t* m_stored;
        int32_t m_selection;
        const char16_t* m_saved;
    };
    // A selection is a position in the list, not the stored code: consistency 10 sits at position
    // 8, because codes 8 and 9 have no entry. Such codes, and text like "abc", select nothing
    // (-1), and OK then leaves the stored value alone. The load balancing list differs: a stored
    // -1 shows the first entry and is saved as 0.
    const Case cases[] = {
        {u"TunableConsistency", A::CONSISTENCY_LIST, u"10", 8, u"10"},
        {u"TunableConsistency", A::CONSISTENCY_LIST, u"4", 4, u"4"},
        {u"TunableConsistency", A::CONSISTENCY_LIST, u"8", -1, u"8"},
        {u"TunableConsistency", A::CONSISTENCY_LIST, u"9", -1, u"9"},
        {u"TunableConsistency", A::CONSISTENCY_LIST, u"abc", -1, u"abc"},
        {u"TunableConsistency", A::CONSISTENCY_LIST, u"", -1, u""},
        {u"QueryMode", A::QUERY_MODE_LIST, u"2", 2, u"2"},
        {u"QueryMode", A::QUERY_MODE_LIST, u"abc", -1, u"abc"},
        {u"QueryMode", A::QUERY_MODE_LIST, u"3", -1, u"3"},
        {u"COLoadBalancingPolicy", A::LOAD_BALANCING_LIST, u"1", 1, u"1"},
        {u"COLoadBalancingPolicy", A::LOAD_BALANCING_LIST, u"-1", 0, u"0"},
    };
    for (const Case& c : cases)
    {
        m_configuration->SetValue(orvel_wstring(c.m_key), orvel_wstring(c.m_stored));
        Open();
        EXPECT_EQ(c.m_selection, m_form->Get(c.m_list).m_selection)
            << orvel_wstring(c.m_stored).ToUtf8String();
        Ok();
        EXPECT_EQ(c.m_saved, Stored(c.m_key)) << orvel_wstring(c.m_stored).ToUtf8String();
    }
    // Picking another choice replaces what the list could not show.
    m_configuration->SetTunableConsistency(orvel_wstring(u"8"));
    Open();
    // The 8 is the list position, which is saved as code 10; the stored code 8 from above is
    // overwritten.
    m_form->Select(A::CONSISTENCY_LIST, 8);
    Ok();
    EXPECT_EQ(u"10", Stored(u"TunableConsistency"));
}

TEST(AdvancedDialogDefaultsTest, TrustedCertificatesDefaultToTheSystemStore)
{
    ASSERT_EQ(0, setenv("SSL_CERT_FILE", "/somewhere/ca.pem", 1));
    EXPECT_EQ(u"/somewhere/ca.pem", A::GetDefaultTrustedCertsPath().ToStdWString());
    // The variable takes precedence and its path is returned even if no such file exists, so it
    // has to be gone before the search for a real bundle can be tested.
    ASSERT_EQ(0, unsetenv("SSL_CERT_FILE"));
    // A bundle this machine has (ca-certificates comes with the JDK scripts/setup installs).
    EXPECT_EQ(0, access(A::GetDefaultTrustedCertsPath().ToUtf8String().c_str(), R_OK))
        << A::GetDefaultTrustedCertsPath().ToUtf8String();
}

TEST_F(AdvancedDialogTest, SeparatorPagingAndTrustedCertificates)
{
    // Three unusable or inactive settings at once: an empty separator and 0 rows are shown as
    // their defaults, _vt_ and 10000, and with paging off the rows field is filled but disabled.
    m_configuration->SetVTTableNameSeparator(orvel_wstring(u""));
    m_configuration->SetRowsPerPage(orvel_wstring(u"0"));
    m_configuration->SetEnablePaging(orvel_wstring(u"0"));
    Open();
    EXPECT_EQ(u"_vt_", Shown(A::SEPARATOR_EDIT));
    EXPECT_EQ(u"10000", Shown(A::ROWS_PER_PAGE_EDIT));
    EXPECT_FALSE(m_form->Get(A::ROWS_PER_PAGE_EDIT).m_isEnabled);
    EXPECT_EQ(A::GetDefaultTrustedCertsPath().ToStdWString(), Shown(A::TRUSTED_CERTS_EDIT));
    m_form->Click(A::PAGING_CHECK);
    EXPECT_TRUE(m_form->Get(A::ROWS_PER_PAGE_EDIT).m_isEnabled);
    // Blanks count as no separator, so OK stores the default again.
    m_form->Type(A::SEPARATOR_EDIT, orvel_wstring(u"  "));
    Ok();
    EXPECT_EQ(u"_vt_", Stored(u"VTTableNameSeparator"));
    EXPECT_EQ(u"10000", Stored(u"RowsPerPage"));
    EXPECT_EQ(u"1", Stored(u"EnablePaging"));
    EXPECT_EQ(A::GetDefaultTrustedCertsPath().ToStdWString(), Stored(u"SSLTrustedCertsPath"));

    // The upper limit is 1000000. 3000000000 exceeds a signed 32-bit integer and must be capped
    // like 2000000, while 500 is kept. Paging was stored as on by the OK above, so the field is
    // enabled in these rounds.
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"2000000", u"1000000"}, {u"3000000000", u"1000000"}, {u"500", u"500"}};
    for (const auto& row : rows)
    {
        Open();
        m_form->Type(A::ROWS_PER_PAGE_EDIT, orvel_wstring(row.first));
        Ok();
        EXPECT_EQ(row.second, Stored(u"RowsPerPage")) << orvel_wstring(row.first).ToUtf8String();
    }
}

// What would be stored as another value is refused with a message, as a
// missing host is, and the dialog stays open.
TEST_F(AdvancedDialogTest, EmptiedLengthsAndNoRowsPerPageAreRefused)
{
    // Paging is on so that the rows field is enabled and its value matters.
    m_configuration->SetEnablePaging(orvel_wstring(u"1"));
    const std::pair<int32_t, const char16_t*> cases[] = {
        {A::STRING_LENGTH_EDIT, u""}, {A::BINARY_LENGTH_EDIT, u""}, {A::ROWS_PER_PAGE_EDIT, u"0"},
        {A::ROWS_PER_PAGE_EDIT, u""}};
    for (const auto& [id, typed] : cases)
    {
        m_configuration->SetStringColumnLength(orvel_wstring(u"4000"));
        m_configuration->SetRowsPerPage(orvel_wstring(u"500"));
        Open();
        // Cleared after opening, so the count below covers only what pressing OK reports.
        m_host.m_messages.clear();
        m_form->Type(id, orvel_wstring(typed));
        m_form->Press(DriverSupport::DS_ID_OK);
        EXPECT_FALSE(m_form->IsEnded()) << id;
        ASSERT_EQ(1u, m_host.m_messages.size()) << id;
        // The key of the message naming the field (no message files here).
        EXPECT_EQ((A::ROWS_PER_PAGE_EDIT == id) ? "DSValueOutOfRange" : "DSRequiredValueMissing",
                  m_host.m_messages[0].second);
        // A refusal writes nothing, neither the rejected field nor the valid ones beside it.
        EXPECT_EQ(u"4000", Stored(u"StringColumnLength"));
        EXPECT_EQ(u"500", Stored(u"RowsPerPage"));
    }
}

// A box shows a stored word as a connection takes it, and OK writes the
// same meaning back: a dialog that changes nothing changes no behaviour.
TEST_F(AdvancedDialogTest, BoxesShowTheWordsAConnectionTakes)
{
    // Case does not matter, and OK replaces the word by its digit: "yes" comes back as "1" and
    // "No" as "0".
    const std::pair<const char16_t*, bool> words[] = {{u"1", true},  {u"TRUE", true},   {u"yes", true},
                                                      {u"0", false}, {u"false", false}, {u"No", false}};
    for (const auto& word : words)
    {
        m_configuration->SetEnablePaging(orvel_wstring(word.first));
        Open();
        EXPECT_EQ(word.second, m_form->Get(A::PAGING_CHECK).m_isChecked) << orvel_wstring(word.first).ToUtf8String();
        Ok();
        EXPECT_EQ(word.second ? u"1" : u"0", Stored(u"EnablePaging"));
    }
}

TEST_F(AdvancedDialogTest, TlsFieldsFollowTheMode)
{
    const int32_t oneWay[] = {A::TRUSTED_CERTS_EDIT, A::TRUSTED_CERTS_BROWSE, A::IDENTITY_CHECK};
    const int32_t twoWay[] = {A::USER_CERTS_EDIT, A::USER_CERTS_BROWSE, A::USER_KEY_EDIT,
                              A::USER_KEY_BROWSE, A::KEY_PASSWORD_EDIT, A::REMEMBER_PASSWORD_CHECK};
    // Stored as off, so that the check found set after choosing one-way TLS can only come from the
    // click on that mode.
    m_configuration->SetUseSslIdentityCheck(orvel_wstring(u"0"));
    Open();
    EXPECT_TRUE(m_form->Get(A::NO_SSL_RADIO).m_isChecked);
    for (int32_t id : oneWay)
    {
        EXPECT_FALSE(m_form->Get(id).m_isEnabled) << id;
    }
    m_form->Click(A::ONE_WAY_RADIO);
    EXPECT_TRUE(m_form->Get(A::IDENTITY_CHECK).m_isChecked);
    for (int32_t id : oneWay)
    {
        EXPECT_TRUE(m_form->Get(id).m_isEnabled) << id;
    }
    for (int32_t id : twoWay)
    {
        EXPECT_FALSE(m_form->Get(id).m_isEnabled) << id;
    }
    m_form->Click(A::TWO_WAY_RADIO);
    for (int32_t id : twoWay)
    {
        EXPECT_TRUE(m_form->Get(id).m_isEnabled) << id;
    }
    // The user may clear the name check again.
    m_form->Click(A::IDENTITY_CHECK);
    // Blanks around a path are trimmed, but those in a key password are kept, since they may
    // belong to it. The password is read back through GetPendingKeyPassword, apart from the stored
    // keys.
    m_form->Type(A::USER_CERTS_EDIT, orvel_wstring(u" /c.pem "));
    m_form->Type(A::KEY_PASSWORD_EDIT, orvel_wstring(u" k "));
    m_form->Click(A::REMEMBER_PASSWORD_CHECK);
    Ok();
    EXPECT_EQ(u"2", Stored(u"SSLMode"));
    EXPECT_EQ(u"0", Stored(u"UseSslIdentityCheck"));
    EXPECT_EQ(u"/c.pem", Stored(u"SSLUserCertsPath"));
    EXPECT_EQ(u" k ", m_configuration->GetPendingKeyPassword().ToStdWString());
    EXPECT_EQ(u"1", m_configuration->GetRememberKeyPassword().ToStdWString());

    // Cancel writes nothing.
    Open();
    m_form->Click(A::NO_SSL_RADIO);
    m_form->Press(DriverSupport::DS_ID_CANCEL);
    EXPECT_EQ(DriverSupport::DS_END_CANCEL, m_form->GetEndCode());
    EXPECT_EQ(u"2", Stored(u"SSLMode"));
}

TEST_F(AdvancedDialogTest, FieldsAPromptMayNotEditStillNormaliseAtOk)
{
    Reset(false);
    // Two-way mode would normally enable all the TLS fields, so finding them disabled shows that
    // the prompt's restriction outranks the mode.
    m_configuration->SetSSLMode(orvel_wstring(u"2"));
    m_configuration->SetBinaryColumnLength(orvel_wstring(u"100"));
    Open();
    for (int32_t id :
         {A::BINARY_LENGTH_EDIT, A::STRING_LENGTH_EDIT, A::CONSISTENCY_LIST, A::QUERY_MODE_LIST,
          A::BLACKLIST_HOSTS_EDIT, A::WHITELIST_DATACENTERS_EDIT, A::TRUSTED_CERTS_EDIT, A::USER_KEY_BROWSE,
          A::KEY_PASSWORD_EDIT, A::IDENTITY_CHECK, A::REMEMBER_PASSWORD_CHECK})
    {
        EXPECT_FALSE(m_form->Get(id).m_isEnabled) << id;
    }
    EXPECT_TRUE(m_form->Get(A::NO_SSL_RADIO).m_isEnabled);
    EXPECT_TRUE(m_form->Get(A::LOAD_BALANCING_LIST).m_isEnabled);
    Ok();
    // The box was disabled and never typed into, yet OK still raised the stored 100 to the minimum
    // of 255.
    EXPECT_EQ(u"255", Stored(u"BinaryColumnLength"));
}

} // namespace
} // namespace CassandraODBC
} // namespace Orvel
