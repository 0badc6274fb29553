/*
 * Tests the connection base behaviour through a TestConnection made by the test driver. Most of it
 * revolves around the property table, whose numbered entries are read and replaced through
 * GetProperty and SetProperty, directly or in groups through DSIPropertyUtilities. Other tests
 * follow the connection settings from the request for missing ones to Connect, and check what
 * optional operations do by default. The last test reads and writes the same properties from
 * several threads.
 */
#include "DSI/DSIConnection.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/DSITestSettings.h"
#include "tests/DSI/TestDataStore/TestConnection.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AttributeData;
using Support::orvel_wstring;
using Support::Variant;

namespace {

uint64_t NumberOf(const AttributeData& value)
{
    // Signed values are widened by a cast, so a negative one would become a very large number.
    // Types without a case of their own, among them TYPE_UINT32 and the native unsigned type, are
    // read through GetUIntNativeValue.
    switch (value.GetAttributeType())
    {
    case AttributeData::TYPE_INT16:
        return static_cast<uint64_t>(value.GetInt16Value());
    case AttributeData::TYPE_UINT16:
        return value.GetUInt16Value();
    case AttributeData::TYPE_INT32:
        return static_cast<uint64_t>(value.GetInt32Value());
    default:
        return value.GetUIntNativeValue();
    }
}

} // namespace

class DSIConnectionTest : public DSITestSettings
{
protected:
    void SetUp() override
    {
        DSITestSettings::SetUp();
        // The driver singleton has to be initialised before GetTestDriver is asked for an
        // environment, and the environment is needed to create the connection.
        DSIDriverSingleton::Initialize(false);
        m_environment = GetTestDriver()->CreateEnvironment();
        m_connection = m_environment->CreateConnection();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of creation: the connection goes before the
        // environment that made it, and both before the base fixture is taken down.
        m_connection.Reset();
        m_environment.Reset();
        DSITestSettings::TearDown();
    }
    std::string Text(int32_t propertyId)
    {
        // GetProperty returns an owning pointer that lives only for this expression, so the text
        // is copied into a std::string before the value is freed.
        return m_connection->GetProperty(propertyId)->GetWStringValue()->ToUtf8String();
    }
    // The static_cast is valid only because the test driver's environment creates TestConnection
    // objects.
    TestConnection& Connection() { return *static_cast<TestConnection*>(m_connection.Get()); }

    Support::AutoPtr<IEnvironment> m_environment;
    Support::AutoPtr<IConnection> m_connection;
};

TEST_F(DSIConnectionTest, DefaultsAnswerGetInfo)
{
    const struct
    {
        int32_t m_id;
        const char* m_text;
    } texts[] = {{41, "TEXT"},   {42, "00.00.0000"}, {58, "\""}, {11, "catalog"}, {99, "schema"},
                 {132, "table"}, {97, "N"},          {40, "Y"},  {151, "\\"},     {9, "Y"}};
    for (const auto& row : texts)
    {
        EXPECT_EQ(row.m_text, Text(row.m_id)) << row.m_id;
    }
    const struct
    {
        int32_t m_id;
        int32_t m_type;
        uint64_t m_value;
    } numbers[] = {{3, AttributeData::TYPE_UINT16, 0},       {12, AttributeData::TYPE_UINT32, 31},
                   {17, AttributeData::TYPE_INT32, 0},       {25, AttributeData::TYPE_UINT_NATIVE, 0},
                   {76, AttributeData::TYPE_UINT16, 255},    {81, AttributeData::TYPE_UINT16, 256},
                   {91, AttributeData::TYPE_INT16, 1},       {109, AttributeData::TYPE_UINT32, 33554431},
                   {158, AttributeData::TYPE_UINT32, 15879}, {165, AttributeData::TYPE_UINT32, 0}};
    for (const auto& row : numbers)
    {
        const Support::AutoPtr<AttributeData> value = m_connection->GetProperty(row.m_id);
        // The type is asserted first because NumberOf picks its getter from it; a wrong type ends
        // the test before a misleading number is compared.
        ASSERT_EQ(row.m_type, value->GetAttributeType()) << row.m_id;
        EXPECT_EQ(row.m_value, NumberOf(*value)) << row.m_id;
    }
    // Ids 1 to 165 must all have a default without gaps, and 166 is the first one beyond the
    // table.
    for (int32_t id = 1; id <= 165; ++id)
    {
        EXPECT_NO_THROW(m_connection->GetProperty(id)) << id;
    }
    try
    {
        m_connection->GetProperty(166);
        FAIL() << "property 166";
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"DSIConnPropNotFound"), exception.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"166"), exception.GetMessageParameters().at(0));
    }
}

TEST_F(DSIConnectionTest, DataSourceNameAndLocaleAreTakenOnce)
{
    DSIConnSettingsMap settings;
    settings[orvel_wstring(u"dsn")] = Variant(u"Cluster");
    settings[orvel_wstring(u"Locale")] = Variant(u"de-DE");
    // Connect rejects settings without a host, so it has to be present even though this test is
    // about other keys.
    settings[orvel_wstring(u"HOST")] = Variant(u"localhost");
    m_connection->Connect(settings);
    EXPECT_TRUE(Connection().IsConnected());
    EXPECT_EQ(orvel_wstring(u"Cluster"), m_connection->GetDataSourceName());
    EXPECT_EQ("de-DE", m_connection->GetLocale());

    // Asked before any settings: empty and the driver locale, for good.
    Support::AutoPtr<IConnection> early = m_environment->CreateConnection();
    EXPECT_EQ(orvel_wstring(u""), early->GetDataSourceName());
    EXPECT_EQ("en-US", early->GetLocale());
    // The same settings that gave "Cluster" and "de-DE" above have no effect here, because the
    // getters have already fixed their answers. Code that needs the configured values must not ask
    // before Connect.
    early->Connect(settings);
    EXPECT_EQ(orvel_wstring(u""), early->GetDataSourceName());
    EXPECT_EQ("en-US", early->GetLocale());
}

TEST_F(DSIConnectionTest, RequiredAndOptionalSettings)
{
    DSIConnSettingsMap input;
    input[orvel_wstring(u"locale")] = Variant(u"en-US");
    DSIConnSettingRequestMap needed;
    // The call compares the input with what the connection requires and puts a request for each
    // missing setting into the map. Only the host is missing, hence one entry.
    m_connection->UpdateConnectionSettings(input, needed);
    ASSERT_EQ(1u, needed.size());
    // The entry is found as "HOST" here and as "Host" below, so the lookup ignores case while the
    // label keeps its own spelling.
    const ConnectionSettingRequest& request = *needed.at(orvel_wstring(u"HOST"));
    EXPECT_TRUE(request.IsRequired());
    // The kinds the ODBC layer reads: 0 optional, 1 required, 2 supplied.
    EXPECT_EQ(1, request.GetKind());
    EXPECT_EQ(orvel_wstring(u"Host"), request.GetLabel());
    ASSERT_EQ(1u, request.GetValues().size());
    EXPECT_EQ(orvel_wstring(u"?"), request.GetValues()[0].m_text);

    // The host is already requested as required, and checking it as optional must not weaken that
    // entry. The port has no entry yet, so it is added as an optional request of kind 0.
    DSIConnection::VerifyOptionalSetting(orvel_wstring(u"host"), input, needed);
    EXPECT_TRUE(needed.at(orvel_wstring(u"Host"))->IsRequired());
    DSIConnection::VerifyOptionalSetting(orvel_wstring(u"Port"), input, needed);
    EXPECT_FALSE(needed.at(orvel_wstring(u"port"))->IsRequired());
    EXPECT_EQ(0, needed.at(orvel_wstring(u"port"))->GetKind());

    try
    {
        m_connection->Connect(input);
        // FAIL returns from the test without throwing, so the handler below sees only exceptions
        // from Connect.
        FAIL() << "Host is required";
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(Support::DIAG_28000, exception.GetDiagState());
        EXPECT_EQ(orvel_wstring(u"DSIReqSettingNotFound"), exception.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"Host"), exception.GetMessageParameters().at(0));
    }
}

TEST_F(DSIConnectionTest, RejectedCatalogKeepsTheOldOne)
{
    // The test connection is told to refuse this one name, which makes SetProperty for property 22
    // fail on the second call below.
    Connection().RejectCatalog(orvel_wstring(u"bad"));
    m_connection->SetProperty(22, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"good")));
    try
    {
        m_connection->SetProperty(22, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"bad")));
        FAIL() << "rejected catalog";
    }
    catch (const InvalidCatalogException& exception)
    {
        EXPECT_EQ(Support::DIAG_3D000, exception.GetDiagState());
        EXPECT_EQ(orvel_wstring(u"bad"), exception.GetMessageParameters().at(0));
    }
    // The catalog must be checked before the value is stored; otherwise the rejected name would be
    // left behind in the property.
    EXPECT_EQ("good", Text(22));
}

TEST_F(DSIConnectionTest, OptionalOperationsHaveTheirDefaults)
{
    // A connection that does not implement transactions reports an error instead of quietly
    // accepting the calls.
    EXPECT_THROW(m_connection->BeginTransaction(), DSIException);
    EXPECT_THROW(m_connection->Commit(), DSIException);
    EXPECT_THROW(m_connection->Rollback(), DSIException);
    EXPECT_THROW(m_connection->GetCustomProperty(7), DSIException);
    EXPECT_THROW(m_connection->SetCustomProperty(7, AttributeData::MakeNewInt32AttributeData(1)),
                 DSIException);
    EXPECT_FALSE(m_connection->IsCustomProperty(7));
    // By default any catalog name is accepted and SQL text is passed through unchanged, so a
    // driver overrides these only when it has rules of its own.
    EXPECT_TRUE(m_connection->IsValidCatalog(orvel_wstring(u"any")));
    orvel_wstring native;
    m_connection->ToNativeSQL(orvel_wstring(u"SELECT 1"), native);
    EXPECT_EQ(orvel_wstring(u"SELECT 1"), native);

    // The block converter factory is made once.
    Orvel::Support::SqlToCBulkConverterFactory* factory = m_connection->GetSqlToCBulkConverterFactory();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(factory, m_connection->GetSqlToCBulkConverterFactory());
    EXPECT_NE(nullptr, m_connection->CreateStatement().Get());
}

TEST_F(DSIConnectionTest, ClonePropertiesReplacesTheTable)
{
    DSIPropertyTable::Map table;
    // Detach gives up ownership to the raw pointer map. CloneProperties drops this entry, and the
    // test has no other pointer to it, so freeing it falls to that call.
    table[999] = AttributeData::MakeNewInt32AttributeData(5).Detach();
    m_connection->CloneProperties(table);
    EXPECT_EQ(165u, table.size());
    EXPECT_EQ(0u, table.count(999));
    EXPECT_EQ(orvel_wstring(u"TEXT"), *table.at(41)->GetWStringValue());
    // The cloned values belong to the caller, and the map holds raw pointers, so each one is
    // deleted by hand.
    for (auto& entry : table)
    {
        delete entry.second;
    }

    // Passing false yields a connection with an empty property table, where even id 1 is not
    // found.
    TestConnection bare(m_environment.Get(), false);
    EXPECT_THROW(bare.GetProperty(1), DSIException);
}

TEST_F(DSIConnectionTest, PropertyGroups)
{
    IConnection* connection = m_connection.Get();
    EXPECT_TRUE(DSIPropertyUtilities::HasCatalogSupport(connection));
    EXPECT_TRUE(DSIPropertyUtilities::HasSchemaSupport(connection));
    EXPECT_FALSE(DSIPropertyUtilities::HasStoredProcedureSupport(connection));

    DSIPropertyUtilities::SetStoredProcedureSupport(connection, true);
    EXPECT_TRUE(DSIPropertyUtilities::HasStoredProcedureSupport(connection));
    EXPECT_EQ("procedure", Text(96));
    // Support is read from property 97 as well, and the lower-case "y" does not count as a yes,
    // even though the procedure term is still set.
    connection->SetProperty(97, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"y")));
    EXPECT_FALSE(DSIPropertyUtilities::HasStoredProcedureSupport(connection));

    DSIPropertyUtilities::SetSchemaSupport(connection, false);
    EXPECT_FALSE(DSIPropertyUtilities::HasSchemaSupport(connection));
    // Switching schemas off also clears the usage value, which is 256 by default.
    EXPECT_EQ(0, connection->GetProperty(81)->GetUInt16Value());

    DSIPropertyUtilities::SetReadOnly(connection, false);
    EXPECT_EQ("N", Text(40));
    // Property 16 is 0 in both modes, so switching read-only on or off is visible in property 40
    // alone.
    EXPECT_EQ(0u, connection->GetProperty(16)->GetUInt32Value());
    DSIPropertyUtilities::SetReadOnly(connection, true);
    EXPECT_EQ("Y", Text(40));
    EXPECT_EQ(0u, connection->GetProperty(16)->GetUInt32Value());

    DSIPropertyUtilities::SetTransactionCapable(connection, 2);
    EXPECT_EQ(2, connection->GetProperty(136)->GetUInt16Value());
}

TEST_F(DSIConnectionTest, QuestionsOnAnEmptyTableAnswerFalseAndLog)
{
    TestConnection bare(m_environment.Get(), false);
    TestLogger& log = GetTestDriver()->GetTestLog();
    // Earlier records would spoil the exact counts below, so the log is emptied first.
    log.Clear();
    // The missing property raises an exception inside the helper, which turns it into a false
    // answer and one error record naming id 99.
    EXPECT_FALSE(DSIPropertyUtilities::HasSchemaSupport(&bare));
    EXPECT_EQ(1u,
              log.Count("ERROR DSIPropertyUtilities::HasSchemaSupport: [Orvel][DSI] (12001) The connection "
                        "has no property with the id 99."));
    // At this level the second failure is not recorded, so the count stays at the one record from
    // before, while the answer is still false.
    log.SetLogLevel(1);
    EXPECT_FALSE(DSIPropertyUtilities::HasCatalogSupport(&bare));
    EXPECT_EQ(1u, log.GetRecords().size());
}

// Readers take the properties while another thread sets them: each read
// answers one value set, never one being freed.
TEST_F(DSIConnectionTest, PropertyReadsBesideChangesConcurrent)
{
    // The texts differ in content and length, so a read that mixes old and new data would match
    // neither.
    const orvel_wstring texts[] = {orvel_wstring(u"first catalog"), orvel_wstring(u"second, longer catalog name")};
    m_connection->SetProperty(22, AttributeData::MakeNewWStringAttributeData(texts[0]));
    std::atomic<bool> isDone{false};
    // Each reader writes only to its own slot and the main thread looks at the slots after
    // joining, so no lock is needed.
    std::vector<std::string> failures(3);
    std::vector<std::thread> readers;
    for (size_t reader = 0; reader < failures.size(); ++reader)
    {
        // The index is captured by value because the loop variable changes and goes away while the
        // thread runs. The rest is captured by reference and outlives the threads, which are
        // joined before the test ends.
        readers.emplace_back([&, reader] {
            while (!isDone)
            {
                const std::string catalog = Text(22);
                if ((catalog != texts[0].ToUtf8String()) && (catalog != texts[1].ToUtf8String()))
                {
                    failures[reader] = "catalog read as " + catalog;
                    return;
                }
                // The answer alternates with the writer and is not checked; the call is there to
                // read the procedure properties while they are being replaced.
                DSIPropertyUtilities::HasStoredProcedureSupport(m_connection.Get());
            }
        });
    }
    for (int change = 0; change < 20000; ++change)
    {
        // Even rounds store the first text and switch procedures on, odd rounds store the second
        // and switch them off, so both kinds of property change in every round.
        m_connection->SetProperty(22, AttributeData::MakeNewWStringAttributeData(texts[change % 2]));
        DSIPropertyUtilities::SetStoredProcedureSupport(m_connection.Get(), 0 == change % 2);
    }
    // The flag has to be set before joining, since readers without a failure loop until they see
    // it.
    isDone = true;
    for (std::thread& reader : readers)
    {
        reader.join();
    }
    for (const std::string& failure : failures)
    {
        // Failures are reported here on the main thread, once for each reader, where an empty text
        // means every catalog it read was one of the two.
        EXPECT_EQ("", failure);
    }
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
