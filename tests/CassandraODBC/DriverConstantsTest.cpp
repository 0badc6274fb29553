/*
 * Checks the driver's fixed lookup tables and version marks: consistency numbers are turned into
 * positions in a name list, and version strings are split and then compared with 2.0 and 3.0.
 */
#include "CassandraODBC/DriverConstants.h"

#include <cstring>

#include <gtest/gtest.h>

#include "CassandraODBC/CassandraClient.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

TEST(DriverConstantsTest, ConsistencyTextsByValue)
{
    // A nullptr name marks a number that must have no position, so -1 is expected; 8 and 9 are
    // such gaps between 7 and 10.
    const std::pair<int32_t, const char16_t*> cases[] = {
        {0, u"ANY"},  {1, u"ONE"},  {5, u"ALL"},   {7, u"EACH_QUORUM"}, {10, u"LOCAL_ONE"},
        {8, nullptr}, {9, nullptr}, {11, nullptr}, {-1, nullptr}};
    for (const auto& c : cases)
    {
        const int32_t position = GetConsistencyLevelPosition(c.first);
        if (nullptr == c.second)
        {
            EXPECT_EQ(-1, position) << c.first;
        }
        else
        {
            // Stops the test here, because a negative position would index outside the names on
            // the next line.
            ASSERT_GE(position, 0) << c.first;
            EXPECT_EQ(c.second, ConsistencyLevelNames()[position].ToStdWString());
        }
    }
    EXPECT_EQ(u"User Name and Password", AuthMechOptionNames()[1].ToStdWString());
    EXPECT_EQ(u"Round Robin", LoadBalancingOptionNames()[1].ToStdWString());
    EXPECT_EQ(u"SQL with CQL fallback", QueryModeOptionNames()[2].ToStdWString());
}

TEST(DriverConstantsTest, KeywordsAndVersionMarks)
{
    EXPECT_EQ(14u, strlen(TruncateTableKeyword));
    EXPECT_STREQ("TRUNCATE ", TruncateCqlCommand);
    EXPECT_EQ((ServerVersion{2, 0}), ServerVersion2_0());
    EXPECT_EQ((ServerVersion{3, 0}), ServerVersion3_0());
    struct Case
    {
        const char* m_version;
        bool m_isBelow2;
        bool m_isBelow3;
    };
    // "2.2.8" lies between the marks: not below 2.0, but below 3.0. "3" and "3.0.0" must not count
    // as below 3.0, so a missing or extra part changes nothing, nor does a suffix such as
    // "-SNAPSHOT".
    const Case cases[] = {{"3.0", false, false},  {"3", false, false},    {"3.0.0", false, false},
                          {"2.2.8", false, true}, {"1.2.19", true, true}, {"5.0.4-SNAPSHOT", false, false}};
    for (const Case& c : cases)
    {
        const ServerVersion version = CassandraClient::SplitVersionString(c.m_version);
        EXPECT_EQ(c.m_isBelow2, CassandraClient::IsVersionBelow(version, ServerVersion2_0())) << c.m_version;
        EXPECT_EQ(c.m_isBelow3, CassandraClient::IsVersionBelow(version, ServerVersion3_0())) << c.m_version;
    }
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
