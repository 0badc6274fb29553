/*
 * Runs a statement's attribute store against a fake owner that holds a statement from the
 * connection's data store and only records descriptor, handle and async calls. A test makes the
 * two as a pair, writes or reads attributes through the store, then checks the value read, the
 * error key or 01S02 raised, or the calls the fake logged. The store is given the connection's
 * attributes when constructed, so setting a connection value before or after MakeStatement tests
 * different things. A store keeps its state between calls, and later checks often build on earlier
 * ones.
 */
#include "ODBC/StatementAttributes.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "DSI/DSIStatement.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/IStatementAttributeOwner.h"
#include "Support/ErrorException.h"
#include "TestHandles.h"

namespace Orvel {
namespace ODBC {
namespace {

using Support::AttributeData;
using Support::orvel_wstring;

// A statement as its attribute store sees it: the data store's statement,
// and descriptors that only record what they are asked.
class FakeStatement : public IStatementAttributeOwner
{
public:
    // The data store's statement is created here and owned by the fake, while the connection is
    // only referenced and has to outlive it.
    explicit FakeStatement(Connection& connection)
        : m_connection(connection), m_dataStore(connection.GetDataStoreConnection()->CreateStatement()),
          m_diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u""))
    {}

    DSI::IStatement* GetDataStoreStatement() override { return m_dataStore.Get(); }
    HandleDiagnostics& GetDiagnostics() override { return m_diagnostics; }
    // Null means the store under test runs without a logger.
    Support::ILogger* GetLog() override { return nullptr; }
    Connection& GetConnection() override { return m_connection; }
    // Calls are appended in order, so a test can compare the whole sequence. The unnamed length is
    // not kept.
    void SetDescriptorHeaderField(StatementDescriptor descriptor, int16_t field, uint64_t value,
                                  int32_t) override
    {
        m_fieldsSet.emplace_back(descriptor, field, value);
    }
    // Nothing is written to the caller's buffer, so Read gives 0 for a descriptor-backed
    // attribute. The recorded value is a placeholder 0 that lets reads share the tuple type of
    // writes.
    void GetDescriptorHeaderField(StatementDescriptor descriptor, int16_t field, void*, int32_t,
                                  int32_t*) override
    {
        m_fieldsRead.emplace_back(descriptor, field, 0);
    }
    uintptr_t GetDescriptorHandle(StatementDescriptor descriptor) override
    {
        // Each descriptor gets its own non-null number, so a handle read back through the store
        // shows which descriptor was asked for.
        return 100 + static_cast<uintptr_t>(descriptor);
    }
    void SetApplicationDescriptor(StatementDescriptor descriptor, uintptr_t handle) override
    {
        m_applicationDescriptors.emplace_back(descriptor, handle);
    }
    void SetAsyncEnabled(bool isEnabled) override { m_isAsyncEnabled = isEnabled; }

    // Descriptor, field and value, in that order. A tuple brings its own equality, which the
    // comparison of whole vectors needs.
    typedef std::tuple<StatementDescriptor, int16_t, uint64_t> FieldCall;
    std::vector<FieldCall> m_fieldsSet;
    std::vector<FieldCall> m_fieldsRead;
    std::vector<std::pair<StatementDescriptor, uintptr_t>> m_applicationDescriptors;
    bool m_isAsyncEnabled = false;

private:
    Connection& m_connection;
    Support::AutoPtr<DSI::IStatement> m_dataStore;
    HandleDiagnostics m_diagnostics;
};

class StatementAttributesTest : public ::testing::Test
{
protected:
    StatementAttributesTest() : m_connection(m_handles.m_connection) {}

    // A statement with its store, made after whatever the test set on the connection.
    struct StatementWithStore
    {
        // The store is built on m_statement, so m_statement has to stay declared first: it is then
        // constructed before the store and destroyed after it.
        explicit StatementWithStore(Connection& connection)
            : m_statement(connection), m_store(m_statement, connection.GetAttributes())
        {}
        FakeStatement m_statement;
        StatementAttributes m_store;
    };

    // Each call gives a separate pair on the shared connection. The caller owns it and can end it
    // early with reset(), which is how a test destroys a store while the connection lives on.
    std::unique_ptr<StatementWithStore> MakeStatement()
    {
        return std::unique_ptr<StatementWithStore>(new StatementWithStore(*m_connection));
    }

    static uint64_t Read(StatementAttributes& store, int32_t attribute)
    {
        // Zeroed first because the call may leave some or all of the eight bytes unwritten, as it
        // does when the fake answers a descriptor field.
        uint64_t value = 0;
        store.GetAttribute(attribute, &value, 8, nullptr);
        return value;
    }

    // Has to stay declared before m_connection, which the constructor initialises from it; members
    // are initialised in declaration order.
    ODBC::Test::TestHandles m_handles;
    Connection* m_connection;
};

TEST_F(StatementAttributesTest, SetReadAndRefuse)
{
    // One step of the table. A null m_error means the call must succeed, and m_isWarning then says
    // whether 01S02 must be posted. For a step that throws, m_isWarning is not looked at.
    struct AttributeCase
    {
        const char* m_name;
        int32_t m_attribute;
        bool m_isSet;
        uint64_t m_value; // set, or expected when read
        const char* m_error;
        bool m_isWarning;
    };
    // The steps run in order on one store, so moving a row can change what it proves. For example,
    // "static cursor" succeeds with 01S02, and the next row reads forward-only, showing that the
    // value was substituted and not stored; "rowset size read" expects the 5 set just before it.
    const AttributeCase cases[] = {
        {"forward-only by default", SQL_ATTR_CURSOR_TYPE, false, SQL_CURSOR_FORWARD_ONLY, nullptr, false},
        {"static cursor", SQL_ATTR_CURSOR_TYPE, true, SQL_CURSOR_STATIC, nullptr, true},
        {"still forward-only", SQL_ATTR_CURSOR_TYPE, false, SQL_CURSOR_FORWARD_ONLY, nullptr, false},
        {"read-only concurrency", SQL_ATTR_CONCURRENCY, false, SQL_CONCUR_READ_ONLY, nullptr, false},
        // Cursor values ODBC defines that the driver cannot honour are
        // substituted; values ODBC does not define are refused.
        {"lock concurrency", SQL_ATTR_CONCURRENCY, true, SQL_CONCUR_LOCK, nullptr, true},
        {"still read-only", SQL_ATTR_CONCURRENCY, false, SQL_CONCUR_READ_ONLY, nullptr, false},
        {"concurrency outside ODBC", SQL_ATTR_CONCURRENCY, true, 9, "InvalidAttrVal", false},
        {"sensitivity reads 0", SQL_ATTR_CURSOR_SENSITIVITY, false, 0, nullptr, false},
        {"sensitivity unspecified", SQL_ATTR_CURSOR_SENSITIVITY, true, 0, nullptr, false},
        {"sensitive", SQL_ATTR_CURSOR_SENSITIVITY, true, SQL_SENSITIVE, nullptr, true},
        {"insensitive", SQL_ATTR_CURSOR_SENSITIVITY, true, SQL_INSENSITIVE, nullptr, false},
        {"bookmarks", SQL_ATTR_USE_BOOKMARKS, true, SQL_UB_ON, "InvalidAttrVal", false},
        {"scrollable", SQL_ATTR_CURSOR_SCROLLABLE, true, SQL_SCROLLABLE, nullptr, true},
        {"still non-scrollable", SQL_ATTR_CURSOR_SCROLLABLE, false, SQL_NONSCROLLABLE, nullptr, false},
        {"scrollable outside ODBC", SQL_ATTR_CURSOR_SCROLLABLE, true, 2, "InvalidAttrVal", false},
        {"rowset size default", SQL_ROWSET_SIZE, false, 1, nullptr, false},
        {"rowset size", SQL_ROWSET_SIZE, true, 5, nullptr, false},
        {"rowset size read", SQL_ROWSET_SIZE, false, 5, nullptr, false},
        {"row number", SQL_ATTR_ROW_NUMBER, true, 1, "CannotSetReadOnlyAttr", false},
        // Arrays no buffer could hold are refused, never left to fail the fetch.
        {"row array size", SQL_ATTR_ROW_ARRAY_SIZE, true, 2147483647, nullptr, false},
        {"row array size beyond", SQL_ATTR_ROW_ARRAY_SIZE, true, 2147483648u, "InvalidAttrVal", false},
        {"row array size all ones", SQL_ATTR_ROW_ARRAY_SIZE, true, UINT64_MAX, "InvalidAttrVal", false},
        {"parameter set size all ones", SQL_ATTR_PARAMSET_SIZE, true, UINT64_MAX, "InvalidAttrVal", false},
        {"implementation row descriptor", SQL_ATTR_IMP_ROW_DESC, true, 1, "CannotSetImpDescHandle", false},
        {"implementation parameter descriptor", SQL_ATTR_IMP_PARAM_DESC, true, 1, "CannotSetImpDescHandle",
         false},
        {"automatic IPD on", SQL_ATTR_ENABLE_AUTO_IPD, false, 1, nullptr, false},
        {"query timeout", SQL_ATTR_QUERY_TIMEOUT, true, 30, nullptr, false},
        {"query timeout read", SQL_ATTR_QUERY_TIMEOUT, false, 30, nullptr, false},
        {"retrieve data", SQL_ATTR_RETRIEVE_DATA, false, SQL_RD_ON, nullptr, false},
        {"metadata id", SQL_ATTR_METADATA_ID, false, 0, nullptr, false},
        {"async value", SQL_ATTR_ASYNC_ENABLE, true, 2, "InvalidAttrVal", false},
        {"unknown", 5000, true, 1, "InvalidAttrIdent", false},
        {"unknown read", 5000, false, 0, "InvalidAttrIdent", false},
    };
    std::unique_ptr<StatementWithStore> statement = MakeStatement();
    HandleDiagnostics& diagnostics = statement->m_statement.GetDiagnostics();
    for (const AttributeCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Without this, the 01S02 posted by one row would still be found by the next row, which
        // may expect none.
        diagnostics.Clear();
        try
        {
            if (c.m_isSet)
            {
                statement->m_store.SetAttribute(c.m_attribute, c.m_value, 0);
            }
            else
            {
                // When the read itself throws, the comparison never happens, so the 0 in "unknown
                // read" is not an expected value.
                EXPECT_EQ(c.m_value, Read(statement->m_store, c.m_attribute));
            }
            // Reached only when nothing was thrown, so a row that names an error fails here.
            EXPECT_EQ(nullptr, c.m_error);
            EXPECT_EQ(c.m_isWarning, diagnostics.HasSqlState("01S02"));
        }
        catch (const Support::ErrorException& e)
        {
            // Has to stop the test, not just note a failure, because the next line converts
            // m_error, which is null for a row expected to succeed.
            ASSERT_NE(nullptr, c.m_error) << e.GetMessageKey().ToUtf8String();
            EXPECT_EQ(orvel_wstring::FromAscii(c.m_error), e.GetMessageKey());
        }
    }
}

TEST_F(StatementAttributesTest, AsyncSwitchAndAutomaticIpd)
{
    std::unique_ptr<StatementWithStore> statement = MakeStatement();
    statement->m_store.SetAttribute(SQL_ATTR_ASYNC_ENABLE, SQL_ASYNC_ENABLE_ON, 0);
    EXPECT_TRUE(statement->m_statement.m_isAsyncEnabled);
    statement->m_store.SetAttribute(SQL_ATTR_ASYNC_ENABLE, SQL_ASYNC_ENABLE_OFF, 0);
    EXPECT_FALSE(statement->m_statement.m_isAsyncEnabled);

    // A data store without automatic IPD population refuses to turn it on.
    m_connection->GetDataStoreConnection()->SetProperty(18, AttributeData::MakeNewUInt32AttributeData(0));
    // Made after the connection's property became 0. Automatic IPD now reads 0, where the table
    // above reads 1 with the property untouched.
    std::unique_ptr<StatementWithStore> later = MakeStatement();
    EXPECT_EQ(0u, Read(later->m_store, SQL_ATTR_ENABLE_AUTO_IPD));
    // Turning off what is already off is accepted. This stands outside the try block, so an
    // exception here fails the test.
    later->m_store.SetAttribute(SQL_ATTR_ENABLE_AUTO_IPD, 0, 0);
    try
    {
        later->m_store.SetAttribute(SQL_ATTR_ENABLE_AUTO_IPD, 1, 0);
        ADD_FAILURE() << "automatic IPD without the data store";
    }
    catch (const Support::ErrorException& e)
    {
        // HYC00 is ODBC's state for an optional feature that is not implemented, as distinct from
        // an invalid value.
        EXPECT_EQ(Support::DIAG_HYC00, e.GetDiagState());
    }
}

// The binding attributes are header fields of the current descriptors.
TEST_F(StatementAttributesTest, DescriptorFieldsAndHandles)
{
    using D = StatementDescriptor;
    // The third element is the attribute's id, which serves both as the attribute to set and as
    // the value expected to arrive. Row order matters, since the recorded calls are compared as a
    // sequence.
    const FakeStatement::FieldCall expected[] = {
        {D::ARD, SQL_DESC_BIND_TYPE, SQL_ATTR_ROW_BIND_TYPE},
        {D::APD, SQL_DESC_BIND_OFFSET_PTR, SQL_ATTR_PARAM_BIND_OFFSET_PTR},
        {D::APD, SQL_DESC_BIND_TYPE, SQL_ATTR_PARAM_BIND_TYPE},
        {D::APD, SQL_DESC_ARRAY_STATUS_PTR, SQL_ATTR_PARAM_OPERATION_PTR},
        {D::IPD, SQL_DESC_ARRAY_STATUS_PTR, SQL_ATTR_PARAM_STATUS_PTR},
        {D::IPD, SQL_DESC_ROWS_PROCESSED_PTR, SQL_ATTR_PARAMS_PROCESSED_PTR},
        {D::APD, SQL_DESC_ARRAY_SIZE, SQL_ATTR_PARAMSET_SIZE},
        {D::ARD, SQL_DESC_BIND_OFFSET_PTR, SQL_ATTR_ROW_BIND_OFFSET_PTR},
        {D::ARD, SQL_DESC_ARRAY_STATUS_PTR, SQL_ATTR_ROW_OPERATION_PTR},
        {D::IRD, SQL_DESC_ARRAY_STATUS_PTR, SQL_ATTR_ROW_STATUS_PTR},
        {D::IRD, SQL_DESC_ROWS_PROCESSED_PTR, SQL_ATTR_ROWS_FETCHED_PTR},
        {D::ARD, SQL_DESC_ARRAY_SIZE, SQL_ATTR_ROW_ARRAY_SIZE},
    };
    std::unique_ptr<StatementWithStore> statement = MakeStatement();
    for (const FakeStatement::FieldCall& call : expected)
    {
        // Each attribute is set to its own id, so the value shows which it was.
        const int32_t attribute = static_cast<int32_t>(std::get<2>(call));
        // For example, SQL_ATTR_ROW_ARRAY_SIZE is 27, so attribute 27 is set to 27 and the fake
        // should log ARD, SQL_DESC_ARRAY_SIZE, 27.
        statement->m_store.SetAttribute(attribute, static_cast<uint64_t>(attribute), 0);
        // The result is ignored because the fake supplies no value; what counts is that the read
        // was forwarded and logged.
        Read(statement->m_store, attribute);
    }
    // Comparing whole vectors also catches an extra write, including one made while the store was
    // being constructed.
    EXPECT_EQ(std::vector<FakeStatement::FieldCall>(std::begin(expected), std::end(expected)),
              statement->m_statement.m_fieldsSet);
    // Stops the test on a wrong count, since the next line indexes element 11. Logged reads carry
    // 0 as their value, so they cannot be compared with the expected table as a whole.
    ASSERT_EQ(12u, statement->m_statement.m_fieldsRead.size());
    EXPECT_EQ(std::get<0>(expected[11]), std::get<0>(statement->m_statement.m_fieldsRead[11]));

    // A null handle has to be passed on just like 57, leaving its meaning to the owner.
    statement->m_store.SetAttribute(SQL_ATTR_APP_ROW_DESC, 0, 0);
    statement->m_store.SetAttribute(SQL_ATTR_APP_PARAM_DESC, 57, 0);
    const std::vector<std::pair<D, uintptr_t>> applicationDescriptors = {{D::ARD, 0}, {D::APD, 57}};
    EXPECT_EQ(applicationDescriptors, statement->m_statement.m_applicationDescriptors);
    SQLHANDLE handle = nullptr;
    statement->m_store.GetAttribute(SQL_ATTR_IMP_PARAM_DESC, &handle, 8, nullptr);
    EXPECT_EQ(100u + static_cast<uintptr_t>(D::IPD), reinterpret_cast<uintptr_t>(handle));
}

// Statement attributes set on the connection: the data store's reach every
// statement, the own-stored ones new statements; the asynchronous switch is
// never pushed into an existing statement.
TEST_F(StatementAttributesTest, ConnectionValuesReachStatements)
{
    // Created before the connection is changed, so whatever it reads below must have been pushed
    // to it afterwards.
    std::unique_ptr<StatementWithStore> existing = MakeStatement();
    ConnectionAttributes& connection = m_connection->GetAttributes();
    connection.SetAttribute(SQL_ATTR_QUERY_TIMEOUT, 30, 0);
    connection.SetAttribute(SQL_ATTR_ASYNC_ENABLE, SQL_ASYNC_ENABLE_ON, 0);
    connection.SetAttribute(SQL_ATTR_NOSCAN, SQL_NOSCAN_ON, 0);
    connection.SetAttribute(SQL_ATTR_METADATA_ID, SQL_TRUE, 0);
    EXPECT_EQ(30u, Read(existing->m_store, SQL_ATTR_QUERY_TIMEOUT));
    EXPECT_EQ(SQL_NOSCAN_ON, Read(existing->m_store, SQL_ATTR_NOSCAN));
    // Both the stored value and the owner's switch are checked, since one could change without the
    // other.
    EXPECT_EQ(SQL_ASYNC_ENABLE_OFF, Read(existing->m_store, SQL_ATTR_ASYNC_ENABLE));
    EXPECT_FALSE(existing->m_statement.m_isAsyncEnabled);

    std::unique_ptr<StatementWithStore> created = MakeStatement();
    EXPECT_EQ(30u, Read(created->m_store, SQL_ATTR_QUERY_TIMEOUT));
    EXPECT_EQ(SQL_ASYNC_ENABLE_ON, Read(created->m_store, SQL_ATTR_ASYNC_ENABLE));
    EXPECT_EQ(SQL_NOSCAN_ON, Read(created->m_store, SQL_ATTR_NOSCAN));
    EXPECT_EQ(uint64_t(SQL_TRUE), Read(created->m_store, SQL_ATTR_METADATA_ID));

    // A store that is gone no longer listens.
    existing.reset();
    // If the destroyed store were still registered, this call would reach freed memory. The
    // remaining statement must still receive 40.
    connection.SetAttribute(SQL_ATTR_QUERY_TIMEOUT, 40, 0);
    EXPECT_EQ(40u, Read(created->m_store, SQL_ATTR_QUERY_TIMEOUT));
}

// A value the data store cannot take is replaced by its nearest one with
// 01S02, and closing the cursor hands the value before back.
TEST_F(StatementAttributesTest, SubstitutedValuesAreRestored)
{
    std::unique_ptr<StatementWithStore> statement = MakeStatement();
    DSI::IStatement* dataStore = statement->m_statement.GetDataStoreStatement();
    // Set directly on the data store's statement, so the store meets the limit only when it passes
    // a value down.
    dataStore->SetProperty(102,
                           AttributeData::MakeNewUIntNativeAttributeData(100)); // maximum rows' upper limit
    // 20 is within the limit and is taken as it is, which makes it the value to return to later.
    statement->m_store.SetAttribute(SQL_ATTR_MAX_ROWS, 20, 0);
    // 500 exceeds the limit of 100, so 100 is stored, 01S02 is posted and the earlier 20 is
    // remembered.
    statement->m_store.SetAttribute(SQL_ATTR_MAX_ROWS, 500, 0);
    EXPECT_TRUE(statement->m_statement.GetDiagnostics().HasSqlState("01S02"));
    EXPECT_EQ(100u, Read(statement->m_store, SQL_ATTR_MAX_ROWS));
    statement->m_store.RestorePreviousValues();
    EXPECT_EQ(20u, Read(statement->m_store, SQL_ATTR_MAX_ROWS));
    statement->m_store.RestorePreviousValues(); // nothing left to restore
    EXPECT_EQ(20u, Read(statement->m_store, SQL_ATTR_MAX_ROWS));

    // No value the data store takes: refused.
    dataStore->SetProperty(103, AttributeData::MakeNewUIntNativeAttributeData(100)); // lower limit: only 100
    try
    {
        // With both limits at 100, 7 is too low and is refused, not raised to 100.
        statement->m_store.SetAttribute(SQL_ATTR_MAX_ROWS, 7, 0);
        ADD_FAILURE() << "a value without a substitute";
    }
    catch (const Support::ErrorException& e)
    {
        // HY024 is ODBC's state for an invalid attribute value.
        EXPECT_EQ(Support::DIAG_HY024, e.GetDiagState());
    }
}

} // namespace
} // namespace ODBC
} // namespace Orvel
