// The driver library's dynamic symbol table: the Driver Manager finds every
// entry point it looks up, under its own name and under libltdl's module
// prefix (looked up first), and nothing of the driver's C++ inside is
// exported, where a host's own symbols of the same names would take its place.

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// The defined dynamic symbols of a library, as nm lists them.
std::set<std::string> ExportedNames(const std::string& library)
{
    std::set<std::string> names;
    FILE* listing = popen(("nm -D --defined-only --format=posix '" + library + "'").c_str(), "r");
    if (nullptr == listing)
    {
        return names;
    }
    char line[4096];
    while (nullptr != fgets(line, sizeof(line), listing))
    {
        const std::string text(line);
        names.insert(text.substr(0, text.find(' ')));
    }
    pclose(listing);
    return names;
}

TEST(LibraryExportsEndToEndTest, ExportsTheOdbcEntryPointsTheSetupFunctionsAndTheClientApiOnly)
{
    const std::set<std::string> entryPoints = {
        "SQLAllocHandle", "SQLBindCol", "SQLBindParameter", "SQLBrowseConnect", "SQLBrowseConnectW", "SQLCancel",
        "SQLCancelHandle", "SQLCloseCursor", "SQLColAttribute", "SQLColAttributeW", "SQLColumnPrivileges",
        "SQLColumnPrivilegesW", "SQLColumns", "SQLColumnsW", "SQLConnect", "SQLConnectW", "SQLCopyDesc",
        "SQLDescribeCol", "SQLDescribeColW", "SQLDescribeParam", "SQLDisconnect", "SQLDriverConnect",
        "SQLDriverConnectW", "SQLEndTran", "SQLExecDirect", "SQLExecDirectW", "SQLExecute", "SQLExtendedFetch",
        "SQLFetch", "SQLFetchScroll", "SQLForeignKeys", "SQLForeignKeysW", "SQLFreeHandle", "SQLFreeStmt",
        "SQLGetConnectAttr", "SQLGetConnectAttrW", "SQLGetCursorName", "SQLGetCursorNameW", "SQLGetData",
        "SQLGetDescField", "SQLGetDescFieldW", "SQLGetDescRec", "SQLGetDescRecW", "SQLGetDiagField",
        "SQLGetDiagFieldW", "SQLGetDiagRec", "SQLGetDiagRecW", "SQLGetEnvAttr", "SQLGetFunctions", "SQLGetInfo",
        "SQLGetInfoW", "SQLGetStmtAttr", "SQLGetStmtAttrW", "SQLGetTypeInfo", "SQLGetTypeInfoW", "SQLMoreResults",
        "SQLNativeSql", "SQLNativeSqlW", "SQLNumParams", "SQLNumResultCols", "SQLParamData", "SQLPrepare",
        "SQLPrepareW", "SQLPrimaryKeys", "SQLPrimaryKeysW", "SQLProcedureColumns", "SQLProcedureColumnsW",
        "SQLProcedures", "SQLProceduresW", "SQLPutData", "SQLRowCount", "SQLSetConnectAttr", "SQLSetConnectAttrW",
        "SQLSetCursorName", "SQLSetCursorNameW", "SQLSetDescField", "SQLSetDescFieldW", "SQLSetDescRec",
        "SQLSetEnvAttr", "SQLSetPos", "SQLSetStmtAttr", "SQLSetStmtAttrW", "SQLSpecialColumns",
        "SQLSpecialColumnsW", "SQLStatistics", "SQLStatisticsW", "SQLTablePrivileges", "SQLTablePrivilegesW",
        "SQLTables", "SQLTablesW", "ConfigDSN", "ConfigDSNW", "ODBCINSTGetProperties",
    };
    std::set<std::string> expected;
    for (const std::string& name : entryPoints)
    {
        expected.insert(name);
        expected.insert("libcassandraodbc_LTX_" + name);
    }
    const std::set<std::string> exported = ExportedNames(Orvel::Test::CassandraDriverPath());
    std::set<std::string> driverNames;
    size_t clientNames = 0;
    for (const std::string& name : exported)
    {
        if (0 == name.compare(0, 5, "cass_"))
        {
            ++clientNames;
        }
        else
        {
            driverNames.insert(name);
        }
    }
    EXPECT_EQ(expected, driverNames);
    EXPECT_LT(0u, clientNames) << "the client's C API is not exported";
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
