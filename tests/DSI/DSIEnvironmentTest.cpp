/*
 * Checks an environment's default properties, the values it refuses, and that it hands out its
 * driver's log and message source. The fixture writes the settings, initializes the driver
 * singleton and then asks the test driver for an environment, so each test starts with a fresh
 * one. Changes made through SetProperty are read back through GetProperty on the same object.
 */
#include "DSI/DSIEnvironment.h"

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/DSITestSettings.h"
#include "tests/DSI/TestDataStore/TestEnvironment.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AttributeData;
using Support::orvel_wstring;

class DSIEnvironmentTest : public DSITestSettings
{
protected:
    void SetUp() override
    {
        DSITestSettings::SetUp();
        DSIDriverSingleton::Initialize(false);
        m_environment = GetTestDriver()->CreateEnvironment();
    }
    void TearDown() override
    {
        // The environment refers back to its driver, so it is released before the base fixture's
        // cleanup runs.
        m_environment.Reset();
        DSITestSettings::TearDown();
    }

    Support::AutoPtr<IEnvironment> m_environment;
};

TEST_F(DSIEnvironmentTest, DefaultsAndMissingProperties)
{
    EXPECT_EQ(1u, m_environment->GetProperty(1)->GetUInt32Value());
    EXPECT_EQ(0, m_environment->GetProperty(2)->GetUInt16Value());
    EXPECT_EQ(3, m_environment->GetProperty(3)->GetInt32Value());
    EXPECT_EQ(orvel_wstring(u""), *m_environment->GetProperty(5)->GetWStringValue());
    EXPECT_EQ(orvel_wstring(u""), *m_environment->GetProperty(6)->GetWStringValue());
    try
    {
        // Property 4 has no default, so reading it throws until it is set. The calls after the
        // handler show that SetProperty both adds a missing property and replaces an existing one.
        m_environment->GetProperty(4);
        FAIL() << "property 4 is the ODBC layer's to set";
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"DSIEnvPropNotFound"), exception.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"4"), exception.GetMessageParameters().at(0));
    }
    m_environment->SetProperty(4, AttributeData::MakeNewInt32AttributeData(0));
    EXPECT_EQ(0, m_environment->GetProperty(4)->GetInt32Value());
    m_environment->SetProperty(3, AttributeData::MakeNewInt32AttributeData(2));
    EXPECT_EQ(2, m_environment->GetProperty(3)->GetInt32Value());
}

TEST_F(DSIEnvironmentTest, OutputStringsStayNullTerminated)
{
    try
    {
        // Zero is refused with a Support::ErrorException, whereas a failed lookup throws a
        // DSIException.
        m_environment->SetProperty(1, AttributeData::MakeNewUInt32AttributeData(0));
        FAIL() << "SQL_ATTR_OUTPUT_NTS off";
    }
    catch (const Support::ErrorException& exception)
    {
        EXPECT_EQ(Support::DIAG_HYC00, exception.GetDiagState());
        EXPECT_EQ(orvel_wstring(u"EnvAttrOutputNtsNotSupported"), exception.GetMessageKey());
    }
    // One is accepted even as a signed value, and the property must still read back as unsigned.
    m_environment->SetProperty(1, AttributeData::MakeNewInt32AttributeData(1));
    EXPECT_EQ(1u, m_environment->GetProperty(1)->GetUInt32Value());
}

TEST_F(DSIEnvironmentTest, ForwardsToTheDriver)
{
    EXPECT_EQ(GetTestDriver(), m_environment->GetParentDriver());
    EXPECT_EQ(GetTestDriver()->GetDriverLog(), m_environment->GetLog());
    // Compares addresses: it must be the driver's own message source, not an equal copy.
    EXPECT_EQ(GetTestDriver()->GetMessageSource().Get(), m_environment->GetMessageSource().Get());
    EXPECT_EQ(nullptr, m_environment->GetWarningListener());
    DSIPropertyTable::Map table;
    // Cloning throws even though the target table is empty.
    EXPECT_THROW(m_environment->CloneProperties(table), DSIException);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
