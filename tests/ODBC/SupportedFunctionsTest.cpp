/*
 * Checks which ODBC functions the driver reports as supported, in the three forms SQLGetFunctions
 * offers: the ODBC 3 bitmap, the ODBC 2 array and a single id. The first tests call
 * SupportedFunctions directly and pass the ODBC 2 flag themselves. The last one goes through real
 * connections, where the answer depends on the version declared on the environment.
 */
#include "ODBC/SupportedFunctions.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "tests/ODBC/ConnectionTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

bool IsSet(const std::vector<SQLUSMALLINT>& bitmap, uint16_t id)
{
    // Each word holds 16 ids: id 68 is bit 4 of word 4.
    return SQL_FUNC_EXISTS(bitmap.data(), id);
}

} // namespace

// The ODBC 3 bitmap holds exactly the table, which includes SQLSetPos and
// SQLCancelHandle (as unixODBC numbers it) and no ODBC 2.x id.
TEST(SupportedFunctionsTest, Odbc3BitmapIsTheTable)
{
    size_t count = 0;
    const uint16_t* ids = SupportedFunctions::GetFunctionIds(count);
    const std::set<uint16_t> table(ids, ids + count);
    // The set drops duplicates, so this counts distinct ids.
    EXPECT_EQ(59u, table.size());
    // Starts with every bit set, so a bit that GetFunctions fails to clear shows up as a mismatch.
    std::vector<SQLUSMALLINT> bitmap(SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, 0xFFFF);
    SupportedFunctions::GetFunctions(SQL_API_ODBC3_ALL_FUNCTIONS, false, bitmap.data());
    for (uint16_t id = 0; id < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * 16; ++id)
    {
        EXPECT_EQ(table.count(id) == 1, IsSet(bitmap, id)) << id;
    }
    // The loop above only compares the bitmap with the table; these named ids also catch a wrong
    // table.
    for (uint16_t id :
         {SQL_API_SQLSETPOS, SQL_API_SQLCANCELHANDLE, SQL_API_SQLGETINFO, SQL_API_SQLBROWSECONNECT})
    {
        EXPECT_TRUE(IsSet(bitmap, id)) << id;
    }
    for (uint16_t id : {SQL_API_SQLBULKOPERATIONS, SQL_API_SQLBINDPARAM, SQL_API_SQLALLOCCONNECT,
                        SQL_API_SQLDATASOURCES, SQL_API_SQLDRIVERS})
    {
        EXPECT_FALSE(IsSet(bitmap, id)) << id;
    }
}

TEST(SupportedFunctionsTest, Odbc2ArrayAndSingleIds)
{
    // 7 is neither SQL_TRUE nor SQL_FALSE, so an element left unwritten fails either check.
    std::vector<SQLUSMALLINT> array(100, 7);
    SupportedFunctions::GetFunctions(SQL_API_ALL_FUNCTIONS, false, array.data());
    EXPECT_EQ(SQL_TRUE, array[SQL_API_SQLALLOCCONNECT]);
    EXPECT_EQ(SQL_TRUE, array[SQL_API_SQLSETPOS]);
    EXPECT_EQ(SQL_TRUE, array[SQL_API_SQLTRANSACT]);
    EXPECT_EQ(SQL_FALSE, array[SQL_API_SQLBULKOPERATIONS]);
    EXPECT_EQ(SQL_FALSE, array[0]);

    struct SingleCase
    {
        uint16_t m_id;
        bool m_isOdbc2;
        SQLUSMALLINT m_expected;
    };
    // SQLAllocConnect changes its answer with the flag, while 4000 is the first id past the
    // bitmap's 250 * 16 bits.
    const SingleCase cases[] = {
        {SQL_API_SQLALLOCCONNECT, true, SQL_TRUE}, {SQL_API_SQLALLOCCONNECT, false, SQL_FALSE},
        {SQL_API_SQLSETPOS, false, SQL_TRUE},      {SQL_API_SQLBULKOPERATIONS, false, SQL_FALSE},
        {SQL_API_SQLFETCHSCROLL, true, SQL_TRUE},  {4000, false, SQL_FALSE},
    };
    for (const SingleCase& row : cases)
    {
        SQLUSMALLINT supported = 7;
        SupportedFunctions::GetFunctions(row.m_id, row.m_isOdbc2, &supported);
        EXPECT_EQ(row.m_expected, supported) << row.m_id;
    }
}

// Through the connection: an application that declared ODBC 2 sees the
// ODBC 2.x functions one by one.
class SupportedFunctionsConnectionTest : public ConnectionFixture
{};

TEST_F(SupportedFunctionsConnectionTest, GetFunctionsFollowsTheApplicationsVersion)
{
    ASSERT_EQ(SQL_SUCCESS, Connect());
    SQLUSMALLINT supported = 7;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLGetFunctions(SQL_API_SQLALLOCCONNECT, &supported));
    EXPECT_EQ(SQL_FALSE, supported);

    // The version belongs to the environment, so a second one is needed, and it must be set before
    // a connection is allocated.
    SQLHANDLE handle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, m_driver.CreateEnvironment(&handle));
    Environment* odbc2 = m_driver.GetEnvironment(reinterpret_cast<uintptr_t>(handle));
    ASSERT_EQ(SQL_SUCCESS,
              odbc2->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0));
    // The handle goes in as the parent environment and comes back as the new connection.
    ASSERT_EQ(SQL_SUCCESS, odbc2->SQLAllocHandle(SQL_HANDLE_DBC, handle, &handle));
    Connection* connection = m_driver.GetConnection(reinterpret_cast<uintptr_t>(handle));
    ASSERT_EQ(SQL_SUCCESS, connection->SQLDriverConnectW(nullptr, W(u"DRIVER={Test};Host=h"), SQL_NTS,
                                                         nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    // The variable still holds SQL_FALSE from the first connection, so SQL_TRUE can only come from
    // this call.
    ASSERT_EQ(SQL_SUCCESS, connection->SQLGetFunctions(SQL_API_SQLALLOCCONNECT, &supported));
    EXPECT_EQ(SQL_TRUE, supported);
}

} // namespace Test
} // namespace ODBC
} // namespace Orvel
