// The driver library through unixODBC's Driver Manager against the real test
// nodes: connects with and without a data source, with a password, one-way
// and two-way TLS, the mutual-TLS node, the login time-out, the default
// keyspace and the logs. A test fails, never passes, when its node is absent
// or its ORVEL_TEST_* variable is unset (scripts/cassandra env).

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CQLClient/src/protocol/ByteWriter.h"
#include "tests/CQLClient/src/net/ScriptedServer.h"
#include "tests/ODBC/EndToEnd/DriverManagerHelpers.h"
#include "tests/Support/TestDirectory.h"
#include "tests/TestPaths/TestPaths.h"

namespace {

using Orvel::ODBC::Test::AllocateEnvironmentAndConnection;
using Orvel::ODBC::Test::Diagnostics;
using Orvel::Support::Test::TestDirectory;

constexpr const char* DRIVER_NAME = "OrvelCassandra";
constexpr const char* SECURE_DSN = "OrvelCassandraSecure";

std::string Variable(const char* name)
{
    const char* value = getenv(name);
    return (nullptr == value) ? std::string() : std::string(value);
}

// Host and port of a node variable ("host:port").
void SplitEndpoint(const std::string& endpoint, std::string& host, std::string& port)
{
    const size_t colon = endpoint.rfind(':');
    host = endpoint.substr(0, colon);
    port = (std::string::npos == colon) ? std::string("9042") : endpoint.substr(colon + 1);
}

std::string NodeKeys(const char* variable)
{
    const std::string endpoint = Variable(variable);
    EXPECT_FALSE(endpoint.empty()) << variable << " is not set";
    std::string host;
    std::string port;
    SplitEndpoint(endpoint, host, port);
    return "Host=" + host + ";Port=" + port + ";";
}

std::string Certificate(const char* file)
{
    const std::string directory = Variable("ORVEL_TEST_CERTS");
    EXPECT_FALSE(directory.empty()) << "ORVEL_TEST_CERTS is not set";
    return directory + "/" + file;
}

std::string Credentials(const std::string& password)
{
    return "AuthMech=1;UID=" + Variable("ORVEL_TEST_CASSANDRA_USER") + ";PWD=" + password + ";";
}

std::string SecureKeys()
{
    return NodeKeys("ORVEL_TEST_CASSANDRA_SECURE") + Credentials(Variable("ORVEL_TEST_CASSANDRA_PASSWORD"));
}

// The first diagnostic record's native error, 0 without one.
SQLINTEGER FirstNativeError(SQLSMALLINT handleType, SQLHANDLE handle)
{
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof(message), &length);
    return native;
}

// The client library's error is given in words: no number in the text.
void ExpectNoLibraryErrorNumber(const std::string& text)
{
    EXPECT_FALSE(std::regex_search(text, std::regex("error -?[0-9]"))) << text;
}

std::string OneWayTls()
{
    return "SSLMode=1;SSLTrustedCertsPath=" + Certificate("ca.pem") + ";";
}

std::string TwoWayTls(const std::string& keyFile, const std::string& keyPassword)
{
    return "SSLMode=2;SSLTrustedCertsPath=" + Certificate("ca.pem") +
           ";SSLUserCertsPath=" + Certificate("client.pem") +
           ";SSLUserKeyPath=" + Certificate(keyFile.c_str()) + ";SSLUserKeyPWD=" + keyPassword + ";";
}

// The private registration and the driver's own settings for the whole
// program: unixODBC reads its files once, and the driver reads its settings
// (trace logs into a folder of the test's) from $HOME.
class DriverManagerRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        s_directory.reset(new TestDirectory());
        TestDirectory::WriteFile(*s_directory / "odbcinst.ini",
                                 std::string("[") + DRIVER_NAME +
                                     "]\nDriver = " + Orvel::Test::CassandraDriverPath() + "\nThreading = 0\n");
        std::string dataSource = std::string("[") + SECURE_DSN + "]\nDriver = " + DRIVER_NAME + "\n";
        const std::string keys = SecureKeys();
        for (size_t start = 0; start < keys.size();)
        {
            const size_t end = keys.find(';', start);
            dataSource += keys.substr(start, end - start) + "\n";
            start = end + 1;
        }
        TestDirectory::WriteFile(*s_directory / "odbc.ini", dataSource);
        mkdir((*s_directory / "home").c_str(), 0777);
        mkdir(LogDirectory().c_str(), 0777);
        TestDirectory::WriteFile(*s_directory / "home/.orvel.cassandraodbc.ini",
                                 "[Driver]\nLogLevel=6\nLogPath=" + LogDirectory() + "\n");
        setenv("HOME", (*s_directory / "home").c_str(), 1);
        setenv("ODBCSYSINI", s_directory->Path().c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        setenv("ODBCINI", (*s_directory / "odbc.ini").c_str(), 1);
    }

    void TearDown() override { s_directory.reset(); }

    static std::string LogDirectory() { return *s_directory / "logs"; }

    // The text of every log file written so far.
    static std::string ReadLogs()
    {
        std::string text;
        DIR* directory = opendir(LogDirectory().c_str());
        if (nullptr == directory)
        {
            return text;
        }
        while (dirent* entry = readdir(directory))
        {
            const std::string name(entry->d_name);
            if ((name.size() > 4) && (0 == name.compare(name.size() - 4, 4, ".log")))
            {
                text += TestDirectory::ReadFile(LogDirectory() + "/" + name);
            }
        }
        closedir(directory);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

private:
    static std::unique_ptr<TestDirectory> s_directory;
};

std::unique_ptr<TestDirectory> DriverManagerRegistration::s_directory;

const ::testing::Environment* const s_registration =
    ::testing::AddGlobalTestEnvironment(new DriverManagerRegistration);

class DriverManagerConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AllocateEnvironmentAndConnection(m_environment, m_connection));
        // A node that is up answers well within this.
        SetLoginTimeout(20);
    }

    void TearDown() override
    {
        if (m_isConnected)
        {
            SQLDisconnect(m_connection);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }

    void SetLoginTimeout(SQLUINTEGER seconds)
    {
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetConnectAttr(m_connection, SQL_ATTR_LOGIN_TIMEOUT,
                                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0));
    }

    // SQLDriverConnect (SQL_DRIVER_NOPROMPT), ANSI or wide; the output
    // connection string comes back narrow.
    SQLRETURN DriverConnect(const std::string& input, bool isWide = false)
    {
        SQLRETURN result = SQL_ERROR;
        m_output.clear();
        if (isWide)
        {
            std::u16string text(input.begin(), input.end());
            SQLWCHAR out[1024] = {};
            SQLSMALLINT length = 0;
            result = SQLDriverConnectW(m_connection, nullptr, reinterpret_cast<SQLWCHAR*>(&text[0]), SQL_NTS,
                                       out, 1024, &length, SQL_DRIVER_NOPROMPT);
            for (size_t i = 0; (i < 1024) && (0 != out[i]); ++i)
            {
                m_output.push_back(static_cast<char>(out[i]));
            }
        }
        else
        {
            SQLCHAR out[1024] = {};
            SQLSMALLINT length = 0;
            result = SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)input.c_str(), SQL_NTS, out,
                                      sizeof(out), &length, SQL_DRIVER_NOPROMPT);
            m_output = reinterpret_cast<char*>(out);
        }
        m_isConnected = SQL_SUCCEEDED(result);
        return result;
    }

    void ExpectConnects(const std::string& input, bool isWide = false)
    {
        EXPECT_TRUE(SQL_SUCCEEDED(DriverConnect(input, isWide))) << input << "\n" << ConnectionDiagnostics();
        if (m_isConnected)
        {
            // The server's version is the DBMS version.
            const std::string version = InfoText(SQL_DBMS_VER);
            EXPECT_FALSE(version.empty());
            EXPECT_TRUE(isdigit(static_cast<unsigned char>(version[0]))) << version;
        }
    }

    // Connects must fail with the driver's connect error, of the state
    // (08001; 28000 for refused credentials), whose message carries the
    // cause; answers the diagnostics.
    std::string ExpectConnectFailure(const std::string& input, const std::string& state = "08001")
    {
        EXPECT_EQ(SQL_ERROR, DriverConnect(input)) << input;
        const std::string text = ConnectionDiagnostics();
        EXPECT_EQ(0u, text.find(state + ":")) << text;
        EXPECT_NE(std::string::npos, text.find("Cannot connect to the Cassandra cluster")) << text;
        return text;
    }

    void Disconnect()
    {
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection)) << ConnectionDiagnostics();
        m_isConnected = false;
    }

    std::string InfoText(SQLUSMALLINT infoType)
    {
        SQLCHAR value[256] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, infoType, value, sizeof(value), &length))
            << ConnectionDiagnostics();
        return reinterpret_cast<char*>(value);
    }

    std::string ConnectionDiagnostics() { return Diagnostics(SQL_HANDLE_DBC, m_connection); }

    SQLHENV m_environment = SQL_NULL_HANDLE;
    SQLHDBC m_connection = SQL_NULL_HANDLE;
    bool m_isConnected = false;
    std::string m_output;
};

TEST_F(DriverManagerConnectTest, ConnectsWithAndWithoutADataSource)
{
    const std::string keys = SecureKeys();
    // Without a data source, on both roads; the output names the driver and
    // the keys given.
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        ExpectConnects(std::string("DRIVER={") + DRIVER_NAME + "};" + keys, isWide);
        EXPECT_EQ(0u, m_output.find(std::string("DRIVER={") + DRIVER_NAME + "};")) << m_output;
        EXPECT_NE(std::string::npos, m_output.find("HOST=")) << m_output;
        EXPECT_EQ(Variable("ORVEL_TEST_CASSANDRA_USER"), InfoText(SQL_USER_NAME));
        Disconnect();
    }

    // With the data source of the private odbc.ini: SQLDriverConnect and
    // SQLConnect.
    ExpectConnects(std::string("DSN=") + SECURE_DSN);
    EXPECT_EQ(std::string("DSN=") + SECURE_DSN + ";", m_output);
    EXPECT_EQ(SECURE_DSN, InfoText(SQL_DATA_SOURCE_NAME));
    std::string host;
    std::string port;
    SplitEndpoint(Variable("ORVEL_TEST_CASSANDRA_SECURE"), host, port);
    EXPECT_EQ(host, InfoText(SQL_SERVER_NAME));
    Disconnect();

    const SQLRETURN result = SQLConnect(m_connection, (SQLCHAR*)SECURE_DSN, SQL_NTS, nullptr, 0, nullptr, 0);
    EXPECT_TRUE(SQL_SUCCEEDED(result)) << ConnectionDiagnostics();
    m_isConnected = SQL_SUCCEEDED(result);
    if (m_isConnected)
    {
        Disconnect();
    }
}

TEST_F(DriverManagerConnectTest, PasswordOnTheSecureNode)
{
    const std::string driver = std::string("DRIVER={") + DRIVER_NAME + "};";
    const std::string node = NodeKeys("ORVEL_TEST_CASSANDRA_SECURE");
    ExpectConnects(driver + SecureKeys());
    Disconnect();

    // A wrong password: the server's refusal, as the driver's connect error.
    const std::string wrong = ExpectConnectFailure(driver + node + Credentials("not-the-password"), "28000");
    EXPECT_NE(std::string::npos, wrong.find("password")) << wrong;
    EXPECT_EQ(std::string::npos, wrong.find("not-the-password")) << wrong;
    // No authentication at all: the node refuses too.
    ExpectConnectFailure(driver + node, "28000");

    // Password authentication without the password: the missing key is
    // named, first as missing credentials.
    EXPECT_EQ(SQL_ERROR, DriverConnect(driver + node + "AuthMech=1;UID=cassandra"));
    const std::string missing = ConnectionDiagnostics();
    EXPECT_EQ(0u, missing.find("28000:")) << missing;
    EXPECT_NE(std::string::npos, missing.find("\n08001:")) << missing;
    EXPECT_NE(std::string::npos, missing.find("PWD")) << missing;
}

TEST_F(DriverManagerConnectTest, OneWayTlsOnTheSecureNode)
{
    const std::string driver = std::string("DRIVER={") + DRIVER_NAME + "};";
    for (const char* identityCheck : {"1", "0"})
    {
        SCOPED_TRACE(identityCheck);
        ExpectConnects(driver + SecureKeys() + OneWayTls() + "UseSslIdentityCheck=" + identityCheck);
        Disconnect();
    }
}

TEST_F(DriverManagerConnectTest, OneWayTlsWithoutATrustedCertificatePathUsesTheSystemStore)
{
    const std::string driver = std::string("DRIVER={") + DRIVER_NAME + "};";
    // The system store, moved to the test CA the way OpenSSL's own users move it.
    ASSERT_EQ(0, setenv("SSL_CERT_FILE", Certificate("ca.pem").c_str(), 1));
    ExpectConnects(driver + SecureKeys() + "SSLMode=1;UseSslIdentityCheck=1");
    Disconnect();
    // The system's own store does not hold the test CA: the node's certificate is not trusted.
    ASSERT_EQ(0, unsetenv("SSL_CERT_FILE"));
    // The refusal says where the trust was looked up and which key names another.
    const std::string untrusted = ExpectConnectFailure(driver + SecureKeys() + "SSLMode=1", "08001");
    EXPECT_NE(std::string::npos, untrusted.find("system's certificate store")) << untrusted;
    EXPECT_NE(std::string::npos, untrusted.find("SSLTrustedCertsPath is not set")) << untrusted;
    EXPECT_EQ(std::string::npos, untrusted.find("couldn't open")) << untrusted;
}

TEST_F(DriverManagerConnectTest, TwoWayTlsWithAnEncryptedKey)
{
    const std::string driver = std::string("DRIVER={") + DRIVER_NAME + "};";
    const std::string keyPassword = Variable("ORVEL_TEST_CLIENT_KEY_PASSWORD");
    EXPECT_FALSE(keyPassword.empty()) << "ORVEL_TEST_CLIENT_KEY_PASSWORD is not set";
    ExpectConnects(driver + SecureKeys() + TwoWayTls("client-encrypted.key", keyPassword) +
                   "UseSslIdentityCheck=1");
    Disconnect();
    // The key cannot be read with another password: the cause in words, the
    // driver's own native error.
    const std::string wrong = ExpectConnectFailure(driver + SecureKeys() + TwoWayTls("client-encrypted.key", "wrong"));
    EXPECT_NE(std::string::npos, wrong.find("client-encrypted.key")) << wrong;
    ExpectNoLibraryErrorNumber(wrong);
    EXPECT_EQ(101152, FirstNativeError(SQL_HANDLE_DBC, m_connection));
}

TEST_F(DriverManagerConnectTest, MutualTlsNode)
{
    const std::string driver = std::string("DRIVER={") + DRIVER_NAME + "};";
    const std::string node = NodeKeys("ORVEL_TEST_CASSANDRA_MTLS");
    const std::string keyPassword = Variable("ORVEL_TEST_CLIENT_KEY_PASSWORD");
    // The node's certificate names another host: verified, without the
    // host-name check.
    ExpectConnects(driver + node + TwoWayTls("client-encrypted.key", keyPassword) + "UseSslIdentityCheck=0");
    Disconnect();
    ExpectConnectFailure(driver + node + TwoWayTls("client-encrypted.key", keyPassword) + "UseSslIdentityCheck=1",
                         "08001");
    // Without a client certificate the node refuses.
    ExpectConnectFailure(driver + node + OneWayTls() + "UseSslIdentityCheck=0", "08001");
}

// A TLS set-up that cannot work names what to change: the file that cannot
// be read with the key that gives it, and a node that does not answer TLS
// in words rather than the TLS library's code; each is a failed connect
// (08001).
TEST_F(DriverManagerConnectTest, TlsFailuresNameTheFileOrTheCause)
{
    const std::string driver = std::string("DRIVER={") + DRIVER_NAME + "};";
    const std::string secure = driver + SecureKeys();
    const std::string keyPassword = Variable("ORVEL_TEST_CLIENT_KEY_PASSWORD");
    const std::string trusted = "SSLTrustedCertsPath=" + Certificate("ca.pem") + ";";
    const struct
    {
        std::string m_input;
        std::vector<std::string> m_named;
        const char* m_state;
    } cases[] = {
        {secure + "SSLMode=1;SSLTrustedCertsPath=/nonexistent/ca.pem",
         {"SSLTrustedCertsPath", "'/nonexistent/ca.pem'", "No such file"},
         "08001"},
        {secure + "SSLMode=2;" + trusted + "SSLUserCertsPath=/nonexistent/client.pem;SSLUserKeyPath=" +
             Certificate("client-encrypted.key") + ";SSLUserKeyPWD=" + keyPassword,
         {"SSLUserCertsPath", "'/nonexistent/client.pem'", "No such file"},
         "08001"},
        {secure + "SSLMode=2;" + trusted + "SSLUserCertsPath=" + Certificate("client.pem") +
             ";SSLUserKeyPath=/nonexistent/client.key;SSLUserKeyPWD=" + keyPassword,
         {"SSLUserKeyPath", "'/nonexistent/client.key'", "No such file"},
         "08001"},
        // The plain node takes no TLS: no session, a failed connect.
        {driver + NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN") + "SSLMode=1;" + trusted, {"does not answer in TLS"},
         "08001"},
    };
    for (const auto& c : cases)
    {
        const std::string text = ExpectConnectFailure(c.m_input, c.m_state);
        for (const std::string& named : c.m_named)
        {
            EXPECT_NE(std::string::npos, text.find(named)) << c.m_input << "\n" << text;
        }
        EXPECT_EQ(std::string::npos, text.find("error:")) << text;
    }
}

// A listener that takes connections and never answers: the login time-out
// ends the attempt with HYT00, without hanging.
TEST_F(DriverManagerConnectTest, NoAnswerWithinTheLoginTimeout)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_LE(0, listener);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), size));
    ASSERT_EQ(0, listen(listener, 16));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size));
    const std::string port = std::to_string(ntohs(address.sin_port));

    SetLoginTimeout(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SQL_ERROR, DriverConnect(std::string("DRIVER={") + DRIVER_NAME + "};Host=127.0.0.1;Port=" + port));
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::string text = ConnectionDiagnostics();
    EXPECT_EQ(0u, text.find("HYT00:")) << text;
    EXPECT_NE(std::string::npos, text.find("login time-out of 2 seconds")) << text;
    EXPECT_LE(std::chrono::milliseconds(1900), waited);
    EXPECT_GE(std::chrono::seconds(5), waited);
    close(listener);
    EXPECT_EQ(SQL_ERROR, SQLDisconnect(m_connection));
}

// DefaultKeyspace reaches the session: the settings dump names it and the
// client does not fall back; an unknown keyspace falls back with a warning.
// The driver answers no ODBC attribute with the keyspace (its current
// catalog is the database's name), so the logs are what shows it.
TEST_F(DriverManagerConnectTest, DefaultKeyspaceAndTheLogs)
{
    const std::string driver = std::string("DRIVER={") + DRIVER_NAME + "};";
    ExpectConnects(driver + SecureKeys() + "DefaultKeyspace=system_auth;TunableConsistency=6");
    SQLCHAR catalog[64] = {};
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS,
              SQLGetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof(catalog), &length))
        << ConnectionDiagnostics();
    EXPECT_STREQ("Cassandra", reinterpret_cast<char*>(catalog));
    Disconnect();

    const std::string log = DriverManagerRegistration::ReadLogs();
    std::string host;
    std::string port;
    SplitEndpoint(Variable("ORVEL_TEST_CASSANDRA_SECURE"), host, port);
    for (const std::string& line :
         {std::string(" loaded this 64-bit driver"), "COConnection::Connect: Host: " + host + "\n",
          "COConnection::Connect: Port: " + port + "\n",
          std::string("COConnection::Connect: Keyspace: system_auth\n"), std::string("CQL consistency: 6\n"),
          std::string("Authentication Mechanism: 1\n"), std::string("SSL Mode: 0\n")})
    {
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    }
    EXPECT_NE(std::string::npos, log.find(Orvel::Test::CassandraDriverPath()))
        << "the library's path opens the dump";
    EXPECT_EQ(std::string::npos, log.find("system_auth was not valid"));
    EXPECT_EQ(std::string::npos, log.find("PWD=" + Variable("ORVEL_TEST_CASSANDRA_PASSWORD") + ";"));

    // The application is told as well.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, DriverConnect(driver + SecureKeys() + "DefaultKeyspace=orvel_no_such_keyspace"));
    EXPECT_NE(std::string::npos, ConnectionDiagnostics().find("01000:")) << ConnectionDiagnostics();
    Disconnect();
    EXPECT_NE(std::string::npos, DriverManagerRegistration::ReadLogs().find(
                                     "The Keyspace orvel_no_such_keyspace was not valid. Reverting to not "
                                     "specifying a keyspace."));
}

// Through the Driver Manager against a node that answers some requests and
// leaves others unanswered: the query time-out (HYT00) and a cancel from
// another thread (HY008) end the wait and the statement goes on; once the
// node is gone the connection is dead and requests fail with 08S01; freeing
// and disconnecting do not wait.
TEST_F(DriverManagerConnectTest, QueryTimeoutCancelAndALostNode)
{
    using Orvel::CQLClient::ScriptedServer;
    using Clock = std::chrono::steady_clock;
    auto node = std::make_unique<ScriptedServer>([](const ScriptedServer::Frame& request) {
        if ("no answer" == request.query)
        {
            return ScriptedServer::Action{{}, false, true};
        }
        return ScriptedServer::Action{ScriptedServer::voidResult(request), false, false};
    });
    SetLoginTimeout(5);
    ExpectConnects(std::string("DRIVER={") + DRIVER_NAME + "};Host=127.0.0.1;Port=" + std::to_string(node->port()) +
                   ";QueryMode=1");
    ASSERT_TRUE(m_isConnected);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
    const auto state = [&statement] { return Diagnostics(SQL_HANDLE_STMT, statement); };

    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0));
    Clock::time_point start = Clock::now();
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(statement, (SQLCHAR*)"no answer", SQL_NTS));
    Clock::duration waited = Clock::now() - start;
    EXPECT_EQ(0u, state().find("HYT00:")) << state();
    EXPECT_LE(std::chrono::milliseconds(900), waited);
    EXPECT_GE(std::chrono::seconds(4), waited);
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(statement, (SQLCHAR*)"fine", SQL_NTS)) << state();
    SQLFreeStmt(statement, SQL_CLOSE);

    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(0), 0));
    std::thread canceler([statement] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SQLCancel(statement);
    });
    start = Clock::now();
    const SQLRETURN canceled = SQLExecDirect(statement, (SQLCHAR*)"no answer", SQL_NTS);
    waited = Clock::now() - start;
    canceler.join();
    EXPECT_EQ(SQL_ERROR, canceled);
    EXPECT_EQ(0u, state().find("HY008:")) << state();
    EXPECT_GE(std::chrono::milliseconds(1500), waited);

    SQLUINTEGER dead = 99;
    EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttr(m_connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_CD_FALSE), dead);
    node.reset();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while ((SQL_CD_TRUE != dead) && (Clock::now() < deadline))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SQLGetConnectAttr(m_connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    }
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_CD_TRUE), dead);
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(statement, (SQLCHAR*)"fine", SQL_NTS));
    EXPECT_EQ(0u, state().find("08S01:")) << state();
    ExpectNoLibraryErrorNumber(state());
    EXPECT_EQ(101001, FirstNativeError(SQL_HANDLE_STMT, statement));

    start = Clock::now();
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    Disconnect();
    EXPECT_GE(std::chrono::seconds(2), Clock::now() - start);
}

// Two scripted nodes holding keyspaces of replication 2, each with a table
// whose value column is a frozen list; the second node stops answering (as
// a paused node) once a write reaches it. A fresh QueryMode 1 connection's
// first INSERT of a list literal, idempotent (a frozen list is one cell),
// moves to the other node within about RequestTimeout, into a table of the
// connection's keyspace or of another one, however little schema the
// connection read before: the write is judged from the table's columns,
// not taken for a list append.
TEST_F(DriverManagerConnectTest, AFreshConnectionsListValueWriteLeavesAStalledNode)
{
    using Orvel::CQLClient::ScriptedServer;
    using Clock = std::chrono::steady_clock;
    const std::vector<std::string> keyspaces = {"stall_ks", "other_ks"};
    // USE is answered with the keyspace set, as a node does.
    auto answer = [](const ScriptedServer::Frame& request) {
        if (0 == request.query.rfind("USE ", 0))
        {
            std::vector<uint8_t> body;
            Orvel::CQLClient::ByteWriter writer(body);
            writer.writeInt(3);
            writer.writeString("stall_ks");
            return ScriptedServer::Action{ScriptedServer::frame(request, 0x08, body), false, false};
        }
        return ScriptedServer::Action{ScriptedServer::voidResult(request), false, false};
    };
    // The tables of the keyspaces a schema read names.
    auto schema = [keyspaces](const ScriptedServer::Frame& request) {
        const bool isTables = std::string::npos != request.query.find("FROM system_schema.tables");
        const bool isColumns = std::string::npos != request.query.find("FROM system_schema.columns");
        std::vector<std::vector<std::string>> rows;
        for (const std::string& keyspace : keyspaces)
        {
            if (std::string::npos == request.query.find("'" + keyspace + "'"))
            {
                continue;
            }
            if (isTables)
            {
                rows.push_back({keyspace, "fl"});
            }
            else
            {
                rows.push_back({keyspace, "fl", "k", "partition_key", "int"});
                rows.push_back({keyspace, "fl", "v", "regular", "frozen<list<int>>"});
            }
        }
        if (isTables)
        {
            return ScriptedServer::Action{
                ScriptedServer::textRows(request, {"keyspace_name", "table_name"}, rows), false};
        }
        if (isColumns)
        {
            return ScriptedServer::Action{
                ScriptedServer::textRows(request, {"keyspace_name", "table_name", "column_name", "kind", "type"},
                                         rows),
                false};
        }
        return ScriptedServer::Action{};
    };
    for (const std::string table : {"fl", "other_ks.fl"})
    {
        std::atomic<int> writesSeen{0};
        auto first = std::make_unique<ScriptedServer>(answer, "127.0.0.1");
        std::unique_ptr<ScriptedServer> second;
        // The same port on both addresses: the driver has one Port.
        second = std::make_unique<ScriptedServer>(
            [&second, &writesSeen, answer](const ScriptedServer::Frame& request) {
                if (std::string::npos != request.query.find("INSERT INTO"))
                {
                    ++writesSeen;
                    second->setSilent(true);
                    return ScriptedServer::Action{{}, false, true};
                }
                return answer(request);
            },
            "127.0.0.2", first->port());
        ASSERT_EQ(first->port(), second->port());
        for (ScriptedServer* node : {first.get(), second.get()})
        {
            for (const std::string& keyspace : keyspaces)
            {
                node->addKeyspace(keyspace, 2);
            }
            node->setBeforeAnswer(schema);
        }
        first->setLocal({"", "dc1", "r1", "0"});
        first->addPeer({"127.0.0.2", "dc1", "r1", "4611686018427387904"});
        second->setLocal({"", "dc1", "r1", "4611686018427387904"});
        second->addPeer({"127.0.0.1", "dc1", "r1", "0"});
        ExpectConnects(std::string("DRIVER={") + DRIVER_NAME + "};Host=127.0.0.1;Port=" +
                       std::to_string(first->port()) + ";QueryMode=1;DefaultKeyspace=stall_ks;RequestTimeout=1");
        ASSERT_TRUE(m_isConnected);
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0));
        // The writes go to the nodes in turn: one of the first few reaches
        // the second node.
        for (int write = 0; (write < 6) && (0 == writesSeen); ++write)
        {
            const std::string text = "INSERT INTO " + table + " (k, v) VALUES (" + std::to_string(write) + ", [1, 2])";
            const Clock::time_point start = Clock::now();
            const SQLRETURN result = SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            std::cout << table << ", write " << write << ": " << seconds << " s"
                      << (writesSeen ? " (reached the second node)" : "") << std::endl;
            EXPECT_TRUE(SQL_SUCCEEDED(result)) << text << " after " << seconds << " s\n"
                                               << Diagnostics(SQL_HANDLE_STMT, statement);
            EXPECT_GT(4.0, seconds) << text << ": the write stayed on the stalled node";
        }
        EXPECT_EQ(1, writesSeen.load()) << table << ": no write reached the second node";
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        Disconnect();
    }
}

// QueryMode 2: a CQL write SQL cannot parse (USING TTL, a BATCH, IF NOT
// EXISTS) that the node leaves unanswered: the time-out's record, which says
// the write may have been applied, comes first (pyodbc shows only that one);
// SQL's syntax error follows. The node received each write.
TEST_F(DriverManagerConnectTest, UnansweredCqlWriteInQueryModeTwoPutsItsOutcomeFirst)
{
    using Orvel::CQLClient::ScriptedServer;
    std::atomic<int> unanswered{0};
    auto node = std::make_unique<ScriptedServer>([&unanswered](const ScriptedServer::Frame& request) {
        if (std::string::npos != request.query.find("pc_unanswered"))
        {
            ++unanswered;
            return ScriptedServer::Action{{}, false, true};
        }
        return ScriptedServer::Action{ScriptedServer::voidResult(request), false, false};
    });
    SetLoginTimeout(5);
    ExpectConnects(std::string("DRIVER={") + DRIVER_NAME +
                   "};Host=127.0.0.1;Port=" + std::to_string(node->port()) + ";QueryMode=2");
    ASSERT_TRUE(m_isConnected);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
    ASSERT_EQ(SQL_SUCCESS,
              SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0));
    const char* const writes[] = {
        "INSERT INTO ks.pc_unanswered (k, v) VALUES (1, 1) USING TTL 3600",
        "UPDATE ks.pc_unanswered USING TTL 3600 SET l = l + [1] WHERE k = 1",
        "BEGIN BATCH INSERT INTO ks.pc_unanswered (k, v) VALUES (2, 2); APPLY BATCH",
        "INSERT INTO ks.pc_unanswered (k, v) VALUES (3, 3) IF NOT EXISTS",
    };
    int sent = 0;
    for (const char* write : writes)
    {
        EXPECT_EQ(SQL_ERROR, SQLExecDirect(statement, (SQLCHAR*)write, SQL_NTS)) << write;
        const std::string records = Diagnostics(SQL_HANDLE_STMT, statement);
        EXPECT_EQ(0u, records.find("HYT00:")) << write << "\n" << records;
        EXPECT_NE(std::string::npos, records.find("may have been applied")) << write << "\n" << records;
        EXPECT_EQ(101301, FirstNativeError(SQL_HANDLE_STMT, statement)) << write << "\n" << records;
        EXPECT_EQ(++sent, unanswered.load()) << write;
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    Disconnect();
}

} // namespace
