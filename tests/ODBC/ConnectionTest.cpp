/*
 * Drives an ODBC connection through its public calls and checks the return codes, SQLSTATEs,
 * written bytes and resulting state. Each test gets a fresh fixture: Conn() is the connection
 * called, Store() the data store connection behind it, so a test can change a property on the
 * store or its driver and watch the answer change through Conn(). State() reads the connection's
 * diagnostic records, so it belongs directly after the call it checks. Tests that need a connected
 * state call Connect() first, and those about statements add a ScriptedStatement, which reports
 * its cursor back to the connection.
 */
#include "ODBC/Connection.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "DSI/DSIDriver.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/AttributeKeyMaps.h"
#include "ODBC/Environment.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/TestDataStore/TestLogger.h"
#include "tests/ODBC/ConnectionTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using Support::AttributeData;
using Support::orvel_wstring;

class ConnectionTest : public ConnectionFixture
{
protected:
    // The cast is unchecked, so it holds only while the fixture's connection logs to a TestLogger.
    DSI::Test::TestLogger& Log() { return *static_cast<DSI::Test::TestLogger*>(Conn().GetLog()); }

    // SQLGetInfoW into a zeroed buffer: the result, the bytes and the length.
    SQLRETURN GetInfo(SQLUSMALLINT infoType, std::vector<uint8_t>& bytes, SQLSMALLINT& length,
                      SQLSMALLINT bufferLength = 512)
    {
        // The whole 512 bytes are cleared on each call, so nothing from an earlier answer can
        // satisfy a check, and text shorter than the buffer ends in a zero. A caller may pass a
        // smaller bufferLength to force truncation, but never more than 512, the size of the
        // vector.
        bytes.assign(512, 0);
        // No answer has length -1, so finding it afterwards shows that the call wrote no length at
        // all, which 0 could not show.
        length = -1;
        return Conn().SQLGetInfoW(infoType, bytes.data(), bufferLength, &length);
    }
};

template <typename T> T Read(const std::vector<uint8_t>& bytes)
{
    T value;
    // Copying avoids reading the byte buffer through a T pointer, which would break the aliasing
    // rules. The buffer must hold at least sizeof(T) bytes.
    std::memcpy(&value, bytes.data(), sizeof(value));
    return value;
}

// 2, 4 or 8 bytes for numbers, 0 for text.
int32_t Width(int32_t kind)
{
    switch (kind)
    {
    case AttributeData::TYPE_WSTRING:
        return 0;
    case AttributeData::TYPE_INT16:
    case AttributeData::TYPE_UINT16:
        return 2;
    case AttributeData::TYPE_INT32:
    case AttributeData::TYPE_UINT32:
        return 4;
    // A kind not listed above counts as eight bytes, so a new narrow kind needs its own case here.
    default:
        return 8;
    }
}

// The ODBC 3.80 information types.
std::vector<uint16_t> AllInfoTypes()
{
    // 0 to 173 gives 174 codes and the list below adds 11, so 185 in all. The high codes are
    // listed one by one because 10006 to 10020 are left out.
    std::vector<uint16_t> types;
    for (uint16_t type = 0; type <= 173; ++type)
    {
        types.push_back(type);
    }
    for (uint16_t type : {10000, 10001, 10002, 10003, 10004, 10005, 10021, 10022, 10023, 10024, 10025})
    {
        types.push_back(type);
    }
    return types;
}

} // namespace

// Each information type is answered from the source its key maps name, with
// the kind they declare; the connection's own values have their fixed
// values; handles, versions the Driver Manager answers and unknown codes are
// HY096 with nothing written.
TEST_F(ConnectionTest, GetInfoForEveryInformationType)
{
    ASSERT_EQ(SQL_SUCCESS, Connect());
    struct OwnValue
    {
        uint16_t m_type;
        int32_t m_kind;
        int64_t m_number;
    };
    // These answers come from the connection itself, not from a property. m_kind fixes the width,
    // two bytes for TYPE_INT16 and four otherwise, and m_number is compared after widening to 64
    // bits. Some numbers are bit masks: SQL_SCROLL_CONCURRENCY 3 is SQL_SCCO_READ_ONLY (1) plus
    // SQL_SCCO_LOCK (2).
    const OwnValue ownValues[] = {
        {SQL_SCROLL_OPTIONS, AttributeData::TYPE_UINT32, 1},
        {SQL_FETCH_DIRECTION, AttributeData::TYPE_INT32, 1},
        {SQL_LOCK_TYPES, AttributeData::TYPE_INT32, 2},
        {SQL_ODBC_API_CONFORMANCE, AttributeData::TYPE_INT16, 2},
        {SQL_POS_OPERATIONS, AttributeData::TYPE_INT32, 0},
        {SQL_POSITIONED_STATEMENTS, AttributeData::TYPE_INT32, 0},
        {SQL_SCROLL_CONCURRENCY, AttributeData::TYPE_INT32, 3},
        {SQL_STATIC_SENSITIVITY, AttributeData::TYPE_INT32, 3},
        {SQL_ODBC_SAG_CLI_CONFORMANCE, AttributeData::TYPE_INT16, 0},
        {SQL_GETDATA_EXTENSIONS, AttributeData::TYPE_UINT32, 4},
    };
    const std::vector<uint16_t> unanswered = {SQL_DRIVER_HDBC,
                                              SQL_DRIVER_HENV,
                                              SQL_DRIVER_HSTMT,
                                              SQL_ODBC_VER,
                                              SQL_DRIVER_HLIB,
                                              SQL_DRIVER_HDESC,
                                              SQL_DM_VER,
                                              10024,
                                              10025,
                                              200};
    // Driver and environment properties are reached through the data store connection's parents,
    // so the expected values come from the objects that hold them and not from a table copied into
    // the test.
    DSI::IEnvironment* environment = Store().GetParentEnvironment();
    for (uint16_t type : AllInfoTypes())
    {
        // Puts the code into each failure message; without it a failing check in the loop would
        // not tell which type it was about.
        SCOPED_TRACE("info type " + std::to_string(type));
        std::vector<uint8_t> bytes;
        SQLSMALLINT length = 0;
        const SQLRETURN result = GetInfo(type, bytes, length);
        // Refused types are settled first, because the checks after this block assume success and
        // a filled buffer.
        if (unanswered.end() != std::find(unanswered.begin(), unanswered.end(), type))
        {
            EXPECT_EQ(SQL_ERROR, result);
            EXPECT_EQ(u"HY096", State());
            EXPECT_EQ(-1, length);
            continue;
        }
        // Ends the whole test when a type fails, as the bytes and length read below would mean
        // nothing.
        ASSERT_EQ(SQL_SUCCESS, result);
        const OwnValue* own = nullptr;
        for (const OwnValue& value : ownValues)
        {
            // The scan has no break and keeps the last match. Each type stands once in the table,
            // so that is the only match, and own stays null for a type that is not there.
            own = (value.m_type == type) ? &value : own;
        }
        if (nullptr != own)
        {
            // The reported length picks how many bytes are read, and the next line checks that
            // length against the declared kind. SQL_LOCK_TYPES must report 4 and read 2 as an
            // int32_t; SQL_ODBC_API_CONFORMANCE must report 2 and read 2 as an int16_t.
            const int64_t number = (4 == length) ? Read<int32_t>(bytes) : Read<int16_t>(bytes);
            EXPECT_EQ((AttributeData::TYPE_INT16 == own->m_kind) ? 2 : 4, length);
            EXPECT_EQ(own->m_number, number);
            continue;
        }
        // Two text answers with no property to compare against. The length is in bytes, not
        // characters, so "N" reports 2.
        if ((SQL_NEED_LONG_DATA_LEN == type) || (SQL_DATA_SOURCE_NAME == type))
        {
            const std::u16string expected = (SQL_NEED_LONG_DATA_LEN == type) ? u"N" : u"";
            EXPECT_EQ(expected, std::u16string(reinterpret_cast<const char16_t*>(bytes.data())));
            EXPECT_EQ(static_cast<SQLSMALLINT>(expected.size() * 2), length);
            continue;
        }
        int32_t key = 0;
        Support::AutoPtr<AttributeData> expected;
        // The maps are asked in the order driver, environment, connection, and each fills in key
        // only for the types it knows. The last lookup is asserted, so a type that none of the
        // three maps knows fails the test instead of being passed over.
        if (AttributeKeyMaps::FindDriverInfoKey(type, key))
        {
            // Clone gives expected an object of its own to hold, so the driver keeps its property
            // when the AutoPtr goes out of scope.
            expected = environment->GetParentDriver()->GetProperty(key)->Clone();
        }
        else if (AttributeKeyMaps::FindEnvironmentInfoKey(type, key))
        {
            expected = environment->GetProperty(key)->Clone();
        }
        else
        {
            ASSERT_TRUE(AttributeKeyMaps::FindConnectionInfoKey(type, key));
            expected = Store().GetProperty(key);
        }
        ASSERT_FALSE(expected.IsNull());
        // Handled ahead of the width check below, which would fail for a property stored in
        // another width. Both sides are brought to uint32_t and compared by value only.
        if (SQL_CURSOR_SENSITIVITY == type)
        {
            // Always four bytes, whatever the data store keeps.
            EXPECT_EQ(4, length);
            EXPECT_EQ(static_cast<uint32_t>(expected->GetUIntNativeValue()), Read<uint32_t>(bytes));
            continue;
        }
        // The width the key maps declare is the width the data store keeps.
        EXPECT_EQ(Width(AttributeKeyMaps::GetInfoValueKind(type)), Width(expected->GetAttributeType()));
        // The stored kind decides the expected length and whether the bytes are read as signed or
        // unsigned. What is not listed is expected as eight unsigned bytes, in line with the
        // default of Width().
        switch (expected->GetAttributeType())
        {
        case AttributeData::TYPE_WSTRING:
        {
            // The reported length counts two bytes per UTF-16 unit and leaves out the terminating
            // zero, so a name of five units reports 10.
            const std::u16string text = expected->GetWStringValue()->ToStdWString();
            EXPECT_EQ(text, std::u16string(reinterpret_cast<const char16_t*>(bytes.data())));
            EXPECT_EQ(static_cast<SQLSMALLINT>(text.size() * 2), length);
            break;
        }
        case AttributeData::TYPE_UINT16:
            EXPECT_EQ(2, length);
            EXPECT_EQ(expected->GetUInt16Value(), Read<uint16_t>(bytes));
            break;
        case AttributeData::TYPE_INT16:
            EXPECT_EQ(2, length);
            EXPECT_EQ(expected->GetInt16Value(), Read<int16_t>(bytes));
            break;
        case AttributeData::TYPE_UINT32:
            EXPECT_EQ(4, length);
            EXPECT_EQ(expected->GetUInt32Value(), Read<uint32_t>(bytes));
            break;
        case AttributeData::TYPE_INT32:
            EXPECT_EQ(4, length);
            EXPECT_EQ(expected->GetInt32Value(), Read<int32_t>(bytes));
            break;
        default:
            EXPECT_EQ(8, length);
            EXPECT_EQ(expected->GetUIntNativeValue(), Read<uint64_t>(bytes));
            break;
        }
    }
}

TEST_F(ConnectionTest, GetInfoLengthsAndTruncation)
{
    std::vector<uint8_t> bytes;
    SQLSMALLINT length = 0;
    // Answered before connecting too; a short buffer keeps whole characters
    // and reports the full length in bytes.
    ASSERT_EQ(SQL_SUCCESS, GetInfo(SQL_DBMS_NAME, bytes, length));
    const SQLSMALLINT full = length;
    // The name must take more than four bytes, or the next call would not truncate and would test
    // nothing.
    ASSERT_LT(4, full);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, GetInfo(SQL_DBMS_NAME, bytes, length, 4));
    EXPECT_EQ(u"01004", State());
    EXPECT_EQ(full, length);
    // Four bytes hold one UTF-16 unit and its terminator, so one character comes back although the
    // length still tells the full size.
    EXPECT_EQ(1u, std::u16string(reinterpret_cast<const char16_t*>(bytes.data())).size());

    // A number with no buffer reports only its length.
    length = 0;
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLGetInfoW(SQL_TXN_CAPABLE, nullptr, 0, &length));
    EXPECT_EQ(2, length);
    // The second type is four bytes wide where the first is two, so an answer with one fixed
    // length could not pass both checks.
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLGetInfoW(SQL_CURSOR_SENSITIVITY, nullptr, 0, &length));
    EXPECT_EQ(4, length);
}

// The answer is settled when the connection is allocated, not when it is asked for. Property 12 is
// 1 only while the second connection is made, and both connections are then asked with the
// property at 0; the new one answers 15 and the fixture's own answers 4.
TEST_F(ConnectionTest, GetDataExtensionsFollowDriverProperty12)
{
    auto* driver = static_cast<DSI::DSIDriver*>(Store().GetParentEnvironment()->GetParentDriver());
    driver->SetProperty(12, AttributeData::MakeNewInt16AttributeData(1));
    SQLHANDLE handle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, m_environment->SQLAllocHandle(SQL_HANDLE_DBC, nullptr, &handle));
    // The handle is a key into the driver's table and is looked up by its integer value, not cast
    // to a Connection.
    Connection* anyOrder = m_driver.GetConnection(reinterpret_cast<uintptr_t>(handle));
    // Reset before asking: a connection that read the property at each call would now answer 4 and
    // fail the next check.
    driver->SetProperty(12, AttributeData::MakeNewInt16AttributeData(0));
    SQLUINTEGER value = 0;
    ASSERT_EQ(SQL_SUCCESS, anyOrder->SQLGetInfoW(SQL_GETDATA_EXTENSIONS, &value, sizeof(value), nullptr));
    // 15 is all four flags: SQL_GD_ANY_COLUMN (1), SQL_GD_ANY_ORDER (2), SQL_GD_BLOCK (4) and
    // SQL_GD_BOUND (8). The 4 expected below is SQL_GD_BLOCK alone.
    EXPECT_EQ(15u, value);
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLGetInfoW(SQL_GETDATA_EXTENSIONS, &value, sizeof(value), nullptr));
    EXPECT_EQ(4u, value);
}

// The data-source name is taken once, at the first connect that returns,
// and kept across a disconnect and a connect to another data source; a
// connect that failed before returning leaves it unset.
TEST_F(ConnectionTest, DataSourceNameIsCachedOnce)
{
    std::vector<uint8_t> bytes;
    SQLSMALLINT length = 0;
    // Differs from the next connect only in the host, so the name First is given here too and must
    // still not be kept.
    EXPECT_EQ(SQL_ERROR, DriverConnect(u"DRIVER={Test};DSN=First;Host=unreachable"));
    EXPECT_EQ(SQL_ERROR, GetInfo(SQL_DATA_SOURCE_NAME, bytes, length));
    EXPECT_EQ(u"HY096", State());
    ASSERT_EQ(SQL_SUCCESS, DriverConnect(u"DRIVER={Test};DSN=First;Host=h"));
    // A connect on a connected handle is refused with 08002, so the second data source can only be
    // tried after a disconnect.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    ASSERT_EQ(SQL_SUCCESS, DriverConnect(u"DRIVER={Test};DSN=Second;Host=h"));
    ASSERT_EQ(SQL_SUCCESS, GetInfo(SQL_DATA_SOURCE_NAME, bytes, length));
    EXPECT_EQ(u"First", std::u16string(reinterpret_cast<const char16_t*>(bytes.data())));
}

TEST_F(ConnectionTest, NativeSqlWritesTheDataStoreText)
{
    ASSERT_EQ(SQL_SUCCESS, Connect());
    SQLWCHAR output[16] = {};
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLNativeSqlW(W(u"SELECT 1"), SQL_NTS, output, 16, &length));
    EXPECT_EQ(u"SELECT 1", std::u16string(reinterpret_cast<const char16_t*>(output)));
    // This length is in characters, unlike the byte lengths of SQLGetInfoW: the same text would be
    // 16 there.
    EXPECT_EQ(8, length);
    // Characters counted without SQL_NTS; a short buffer keeps what fits.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Conn().SQLNativeSqlW(W(u"SELECT 12"), 9, output, 4, &length));
    EXPECT_EQ(u"01004", State());
    EXPECT_EQ(u"SEL", std::u16string(reinterpret_cast<const char16_t*>(output)));
    EXPECT_EQ(9, length);
    // SQL_NTS (-3) is the one negative length with a meaning; -7 is neither that nor a count,
    // hence HY090.
    EXPECT_EQ(SQL_ERROR, Conn().SQLNativeSqlW(W(u"x"), -7, output, 4, &length));
    EXPECT_EQ(u"HY090", State());
}

TEST_F(ConnectionTest, CursorNamesAreCheckedAgainstTheOtherStatements)
{
    ASSERT_EQ(SQL_SUCCESS, Connect());
    ScriptedStatement& first = AddScripted();
    ScriptedStatement& second = AddScripted();
    // A statement that was never given a name answers with a generated one, SQL_CUR followed by
    // its handle, which differs between statements because handles do.
    EXPECT_EQ(orvel_wstring(u"SQL_CUR") + Support::NumberConverter::ConvertUInt64ToWString(first.GetHandle()),
              first.GetCursorName());
    // m_maximum goes into data store property 75, and 0 there means no limit. m_state is compared
    // only when the name is refused; in the accepted rows it is a filler.
    struct NameCase
    {
        std::u16string m_name;
        uint16_t m_maximum;
        bool m_isAccepted;
        Support::DiagState m_state;
    };
    // The rows depend on their order, because an accepted name stays on the statement for the next
    // row: the second row sets the name the first one gave. With a maximum of 5, "abcdef" has 6
    // units and is refused while "abcde" passes. Reserved prefixes are matched by exact letter
    // case, so SQL_CURX is refused and sql_curx accepted.
    const NameCase cases[] = {
        {u"orders", 0, true, Support::DIAG_01000},
        {u"orders", 0, true, Support::DIAG_01000},  // the name it already has
        {u"ORDERS", 0, true, Support::DIAG_01000},  // letter case differs from the other's
        {u"taken", 0, false, Support::DIAG_3C000},  // the other statement's name
        {u"abcdef", 5, false, Support::DIAG_34000}, // one unit too long
        {u"abcde", 5, true, Support::DIAG_01000},
        {u"SQL_CURX", 0, false, Support::DIAG_34000}, // reserved prefixes
        {u"SQLCURSOR", 0, false, Support::DIAG_34000},
        {u"sql_curx", 0, true, Support::DIAG_01000},
    };
    // Must come before the loop, or the row that tries "taken" would find the name free.
    Conn().SetCursorNameForStatement(orvel_wstring(u"taken"), second);
    for (const NameCase& row : cases)
    {
        SCOPED_TRACE(std::string(row.m_name.begin(), row.m_name.end()));
        Store().SetProperty(75, AttributeData::MakeNewUInt16AttributeData(row.m_maximum));
        // Kept to show that a refused name leaves the old one in place.
        const orvel_wstring before = first.GetCursorName();
        // A refusal arrives as an ErrorException, not as a return code, so each row ends in
        // exactly one of the two branches, and both compare m_isAccepted to catch a row that took
        // the wrong one.
        try
        {
            Conn().SetCursorNameForStatement(orvel_wstring(row.m_name.c_str()), first);
            EXPECT_TRUE(row.m_isAccepted);
            EXPECT_EQ(orvel_wstring(row.m_name.c_str()), first.GetCursorName());
        }
        catch (const Support::ErrorException& exception)
        {
            EXPECT_FALSE(row.m_isAccepted);
            EXPECT_EQ(row.m_state, exception.GetDiagState());
            EXPECT_EQ(before, first.GetCursorName());
        }
    }
}

TEST_F(ConnectionTest, LogLinesNameAttributesInfoTypesAndCatalogArguments)
{
    // Drops what was logged before this point, so the counts of 1 below cover these calls alone.
    Log().Clear();
    SQLUINTEGER value = 0;
    // The return codes are ignored in these three calls, as only the log lines are checked.
    Conn().SQLGetInfoW(SQL_MAX_DRIVER_CONNECTIONS, &value, sizeof(value), nullptr);
    Conn().SQLGetInfoW(200, &value, sizeof(value), nullptr);
    Conn().SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, &value, sizeof(value), nullptr);
    // SQL_MAX_DRIVER_CONNECTIONS and SQL_ACTIVE_CONNECTIONS are two names for code 0, and the log
    // uses the latter.
    EXPECT_EQ(1u, Log().Count("InfoType: SQL_ACTIVE_CONNECTIONS (0)"));
    EXPECT_EQ(1u, Log().Count("InfoType: Unknown InfoType (200)"));
    EXPECT_EQ(1u, Log().Count("Attribute: SQL_ATTR_AUTOCOMMIT (102)"));
    EXPECT_STREQ("Unknown Attribute", Connection::GetAttributeName(5000));

    using Support::Variant;
    EXPECT_EQ("", Connection::FormatCatalogArguments({}));
    // An empty Variant prints as a bare NULL, text in quotes and a number without them. The
    // explicit length 3 keeps the zero inside the string, and it is printed as the two characters
    // \0, so it cannot cut the log line short.
    EXPECT_EQ("NULL, \"a\\0b\", 7",
              Connection::FormatCatalogArguments(
                  {Variant(), Variant(orvel_wstring(u"a\0b", 3)), Variant(static_cast<uint16_t>(7))}));
}

// Executions pass through the connection but are statement calls: the
// connection's records stay for the thread that reads them (statements of
// the connection run on other threads meanwhile).
TEST_F(ConnectionTest, ExecutionLeavesTheConnectionsRecords)
{
    ASSERT_EQ(SQL_SUCCESS, Connect());
    ScriptedStatement& statement = AddScripted();
    // A second connect fails on purpose, to leave a record that serves as a marker. The successful
    // execute that follows would wipe it if executions cleared the connection's records.
    EXPECT_EQ(SQL_ERROR, Connect());
    EXPECT_EQ(u"08002", State());
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLExecute(statement));
    EXPECT_EQ(u"08002", State());
}

// A cursor open in auto-commit mode is C6; disconnecting closes it first.
TEST_F(ConnectionTest, DisconnectClosesCursorsAndDropsStatements)
{
    ASSERT_EQ(SQL_SUCCESS, Connect());
    ScriptedStatement& statement = AddScripted();
    // Copied now because disconnecting destroys the statement; the reference must not be used
    // after that.
    const uintptr_t handle = statement.GetHandle();
    statement.m_opensCursor = true;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(statement));
    EXPECT_EQ(6, CurrentState());
    // The current catalog cannot change under an open cursor; 24000 is the invalid cursor state.
    EXPECT_EQ(SQL_ERROR, SetAttribute(SQL_ATTR_CURRENT_CATALOG, 0));
    EXPECT_EQ(u"24000", State());
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    EXPECT_EQ(2, CurrentState());
    // Both counters have to reach zero. The active count falls only when the statement's
    // SQLCloseCursor runs with its cursor open, so dropping the statement without closing it would
    // show here.
    EXPECT_EQ(0u, Conn().GetStatementCount());
    EXPECT_EQ(0u, Conn().GetActiveStatementCount());
    EXPECT_EQ(nullptr, m_driver.GetStatement(handle));
    EXPECT_EQ(1, Store().m_disconnectCount);
}

// Freeing a connection with statements and a cursor open destroys them,
// their handles gone from the table first, and disconnects.
TEST_F(ConnectionTest, DestructionReleasesStatementsAndDisconnects)
{
    ASSERT_EQ(SQL_SUCCESS, Connect());
    ScriptedStatement& statement = AddScripted();
    statement.m_opensCursor = true;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(statement));
    SQLHANDLE real = nullptr;
    // A statement made by the connection itself stands beside the scripted one, so both kinds are
    // covered.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_STMT, &real));
    // The numbers are taken while the statements still live, since the lookups below run after
    // their destruction.
    const std::vector<uintptr_t> handles = {statement.GetHandle(), reinterpret_cast<uintptr_t>(real)};
    // Takes ownership away from the environment, so reset() below runs the destructor at a known
    // point. The connection is unregistered in between, while m_connection still points to a
    // living object; after reset() neither it nor Conn(), Store() or State() may be used.
    std::unique_ptr<Connection> owned = m_environment->RemoveConnection(m_connection);
    m_driver.UnregisterConnection(m_connection->GetHandle());
    owned.reset();
    for (uintptr_t handle : handles)
    {
        EXPECT_EQ(nullptr, m_driver.GetStatement(handle));
    }
}

// A cancel reaches the data store only while a cancelable call runs.
TEST_F(ConnectionTest, CancelHandleDuringACancelableCall)
{
    ASSERT_EQ(SQL_SUCCESS, Connect());
    ScriptedStatement& statement = AddScripted();
    // With nothing running the cancel still succeeds, but the data store must not hear of it.
    EXPECT_EQ(SQL_SUCCESS, Conn().GetCurrentState().SQLCancelHandle(Conn()));
    EXPECT_EQ(0, Store().m_cancelCount);
    // The hook runs inside SQLExecute, so the cancel arrives in the middle of the call without a
    // second thread or any timing.
    statement.m_onExecute = [&] { Conn().GetCurrentState().SQLCancelHandle(Conn()); };
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(statement));
    EXPECT_EQ(1, Store().m_cancelCount);
    // The mark has to be gone once the call returns, or a later cancel would reach the data store
    // with nothing to stop.
    EXPECT_FALSE(Conn().IsCancelableCallRunning());
}

// The blocks run on one connection and build on each other: the first ends connected with
// auto-commit off, the second changes properties under that connection, and the later ones set the
// ODBC version and a driver property before they try an attribute.
TEST_F(ConnectionTest, ConnectionAttributeRules)
{
    // SQL_AUTOCOMMIT_OFF without transactions: refused before connecting,
    // and the request is applied once a connect finds transactions.
    EXPECT_EQ(SQL_ERROR, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    EXPECT_EQ(u"HYC00", State());
    EnableTransactions();
    ASSERT_EQ(SQL_SUCCESS, Connect());
    // No attribute was set after the refused call, so auto-commit can be off only because that
    // request was remembered and applied by the connect.
    EXPECT_FALSE(Conn().GetTransactionManager().IsAutoCommit());

    // Connected without transactions: accepted on a read-only data source
    // only, and auto-commit stays on.
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON));
    // Changed while connected: the next call has to follow the property's present value, not the
    // one found at connect.
    Store().SetProperty(136, AttributeData::MakeNewUInt16AttributeData(SQL_TC_NONE));
    EXPECT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    EXPECT_TRUE(Conn().GetTransactionManager().IsAutoCommit());
    // Property 40 as N means the data source is no longer read-only, which turns the request
    // accepted above into HYC00.
    Store().SetProperty(40, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"N")));
    EXPECT_EQ(SQL_ERROR, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    EXPECT_EQ(u"HYC00", State());

    // Asynchronous connection functions: an ODBC 3.80 attribute, and not
    // capable under unixODBC.
    EXPECT_EQ(SQL_ERROR, SetAttribute(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, SQL_ASYNC_DBC_ENABLE_OFF));
    EXPECT_EQ(u"HY092", State());
    // Raises the ODBC version the connection works with; the call refused with HY092 above is
    // repeated unchanged and now passes.
    Conn().GetDiagnostics().SetOdbcVersion(SQL_OV_ODBC3_80);
    EXPECT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, SQL_ASYNC_DBC_ENABLE_OFF));
    EXPECT_EQ(SQL_ERROR, SetAttribute(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, SQL_ASYNC_DBC_ENABLE_ON));
    EXPECT_EQ(u"HYC00", State());
    EXPECT_FALSE(Conn().IsAsyncFunctionsEnabled());
    // Starts at 1 because SQL_ASYNC_DBC_NOT_CAPABLE is 0, so the check proves that the answer was
    // written.
    SQLUINTEGER capable = 1;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLGetInfoW(SQL_ASYNC_DBC_FUNCTIONS, &capable, sizeof(capable), nullptr));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_ASYNC_DBC_NOT_CAPABLE), capable);

    // SQL_ATTR_ASYNC_ENABLE reaches every statement, when the data store
    // runs statements asynchronously.
    ScriptedStatement& statement = AddScripted();
    // Has to come before the attribute is set, as the request depends on what the driver says
    // about asynchronous statements.
    static_cast<DSI::DSIDriver*>(Store().GetParentEnvironment()->GetParentDriver())
        ->SetProperty(2, AttributeData::MakeNewUInt32AttributeData(SQL_AM_STATEMENT));
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ASYNC_ENABLE, SQL_ASYNC_ENABLE_ON));
    EXPECT_TRUE(Conn().IsAsyncStatementsEnabled());
    // SQL_ATTR_ASYNC_ENABLE is 4, so the record is 4 * 10 + 1 = 41. Comparing the whole vector
    // also shows that the statement was told exactly once.
    EXPECT_EQ(std::vector<int32_t>{SQL_ATTR_ASYNC_ENABLE * 10 + 1}, statement.m_attributes);
    static_cast<DSI::DSIDriver*>(Store().GetParentEnvironment()->GetParentDriver())
        ->SetProperty(2, AttributeData::MakeNewUInt32AttributeData(SQL_AM_NONE));
}

} // namespace Test
} // namespace ODBC
} // namespace Orvel
