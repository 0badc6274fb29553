// Handles, connections and diagnostics through the real Driver Manager.

#include <dlfcn.h>

#include <cstring>

#include <set>
#include <vector>

#include "tests/ODBC/EndToEnd/EndToEndFixture.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

const ::testing::Environment* const s_registration =
    ::testing::AddGlobalTestEnvironment(new PrivateDriverRegistration);

class HandlesEndToEndTest : public EndToEndTest
{};

TEST_F(HandlesEndToEndTest, EveryHandleKindIsAllocatedAndFreed)
{
    ConnectAnsi();
    SQLHSTMT statement = SQL_NULL_HANDLE;
    SQLHDESC descriptor = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_connection, &descriptor))
        << Diagnostics(SQL_HANDLE_DBC, m_connection);
    // The explicit descriptor serves as the statement's row descriptor.
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(statement, SQL_ATTR_APP_ROW_DESC, descriptor, 0))
        << Diagnostics(SQL_HANDLE_STMT, statement);
    SQLHDESC current = SQL_NULL_HANDLE;
    EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(statement, SQL_ATTR_APP_ROW_DESC, &current, 0, nullptr));
    EXPECT_EQ(descriptor, current);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(statement, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
    m_isConnected = false;
}

TEST_F(HandlesEndToEndTest, ConnectsThroughBothFormsAndReportsTheConnectionString)
{
    ConnectWide();
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
    m_isConnected = false;

    SQLCHAR out[256] = {};
    SQLSMALLINT outLength = 0;
    const SQLRETURN result = SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)"DRIVER={OrvelTest};Host=localhost",
                                              SQL_NTS, out, sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(result)) << Diagnostics(SQL_HANDLE_DBC, m_connection);
    m_isConnected = true;
    const std::string connectionString(reinterpret_cast<char*>(out));
    EXPECT_NE(std::string::npos, connectionString.find("=localhost")) << connectionString;
    EXPECT_EQ(static_cast<SQLSMALLINT>(connectionString.size()), outLength);
}

// A failed connection leaves the data store's error, readable through both
// diagnostics forms; a missing required key names the key.
TEST_F(HandlesEndToEndTest, FailedConnectionsCarryTheDriversDiagnostics)
{
    EXPECT_EQ(SQL_ERROR, SQLConnect(m_connection, (SQLCHAR*)BAD_DSN, SQL_NTS, nullptr, 0, nullptr, 0));
    const std::string ansi = Diagnostics(SQL_HANDLE_DBC, m_connection);
    EXPECT_EQ(0u, ansi.find("08001:")) << ansi;

    SQLWCHAR state[6] = {};
    SQLWCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetDiagRecW(SQL_HANDLE_DBC, m_connection, 1, state, &native, message, 512, &length));
    EXPECT_EQ(u"08001", std::u16string(reinterpret_cast<char16_t*>(state)));
    EXPECT_EQ(static_cast<size_t>(length), std::char_traits<char16_t>::length(reinterpret_cast<char16_t*>(message)));

    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDiagField(SQL_HANDLE_DBC, m_connection, 0, SQL_DIAG_NUMBER, &count, 0, nullptr));
    EXPECT_LE(1, count);
    SQLCHAR ansiState[6] = {};
    SQLSMALLINT stateLength = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDiagField(SQL_HANDLE_DBC, m_connection, 1, SQL_DIAG_SQLSTATE, ansiState,
                                           sizeof(ansiState), &stateLength));
    EXPECT_STREQ("08001", reinterpret_cast<char*>(ansiState));
    EXPECT_EQ(5, stateLength);

    const SQLRETURN missing = SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)"DRIVER={OrvelTest};", SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    EXPECT_EQ(SQL_ERROR, missing);
    const std::string text = Diagnostics(SQL_HANDLE_DBC, m_connection);
    EXPECT_NE(std::string::npos, text.find("Host")) << text;
}

// An ANSI diagnostics message cut to a small buffer keeps whole characters,
// reports the whole length and adds no record.
TEST_F(HandlesEndToEndTest, ShortDiagnosticsBuffersCutTheMessageOnly)
{
    EXPECT_EQ(SQL_ERROR, SQLConnect(m_connection, (SQLCHAR*)BAD_DSN, SQL_NTS, nullptr, 0, nullptr, 0));
    SQLCHAR state[6] = {};
    SQLCHAR message[8] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              SQLGetDiagRec(SQL_HANDLE_DBC, m_connection, 1, state, &native, message, sizeof(message), &length));
    EXPECT_EQ(7u, std::strlen(reinterpret_cast<char*>(message)));
    EXPECT_LT(7, length);
    SQLSMALLINT count = 0;
    SQLGetDiagField(SQL_HANDLE_DBC, m_connection, 0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    SQLCHAR second[6] = {};
    EXPECT_EQ(SQL_NO_DATA,
              SQLGetDiagRec(SQL_HANDLE_DBC, m_connection, count + 1, second, &native, message, 8, &length));
}

TEST_F(HandlesEndToEndTest, InvalidHandlesAreRefused)
{
    ConnectAnsi();
    AllocateStatement();
    // A statement handle where a connection is expected.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLEndTran(SQL_HANDLE_DBC, m_statement, SQL_COMMIT));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLFreeHandle(SQL_HANDLE_STMT, nullptr));
}

// What the driver's SQLGetFunctions reports (asked directly: the Driver
// Manager answers with its own view) is exactly what the library exports.
TEST(DriverFunctionsEndToEndTest, ReportedFunctionsAreTheExportedOnes)
{
    void* library = dlopen(ORVEL_TEST_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    auto allocate = reinterpret_cast<SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*)>(dlsym(library, "SQLAllocHandle"));
    auto setEnvironment =
        reinterpret_cast<SQLRETURN (*)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)>(dlsym(library, "SQLSetEnvAttr"));
    auto connect = reinterpret_cast<SQLRETURN (*)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                                  SQLSMALLINT*, SQLUSMALLINT)>(dlsym(library, "SQLDriverConnect"));
    auto getFunctions =
        reinterpret_cast<SQLRETURN (*)(SQLHDBC, SQLUSMALLINT, SQLUSMALLINT*)>(dlsym(library, "SQLGetFunctions"));
    auto disconnect = reinterpret_cast<SQLRETURN (*)(SQLHDBC)>(dlsym(library, "SQLDisconnect"));
    auto release = reinterpret_cast<SQLRETURN (*)(SQLSMALLINT, SQLHANDLE)>(dlsym(library, "SQLFreeHandle"));
    SQLHENV environment = SQL_NULL_HANDLE;
    SQLHDBC connection = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
    ASSERT_EQ(SQL_SUCCESS, setEnvironment(environment, SQL_ATTR_ODBC_VERSION,
                                          reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
    ASSERT_EQ(SQL_SUCCESS, allocate(SQL_HANDLE_DBC, environment, &connection));
    ASSERT_TRUE(SQL_SUCCEEDED(connect(connection, nullptr, (SQLCHAR*)"DRIVER={OrvelTest};Host=localhost", SQL_NTS, nullptr, 0,
                                      nullptr, SQL_DRIVER_NOPROMPT)));
    std::vector<SQLUSMALLINT> bitmap(SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, 0);
    ASSERT_EQ(SQL_SUCCESS, getFunctions(connection, SQL_API_ODBC3_ALL_FUNCTIONS, bitmap.data()));
    disconnect(connection);
    release(SQL_HANDLE_DBC, connection);
    release(SQL_HANDLE_ENV, environment);

    struct Function
    {
        SQLUSMALLINT m_id;
        const char* m_name;
    };
    const Function functions[] = {
        {SQL_API_SQLALLOCHANDLE, "SQLAllocHandle"},   {SQL_API_SQLBINDCOL, "SQLBindCol"},
        {SQL_API_SQLBINDPARAMETER, "SQLBindParameter"}, {SQL_API_SQLBROWSECONNECT, "SQLBrowseConnect"},
        {SQL_API_SQLCANCEL, "SQLCancel"},             {SQL_API_SQLCANCELHANDLE, "SQLCancelHandle"},
        {SQL_API_SQLCLOSECURSOR, "SQLCloseCursor"},   {SQL_API_SQLCOLATTRIBUTE, "SQLColAttribute"},
        {SQL_API_SQLCOLUMNPRIVILEGES, "SQLColumnPrivileges"}, {SQL_API_SQLCOLUMNS, "SQLColumns"},
        {SQL_API_SQLCONNECT, "SQLConnect"},           {SQL_API_SQLCOPYDESC, "SQLCopyDesc"},
        {SQL_API_SQLDATASOURCES, "SQLDataSources"},   {SQL_API_SQLDESCRIBECOL, "SQLDescribeCol"},
        {SQL_API_SQLDESCRIBEPARAM, "SQLDescribeParam"}, {SQL_API_SQLDISCONNECT, "SQLDisconnect"},
        {SQL_API_SQLDRIVERCONNECT, "SQLDriverConnect"}, {SQL_API_SQLDRIVERS, "SQLDrivers"},
        {SQL_API_SQLENDTRAN, "SQLEndTran"},           {SQL_API_SQLEXECDIRECT, "SQLExecDirect"},
        {SQL_API_SQLEXECUTE, "SQLExecute"},           {SQL_API_SQLEXTENDEDFETCH, "SQLExtendedFetch"},
        {SQL_API_SQLFETCH, "SQLFetch"},               {SQL_API_SQLFETCHSCROLL, "SQLFetchScroll"},
        {SQL_API_SQLFOREIGNKEYS, "SQLForeignKeys"},   {SQL_API_SQLFREEHANDLE, "SQLFreeHandle"},
        {SQL_API_SQLFREESTMT, "SQLFreeStmt"},         {SQL_API_SQLGETCONNECTATTR, "SQLGetConnectAttr"},
        {SQL_API_SQLGETCURSORNAME, "SQLGetCursorName"}, {SQL_API_SQLGETDATA, "SQLGetData"},
        {SQL_API_SQLGETDESCFIELD, "SQLGetDescField"}, {SQL_API_SQLGETDESCREC, "SQLGetDescRec"},
        {SQL_API_SQLGETDIAGFIELD, "SQLGetDiagField"}, {SQL_API_SQLGETDIAGREC, "SQLGetDiagRec"},
        {SQL_API_SQLGETENVATTR, "SQLGetEnvAttr"},     {SQL_API_SQLGETFUNCTIONS, "SQLGetFunctions"},
        {SQL_API_SQLGETINFO, "SQLGetInfo"},           {SQL_API_SQLGETSTMTATTR, "SQLGetStmtAttr"},
        {SQL_API_SQLGETTYPEINFO, "SQLGetTypeInfo"},   {SQL_API_SQLMORERESULTS, "SQLMoreResults"},
        {SQL_API_SQLNATIVESQL, "SQLNativeSql"},       {SQL_API_SQLNUMPARAMS, "SQLNumParams"},
        {SQL_API_SQLNUMRESULTCOLS, "SQLNumResultCols"}, {SQL_API_SQLPARAMDATA, "SQLParamData"},
        {SQL_API_SQLPREPARE, "SQLPrepare"},           {SQL_API_SQLPRIMARYKEYS, "SQLPrimaryKeys"},
        {SQL_API_SQLPROCEDURECOLUMNS, "SQLProcedureColumns"}, {SQL_API_SQLPROCEDURES, "SQLProcedures"},
        {SQL_API_SQLPUTDATA, "SQLPutData"},           {SQL_API_SQLROWCOUNT, "SQLRowCount"},
        {SQL_API_SQLSETCONNECTATTR, "SQLSetConnectAttr"}, {SQL_API_SQLSETCURSORNAME, "SQLSetCursorName"},
        {SQL_API_SQLSETDESCFIELD, "SQLSetDescField"}, {SQL_API_SQLSETDESCREC, "SQLSetDescRec"},
        {SQL_API_SQLSETENVATTR, "SQLSetEnvAttr"},     {SQL_API_SQLSETPOS, "SQLSetPos"},
        {SQL_API_SQLSETSTMTATTR, "SQLSetStmtAttr"},   {SQL_API_SQLSPECIALCOLUMNS, "SQLSpecialColumns"},
        {SQL_API_SQLSTATISTICS, "SQLStatistics"},     {SQL_API_SQLTABLEPRIVILEGES, "SQLTablePrivileges"},
        {SQL_API_SQLTABLES, "SQLTables"},
    };
    std::set<SQLUSMALLINT> named;
    for (const Function& function : functions)
    {
        named.insert(function.m_id);
        EXPECT_EQ(nullptr != dlsym(library, function.m_name), SQL_FUNC_EXISTS(bitmap.data(), function.m_id))
            << function.m_name;
    }
    for (SQLUSMALLINT id = 0; id < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * 16; ++id)
    {
        EXPECT_FALSE((0 == named.count(id)) && SQL_FUNC_EXISTS(bitmap.data(), id)) << "reported, not listed: " << id;
    }
    dlclose(library);
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
