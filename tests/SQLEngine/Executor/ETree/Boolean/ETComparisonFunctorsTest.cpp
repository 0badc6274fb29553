#include <cmath>
#include <cstring>
#include <limits>
#include <sqlext.h>

#include <gtest/gtest.h>

#include "SQLEngine/DSIExt/DSIExtFunctorFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/SQLEngine/Executor/ETree/Boolean/ComparisonTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using namespace ComparisonTest;
using namespace Orvel::Support;
using ETreeTest::TestValue;

template <typename T> std::string Bytes(const T& value)
{
    return TestValue::BytesOf(value);
}

std::string Exact(const char16_t* text)
{
    return Bytes(TDWExactNumericType(orvel_wstring(text)));
}

std::string Date(int16_t year, uint16_t month, uint16_t day)
{
    TDWDate date;
    date.Year = year;
    date.Month = month;
    date.Day = day;
    return Bytes(date);
}

std::string TimeOf(uint16_t hour, uint32_t fraction)
{
    TDWTime time;
    time.Hour = hour;
    time.Fraction = fraction;
    return Bytes(time);
}

std::string Guid(const char* text, bool isValid = true)
{
    TDWGuid guid(text, std::strlen(text), true);
    guid.IsValid = isValid;
    return Bytes(guid);
}

// A zero of the record with its sign flag set, as arithmetic may leave it.
template <typename Record> std::string NegativeZero()
{
    Record record;
    record.IsNegative = true;
    return Bytes(record);
}

std::string Float(float value)
{
    return Bytes(value);
}

std::string Double(double value)
{
    return Bytes(value);
}

struct RelationCase
{
    const char* m_name;
    int16_t m_sqlType;
    bool m_isUnsigned;
    std::string m_left;
    std::string m_right;
    // EQ NE GT GE LT LE, each T or F.
    const char* m_expected;
};

std::vector<RelationCase> RelationCases()
{
    const float floatNaN = std::numeric_limits<float>::quiet_NaN();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    return {
        {"2^63 unsigned vs 1", SQL_BIGINT, true, Bytes<uint64_t>(1ull << 63), Bytes<uint64_t>(1), "FTTTFF"},
        {"-2^63 signed vs 1", SQL_BIGINT, false, Bytes<uint64_t>(1ull << 63), Bytes<uint64_t>(1), "FTFFTT"},
        {"0xC8 unsigned vs 100", SQL_TINYINT, true, Bytes<uint8_t>(0xC8), Bytes<uint8_t>(100), "FTTTFF"},
        {"0xC8 signed vs 100", SQL_TINYINT, false, Bytes<uint8_t>(0xC8), Bytes<uint8_t>(100), "FTFFTT"},
        {"0xC8 bit vs 100", SQL_BIT, false, Bytes<uint8_t>(0xC8), Bytes<uint8_t>(100), "FTTTFF"},
        {"-1 smallint vs 1", SQL_SMALLINT, false, Bytes<int16_t>(-1), Bytes<int16_t>(1), "FTFFTT"},
        {"-1 as unsigned integer vs 1", SQL_INTEGER, true, Bytes<int32_t>(-1), Bytes<int32_t>(1), "FTTTFF"},
        // Floating EQ is exact and NE its negation; a NaN equals and orders
        // against nothing, itself included.
        {"NaN vs the same NaN", SQL_REAL, false, Float(floatNaN), Float(floatNaN), "FTFFFF"},
        {"NaN vs 1", SQL_DOUBLE, false, Double(nan), Double(1), "FTFFFF"},
        {"1 vs NaN", SQL_DOUBLE, false, Double(1), Double(nan), "FTFFFF"},
        {"+0 vs -0", SQL_DOUBLE, false, Double(0.0), Double(-0.0), "TFFTFT"},
        {"-0 vs +0 float", SQL_REAL, false, Float(-0.0f), Float(0.0f), "TFFTFT"},
        {"0 vs the smallest positive", SQL_DOUBLE, false, Double(0),
         Double(std::numeric_limits<double>::denorm_min()), "FTFFTT"},
        {"+inf vs +inf", SQL_FLOAT, false, Double(infinity), Double(infinity), "TFFTFT"},
        {"+inf vs -inf", SQL_DOUBLE, false, Double(infinity), Double(-infinity), "FTTTFF"},
        {"+inf vs 1e30", SQL_DOUBLE, false, Double(infinity), Double(1e30), "FTTTFF"},
        {"2 - 2^-22 vs 2", SQL_REAL, false, Float(2.0f - std::ldexp(1.0f, -22)), Float(2.0f), "FTFFTT"},
        {"2 vs 2 - 2^-22", SQL_REAL, false, Float(2.0f), Float(2.0f - std::ldexp(1.0f, -22)), "FTTTFF"},
        {"1000 vs the next float", SQL_REAL, false, Float(1000.0f), Float(std::nextafter(1000.0f, 2000.0f)),
         "FTFFTT"},
        {"1e-20 vs 2e-20", SQL_DOUBLE, false, Double(1e-20), Double(2e-20), "FTFFTT"},
        {"0.1 + 0.2 vs 0.3", SQL_DOUBLE, false, Double(0.1 + 0.2), Double(0.3), "FTTTFF"},
        {"1.50 vs 1.5", SQL_NUMERIC, false, Exact(u"1.50"), Exact(u"1.5"), "TFFTFT"},
        {"-2 vs 1", SQL_DECIMAL, false, Exact(u"-2"), Exact(u"1"), "FTFFTT"},
        {"10.5 vs 10.49", SQL_DECIMAL, false, Exact(u"10.5"), Exact(u"10.49"), "FTTTFF"},
        {"-1 vs -1.000", SQL_NUMERIC, false, Exact(u"-1"), Exact(u"-1.000"), "TFFTFT"},
        {"-0001-12-31 vs 0001-01-01", SQL_TYPE_DATE, false, Date(-1, 12, 31), Date(1, 1, 1), "FTFFTT"},
        {"2020-02-01 vs 2020-01-31", SQL_DATE, false, Date(2020, 2, 1), Date(2020, 1, 31), "FTTTFF"},
        {"10:00:00 fraction 1 vs 10:00:00", SQL_TYPE_TIME, false, TimeOf(10, 1), TimeOf(10, 0), "FTTTFF"},
        {"time equal", SQL_TIME, false, TimeOf(10, 7), TimeOf(10, 7), "TFFTFT"},
        {"timestamps a fraction apart", SQL_TYPE_TIMESTAMP, false,
         Bytes(TDWTimestamp(orvel_wstring(u"2020-01-01 00:00:00.000000002"), true)),
         Bytes(TDWTimestamp(orvel_wstring(u"2020-01-01 00:00:00.000000001"), true)), "FTTTFF"},
        {"GUID Data1 decides", SQL_GUID, false, Guid("00000001-0000-0000-0000-000000000000"),
         Guid("00000000-FFFF-FFFF-FFFF-FFFFFFFFFFFF"), "FTTTFF"},
        {"GUID Data4 first byte decides", SQL_GUID, false, Guid("12345678-1234-1234-0100-000000000000"),
         Guid("12345678-1234-1234-00FF-FFFFFFFFFFFF"), "FTTTFF"},
        {"invalid vs valid zero GUID", SQL_GUID, false, Guid("00000000-0000-0000-0000-000000000000", false),
         Guid("00000000-0000-0000-0000-000000000000"), "FTFFFF"},
        {"-5 days vs 3 days", SQL_INTERVAL_DAY, false, Bytes(TDWSingleFieldInterval(5, true)),
         Bytes(TDWSingleFieldInterval(3, false)), "FTFFTT"},
        {"-5 days vs -3 days", SQL_INTERVAL_DAY, false, Bytes(TDWSingleFieldInterval(5, true)),
         Bytes(TDWSingleFieldInterval(3, true)), "FTFFTT"},
        {"1 day 2 hours vs 23 hours", SQL_INTERVAL_DAY_TO_HOUR, false, Bytes(TDWDayHourInterval(1, 2, false)),
         Bytes(TDWDayHourInterval(0, 23, false)), "FTTTFF"},
        // A zero equals a zero whatever its sign flag.
        {"-0 days vs 0 days", SQL_INTERVAL_DAY, false, NegativeZero<TDWSingleFieldInterval>(),
         Bytes(TDWSingleFieldInterval(0, false)), "TFFTFT"},
        {"-0 vs 0 year to month", SQL_INTERVAL_YEAR_TO_MONTH, false, NegativeZero<TDWYearMonthInterval>(),
         Bytes(TDWYearMonthInterval()), "TFFTFT"},
        {"0 vs -0 day to second", SQL_INTERVAL_DAY_TO_SECOND, false, Bytes(TDWDaySecondInterval()),
         NegativeZero<TDWDaySecondInterval>(), "TFFTFT"},
        {"-0 vs 1 fraction", SQL_INTERVAL_MINUTE_TO_SECOND, false, NegativeZero<TDWMinuteSecondInterval>(),
         Bytes(TDWMinuteSecondInterval(0, 0, 1, false)), "FTFFTT"},
        {"-0 vs -1 second", SQL_INTERVAL_SECOND, false, NegativeZero<TDWSecondInterval>(),
         Bytes(TDWSecondInterval(1, 0, true)), "FTTTFF"},
    };
}

// What equal and less mean for each value type, through the nodes the
// factory makes for each of the six operators.
TEST(ComparisonFunctorsTest, RelationsOfTheValueTypes)
{
    SharedPtr<DSI::ICollation> collation;
    DSIExtFunctorFactory functors;
    for (const RelationCase& row : RelationCases())
    {
        AutoPtr<SqlTypeMetadata> type = TypeOf(row.m_sqlType, row.m_isUnsigned);
        std::string actual;
        for (int32_t op = SE_COMP_EQ; op <= SE_COMP_LE; ++op)
        {
            AutoPtr<ETComparison> node = ETComparisonFactory::MakeNewComparison(
                op, type.Get(), collation, ValueOf(&row.m_left), ValueOf(&row.m_right), &functors, false);
            actual += (ET_TRUE == node->Evaluate()) ? 'T' : 'F';
        }
        EXPECT_EQ(row.m_expected, actual) << row.m_name << " (EQ NE GT GE LT LE)";
    }
}

// The right value of an exact numeric is retrieved afresh per row, and the
// left one serves every row unchanged.
TEST(ComparisonFunctorsTest, ExactNumericLeftValueServesEveryRow)
{
    SharedPtr<DSI::ICollation> collation;
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_NUMERIC);
    const std::string left = Exact(u"1.5");
    const std::string rows[] = {Exact(u"1.49"), Exact(u"1.500"), Exact(u"2")};
    AutoPtr<ETBooleanExpr> all = ETComparisonFactory::MakeNewQuantifiedComparison(
        0, SE_COMP_GE, type.Get(), collation, ValueOf(&left), RowsOf({&rows[0], &rows[1]}), false);
    EXPECT_EQ(ET_TRUE, all->Evaluate());
    AutoPtr<ETBooleanExpr> any = ETComparisonFactory::MakeNewQuantifiedComparison(
        1, SE_COMP_GT, type.Get(), collation, ValueOf(&left), RowsOf({&rows[2], &rows[1], &rows[0]}), false);
    EXPECT_EQ(ET_TRUE, any->Evaluate());
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
