/*
 * Checks the configuration object behind the set-up dialogs without opening a dialog. The first
 * test loads a new data source's defaults and reads them back through the getters, the second
 * changes one key under two spellings, and the third runs key names through the static lookup for
 * misnamed secrets. The tests share no state: each builds what it needs.
 */
#include "CassandraODBC/Setup/CODSNConfiguration.h"

#include <gtest/gtest.h>

#include "tests/DriverSupport/SetupTestEnvironment.h"

namespace Orvel {
namespace CassandraODBC {
namespace {

using Support::orvel_wstring;

TEST(CODSNConfigurationTest, NewDataSourceHoldsTheDefaultsTheDriverAndTheLoggingValues)
{
    DriverSupport::Test::SetupTestEnvironment environment;
    CODSNConfiguration configuration(orvel_wstring(u"Cassandra"), nullptr, DriverSupport::DS_REQUEST_ADD);
    DriverSupport::DSDefaultSettings defaults;
    configuration.GetDefaultSettings(defaults);
    // Stops here on a wrong count, since front() and back() below must not be called on an empty
    // list. Checking both ends also pins the order of the defaults.
    ASSERT_EQ(20u, defaults.size());
    EXPECT_EQ(u"Host", defaults.front().first.ToStdWString());
    EXPECT_EQ(u"WhitelistFilteringHosts", defaults.back().first.ToStdWString());

    configuration.LoadDefaults();
    // 20 defaults, 1 entry for the driver's name and 4 logging values make 25 attributes. A new
    // default changes both this sum and the count above.
    EXPECT_EQ(20u + 1u + 4u, configuration.GetAttributes().size());
    EXPECT_EQ(u"<your_cassandra_server>", configuration.GetHost().ToStdWString());
    EXPECT_EQ(u"9042", configuration.GetPort().ToStdWString());
    EXPECT_EQ(u"4000", configuration.GetBinaryColumnLength().ToStdWString());
    EXPECT_EQ(u"4000", configuration.GetStringColumnLength().ToStdWString());
    EXPECT_EQ(u"1", configuration.GetTunableConsistency().ToStdWString());
    EXPECT_EQ(u"2", configuration.GetQueryMode().ToStdWString());
    EXPECT_EQ(u"0", configuration.GetLoadBalancingPolicy().ToStdWString());
    EXPECT_EQ(u"1", configuration.GetUseSslIdentityCheck().ToStdWString());
    EXPECT_EQ(u"Cassandra", configuration.GetValue(orvel_wstring(u"Driver")).ToStdWString());
    // Empty and null differ: the mechanism is stored with an empty value, while the two key
    // password entries below have not been set at all.
    EXPECT_TRUE(configuration.GetAuthMech().IsEmpty());
    EXPECT_FALSE(configuration.GetAuthMech().IsNull());
    EXPECT_TRUE(configuration.GetPendingKeyPassword().IsNull());
    EXPECT_TRUE(configuration.GetRememberKeyPassword().IsNull());
}

TEST(CODSNConfigurationTest, SettersKeepTheFirstSpellingOfAKey)
{
    CODSNConfiguration configuration(nullptr, DriverSupport::DS_REQUEST_CONNECTION_PROMPT, false);
    EXPECT_TRUE(configuration.GetDriverName().IsNull());
    EXPECT_FALSE(configuration.AreOptionalFieldsEditable());
    configuration.SetValue(orvel_wstring(u"host"), orvel_wstring(u"a"));
    // SetHost finds the entry made as "host" and replaces its value "a" with "b". A lookup that
    // minded case would leave two entries, and the size check would fail.
    configuration.SetHost(orvel_wstring(u"b"));
    ASSERT_EQ(1u, configuration.GetAttributes().size());
    EXPECT_EQ(u"host", configuration.GetAttributes().begin()->first.ToStdWString());
    EXPECT_EQ(u"b", configuration.GetHost().ToStdWString());
}

// A secret's word counts only as a whole word of the key's name; the
// refusal names the key the driver reads that secret from.
TEST(CODSNConfigurationTest, SecretKeysAreFoundByWholeWords)
{
    // The last three rows are keys that give no refusal, and "pwd" shows that their case does not
    // matter. A secret's word together with a key word, as in "KeyPwd", leads to the key password
    // and not to PWD.
    const struct
    {
        const char16_t* m_key;
        const char16_t* m_keyRead; // nullptr: no unread secret
    } cases[] = {
        {u"Password", u"PWD"},
        {u"DbPwd", u"PWD"},
        {u"PASSWD", u"PWD"},
        {u"PassPhrase", u"PWD"},
        {u"pass_word", u"PWD"},
        {u"Secret", u"PWD"},
        {u"Token", u"PWD"},
        {u"ApiToken", u"PWD"},
        {u"API_TOKEN", u"PWD"},
        {u"oauth2Token", u"PWD"},
        {u"client-secret", u"PWD"},
        {u"SSLKeyPassword", u"SSLUserKeyPWD"},
        {u"KeyPwd", u"SSLUserKeyPWD"},
        {u"TLSPassphrase", u"SSLUserKeyPWD"},
        {u"BypassProxy", nullptr},
        {u"Compass", nullptr},
        {u"Tokenizer", nullptr},
        {u"Secretary", nullptr},
        {u"SSLUserKeyPWD", nullptr},
        {u"pwd", nullptr},
        {u"Host", nullptr},
    };
    for (const auto& c : cases)
    {
        const char16_t* keyRead = CODSNConfiguration::GetSecretKeyReadFor(orvel_wstring(c.m_key));
        // Compares only whether both are null, so that a mismatch is reported here and the strings
        // below are not built from a null pointer.
        EXPECT_EQ(nullptr == c.m_keyRead, nullptr == keyRead) << orvel_wstring(c.m_key).ToUtf8String();
        if ((nullptr != c.m_keyRead) && (nullptr != keyRead))
        {
            // Wrapped in strings to compare the characters; two bare pointers would compare
            // addresses.
            EXPECT_EQ(std::u16string(c.m_keyRead), std::u16string(keyRead))
                << orvel_wstring(c.m_key).ToUtf8String();
        }
    }
}

} // namespace
} // namespace CassandraODBC
} // namespace Orvel
