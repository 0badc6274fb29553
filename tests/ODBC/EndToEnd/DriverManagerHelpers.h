#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

#include <gtest/gtest.h>

namespace Orvel {
namespace ODBC {
namespace Test {

// "SQLSTATE:message" of every record, one per line, read with getDiagRec
// (SQLGetDiagRec's signature).
template <typename GetDiagRec>
std::string DiagnosticsThrough(GetDiagRec getDiagRec, SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::string text;
    for (SQLSMALLINT record = 1;; ++record)
    {
        SQLCHAR state[6] = {};
        SQLCHAR message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                getDiagRec(handleType, handle, record, state, &native, message, sizeof(message), &length)))
        {
            return text;
        }
        text += std::string(reinterpret_cast<char*>(state)) + ":" + reinterpret_cast<char*>(message) + "\n";
    }
}

// The same through the Driver Manager.
inline std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    return DiagnosticsThrough(&SQLGetDiagRec, handleType, handle);
}

// An environment that declared ODBC 3.80 and a connection handle on it.
inline void AllocateEnvironmentAndConnection(SQLHENV& environment, SQLHDBC& connection)
{
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
    ASSERT_EQ(SQL_SUCCESS, SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection));
}

} // namespace Test
} // namespace ODBC
} // namespace Orvel
