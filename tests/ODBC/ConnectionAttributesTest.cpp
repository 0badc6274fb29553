/*
 * Checks how a connection's attribute store takes, drops, refuses and reads back ODBC attributes.
 * A set may be accepted, accepted with warning 01S02 but not kept, or refused with an
 * ErrorException that carries a message key and a state. Warnings land in the diagnostics of the
 * fixture's connection, so they must be cleared between steps to tell which call posted them.
 * Statement attributes set here are also passed to the registered listeners, and some stay behind
 * as defaults for new statements. The last test reads values on one thread while another sets
 * them.
 */
#include "ODBC/ConnectionAttributes.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/Connection.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/HandleDiagnostics.h"
#include "Support/ErrorException.h"
#include "TestHandles.h"

namespace Orvel {
namespace ODBC {
namespace {

using Support::AttributeData;
using Support::orvel_wstring;

// Stands in for a statement store: records what its connection passes on.
class ListeningAttributes : public Attributes
{
public:
    explicit ListeningAttributes(HandleDiagnostics& diagnostics) : Attributes(diagnostics) {}

    void OnParentAttributeChanged(int32_t attribute, uint64_t value, int32_t) override
    {
        // Appended in the order of the calls, so a test can check the order and spot a change that
        // was passed on twice.
        m_changes.emplace_back(attribute, value);
    }
    void GetAttribute(int32_t, void*, int32_t, int32_t*) override {}
    void SetAttribute(int32_t, uint64_t, int32_t) override {}

    std::vector<std::pair<int32_t, uint64_t>> m_changes;
};

class ConnectionAttributesTest : public ::testing::Test
{
protected:
    ConnectionAttributesTest() : m_connection(m_handles.m_connection) {}

    ConnectionAttributes& Store() { return m_connection->GetAttributes(); }

    // Must stay declared before m_connection, which the constructor fills with a pointer taken
    // from it.
    ODBC::Test::TestHandles m_handles;
    Connection* m_connection;
};

TEST_F(ConnectionAttributesTest, SetAndReadWithRefusals)
{
    struct AttributeCase
    {
        const char* m_name;
        int32_t m_attribute;
        bool m_isSet;
        uint64_t m_value;    // set, or expected when read
        const char* m_error; // null: accepted
        // Compared only when the call throws; accepted rows carry DIAG_HY000 as a filler.
        Support::DiagState m_state;
        bool m_isWarning;
    };
    // The rows share one connection and run in order, so a row can depend on those before it.
    // Reading the query timeout is refused until a later row sets it to 30, and then gives 30. The
    // static cursor is taken with a warning but not kept, so the read after it is still refused.
    const AttributeCase cases[] = {
        {"login timeout to the data store", SQL_ATTR_LOGIN_TIMEOUT, true, 30, nullptr, Support::DIAG_HY000,
         false},
        {"login timeout back", SQL_ATTR_LOGIN_TIMEOUT, false, 30, nullptr, Support::DIAG_HY000, false},
        {"packet size default", SQL_ATTR_PACKET_SIZE, false, 4096, nullptr, Support::DIAG_HY000, false},
        {"automatic IPD read", SQL_ATTR_AUTO_IPD, false, 1, nullptr, Support::DIAG_HY000, false},
        {"automatic IPD set", SQL_ATTR_AUTO_IPD, true, 0, "CannotSetReadOnlyAttr", Support::DIAG_HY092,
         false},
        {"dead set", SQL_ATTR_CONNECTION_DEAD, true, 0, "CannotSetReadOnlyAttr", Support::DIAG_HY092, false},
        {"row number set", SQL_ATTR_ROW_NUMBER, true, 0, "CannotSetReadOnlyAttr", Support::DIAG_HY092, false},
        {"ANSI app read", SQL_ATTR_ANSI_APP, false, 0, "InvalidAttrIdent", Support::DIAG_HY092, false},
        {"query timeout never set", SQL_ATTR_QUERY_TIMEOUT, false, 0, "InvalidAttrIdent", Support::DIAG_HY092,
         false},
        {"query timeout set", SQL_ATTR_QUERY_TIMEOUT, true, 30, nullptr, Support::DIAG_HY000, false},
        {"query timeout kept here", SQL_ATTR_QUERY_TIMEOUT, false, 30, nullptr, Support::DIAG_HY000, false},
        {"static cursor", SQL_ATTR_CURSOR_TYPE, true, SQL_CURSOR_STATIC, nullptr, Support::DIAG_01S02, true},
        {"cursor type dropped", SQL_ATTR_CURSOR_TYPE, false, 0, "InvalidAttrIdent", Support::DIAG_HY092,
         false},
        {"forward-only cursor", SQL_ATTR_CURSOR_TYPE, true, SQL_CURSOR_FORWARD_ONLY, nullptr,
         Support::DIAG_HY000, false},
        {"concurrency", SQL_ATTR_CONCURRENCY, true, SQL_CONCUR_LOCK, "InvalidAttrVal", Support::DIAG_HY024,
         false},
        {"sensitivity", SQL_ATTR_CURSOR_SENSITIVITY, true, SQL_INSENSITIVE, nullptr, Support::DIAG_HY000,
         false},
        {"async statements", SQL_ATTR_ASYNC_ENABLE, true, 1, nullptr, Support::DIAG_HY000, false},
        {"async statements read", SQL_ATTR_ASYNC_ENABLE, false, 1, nullptr, Support::DIAG_HY000, false},
        {"async connection functions", SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, true, 1,
         "SetAsyncEnabNotSupported", Support::DIAG_HYC00, false},
        {"async connection functions off", SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, false, 0, nullptr,
         Support::DIAG_HY000, false},
        {"metadata id default", SQL_ATTR_METADATA_ID, false, 0, nullptr, Support::DIAG_HY000, false},
        {"unknown id", 5000, true, 1, "InvalidAttrIdent", Support::DIAG_HY092, false},
        {"unknown id read", 5000, false, 0, "InvalidAttrIdent", Support::DIAG_HY092, false},
    };
    HandleDiagnostics& diagnostics = m_connection->GetDiagnostics();
    for (const AttributeCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        diagnostics.Clear();
        try
        {
            if (c.m_isSet)
            {
                Store().SetAttribute(c.m_attribute, c.m_value, 0);
            }
            else
            {
                uint64_t read = 0;
                int32_t length = 0;
                Store().GetAttribute(c.m_attribute, &read, 8, &length);
                // The store may write fewer than eight bytes and tells how many in length, so only
                // those are compared. For 4 bytes the mask is (1 << 32) - 1 = 0xFFFFFFFF; 8 is
                // handled apart because shifting a 64-bit value by 64 is undefined.
                const uint64_t mask = (8 == length) ? ~uint64_t(0) : ((uint64_t(1) << (length * 8)) - 1);
                EXPECT_EQ(c.m_value, read & mask);
            }
            // Reached only when nothing was thrown, so a row that names an error fails here.
            EXPECT_EQ(nullptr, c.m_error);
            EXPECT_EQ(c.m_isWarning, diagnostics.HasWarning());
            if (c.m_isWarning)
            {
                char16_t state[6] = {};
                diagnostics.SQLGetDiagRec(1, state, nullptr, nullptr, 0, nullptr);
                EXPECT_EQ(u"01S02", std::u16string(state));
            }
        }
        catch (const Support::ErrorException& e)
        {
            // Ends the test on an error the row did not expect, before the null name reaches
            // FromAscii.
            ASSERT_NE(nullptr, c.m_error) << e.GetMessageKey().ToUtf8String();
            EXPECT_EQ(orvel_wstring::FromAscii(c.m_error), e.GetMessageKey());
            EXPECT_EQ(c.m_state, e.GetDiagState());
        }
    }
}

TEST_F(ConnectionAttributesTest, CurrentCatalogIsTextInTheDataStore)
{
    const std::u16string catalog = u"keyspace_one";
    // The text travels as a pointer cast to an integer, with its length in bytes: 12 characters
    // are 24.
    Store().SetAttribute(SQL_ATTR_CURRENT_CATALOG, reinterpret_cast<uint64_t>(catalog.c_str()),
                         static_cast<int32_t>(catalog.size() * 2));
    // Nine units are 18 bytes, room for the eight characters of "keyspace" and a terminator. The
    // rest is cut with warning 01004, while the length still tells the full 24 bytes, so a caller
    // can see how much room the text needs.
    char16_t buffer[9] = {};
    int32_t length = 0;
    Store().GetAttribute(SQL_ATTR_CURRENT_CATALOG, buffer, sizeof(buffer), &length);
    EXPECT_EQ(u"keyspace", std::u16string(buffer));
    EXPECT_EQ(static_cast<int32_t>(catalog.size() * 2), length);
    EXPECT_TRUE(m_connection->GetDiagnostics().HasSqlState("01004"));
    // SQLGetInfo's database name is the same data-store value.
    EXPECT_EQ(orvel_wstring(catalog), *m_connection->GetInfo(SQL_DATABASE_NAME)->GetWStringValue());
}

// Statement attributes set on the connection reach the statement stores
// listening; what a new statement starts from is kept here.
TEST_F(ConnectionAttributesTest, StatementAttributesReachListenersAndDefaults)
{
    ListeningAttributes first(m_connection->GetDiagnostics());
    ListeningAttributes second(m_connection->GetDiagnostics());
    Store().AddListener(&first);
    Store().AddListener(&second);
    // A second add of the same listener. The expected list below has each change once, so it must
    // not be told twice.
    Store().AddListener(&first);
    Store().SetAttribute(SQL_ATTR_QUERY_TIMEOUT, 30, 0);
    // From here on only first listens, which is why second ends with the query timeout alone.
    Store().RemoveListener(&second);
    Store().SetAttribute(SQL_ATTR_NOSCAN, SQL_NOSCAN_ON, 0);
    Store().SetAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN, 0); // dropped: nobody hears it
    const std::vector<std::pair<int32_t, uint64_t>> expectedFirst = {{SQL_ATTR_QUERY_TIMEOUT, 30},
                                                                     {SQL_ATTR_NOSCAN, SQL_NOSCAN_ON}};
    EXPECT_EQ(expectedFirst, first.m_changes);
    EXPECT_EQ(1u, second.m_changes.size());

    // A default comes back in one of three ways: a value, as here; null for a known attribute that
    // has none to give; or an exception for an unknown id such as 5000.
    EXPECT_EQ(SQL_NOSCAN_ON, Store().GetStatementDefault(SQL_ATTR_NOSCAN)->GetUIntNativeValue());
    EXPECT_TRUE(Store().GetStatementDefault(SQL_ATTR_USE_BOOKMARKS).IsNull());
    EXPECT_TRUE(Store().GetStatementDefault(SQL_ATTR_QUERY_TIMEOUT).IsNull()); // the data store's to pass on
    EXPECT_EQ(0u, Store().GetStatementDefault(SQL_ATTR_ASYNC_ENABLE)->GetUIntNativeValue());
    EXPECT_TRUE(Store().GetStatementDefault(SQL_ATTR_LOGIN_TIMEOUT).IsNull());
    EXPECT_THROW(Store().GetStatementDefault(5000), Support::ErrorException);
    EXPECT_FALSE(Store().IsCustomAttribute(5000));
    EXPECT_THROW(Store().GetCustomAttributeType(5000), Support::ErrorException);
}

// A value read stays whole while another thread sets the attribute again:
// what a statement reads (the current catalog for its catalog functions, a
// default it starts from) is its own copy.
TEST_F(ConnectionAttributesTest, ValuesReadStayWholeWhileAnotherThreadSetsThemConcurrent)
{
    // The names have 12 and 35 characters, so a text mixed from both, or one with the length of
    // the other, matches neither and is counted below.
    const std::u16string catalogs[] = {u"keyspace_one", u"another_keyspace_with_a_longer_name"};
    std::atomic<bool> isDone{false};
    std::thread setter([&] {
        for (int round = 0; round < 2000; ++round)
        {
            const std::u16string& catalog = catalogs[round % 2];
            Store().SetAttribute(SQL_ATTR_CURRENT_CATALOG, reinterpret_cast<uint64_t>(catalog.c_str()),
                                 static_cast<int32_t>(catalog.size() * 2));
            // Writes 0 and 1 in turn, so the reader can take a default above 1 as broken.
            Store().SetAttribute(SQL_ATTR_NOSCAN, round % 2, 0);
        }
        isDone = true;
    });
    int unexpected = 0;
    while (!isDone)
    {
        const auto current = Store().GetAttributeValue(SQL_ATTR_CURRENT_CATALOG);
        const orvel_wstring text = *current->GetWStringValue();
        // Empty text is accepted because the first read may come before the first set; the null
        // check on the NOSCAN default allows for the same.
        if ((orvel_wstring(catalogs[0]) != text) && (orvel_wstring(catalogs[1]) != text) && !text.IsEmpty())
        {
            ++unexpected;
        }
        const auto noScan = Store().GetStatementDefault(SQL_ATTR_NOSCAN);
        if (!noScan.IsNull() && (1 < noScan->GetUIntNativeValue()))
        {
            ++unexpected;
        }
    }
    // The setter uses isDone and catalogs by reference, so it must end before they do. Destroying
    // a thread that is still joinable would also end the program.
    setter.join();
    EXPECT_EQ(0, unexpected);
}

} // namespace
} // namespace ODBC
} // namespace Orvel
