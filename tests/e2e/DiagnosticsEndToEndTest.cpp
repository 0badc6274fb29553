// What an application reads from a failed connect or statement: the
// SQLSTATE it can act on, the native error and a message naming the cause.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/CQLClient/src/core/TlsTestServer.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "h7_diagnostics";

struct DiagRecord
{
    std::string m_state;
    SQLINTEGER m_native = 0;
    std::string m_message;
};

// The records a reader gives (state, native error, message, capacity) until
// it has no more.
template <typename Read>
std::vector<DiagRecord> ReadRecords(Read read)
{
    std::vector<DiagRecord> records;
    for (SQLSMALLINT number = 1;; ++number)
    {
        SQLCHAR state[6] = {};
        SQLCHAR message[2048] = {};
        SQLINTEGER native = 0;
        if (!SQL_SUCCEEDED(read(number, state, &native, message, SQLSMALLINT(sizeof(message)))))
        {
            return records;
        }
        records.push_back({reinterpret_cast<char*>(state), native, reinterpret_cast<char*>(message)});
    }
}

std::vector<DiagRecord> Records(SQLSMALLINT handleType, SQLHANDLE handle)
{
    return ReadRecords([&](SQLSMALLINT number, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* message,
                           SQLSMALLINT capacity) {
        SQLSMALLINT length = 0;
        return SQLGetDiagRec(handleType, handle, number, state, native, message, capacity, &length);
    });
}

// The records as SQLError gives them to ODBC 2 applications (isql, PHP's
// odbc_errormsg): unixODBC orders them its own way.
std::vector<DiagRecord> ErrorRecords(SQLHSTMT statement)
{
    return ReadRecords(
        [&](SQLSMALLINT, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* message, SQLSMALLINT capacity) {
            SQLSMALLINT length = 0;
            return SQLError(SQL_NULL_HENV, SQL_NULL_HDBC, statement, state, native, message, capacity,
                            &length);
        });
}

std::string Describe(const std::vector<DiagRecord>& records)
{
    std::string text;
    for (const DiagRecord& record : records)
    {
        text += record.m_state + " (" + std::to_string(record.m_native) + "): " + record.m_message + "\n";
    }
    return text;
}

std::string Variable(const char* name)
{
    const char* value = getenv(name);
    return (nullptr == value) ? std::string() : std::string(value);
}

// The address part of "host:port".
std::string HostOf(const std::string& endpoint)
{
    return endpoint.substr(0, endpoint.rfind(':'));
}

class DiagnosticsEndToEndTest : public DriverEndToEndTest
{
protected:
    // The records of a connect through the connection string that must fail.
    std::vector<DiagRecord> FailedConnect(const std::string& text)
    {
        SQLHDBC connection = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(20), 0);
        const SQLRETURN result = SQLDriverConnect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr,
                                                  0, nullptr, SQL_DRIVER_NOPROMPT);
        std::vector<DiagRecord> records = Records(SQL_HANDLE_DBC, connection);
        EXPECT_EQ(SQL_ERROR, result) << text << "\n" << Describe(records);
        if (SQL_SUCCEEDED(result))
        {
            SQLDisconnect(connection);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        return records;
    }

    std::vector<DiagRecord> Failed(const std::string& text)
    {
        EXPECT_EQ(SQL_ERROR, ExecDirect(text)) << text;
        return Records(SQL_HANDLE_STMT, m_statement);
    }
};

TEST_F(DiagnosticsEndToEndTest, ConnectFailuresCarryTheStateAnApplicationActsOn)
{
    const std::string secure = Variable("ORVEL_TEST_CASSANDRA_SECURE");
    ASSERT_FALSE(secure.empty()) << "ORVEL_TEST_CASSANDRA_SECURE is not set";
    const std::string secureKeys = "Driver={OrvelCassandra};Host=" + HostOf(secure) +
                                   ";Port=" + secure.substr(secure.rfind(':') + 1) + ";";
    const std::string plainHost = HostOf(PlainNodeEndpoint());
    struct Case
    {
        std::string m_keys;
        const char* m_state;
        std::string m_named; // a part of the message
    };
    const Case cases[] = {
        // A password the node rejects, and no credentials where it wants them.
        {secureKeys + "AuthMech=1;UID=" + Variable("ORVEL_TEST_CASSANDRA_USER") + ";PWD=not-the-password;",
         "28000", "password"},
        {secureKeys, "28000", "authentication"},
        // Credentials without AuthMech=1 are not sent: the refusal says why.
        {secureKeys + "UID=" + Variable("ORVEL_TEST_CASSANDRA_USER") + ";PWD=" +
             Variable("ORVEL_TEST_CASSANDRA_PASSWORD") + ";",
         "28000", "AuthMech is not 1"},
        // A certificate the trust does not hold: which one, and the setting.
        {secureKeys + "SSLMode=1;", "08001", "SSLTrustedCertsPath is not set"},
        {secureKeys + "SSLMode=1;SSLTrustedCertsPath=" + Variable("ORVEL_TEST_CERTS") + "/client.pem;", "08001",
         "Orvel Test CA"},
        {secureKeys + "SSLMode=1;SSLTrustedCertsPath=" + Variable("ORVEL_TEST_CERTS") + "/client.pem;", "08001",
         "SSLTrustedCertsPath (" + Variable("ORVEL_TEST_CERTS") + "/client.pem)"},
        // Nothing listens on the port: the message names it.
        {"Driver={OrvelCassandra};Host=" + plainHost + ";Port=1;", "08001", "port 1"},
        // No node at the address.
        {"Driver={OrvelCassandra};Host=127.0.0.99;Port=9042;", "08001", "127.0.0.99"},
        {"Driver={OrvelCassandra};Host=h7-no-such-host.invalid;Port=9042;", "08001", "h7-no-such-host.invalid"},
    };
    for (const Case& c : cases)
    {
        const std::vector<DiagRecord> records = FailedConnect(c.m_keys);
        ASSERT_FALSE(records.empty()) << c.m_keys;
        EXPECT_EQ(c.m_state, records[0].m_state) << c.m_keys << "\n" << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_named)) << Describe(records);
    }
}

// Every connect that cannot make its TLS session is 08001, whether a local
// file or the handshake failed; the advice for a certificate the handshake
// refuses follows the verification's reason. The node is a TLS server here.
TEST_F(DiagnosticsEndToEndTest, TlsConnectFailuresAreOneStateWithAdviceByReason)
{
    using CQLClient::Test::TestCertificate;
    const long day = 24 * 3600;
    const TestCertificate valid("localhost");
    const TestCertificate expired("localhost", -2 * day, -day);
    const TestCertificate notYetValid("localhost", day, 2 * day);
    const TestCertificate otherHost("other-host.invalid");
    const TestCertificate unknown("localhost");
    Support::Test::TestDirectory files;
    const std::string garbage = files / "garbage.pem";
    Support::Test::TestDirectory::WriteFile(garbage, "not a key");
    const std::string empty = files / "empty.pem";
    Support::Test::TestDirectory::WriteFile(empty, "");
    struct Case
    {
        const TestCertificate& m_served;
        const TestCertificate& m_trusted;
        std::string m_trustedFile; // empty: a file of m_trusted
        std::string m_keys;
        std::string m_named; // a part of the message
    };
    const Case cases[] = {
        // The handshake refuses the node's certificate.
        {expired, expired, "", "SSLMode=1;", "give the node a new certificate"},
        {notYetValid, notYetValid, "", "SSLMode=1;", "set this machine's clock right"},
        {otherHost, otherHost, "", "SSLMode=1;", "UseSslIdentityCheck=0"},
        {unknown, valid, "", "SSLMode=1;", "add the certificate authority that signed it"},
        // Local files that cannot be used: no handshake is tried.
        {valid, valid, files / "missing.pem", "SSLMode=1;", "cannot be read"},
        {valid, valid, empty, "SSLMode=1;", "holds no usable certificate"},
        {valid, valid, "", "SSLMode=2;SSLUserCertsPath={trusted};SSLUserKeyPath=" + garbage + ";",
         "holds no usable key"},
    };
    for (const Case& c : cases)
    {
        CQLClient::Test::TlsAcceptor node(c.m_served);
        const std::string trusted = files / "trusted.pem";
        Support::Test::TestDirectory::WriteFile(trusted, c.m_trusted.pem);
        std::string keys = c.m_keys;
        const size_t named = keys.find("{trusted}");
        if (std::string::npos != named)
        {
            keys.replace(named, 9, trusted);
        }
        const std::string text =
            "Driver={OrvelCassandra};Host=localhost;Port=" + std::to_string(node.port()) +
            ";UseSslIdentityCheck=1;SSLTrustedCertsPath=" +
            (c.m_trustedFile.empty() ? trusted : c.m_trustedFile) + ";" + keys;
        const std::vector<DiagRecord> records = FailedConnect(text);
        if (records.empty())
        {
            ADD_FAILURE() << text << ": connected";
            continue;
        }
        EXPECT_EQ("08001", records[0].m_state) << text << "\n" << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_named)) << text << "\n"
                                                                           << Describe(records);
        EXPECT_FALSE(node.handshakeDone.load()) << text;
    }
}

class CassandraErrorsEndToEndTest : public DiagnosticsEndToEndTest
{
protected:
    void SetUp() override
    {
        DiagnosticsEndToEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(KEYSPACE));
        ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE IF NOT EXISTS " + Table("known") + " (k text PRIMARY KEY, n int)"));
        ASSERT_NO_FATAL_FAILURE(Run("CREATE INDEX IF NOT EXISTS h7_known_n ON " + Table("known") + " (n)"));
    }
};

// Cassandra's refusals in both query modes that send CQL: the SQLSTATE that
// fits, Cassandra's own error code as the native error and its message
// without the client library's number.
TEST_F(CassandraErrorsEndToEndTest, CassandraRefusalsMapToTheirStates)
{
    struct Case
    {
        std::string m_text;
        const char* m_state;
        SQLINTEGER m_native;
        const char* m_named;
        // The SQL engine of QueryMode 2 does not answer the text itself: it
        // reaches Cassandra there too.
        bool m_reachesCassandraFromSql;
    };
    const Case cases[] = {
        {"SELECT * FROM " + Table("h7_no_such_table"), "42S02", 0x2200, "h7_no_such_table", false},
        {"SELEKT 1", "42000", 0x2000, "SELEKT", true},
        // SQL takes this CREATE TABLE itself (42S01 of its own).
        {"CREATE TABLE " + Table("known") + " (k int PRIMARY KEY)", "42S01", 0x2400, "known", false},
        {"INSERT INTO " + Table("known") + " (k, n) VALUES ('a', 'lots')", "22018", 0x2200, "lots", false},
        {"SELECT h7_no_column FROM " + Table("known"), "42S22", 0x2200, "h7_no_column", false},
        {"DROP TABLE " + Table("h7_no_such_table"), "42S02", 0x2200, "h7_no_such_table", false},
        {"USE h7_no_such_keyspace", "3F000", 0x2200, "h7_no_such_keyspace", true},
        {"SELECT * FROM h7_no_such_keyspace.t", "3F000", 0x2200, "h7_no_such_keyspace", false},
        {"CREATE INDEX h7_known_n ON " + Table("known") + " (n)", "42S11", 0x2200, "h7_known_n", false},
        {"DROP INDEX " + Table("h7_no_such_index"), "42S12", 0x2200, "h7_no_such_index", true},
    };
    for (const char* mode : {"QueryMode=1;", "QueryMode=2;"})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, mode));
        for (const Case& c : cases)
        {
            if (('2' == mode[10]) && !c.m_reachesCassandraFromSql)
            {
                continue;
            }
            const std::vector<DiagRecord> records = Failed(c.m_text);
            ASSERT_FALSE(records.empty()) << c.m_text;
            // In QueryMode 2 the fall-back's refusal comes first, the SQL engine's after it.
            const DiagRecord& cql = records.front();
            EXPECT_EQ(c.m_state, cql.m_state) << mode << c.m_text << "\n" << Describe(records);
            EXPECT_EQ(c.m_native, cql.m_native) << mode << c.m_text << "\n" << Describe(records);
            EXPECT_NE(std::string::npos, cql.m_message.find(c.m_named)) << Describe(records);
            EXPECT_EQ(std::string::npos, cql.m_message.find("error 33")) << Describe(records);
        }
    }
}

// An ODBC 2 application (PHP's odbc_*, isql) gets the ODBC 2 names of data
// errors, not a general error.
TEST_F(CassandraErrorsEndToEndTest, DataErrorsKeepTheirStatesForOdbc2Applications)
{
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("known") + " (k, n) VALUES ('odbc2', 1)"));
    const std::string where = " FROM " + Table("known") + " WHERE k = 'odbc2'";
    struct Case
    {
        std::string m_text;
        const char* m_odbc3;
        const char* m_odbc2;
    };
    const Case cases[] = {
        {"SELECT CAST('lots' AS INTEGER)" + where, "22018", "22005"},
        {"SELECT n / 0" + where, "22012", "22012"},
    };
    for (const SQLINTEGER version : {SQL_OV_ODBC3, SQL_OV_ODBC2})
    {
        ASSERT_NO_FATAL_FAILURE(UseOdbcVersion(version));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        for (const Case& c : cases)
        {
            SQLFreeStmt(m_statement, SQL_CLOSE);
            SQLRETURN result = ExecDirect(c.m_text);
            if (SQL_SUCCEEDED(result))
            {
                result = SQLFetch(m_statement);
            }
            if (SQL_SUCCEEDED(result))
            {
                char text[64];
                SQLLEN length = 0;
                result = SQLGetData(m_statement, 1, SQL_C_CHAR, text, sizeof(text), &length);
            }
            EXPECT_EQ(SQL_ERROR, result) << c.m_text;
            const std::vector<DiagRecord> records = Records(SQL_HANDLE_STMT, m_statement);
            ASSERT_FALSE(records.empty()) << c.m_text;
            EXPECT_EQ((SQL_OV_ODBC2 == version) ? c.m_odbc2 : c.m_odbc3, records[0].m_state)
                << version << " " << c.m_text << "\n" << Describe(records);
        }
    }
}

// QueryMode 2: when neither SQL nor CQL takes the text, Cassandra's refusal
// of the fall-back comes first (applications show only the first record)
// and the SQL engine's after it.
TEST_F(CassandraErrorsEndToEndTest, FallbackFailurePutsCassandrasRefusalFirst)
{
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    for (bool prepared : {false, true})
    {
        const std::string text = "SELECT n FROM " + Table("known") + " WHERE";
        std::vector<DiagRecord> records;
        if (prepared)
        {
            EXPECT_EQ(SQL_ERROR, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS));
            records = Records(SQL_HANDLE_STMT, m_statement);
        }
        else
        {
            records = Failed(text);
        }
        ASSERT_EQ(2u, records.size()) << Describe(records);
        EXPECT_EQ("42000", records[0].m_state) << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find("no viable alternative")) << Describe(records);
        EXPECT_EQ("42000", records[1].m_state) << Describe(records);
        EXPECT_EQ(std::string::npos, records[1].m_message.find("no viable alternative")) << Describe(records);
    }
}

// Too few replicas for the consistency asked is a refusal on a sound
// connection, not a lost link: the message names the setting and the
// keyspace's replication, and the connection goes on working.
TEST_F(CassandraErrorsEndToEndTest, TooFewReplicasIsNotALostLink)
{
    ASSERT_NO_FATAL_FAILURE(Run("CREATE KEYSPACE IF NOT EXISTS h96_rf3 WITH replication = {'class': "
                                "'SimpleStrategy', 'replication_factor': 3}"));
    ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE IF NOT EXISTS h96_rf3.t (k int PRIMARY KEY, v int)"));
    for (const char* mode : {"QueryMode=0;", "QueryMode=1;", "QueryMode=2;"})
    {
        // TunableConsistency 4 is QUORUM: two of three replicas, on one node.
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, std::string(mode) + "TunableConsistency=4;"));
        for (const char* text : {"INSERT INTO h96_rf3.t (k, v) VALUES (1, 1)", "SELECT v FROM h96_rf3.t WHERE k = 1"})
        {
            // The engine reads at the first fetch.
            const SQLRETURN executed = ExecDirect(text);
            EXPECT_EQ(SQL_ERROR, SQL_SUCCEEDED(executed) ? SQLFetch(m_statement) : executed) << mode << text;
            const std::vector<DiagRecord> records = Records(SQL_HANDLE_STMT, m_statement);
            ASSERT_FALSE(records.empty()) << mode << text;
            EXPECT_NE("08S01", records[0].m_state) << mode << text << "\n" << Describe(records);
            EXPECT_EQ("HY000", records[0].m_state) << mode << text << "\n" << Describe(records);
            EXPECT_NE(std::string::npos, records[0].m_message.find("TunableConsistency")) << Describe(records);
            EXPECT_NE(std::string::npos, records[0].m_message.find("replication")) << Describe(records);
            EXPECT_EQ(0x1000, records[0].m_native) << Describe(records);
            // Cassandra refuses before it writes anything of the row.
            EXPECT_EQ(std::string::npos, records[0].m_message.find("may have been")) << Describe(records);
            if ((0 == std::string(text).rfind("INSERT", 0)) && ('1' != mode[10]))
            {
                EXPECT_NE(std::string::npos, records[0].m_message.find("not written")) << Describe(records);
            }
            SQLFreeStmt(m_statement, SQL_CLOSE);
        }
        EXPECT_EQ(SQL_SUCCESS, ExecDirect("SELECT release_version FROM system.local")) << mode;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

TEST_F(CassandraErrorsEndToEndTest, AnUnknownDefaultKeyspaceIsNamedWhenATableNeedsIt)
{
    for (const char* mode : {"QueryMode=1;", "QueryMode=2;"})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, std::string(mode) + "DefaultKeyspace=h7_no_such_keyspace;"));
        const std::vector<DiagRecord> records = Failed("SELECT * FROM known");
        // One record says it, in each mode.
        ASSERT_EQ(1u, records.size()) << mode << Describe(records);
        const std::string& message = records.back().m_message;
        EXPECT_NE(std::string::npos, message.find("h7_no_such_keyspace")) << mode << Describe(records);
        EXPECT_NE(std::string::npos, message.find("does not exist")) << mode << Describe(records);
    }
}

// Logging is the driver's, not a connection's: a LogLevel given to a
// connection is answered with a warning that says where it belongs.
TEST_F(DiagnosticsEndToEndTest, LogLevelInAConnectionStringIsNotIgnoredWithoutAWord)
{
    SQLHDBC connection = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
    const std::string text = std::string("DSN=") + CQL_DSN + ";LogLevel=6;";
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLDriverConnect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS,
                                                      nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    const std::vector<DiagRecord> records = Records(SQL_HANDLE_DBC, connection);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ("01S00", records[0].m_state) << Describe(records);
    EXPECT_NE(std::string::npos, records[0].m_message.find("LogLevel")) << Describe(records);
    EXPECT_NE(std::string::npos, records[0].m_message.find("orvel.cassandraodbc.ini")) << Describe(records);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
}

// A value that is not of its column's type names the column.
TEST_F(CassandraErrorsEndToEndTest, AValueNotOfItsColumnsTypeNamesTheColumn)
{
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("known") + " (k, n) VALUES ('X', 1)"));
    for (const std::string& text : {"INSERT INTO " + Table("known") + " (k, n) VALUES ('X', 'lots')",
                                    "UPDATE " + Table("known") + " SET n = 'lots' WHERE k = 'X'"})
    {
        const std::vector<DiagRecord> records = Failed(text);
        ASSERT_FALSE(records.empty()) << text;
        EXPECT_EQ("22018", records[0].m_state) << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find("column n ")) << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find("'lots'")) << Describe(records);
    }
}

// A CAST inside a value that cannot read its operand is named as the CAST
// and its type as SQL writes it, not as the column the value was to be
// written to.
TEST_F(CassandraErrorsEndToEndTest, AFailedCastInAValueNamesTheCast)
{
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    const struct
    {
        std::string m_text;
        const char* m_type;
    } cases[] = {
        {"INSERT INTO " + Table("known") + " (k, n) VALUES (CAST('x' AS INTEGER), 1)", "type INTEGER"},
        {"INSERT INTO " + Table("known") + " (k, n) VALUES ('Y', CAST('x' AS INTEGER))", "type INTEGER"},
        {"UPDATE " + Table("known") + " SET n = CAST('x' AS INTEGER) WHERE k = 'X'", "type INTEGER"},
        {"INSERT INTO " + Table("known") + " (k, n) VALUES (CAST(CAST('2024-02-30' AS DATE) AS VARCHAR(20)), 1)",
         "type DATE"},
        {"INSERT INTO " + Table("known") + " (k, n) VALUES (CAST(CAST('x' AS TIMESTAMP) AS VARCHAR(30)), 1)",
         "type TIMESTAMP"},
        {"INSERT INTO " + Table("known") + " (k, n) VALUES (CAST(CAST('x' AS TIME) AS VARCHAR(20)), 1)",
         "type TIME"},
    };
    for (const auto& c : cases)
    {
        const std::vector<DiagRecord> records = Failed(c.m_text);
        ASSERT_FALSE(records.empty()) << c.m_text;
        EXPECT_EQ("22018", records[0].m_state) << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find("CAST")) << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find(std::string(c.m_type) + ".")) << Describe(records);
        EXPECT_TRUE((std::string::npos != records[0].m_message.find("'x'")) ||
                    (std::string::npos != records[0].m_message.find("'2024-02-30'")))
            << Describe(records);
        EXPECT_EQ(std::string::npos, records[0].m_message.find("column")) << Describe(records);
    }
}

// A value Cassandra cannot take as an inet is a data error naming the column
// and the value, whether written as a literal or bound, in both modes.
TEST_F(CassandraErrorsEndToEndTest, AValueThatIsNoInetNamesTheColumn)
{
    ASSERT_NO_FATAL_FAILURE(
        Run("CREATE TABLE IF NOT EXISTS " + Table("addresses") + " (k int PRIMARY KEY, ip inet)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("addresses") + " (k, ip) VALUES (1, '10.0.0.1')"));
    const std::string insert = "INSERT INTO " + Table("addresses") + " (k, ip) VALUES (2, ";
    SQLINTEGER number = 42;
    SQL_DATE_STRUCT date = {2020, 1, 2};
    char text[] = "300.1.1.1";
    struct Case
    {
        const char* m_dsn;
        std::string m_text;
        // A bound parameter: its C and SQL types and its buffer; none when
        // m_buffer is null.
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        void* m_buffer;
        const char* m_value;
    };
    const Case cases[] = {
        {SQL_DSN, insert + "'300.1.1.1')", 0, 0, nullptr, "300.1.1.1"},
        {SQL_DSN, insert + "42)", 0, 0, nullptr, "42"},
        {SQL_DSN, insert + "{d '2020-01-02'})", 0, 0, nullptr, "2020-01-02"},
        {SQL_DSN, "UPDATE " + Table("addresses") + " SET ip = 'nowhere' WHERE k = 1", 0, 0, nullptr,
         "nowhere"},
        {SQL_DSN, insert + "?)", SQL_C_CHAR, SQL_VARCHAR, text, "300.1.1.1"},
        {SQL_DSN, insert + "?)", SQL_C_SLONG, SQL_INTEGER, &number, "42"},
        {SQL_DSN, insert + "?)", SQL_C_TYPE_DATE, SQL_TYPE_DATE, &date, "2020-01-02"},
        {CQL_DSN, insert + "'300.1.1.1')", 0, 0, nullptr, "300.1.1.1"},
        {CQL_DSN, insert + "42)", 0, 0, nullptr, "ip"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_dsn) + ": " + c.m_text + " " + c.m_value);
        ASSERT_NO_FATAL_FAILURE(Connect(c.m_dsn, (SQL_DSN == c.m_dsn) ? "QueryMode=0;" : ""));
        SQLLEN indicator = (SQL_C_CHAR == c.m_cType) ? SQL_NTS : 0;
        if (nullptr != c.m_buffer)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, c.m_cType, c.m_sqlType,
                                                    20, 0, c.m_buffer, 0, &indicator));
        }
        const std::vector<DiagRecord> records = Failed(c.m_text);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ("22018", records[0].m_state) << Describe(records);
        if (SQL_DSN == c.m_dsn)
        {
            EXPECT_NE(std::string::npos, records[0].m_message.find("column ip")) << Describe(records);
        }
        EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_value)) << Describe(records);
    }
    // Nothing was written.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"1", "10.0.0.1"}}), Query("SELECT k, ip FROM " + Table("addresses")));
}

// A text compared with a number is no comparison SQL defines: refused when
// prepared (42000) naming the two operands' types, as UNION does, whether
// the operands are columns or literals.
TEST_F(CassandraErrorsEndToEndTest, ComparingTextWithANumberNamesBothTypes)
{
    ASSERT_NO_FATAL_FAILURE(
        Run("CREATE TABLE IF NOT EXISTS " + Table("mixed") + " (k int PRIMARY KEY, tx text, i int, "
                                                              "d double)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string table = Table("mixed");
    const std::string select = "SELECT k FROM " + table + " a WHERE ";
    const struct
    {
        std::string m_text;
        const char* m_left;
        const char* m_right;
    } cases[] = {
        {select + "tx = i", "SQL_VARCHAR", "SQL_INTEGER"},
        {select + "i < tx", "SQL_INTEGER", "SQL_VARCHAR"},
        {select + "tx <> d", "SQL_VARCHAR", "SQL_DOUBLE"},
        {"SELECT a.k FROM " + table + " a JOIN " + table + " b ON a.k = b.tx", "SQL_INTEGER", "SQL_VARCHAR"},
        {select + "k IN (SELECT tx FROM " + table + ")", "SQL_INTEGER", "SQL_VARCHAR"},
        {select + "tx = ANY (SELECT i FROM " + table + ")", "SQL_VARCHAR", "SQL_INTEGER"},
        {"SELECT CASE tx WHEN i THEN 1 END FROM " + table, "SQL_VARCHAR", "SQL_INTEGER"},
        {select + "tx = 5", "SQL_VARCHAR", "INT"},
        {"SELECT CASE tx WHEN 5 THEN 1 END FROM " + table, "SQL_VARCHAR", "INT"},
        {select + "i = 'lots'", "SQL_INTEGER", "CHAR"},
        {select + "'lots' < i", "CHAR", "SQL_INTEGER"},
        {select + "d >= 'much'", "SQL_DOUBLE", "CHAR"},
        {select + "i BETWEEN 1 AND 'ten'", "SQL_INTEGER", "CHAR"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SQL_ERROR, SQLPrepare(m_statement, (SQLCHAR*)c.m_text.c_str(), SQL_NTS)) << c.m_text;
        const std::vector<DiagRecord> records = Records(SQL_HANDLE_STMT, m_statement);
        ASSERT_FALSE(records.empty()) << c.m_text;
        EXPECT_EQ("42000", records[0].m_state) << c.m_text << "\n" << Describe(records);
        const size_t left = records[0].m_message.find(c.m_left);
        EXPECT_NE(std::string::npos, left) << c.m_text << "\n" << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_right, left + 1))
            << c.m_text << "\n" << Describe(records);
    }
    // Against a literal the message names the column and the value; in
    // QueryMode 2 too, where Cassandra refuses the text as CQL as well.
    const std::string plain = "SELECT k FROM " + table + " WHERE ";
    const struct
    {
        std::string m_text;
        const char* m_column;
        const char* m_value;
    } named[] = {
        {plain + "i > 'lots'", "column i ", "'lots'"},
        {plain + "'lots' < i", "column i ", "'lots'"},
        {plain + "tx = 5", "column tx ", " 5 "},
    };
    for (const char* mode : {"QueryMode=0;", "QueryMode=2;"})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, mode));
        for (const auto& c : named)
        {
            // isql prepares; pyodbc executes directly: the same first record.
            for (const bool prepare : {true, false})
            {
                SQLFreeStmt(m_statement, SQL_CLOSE);
                const SQLRETURN result = prepare ? SQLPrepare(m_statement, (SQLCHAR*)c.m_text.c_str(), SQL_NTS)
                                                 : ExecDirect(c.m_text);
                EXPECT_EQ(SQL_ERROR, result) << mode << c.m_text;
                const std::vector<DiagRecord> records = Records(SQL_HANDLE_STMT, m_statement);
                ASSERT_FALSE(records.empty()) << c.m_text;
                EXPECT_EQ("42000", records[0].m_state) << mode << prepare << c.m_text << "\n" << Describe(records);
                EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_column)) << Describe(records);
                EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_value)) << Describe(records);
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const std::string& allowed : {select + "tx = '5'", select + "i = 5", select + "i = d"})
    {
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)allowed.c_str(), SQL_NTS))
            << allowed << "\n" << Describe(Records(SQL_HANDLE_STMT, m_statement));
    }
}

// A literal compared with a column that it cannot be read as a value of is
// a data error naming the column and the literal, wherever it is compared.
TEST_F(CassandraErrorsEndToEndTest, AWhereLiteralNotOfItsColumnsTypeNamesTheColumn)
{
    ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE IF NOT EXISTS " + Table("dated") +
                                " (k int PRIMARY KEY, tx text, dt date, ts timestamp)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("dated") +
                                " (k, tx, dt, ts) VALUES (1, 'a', '2020-01-02', '2020-01-02 03:04:05')"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string select = "SELECT k FROM " + Table("dated") + " WHERE ";
    const struct
    {
        std::string m_text;
        const char* m_column;
        const char* m_value;
    } cases[] = {
        {select + "dt = 'lots'", "column dt ", "'lots'"},
        {select + "'lots' < dt", "column dt ", "'lots'"},
        {select + "ts >= 'much'", "column ts ", "'much'"},
        {select + "dt BETWEEN '2020-01-01' AND 'ten'", "column dt ", "'ten'"},
        {select + "tx = 'a' AND ts <> 'x2'", "column ts ", "'x2'"},
    };
    for (const auto& c : cases)
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLRETURN result = SQLExecDirect(m_statement, (SQLCHAR*)c.m_text.c_str(), SQL_NTS);
        while (SQL_SUCCEEDED(result))
        {
            result = SQLFetch(m_statement);
        }
        EXPECT_EQ(SQL_ERROR, result) << c.m_text;
        const std::vector<DiagRecord> records = Records(SQL_HANDLE_STMT, m_statement);
        ASSERT_FALSE(records.empty()) << c.m_text;
        EXPECT_EQ("22018", records[0].m_state) << c.m_text << "\n" << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_column)) << c.m_text << "\n"
                                                                            << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_value)) << c.m_text << "\n"
                                                                           << Describe(records);
    }
}

// INSERT into a table of counters is refused with a message that says how a
// counter starts: through Cassandra's own update, in CQL mode; an SQL UPDATE
// only changes counter rows that exist, so it is not offered as the way.
TEST_F(CassandraErrorsEndToEndTest, CounterInsertRefusalSaysHowACounterStarts)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("counted", "(k int PRIMARY KEY, c counter)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::vector<DiagRecord> records =
        Failed("INSERT INTO " + Table("counted") + " (k, c) VALUES (1, 5)");
    ASSERT_FALSE(records.empty());
    const std::string& message = records[0].m_message;
    EXPECT_NE(std::string::npos, message.find("QueryMode=1")) << message;
    EXPECT_NE(std::string::npos, message.find("UPDATE ")) << message;
    EXPECT_EQ(std::string::npos, message.find("UPDATE ... SET c = c + n")) << message;
    // An SQL UPDATE of a counter row that does not exist writes nothing ...
    EXPECT_EQ(SQL_NO_DATA, ExecDirect("UPDATE " + Table("counted") + " SET c = c + 5 WHERE k = 1"));
    // ... while the CQL update the message names starts the counter.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(TextRows(), Query("SELECT k, c FROM " + Table("counted")));
    ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + Table("counted") + " SET c = c + 5 WHERE k = 1"));
    EXPECT_EQ((TextRows{{"1", "5"}}), Query("SELECT k, c FROM " + Table("counted")));
}

// Statements and set operations SQL-92 has and the engine does not run are
// refused alike when prepared: HYC00 naming what is not supported.
TEST_F(CassandraErrorsEndToEndTest, UnsupportedStatementsAreRefusedAlike)
{
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string table = Table("known");
    const std::string query = "SELECT k FROM " + table;
    const struct
    {
        std::string m_text;
        const char* m_named;
    } cases[] = {
        {"ALTER TABLE " + table + " ADD w int", "ALTER TABLE"},
        {"CREATE VIEW h7_view AS " + query, "CREATE VIEW"},
        {"DROP VIEW h7_view", "DROP VIEW"},
        {"DROP VIEW h7_view CASCADE", "DROP VIEW"},
        {"GRANT SELECT ON " + table + " TO someone", "GRANT"},
        {"REVOKE SELECT ON " + table + " FROM someone", "REVOKE"},
        {"REVOKE SELECT ON " + table + " FROM someone RESTRICT", "REVOKE"},
        {query + " EXCEPT " + query, "EXCEPT"},
        {query + " INTERSECT " + query, "INTERSECT"},
        {query + " INTERSECT ALL " + query, "INTERSECT"},
        {query + " WHERE k IN (" + query + " INTERSECT " + query + ")", "INTERSECT"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SQL_ERROR, SQLPrepare(m_statement, (SQLCHAR*)c.m_text.c_str(), SQL_NTS)) << c.m_text;
        const std::vector<DiagRecord> records = Records(SQL_HANDLE_STMT, m_statement);
        ASSERT_FALSE(records.empty()) << c.m_text;
        EXPECT_EQ("HYC00", records[0].m_state) << c.m_text << "\n" << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find(std::string(c.m_named) + " is not supported"))
            << c.m_text << "\n" << Describe(records);
    }
}

// SQLSetPos(SQL_POSITION) on row 0 is an invalid cursor position (HY109); a
// row past the fetched rowset is out of range (HY107); in both modes and for
// rowsets of one row and of more.
TEST_F(CassandraErrorsEndToEndTest, PositioningOutsideTheRowsetNamesItsState)
{
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("known") + " (k, n) VALUES ('P', 1)"));
    for (const char* dsn : {CQL_DSN, SQL_DSN})
    {
        for (const SQLULEN rowsetSize : {SQLULEN(1), SQLULEN(3)})
        {
            SCOPED_TRACE(std::string(dsn) + " rowset " + std::to_string(rowsetSize));
            ASSERT_NO_FATAL_FAILURE(Connect(dsn));
            ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                                  reinterpret_cast<SQLPOINTER>(rowsetSize), 0));
            SQLULEN fetched = 0;
            ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
            ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT k FROM " + Table("known") + " WHERE k = 'P'")));
            ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(m_statement)))
                << Describe(Records(SQL_HANDLE_STMT, m_statement));
            const struct
            {
                SQLSETPOSIROW m_row;
                const char* m_state;
            } cases[] = {{0, "HY109"}, {fetched + 1, "HY107"}};
            for (const auto& c : cases)
            {
                EXPECT_EQ(SQL_ERROR, SQLSetPos(m_statement, c.m_row, SQL_POSITION, SQL_LOCK_NO_CHANGE));
                const std::vector<DiagRecord> records = Records(SQL_HANDLE_STMT, m_statement);
                ASSERT_FALSE(records.empty()) << c.m_row;
                EXPECT_EQ(c.m_state, records[0].m_state) << c.m_row << "\n" << Describe(records);
            }
            EXPECT_EQ(SQL_SUCCESS, SQLSetPos(m_statement, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
            SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        }
    }
}

// The outcome of one statement in QueryMode 2, prepared and executed
// (as isql and PHP do) or executed directly (as pyodbc does without
// parameters): each call's return code and records.
struct Outcome
{
    SQLRETURN m_prepared = SQL_SUCCESS;
    std::vector<DiagRecord> m_prepareRecords;
    SQLRETURN m_executed = SQL_SUCCESS;
    std::vector<DiagRecord> m_records;
};

class QueryModeTwoEndToEndTest : public CassandraErrorsEndToEndTest
{
protected:
    void SetUp() override
    {
        CassandraErrorsEndToEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(CreateTable(Own("stamped"), "(p int, c timestamp, v int, PRIMARY KEY (p, c))"));
        for (const char* row : {"(1, '2020-01-01', 1)", "(1, '2025-01-01', 2)"})
        {
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table(Own("stamped")) + " (p, c, v) VALUES " + row));
        }
        ASSERT_NO_FATAL_FAILURE(CreateTable(Own("written"), "(id int PRIMARY KEY, u uuid, i int)"));
        ASSERT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + Table(Own("written")) + " (id, i) VALUES (1, 2147483647)"));
    }

    // A table of the running test's own: ctest runs this fixture's tests side
    // by side, and a table another test drops and creates again meanwhile
    // sends a statement to CQL as unknown to SQL.
    static std::string Own(const char* name)
    {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        return std::string("fb_") + name + "_" + std::to_string(std::hash<std::string>{}(test) % 1000000);
    }

    Outcome RunOnce(const std::string& text, bool prepare)
    {
        Outcome outcome;
        SQLFreeStmt(m_statement, SQL_CLOSE);
        if (prepare)
        {
            outcome.m_prepared = SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS);
            outcome.m_prepareRecords = Records(SQL_HANDLE_STMT, m_statement);
            if (!SQL_SUCCEEDED(outcome.m_prepared))
            {
                outcome.m_executed = outcome.m_prepared;
                outcome.m_records = outcome.m_prepareRecords;
                return outcome;
            }
            outcome.m_executed = SQLExecute(m_statement);
        }
        else
        {
            outcome.m_executed = SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS);
        }
        outcome.m_records = Records(SQL_HANDLE_STMT, m_statement);
        return outcome;
    }

    // The text runs as CQL and only its execution says so: success with
    // information and one record naming CQL and SQL's reason. Its
    // preparation succeeds plainly: tools such as isql run nothing
    // SQLPrepare does not answer with SQL_SUCCESS.
    void ExpectRanAsCql(const std::string& text, bool prepare, const char* reason)
    {
        const Outcome outcome = RunOnce(text, prepare);
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, outcome.m_executed) << prepare << text << "\n"
                                                             << Describe(outcome.m_records);
        ASSERT_EQ(1u, outcome.m_records.size()) << prepare << text << "\n" << Describe(outcome.m_records);
        const DiagRecord& record = outcome.m_records[0];
        EXPECT_EQ("01000", record.m_state) << Describe(outcome.m_records);
        EXPECT_EQ(101310, record.m_native) << Describe(outcome.m_records);
        EXPECT_NE(std::string::npos, record.m_message.find("ran as CQL")) << Describe(outcome.m_records);
        EXPECT_NE(std::string::npos, record.m_message.find(reason)) << Describe(outcome.m_records);
        EXPECT_EQ(SQL_SUCCESS, outcome.m_prepared) << text;
        EXPECT_TRUE(outcome.m_prepareRecords.empty()) << Describe(outcome.m_prepareRecords);
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }

    // The rows of fb_written read back through CQL.
    TextRows Written()
    {
        Connect(CQL_DSN);
        TextRows rows = Sorted(Query("SELECT id, i FROM " + Table(Own("written"))));
        return rows;
    }
};

// QueryMode 2: a statement SQL refuses for a value it computed or was given
// (an overflow, a division by zero) is SQL's error; it is not run as CQL,
// where it would mean something else (an overflow wrapped).
TEST_F(QueryModeTwoEndToEndTest, RefusalsOfValuesAreNotRunAsCql)
{
    const struct
    {
        std::string m_text;
        const char* m_state;
        const char* m_named;
    } cases[] = {
        {"INSERT INTO " + Table(Own("written")) + " (id, i) VALUES (3, 2147483647 + 1)", "22003", "range"},
        {"INSERT INTO " + Table(Own("written")) + " (id, i) VALUES (4, 1 / 0)", "22012", "zero"},
    };
    for (const bool prepare : {true, false})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
        for (const auto& c : cases)
        {
            Outcome outcome = RunOnce(c.m_text, prepare);
            SQLRETURN result = outcome.m_executed;
            while (SQL_SUCCEEDED(result))
            {
                result = SQLFetch(m_statement);
                outcome.m_records = Records(SQL_HANDLE_STMT, m_statement);
            }
            EXPECT_EQ(SQL_ERROR, result) << prepare << c.m_text;
            const std::vector<DiagRecord>& records = outcome.m_records;
            ASSERT_FALSE(records.empty()) << c.m_text;
            EXPECT_EQ(c.m_state, records[0].m_state) << prepare << c.m_text << "\n" << Describe(records);
            EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_named)) << Describe(records);
            for (const DiagRecord& record : records)
            {
                EXPECT_EQ(std::string::npos, record.m_message.find("Cassandra refused"))
                    << prepare << c.m_text << "\n" << Describe(records);
            }
        }
    }
    EXPECT_EQ((TextRows{{"1", "2147483647"}}), Written());
}

// QueryMode 2: a statement SQL refuses for its types (no conversion between
// them, operands it does not compare) runs as CQL, with CQL's types, and the
// execution says so: the canonical timeuuid insert with now(), a timestamp
// compared with milliseconds. QueryMode 0 refuses the insert as a value of
// the wrong type for its column, before anything is written.
TEST_F(QueryModeTwoEndToEndTest, RefusalsOfTypesRunAsCql)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable(Own("events"), "(k int, id timeuuid, v int, PRIMARY KEY (k, id))"));
    const std::string events = Table(Own("events"));
    const struct
    {
        std::string m_text;
        const char* m_reason;
    } cases[] = {
        {"INSERT INTO " + events + " (k, id, v) VALUES (2, now(), 20)", "column id"},
        {"SELECT v FROM " + Table(Own("stamped")) + " WHERE p = 1 AND c > 1700000000", "TIMESTAMP"},
    };
    for (const bool prepare : {true, false})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
        for (const auto& c : cases)
        {
            ExpectRanAsCql(c.m_text, prepare, c.m_reason);
        }
        // CQL's meaning: the integer is milliseconds since 1970, before both rows.
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, ExecDirect(cases[1].m_text));
        EXPECT_EQ((TextRows{{"1"}, {"2"}}), Sorted(FetchText()));
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0"));
    for (const bool prepare : {true, false})
    {
        const Outcome outcome = RunOnce(cases[0].m_text, prepare);
        EXPECT_EQ(SQL_ERROR, outcome.m_executed) << prepare;
        ASSERT_FALSE(outcome.m_records.empty());
        EXPECT_EQ("22018", outcome.m_records[0].m_state) << Describe(outcome.m_records);
        EXPECT_NE(std::string::npos, outcome.m_records[0].m_message.find("column id"))
            << Describe(outcome.m_records);
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    const TextRows written = Query("SELECT k, v FROM " + events);
    EXPECT_EQ((TextRows{{"2", "20"}, {"2", "20"}}), written);
}

// QueryMode 2: a statement SQL refused for a value's type still holds values
// SQL computes; one SQL refuses (an overflow, a float out of range) makes
// the statement SQL's error, and nothing is sent, where CQL would store it
// wrapped or write another row: wherever it stands (the refused value
// itself, a WHERE beside a refused comparison). SET follows the rule of
// VALUES: a value of a type its column takes none of runs as CQL, one out of
// range is refused.
TEST_F(QueryModeTwoEndToEndTest, ValuesSqlRefusesAreNotSentWhateverElseItRefuses)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable(
        Own("typed"), "(id int PRIMARY KEY, tu timeuuid, i int, b bigint, f float, ts timestamp)"));
    const std::string typed = Table(Own("typed"));
    const std::string stamped = Table(Own("stamped"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + typed + " (id, i) VALUES (9, 9)"));
    // The row CQL's wrapped key 2147483647 + 1 stands for.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + stamped + " (p, c, v) VALUES (-2147483648, 1700000000, 3)"));
    const std::string refused[] = {
        "INSERT INTO " + typed + " (id, tu, i) VALUES (1, now(), 2147483647 + 1)",
        "INSERT INTO " + typed + " (id, tu, b) VALUES (2, now(), 9223372036854775807 + 1)",
        "INSERT INTO " + typed + " (id, i, tu) VALUES (3, 2147483647 * 2, now())",
        "INSERT INTO " + typed + " (id, tu, f) VALUES (4, now(), 1E39)",
        "INSERT INTO " + typed + " (id, tu, i) VALUES (5, now(), 1), (6, now(), -2147483647 - 2)",
        "INSERT INTO " + typed + " (id, tu, i) VALUES (7, uuid(), 2147483647 + 1)",
        "UPDATE " + typed + " SET tu = now(), i = 2147483647 + 1 WHERE id = 9",
        "UPDATE " + typed + " SET f = 1E39, ts = 1700000000 WHERE id = 9",
        "INSERT INTO " + typed + " (id, ts) VALUES (10, 9223372036854775807 + 1)",
        "UPDATE " + typed + " SET ts = 1700000000 * 10000000000000 WHERE id = 9",
        "UPDATE " + typed + " SET tu = now() WHERE id = 2147483647 + 1",
        "DELETE FROM " + stamped + " WHERE p = 2147483647 + 1 AND c = 1700000000",
        "UPDATE " + stamped + " SET v = 2147483647 + 1 WHERE p = 1 AND c = 1577836800000",
        "UPDATE " + stamped + " SET v = 4 WHERE p IN (2147483647 + 1) AND c = 1700000000",
        "SELECT v FROM " + stamped + " WHERE p = -2147483647 - 2 AND c > 1",
    };
    // ODBC 2 applications (isql) see a timeuuid column as text: the data
    // store refuses a timestamp into it all the same.
    for (const SQLINTEGER version : {SQL_OV_ODBC3, SQL_OV_ODBC2})
    {
        ASSERT_NO_FATAL_FAILURE(UseOdbcVersion(version));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
        for (const bool prepare : {true, false})
        {
            for (const std::string& text : refused)
            {
                const Outcome outcome = RunOnce(text, prepare);
                EXPECT_EQ(SQL_ERROR, outcome.m_executed) << prepare << text << "\n"
                                                         << Describe(outcome.m_records);
                ASSERT_FALSE(outcome.m_records.empty()) << text;
                EXPECT_EQ("22003", outcome.m_records[0].m_state) << prepare << text << "\n"
                                                                 << Describe(outcome.m_records);
            }
            // SET runs as CQL as VALUES do: a timeuuid from now(), a timestamp
            // from milliseconds.
            for (const std::string& text :
                 {"UPDATE " + typed + " SET tu = now() WHERE id = 9",
                  "UPDATE " + typed + " SET ts = 1700000000, i = 2147483647 WHERE id = 9"})
            {
                ExpectRanAsCql(text, prepare, "column");
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(UseOdbcVersion(SQL_OV_ODBC3));
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"9", "2147483647", "NULL", "NULL", "1970-01-20 16:13:20"}}),
              Query("SELECT id, i, b, f, ts FROM " + typed));
    EXPECT_EQ((TextRows{{"1"}}), Query("SELECT COUNT(tu) FROM " + typed));
    EXPECT_EQ((TextRows{{"-2147483648", "3"}, {"1", "1"}, {"1", "2"}}),
              Sorted(Query("SELECT p, v FROM " + stamped)));
}

// QueryMode 2: a statement SQL parsed and refused as unknown to it (a CQL
// function) runs as CQL, with CQL's meaning, and the execution says so:
// success with information, a record naming CQL and SQL's reason; its
// preparation succeeds plainly. Text SQL cannot parse at all is the
// application's CQL, and succeeds plainly.
TEST_F(QueryModeTwoEndToEndTest, StatementsRunAsCqlSaySoAndWhy)
{
    const struct
    {
        std::string m_text;
        const char* m_reason;
    } cases[] = {
        {"SELECT id, i + 1, writetime(i) FROM " + Table(Own("written")) + " WHERE id = 1", "writetime"},
        {"INSERT INTO " + Table(Own("written")) + " (id, u, i) VALUES (3, uuid(), 2147483646 + 1)", "uuid"},
    };
    for (const bool prepare : {true, false})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
        for (const auto& c : cases)
        {
            ExpectRanAsCql(c.m_text, prepare, c.m_reason);
        }
        // Prepared, the statement describes its columns before it runs.
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)cases[0].m_text.c_str(), SQL_NTS));
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        EXPECT_EQ(3, columns);
        SQLCHAR name[64] = {};
        EXPECT_EQ(SQL_SUCCESS,
                  SQLDescribeCol(m_statement, 1, name, sizeof(name), nullptr, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(std::string("id"), reinterpret_cast<const char*>(name));
        SQLFreeStmt(m_statement, SQL_CLOSE);
        // CQL's meaning: the int wrapped.
        ASSERT_EQ(SQL_SUCCESS_WITH_INFO, ExecDirect(cases[0].m_text));
        const TextRows rows = FetchText();
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ("-2147483648", rows[0][1]);
        EXPECT_EQ(SQL_SUCCESS, ExecDirect("SELECT key FROM system.local WHERE key = 'local' ALLOW FILTERING"))
            << StatementDiagnostics();
    }
    EXPECT_EQ((TextRows{{"1", "2147483647"}, {"3", "2147483647"}}), Written());
}

// QueryMode 2: SQL reads a collection as a table of its own, so an UPDATE
// naming a list column is refused by SQL; the update is the application's
// CQL (append, prepend) and runs as CQL with the record, as the set, map and
// element updates do.
TEST_F(QueryModeTwoEndToEndTest, ListAppendAndPrependRunAsCql)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable(Own("listed"), "(k int PRIMARY KEY, l list<int>, s set<int>)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table(Own("listed")) + " (k, l, s) VALUES (1, [1, 2], {1})"));
    const std::string table = Table(Own("listed"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    for (const bool prepare : {true, false})
    {
        for (const std::string& text : {"UPDATE " + table + " SET l = l + [3] WHERE k = 1",
                                        "UPDATE " + table + " SET l = [0] + l WHERE k = 1"})
        {
            ExpectRanAsCql(text, prepare, "column l");
        }
    }
    // An unknown column of the same UPDATE is still refused, not sent.
    const Outcome unknown = RunOnce("UPDATE " + table + " SET nosuch = nosuch + [3] WHERE k = 1", true);
    EXPECT_EQ(SQL_ERROR, unknown.m_executed) << Describe(unknown.m_records);
    // A key SQL computes beyond its column's type is SQL's error: CQL would
    // append to the row of the key wrapped (-2147483648).
    for (const bool prepare : {true, false})
    {
        const Outcome wrapped = RunOnce("UPDATE " + table + " SET l = l + [3] WHERE k = 2147483647 + 1", prepare);
        EXPECT_EQ(SQL_ERROR, wrapped.m_executed) << Describe(wrapped.m_records);
        ASSERT_FALSE(wrapped.m_records.empty());
        EXPECT_EQ("22003", wrapped.m_records[0].m_state) << Describe(wrapped.m_records);
    }
    // A marker in the append runs as CQL too, which takes no parameters:
    // 07002 at execution, bound or not, and nothing is sent.
    for (const bool bind : {false, true})
    {
        for (const std::string& text : {"UPDATE " + table + " SET l = l + [?] WHERE k = 1",
                                        "UPDATE " + table + " SET l = [?] + l WHERE k = ?"})
        {
            SQLFreeStmt(m_statement, SQL_CLOSE);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            SQLINTEGER value = 1;
            if (bind)
            {
                for (SQLUSMALLINT number : {1, 2})
                {
                    SQLBindParameter(m_statement, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                     &value, 0, nullptr);
                }
            }
            EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS))
                << text << "\n"
                << Describe(Records(SQL_HANDLE_STMT, m_statement));
            EXPECT_EQ(SQL_ERROR, SQLExecute(m_statement)) << text;
            const std::vector<DiagRecord> records = Records(SQL_HANDLE_STMT, m_statement);
            ASSERT_FALSE(records.empty()) << text;
            EXPECT_EQ("07002", records[0].m_state) << bind << text << "\n" << Describe(records);
            EXPECT_EQ(101315, records[0].m_native) << bind << text << "\n" << Describe(records);
        }
    }
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"[0, 0, 1, 2, 3, 3]"}}), Query("SELECT l FROM " + table + " WHERE k = 1"));
    EXPECT_EQ((TextRows{{"1"}}), Query("SELECT k FROM " + table));
}

// QueryMode 2, prepared and direct alike and for ODBC 2 and 3 applications:
// the useful record comes first. An invalid date literal is SQL's data
// error, not sent as CQL; GRANT, the application's CQL, has Cassandra's
// refusal first.
TEST_F(QueryModeTwoEndToEndTest, PreparedAndDirectGiveTheUsefulRecordFirst)
{
    const struct
    {
        std::string m_text;
        const char* m_odbc3;
        const char* m_odbc2;
        const char* m_named;
    } cases[] = {
        {"SELECT {d '2024-02-30'} FROM " + Table(Own("written")), "22007", "22008", "2024-02-30"},
        {"GRANT SELECT ON KEYSPACE " + std::string(KEYSPACE) + " TO nobody", "42000", "37000", "Cassandra"},
    };
    for (const SQLINTEGER version : {SQL_OV_ODBC3, SQL_OV_ODBC2})
    {
        ASSERT_NO_FATAL_FAILURE(UseOdbcVersion(version));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
        for (const auto& c : cases)
        {
            for (const bool prepare : {true, false})
            {
                Outcome outcome = RunOnce(c.m_text, prepare);
                SQLRETURN result = outcome.m_executed;
                while (SQL_SUCCEEDED(result))
                {
                    result = SQLFetch(m_statement);
                    outcome.m_records = Records(SQL_HANDLE_STMT, m_statement);
                }
                EXPECT_EQ(SQL_ERROR, result) << version << prepare << c.m_text;
                const std::vector<DiagRecord>& records = outcome.m_records;
                ASSERT_FALSE(records.empty()) << c.m_text;
                EXPECT_EQ((SQL_OV_ODBC2 == version) ? c.m_odbc2 : c.m_odbc3, records[0].m_state)
                    << version << " " << prepare << " " << c.m_text << "\n" << Describe(records);
                EXPECT_NE(std::string::npos, records[0].m_message.find(c.m_named))
                    << version << " " << prepare << " " << c.m_text << "\n" << Describe(records);
                const std::vector<DiagRecord> errors = ErrorRecords(m_statement);
                ASSERT_FALSE(errors.empty()) << c.m_text;
                EXPECT_EQ(records[0].m_message, errors[0].m_message)
                    << version << " " << prepare << " " << c.m_text << "\n" << Describe(errors);
            }
        }
    }
}

// A connection key that holds no value it takes is named with its value; the
// connect fails with 08001, as every failed connect does.
TEST_F(DiagnosticsEndToEndTest, NumberKeysNameTheKeyAndTheValue)
{
    std::vector<DiagRecord> records;
    const std::string node = "Driver={OrvelCassandra};Host=" + HostOf(PlainNodeEndpoint()) + ";";
    for (const char* pair :
         {"Port=abc", "Port=99999x", "Port=90x42", "QueryMode=two", "SSLMode=3", "AuthMech=one"})
    {
        const std::string text = pair;
        const std::string key = text.substr(0, text.find('='));
        records = FailedConnect(node + text + ";");
        ASSERT_FALSE(records.empty()) << pair;
        EXPECT_EQ("08001", records[0].m_state) << Describe(records);
        const std::string named = key + " cannot be \"" + text.substr(key.size() + 1);
        EXPECT_NE(std::string::npos, records[0].m_message.find(named)) << Describe(records);
    }
}

// Every key of the connection-key table that takes a number, a yes/no word
// or a required text refuses a value outside its range: the connect fails
// with 08001 naming the key and the value, whatever other keys say.
TEST_F(DiagnosticsEndToEndTest, EveryKeyRefusesAValueOutsideItsRange)
{
    const std::string host = "Host=" + HostOf(PlainNodeEndpoint()) + ";";
    const struct
    {
        const char* m_key;
        const char* m_value;
        const char* m_others;
    } cases[] = {
        {"Host", "", ""},
        {"Host", ",,", ""},
        {"Port", "0", ""},
        {"AuthMech", "-1", ""},
        {"QueryMode", "-2", ""},
        {"TunableConsistency", "x", ""},
        {"SerialConsistency", "1.5", ""},
        {"BatchType", "unlogged", ""},
        {"BatchLimit", "-1", ""},
        {"RequestTimeout", "-1", ""},
        {"RowsPerPage", "0", ""},
        {"RowsPerPage", "-5", ""},
        {"RowsPerPage", "ten", ""},
        {"EnablePaging", "2", ""},
        {"EnableNullInsert", "x", ""},
        {"EnableCaseSensitive", "x", ""},
        {"UseSqlWVarchar", "x", ""},
        {"StringColumnLength", "-1", ""},
        {"BinaryColumnLength", "x", ""},
        {"DecimalColumnScale", "-3", ""},
        {"SSLMode", "-1", ""},
        {"UseSslIdentityCheck", "x", ""},
        {"UseSslIdentityCheck", "x", "SSLMode=0;"},
        {"SSLUserCertsPath", "", "SSLMode=2;SSLUserKeyPath=/nowhere/key.pem;"},
        {"SSLUserKeyPath", "", "SSLMode=2;SSLUserCertsPath=/nowhere/cert.pem;"},
        {"COLoadBalancingPolicy", "5", ""},
        {"COLoadBalancingPolicy", "-1", ""},
        {"EnableTokenAware", "x", ""},
        {"EnableLatencyAware", "x", ""},
    };
    for (const auto& c : cases)
    {
        const std::string key = c.m_key;
        const std::string pair = key + "=" + c.m_value + ";";
        const std::string text =
            std::string("Driver={OrvelCassandra};") + (("Host" == key) ? pair : host + pair) + c.m_others;
        const std::vector<DiagRecord> records = FailedConnect(text);
        ASSERT_FALSE(records.empty()) << text;
        EXPECT_EQ("08001", records[0].m_state) << text << "\n" << Describe(records);
        EXPECT_NE(std::string::npos, records[0].m_message.find(key + " cannot be \"" + c.m_value + "\""))
            << text << "\n" << Describe(records);
    }
}

// A yes/no key takes 1/0, true/false and yes/no in any case; any other
// value fails the connect, naming the key and the value.
TEST_F(DiagnosticsEndToEndTest, YesNoKeysTakeTheirWordsAndRefuseOthers)
{
    const std::string node = "Driver={OrvelCassandra};Host=" + HostOf(PlainNodeEndpoint()) + ";";
    for (const char* pair : {"EnablePaging=maybe", "EnableNullInsert=2", "EnableCaseSensitive=", "UseSqlWVarchar=Y",
                             "EnableTokenAware=on", "UseSslIdentityCheck=nope;SSLMode=1;SSLTrustedCertsPath=/x"})
    {
        const std::string text = pair;
        const std::string key = text.substr(0, text.find('='));
        const std::string value = text.substr(key.size() + 1, text.find(';') - key.size() - 1);
        const std::vector<DiagRecord> records = FailedConnect(node + text + ";");
        ASSERT_FALSE(records.empty()) << pair;
        EXPECT_NE(std::string::npos, records[0].m_message.find(key + " cannot be \"" + value + "\""))
            << Describe(records);
    }
    // The identifier case the application is told follows the word.
    const struct
    {
        const char* m_value;
        SQLUSMALLINT m_case;
    } words[] = {{"1", SQL_IC_SENSITIVE}, {"TRUE", SQL_IC_SENSITIVE}, {"yes", SQL_IC_SENSITIVE},
                 {"0", SQL_IC_LOWER},     {"False", SQL_IC_LOWER},    {"NO", SQL_IC_LOWER}};
    for (const auto& word : words)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, std::string("EnableCaseSensitive=") + word.m_value + ";"));
        SQLUSMALLINT identifierCase = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_IDENTIFIER_CASE, &identifierCase, 0, nullptr));
        EXPECT_EQ(word.m_case, identifierCase) << word.m_value;
    }
}

// A number a connection does not take falls back to a value it names, with
// the warning 01S00 on the connect; the statement then runs in that mode.
TEST_F(DiagnosticsEndToEndTest, KeysThatFallBackSayWhichValueIsUsed)
{
    const struct
    {
        const char* m_pair;
        const char* m_used;
    } cases[] = {{"TunableConsistency=42", "1 (ONE)"},
                 {"QueryMode=7", "2 (SQL with the CQL fall-back)"},
                 {"AuthMech=3", "0 (no authentication)"}};
    for (const auto& c : cases)
    {
        SQLHDBC connection = SQL_NULL_HANDLE;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        const std::string keys = std::string("DSN=") + SQL_DSN + ";" + c.m_pair + ";";
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLDriverConnect(connection, nullptr, (SQLCHAR*)keys.c_str(), SQL_NTS,
                                                          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        const std::vector<DiagRecord> records = Records(SQL_HANDLE_DBC, connection);
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        const std::string text = c.m_pair;
        const std::string key = text.substr(0, text.find('='));
        const std::string value = text.substr(key.size() + 1);
        bool isNamed = false;
        for (const DiagRecord& record : records)
        {
            isNamed = isNamed || (("01S00" == record.m_state) &&
                                  (std::string::npos != record.m_message.find(key + " cannot be \"" + value + "\"")) &&
                                  (std::string::npos != record.m_message.find(std::string(c.m_used) + " is used")));
        }
        EXPECT_TRUE(isNamed) << c.m_pair << "\n" << Describe(records);
    }
    // QueryMode 2: SQL, and what SQL cannot parse goes to Cassandra as CQL.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=7;"));
    EXPECT_EQ(TextRows({{"local"}}), Query("SELECT key FROM system.local WHERE key = 'local'"));
    EXPECT_EQ(TextRows({{"local"}}), Query("SELECT key FROM system.local WHERE key = 'local' ALLOW FILTERING"));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
