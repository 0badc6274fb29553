/*
 * Checks the property table of a statement: its defaults, the limits that decide whether a
 * proposed value is valid, the nearest valid value offered in its place, and reads from one thread
 * while another changes a value. Limits are properties themselves, with ids from 100 up, so
 * setting one changes how later values of the property it bounds are judged. The remaining test
 * covers operations a data store may leave at their defaults.
 */
#include "DSI/DSIStatement.h"

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IEnvironment.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/DSITestStatement.h"
#include "tests/DSI/TestDataStore/TestStatement.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AttributeData;
using Support::orvel_wstring;

class DSIStatementTest : public DSITestStatement
{
protected:
    bool IsValid(int32_t propertyId, uint64_t value)
    {
        return m_statement->IsValidPropertyValue(propertyId,
                                                 *AttributeData::MakeNewUIntNativeAttributeData(value));
    }
    // The nearest valid value, or -1 for none.
    int64_t Nearest(int32_t propertyId, uint64_t value)
    {
        Support::AutoPtr<AttributeData> nearest = m_statement->GetNearestValidPropertyValue(
            propertyId, *AttributeData::MakeNewUIntNativeAttributeData(value));
        // -1 cannot be mistaken for a result, as the nearest values expected in these tests go no
        // higher than 4294967295.
        return nearest.IsNull() ? -1 : static_cast<int64_t>(nearest->GetUIntNativeValue());
    }
    void SetLimit(int32_t propertyId, uint64_t value)
    {
        m_statement->SetProperty(propertyId, AttributeData::MakeNewUIntNativeAttributeData(value));
    }
};

TEST_F(DSIStatementTest, Defaults)
{
    // Pairs of property id and default value. Property 100 is the upper limit of property 1, as
    // the next test shows. Property 4 is checked apart because it is read as a 16-bit value.
    const struct
    {
        int32_t m_id;
        uint64_t m_value;
    } rows[] = {{1, 0}, {2, 0}, {3, 0}, {5, 1}, {6, 1}, {100, 4294967295u}, {104, 0}, {105, 0}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_value, m_statement->GetProperty(row.m_id)->GetUIntNativeValue()) << row.m_id;
    }
    EXPECT_EQ(0, m_statement->GetProperty(4)->GetUInt16Value());
    // The limits among these ids have no default; LimitsAndNearestValues sets some of them itself.
    for (int32_t missing : {101, 102, 103, 106, 107, 7})
    {
        EXPECT_THROW(m_statement->GetProperty(missing), DSIException) << missing;
    }
    // Maps an attribute number to a property id; 0 is the answer for attribute 4, which has no
    // property.
    EXPECT_EQ(1, DSIStatement::GetPropertyForAttribute(3));
    EXPECT_EQ(2, DSIStatement::GetPropertyForAttribute(1));
    EXPECT_EQ(3, DSIStatement::GetPropertyForAttribute(0));
    EXPECT_EQ(5, DSIStatement::GetPropertyForAttribute(11));
    EXPECT_EQ(0, DSIStatement::GetPropertyForAttribute(4));

    // The second argument false leaves the table without defaults, so even property 1 is missing.
    TestStatement bare(m_connection.Get(), false);
    try
    {
        bare.GetProperty(1);
        FAIL() << "no defaults";
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"DSIStmtPropNotFound"), exception.GetMessageKey());
    }
}

TEST_F(DSIStatementTest, LimitsAndNearestValues)
{
    EXPECT_TRUE(IsValid(1, 4294967295u));
    EXPECT_FALSE(IsValid(1, 4294967296u));
    EXPECT_EQ(4294967295, Nearest(1, 4294967296u));
    // This has to run before limits 102 and 103 are set below; until then property 2 accepts the
    // largest number there is.
    EXPECT_TRUE(IsValid(2, UINT64_MAX));
    EXPECT_TRUE(IsValid(3, UINT64_MAX));
    EXPECT_TRUE(IsValid(3, 0));
    EXPECT_EQ(-1, Nearest(3, 12345));

    // With both limits at 10, nothing but 10 is valid. For 11 no nearest value is offered, unlike
    // property 1, where 4294967296 is brought down to its limit.
    SetLimit(102, 10);
    SetLimit(103, 10);
    EXPECT_TRUE(IsValid(2, 10));
    EXPECT_FALSE(IsValid(2, 9));
    EXPECT_FALSE(IsValid(2, 11));
    EXPECT_EQ(-1, Nearest(2, 11));

    // Limit 107 is a lower bound for property 6: 4 is raised to 5, and 7 is valid already, so
    // there is nothing nearer to offer.
    SetLimit(107, 5);
    EXPECT_FALSE(IsValid(6, 4));
    EXPECT_EQ(5, Nearest(6, 4));
    EXPECT_TRUE(IsValid(6, 7));
    EXPECT_EQ(-1, Nearest(6, 7));

    EXPECT_TRUE(IsValid(5, UINT64_MAX));
    for (int32_t property : {4, 5})
    {
        // Property 5 was just shown to accept a value without any limit, so only property 4 has to
        // throw here. Asking for the nearest value fails for both.
        if (5 != property)
        {
            EXPECT_THROW(IsValid(property, 1), DSIException);
        }
        try
        {
            Nearest(property, 1);
            FAIL() << property;
        }
        catch (const DSIException& exception)
        {
            EXPECT_EQ(orvel_wstring(u"DSIStmtPropLimitNotFound"), exception.GetMessageKey());
        }
    }
    // A proposed value of another kind cannot be read as a number.
    EXPECT_THROW(m_statement->IsValidPropertyValue(1, *AttributeData::MakeNewInt16AttributeData(1)),
                 Support::ErrorException);
}

TEST_F(DSIStatementTest, OptionalOperationsHaveTheirDefaults)
{
    EXPECT_THROW(m_statement->GetCustomProperty(9), DSIException);
    EXPECT_THROW(m_statement->GetCustomPropertyType(9), DSIException);
    EXPECT_THROW(m_statement->SetCustomProperty(9, AttributeData::MakeNewInt32AttributeData(1)),
                 DSIException);
    EXPECT_FALSE(m_statement->IsCustomProperty(9));
    EXPECT_EQ(m_connection.Get(), m_statement->GetParentConnection());
    EXPECT_EQ(m_connection->GetLog(), m_statement->GetLog());
    // The engine reads the client kind, which the ODBC layer sets.
    m_environment->SetProperty(4, AttributeData::MakeNewInt32AttributeData(0));
    EXPECT_FALSE(m_statement->CreateDataEngine().IsNull());
    DSIPropertyTable::Map table;
    m_statement->CloneProperties(table);
    // The nine entries are the eight rows checked in Defaults plus property 4.
    EXPECT_EQ(9u, table.size());
    for (auto& entry : table)
    {
        // The table holds plain pointers to copies that belong to the caller, so they are deleted
        // here.
        delete entry.second;
    }
}

// A property set on the connection passes on to its statements from the
// connection's thread while the statement's own thread reads it: each read
// answers one value set, never one being freed.
TEST_F(DSIStatementTest, PropertyReadsBesideChangesConcurrent)
{
    constexpr int32_t QUERY_TIMEOUT = 3;
    std::atomic<bool> isDone{false};
    // Written by the reader thread alone and looked at by the main thread after the join, so it
    // needs no lock.
    std::string failure;
    std::thread reader([&] {
        while (!isDone && failure.empty())
        {
            const uint64_t timeout = m_statement->GetProperty(QUERY_TIMEOUT)->GetUIntNativeValue();
            // 0 is the default and 30 the other value the main thread sets; any other number means
            // a read met a value that was half changed or already freed.
            if ((0 != timeout) && (30 != timeout))
            {
                failure = "time-out read as " + std::to_string(timeout);
            }
            // The result does not matter; the call adds a second path that runs beside the
            // changes.
            IsValid(QUERY_TIMEOUT, 30);
        }
    });
    for (int change = 0; change < 20000; ++change)
    {
        SetLimit(QUERY_TIMEOUT, (0 == change % 2) ? 30 : 0);
    }
    isDone = true;
    reader.join();
    EXPECT_EQ("", failure);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
