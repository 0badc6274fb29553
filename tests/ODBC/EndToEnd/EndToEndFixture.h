#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/ODBC/EndToEnd/DriverManagerHelpers.h"
#include "tests/Support/TestDirectory.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace ODBC {
namespace Test {

// The data sources every end-to-end test reaches through unixODBC: the test
// driver library registered in a private odbcinst.ini with Threading = 0, one
// data source that connects, one whose host the test data store refuses and
// one without the host it requires.
constexpr const char* GOOD_DSN = "OrvelTestDSN";
constexpr const char* BAD_DSN = "OrvelBadDSN";
constexpr const char* NO_HOST_DSN = "OrvelNoHostDSN";

// Points unixODBC at the private files for the whole test program (unixODBC
// reads them once per process).
class PrivateDriverRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_directory.reset(new Support::Test::TestDirectory());
        Support::Test::TestDirectory::WriteFile(*m_directory / "odbcinst.ini",
                                                std::string("[OrvelTest]\nDriver = ") +
                                                    Orvel::Test::TestDriverPath() + "\nThreading = 0\n");
        Support::Test::TestDirectory::WriteFile(
            *m_directory / "odbc.ini",
            std::string("[") + GOOD_DSN + "]\nDriver = OrvelTest\nHost = localhost\n\n[" + BAD_DSN +
                "]\nDriver = OrvelTest\nHost = unreachable\n\n[" + NO_HOST_DSN + "]\nDriver = OrvelTest\n");
        setenv("ODBCSYSINI", m_directory->Path().c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        setenv("ODBCINI", (*m_directory / "odbc.ini").c_str(), 1);
    }

    void TearDown() override { m_directory.reset(); }

private:
    std::unique_ptr<Support::Test::TestDirectory> m_directory;
};

inline std::u16string Wide(const char* ascii)
{
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

inline SQLWCHAR* W(std::u16string& text)
{
    return reinterpret_cast<SQLWCHAR*>(&text[0]);
}

// An environment (ODBC 3.80) and a connection handle, connected through the
// ANSI or the wide functions.
class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AllocateEnvironmentAndConnection(m_environment, m_connection));
    }

    void TearDown() override
    {
        if (SQL_NULL_HANDLE != m_statement)
        {
            SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        }
        if (m_isConnected)
        {
            SQLDisconnect(m_connection);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }

    void ConnectAnsi()
    {
        const SQLRETURN result = SQLConnect(m_connection, (SQLCHAR*)GOOD_DSN, SQL_NTS, (SQLCHAR*)"", SQL_NTS,
                                            (SQLCHAR*)"", SQL_NTS);
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << Diagnostics(SQL_HANDLE_DBC, m_connection);
        m_isConnected = true;
    }

    void ConnectWide()
    {
        std::u16string text = Wide("DSN=") + Wide(GOOD_DSN) + u";";
        SQLWCHAR out[512];
        SQLSMALLINT outLength = 0;
        const SQLRETURN result = SQLDriverConnectW(m_connection, nullptr, W(text), SQL_NTS, out, 512,
                                                   &outLength, SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << Diagnostics(SQL_HANDLE_DBC, m_connection);
        m_isConnected = true;
    }

    void Connect(bool isWide)
    {
        if (isWide)
        {
            ConnectWide();
        }
        else
        {
            ConnectAnsi();
        }
    }

    void AllocateStatement()
    {
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    std::string StatementDiagnostics() { return Diagnostics(SQL_HANDLE_STMT, m_statement); }

    SQLHENV m_environment = SQL_NULL_HANDLE;
    SQLHDBC m_connection = SQL_NULL_HANDLE;
    SQLHSTMT m_statement = SQL_NULL_HANDLE;
    bool m_isConnected = false;
};

} // namespace Test
} // namespace ODBC
} // namespace Orvel
