/*
 * Exercises COConnection from its settings to a live session. The first tests read connection keys
 * into ConnectionSettings and check values, log warnings and error keys; later ones connect to
 * sockets and scripted CQL nodes on the loopback address and check time-outs, lost nodes, warnings
 * and refused results. The usual path is MakeConnection from the fixture, MakeSettings for the
 * keys, then a call wrapped in RaisedKey, which gives the key of the error raised or an empty
 * text. Properties such as the login time-out are set before the connect that is to use them.
 */
#include "CassandraODBC/COConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/CQLQueryExecutor.h"
#include "CassandraODBC/Setup/COAdvancedDialog.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IStatement.h"
#include "DSI/SyslogEventProvider.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/CQLClient/src/net/ScriptedServer.h"
#include "tests/CassandraODBC/CassandraTestFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::AttributeData;
using Support::orvel_wstring;

namespace {

// Holds bare pointers, not copies: a text made at run time, such as a port number, must stay in a
// named variable for as long as the Keys are in use.
typedef std::vector<std::pair<const char16_t*, const char16_t*>> Keys;

DSI::DSIConnSettingsMap MakeSettings(const Keys& keys, bool withHost = true)
{
    DSI::DSIConnSettingsMap settings;
    if (withHost)
    {
        settings[orvel_wstring(u"Host")] = Support::Variant(orvel_wstring(u"127.0.0.1"));
    }
    for (const auto& key : keys)
    {
        settings[orvel_wstring(key.first)] = Support::Variant(orvel_wstring(key.second));
    }
    return settings;
}

std::string Text(const orvel_wstring& text)
{
    // Makes a null string differ from an empty one in comparisons: the host lists are expected as
    // "|||", which holds only if all four are empty and not null.
    return text.IsNull() ? std::string("<null>") : text.ToUtf8String();
}

} // namespace

class COConnectionTest : public CassandraTestFixture
{};

// One row per key value: the keys given besides Host, the field read back,
// its expected text, and the warning or error expected.
TEST_F(COConnectionTest, EveryKeyParsesWithItsDefaultsLimitsAndWarnings)
{
    typedef std::function<std::string(const ConnectionSettings&)> Field;
    // Turns a pointer to a settings member into a reader that returns text, so that one table can
    // hold fields of different types. std::to_string promotes a bool to int, so a switch that is
    // on reads "1".
    const auto number = [](auto member) {
        return Field([member](const ConnectionSettings& s) { return std::to_string(s.*member); });
    };
    const Field stringLength = number(&ConnectionSettings::m_stringColumnLength);
    const Field binaryLength = number(&ConnectionSettings::m_binaryColumnLength);
    const Field scale = number(&ConnectionSettings::m_decimalColumnScale);
    const Field consistency = number(&ConnectionSettings::m_tunableConsistency);
    const Field serial = number(&ConnectionSettings::m_serialConsistency);
    const Field batchType = number(&ConnectionSettings::m_batchType);
    const Field authMech = number(&ConnectionSettings::m_authMech);
    const Field sslMode = number(&ConnectionSettings::m_sslMode);
    const Field queryMode = number(&ConnectionSettings::m_queryMode);
    const Field port = number(&ConnectionSettings::m_port);
    const Field policy = number(&ConnectionSettings::m_loadBalancingPolicy);
    const Field batchLimit = number(&ConnectionSettings::m_batchLimit);
    const Field rowsPerPage = number(&ConnectionSettings::m_rowsPerPage);
    const Field requestTimeout = number(&ConnectionSettings::m_requestTimeout);
    const Field paging = number(&ConnectionSettings::m_enablePaging);
    const Field nullInsert = number(&ConnectionSettings::m_enableNullInsert);
    const Field tokenAware = number(&ConnectionSettings::m_enableTokenAware);
    const Field latencyAware = number(&ConnectionSettings::m_enableLatencyAware);
    const Field caseSensitive = number(&ConnectionSettings::m_enableCaseSensitive);
    const Field wvarchar = number(&ConnectionSettings::m_useSqlWVarchar);
    const Field identityCheck = number(&ConnectionSettings::m_useSslIdentityCheck);
    const Field host = [](const ConnectionSettings& s) { return s.m_host; };
    const Field separator = [](const ConnectionSettings& s) { return s.m_vtTableNameSeparator; };
    const Field trusted = [](const ConnectionSettings& s) { return s.m_sslTrustedCertsPath; };
    // Joined with bars so that one row checks all three fields: "||" means none was read, "c|k|"
    // means certificate and key without a password.
    const Field userCerts = [](const ConnectionSettings& s) {
        return s.m_sslUserCertsPath + "|" + s.m_sslUserKeyPath + "|" + s.m_sslUserKeyPwd;
    };
    const Field hostLists = [](const ConnectionSettings& s) {
        return Text(s.m_blacklistDatacenterFilteringHosts) + "|" + Text(s.m_blacklistFilteringHosts) + "|" +
               Text(s.m_whitelistDatacenterFilteringHosts) + "|" + Text(s.m_whitelistFilteringHosts);
    };
    // Asked at run time, not written out, so the rows expect the same path as the dialog's
    // default.
    const std::string systemStore = COAdvancedDialog::GetDefaultTrustedCertsPath().ToUtf8String();
    const char* const consistencyWarning = "Unsupported cql consistency option used: ";
    const char* const serialWarning = "Unsupported serial consistency option used: ";

    // m_warning is a part of the expected log text, and empty means the log may hold no warning at
    // all. m_error is the expected error key; when it is set, m_expected is not compared and stays
    // empty in the rows.
    struct Case
    {
        Keys m_keys;
        Field m_field;
        std::string m_expected;
        std::string m_warning;
        std::string m_error;
    };
    // A bad value meets one of three ends, depending on the key. Column lengths are brought into
    // range: 100 becomes 255, 67108865 becomes 67108864, and 0 stands for the largest length.
    // Consistency, batch type, AuthMech and QueryMode fall back to their default with a warning,
    // so BatchType 3 gives 1, while DecimalColumnScale 39 gives 10 without one. Text that is no
    // number, and values where a silent default would mislead, as with Port or SSLMode, raise
    // COInvalidSettingValue. A new key needs rows for its default, both limits and the first value
    // beyond each.
    const std::vector<Case> cases = {
        {{}, host, "127.0.0.1", "", ""},
        {{{u"Host", u"a.example,b.example"}}, host, "a.example,b.example", "", ""},
        {{}, stringLength, "4000", "", ""},
        {{{u"StringColumnLength", u"0"}}, stringLength, "67108864", "", ""},
        {{{u"StringColumnLength", u"100"}}, stringLength, "255", "", ""},
        {{{u"StringColumnLength", u"254"}}, stringLength, "255", "", ""},
        {{{u"StringColumnLength", u"255"}}, stringLength, "255", "", ""},
        {{{u"StringColumnLength", u"67108864"}}, stringLength, "67108864", "", ""},
        {{{u"StringColumnLength", u"67108865"}}, stringLength, "67108864", "", ""},
        {{{u"StringColumnLength", u"-1"}}, stringLength, "", "", "COInvalidSettingValue"},
        {{{u"StringColumnLength", u"4294967296"}}, stringLength, "", "", "COInvalidSettingValue"},
        {{{u"StringColumnLength", u"12a"}}, stringLength, "", "", "COInvalidSettingValue"},
        {{{u"StringColumnLength", u""}}, stringLength, "", "", "COInvalidSettingValue"},
        {{{u"BinaryColumnLength", u"1"}}, binaryLength, "255", "", ""},
        {{{u"BinaryColumnLength", u"8000"}}, binaryLength, "8000", "", ""},
        {{{u"BinaryColumnLength", u"0"}}, binaryLength, "67108864", "", ""},
        {{}, scale, "10", "", ""},
        {{{u"DecimalColumnScale", u"38"}}, scale, "38", "", ""},
        {{{u"DecimalColumnScale", u"39"}}, scale, "10", "", ""},
        {{{u"DecimalColumnScale", u"0"}}, scale, "0", "", ""},
        {{{u"DecimalColumnScale", u"65536"}}, scale, "", "", "COInvalidSettingValue"},
        {{}, consistency, "1", "", ""},
        {{{u"TunableConsistency", u"0"}}, consistency, "0", "", ""},
        {{{u"TunableConsistency", u"7"}}, consistency, "7", "", ""},
        {{{u"TunableConsistency", u"10"}}, consistency, "10", "", ""},
        {{{u"TunableConsistency", u"8"}},
         consistency,
         "1",
         std::string(consistencyWarning) + "8. Using default (ONE).",
         ""},
        {{{u"TunableConsistency", u"9"}}, consistency, "1", std::string(consistencyWarning) + "9.", ""},
        {{{u"TunableConsistency", u"11"}}, consistency, "1", std::string(consistencyWarning) + "11.", ""},
        {{{u"TunableConsistency", u"-1"}}, consistency, "", "", "COInvalidSettingValue"},
        {{{u"SerialConsistency", u"6"}}, serial, "6", "", ""},
        {{{u"SerialConsistency", u"8"}},
         serial,
         "1",
         std::string(serialWarning) + "8. Using default (ONE).",
         ""},
        {{}, batchType, "1", "", ""},
        {{{u"BatchType", u"0"}}, batchType, "0", "", ""},
        {{{u"BatchType", u"2"}}, batchType, "2", "", ""},
        {{{u"BatchType", u"3"}},
         batchType,
         "1",
         "Warning: Unsupported batch type option used: 3. Using default Unlogged.",
         ""},
        {{{u"BatchType", u"18446744073709551615"}}, batchType, "1", "option used: 18446744073709551615.", ""},
        {{{u"BatchType", u"-1"}}, batchType, "", "", "COInvalidSettingValue"},
        {{}, authMech, "0", "", ""},
        {{{u"AuthMech", u"1"}}, authMech, "1", "", ""},
        {{{u"AuthMech", u"2"}},
         authMech,
         "0",
         "Warning: Unsupported authentication mechanism option used: 2. Using default No Authentication.",
         ""},
        {{}, sslMode, "0", "", ""},
        // A mode that is not known never falls back to plaintext.
        {{{u"SSLMode", u"3"}}, sslMode, "", "", "COInvalidSettingValue"},
        {{{u"SSLMode", u"7"}}, sslMode, "", "", "COInvalidSettingValue"},
        // Without a file of its own, TLS trusts the system's CA store.
        {{{u"SSLMode", u"1"}}, trusted, systemStore, "", ""},
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", u""}}, trusted, systemStore, "", ""},
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", u"/c/ca.pem"}}, trusted, "/c/ca.pem", "", ""},
        // Identity check and client files are read only when TLS asks for them.
        {{}, identityCheck, "1", "", ""},
        {{{u"UseSslIdentityCheck", u"0"}}, identityCheck, "1", "", ""},
        {{{u"UseSslIdentityCheck", u"x"}}, identityCheck, "", "", "COInvalidSettingValue"},
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", u"t"}, {u"UseSslIdentityCheck", u"0"}},
         identityCheck,
         "0",
         "",
         ""},
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", u"t"}, {u"UseSslIdentityCheck", u"1"}},
         identityCheck,
         "1",
         "",
         ""},
        // Only an explicit 0 (false, no) turns the host-name check off.
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", u"t"}, {u"UseSslIdentityCheck", u"yes"}},
         identityCheck,
         "1",
         "",
         ""},
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", u"t"}, {u"UseSslIdentityCheck", u"False"}},
         identityCheck,
         "0",
         "",
         ""},
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", u"t"}, {u"UseSslIdentityCheck", u"off"}},
         identityCheck,
         "",
         "",
         "COInvalidSettingValue"},
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", u"t"}, {u"SSLUserCertsPath", u"c"}},
         userCerts,
         "||",
         "",
         ""},
        {{{u"SSLMode", u"2"}, {u"SSLTrustedCertsPath", u"t"}, {u"SSLUserCertsPath", u"c"}},
         userCerts,
         "",
         "",
         "DSIReqSettingNotFound"},
        {{{u"SSLMode", u"2"},
          {u"SSLTrustedCertsPath", u"t"},
          {u"SSLUserCertsPath", u"c"},
          {u"SSLUserKeyPath", u"k"}},
         userCerts,
         "c|k|",
         "",
         ""},
        {{{u"SSLMode", u"2"},
          {u"SSLTrustedCertsPath", u"t"},
          {u"SSLUserCertsPath", u"c"},
          {u"SSLUserKeyPath", u"k"},
          {u"SSLUserKeyPWD", u"p\u00e4ss"}},
         userCerts,
         "c|k|p\xc3\xa4ss",
         "",
         ""},
        {{}, queryMode, "2", "", ""},
        {{{u"QueryMode", u"0"}}, queryMode, "0", "", ""},
        {{{u"QueryMode", u"3"}}, queryMode, "2", "Unsupported query mode option used: 3.", ""},
        {{}, port, "-1", "", ""},
        {{{u"Port", u"9042"}}, port, "9042", "", ""},
        {{}, port, "-1", "", ""},
        {{{u"Port", u"1"}}, port, "1", "", ""},
        {{{u"Port", u"65535"}}, port, "65535", "", ""},
        // A port no socket can have is refused, never replaced by 9042.
        {{{u"Port", u"-5"}}, port, "", "", "COInvalidSettingValue"},
        {{{u"Port", u"0"}}, port, "", "", "COInvalidSettingValue"},
        {{{u"Port", u"-9042"}}, port, "", "", "COInvalidSettingValue"},
        {{{u"Port", u"74579"}}, port, "", "", "COInvalidSettingValue"},
        {{{u"Port", u"99999999999"}}, port, "", "", "COInvalidSettingValue"},
        {{{u"Port", u"90x"}}, port, "", "", "COInvalidSettingValue"},
        {{{u"COLoadBalancingPolicy", u"1"}}, policy, "1", "", ""},
        {{{u"COLoadBalancingPolicy", u"0"}}, policy, "0", "", ""},
        // Only 0 and 1 name a policy; a value beyond 32 bits must not wrap into one.
        {{{u"COLoadBalancingPolicy", u"7"}}, policy, "", "", "COInvalidSettingValue"},
        {{{u"COLoadBalancingPolicy", u"4294967297"}}, policy, "", "", "COInvalidSettingValue"},
        // An absent key means what the set-up writes for it.
        {{}, caseSensitive, "0", "", ""},
        {{{u"EnableCaseSensitive", u"1"}}, caseSensitive, "1", "", ""},
        {{{u"EnableCaseSensitive", u"0"}}, caseSensitive, "0", "", ""},
        {{{u"EnableCaseSensitive", u"true"}}, caseSensitive, "1", "", ""},
        {{{u"UseSqlWVarchar", u"1"}}, wvarchar, "1", "", ""},
        {{{u"UseSqlWVarchar", u"Y"}}, wvarchar, "", "", "COInvalidSettingValue"},
        {{{u"VTTableNameSeparator", u"__"}}, separator, "__", "", ""},
        {{}, separator, "_vt_", "", ""},
        {{}, hostLists, "|||", "", ""},
        {{{u"BlacklistDatacenterFilteringHosts", u"dc1"},
          {u"BlacklistFilteringHosts", u"10.0.0.1,10.0.0.2"},
          {u"WhitelistDatacenterFilteringHosts", u"dc2"},
          {u"WhitelistFilteringHosts", u"127.0.0.1"}},
         hostLists,
         "dc1|10.0.0.1,10.0.0.2|dc2|127.0.0.1",
         "",
         ""},
        {{}, tokenAware, "1", "", ""},
        {{{u"EnableTokenAware", u"0"}}, tokenAware, "0", "", ""},
        {{{u"EnableLatencyAware", u"1"}}, latencyAware, "1", "", ""},
        // Keys that act on later queries.
        {{}, batchLimit, "5000", "", ""},
        {{{u"BatchLimit", u"0"}}, batchLimit, "5000", "", ""},
        {{{u"BatchLimit", u"7"}}, batchLimit, "7", "", ""},
        {{{u"BatchLimit", u"18446744073709551615"}}, batchLimit, "18446744073709551615", "", ""},
        {{{u"BatchLimit", u"18446744073709551616"}}, batchLimit, "", "", "COInvalidSettingValue"},
        {{}, requestTimeout, "2", "", ""},
        {{{u"RequestTimeout", u"0"}}, requestTimeout, "0", "", ""},
        {{{u"RequestTimeout", u"30"}}, requestTimeout, "30", "", ""},
        {{{u"RequestTimeout", u"-1"}}, requestTimeout, "", "", "COInvalidSettingValue"},
        {{{u"RequestTimeout", u"2147484"}}, requestTimeout, "", "", "COInvalidSettingValue"},
        {{{u"RequestTimeout", u"1.5"}}, requestTimeout, "", "", "COInvalidSettingValue"},
        {{}, rowsPerPage, "10000", "", ""},
        {{{u"RowsPerPage", u"5"}}, rowsPerPage, "5", "", ""},
        {{{u"RowsPerPage", u"0"}}, rowsPerPage, "", "", "COInvalidSettingValue"},
        {{{u"RowsPerPage", u"-10"}}, rowsPerPage, "", "", "COInvalidSettingValue"},
        {{{u"RowsPerPage", u"2147483648"}}, rowsPerPage, "", "", "COInvalidSettingValue"},
        {{}, paging, "1", "", ""},
        {{{u"EnablePaging", u"1"}}, paging, "1", "", ""},
        // Yes/no keys: 1/0, true/false, yes/no in any case, nothing else.
        {{{u"EnablePaging", u"0"}}, paging, "0", "", ""},
        {{{u"EnablePaging", u"TRUE"}}, paging, "1", "", ""},
        {{{u"EnablePaging", u"yes"}}, paging, "1", "", ""},
        {{{u"EnablePaging", u"No"}}, paging, "0", "", ""},
        {{{u"EnablePaging", u"false"}}, paging, "0", "", ""},
        {{{u"EnablePaging", u""}}, paging, "", "", "COInvalidSettingValue"},
        {{{u"EnablePaging", u"2"}}, paging, "", "", "COInvalidSettingValue"},
        {{{u"EnablePaging", u" 1"}}, paging, "", "", "COInvalidSettingValue"},
        {{}, nullInsert, "1", "", ""},
        {{{u"EnableNullInsert", u"1"}}, nullInsert, "1", "", ""},
        {{{u"EnableNullInsert", u"0"}}, nullInsert, "0", "", ""},
        {{{u"EnableNullInsert", u"true"}}, nullInsert, "1", "", ""},
        {{{u"EnableNullInsert", u"maybe"}}, nullInsert, "", "", "COInvalidSettingValue"},
    };
    for (const Case& c : cases)
    {
        // Only the first key's value is named, so in rows with several keys the label may be that
        // of SSLMode.
        const std::string label = c.m_keys.empty() ? "(defaults)" : Text(orvel_wstring(c.m_keys[0].second));
        // A new connection for each row starts from default settings and its own log, so neither a
        // value nor a warning carries over to the next row.
        Support::AutoPtr<COConnection> connection = MakeConnection();
        const DSI::DSIConnSettingsMap settings = MakeSettings(c.m_keys);
        // The keys are read in two steps, those for connecting and those for later queries. An
        // error in the first step skips the second.
        const std::string error = RaisedKey([&]() {
            connection->ReadConnectKeys(settings);
            connection->ReadQueryKeys(settings);
        });
        EXPECT_EQ(c.m_error, error) << label;
        if (c.m_error.empty())
        {
            // Compared only when no error was expected, as the reading may have stopped before it
            // reached the field.
            EXPECT_EQ(c.m_expected, c.m_field(connection->GetSettings())) << label;
        }
        // Read after the keys, as the warnings are looked for in the connection's log and not in a
        // return value.
        const std::string log = ReadLog(connection->GetLog());
        if (c.m_warning.empty())
        {
            EXPECT_EQ(std::string::npos, log.find("WARN")) << label << log;
        }
        else
        {
            EXPECT_NE(std::string::npos, log.find("WARN ")) << label;
            EXPECT_NE(std::string::npos, log.find("CassandraConnection::Connect: ")) << label;
            // A search, not an equality, so a row may give just the telling part, such as "option
            // used: 18446744073709551615.", which also shows that the number was not cut.
            EXPECT_NE(std::string::npos, log.find(c.m_warning)) << label << log;
        }
    }
}

// ReadConnectKeys returns the default keyspace, empty when the key is absent, and sets the
// identifier case and the connect time-out as it goes. The same connection reads keys twice here,
// so the second reading must replace what the first one set.
TEST_F(COConnectionTest, ConnectKeysGiveKeyspaceIdentifierCaseAndTimeOut)
{
    Support::AutoPtr<COConnection> connection = MakeConnection();
    EXPECT_EQ(u"", connection->ReadConnectKeys(MakeSettings({})).ToStdWString());
    // In ODBC's terms 2 is SQL_IC_LOWER and 3, expected below with EnableCaseSensitive on, is
    // SQL_IC_SENSITIVE.
    EXPECT_EQ(2, connection->GetProperty(CONN_PROPERTY_IDENTIFIER_CASE)->GetInt32Value());
    // No login time-out set: a connect still ends, after 30 s.
    EXPECT_EQ(30u, connection->GetSettings().m_connectTimeout);
    // Set before the second reading, after which the settings must hold these 5 seconds in place
    // of the default 30.
    connection->SetProperty(CONN_PROPERTY_LOGIN_TIMEOUT, AttributeData::MakeNewUInt32AttributeData(5));
    EXPECT_EQ(u"Sales", connection
                            ->ReadConnectKeys(MakeSettings(
                                {{u"DefaultKeyspace", u"Sales"}, {u"EnableCaseSensitive", u"1"}}))
                            .ToStdWString());
    EXPECT_EQ(3, connection->GetProperty(CONN_PROPERTY_IDENTIFIER_CASE)->GetInt32Value());
    EXPECT_EQ(5u, connection->GetSettings().m_connectTimeout);
    // The second argument leaves out Host, the one key without which even a connect with no
    // authentication cannot start.
    EXPECT_EQ("DSIReqSettingNotFound",
              RaisedKey([&]() { connection->ReadConnectKeys(MakeSettings({}, false)); }));
}

TEST_F(COConnectionTest, PublishedProperties)
{
    Support::AutoPtr<COConnection> connection = MakeConnection();
    EXPECT_EQ(u"User", connection->GetProperty(CONN_PROPERTY_USER_NAME)->GetWStringValue()->ToStdWString());
    // 4097 is 0x1001, ODBC's SQL_CT_CREATE_TABLE and SQL_CT_TABLE_CONSTRAINT together.
    EXPECT_EQ(4097u, connection->GetProperty(CONN_PROPERTY_CREATE_TABLE)->GetUInt32Value());
    EXPECT_EQ(1u, connection->GetProperty(CONN_PROPERTY_DROP_TABLE)->GetUInt32Value());
    // 2 is SQL_PARC_NO_BATCH: an array of parameters gives one row count for the whole array, not
    // one for each set.
    EXPECT_EQ(2u, connection->GetProperty(CONN_PROPERTY_PARAM_ARRAY_ROW_COUNTS)->GetUInt32Value());
    EXPECT_EQ(u"schema",
              connection->GetProperty(CONN_PROPERTY_SCHEMA_TERM)->GetWStringValue()->ToStdWString());
    EXPECT_EQ(
        u"N",
        connection->GetProperty(CONN_PROPERTY_DATA_SOURCE_READ_ONLY)->GetWStringValue()->ToStdWString());
    // 0 is SQL_TC_NONE: transactions are not supported.
    EXPECT_EQ(0, connection->GetProperty(CONN_PROPERTY_TXN_CAPABLE)->GetInt32Value());
    EXPECT_EQ(3, connection->GetSettings().m_odbcVersion);
}

TEST_F(COConnectionTest, TheEnvironmentsOdbcVersionOutlivesDisconnect)
{
    // Set before the connection is made, since the settings are expected to hold the version right
    // after MakeConnection.
    m_environment->SetProperty(DSI::DSI_ENV_ODBC_VERSION, AttributeData::MakeNewInt32AttributeData(2));
    Support::AutoPtr<COConnection> connection = MakeConnection();
    EXPECT_EQ(2, connection->GetSettings().m_odbcVersion);
    // A value other than the default makes the reset visible: Disconnect has to bring it back to
    // 10000 and still leave the ODBC version alone, as that belongs to the environment and not to
    // one connect.
    connection->GetSettings().m_rowsPerPage = 5;
    connection->Disconnect();
    EXPECT_EQ(2, connection->GetSettings().m_odbcVersion);
    EXPECT_EQ(10000, connection->GetSettings().m_rowsPerPage);
}

TEST_F(COConnectionTest, ConnectionLogsAreNumberedInOrder)
{
    Support::AutoPtr<COConnection> first = MakeConnection();
    Support::AutoPtr<COConnection> second = MakeConnection();
    const std::string firstName = LogFileName(first->GetLog());
    const std::string secondName = LogFileName(second->GetLog());
    const std::string prefix = m_dir.Path() + "/logs/OrvelCassandraODBCDriver_connection_";
    ASSERT_EQ(0u, firstName.find(prefix)) << firstName;
    ASSERT_EQ(0u, secondName.find(prefix)) << secondName;
    // std::stoi stops at the first character that is no digit, so "12.log" reads as 12.
    const int first_number = std::stoi(firstName.substr(prefix.size()));
    // Only the step from one log to the next is checked. The first number depends on how many
    // connections the process has made before.
    EXPECT_EQ(first_number + 1, std::stoi(secondName.substr(prefix.size())));
    EXPECT_EQ(".log", secondName.substr(secondName.size() - 4));
    EXPECT_NE(std::string::npos, ReadLog(first->GetLog()).find("COConnection::COConnection"));
}

// UpdateConnectionSettings reports the keys still open before a connect. Some are required,
// without which the connect cannot go on, and the rest are optional; the table checks the names of
// the first and the number of the second.
TEST_F(COConnectionTest, MissingKeysAreRequested)
{
    struct Case
    {
        Keys m_keys;
        bool m_withHost;
        std::vector<std::string> m_required;
        size_t m_optionalCount;
    };
    // A key that is given drops out of the optional count: AuthMech alone lowers it from 14 to 13,
    // and Port, SSLMode and QueryMode together to 11. UID and PWD become required only with
    // AuthMech 1 and are not part of the optional count. Adding an optional key to the driver
    // changes each of these numbers.
    const std::vector<Case> cases = {
        {{}, false, {"Host"}, 14},
        {{}, true, {}, 14},
        {{{u"AuthMech", u"1"}}, true, {"PWD", "UID"}, 13},
        {{{u"AuthMech", u"1"}, {u"UID", u"u"}}, true, {"PWD"}, 13},
        {{{u"AuthMech", u"0"}}, true, {}, 13},
        {{{u"Port", u"1"}, {u"SSLMode", u"1"}, {u"QueryMode", u"1"}}, true, {}, 11},
    };
    for (const Case& c : cases)
    {
        Support::AutoPtr<COConnection> connection = MakeConnection();
        DSI::DSIConnSettingRequestMap needed;
        connection->UpdateConnectionSettings(MakeSettings(c.m_keys, c.m_withHost), needed);
        std::vector<std::string> required;
        size_t optional = 0;
        for (const auto& entry : needed)
        {
            if (entry.second->IsRequired())
            {
                // Collected in the map's own order, so the table has to list PWD before UID.
                required.push_back(entry.first.ToUtf8String());
            }
            else
            {
                ++optional;
            }
            // Asserted before element 0 is read. Each request carries a single value, the
            // placeholder "?", for the caller to fill.
            ASSERT_EQ(1u, entry.second->GetValues().size());
            EXPECT_EQ(u"?", entry.second->GetValues()[0].m_text.ToStdWString());
        }
        EXPECT_EQ(c.m_required, required);
        EXPECT_EQ(c.m_optionalCount, optional);
    }
    Support::AutoPtr<COConnection> connection = MakeConnection();
    DSI::DSIConnSettingRequestMap needed;
    // AuthMech decides whether UID and PWD are required, so its value is read at this stage, and a
    // text that is no number fails here and not only in Connect.
    EXPECT_EQ("COInvalidSettingValue", RaisedKey([&]() {
                  connection->UpdateConnectionSettings(MakeSettings({{u"AuthMech", u"one"}}), needed);
              }));
}

TEST_F(COConnectionTest, WithoutAWindowOrTheSettingNothingIsPrompted)
{
    Support::AutoPtr<COConnection> connection = MakeConnection();
    // AuthMech 1 without PWD leaves a key open, so there would be a reason to prompt.
    DSI::DSIConnSettingsMap settings = MakeSettings({{u"AuthMech", u"1"}, {u"UID", u"u"}});
    const size_t count = settings.size();
    // Only its address is used, as a parent that is not null.
    int window = 0;
    // The settings stay as they are: the caller fails on the keys still missing.
    for (void* parent : {static_cast<void*>(nullptr), static_cast<void*>(&window)})
    {
        EXPECT_TRUE(connection->PromptDialog(settings, parent, 1, false));
        EXPECT_EQ(count, settings.size());
    }
}

// Each file is named by a setting and fails in its own way: missing, filled with text that is no
// certificate, or empty. The error must name the setting and the file, so that a user knows which
// one to correct, and nothing of the failed connect may stay behind.
TEST_F(COConnectionTest, CertificateFilesThatCannotBeReadOrUsed)
{
    const std::string garbage = m_dir / "garbage.pem";
    Support::Test::TestDirectory::WriteFile(garbage, "not a certificate");
    // Kept in a variable of its own, as are the two paths below, because the table stores only
    // c_str() pointers into them.
    const std::u16string garbagePath = orvel_wstring::FromUtf8(garbage).ToStdWString();
    const std::string empty = m_dir / "empty.pem";
    // An empty file can be read, so it counts as an unusable certificate and not as an unreadable
    // file.
    Support::Test::TestDirectory::WriteFile(empty, "");
    const std::u16string emptyPath = orvel_wstring::FromUtf8(empty).ToStdWString();
    const std::u16string missingPath = orvel_wstring::FromUtf8(m_dir / "missing.pem").ToStdWString();
    struct Case
    {
        Keys m_keys;
        const char* m_key;
        // Compared whole and in order: the setting first, then the path and, for a file that
        // cannot be read, the system's reason.
        std::vector<std::string> m_parameters;
    };
    const std::vector<Case> cases = {
        // The file cannot be read: the setting, the file and the system's reason.
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", missingPath.c_str()}},
         "COSslFileUnreadable",
         {"SSLTrustedCertsPath", m_dir / "missing.pem", "No such file or directory"}},
        // The library refuses it: the setting and the file.
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", garbagePath.c_str()}},
         "COSslCertificateUnusable",
         {"SSLTrustedCertsPath", garbage}},
        {{{u"SSLMode", u"1"}, {u"SSLTrustedCertsPath", emptyPath.c_str()}},
         "COSslCertificateUnusable",
         {"SSLTrustedCertsPath", empty}},
    };
    for (const Case& c : cases)
    {
        Support::AutoPtr<COConnection> connection = MakeConnection();
        Support::ErrorException raised(orvel_wstring(u""));
        // The second argument receives the error itself, so that its state, component and
        // parameters can be checked after the key.
        EXPECT_EQ(c.m_key, RaisedKey([&]() { connection->Connect(MakeSettings(c.m_keys)); }, &raised));
        // A failed connect, as a failed handshake is.
        EXPECT_EQ(Support::DIAG_08001, raised.GetDiagState());
        EXPECT_EQ(COMPONENT_ID_CASSANDRA, raised.GetComponentId());
        std::vector<std::string> parameters;
        for (const orvel_wstring& parameter : raised.GetMessageParameters())
        {
            parameters.push_back(parameter.ToUtf8String());
        }
        EXPECT_EQ(c.m_parameters, parameters);
        EXPECT_EQ(nullptr, connection->GetClient());
        // The count covers the whole process: a client left over from this connect, or from an
        // earlier one, would show here.
        EXPECT_EQ(0, CassandraClient::GetLiveClientCount());
    }
}

// A node that takes the connection but never answers: the connect ends
// with the login time-out (HYT00), cleanly.
TEST_F(COConnectionTest, NoAnswerWithinTheLoginTimeOut)
{
    // A plain listening socket is enough. The kernel completes the TCP handshake for connections
    // in the queue, and as accept is never called, the driver gets a connection but no reply to
    // what it sends.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is 0 at this point, so the system picks a free one; getsockname below puts the
    // chosen number into the same structure.
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, listen(listener, 16));
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    const std::u16string port =
        orvel_wstring::FromUtf8(std::to_string(ntohs(address.sin_port))).ToStdWString();

    Support::AutoPtr<COConnection> connection = MakeConnection();
    connection->SetProperty(CONN_PROPERTY_LOGIN_TIMEOUT, AttributeData::MakeNewUInt32AttributeData(1));
    const auto start = std::chrono::steady_clock::now();
    Support::ErrorException raised(orvel_wstring(u""));
    EXPECT_EQ("COConnectTimedOut", RaisedKey(
                                       [&]() {
                                           connection->Connect(MakeSettings({{u"Port", port.c_str()}}));
                                       },
                                       &raised));
    EXPECT_EQ(Support::DIAG_HYT00, raised.GetDiagState());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The time-out is one second. The upper limit leaves room for a slow machine, and the lower
    // one shows that the connect really waited and did not fail at once for another reason.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_EQ(nullptr, connection->GetClient());
    EXPECT_EQ(0, CassandraClient::GetLiveClientCount());
    // Closed only at the end: had the listener gone earlier, the connect could be refused, which
    // is another error than a time-out.
    close(listener);
}

// SQL_ATTR_CONNECTION_DEAD follows the session: alive while the node
// serves it, dead once the only node is gone (a pool can then discard the
// connection), and a request then fails with 08S01.
TEST_F(COConnectionTest, ConnectionDeadOnceTheOnlyNodeIsGone)
{
    // The server calls this for a request it has no answer of its own for, and each one gets a
    // Void result. It is held by pointer so that the test can end the node while the connection
    // stays open.
    auto node = std::make_unique<CQLClient::ScriptedServer>([](const CQLClient::ScriptedServer::Frame& request) {
        return CQLClient::ScriptedServer::Action{CQLClient::ScriptedServer::voidResult(request), false, false};
    });
    const std::u16string port = orvel_wstring::FromUtf8(std::to_string(node->port())).ToStdWString();
    Support::AutoPtr<COConnection> connection = MakeConnection();
    connection->SetProperty(CONN_PROPERTY_LOGIN_TIMEOUT, AttributeData::MakeNewUInt32AttributeData(5));
    // Asserted, since the rest reads the client, which a failed connect leaves null.
    ASSERT_EQ("", RaisedKey([&]() { connection->Connect(MakeSettings({{u"Port", port.c_str()}})); }));
    EXPECT_EQ(0u, connection->GetProperty(CONN_PROPERTY_CONNECTION_DEAD)->GetUInt32Value());

    // Destroys the node, so the sockets to it close and no other node is left to take over.
    node.reset();
    // The session notices the loss on its own time, not within reset(), so the property is polled
    // every 20 ms for up to 5 seconds. If it never changes, the check after the loop fails and the
    // test does not hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((0u == connection->GetProperty(CONN_PROPERTY_CONNECTION_DEAD)->GetUInt32Value()) &&
           (std::chrono::steady_clock::now() < deadline))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(1u, connection->GetProperty(CONN_PROPERTY_CONNECTION_DEAD)->GetUInt32Value());
    Support::ErrorException raised(orvel_wstring(u""));
    // The client and its session are still there after the node is lost; only requests fail.
    // Nothing has to be released before the dead state can be seen.
    CQLQueryContext context(connection->GetClient()->GetSession());
    EXPECT_EQ("COExecutionFailed",
              RaisedKey([&]() { connection->GetClient()->ExecuteText("SELECT x FROM t", context); }, &raised));
    EXPECT_EQ(Support::DIAG_08S01, raised.GetDiagState());

    connection->Disconnect();
    // A connection without a session counts as dead too, so the answer must not turn back to alive
    // once the client is gone.
    EXPECT_EQ(1u, connection->GetProperty(CONN_PROPERTY_CONNECTION_DEAD)->GetUInt32Value());
}

// A DefaultKeyspace the cluster does not have leaves the connection without
// a keyspace, and the application is told so (01000), not only the log.
TEST_F(COConnectionTest, UnknownDefaultKeyspaceIsAWarning)
{
    // Keeps the state and key of each warning posted. It is declared outside the loop below, so it
    // outlives the connections it is registered with.
    struct Listener : Support::IWarningListener
    {
        void PostWarning(Support::DiagState state, int32_t, const orvel_wstring& key, int64_t, int32_t) override
        {
            m_warnings.push_back(std::make_pair(state, key.ToUtf8String()));
        }
        std::vector<std::pair<Support::DiagState, std::string>> m_warnings;
    } listener;
    CQLClient::ScriptedServer node([](const CQLClient::ScriptedServer::Frame& request) {
        return CQLClient::ScriptedServer::Action{CQLClient::ScriptedServer::voidResult(request), false, false};
    });
    // The node knows this keyspace and not "nope", which is the whole difference between the two
    // passes.
    node.addKeyspace("known", 1);
    const std::u16string port = orvel_wstring::FromUtf8(std::to_string(node.port())).ToStdWString();
    for (const char16_t* keyspace : {u"known", u"nope"})
    {
        Support::AutoPtr<COConnection> connection = MakeConnection();
        // Registered before the connect, as the warning is posted during it.
        connection->RegisterWarningListener(&listener);
        connection->SetProperty(CONN_PROPERTY_LOGIN_TIMEOUT, AttributeData::MakeNewUInt32AttributeData(5));
        // Both connects must succeed: a keyspace that is not there is no reason to refuse the
        // connection.
        ASSERT_EQ("", RaisedKey([&]() {
                      connection->Connect(MakeSettings({{u"Port", port.c_str()}, {u"DefaultKeyspace", keyspace}}));
                  }));
    }
    // One listener serves both passes, so exactly one entry shows two things: the unknown keyspace
    // was reported, and the known one was not.
    ASSERT_EQ(1u, listener.m_warnings.size());
    EXPECT_EQ(Support::DIAG_01000, listener.m_warnings[0].first);
    EXPECT_EQ("COUnknownDefaultKeyspace", listener.m_warnings[0].second);
}

// Statement text is logged with its password literals masked.
TEST_F(COConnectionTest, LoggedStatementsHideTheirPasswords)
{
    CQLClient::ScriptedServer node([](const CQLClient::ScriptedServer::Frame& request) {
        return CQLClient::ScriptedServer::Action{CQLClient::ScriptedServer::voidResult(request), false, false};
    });
    const std::u16string port = orvel_wstring::FromUtf8(std::to_string(node.port())).ToStdWString();
    Support::AutoPtr<COConnection> connection = MakeConnection();
    connection->SetProperty(CONN_PROPERTY_LOGIN_TIMEOUT, AttributeData::MakeNewUInt32AttributeData(5));
    ASSERT_EQ("", RaisedKey([&]() { connection->Connect(MakeSettings({{u"Port", port.c_str()}})); }));
    // Run once directly and once prepared, as both ways must mask the text before it is logged.
    for (const bool isPrepared : {false, true})
    {
        // Making the executor is enough to have the statement logged; no result is fetched.
        CQLQueryExecutor executor(connection->GetLog(), connection->GetClient(),
                                  "ALTER ROLE bob WITH PASSWORD = 'hunter2-secret'", isPrepared);
    }
    const std::string log = ReadLog(connection->GetLog());
    // Looks for the first part of the password only, so a mask that hid just its end would be
    // caught as well. The next check makes sure that the statement was logged at all, as an empty
    // log would pass this one.
    EXPECT_EQ(std::string::npos, log.find("hunter2")) << log;
    EXPECT_NE(std::string::npos, log.find("ALTER ROLE bob WITH PASSWORD = '*****'")) << log;
}

// A result with more columns than ODBC counts (a SQLSMALLINT) is refused,
// never described with its count cut to 16 bits.
TEST_F(COConnectionTest, ResultWithMoreColumnsThanODBCCountsIsRefused)
{
    CQLClient::ScriptedServer node([](const CQLClient::ScriptedServer::Frame& request) {
        std::vector<std::string> names;
        // 70000 is beyond 16 bits altogether: cut down it would be 70000 - 65536 = 4464, a count
        // that looks valid. A number just above 32767 would turn negative and be easier to notice.
        for (int32_t i = 0; i < 70000; ++i)
        {
            names.push_back("c" + std::to_string(i));
        }
        return CQLClient::ScriptedServer::Action{CQLClient::ScriptedServer::textRows(request, names, {}), false,
                                                 false};
    });
    const std::u16string port = orvel_wstring::FromUtf8(std::to_string(node.port())).ToStdWString();
    Support::AutoPtr<COConnection> connection = MakeConnection();
    connection->SetProperty(CONN_PROPERTY_LOGIN_TIMEOUT, AttributeData::MakeNewUInt32AttributeData(5));
    ASSERT_EQ("", RaisedKey([&]() { connection->Connect(MakeSettings({{u"Port", port.c_str()}})); }));
    Support::ErrorException raised(orvel_wstring(u""));
    EXPECT_EQ("TooManyResultColumns", RaisedKey(
                                          [&]() {
                                              // The error comes from the constructor, which runs
                                              // the statement and looks at the shape of its
                                              // result, so no executor is left to use.
                                              CQLQueryExecutor executor(connection->GetLog(),
                                                                        connection->GetClient(),
                                                                        "SELECT * FROM wide", false);
                                          },
                                          &raised));
    // The message gives the limit, the largest SQLSMALLINT, as its first parameter.
    EXPECT_EQ("32767", raised.GetMessageParameters().at(0).ToUtf8String());
}

// A Host no name can be (longer than a DNS name's 253 characters per
// entry) fails the connect naming the key, not with an encoding error.
TEST_F(COConnectionTest, OverlongHostIsRefusedNamingTheKey)
{
    Support::AutoPtr<COConnection> connection = MakeConnection();
    connection->SetProperty(CONN_PROPERTY_LOGIN_TIMEOUT, AttributeData::MakeNewUInt32AttributeData(2));
    // 1 << 20 is 1,048,576 characters without a comma, so this is one entry and not a list of
    // hosts.
    const std::u16string host(1 << 20, u'h');
    Support::ErrorException raised(orvel_wstring(u""));
    const std::string key = RaisedKey(
        [&]() { connection->Connect(MakeSettings({{u"Host", host.c_str()}}, false)); }, &raised);
    std::string parameters;
    for (const orvel_wstring& parameter : raised.GetMessageParameters())
    {
        // Cut to 200 characters each, so that a failing test does not print a million.
        parameters += parameter.ToUtf8String().substr(0, 200) + "|";
    }
    // Stops here on another error, as the checks below index into the parameters that belong to
    // this one.
    ASSERT_EQ("COInvalidSettingValue", key) << parameters;
    ASSERT_EQ(3u, raised.GetMessageParameters().size());
    EXPECT_EQ("Host", raised.GetMessageParameters()[0].ToUtf8String());
    // The second parameter has to stay short however long the host is, so that the message can
    // still be shown to a user.
    EXPECT_LT(raised.GetMessageParameters()[1].GetLength(), 200) << parameters;
}

// With event tracing, ActivityId leads every later record of the connection.
class COConnectionEventTraceTest : public CassandraTestFixture
{
protected:
    // The socket has to be bound and the variable set before the fixture's own SetUp, so that both
    // are in place for whatever it starts. The socket lies in the test's directory, which keeps it
    // apart from the system's log.
    void SetUp() override
    {
        // With datagrams each recv returns one whole record, so the reader need not look for
        // record ends.
        m_socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; the structure starts out zeroed, so
        // the path always ends with a NUL.
        strncpy(address.sun_path, (m_dir / "log.socket").c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(0, bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
        // This limit of 2 seconds is what ends ReceiveRecordWith when no matching record comes;
        // without it recv would wait forever.
        timeval timeout{2, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        setenv(DSI::SyslogEventProvider::SOCKET_PATH_VARIABLE, (m_dir / "log.socket").c_str(), 1);
        CassandraTestFixture::SetUp();
    }

    // Goes back in the opposite order: the fixture ends first, while its log socket is still open,
    // and only then are the variable and the socket taken away. The variable must not stay set, or
    // later tests in the process would see it.
    void TearDown() override
    {
        CassandraTestFixture::TearDown();
        unsetenv(DSI::SyslogEventProvider::SOCKET_PATH_VARIABLE);
        close(m_socket);
    }

    std::string GetDriverSettings() override { return "LogLevel=6\nLogType=ETW\n"; }

    // The next record that holds the text, empty when none comes.
    std::string ReceiveRecordWith(const std::string& text)
    {
        char buffer[65536];
        ssize_t length = 0;
        // Records that do not match are read and dropped, so a test has to ask for them in the
        // order they were logged. The loop ends when recv gives 0 or fails, which includes the
        // time-out.
        while ((length = recv(m_socket, buffer, sizeof(buffer), 0)) > 0)
        {
            const std::string record(buffer, static_cast<size_t>(length));
            if (std::string::npos != record.find(text))
            {
                return record;
            }
        }
        return std::string();
    }

    int m_socket = -1;
};

TEST_F(COConnectionEventTraceTest, ActivityIdPrefixesTheConnectionLog)
{
    Support::AutoPtr<COConnection> connection = MakeConnection();
    // The connect is meant to fail, as no node is expected on port 1. The activity only has to be
    // read from the keys, and it must stay in force after the failure.
    EXPECT_EQ("COConnectError", RaisedKey([&]() {
                  connection->Connect(MakeSettings(
                      {{u"Port", u"1"}, {u"ActivityId", u"6F9619FF-8B86-D011-B42D-00C04FC964FF"}}));
              }));
    const std::string record = ReceiveRecordWith("COConnection::Connect +++++ enter");
    EXPECT_NE(std::string::npos, record.find("activity=\"00000000-0000-0000-0000-000000000000\"")) << record;
    // Connect logs its entry before it reads the key; the next record has the activity.
    DSI::DSIConnSettingRequestMap needed;
    // This call is here for the record it logs. Its own keys hold no ActivityId, so the value
    // found in that record can only come from the connect before.
    connection->UpdateConnectionSettings(MakeSettings({}), needed);
    const std::string withActivity = ReceiveRecordWith("COConnection::UpdateConnectionSettings");
    EXPECT_NE(std::string::npos, withActivity.find("activity=\"6F9619FF-8B86-D011-B42D-00C04FC964FF\""))
        << withActivity;
    EXPECT_NE(std::string::npos, withActivity.find("{D0998E8C-9EE3-4586-988D-3712F3416AF5}")) << withActivity;
}

TEST_F(COConnectionTest, MakesStatementsBeforeItConnects)
{
    Support::AutoPtr<COConnection> connection = MakeConnection();
    // Made without a client, as an application may allocate statements and only then connect.
    Support::AutoPtr<DSI::IStatement> statement = connection->CreateStatement();
    ASSERT_FALSE(statement.IsNull());
    EXPECT_EQ(connection.Get(), statement->GetParentConnection());
    // With no session there is no current keyspace, and the property answers with an empty text
    // where it could have raised an error.
    EXPECT_EQ(u"", connection->GetProperty(CONN_PROPERTY_DATABASE_NAME)->GetWStringValue()->ToStdWString());
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
