/*
 * Resolves ODBC functions by name in a library that is already open and keeps them as typed
 * function pointers, so that a test calls the driver itself. Load comes first and has to succeed,
 * because every pointer is null until then. Diagnostics reads error records through the resolved
 * SQLGetDiagRec, with the same loop that the Driver Manager tests use. Nothing here opens or
 * closes the library: the caller keeps it loaded for as long as a pointer may be called.
 */
#pragma once

// The ODBC entry points of a driver library loaded with dlopen, called
// without the Driver Manager.

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "tests/ODBC/EndToEnd/DriverManagerHelpers.h"

namespace Orvel {
namespace ODBC {
namespace Test {

struct DirectDriverEntries
{
    // Looks every entry up in the library; a failure names the missing ones.
    ::testing::AssertionResult Load(void* library)
    {
        std::string missing;
        // Missing names are collected instead of stopping at the first, so that one run reports
        // them all. The cast takes its type from the member passed in, and the compiler cannot
        // compare that with the library's function: a member's signature has to match the ODBC
        // prototype.
        const auto find = [&](auto& function, const char* name) {
            // The parameter is a reference, so decltype yields a reference type; it is stripped to
            // get the plain pointer type for the cast.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            if (nullptr == function)
            {
                // The leading space separates the names and also follows "lacks" in the failure
                // text, as in "the library lacks SQLFetch SQLTables".
                missing += std::string(" ") + name;
            }
        };
        find(m_allocate, "SQLAllocHandle");
        find(m_free, "SQLFreeHandle");
        find(m_setEnvironment, "SQLSetEnvAttr");
        find(m_connect, "SQLDriverConnect");
        find(m_disconnect, "SQLDisconnect");
        find(m_setConnection, "SQLSetConnectAttr");
        find(m_getConnection, "SQLGetConnectAttr");
        find(m_getInfo, "SQLGetInfo");
        find(m_nativeSql, "SQLNativeSql");
        find(m_getDiagnostic, "SQLGetDiagRec");
        find(m_setStatement, "SQLSetStmtAttr");
        find(m_execDirect, "SQLExecDirect");
        find(m_prepare, "SQLPrepare");
        find(m_bindParameter, "SQLBindParameter");
        find(m_execute, "SQLExecute");
        find(m_fetch, "SQLFetch");
        find(m_getData, "SQLGetData");
        find(m_cancel, "SQLCancel");
        find(m_freeStatement, "SQLFreeStmt");
        find(m_tables, "SQLTables");
        if (missing.empty())
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the library lacks" << missing;
    }

    // "SQLSTATE:message" of every record, one per line.
    std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) const
    {
        // Needs a Load that found SQLGetDiagRec. The handle must come from this driver's own
        // m_allocate, as a Driver Manager handle means nothing to the driver.
        return DiagnosticsThrough(m_getDiagnostic, handleType, handle);
    }

    SQLRETURN (*m_allocate)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*) = nullptr;
    SQLRETURN (*m_free)(SQLSMALLINT, SQLHANDLE) = nullptr;
    SQLRETURN (*m_setEnvironment)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN (*m_connect)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
                           SQLUSMALLINT) = nullptr;
    SQLRETURN (*m_disconnect)(SQLHDBC) = nullptr;
    SQLRETURN (*m_setConnection)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN (*m_getConnection)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) = nullptr;
    SQLRETURN (*m_getInfo)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) = nullptr;
    SQLRETURN (*m_nativeSql)(SQLHDBC, SQLCHAR*, SQLINTEGER, SQLCHAR*, SQLINTEGER, SQLINTEGER*) = nullptr;
    SQLRETURN (*m_getDiagnostic)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*,
                                 SQLSMALLINT, SQLSMALLINT*) = nullptr;
    SQLRETURN (*m_setStatement)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN (*m_execDirect)(SQLHSTMT, SQLCHAR*, SQLINTEGER) = nullptr;
    SQLRETURN (*m_prepare)(SQLHSTMT, SQLCHAR*, SQLINTEGER) = nullptr;
    SQLRETURN (*m_bindParameter)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                 SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) = nullptr;
    SQLRETURN (*m_execute)(SQLHSTMT) = nullptr;
    SQLRETURN (*m_fetch)(SQLHSTMT) = nullptr;
    SQLRETURN (*m_getData)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) = nullptr;
    SQLRETURN (*m_cancel)(SQLHSTMT) = nullptr;
    SQLRETURN (*m_freeStatement)(SQLHSTMT, SQLUSMALLINT) = nullptr;
    SQLRETURN (*m_tables)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                          SQLSMALLINT) = nullptr;
};

} // namespace Test
} // namespace ODBC
} // namespace Orvel
