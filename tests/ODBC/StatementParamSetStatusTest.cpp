/*
 * Checks how ParamSetStatusList reads and updates an application's array of parameter set
 * statuses, translating between the DSI::PARAM_SET_* values a data store reports and the
 * SQL_PARAM_* values the array holds. The list works on the vector's own memory, so a test fills a
 * vector, wraps it, calls the list and then looks at the vector. Set numbers start at 1, so set 2
 * is element 1.
 */
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/ParamSetStatusList.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {
namespace {

// A status the data store reports for a set replaces what the application's
// array holds only when it says more.
TEST(StatementParamSetStatusTest, StatusesOnlyEverSayMore)
{
    // SQL_PARAM_UNUSED and SQL_PARAM_SUCCESS replace each other in both directions, so neither
    // outranks the other. An error is kept against every other status listed here.
    const struct
    {
        uint16_t m_held;
        int32_t m_reported;
        uint16_t m_written;
    } cases[] = {
        {SQL_PARAM_UNUSED, DSI::PARAM_SET_SUCCESS, SQL_PARAM_SUCCESS},
        {SQL_PARAM_SUCCESS_WITH_INFO, DSI::PARAM_SET_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO},
        {SQL_PARAM_ERROR, DSI::PARAM_SET_SUCCESS, SQL_PARAM_ERROR},
        {SQL_PARAM_DIAG_UNAVAILABLE, DSI::PARAM_SET_SUCCESS, SQL_PARAM_DIAG_UNAVAILABLE},
        {SQL_PARAM_SUCCESS, DSI::PARAM_SET_SUCCESS_WITH_INFO, SQL_PARAM_SUCCESS_WITH_INFO},
        {SQL_PARAM_ERROR, DSI::PARAM_SET_SUCCESS_WITH_INFO, SQL_PARAM_ERROR},
        {SQL_PARAM_SUCCESS, DSI::PARAM_SET_UNUSED, SQL_PARAM_UNUSED},
        {SQL_PARAM_ERROR, DSI::PARAM_SET_UNUSED, SQL_PARAM_ERROR},
        {SQL_PARAM_SUCCESS, DSI::PARAM_SET_DIAG_UNAVAILABLE, SQL_PARAM_DIAG_UNAVAILABLE},
        {SQL_PARAM_ERROR, DSI::PARAM_SET_DIAG_UNAVAILABLE, SQL_PARAM_ERROR},
        {SQL_PARAM_SUCCESS_WITH_INFO, DSI::PARAM_SET_ERROR, SQL_PARAM_ERROR},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.m_held) + " + " + std::to_string(row.m_reported));
        // The set under test sits between two unused neighbours, so a write that is off by one
        // shows up in the checks below.
        std::vector<SQLUSMALLINT> statuses = {SQL_PARAM_UNUSED, row.m_held, SQL_PARAM_UNUSED};
        ParamSetStatusList list(statuses.size(), statuses.data());
        list.SetParamSetStatus(2, row.m_reported);
        EXPECT_EQ(row.m_written, statuses[1]);
        EXPECT_EQ(SQL_PARAM_UNUSED, statuses[0]);
        EXPECT_EQ(SQL_PARAM_UNUSED, statuses[2]);
    }
}

TEST(StatementParamSetStatusTest, ReadsAndRefusals)
{
    std::vector<SQLUSMALLINT> statuses = {SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO,
                                          SQL_PARAM_UNUSED,  SQL_PARAM_DIAG_UNAVAILABLE,
                                          SQL_PARAM_ERROR,   42};
    ParamSetStatusList list(statuses.size(), statuses.data());
    EXPECT_EQ(6u, list.GetParamSetCount());
    EXPECT_FALSE(list.IsEmpty());
    const int32_t expected[] = {DSI::PARAM_SET_SUCCESS, DSI::PARAM_SET_SUCCESS_WITH_INFO,
                                DSI::PARAM_SET_UNUSED, DSI::PARAM_SET_DIAG_UNAVAILABLE, DSI::PARAM_SET_ERROR};
    for (uint64_t set = 1; set <= 5; ++set)
    {
        EXPECT_EQ(expected[set - 1], list.GetParamSetStatus(set));
    }
    // Set 6 exists, but its 42 matches no status, so it is the value that is refused and not the
    // index.
    EXPECT_THROW(list.GetParamSetStatus(6), Support::ErrorException);
    // A set outside the array never reaches memory.
    EXPECT_THROW(list.SetParamSetStatus(0, DSI::PARAM_SET_SUCCESS), Support::ErrorException);
    // With six sets, 7 is the first number past the end.
    EXPECT_THROW(list.SetParamSetStatus(7, DSI::PARAM_SET_SUCCESS), Support::ErrorException);
    // Set 1 is in range, so this refusal comes from the unknown status 9.
    EXPECT_THROW(list.SetParamSetStatus(1, 9), Support::ErrorException);

    // Without an array: every set is an error and nothing is written.
    ParamSetStatusList none(3, nullptr);
    EXPECT_EQ(DSI::PARAM_SET_ERROR, none.GetParamSetStatus(2));
    none.SetParamSetStatus(2, DSI::PARAM_SET_SUCCESS);
    EXPECT_TRUE(ParamSetStatusList(0, nullptr).IsEmpty());
}

} // namespace
} // namespace ODBC
} // namespace Orvel
