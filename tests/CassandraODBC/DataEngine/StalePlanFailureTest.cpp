// Which failures a prepared statement takes as its plan's older schema (and
// plans again for): Cassandra's refusals of an unknown table or column or a
// table id it no longer knows, values not of the plan's type; not time-outs,
// other refusals or the client library's own failures.
#include <string>

#include <gtest/gtest.h>

#include "CQLClient/include/cassandra.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/CODataEngine.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

Support::ErrorException LibraryFailure(CassError code, const std::string& message)
{
    try
    {
        ThrowClientLibraryError(u"COExecutionFailed", static_cast<int32_t>(code), message);
    }
    catch (const Support::ErrorException& failure)
    {
        return failure;
    }
    return Support::ErrorException(Support::orvel_wstring(u"none"));
}

Support::ErrorException DriverFailure(const char16_t* key, const char16_t* reason)
{
    return Support::ErrorException(Support::DIAG_HY000, COMPONENT_ID_CASSANDRA, Support::orvel_wstring(key),
                                   {Support::orvel_wstring(u"4"), Support::orvel_wstring(reason)});
}

TEST(StalePlanFailureTest, RefusalsOfAnOlderSchemaAndNothingElse)
{
    const struct
    {
        CassError m_code;
        const char* m_message;
        bool m_isStale;
    } refusals[] = {
        {CASS_ERROR_SERVER_INVALID_QUERY, "Undefined column name c15", true},
        {CASS_ERROR_SERVER_INVALID_QUERY, "unconfigured table replan_t", true},
        {CASS_ERROR_SERVER_SERVER_ERROR,
         "java.lang.IllegalArgumentException: Unknown CF 5bc52802-de25-35ed-aeab-188eecebb090", true},
        {CASS_ERROR_SERVER_INVALID_QUERY, "Invalid INTEGER constant (x) for \"v\" of type bigint", false},
        {CASS_ERROR_SERVER_READ_TIMEOUT, "Operation timed out - received only 0 responses.", false},
        {CASS_ERROR_SERVER_SYNTAX_ERROR, "line 1:7 no viable alternative", false},
        {CASS_ERROR_LIB_REQUEST_TIMED_OUT, "Unknown CF in a library message", false},
    };
    for (const auto& refusal : refusals)
    {
        EXPECT_EQ(refusal.m_isStale,
                  CODataEngine::IsStalePlanFailure(LibraryFailure(refusal.m_code, refusal.m_message)))
            << refusal.m_message;
    }
    EXPECT_TRUE(CODataEngine::IsStalePlanFailure(
        DriverFailure(u"CORetrieveFailed", u"The value does not have the column's type")));
    EXPECT_FALSE(
        CODataEngine::IsStalePlanFailure(DriverFailure(u"CORetrieveFailed", u"Numeric value out of range")));
    EXPECT_TRUE(
        CODataEngine::IsStalePlanFailure(DriverFailure(u"COTableChanged", u"the column v has another type")));
    EXPECT_FALSE(CODataEngine::IsStalePlanFailure(DriverFailure(u"CORequestCanceled", u"")));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
