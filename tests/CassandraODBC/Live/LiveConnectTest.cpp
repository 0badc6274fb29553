// Connections to the real test nodes: plain, password, one-way and two-way
// TLS, the mutual-TLS node, the default keyspace, the logs.

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "DSI/IStatement.h"
#include "tests/CassandraODBC/Live/LiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::orvel_wstring;

namespace {

const char* const KEYSPACE = "orvel_cassandra1_connect";
// CQL folds an unquoted name to lower case, so this one has to be in double quotes in every
// statement that names it.
const char* const MIXED_KEYSPACE = "Orvel_Cassandra1_Mixed";

// Reads a connection property as UTF-8. The attribute is held here only until the return, so the
// text is copied out; a property without text gives an empty string, the same as an empty text.
std::string PropertyText(COConnection* connection, int32_t property)
{
    const Support::AutoPtr<Support::AttributeData> value = connection->GetProperty(property);
    const orvel_wstring* text = value->GetWStringValue();
    return (nullptr == text) ? std::string() : text->ToUtf8String();
}

bool Contains(const std::vector<orvel_wstring>& names, const char* name)
{
    return names.end() != std::find(names.begin(), names.end(), orvel_wstring::FromUtf8(name));
}

} // namespace

// Builds connection keys in layers: a node's address, then credentials, then TLS keys, joined with
// Plus. The helpers return new lists, so a test can change its own copy.
class LiveConnectTest : public LiveFixture
{
protected:
    LiveKeys Plain() { return NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"); }

    // The extra keys go behind the node's address and the credentials, so the last pair of the
    // argument is also the last of the result. The encrypted key test relies on that.
    LiveKeys Secure(const LiveKeys& more)
    {
        return Plus(Plus(NodeKeys("ORVEL_TEST_CASSANDRA_SECURE"),
                         {{"AuthMech", "1"},
                          {"UID", Variable("ORVEL_TEST_CASSANDRA_USER")},
                          {"PWD", Variable("ORVEL_TEST_CASSANDRA_PASSWORD")}}),
                    more);
    }

    // Names only the file that the node's certificate is checked against; the client shows no
    // certificate of its own.
    LiveKeys OneWayTls() { return {{"SSLMode", "1"}, {"SSLTrustedCertsPath", Certificate("ca.pem")}}; }

    // Adds a client certificate and its encrypted key to the trust file. Keep the key path next to
    // last and its password last: a test replaces or removes them by position.
    LiveKeys TwoWayTls()
    {
        return {{"SSLMode", "2"},
                {"SSLTrustedCertsPath", Certificate("ca.pem")},
                {"SSLUserCertsPath", Certificate("client.pem")},
                {"SSLUserKeyPath", Certificate("client-encrypted.key")},
                {"SSLUserKeyPWD", Variable("ORVEL_TEST_CLIENT_KEY_PASSWORD")}};
    }

    // Makes what the default keyspace tests connect to, and can run again over existing keyspaces.
    // A failed assertion leaves only this helper, and the calling test goes on.
    void CreateKeyspaces(CassandraClient* client)
    {
        const std::string replication =
            " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}";
        ASSERT_EQ("", Run(client, std::string("CREATE KEYSPACE IF NOT EXISTS ") + KEYSPACE + replication));
        ASSERT_EQ("", Run(client, std::string("CREATE KEYSPACE IF NOT EXISTS \"") + MIXED_KEYSPACE + "\"" +
                                      replication));
        // The table exists only in the mixed-case keyspace, so a SELECT that names it without a
        // keyspace shows whether that keyspace is in use.
        ASSERT_EQ("", Run(client, std::string("CREATE TABLE IF NOT EXISTS \"") + MIXED_KEYSPACE +
                                      "\".marker (k int PRIMARY KEY)"));
    }
};

TEST_F(LiveConnectTest, PlainNodeVersionKeyspacesAndProperties)
{
    Support::AutoPtr<COConnection> connection = Connect(Plain());
    CassandraClient* client = connection->GetClient();
    ASSERT_NE(nullptr, client);
    // The count covers the whole process, so exactly 1 holds only while no other connection is
    // open in it.
    EXPECT_EQ(1, CassandraClient::GetLiveClientCount());
    ASSERT_FALSE(client->GetServerVersion().empty());
    // The first element is the major version. The system_schema tables expected below exist from
    // Cassandra 3 on.
    EXPECT_GE(client->GetServerVersion()[0], 3);
    EXPECT_FALSE(client->GetCQLVersion().empty());
    EXPECT_EQ(u"system_schema", client->GetSystemKeyspace().ToStdWString());
    EXPECT_EQ(u"keyspaces", client->GetKeyspacesTable().ToStdWString());
    EXPECT_EQ(u"columns", client->GetColumnsTable().ToStdWString());
    EXPECT_EQ(u"table_name", client->GetTableNameColumn().ToStdWString());
    const std::vector<orvel_wstring> keyspaces = client->GetKeyspaces();
    EXPECT_TRUE(Contains(keyspaces, "system"));
    EXPECT_TRUE(Contains(keyspaces, "system_schema"));
    // The plain keys name no default keyspace, so none is current.
    EXPECT_TRUE(client->GetCurrentKeyspace().IsEmpty());
    EXPECT_FALSE(client->IsByteOrderedPartitioner());

    // The node's keys are read by position here and below: the first pair is the host, the second
    // the port.
    EXPECT_EQ(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN")[0].second,
              PropertyText(connection.Get(), CONN_PROPERTY_SERVER_NAME));
    EXPECT_EQ("Cassandra", PropertyText(connection.Get(), CONN_PROPERTY_DATABASE_NAME));
    const std::string release = client->GetReleaseVersion();
    EXPECT_EQ(release, PropertyText(connection.Get(), CONN_PROPERTY_DBMS_VER));
    EXPECT_EQ(client->GetServerVersion(), CassandraClient::SplitVersionString(release));
    // Without a UID the property answers a fixed text.
    EXPECT_EQ("User", PropertyText(connection.Get(), CONN_PROPERTY_USER_NAME));

    // Disconnecting destroys the client and also clears the settings, so connecting again below
    // needs the full settings passed in anew.
    connection->Disconnect();
    EXPECT_EQ(nullptr, connection->GetClient());
    EXPECT_EQ(0, CassandraClient::GetLiveClientCount());
    EXPECT_EQ("", connection->GetSettings().m_host);
    EXPECT_EQ(0, connection->GetSettings().m_port);
    // The connection can connect again.
    connection->Connect(ToSettings(Plain()));
    EXPECT_NE(nullptr, connection->GetClient());
}

TEST_F(LiveConnectTest, SettingsDumpAfterConnect)
{
    {
        // The keyspace has to exist before the connection under test names it as its default. The
        // block closes the setup connection first.
        Support::AutoPtr<COConnection> setup = Connect(Plain());
        CreateKeyspaces(setup->GetClient());
    }
    // Several values are chosen to show in the dump, such as 77 rows per page. The password is
    // there so that the search for it further down means something.
    Support::AutoPtr<COConnection> connection = Connect(
        Plus(Plain(), {{"DefaultKeyspace", KEYSPACE},
                       {"UID", "someone"},
                       {"PWD", "hidden-secret"},
                       {"TunableConsistency", "10"},
                       {"EnablePaging", "0"},
                       {"RowsPerPage", "77"},
                       {"WhitelistFilteringHosts", NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN")[0].second}}));
    const std::string log = ReadLog(connection->GetLog());
    const std::string host = NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN")[0].second;
    // The expected lines, in the order of the log. The closing newline pins the whole value: "Rows
    // Per Page: 77" followed by a newline does not match a line ending in 770.
    const std::vector<std::string> lines = {
        " loaded this 64-bit driver",
        "COConnection::Connect: ODBC VER: 3\n",
        "COConnection::Connect: Host: " + host + "\n",
        "COConnection::Connect: Port: " + NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN")[1].second + "\n",
        "COConnection::Connect: Cassandra version: " + connection->GetClient()->GetReleaseVersion() + "\n",
        std::string("COConnection::Connect: Keyspace: ") + KEYSPACE + "\n",
        "Default scale for decimal columns: 10\n",
        "Default string column length: 4000\n",
        "Binary column length: 4000\n",
        "CQL consistency: 10\n",
        "Serial consistency: 1\n",
        "Batch Type: 1\n",
        "Use SQL_WVARCHAR mode: disabled\n",
        "SSL Mode: 0\n",
        "Load Balancing Policy: 0\n",
        "SSL Identity Check: enabled\n",
        "Enable Paging: disabled\n",
        "Enable Token Aware: enabled\n",
        "Enable Latency Aware: disabled\n",
        "Enable Null Value Insertion: enabled\n",
        "Query Mode: 2\n",
        "Authentication Mechanism: 0\n",
        "Rows Per Page: 77\n",
        "Virtual Table Name Separator: _vt_\n",
        "Blacklist datacenter hosts: \n",
        "Blacklist filtering hosts: \n",
        "Whitelist datacenter hosts: \n",
        "Whitelist filtering hosts: " + host + "\n",
    };
    size_t position = 0;
    // Each search starts behind the previous match, so the lines must come in this order, though
    // others may stand between them. A 30-character line found at 120 moves the next search to
    // 150.
    for (const std::string& line : lines)
    {
        const size_t found = log.find(line, position);
        ASSERT_NE(std::string::npos, found) << line << "\n" << log;
        position = found + line.size();
    }
    // The library's path opens the dump.
    EXPECT_NE(std::string::npos, log.find("COConnection::Connect: /")) << log;
    // The password must not reach the log, even though the other settings are written there.
    EXPECT_EQ(std::string::npos, log.find("hidden-secret"));
    EXPECT_EQ(std::string::npos, log.find("Batch limit"));
    // The UID is reported as the user name even with authentication mechanism 0, where it is not
    // used to log in.
    EXPECT_EQ("someone", PropertyText(connection.Get(), CONN_PROPERTY_USER_NAME));
    EXPECT_NE(std::string::npos, log.find("COConnection::Connect: +++++ enter")) << "entry trace";
}

TEST_F(LiveConnectTest, SettingsDumpNeedsInformationLevel)
{
    // The new log level takes hold by starting the driver afresh: the settings are written first,
    // then the old driver and environment go, and a new environment comes from the newly
    // initialized driver.
    WriteSettings("LogLevel=3\nLogPath=" + m_dir.Path() + "/logs\n");
    ShutDownCompletely();
    m_environment.Reset();
    DSI::DSIDriverSingleton::Initialize(false);
    m_environment = DSI::DSIDriverSingleton::GetDriver()->CreateEnvironment();
    Support::AutoPtr<COConnection> connection = Connect(Plain());
    // The host line is part of the dump that the test before this one finds, so its absence stands
    // for the dump's.
    EXPECT_EQ(std::string::npos, ReadLog(connection->GetLog()).find("Host:"));
}

TEST_F(LiveConnectTest, DefaultKeyspaceIsApplied)
{
    {
        Support::AutoPtr<COConnection> setup = Connect(Plain());
        CreateKeyspaces(setup->GetClient());
    }
    // The name has capitals: it is sent quoted.
    Support::AutoPtr<COConnection> connection = Connect(Plus(Plain(), {{"DefaultKeyspace", MIXED_KEYSPACE}}));
    CassandraClient* client = connection->GetClient();
    // The current keyspace is the bare name; the quotes belong only to the statement sent.
    EXPECT_EQ(MIXED_KEYSPACE, client->GetCurrentKeyspace().ToUtf8String());
    // The table is named without a keyspace, so this succeeds only if the default one really is in
    // force.
    EXPECT_EQ("", Run(client, "SELECT k FROM marker"));
    // These are words of the warning written when a default keyspace is not found.
    EXPECT_EQ(std::string::npos, ReadLog(client->GetLog()).find("not valid"));

    // An empty keyspace sends no USE.
    Support::AutoPtr<COConnection> none = Connect(Plus(Plain(), {{"DefaultKeyspace", ""}}));
    // With no keyspace in use, Cassandra refuses a table name that does not say where the table
    // is.
    EXPECT_EQ("COStatementRefused", Run(none->GetClient(), "SELECT k FROM marker"));
}

TEST_F(LiveConnectTest, UnknownDefaultKeyspaceWarnsAndConnectsWithout)
{
    {
        Support::AutoPtr<COConnection> setup = Connect(Plain());
        CreateKeyspaces(setup->GetClient());
    }
    // Another case of an existing keyspace's name finds it, as an unquoted
    // keyspace name does in a statement: the only one equal ignoring case.
    const std::pair<const char*, const char*> found[] = {{"ORVEL_CASSANDRA1_CONNECT", "orvel_cassandra1_connect"},
                                                         {"orvel_cassandra1_mixed", MIXED_KEYSPACE}};
    // The first name would be found by lower-casing alone. The second is already in lower case and
    // still has to find the keyspace with capitals, so the comparison itself must ignore case.
    for (const auto& name : found)
    {
        Support::AutoPtr<COConnection> connection = Connect(Plus(Plain(), {{"DefaultKeyspace", name.first}}));
        // The current keyspace takes the spelling the node has, not the one in the key.
        EXPECT_EQ(name.second, connection->GetClient()->GetCurrentKeyspace().ToUtf8String()) << name.first;
    }
    for (const char* keyspace : {"orvel_cassandra1_absent"})
    {
        Support::AutoPtr<COConnection> connection = Connect(Plus(Plain(), {{"DefaultKeyspace", keyspace}}));
        CassandraClient* client = connection->GetClient();
        ASSERT_NE(nullptr, client);
        // The unknown name is dropped and the connection stays usable, with no keyspace set.
        EXPECT_TRUE(client->GetCurrentKeyspace().IsNull()) << keyspace;
        const std::string log = ReadLog(client->GetLog());
        EXPECT_NE(std::string::npos,
                  log.find(std::string("CassandraClient::Connect: The Keyspace ") + keyspace +
                           " was not valid. Reverting to not specifying a keyspace."))
            << log;
        // The client log is a connection log of its own.
        EXPECT_NE(LogFileName(client->GetLog()), LogFileName(connection->GetLog()));
    }
}

TEST_F(LiveConnectTest, RefusalsCarryCassandrasCodeAndMessage)
{
    Support::AutoPtr<COConnection> connection = Connect(Plain());
    CassandraClient* client = connection->GetClient();
    CQLQueryContext context(client->GetSession());
    // A holder that RaisedKey fills with the exception caught; the second refusal below overwrites
    // the first.
    Support::ErrorException raised(orvel_wstring(u""));
    EXPECT_EQ("COStatementRefused",
              RaisedKey([&]() { client->ExecuteText("SELEC nothing", context); }, &raised));
    EXPECT_EQ(Support::DIAG_42000, raised.GetDiagState());
    // Cassandra's own protocol code for a syntax error is passed on as the native error, next to
    // the SQLSTATE 42000 that ODBC applications look at.
    EXPECT_EQ(0x2000, raised.GetNativeErrorCode());
    ASSERT_EQ(1u, raised.GetMessageParameters().size());
    // The server's message is the only parameter, and it quotes the misspelt word.
    EXPECT_NE(std::string::npos, raised.GetMessageParameters()[0].ToUtf8String().find("SELEC"));
    // A refused statement leaves no result in the context.
    EXPECT_TRUE(context.m_result.IsNull());
    // A keyspace Cassandra does not have is an invalid schema name.
    EXPECT_EQ("COPrepareRefused",
              RaisedKey([&]() { client->PrepareText("SELECT * FROM no_such.table_x", context); }, &raised));
    // Preparing has an error key of its own, and the SQLSTATE follows the cause: 3F000 here, not
    // the 42000 of the syntax error.
    EXPECT_EQ(Support::DIAG_3F000, raised.GetDiagState());
}

TEST_F(LiveConnectTest, PasswordOnTheSecureNode)
{
    Support::AutoPtr<COConnection> connection = Connect(Secure({}));
    EXPECT_EQ(Variable("ORVEL_TEST_CASSANDRA_USER"), PropertyText(connection.Get(), CONN_PROPERTY_USER_NAME));

    // The node is reached but the login refused, so the state is 28000 and not the 08001 of a
    // failed connection.
    const std::string wrong = ConnectFailure(Plus(
        NodeKeys("ORVEL_TEST_CASSANDRA_SECURE"),
        {{"AuthMech", "1"}, {"UID", Variable("ORVEL_TEST_CASSANDRA_USER")}, {"PWD", "not-the-password"}}),
        Support::DIAG_28000);
    EXPECT_NE(std::string::npos, wrong.find("password")) << wrong;
    // Without authentication the node refuses the connection too; credentials
    // given without AuthMech=1 are not sent, and the refusal says so.
    ConnectFailure(NodeKeys("ORVEL_TEST_CASSANDRA_SECURE"), Support::DIAG_28000);
    ConnectFailure(Plus(NodeKeys("ORVEL_TEST_CASSANDRA_SECURE"),
                        {{"UID", Variable("ORVEL_TEST_CASSANDRA_USER")}, {"PWD", Variable("ORVEL_TEST_CASSANDRA_PASSWORD")}}),
                   Support::DIAG_28000, "COCredentialsNotSent");
    // Only the first connection still counts: each of the three refused attempts must have given
    // up its client.
    EXPECT_EQ(1, CassandraClient::GetLiveClientCount());
}

TEST_F(LiveConnectTest, OneWayTlsOnTheSecureNode)
{
    // The secure node passes with the identity check on as well as off, so its certificate fits
    // the host name used.
    for (const char* identityCheck : {"1", "0"})
    {
        Support::AutoPtr<COConnection> connection =
            Connect(Secure(Plus(OneWayTls(), {{"UseSslIdentityCheck", identityCheck}})));
        EXPECT_EQ(1, connection->GetSettings().m_sslMode);
    }
    // A trust store that does not hold the node's issuer fails the handshake,
    // also without the identity check: the certificate is always verified.
    const std::string other = m_dir / "other-ca.pem";
    // A readable certificate that did not issue the node's, copied under another name to serve as
    // the trust file.
    Support::Test::TestDirectory::WriteFile(
        other, Support::Test::TestDirectory::ReadFile(Certificate("wrong-host.pem")));
    const std::string untrusted =
        ConnectFailure(Secure({{"SSLMode", "1"}, {"SSLTrustedCertsPath", other}, {"UseSslIdentityCheck", "0"}}),
                       Support::DIAG_08001, "COCertificateNotTrustedByFile");
    // The refused certificate is named.
    EXPECT_NE(std::string::npos, untrusted.find("Orvel Test CA")) << untrusted;
    // Without a trust file the system's store is used, which does not know the test issuer; the
    // error key tells the two cases apart.
    ConnectFailure(Secure({{"SSLMode", "1"}}), Support::DIAG_08001, "COCertificateNotTrustedBySystem");
}

TEST_F(LiveConnectTest, TwoWayTlsWithAnEncryptedKey)
{
    Support::AutoPtr<COConnection> connection =
        Connect(Secure(Plus(TwoWayTls(), {{"UseSslIdentityCheck", "1"}})));
    EXPECT_EQ(2, connection->GetSettings().m_sslMode);
    // A key without a password is passed without one.
    LiveKeys plainKey = Secure(TwoWayTls());
    // Removes the password, which leaves the key path as the last pair; the next line points it at
    // the unencrypted key.
    plainKey.pop_back();
    plainKey.back().second = Certificate("client.key");
    Connect(plainKey);
    // The key cannot be read without its password: the failure names the key file.
    LiveKeys wrongPassword = Secure(TwoWayTls());
    // Only the password changes, so the failure can come from nothing but the key.
    wrongPassword.back().second = "wrong";
    EXPECT_FALSE(ConnectFailure(wrongPassword, Support::DIAG_08001, "COSslKeyUnusable").empty());
}

TEST_F(LiveConnectTest, MutualTlsNode)
{
    // The node's certificate names another host: it connects with the
    // certificate verified and the identity check off.
    Support::AutoPtr<COConnection> connection = Connect(
        Plus(NodeKeys("ORVEL_TEST_CASSANDRA_MTLS"), Plus(TwoWayTls(), {{"UseSslIdentityCheck", "0"}})));
    // A query shows that the session works, beyond the handshake.
    EXPECT_EQ("", Run(connection->GetClient(), "SELECT release_version FROM system.local"));
    ConnectFailure(Plus(NodeKeys("ORVEL_TEST_CASSANDRA_MTLS"), Plus(TwoWayTls(), {{"UseSslIdentityCheck", "1"}})),
                   Support::DIAG_08001, "COCertificateNameMismatch");
    // The host name is checked unless the key turns the check off.
    const std::string unchecked = ConnectFailure(Plus(NodeKeys("ORVEL_TEST_CASSANDRA_MTLS"), TwoWayTls()),
                                                 Support::DIAG_08001, "COCertificateNameMismatch");
    EXPECT_NE(std::string::npos, unchecked.find("mismatch")) << unchecked;
    // Without a client certificate the node refuses.
    ConnectFailure(Plus(NodeKeys("ORVEL_TEST_CASSANDRA_MTLS"), Plus(OneWayTls(), {{"UseSslIdentityCheck", "0"}})),
                   Support::DIAG_08001);
}

// Connections made at the same moment each count once among the live clients
// and each get logs of their own.
TEST_F(LiveConnectTest, ConcurrentConnectsKeepCountsAndLogsApart)
{
    // Read once before the threads start; they share the list and only read it.
    const LiveKeys keys = Plain();
    std::mutex lock;
    std::set<std::string> logNames;
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < 4; ++i)
    {
        // The threads capture the test's locals by reference, so all of them are joined before
        // those go out of scope.
        threads.emplace_back([&]() {
            Support::AutoPtr<COConnection> connection = Connect(keys);
            // A thread that gets no client adds no names, and the count of 8 at the end then
            // fails.
            if (nullptr == connection->GetClient())
            {
                return;
            }
            // The thread's own client is certain to be counted, while the others may be connecting
            // or already gone, so only a lower bound holds.
            EXPECT_GE(CassandraClient::GetLiveClientCount(), 1);
            // Guards the set of names. It is held to the end of the thread's work, so the
            // disconnects also run one at a time.
            std::lock_guard<std::mutex> guard(lock);
            logNames.insert(LogFileName(connection->GetLog()));
            // Read before Disconnect, after which the connection has no client.
            logNames.insert(LogFileName(connection->GetClient()->GetLog()));
            connection->Disconnect();
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Four threads with a connection log and a client log each make 8 names; two logs sharing a
    // file would leave fewer in the set.
    EXPECT_EQ(8u, logNames.size());
    // Exact again, because every thread has finished and closed its connection.
    EXPECT_EQ(0, CassandraClient::GetLiveClientCount());
}

TEST_F(LiveConnectTest, NoNodeAtTheContactPoint)
{
    // Nothing listens on this port of the plain node's address.
    const std::string refused =
        ConnectFailure({{"Host", NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN")[0].second}, {"Port", "1"}},
                       Support::DIAG_08001);
    // The message names the port that was tried.
    EXPECT_NE(std::string::npos, refused.find("port 1")) << refused;
    // The failed attempt leaves no client behind in the count.
    EXPECT_EQ(0, CassandraClient::GetLiveClientCount());
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
