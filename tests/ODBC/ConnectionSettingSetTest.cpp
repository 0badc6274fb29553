/*
 * Builds the settings of a connection from a connection string, from odbc.ini or from SQLConnect's
 * arguments, and follows them as a data store answers with requests for more keys. Get reads
 * single values back and Output reads whole strings, while Add scripts the data store's answers.
 * The steps inside a test share their sets, so the expected strings depend on the order of the
 * calls. The last test goes through a whole Connection instead, to see the error an application
 * would get.
 */
#include "ODBC/ConnectionSettingSet.h"

#include <string>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"
#include "tests/ODBC/ConnectionTestSupport.h"
#include "tests/ODBC/PrivateOdbcIni.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using DSI::ConnectionSettingRequest;
using DSI::DSIConnSettingRequestMap;
using Support::orvel_wstring;
using Support::Variant;

class ConnectionSettingSetTest : public ConnectionFixture
{
protected:
    // Absent keys give "(none)", so a test can tell them from keys that are present with an empty
    // text.
    static std::u16string Get(const ConnectionSettingSet& set, const char16_t* key)
    {
        const auto found = set.GetSettings().find(orvel_wstring(key));
        return (set.GetSettings().end() == found) ? u"(none)" : found->second.m_text.ToStdWString();
    }

    static std::u16string Output(const ConnectionSettingSet& set, bool browse = false)
    {
        char16_t buffer[256] = {};
        // Starts as true so that the check below also proves the write call set it.
        bool truncated = true;
        if (browse)
        {
            set.WriteBrowseResult(buffer, 256, nullptr, &truncated);
        }
        else
        {
            set.WriteOutConnectionString(buffer, 256, nullptr, &truncated);
        }
        EXPECT_FALSE(truncated);
        return buffer;
    }

    // The key doubles as the label, which is why browse strings below read PWD:PWD=?. A request
    // already stored under the same key is replaced.
    static void Add(DSIConnSettingRequestMap& map, const char16_t* key, std::vector<Variant> values,
                    int32_t kind)
    {
        map[orvel_wstring(key)].reset(new ConnectionSettingRequest(orvel_wstring(key), values, kind));
    }

    PrivateOdbcIni m_ini;
};

} // namespace

TEST_F(ConnectionSettingSetTest, SourcesOfTheSettings)
{
    m_ini.WriteIni("[SetSource]\nHost = ini-host\nPort = 1\n");
    // DRIVER first: odbc.ini is not read, even for a DSN named later.
    ConnectionSettingSet driverFirst(orvel_wstring(u"DRIVER={Test};DSN=SetSource"));
    EXPECT_EQ(u"(none)", Get(driverFirst, u"Host"));
    // DSN first: its values are merged, the string's own win, and only the
    // string's keys reach the output.
    ConnectionSettingSet dsnFirst(orvel_wstring(u"DSN=SetSource;host=mine"));
    // Keys are compared without case: host in the string overrides Host of the data source, and
    // PORT finds Port.
    EXPECT_EQ(u"mine", Get(dsnFirst, u"Host"));
    EXPECT_EQ(u"1", Get(dsnFirst, u"PORT"));
    EXPECT_EQ(u"DSN=SetSource;HOST=mine;", Output(dsnFirst));
    EXPECT_THROW(ConnectionSettingSet(orvel_wstring(u"UID=a")), Support::ErrorException);

    // Back to the data source alone: the string's other keys go.
    dsnFirst.ResetToDataSource();
    EXPECT_EQ(u"ini-host", Get(dsnFirst, u"Host"));
    EXPECT_EQ(u"DSN=SetSource;", Output(dsnFirst));
    // Inside braces }} stands for one }, so the value is My;Driver}; and the output has to double
    // the brace again.
    ConnectionSettingSet braced(orvel_wstring(u"DRIVER={My;Driver}};};Host=h"));
    braced.ResetToDataSource();
    EXPECT_EQ(u"My;Driver};", Get(braced, u"DRIVER"));
    EXPECT_EQ(u"(none)", Get(braced, u"Host"));
    EXPECT_EQ(u"DRIVER={My;Driver}};};", Output(braced));
    ConnectionSettingSet unloaded;
    unloaded.ResetToDataSource();
    EXPECT_TRUE(unloaded.GetSettings().empty());

    // SQLConnect's arguments: NULL leaves a key out, an empty text does not.
    ConnectionSettingSet connect(orvel_wstring(u"SetSource"), orvel_wstring(), orvel_wstring(u""));
    EXPECT_EQ(u"(none)", Get(connect, u"UID"));
    EXPECT_EQ(u"", Get(connect, u"PWD"));
    EXPECT_EQ(u"ini-host", Get(connect, u"Host"));
}

TEST_F(ConnectionSettingSetTest, ResponsesOfTheDataStore)
{
    ConnectionSettingSet set(orvel_wstring(u"DRIVER={Test};UID=bob"));
    DSIConnSettingRequestMap response;
    // A lone ? leaves the value open, so PWD=p is accepted further down, while Mode takes only a
    // or b.
    Add(response, u"PWD", {Variant(u"?")}, ConnectionSettingRequest::REQUIRED);
    Add(response, u"Mode", {Variant(u"a"), Variant(u"b")}, ConnectionSettingRequest::OPTIONAL);
    Add(response, u"Secret", {Variant(u"x;y")}, ConnectionSettingRequest::SUPPLIED);
    orvel_wstring offending;
    EXPECT_TRUE(ConnectionSettingSet::IsProperResponse(set.GetSettings(), response, offending));
    // UID is already set to bob, so asking for it again is improper whatever its case; the error
    // names the key as the data store spelled it.
    Add(response, u"uid", {Variant(u"?")}, ConnectionSettingRequest::REQUIRED);
    EXPECT_FALSE(ConnectionSettingSet::IsProperResponse(set.GetSettings(), response, offending));
    EXPECT_EQ(orvel_wstring(u"{[uid]}"), offending);
    response.erase(orvel_wstring(u"UID"));

    set.ApplyResponse(response);
    // The map is drained: open requests move into the set, and the supplied Secret becomes an
    // ordinary setting.
    EXPECT_TRUE(response.empty());
    EXPECT_EQ(u"x;y", Get(set, u"Secret"));
    EXPECT_EQ(u"DRIVER={Test};Secret={x;y};UID=bob;", Output(set));
    // Required keys come before optional ones here, so PWD precedes Mode although M sorts first.
    EXPECT_EQ(u"PWD:PWD=?;*Mode:Mode={a,b};", Output(set, true));
    EXPECT_EQ(orvel_wstring(u"{[PWD]}"), set.GetMissingCredentials());
    EXPECT_EQ(orvel_wstring(u"{[PWD]}"), set.GetRequiredKeyList());

    // A copy owns its requests.
    ConnectionSettingSet copy(set);
    // The copy loses UID and has nothing left to ask for, Mode included; the last check shows the
    // original's requests are untouched.
    copy.RemoveCredentials();
    EXPECT_EQ(u"(none)", Get(copy, u"UID"));
    EXPECT_EQ(u"", Output(copy, true));
    EXPECT_EQ(orvel_wstring(u"{}"), copy.GetRequiredKeyList());
    EXPECT_EQ(orvel_wstring(u""), copy.GetMissingCredentials());
    EXPECT_EQ(u"PWD:PWD=?;*Mode:Mode={a,b};", Output(set, true));

    // Browse strings answer the requests: every required key, values among
    // the allowed ones, nothing the data store did not ask for.
    struct BrowseCase
    {
        const char16_t* m_input;
        bool m_isAccepted;
        std::u16string m_warning;
    };
    const BrowseCase cases[] = {
        {u"Mode=a", false, u""},             // the required PWD missing
        {u"PWD=p;Mode=c", false, u""},       // not an allowed value
        {u"PWD=p;Other=1", false, u"01S00"}, // not asked for
        {u"PWD=p;Mode=b", true, u""},
    };
    // The rows share one set, so the last one can only be accepted if the refused strings left PWD
    // and Mode still requested.
    for (const BrowseCase& row : cases)
    {
        SCOPED_TRACE(std::u16string(row.m_input).size());
        // State() must report this row's record, not one left by the row before.
        Conn().GetDiagnostics().Clear();
        EXPECT_EQ(row.m_isAccepted, set.ApplyBrowseRequest(Conn(), orvel_wstring(row.m_input)));
        EXPECT_EQ(row.m_warning, State());
    }
    EXPECT_EQ(u"b", Get(set, u"Mode"));
    // MODE and PWD are upper case because they came through the parser; Secret keeps the data
    // store's spelling.
    EXPECT_EQ(u"DRIVER={Test};MODE=b;PWD=p;Secret={x;y};UID=bob;", Output(set));
}

// A data store that asks again for a key it was given is an error naming it.
TEST_F(ConnectionSettingSetTest, ImproperResponseFailsTheConnection)
{
    // Requests Host without looking at the settings, so a string that already gives Host gets an
    // improper response.
    class AskingAgain : public DSI::Test::TestConnection
    {
    public:
        using TestConnection::TestConnection;
        void UpdateConnectionSettings(const DSI::DSIConnSettingsMap&,
                                      DSIConnSettingRequestMap& needed) override
        {
            Add(needed, u"Host", {Variant(u"?")}, ConnectionSettingRequest::REQUIRED);
        }
    };
    std::unique_ptr<Connection> connection(new Connection(
        *m_environment, Support::AutoPtr<DSI::IConnection>(new AskingAgain(Store().GetParentEnvironment())),
        Support::AutoPtr<Support::ICredentials>()));
    EXPECT_EQ(SQL_ERROR, connection->SQLDriverConnectW(nullptr, W(u"DRIVER={Test};Host=h"), SQL_NTS, nullptr,
                                                       0, nullptr, SQL_DRIVER_NOPROMPT));
    char16_t message[256] = {};
    connection->GetDiagnostics().SQLGetDiagRec(1, nullptr, nullptr, message, 256, nullptr);
    EXPECT_NE(std::u16string::npos, std::u16string(message).find(u"{[Host]}"));
}

} // namespace Test
} // namespace ODBC
} // namespace Orvel
