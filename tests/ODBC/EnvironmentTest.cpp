/*
 * Drives one ODBC environment through the calls an application makes: attributes, connection
 * handles and ending transactions. The fixture installs the test data store, has a driver create
 * the environment, and looks the object up by its handle, so the tests call its methods directly
 * and read its diagnostics. Most of the rules checked depend on state: attributes need the ODBC
 * version first, are locked while a connection exists, and open again once the last one is freed.
 * For transactions, a stub connection takes the place of a real one and records which end calls
 * reach it.
 */
#include "ODBC/Environment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Connection.h"
#include "ODBC/Driver.h"
#include "ODBC/EnvironmentAttributes.h"
#include "Support/Security/ICredentials.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/TestDataStore/TestDriver.h"
#include "tests/DSI/TestDataStore/TestLogger.h"

namespace Orvel {
namespace ODBC {
namespace {

using Support::AttributeData;
using Support::orvel_wstring;

// ODBC passes an integer attribute in the pointer argument itself, so the value is cast and no
// address is taken.
SQLPOINTER AsPointer(uint64_t value)
{
    return reinterpret_cast<SQLPOINTER>(value);
}

// A connection whose transaction is open or not, counting its end calls.
class TransactionConnection : public Connection
{
public:
    // The base class gets a real data store connection from the environment, so that just the
    // transaction calls are replaced. The list is held by reference: several connections append to
    // one list, and its order is the order of the calls.
    TransactionConnection(Environment& environment, bool isOpen, SQLRETURN result, std::vector<int>& calls,
                          int id)
        : Connection(environment, environment.GetDataStoreEnvironment()->CreateConnection(),
                     Support::AutoPtr<Support::ICredentials>()),
          m_isOpen(isOpen), m_result(result), m_calls(calls), m_id(id)
    {}

    bool HasOpenTransaction() override { return m_isOpen; }
    SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLSMALLINT completionType) override
    {
        EXPECT_EQ(SQL_HANDLE_ENV, handleType);
        // Packs connection and completion type into one number. With SQL_COMMIT as 0 and
        // SQL_ROLLBACK as 1, a rollback on connection 2 records 2 * 10 + 1 = 21.
        m_calls.push_back(m_id * 10 + completionType);
        return m_result;
    }

private:
    bool m_isOpen;
    SQLRETURN m_result;
    std::vector<int>& m_calls;
    int m_id;
};

class EnvironmentTest : public ::testing::Test
{
protected:
    EnvironmentTest()
    {
        // The data store is installed before the driver initializes, and the environment is
        // created after both. The handle is a number the driver looks up, so the object is fetched
        // through GetEnvironment and the handle is not cast to a pointer.
        DSI::Test::InstallTestDataStore();
        m_driver.EnsureInitialized();
        m_driver.CreateEnvironment(&m_handle);
        m_environment = m_driver.GetEnvironment(reinterpret_cast<uintptr_t>(m_handle));
    }

    // Most tests call this first, because an environment without a version refuses other
    // attributes with HY010.
    SQLRETURN SetVersion(uint64_t version)
    {
        return m_environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, AsPointer(version), 0);
    }

    SQLHANDLE Allocate()
    {
        SQLHANDLE connection = nullptr;
        EXPECT_EQ(SQL_SUCCESS, m_environment->SQLAllocHandle(SQL_HANDLE_DBC, m_handle, &connection));
        return connection;
    }

    // The first record's SQLSTATE and message; empty when there is none.
    std::u16string State()
    {
        // Five characters and a terminator. The zero fill is what makes the result empty when
        // there is no record to copy.
        char16_t state[6] = {};
        m_environment->GetDiagnostics().SQLGetDiagRec(1, state, nullptr, nullptr, 0, nullptr);
        return state;
    }

    std::u16string Message()
    {
        // Longer messages are cut at 255 characters, which is enough for the tests that search for
        // a phrase.
        char16_t message[256] = {};
        m_environment->GetDiagnostics().SQLGetDiagRec(1, nullptr, nullptr, message, 256, nullptr);
        return message;
    }

    Driver m_driver;
    SQLHANDLE m_handle = nullptr;
    Environment* m_environment = nullptr;
};

TEST_F(EnvironmentTest, AttributesBeforeAndAfterTheVersion)
{
    struct AttributeCase
    {
        const char* m_name;
        SQLINTEGER m_attribute;
        bool m_isSet;
        // For a set this is the value passed in. For a read it is the value expected back, looked
        // at only when the read succeeds.
        uint64_t m_value;
        SQLRETURN m_expected;
        std::u16string m_state;
    };
    // In order: the version comes first, and a refused one is not kept.
    const AttributeCase cases[] = {
        {"output NTS first", SQL_ATTR_OUTPUT_NTS, true, SQL_TRUE, SQL_ERROR, u"HY010"},
        {"pooling first", SQL_ATTR_CONNECTION_POOLING, false, 0, SQL_ERROR, u"HY010"},
        {"version read first", SQL_ATTR_ODBC_VERSION, false, SQL_OV_ODBC3, SQL_SUCCESS, u""},
        {"bad version", SQL_ATTR_ODBC_VERSION, true, 5, SQL_ERROR, u"HY024"},
        {"still a sequence error", SQL_ATTR_CP_MATCH, false, 0, SQL_ERROR, u"HY010"},
        {"version", SQL_ATTR_ODBC_VERSION, true, SQL_OV_ODBC3_80, SQL_SUCCESS, u""},
        {"version kept", SQL_ATTR_ODBC_VERSION, false, SQL_OV_ODBC3_80, SQL_SUCCESS, u""},
        {"pooling default", SQL_ATTR_CONNECTION_POOLING, false, 0, SQL_SUCCESS, u""},
        {"pooling set", SQL_ATTR_CONNECTION_POOLING, true, 1, SQL_SUCCESS, u""},
        {"pooling read", SQL_ATTR_CONNECTION_POOLING, false, 1, SQL_SUCCESS, u""},
        {"output NTS", SQL_ATTR_OUTPUT_NTS, true, SQL_TRUE, SQL_SUCCESS, u""},
        {"output NTS off", SQL_ATTR_OUTPUT_NTS, true, SQL_FALSE, SQL_ERROR, u"HYC00"},
        {"wide characters are UTF-16", 1065, false, 1, SQL_SUCCESS, u""},
        {"unknown attribute set", 999, true, 1, SQL_ERROR, u"HY000"},
        {"unknown attribute read", 999, false, 0, SQL_NO_DATA, u""},
        {"not settable", 1065, true, 3, SQL_ERROR, u"HY000"},
    };
    // All rows run against the same environment, so a row can depend on the ones above it:
    // "pooling read" finds 1 because "pooling set" stored it. A new row has to go where the state
    // suits it.
    for (const AttributeCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        uint64_t read = 0;
        SQLINTEGER length = 0;
        const SQLRETURN result = c.m_isSet
                                     ? m_environment->SQLSetEnvAttr(c.m_attribute, AsPointer(c.m_value), 0)
                                     : m_environment->SQLGetEnvAttr(c.m_attribute, &read, 8, &length);
        EXPECT_EQ(c.m_expected, result);
        // Rows that succeed expect an empty state even right after a failed one, so each call has
        // to drop the record of the call before.
        EXPECT_EQ(c.m_state, State());
        if (!c.m_isSet && (SQL_SUCCESS == result))
        {
            // Just the low 32 bits of the eight-byte buffer are compared.
            EXPECT_EQ(c.m_value, read & 0xFFFFFFFFu);
        }
    }
}

TEST_F(EnvironmentTest, AttributesAreNamedInTheLog)
{
    // The cast holds because the fixture installed the test data store as the driver singleton.
    auto* dataStore = static_cast<DSI::Test::TestDriver*>(DSI::DSIDriverSingleton::GetDriver());
    DSI::Test::TestLogger& log = dataStore->GetTestLog();
    // Drops what the fixture's own set-up logged, so that the counts below cover the two reads
    // alone.
    log.Clear();
    uint64_t value = 0;
    m_environment->SQLGetEnvAttr(SQL_ATTR_ODBC_VERSION, &value, 8, nullptr);
    // An attribute number without a name is still logged, under a fallback name. The results of
    // both reads are ignored, since the log is what is tested.
    m_environment->SQLGetEnvAttr(4242, &value, 8, nullptr);
    EXPECT_EQ(1u, log.Count("Attribute: SQL_ATTR_ODBC_VERSION (200)"));
    EXPECT_EQ(1u, log.Count("Attribute: Unknown Attribute (4242)"));
    EXPECT_EQ(2u, log.Count("TRACE Environment::SQLGetEnvAttr: +++++ enter +++++"));
}

TEST_F(EnvironmentTest, TextAttributesAreWrittenWithTruncation)
{
    ASSERT_EQ(SQL_SUCCESS, SetVersion(SQL_OV_ODBC3));
    const std::u16string key = u"application-key";
    // The cast is there because ODBC takes a non-const pointer even for input. SQL_NTS has the
    // length found from the terminator.
    ASSERT_EQ(SQL_SUCCESS, m_environment->SQLSetEnvAttr(EnvironmentAttributes::ATTR_APPLICATION_KEY,
                                                        const_cast<char16_t*>(key.c_str()), SQL_NTS));
    char16_t buffer[8] = {};
    SQLINTEGER length = 0;
    // The buffer is 16 bytes, so seven characters and a terminator fit and "application-key" is
    // cut to "applica". The length reported is that of the whole text, 15 characters or 30 bytes,
    // which tells the caller how much room to provide.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_environment->SQLGetEnvAttr(EnvironmentAttributes::ATTR_APPLICATION_KEY,
                                                                  buffer, sizeof(buffer), &length));
    EXPECT_EQ(u"01004", State());
    EXPECT_EQ(u"applica", std::u16string(buffer));
    EXPECT_EQ(static_cast<SQLINTEGER>(key.size() * 2), length);
    // A negative length other than SQL_NTS is refused.
    EXPECT_EQ(SQL_ERROR, m_environment->SQLSetEnvAttr(EnvironmentAttributes::ATTR_APPLICATION_KEY,
                                                      const_cast<char16_t*>(key.c_str()), -7));
    EXPECT_EQ(u"HY090", State());
}

TEST_F(EnvironmentTest, ConnectionsMoveTheEnvironmentBetweenItsStates)
{
    ASSERT_EQ(SQL_SUCCESS, SetVersion(SQL_OV_ODBC3));
    SQLHANDLE ignored = nullptr;
    EXPECT_EQ(SQL_ERROR, m_environment->SQLAllocHandle(SQL_HANDLE_STMT, m_handle, &ignored));
    EXPECT_EQ(u"HY000", State());
    EXPECT_NE(std::u16string::npos, Message().find(u"Only connection handles"));
    // With no connection allocated the free is refused for that reason, before the handle itself
    // matters. Further down, the same call with a stale handle gives a different message.
    EXPECT_EQ(SQL_ERROR, m_environment->SQLFreeHandle(SQL_HANDLE_DBC, m_handle));
    EXPECT_NE(std::u16string::npos, Message().find(u"no connection"));

    const SQLHANDLE first = Allocate();
    // Handles are consecutive numbers shared by environments and connections, so the first
    // connection follows directly after its environment.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m_handle) + 1, reinterpret_cast<uintptr_t>(first));
    Connection* connection = m_driver.GetConnection(reinterpret_cast<uintptr_t>(first));
    ASSERT_NE(nullptr, connection);
    // A new connection takes over the environment's ODBC version, which decides how its SQLSTATEs
    // are reported.
    EXPECT_EQ(SQL_OV_ODBC3, connection->GetDiagnostics().GetOdbcVersion());
    // While a connection exists, environment attributes can't be changed. The same call succeeds
    // at the end of the test.
    EXPECT_EQ(SQL_ERROR, m_environment->SQLSetEnvAttr(SQL_ATTR_CONNECTION_POOLING, AsPointer(1), 0));
    EXPECT_EQ(u"HY010", State());
    const SQLHANDLE second = Allocate();

    EXPECT_EQ(SQL_SUCCESS, m_environment->SQLFreeHandle(SQL_HANDLE_DBC, first));
    EXPECT_EQ(nullptr, m_driver.GetConnection(reinterpret_cast<uintptr_t>(first)));
    // The second connection is still allocated, so this reaches the check of the handle and
    // reports "not a connection" instead of "no connection".
    EXPECT_EQ(SQL_ERROR, m_environment->SQLFreeHandle(SQL_HANDLE_DBC, first));
    EXPECT_NE(std::u16string::npos, Message().find(u"not a connection"));
    EXPECT_EQ(SQL_SUCCESS, m_environment->SQLFreeHandle(SQL_HANDLE_DBC, second));

    // Back in E1: attributes can change again, and there is nothing to free.
    EXPECT_EQ(SQL_SUCCESS, m_environment->SQLSetEnvAttr(SQL_ATTR_CONNECTION_POOLING, AsPointer(1), 0));
    EXPECT_EQ(SQL_ERROR, m_environment->SQLFreeHandle(SQL_HANDLE_DBC, second));
    EXPECT_NE(std::u16string::npos, Message().find(u"no connection"));
}

// A connection of another environment is not this one's to free.
TEST_F(EnvironmentTest, ConnectionOfAnotherEnvironmentIsNotFreed)
{
    SetVersion(SQL_OV_ODBC3);
    SQLHANDLE otherHandle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, m_driver.CreateEnvironment(&otherHandle));
    Environment* other = m_driver.GetEnvironment(reinterpret_cast<uintptr_t>(otherHandle));
    SQLHANDLE foreign = nullptr;
    ASSERT_EQ(SQL_SUCCESS, other->SQLAllocHandle(SQL_HANDLE_DBC, otherHandle, &foreign));
    // Gives this environment a connection of its own. Without one the free below would be refused
    // for having no connections, and ownership would not be tested.
    Allocate();
    EXPECT_EQ(SQL_ERROR, m_environment->SQLFreeHandle(SQL_HANDLE_DBC, foreign));
    // The refused free must leave the connection registered, so that its own environment can still
    // free it.
    EXPECT_NE(nullptr, m_driver.GetConnection(reinterpret_cast<uintptr_t>(foreign)));
    EXPECT_EQ(SQL_SUCCESS, other->SQLFreeHandle(SQL_HANDLE_DBC, foreign));
}

TEST_F(EnvironmentTest, EndTranInEachState)
{
    SetVersion(SQL_OV_ODBC3);
    // Without any connection the call returns an error but posts no record, so the State helper is
    // not used here and the diagnostics are asked directly.
    EXPECT_EQ(SQL_ERROR, m_environment->SQLEndTran(SQL_COMMIT));
    EXPECT_EQ(0, m_environment->GetDiagnostics().GetRecordCount());
    char16_t state[6];
    EXPECT_EQ(SQL_NO_DATA,
              m_environment->GetDiagnostics().SQLGetDiagRec(1, state, nullptr, nullptr, 0, nullptr));

    Allocate();
    // 2 is neither SQL_COMMIT nor SQL_ROLLBACK.
    EXPECT_EQ(SQL_ERROR, m_environment->SQLEndTran(2));
    EXPECT_EQ(u"HY012", State());
    // A connection without an open transaction has nothing to end, and that counts as success.
    EXPECT_EQ(SQL_SUCCESS, m_environment->SQLEndTran(SQL_COMMIT));
    EXPECT_EQ(SQL_SUCCESS, m_environment->SQLEndTran(SQL_ROLLBACK));
}

// Only connections with a transaction open are ended, in allocation order,
// and the first result that is not success is the environment's.
TEST_F(EnvironmentTest, CommitAndRollbackReachOpenTransactionsOnly)
{
    SetVersion(SQL_OV_ODBC3);
    // Goes through the real allocation, because the stubs below are added directly and not by
    // SQLAllocHandle.
    Allocate(); // E2
    std::vector<int> calls;
    m_environment->AddConnection(
        std::unique_ptr<Connection>(new TransactionConnection(*m_environment, false, SQL_ERROR, calls, 1)));
    m_environment->AddConnection(std::unique_ptr<Connection>(
        new TransactionConnection(*m_environment, true, SQL_SUCCESS_WITH_INFO, calls, 2)));
    m_environment->AddConnection(
        std::unique_ptr<Connection>(new TransactionConnection(*m_environment, true, SQL_SUCCESS, calls, 3)));
    // Connection 1 has no open transaction, so its SQL_ERROR never shows. Connection 2 is ended
    // first and returns SQL_SUCCESS_WITH_INFO. The walk stops there, and connection 3 records no
    // call although it is open.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_environment->SQLEndTran(SQL_COMMIT));
    EXPECT_EQ((std::vector<int>{20}), calls);
    calls.clear();
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_environment->SQLEndTran(SQL_ROLLBACK));
    EXPECT_EQ((std::vector<int>{21}), calls);
}

TEST_F(EnvironmentTest, TransactionsAreCountedAcrossConnections)
{
    SetVersion(SQL_OV_ODBC3);
    Connection* first = m_driver.GetConnection(reinterpret_cast<uintptr_t>(Allocate()));
    Connection* second = m_driver.GetConnection(reinterpret_cast<uintptr_t>(Allocate()));
    // The test data store has no transactions until told otherwise.
    try
    {
        // The refusal is an exception, not a return code. The line after it runs only if nothing
        // was thrown.
        m_environment->BeginConnectionTransaction(*first);
        ADD_FAILURE() << "transactions without support";
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ(Support::DIAG_HYC00, e.GetDiagState());
    }
    for (Connection* connection : {first, second})
    {
        // Once this property is 1, the begins below are accepted on both connections.
        connection->GetDataStoreConnection()->SetProperty(136, AttributeData::MakeNewUInt16AttributeData(1));
    }
    m_environment->BeginConnectionTransaction(*first);
    m_environment->BeginConnectionTransaction(*second); // the data store runs several
    // Set on the second connection alone, while two transactions are already open. The next begin
    // consults this connection's property and is refused.
    second->GetDataStoreConnection()->SetProperty(
        87, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"N")));
    try
    {
        m_environment->BeginConnectionTransaction(*second);
        ADD_FAILURE() << "a second transaction where only one may be open";
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ(orvel_wstring(u"MultipleTransNotSupported"), e.GetMessageKey());
    }
    m_environment->EndConnectionTransaction();
    m_environment->EndConnectionTransaction();
    m_environment->EndConnectionTransaction(); // never below zero
    // This connection now allows one open transaction, so the begin goes through only if the count
    // is back at zero. An exception here would fail the test.
    m_environment->BeginConnectionTransaction(*second);
}

} // namespace
} // namespace ODBC
} // namespace Orvel
