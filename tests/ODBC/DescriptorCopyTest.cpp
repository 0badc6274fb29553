#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "tests/ODBC/DescriptorTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using DescriptorCopyTest = DescriptorHarness;

TEST_F(DescriptorCopyTest, ApplicationToApplicationCopiesHeaderAndBindings)
{
    char data[8];
    SQLLEN indicator = 0;
    SQLUSMALLINT statuses[3] = {};
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescRec(2, SQL_C_CHAR, 0, 8, 0, 0, data, &indicator, &indicator));
    ASSERT_EQ(SQL_SUCCESS, Set(m_apd, 2, SQL_DESC_LENGTH, 6));
    ASSERT_EQ(SQL_SUCCESS, Set(m_apd, 0, SQL_DESC_ARRAY_SIZE, 3));
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, statuses, 0));
    ASSERT_EQ(SQL_SUCCESS, Set(m_apd, 0, SQL_DESC_BIND_TYPE, 24));
    // What the target held before goes.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 5, SQL_DESC_CONCISE_TYPE, SQL_C_SLONG));

    ASSERT_EQ(SQL_SUCCESS, m_ard.SQLCopyDesc(m_apd));
    EXPECT_EQ(2, Get<int16_t>(m_ard, 0, SQL_DESC_COUNT));
    EXPECT_EQ(3u, Get<uint64_t>(m_ard, 0, SQL_DESC_ARRAY_SIZE));
    EXPECT_EQ(24u, Get<uint32_t>(m_ard, 0, SQL_DESC_BIND_TYPE));
    EXPECT_EQ(statuses, Get<void*>(m_ard, 0, SQL_DESC_ARRAY_STATUS_PTR));
    EXPECT_EQ(SQL_C_CHAR, Get<int16_t>(m_ard, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(6u, Get<uint64_t>(m_ard, 2, SQL_DESC_LENGTH));
    EXPECT_EQ(8, Get<SQLLEN>(m_ard, 2, SQL_DESC_OCTET_LENGTH));
    EXPECT_EQ(static_cast<void*>(data), Get<void*>(m_ard, 2, SQL_DESC_DATA_PTR));
    EXPECT_EQ(&indicator, Get<SQLLEN*>(m_ard, 2, SQL_DESC_INDICATOR_PTR));
    EXPECT_FALSE(m_ard.HasRecord(1));
    EXPECT_FALSE(m_ard.HasRecord(5));
    EXPECT_TRUE(m_ard.HasRecord(0)); // the bookmark record stays

    // Onto itself: nothing is lost.
    ASSERT_EQ(SQL_SUCCESS, m_ard.SQLCopyDesc(m_ard));
    EXPECT_EQ(2, Get<int16_t>(m_ard, 0, SQL_DESC_COUNT));
    EXPECT_EQ(static_cast<void*>(data), Get<void*>(m_ard, 2, SQL_DESC_DATA_PTR));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    ASSERT_EQ(SQL_SUCCESS, m_ipd.SQLCopyDesc(m_ipd));
    EXPECT_EQ(SQL_INTEGER, Get<int16_t>(m_ipd, 1, SQL_DESC_CONCISE_TYPE));
}

TEST_F(DescriptorCopyTest, ImplementationDescriptorsAsSourcesAndTargets)
{
    // Into the IRD: refused, whatever the source.
    EXPECT_EQ(SQL_ERROR, m_ird.SQLCopyDesc(m_ard));
    EXPECT_EQ(u"HY016", State(m_ird));

    // From an IRD that describes nothing yet, or a result without columns.
    EXPECT_EQ(SQL_ERROR, m_ard.SQLCopyDesc(m_ird));
    EXPECT_EQ(u"HY007", State(m_ard));
    m_ird.SetResultColumns(nullptr);
    EXPECT_EQ(SQL_ERROR, m_ard.SQLCopyDesc(m_ird));
    EXPECT_EQ(u"HY000", State(m_ard));

    // From a described IRD into the IPD: the types and sizes come along.
    FakeColumns columns;
    columns.m_columns.emplace_back(SQL_VARCHAR, 20);
    columns.m_columns.emplace_back(SQL_INTEGER, 10, true);
    m_ird.SetResultColumns(&columns);
    ASSERT_EQ(SQL_SUCCESS, m_ipd.SQLCopyDesc(m_ird));
    EXPECT_EQ(2, Get<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_VARCHAR, Get<int16_t>(m_ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(20u, Get<uint64_t>(m_ipd, 1, SQL_DESC_LENGTH));
    EXPECT_EQ(SQL_TRUE, Get<int16_t>(m_ipd, 2, SQL_DESC_UNSIGNED));
    SQLWCHAR name[8] = {};
    ASSERT_EQ(SQL_SUCCESS, m_ipd.SQLGetDescFieldW(1, SQL_DESC_NAME, name, sizeof(name), nullptr));
    EXPECT_EQ(u"name", std::u16string(reinterpret_cast<char16_t*>(name)));

    // From the IPD into an application descriptor: its array size stays, no
    // data pointer comes, and an SQL type that is no C type stops the copy.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 0, SQL_DESC_ARRAY_SIZE, 5));
    EXPECT_EQ(SQL_ERROR, m_ard.SQLCopyDesc(m_ipd));
    EXPECT_EQ(u"HY021", State(m_ard));
    EXPECT_EQ(5u, Get<uint64_t>(m_ard, 0, SQL_DESC_ARRAY_SIZE));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    ASSERT_EQ(SQL_SUCCESS, m_ard.SQLCopyDesc(m_ipd));
    EXPECT_EQ(SQL_C_LONG, Get<int16_t>(m_ard, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(nullptr, Get<void*>(m_ard, 1, SQL_DESC_DATA_PTR));
}

// An application descriptor has no parameter fields: a copy into the IPD
// takes the types and leaves the rest at their defaults. A C type that is no
// SQL type stops it.
TEST_F(DescriptorCopyTest, ApplicationIntoParameterDescriptor)
{
    int32_t value = 0;
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescRec(1, SQL_C_SLONG, 0, 4, 0, 0, &value, nullptr, nullptr));
    EXPECT_EQ(SQL_ERROR, m_ipd.SQLCopyDesc(m_apd));
    EXPECT_EQ(u"HY021", State(m_ipd));
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescRec(1, SQL_C_LONG, 0, 4, 0, 0, &value, nullptr, nullptr));
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescRec(3, SQL_C_DOUBLE, 0, 8, 0, 0, &value, nullptr, nullptr));
    ASSERT_EQ(SQL_SUCCESS, m_ipd.SQLCopyDesc(m_apd));
    EXPECT_EQ(3, Get<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_INTEGER, Get<int16_t>(m_ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DOUBLE, Get<int16_t>(m_ipd, 3, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_PARAM_INPUT, Get<int16_t>(m_ipd, 1, SQL_DESC_PARAMETER_TYPE));
    EXPECT_FALSE(m_ipd.HasRecord(2));
}

// Two copies in opposite directions at once take the two locks in one order
// and finish.
TEST_F(DescriptorCopyTest, ConcurrentCopiesInOppositeDirectionsFinish)
{
    ASSERT_EQ(SQL_SUCCESS, Set(m_apd, 1, SQL_DESC_CONCISE_TYPE, SQL_C_CHAR));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_CONCISE_TYPE, SQL_C_SLONG));
    std::atomic<int> failures{0};
    auto copy = [&failures](Descriptor& target, Descriptor& source) {
        for (int i = 0; i < 2000; ++i)
        {
            if (SQL_SUCCESS != target.SQLCopyDesc(source))
            {
                ++failures;
            }
        }
    };
    std::thread forward(copy, std::ref(m_ard), std::ref(m_apd));
    std::thread backward(copy, std::ref(m_apd), std::ref(m_ard));
    forward.join();
    backward.join();
    EXPECT_EQ(0, failures.load());
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
