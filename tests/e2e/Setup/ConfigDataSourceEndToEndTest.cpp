// The driver's ConfigDSN through unixODBC's SQLConfigDataSource, called from
// C, with the driver registered as its own Setup library in private files;
// what was saved is then used to connect to the plain test node.

#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <odbcinstext.h>

#include "tests/Support/TestDirectory.h"
#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/TestPaths/TestPaths.h"
#include "tests/e2e/Setup/ConfigDataSourceCalls.h"

namespace {

using Orvel::CassandraODBC::Test::Diagnostics;
using Orvel::CassandraODBC::Test::PlainNodeEndpoint;
using Orvel::Support::Test::TestDirectory;

constexpr const char* DRIVER_NAME = "OrvelCassandraSetup";
constexpr unsigned short ADD_DSN = 1;
constexpr unsigned short CONFIG_DSN = 2;
constexpr unsigned short REMOVE_DSN = 3;

// The registration, an empty odbc.ini, and the driver's own settings in a
// per-user file, so that the set-up writes its driver-wide values there and
// the driver logs into the test's folder.
class SetupRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        s_directory.reset(new TestDirectory());
        TestDirectory::WriteFile(*s_directory / "odbcinst.ini",
                                 std::string("[") + DRIVER_NAME + "]\nDriver = " + Orvel::Test::CassandraDriverPath() +
                                     "\nSetup = " + Orvel::Test::CassandraDriverPath() + "\nThreading = 0\n");
        TestDirectory::WriteFile(*s_directory / "odbc.ini", "");
        mkdir((*s_directory / "home").c_str(), 0777);
        mkdir((*s_directory / "logs").c_str(), 0777);
        TestDirectory::WriteFile(SettingsFile(),
                                 "[Driver]\nLogLevel=6\nLogPath=" + (*s_directory / "logs") + "\n");
        setenv("HOME", (*s_directory / "home").c_str(), 1);
        setenv("ODBCSYSINI", s_directory->Path().c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        setenv("ODBCINI", (*s_directory / "odbc.ini").c_str(), 1);
    }

    void TearDown() override { s_directory.reset(); }

    static std::string OdbcIni() { return TestDirectory::ReadFile(*s_directory / "odbc.ini"); }
    static const TestDirectory& Directory() { return *s_directory; }
    static std::string SettingsFile() { return *s_directory / "home/.orvel.cassandraodbc.ini"; }
    static std::string LogFile() { return *s_directory / "logs/Orvel Cassandra ODBC Driver_driver.log"; }

private:
    static std::unique_ptr<TestDirectory> s_directory;
};

std::unique_ptr<TestDirectory> SetupRegistration::s_directory;

const ::testing::Environment* const s_registration =
    ::testing::AddGlobalTestEnvironment(new SetupRegistration);

// "Host=...;Port=..." of the plain node, or of its port plus an offset.
std::string NodeKeys(int portOffset = 0)
{
    const std::string endpoint = PlainNodeEndpoint();
    EXPECT_FALSE(endpoint.empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    const size_t colon = endpoint.rfind(':');
    const std::string host = (std::string::npos == colon) ? endpoint : endpoint.substr(0, colon);
    const int port = (std::string::npos == colon) ? 9042 : std::atoi(endpoint.c_str() + colon + 1);
    return "Host=" + host + ";Port=" + std::to_string(port + portOffset);
}

struct InstallerResult
{
    int m_result = 0;
    unsigned int m_errorCode = 0;
    std::string m_errorText;
};

InstallerResult Configure(unsigned short request, const std::string& attributes, bool isWide = false)
{
    InstallerResult result;
    char text[8192] = {};
    result.m_result = isWide ? CallConfigDataSourceW(request, DRIVER_NAME, attributes.c_str(),
                                                     &result.m_errorCode, text, sizeof(text))
                             : CallConfigDataSource(request, DRIVER_NAME, attributes.c_str(),
                                                    &result.m_errorCode, text, sizeof(text));
    result.m_errorText = text;
    return result;
}

// Connects with the data source alone and reads one row; the diagnostics
// when that fails.
std::string ConnectAndQuery(const std::string& dsn)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
    std::string text = "DSN=" + dsn + ";";
    std::string outcome;
    const SQLRETURN connected = SQLDriverConnect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS,
                                                 nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(connected))
    {
        outcome = "connect failed: " + Diagnostics(SQL_HANDLE_DBC, connection);
    }
    else
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
        SQLCHAR value[64] = {};
        SQLLEN length = 0;
        if (SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)"SELECT key FROM system.local", SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(statement)) &&
            SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof(value), &length)))
        {
            outcome = reinterpret_cast<char*>(value);
        }
        else
        {
            outcome = "query failed: " + Diagnostics(SQL_HANDLE_STMT, statement);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        SQLDisconnect(connection);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return outcome;
}

// One connection to a data source of the test's files, with extra keys.
class Session
{
public:
    explicit Session(const std::string& connectionString)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection);
        SQLSetConnectAttr(m_connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
        const SQLRETURN connected = SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)connectionString.c_str(),
                                                     SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        m_isConnected = SQL_SUCCEEDED(connected);
        EXPECT_TRUE(m_isConnected) << connectionString << ": " << Diagnostics(SQL_HANDLE_DBC, m_connection);
    }

    ~Session()
    {
        if (m_isConnected)
        {
            SQLDisconnect(m_connection);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }

    // The rows as "a,b;c,d;" (NULL for a null cell), or "error SQLSTATE".
    std::string Run(const std::string& text)
    {
        if (!m_isConnected)
        {
            return "not connected";
        }
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement);
        std::string outcome;
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS)))
        {
            outcome = "error " + Diagnostics(SQL_HANDLE_STMT, statement).substr(0, 5);
        }
        else
        {
            SQLNumResultCols(statement, &columns);
        }
        while ((columns > 0) && SQL_SUCCEEDED(SQLFetch(statement)))
        {
            for (SQLSMALLINT column = 1; column <= columns; ++column)
            {
                SQLCHAR value[256] = {};
                SQLLEN length = 0;
                SQLGetData(statement, column, SQL_C_CHAR, value, sizeof(value), &length);
                outcome += std::string((SQL_NULL_DATA == length) ? "NULL" : reinterpret_cast<char*>(value)) +
                           ((column < columns) ? "," : ";");
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return outcome;
    }

private:
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    bool m_isConnected = false;
};

bool HasSection(const std::string& name)
{
    return std::string::npos != SetupRegistration::OdbcIni().find("[" + name + "]");
}

TEST(ConfigDataSourceEndToEndTest, AddsConfiguresRenamesAndRemovesDataSourcesThatConnect)
{
    // Added on a port where nothing listens, then configured onto the node.
    InstallerResult result = Configure(ADD_DSN, "DSN=OrvelSetup1;" + NodeKeys(1) +
                                                    ";DESCRIPTION=  first  ;AuthMech=0;PWD=hidden pw");
    ASSERT_TRUE(result.m_result) << result.m_errorText;
    std::string ini = SetupRegistration::OdbcIni();
    EXPECT_NE(std::string::npos, ini.find("[OrvelSetup1]\nDriver=OrvelCassandraSetup\n")) << ini;
    EXPECT_NE(std::string::npos, ini.find("DESCRIPTION=first\n")) << ini;
    EXPECT_NE(std::string::npos, ini.find("QueryMode=2\n")) << ini;
    EXPECT_NE(std::string::npos, ini.find("PWD=hidden pw\n")) << ini;

    result = Configure(CONFIG_DSN, "DSN=OrvelSetup1;" + NodeKeys());
    ASSERT_TRUE(result.m_result) << result.m_errorText;
    EXPECT_EQ("local", ConnectAndQuery("OrvelSetup1"));
    ini = SetupRegistration::OdbcIni();
    EXPECT_NE(std::string::npos, ini.find("DESCRIPTION=first\n")) << ini;

    // The last DSN pair is the new name.
    result = Configure(CONFIG_DSN, "DSN=OrvelSetup1;DSN=OrvelSetup2");
    ASSERT_TRUE(result.m_result) << result.m_errorText;
    EXPECT_FALSE(HasSection("OrvelSetup1"));
    EXPECT_TRUE(HasSection("OrvelSetup2"));
    EXPECT_EQ("local", ConnectAndQuery("OrvelSetup2"));

    // Never onto another data source, neither by a rename nor by an add.
    ASSERT_TRUE(Configure(ADD_DSN, "DSN=OrvelSetupOther;Host=elsewhere").m_result);
    result = Configure(ADD_DSN, "DSN=OrvelSetupOther;Host=replaced");
    EXPECT_FALSE(result.m_result);
    EXPECT_NE(std::string::npos, result.m_errorText.find("OrvelSetupOther exists already: it is not replaced"))
        << result.m_errorText;
    result = Configure(CONFIG_DSN, "DSN=OrvelSetup2;DSN=OrvelSetupOther");
    EXPECT_FALSE(result.m_result);
    EXPECT_EQ(11u, result.m_errorCode);
    EXPECT_NE(std::string::npos, result.m_errorText.find("OrvelSetupOther exists already"))
        << result.m_errorText;
    EXPECT_TRUE(HasSection("OrvelSetup2"));
    EXPECT_NE(std::string::npos, SetupRegistration::OdbcIni().find("Host=elsewhere\n"));

    for (const char* name : {"OrvelSetup2", "OrvelSetupOther"})
    {
        result = Configure(REMOVE_DSN, std::string("DSN=") + name);
        EXPECT_TRUE(result.m_result) << result.m_errorText;
        EXPECT_FALSE(HasSection(name));
    }
    // The Driver Manager may still know the name for a while; the driver no longer finds its keys.
    EXPECT_EQ(0u, ConnectAndQuery("OrvelSetup2").find("connect failed"));

    // The driver-wide values the driver reads already (here its defaults) are
    // not written to its settings file; the password never goes to the log.
    const std::string settings = TestDirectory::ReadFile(SetupRegistration::SettingsFile());
    EXPECT_EQ(std::string::npos, settings.find("LogFileSize=")) << settings;
    const std::string log = TestDirectory::ReadFile(SetupRegistration::LogFile());
    EXPECT_NE(std::string::npos, log.find("Adding new DSN.")) << log;
    EXPECT_NE(std::string::npos, log.find("PWD=****")) << log;
    EXPECT_EQ(std::string::npos, log.find("hidden pw"));
}

TEST(ConfigDataSourceEndToEndTest, TheWideEntryAddsAndRemoves)
{
    InstallerResult result = Configure(ADD_DSN, "DSN=OrvelSetupWide;" + NodeKeys(), true);
    ASSERT_TRUE(result.m_result) << result.m_errorText;
    EXPECT_EQ("local", ConnectAndQuery("OrvelSetupWide"));
    EXPECT_TRUE(Configure(REMOVE_DSN, "DSN=OrvelSetupWide", true).m_result);
    EXPECT_FALSE(HasSection("OrvelSetupWide"));
}

TEST(ConfigDataSourceEndToEndTest, RefusedRequestsPostAnInstallerErrorAndWriteNothing)
{
    const std::string before = SetupRegistration::OdbcIni();
    struct Case
    {
        unsigned short m_request;
        std::string m_attributes;
        unsigned int m_code;
        const char* m_text;
    };
    const Case cases[] = {
        {7, "DSN=OrvelSetupBad", 5, "Invalid type of request."},
        {ADD_DSN, "DSN=Orvel[Bad];Host=h", 11, "cannot contain any of the following characters"},
        {ADD_DSN, "DSN=OrvelSetupBad;Host= ", 11, "needs a value of Host"},
        {CONFIG_DSN, "Host=h", 11, "needs a value of DSN"},
        {ADD_DSN, "DSN=OrvelSetupBad;Host=h;PWD=pw ", 11, "cannot be saved in odbc.ini"},
        {ADD_DSN, "DSN=OrvelSetupBad;Host=h;Filter=" + std::string(1000, 'x'), 11,
         "value of Filter cannot be saved"},
        {REMOVE_DSN, "Host=h", 8, "Invalid keyword-value pairs."},
        {REMOVE_DSN, "DSN=OrvelSetupNone", 11, "No user data source is named OrvelSetupNone"},
    };
    for (const Case& c : cases)
    {
        const InstallerResult result = Configure(c.m_request, c.m_attributes);
        EXPECT_FALSE(result.m_result) << c.m_attributes;
        EXPECT_EQ(c.m_code, result.m_errorCode) << c.m_attributes;
        EXPECT_NE(std::string::npos, result.m_errorText.find(c.m_text)) << result.m_errorText;
    }
    EXPECT_EQ(before, SetupRegistration::OdbcIni());
}

// A file the installer cannot write: the installer's own record comes
// first, the driver's names the file and the reason; both are read.
TEST(ConfigDataSourceEndToEndTest, AnUnwritableOdbcIniIsNamedWithItsReason)
{
    const std::string unwritable = SetupRegistration::Directory() / "absent/odbc.ini";
    setenv("ODBCINI", unwritable.c_str(), 1);
    const InstallerResult result = Configure(ADD_DSN, "DSN=OrvelSetupUnwritten;Host=h");
    setenv("ODBCINI", (SetupRegistration::Directory() / "odbc.ini").c_str(), 1);
    EXPECT_FALSE(result.m_result);
    EXPECT_EQ(11u, result.m_errorCode);
    EXPECT_NE(std::string::npos,
              result.m_errorText.find(unwritable + " cannot be written: No such file or directory"))
        << result.m_errorText;
    EXPECT_FALSE(HasSection("OrvelSetupUnwritten"));
}

// A key a data source lacks means at connect what the set-up writes for it:
// a configure that changes nothing changes no behaviour. EnableNullInsert:
// a NULL of an INSERT is stored; EnableCaseSensitive off: unquoted names
// match in any case; on, table and column names are matched alike.
TEST(ConfigDataSourceEndToEndTest, AnAbsentKeyMeansWhatTheSetUpWrites)
{
    const std::string setupKeys = NodeKeys();
    const std::string node = "Driver=" + std::string(DRIVER_NAME) + ";" + setupKeys;
    {
        Session cql(node + ";QueryMode=1");
        for (const char* text :
             {"CREATE KEYSPACE IF NOT EXISTS h88_setup WITH replication = {'class': 'SimpleStrategy', "
              "'replication_factor': 1}",
              "DROP TABLE IF EXISTS h88_setup.cities",
              "CREATE TABLE h88_setup.cities (name text PRIMARY KEY, country text, population int)",
              "INSERT INTO h88_setup.cities (name, country, population) VALUES ('Oslo', 'Norway', 700000)",
              "INSERT INTO h88_setup.cities (name, country, population) VALUES ('Bergen', 'Norway', 290000)"})
        {
            ASSERT_EQ("", cql.Run(text)) << text;
        }
    }
    // The README's data source, written by hand: none of the two keys.
    std::string ini = SetupRegistration::OdbcIni();
    std::string keys = setupKeys;
    keys.replace(keys.find(';'), 1, "\n");
    TestDirectory::WriteFile(SetupRegistration::Directory() / "odbc.ini",
                             ini + "[h88Readme]\nDriver=" + DRIVER_NAME + "\n" + keys +
                                 "\nQueryMode=2\nDefaultKeyspace=h88_setup\n");
    for (const char* state : {"absent", "after a configure that changes nothing"})
    {
        Session sql("DSN=h88Readme");
        EXPECT_EQ("Bergen;Oslo;", sql.Run("SELECT Name FROM cities ORDER BY NAME")) << state;
        EXPECT_EQ("Norway,2;", sql.Run("SELECT Country, COUNT(*) FROM cities GROUP BY Country")) << state;
        EXPECT_EQ("Oslo;", sql.Run("SELECT name FROM CITIES WHERE population > 500000")) << state;
        ASSERT_EQ("", sql.Run("INSERT INTO cities (name, country, population) VALUES ('Oslo', 'Norway', NULL)"))
            << state;
        Session cql(node + ";QueryMode=1");
        EXPECT_EQ("NULL;", cql.Run("SELECT population FROM h88_setup.cities WHERE name = 'Oslo'")) << state;
        ASSERT_EQ("", cql.Run("UPDATE h88_setup.cities SET population = 700000 WHERE name = 'Oslo'"));
        const InstallerResult result = Configure(CONFIG_DSN, "DSN=h88Readme;Port=" + keys.substr(keys.rfind('=') + 1));
        ASSERT_TRUE(result.m_result) << result.m_errorText;
    }
    // Case-sensitive: the table's name as exactly as the columns' (in SQL
    // only: QueryMode 2 would send a statement SQL refuses to Cassandra).
    Session sensitive("DSN=h88Readme;EnableCaseSensitive=1;QueryMode=0");
    EXPECT_EQ("Bergen;Oslo;", sensitive.Run("SELECT name FROM cities ORDER BY name"));
    EXPECT_EQ("error 42S22", sensitive.Run("SELECT Name FROM cities"));
    EXPECT_EQ("error 42S02", sensitive.Run("SELECT name FROM CITIES"));
    EXPECT_TRUE(Configure(REMOVE_DSN, "DSN=h88Readme").m_result);
}

// unixODBC's configuration tools list the driver's properties through its
// Setup library; odbcinst frees them again.
TEST(ConfigDataSourceEndToEndTest, UnixOdbcToolsReadTheDriversProperties)
{
    HODBCINSTPROPERTY first = nullptr;
    char driver[64];
    snprintf(driver, sizeof(driver), "%s", DRIVER_NAME);
    ASSERT_EQ(ODBCINST_SUCCESS, ODBCINSTConstructProperties(driver, &first));
    std::map<std::string, HODBCINSTPROPERTY> byName;
    for (HODBCINSTPROPERTY property = first; nullptr != property; property = property->pNext)
    {
        byName[property->szName] = property;
    }
    // odbcinst's own, then the driver's.
    EXPECT_EQ(1u, byName.count("Name"));
    ASSERT_EQ(1u, byName.count("Host"));
    EXPECT_STREQ("9042", byName["Port"]->szValue);
    ASSERT_EQ(1u, byName.count("SSLMode"));
    HODBCINSTPROPERTY sslMode = byName["SSLMode"];
    EXPECT_EQ(ODBCINST_PROMPTTYPE_LISTBOX, sslMode->nPromptType);
    ASSERT_NE(nullptr, sslMode->aPromptData);
    std::vector<std::string> choices;
    for (char** choice = sslMode->aPromptData; nullptr != *choice; ++choice)
    {
        choices.push_back(*choice);
    }
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), choices);
    ASSERT_NE(nullptr, byName["StringColumnLength"]->pszHelp);
    EXPECT_NE(nullptr, strstr(byName["StringColumnLength"]->pszHelp, "255 to 67108864"));
    EXPECT_EQ(ODBCINST_PROMPTTYPE_TEXTEDIT_PASSWORD, byName["PWD"]->nPromptType);
    EXPECT_EQ(ODBCINST_SUCCESS, ODBCINSTDestructProperties(&first));
}

// A value outside what the driver takes is refused, naming the key, the
// value and what is accepted, and nothing is written.
TEST(ConfigDataSourceEndToEndTest, ValuesOutsideTheirRangeAreRefusedAndNothingChanges)
{
    ASSERT_TRUE(Configure(ADD_DSN, "DSN=h7Kept;Host=somewhere").m_result);
    const std::string before = SetupRegistration::OdbcIni();
    struct Case
    {
        const char* m_pair;
        const char* m_named; // in the message besides the pair's key and value
    };
    const Case cases[] = {
        {"Port=abc", "1 to 65535"},          {"Port=70000", "1 to 65535"},
        {"Port=-1", "1 to 65535"},           {"QueryMode=7", "0, 1 or 2"},
        {"SSLMode=9", "0, 1 or 2"},          {"TunableConsistency=42", "0 to 10"},
        {"StringColumnLength=-5", "255 to 67108864"}, {"RowsPerPage=0", "1 to 1000000"},
        {"EnablePaging=maybe", "1 or 0, true or false, yes or no"},
        {"AuthMech=5", "0 or 1"},
    };
    for (const Case& c : cases)
    {
        const std::string pair = c.m_pair;
        const std::string key = pair.substr(0, pair.find('='));
        const std::string value = pair.substr(pair.find('=') + 1);
        for (unsigned short request : {ADD_DSN, CONFIG_DSN})
        {
            const InstallerResult result =
                Configure(request, std::string(ADD_DSN == request ? "DSN=h7New" : "DSN=h7Kept") + ";Host=h;" + pair);
            EXPECT_FALSE(result.m_result) << pair;
            EXPECT_NE(std::string::npos, result.m_errorText.find(key)) << pair << ": " << result.m_errorText;
            EXPECT_NE(std::string::npos, result.m_errorText.find("'" + value + "'")) << result.m_errorText;
            EXPECT_NE(std::string::npos, result.m_errorText.find(c.m_named)) << result.m_errorText;
        }
    }
    // No host at all, a data source that does not exist, a key that is a section header.
    const std::pair<std::string, const char*> refusals[] = {
        {"DSN=h7New", "Host"},
        {"DSN=h7New;Host=<your_cassandra_server>", "Host"},
        {"DSN=h7New;Host=h;[evil]=1", "[evil]"},
    };
    for (const auto& [attributes, named] : refusals)
    {
        const InstallerResult result = Configure(ADD_DSN, attributes);
        EXPECT_FALSE(result.m_result) << attributes;
        EXPECT_NE(std::string::npos, result.m_errorText.find(named)) << attributes << ": " << result.m_errorText;
    }
    const InstallerResult missing = Configure(CONFIG_DSN, "DSN=h7Missing;Host=h");
    EXPECT_FALSE(missing.m_result);
    EXPECT_NE(std::string::npos, missing.m_errorText.find("h7Missing")) << missing.m_errorText;
    EXPECT_EQ(before, SetupRegistration::OdbcIni());
    EXPECT_TRUE(Configure(REMOVE_DSN, "DSN=h7Kept").m_result);
}

// A yes/no key takes the words a connection takes, in any case, and the
// data source then connects with them.
TEST(ConfigDataSourceEndToEndTest, YesNoKeysTakeTheWordsAConnectionTakes)
{
    for (const char* words : {"EnablePaging=true;EnableNullInsert=YES;UseSqlWVarchar=no;EnableTokenAware=False",
                               "EnablePaging=1;EnableNullInsert=0;EnableLatencyAware=yes"})
    {
        for (unsigned short request : {ADD_DSN, CONFIG_DSN})
        {
            const InstallerResult result = Configure(request, "DSN=h96Words;" + NodeKeys() + ";" + words);
            EXPECT_TRUE(result.m_result) << words << ": " << result.m_errorText;
        }
        const std::string ini = SetupRegistration::OdbcIni();
        EXPECT_TRUE((std::string::npos != ini.find("EnablePaging=true")) ||
                    (std::string::npos != ini.find("EnablePaging=1")))
            << ini;
        EXPECT_EQ("local", ConnectAndQuery("h96Words")) << words;
        EXPECT_TRUE(Configure(REMOVE_DSN, "DSN=h96Words").m_result);
    }
}

// A secret under a key the driver does not read would stay in odbc.ini in
// the clear and serve nothing: it is refused, naming the key the driver
// reads for that secret, and nothing is written. A secret's word must be a
// whole word of the name (case changes, digits, '_' and '-' part them):
// letters inside another word are no secret. The driver's own secret keys
// are not refused.
TEST(ConfigDataSourceEndToEndTest, SecretsUnderKeysTheDriverDoesNotReadAreRefused)
{
    ASSERT_TRUE(Configure(ADD_DSN, "DSN=h96Kept;Host=somewhere").m_result);
    const std::string before = SetupRegistration::OdbcIni();
    const struct
    {
        const char* m_pair;
        const char* m_keyRead;
    } secrets[] = {
        {"Password=s3cret", "PWD"},          {"PASSWORD=s3cret", "PWD"},
        {"Passwd=s3cret", "PWD"},            {"DbPwd=s3cret", "PWD"},
        {"user_password=s3cret", "PWD"},     {"PassPhrase=", "PWD"},
        {"Secret=s3cret", "PWD"},            {"Token=s3cret", "PWD"},
        {"ApiToken=s3cret", "PWD"},          {"client-secret2=s3cret", "PWD"},
        {"SSLKeyPassword=kp", "SSLUserKeyPWD"}, {"KeyPassphrase=kp", "SSLUserKeyPWD"},
    };
    for (const auto& secret : secrets)
    {
        const std::string pair = secret.m_pair;
        const std::string key = pair.substr(0, pair.find('='));
        for (unsigned short request : {ADD_DSN, CONFIG_DSN})
        {
            for (bool isWide : {false, true})
            {
                const InstallerResult result = Configure(
                    request, std::string(ADD_DSN == request ? "DSN=h96New" : "DSN=h96Kept") + ";Host=h;" + pair,
                    isWide);
                EXPECT_FALSE(result.m_result) << pair;
                EXPECT_EQ(11u, result.m_errorCode) << pair;
                EXPECT_NE(std::string::npos, result.m_errorText.find("key " + key + " ")) << result.m_errorText;
                EXPECT_NE(std::string::npos, result.m_errorText.find(std::string("from ") + secret.m_keyRead + ";"))
                    << result.m_errorText;
            }
        }
    }
    EXPECT_EQ(before, SetupRegistration::OdbcIni());
    // Keys the driver reads are no such secrets (PWD itself is refused only
    // where it cannot be kept safely, as before), nor are names that hold a
    // secret's letters inside other words.
    EXPECT_TRUE(Configure(CONFIG_DSN, "DSN=h96Kept;Host=h;SSLUserKeyPWD=kp").m_result);
    for (const char* pair : {"BypassProxy=1", "Compass=north", "Tokenizer=simple", "Secretary=x"})
    {
        EXPECT_TRUE(Configure(CONFIG_DSN, std::string("DSN=h96Kept;Host=h;") + pair).m_result) << pair;
        EXPECT_NE(std::string::npos, SetupRegistration::OdbcIni().find(std::string(pair) + "\n")) << pair;
    }
    EXPECT_TRUE(Configure(REMOVE_DSN, "DSN=h96Kept").m_result);
}

} // namespace
