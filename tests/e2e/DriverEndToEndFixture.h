#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/Support/TestDirectory.h"
#include "tests/TestPaths/TestCommand.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// Data sources of the driver library on the plain test node: CQL text
// (QueryMode 1), and SQL with the CQL fall-back (QueryMode 2).
constexpr const char* CQL_DSN = "OrvelCassandraCQL";
constexpr const char* SQL_DSN = "OrvelCassandraSQL";
// SQL mode through a driver entry with Threading = 0, as the installation
// registers it: unixODBC then passes calls of several threads on one
// connection to the driver as they come.
constexpr const char* THREADED_SQL_DSN = "OrvelCassandraSQLThreads";

// "host:port" of the plain test node; empty when the variable is unset.
inline std::string PlainNodeEndpoint()
{
    const char* value = getenv("ORVEL_TEST_CASSANDRA_PLAIN");
    return (nullptr == value) ? std::string() : std::string(value);
}

// Registers the driver library and its data sources in private files for
// the whole program (unixODBC reads them once per process).
class DriverRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const std::string endpoint = PlainNodeEndpoint();
        const size_t colon = endpoint.rfind(':');
        const std::string host = (std::string::npos == colon) ? endpoint : endpoint.substr(0, colon);
        const std::string port =
            (std::string::npos == colon) ? std::string("9042") : endpoint.substr(colon + 1);
        const std::string node = "Host = " + host + "\nPort = " + port + "\n";
        m_directory.reset(new Support::Test::TestDirectory());
        Support::Test::TestDirectory::WriteFile(*m_directory / "odbcinst.ini",
                                                std::string("[OrvelCassandra]\nDriver = ") +
                                                    Orvel::Test::CassandraDriverPath() +
                                                    "\n\n[OrvelCassandraThreads]\nDriver = " +
                                                    Orvel::Test::CassandraDriverPath() + "\nThreading = 0\n");
        Support::Test::TestDirectory::WriteFile(
            *m_directory / "odbc.ini", std::string("[") + CQL_DSN + "]\nDriver = OrvelCassandra\n" + node +
                                           "QueryMode = 1\n\n[" + SQL_DSN + "]\nDriver = OrvelCassandra\n" +
                                           node + "QueryMode = 2\n\n[" + THREADED_SQL_DSN +
                                           "]\nDriver = OrvelCassandraThreads\n" + node + "QueryMode = 2\n");
        setenv("ODBCSYSINI", m_directory->Path().c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        setenv("ODBCINI", (*m_directory / "odbc.ini").c_str(), 1);
    }

    void TearDown() override { m_directory.reset(); }

private:
    std::unique_ptr<Support::Test::TestDirectory> m_directory;
};

// One registration for the whole program, whichever of its sources include
// this.
inline const ::testing::Environment* const s_driverRegistration =
    ::testing::AddGlobalTestEnvironment(new DriverRegistration);

// "SQLSTATE:message" of every record, one per line.
inline std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::string text;
    for (SQLSMALLINT record = 1;; ++record)
    {
        SQLCHAR state[6] = {};
        SQLCHAR message[2048] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof(message), &length)))
        {
            return text;
        }
        text += std::string(reinterpret_cast<char*>(state)) + ":" + reinterpret_cast<char*>(message) + "\n";
    }
}

// UTF-8 to UTF-16LE bytes.
inline std::string Utf16Bytes(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const int extra = (lead < 0x80) ? 0 : (lead < 0xE0) ? 1 : (lead < 0xF0) ? 2 : 3;
        uint32_t code = (0 == extra) ? lead : (lead & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
        {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += 1 + extra;
        auto unit = [&out](uint32_t u) {
            out.push_back(static_cast<char>(u & 0xFF));
            out.push_back(static_cast<char>(u >> 8));
        };
        if (code >= 0x10000)
        {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
        {
            unit(code);
        }
    }
    return out;
}

// UTF-16LE bytes to UTF-8; a lone surrogate becomes its own three bytes.
inline std::string Utf8OfUtf16Bytes(const std::string& bytes)
{
    const auto unitAt = [&bytes](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        uint32_t code = unitAt(i);
        if ((0xD800 <= code) && (code < 0xDC00) && (i + 3 < bytes.size()) && (0xDC00 <= unitAt(i + 2)) &&
            (unitAt(i + 2) < 0xE000))
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        }
        const int extra = (code < 0x80) ? 0 : (code < 0x800) ? 1 : (code < 0x10000) ? 2 : 3;
        static const unsigned char s_leads[] = {0x00, 0xC0, 0xE0, 0xF0};
        out.push_back(static_cast<char>(s_leads[extra] | (code >> (6 * extra))));
        for (int k = extra - 1; k >= 0; --k)
        {
            out.push_back(static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F)));
        }
    }
    return out;
}

using Orvel::Test::RunCommand;

// Bytes the process has passed to write() (the driver's swap files among them).
inline uint64_t WrittenBytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
    {
        if ("wchar:" == key)
        {
            return value;
        }
    }
    return 0;
}

// Rows of cells as text; NULL cells read as "NULL".
typedef std::vector<std::vector<std::string>> TextRows;

// The rows in order, for results whose order SQL leaves open.
inline TextRows Sorted(TextRows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A text shared by the driver and SQLite: "@" stands before each table name,
// to be replaced by the prefix (the keyspace and a dot, or nothing).
inline std::string Qualified(const std::string& text, const std::string& prefix)
{
    std::string result;
    for (char c : text)
    {
        if ('@' == c)
        {
            result += prefix;
        }
        else
        {
            result += c;
        }
    }
    return result;
}

// A CQL mode connection of its own, beside the test's: another client.
class CqlConnection
{
public:
    CqlConnection()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection);
        const std::string text = std::string("DSN=") + CQL_DSN + ";";
        m_isOpen = SQL_SUCCEEDED(SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS,
                                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)) &&
                   SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }
    ~CqlConnection()
    {
        SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }
    CqlConnection(const CqlConnection&) = delete;
    CqlConnection& operator=(const CqlConnection&) = delete;

    bool IsOpen() const { return m_isOpen; }

    // Runs the text, which must succeed.
    void Run(const std::string& text)
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        const SQLRETURN result = SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS);
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << text << "\n" << Diagnostics(SQL_HANDLE_STMT, m_statement);
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }

protected:
    SQLHSTMT m_statement = SQL_NULL_HSTMT;

private:
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    bool m_isOpen = false;
};

// A connection to the test node (ODBC 3.80) and one statement on it. Fails,
// never skips, when the node is not named or does not answer.
class DriverEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(PlainNodeEndpoint().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS, SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION,
                                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
    }

    void TearDown() override
    {
        Disconnect();
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }

    // Disconnects and takes a new environment of the ODBC version
    // (SQL_OV_ODBC2, SQL_OV_ODBC3 …) for the next Connect.
    void UseOdbcVersion(SQLINTEGER version)
    {
        Disconnect();
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS, SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION,
                                             reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(version)), 0));
    }

    // Connects with "DSN=<dsn>;" and the extra keys ("Key=value;...").
    void Connect(const char* dsn, const std::string& extraKeys = std::string())
    {
        Disconnect();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        SQLSetConnectAttr(m_connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
        std::string text = std::string("DSN=") + dsn + ";" + extraKeys;
        SQLCHAR out[1024];
        SQLSMALLINT outLength = 0;
        const SQLRETURN result = SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, out,
                                                  sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << Diagnostics(SQL_HANDLE_DBC, m_connection);
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    void Disconnect()
    {
        if (SQL_NULL_HANDLE != m_statement)
        {
            SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
            m_statement = SQL_NULL_HANDLE;
        }
        if (SQL_NULL_HANDLE != m_connection)
        {
            SQLDisconnect(m_connection);
            SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
            m_connection = SQL_NULL_HANDLE;
        }
    }

    // Connects in CQL mode and makes the keyspace (replication factor 1) when
    // absent; Table and CreateTable name tables of it.
    void ConnectWithKeyspace(const std::string& keyspace)
    {
        m_keyspace = keyspace;
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
        ASSERT_NO_FATAL_FAILURE(
            Run("CREATE KEYSPACE IF NOT EXISTS " + keyspace +
                " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"));
    }

    // A table of the keyspace ConnectWithKeyspace made.
    std::string Table(const std::string& name) const { return m_keyspace + "." + name; }

    // ctest runs the tests of one executable at the same time: each test
    // names its own table after itself (Cassandra names are at most 48
    // characters).
    static std::string TestTableName()
    {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).substr(0, 48);
    }

    // One SQLGetData call: its return code, the indicator and the SQLSTATE of
    // its first diagnostic record ("" for none).
    struct CellRead
    {
        SQLRETURN m_result = SQL_ERROR;
        SQLLEN m_indicator = 0;
        std::string m_state;
    };

    CellRead GetCell(SQLUSMALLINT column, SQLSMALLINT cType, void* buffer, SQLLEN length)
    {
        CellRead read;
        read.m_result = SQLGetData(m_statement, column, cType, buffer, length, &read.m_indicator);
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[512];
        SQLSMALLINT messageLength = 0;
        if ((SQL_SUCCESS != read.m_result) &&
            SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, m_statement, 1, state, &native, message,
                                        sizeof(message), &messageLength)))
        {
            read.m_state = reinterpret_cast<char*>(state);
        }
        return read;
    }

    // Drops and creates a table of the keyspace.
    void CreateTable(const std::string& name, const std::string& definition)
    {
        ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + Table(name)));
        ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + Table(name) + " " + definition));
    }

    std::string StatementDiagnostics() { return Diagnostics(SQL_HANDLE_STMT, m_statement); }

    // Runs the text; the statement's cursor is closed first and left open
    // for the caller.
    SQLRETURN ExecDirect(const std::string& text)
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS);
    }

    void Run(const std::string& text)
    {
        const SQLRETURN result = ExecDirect(text);
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << text << "\n" << StatementDiagnostics();
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }

    // Every row of the open cursor, each cell read with SQLGetData as SQL_C_CHAR.
    TextRows FetchText()
    {
        TextRows rows;
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        SQLRETURN fetched;
        while (SQL_SUCCEEDED(fetched = SQLFetch(m_statement)))
        {
            std::vector<std::string> row;
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
            {
                row.push_back(GetText(column));
            }
            rows.push_back(row);
        }
        EXPECT_EQ(SQL_NO_DATA, fetched) << StatementDiagnostics();
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return rows;
    }

    // One cell as SQL_C_CHAR, read in pieces; "NULL" for NULL.
    std::string GetText(SQLUSMALLINT column)
    {
        std::string text;
        char buffer[256];
        SQLLEN indicator = 0;
        SQLRETURN result;
        while (SQL_SUCCEEDED(
            result = SQLGetData(m_statement, column, SQL_C_CHAR, buffer, sizeof(buffer), &indicator)))
        {
            if (SQL_NULL_DATA == indicator)
            {
                return "NULL";
            }
            const size_t piece = ((SQL_NO_TOTAL == indicator) || (indicator >= (SQLLEN)sizeof(buffer)))
                                     ? sizeof(buffer) - 1
                                     : static_cast<size_t>(indicator);
            text.append(buffer, piece);
            if (SQL_SUCCESS == result)
            {
                break;
            }
        }
        EXPECT_TRUE(SQL_SUCCEEDED(result) || (SQL_NO_DATA == result)) << StatementDiagnostics();
        return text;
    }

    TextRows Query(const std::string& text)
    {
        const SQLRETURN result = ExecDirect(text);
        EXPECT_TRUE(SQL_SUCCEEDED(result)) << text << "\n" << StatementDiagnostics();
        return SQL_SUCCEEDED(result) ? FetchText() : TextRows();
    }

    SQLHENV m_environment = SQL_NULL_HANDLE;
    SQLHDBC m_connection = SQL_NULL_HANDLE;
    SQLHSTMT m_statement = SQL_NULL_HANDLE;
    std::string m_keyspace;
};

// A test connected to its own keyspace (made when missing) before each test.
class KeyspaceEndToEndTest : public DriverEndToEndTest
{
protected:
    explicit KeyspaceEndToEndTest(const char* keyspace) : m_ownKeyspace(keyspace) {}

    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(m_ownKeyspace));
    }

private:
    const char* m_ownKeyspace;
};

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
