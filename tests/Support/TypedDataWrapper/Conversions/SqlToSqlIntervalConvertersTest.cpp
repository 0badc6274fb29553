/*
 * Casts interval records to other intervals, integers, exact numerics, text and binary, and
 * compares both the stored bytes and the reported result. Most tests are tables: a row names a
 * converter class through a creator, gives the source record as Record() lays it out, and states
 * what the target must hold. The runners copy the row's precisions into the metadata, put markers
 * into the target, convert, and compare, so a byte or flag left untouched can be told from one
 * written. One test uses no table of results but works out the value of each record in its finest
 * unit and checks every pair of kinds against that. A creator's template arguments often differ
 * from the row's types, because kinds with records of the same shape share a class.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlIntervalConverters.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/InvalidOperationException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlDatesBinaryTestSupport.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlNumbersTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace SqlNumbersTest;
using NumericsTest::CLEAN;
using NumericsTest::Exact;
using NumericsTest::ExpectResult;
using NumericsTest::FRACTION_NEGATIVE;
using NumericsTest::FRACTION_POSITIVE;
using NumericsTest::INTERVAL_ABOVE;
using NumericsTest::INTERVAL_BELOW;
using NumericsTest::INTERVAL_NO_SIDE;
using NumericsTest::OUT_OF_RANGE_ABOVE;
using NumericsTest::OUT_OF_RANGE_BELOW;
using NumericsTest::OUT_OF_RANGE_NO_SIDE;

// Results with a key of their own and no further information: the first for text whose leading
// field has too many digits, the second for a multi-field interval cast to a number, the third for
// a source holder shorter than the record.
constexpr Expected LEADING_PRECISION{u"InvalidLeadingPrecision", CONV_INFO_UNSPECIFIED};
constexpr Expected MULTI_FIELD{u"InvalidMultiFieldIntervalConversion", CONV_INFO_UNSPECIFIED};
constexpr Expected LOGIC_ERROR{u"ConvLogicError", CONV_INFO_UNSPECIFIED};

// The last number is the record's size: 4 bytes for each field, the fraction counted as one, and 4
// more for the sign and its filler. DAY has 4 + 4 = 8, SECOND with its fraction 8 + 4 = 12, and
// DAY_TO_SECOND 20 + 4 = 24. Tests use it as the expected data length and as the bound when they
// look at single bytes.
constexpr TypeOf DAY{SQL_INTERVAL_DAY, false, SQL_C_INTERVAL_DAY, 8};
constexpr TypeOf HOUR{SQL_INTERVAL_HOUR, false, SQL_C_INTERVAL_HOUR, 8};
constexpr TypeOf MINUTE{SQL_INTERVAL_MINUTE, false, SQL_C_INTERVAL_MINUTE, 8};
constexpr TypeOf SECOND{SQL_INTERVAL_SECOND, false, SQL_C_INTERVAL_SECOND, 12};
constexpr TypeOf DAY_TO_HOUR{SQL_INTERVAL_DAY_TO_HOUR, false, SQL_C_INTERVAL_DAY_TO_HOUR, 12};
constexpr TypeOf DAY_TO_MINUTE{SQL_INTERVAL_DAY_TO_MINUTE, false, SQL_C_INTERVAL_DAY_TO_MINUTE, 16};
constexpr TypeOf DAY_TO_SECOND{SQL_INTERVAL_DAY_TO_SECOND, false, SQL_C_INTERVAL_DAY_TO_SECOND, 24};
constexpr TypeOf HOUR_TO_MINUTE{SQL_INTERVAL_HOUR_TO_MINUTE, false, SQL_C_INTERVAL_HOUR_TO_MINUTE, 12};
constexpr TypeOf HOUR_TO_SECOND{SQL_INTERVAL_HOUR_TO_SECOND, false, SQL_C_INTERVAL_HOUR_TO_SECOND, 20};
constexpr TypeOf MINUTE_TO_SECOND{SQL_INTERVAL_MINUTE_TO_SECOND, false, SQL_C_INTERVAL_MINUTE_TO_SECOND, 16};
constexpr TypeOf YEAR{SQL_INTERVAL_YEAR, false, SQL_C_INTERVAL_YEAR, 8};
constexpr TypeOf MONTH{SQL_INTERVAL_MONTH, false, SQL_C_INTERVAL_MONTH, 8};
constexpr TypeOf YEAR_TO_MONTH{SQL_INTERVAL_YEAR_TO_MONTH, false, SQL_C_INTERVAL_YEAR_TO_MONTH, 12};

// These targets have no fixed record, so their size is 0 and loops over the record's bytes do
// nothing for them.
constexpr TypeOf VARCHAR{SQL_VARCHAR, false, 0, 0};
constexpr TypeOf WVARCHAR{SQL_WVARCHAR, false, 0, 0};
constexpr TypeOf VARBINARY{SQL_VARBINARY, false, 0, 0};

// A record as every interval record is laid out: 32-bit fields, the sign
// byte and three zero bytes. Fields may lie outside their usual ranges.
Bytes Record(std::initializer_list<uint32_t> fields, bool negative)
{
    Bytes bytes;
    // Counts the bytes written so far and so ends at the sign byte. Two fields put the sign at
    // byte 8 and give a size of 12, which is the size DAY_TO_HOUR declares.
    size_t at = 0;
    for (uint32_t field : fields)
    {
        std::memcpy(bytes.m_bytes.data() + at, &field, sizeof(field));
        at += sizeof(field);
    }
    bytes.m_bytes[at] = negative ? 1 : 0;
    // Four bytes rather than one, so that the filler after the sign belongs to the record and is
    // compared with it.
    bytes.m_size = at + sizeof(uint32_t);
    bytes.m_present = true;
    return bytes;
}

// One interval value through one class: the source's fractional precision,
// the target's leading and fractional precision, the whole target record
// expected (after a failure: zero fields and the sign).
struct IntervalCase
{
    // Names the class under test. Its template arguments need not match m_source and m_target,
    // which only set the metadata: the DAY to DAY class also serves HOUR to HOUR.
    SqlCreator m_create;
    TypeOf m_source;
    Bytes m_value;
    // The number of digits the source's fraction field stands for: 5 means 0.005 at a precision of
    // 3 and 0.5 at a precision of 1.
    int16_t m_sourceFraction;
    TypeOf m_target;
    // The number of digits the target's leading field may have. Its metadata keeps this in the
    // member that is also used for a length.
    int64_t m_leading;
    int16_t m_targetFraction;
    // Rows that only lose a remainder or fraction digits still expect a value here; rows that are
    // refused expect zero fields with the source's sign.
    Bytes m_stored;
    Expected m_expected;
};

void RunIntervalCases(const std::vector<IntervalCase>& cases)
{
    for (size_t row = 0; row < cases.size(); ++row)
    {
        const IntervalCase& c = cases[row];
        // Rows have no names, so the index is what identifies a failing one.
        SCOPED_TRACE("row " + std::to_string(row));
        SqlValue source(c.m_source);
        source.Metadata().m_precision = c.m_sourceFraction;
        source.Set(c.m_value);
        SqlValue target(c.m_target);
        target.Metadata().m_lengthOrIntervalPrecision = c.m_leading;
        target.Metadata().m_precision = c.m_targetFraction;
        // Leaves marker bytes, a marker length and a set null flag in the target, so a converter
        // that forgets to write one of them is noticed.
        target.Stale(c.m_target.m_size);
        AutoPtr<ConversionResult> result = RunSql(c.m_create, source, target);
        ExpectResult(result.Get(), c.m_expected);
        ExpectStored(target, c.m_stored, c.m_target.m_size);
    }
}

// Going to a coarser kind divides the leading field and reports what is left over; going to a
// finer one multiplies it and adds the lower fields. A remainder is reported without a side, and
// the quotient is stored all the same.
TEST(SqlToSqlIntervalConvertersTest, DayTimeCastsCarryAndDropRemainders)
{
    // What a refused cast to a one-field target leaves behind.
    const Bytes zero = Record({0}, false);
    // 121 minutes are 2 hours and 1 minute over: 2 is stored and the loss reported. 1500 minutes
    // are 25 hours, so 1 day 1 hour with nothing lost. 2400 hours make 100 days, three digits
    // against a leading precision of 2, so the fields are zeroed and the 30 minutes no longer
    // matter. 1 day 2:03 is 1440 + 120 + 3 = 1563 minutes. 90061 seconds are 1 day, 1 hour, 1
    // minute and a second that is dropped.
    RunIntervalCases({
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR>, MINUTE, Record({120}, false), 6, HOUR, 2, 6,
         Record({2}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR>, MINUTE, Record({121}, true), 6, HOUR, 2, 6,
         Record({2}, true), INTERVAL_NO_SIDE},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>, MINUTE, Record({1500}, false), 6,
         DAY_TO_HOUR, 2, 6, Record({1, 1}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>, MINUTE, Record({1501}, false), 6,
         DAY_TO_HOUR, 2, 6, Record({1, 1}, false), INTERVAL_NO_SIDE},
        // A fraction dropped with the seconds is a remainder, not a cut fraction.
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR>, SECOND, Record({3600, 1}, false), 3, HOUR, 2, 6,
         Record({1}, false), INTERVAL_NO_SIDE},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY>, HOUR_TO_MINUTE, Record({25, 30}, false),
         6, DAY, 2, 6, Record({1}, false), INTERVAL_NO_SIDE},
        // The leading precision wins over a pending remainder.
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY>, HOUR_TO_MINUTE,
         Record({2400, 30}, false), 6, DAY, 2, 6, zero, INTERVAL_ABOVE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>, DAY_TO_MINUTE, Record({1, 2, 0}, false),
         6, HOUR, 2, 6, Record({26}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, DAY_TO_SECOND,
         Record({1, 2, 3, 4, 5}, true), 6, MINUTE_TO_SECOND, 4, 6, Record({1563, 4, 5}, true), CLEAN},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>, MINUTE_TO_SECOND,
         Record({1441, 5, 7}, false), 6, DAY_TO_SECOND, 2, 6, Record({1, 0, 1, 5, 7}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, SECOND, Record({90061, 0}, false), 6,
         DAY_TO_MINUTE, 2, 6, Record({1, 1, 1}, false), INTERVAL_NO_SIDE},
        // Lower fields are copied as they stand; only a divided leading field spreads.
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>, DAY_TO_HOUR, Record({1, 30}, false),
         6, DAY_TO_HOUR, 2, 6, Record({1, 30}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR>, DAY_TO_HOUR, Record({1, 30}, false), 6,
         HOUR, 2, 6, Record({54}, false), CLEAN},
        // The sign is carried over when every field is 0.
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE>, DAY, Record({0}, true), 6, MINUTE, 2, 6,
         Record({0}, true), CLEAN},
        // Shared classes apply their own row to records of the same shape.
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>, HOUR, Record({23}, true), 6, HOUR, 2, 6,
         Record({23}, true), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>, HOUR, Record({7}, false), 6, HOUR_TO_MINUTE,
         2, 6, Record({7, 0}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, MINUTE, Record({7}, false), 6,
         MINUTE_TO_SECOND, 2, 6, Record({7, 0, 0}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY>, MINUTE_TO_SECOND,
         Record({5, 0, 7}, false), 6, MINUTE, 2, 6, Record({5}, false), INTERVAL_NO_SIDE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>, HOUR_TO_MINUTE, Record({5, 0}, false), 6,
         HOUR, 2, 6, Record({5}, false), CLEAN},
    });
}

// An hour count is divided for targets that begin with days, kept for those that begin with hours,
// and multiplied for those that begin with minutes or seconds. Target fields below the hour are
// filled with zeros.
TEST(SqlToSqlIntervalConvertersTest, HourCastsOfTheSecondShare)
{
    // 100 hours are 4 days 4 hours and fit one leading digit, while 240 hours are 10 days and do
    // not. 999999999 hours times 60 is 59999999940 minutes, more than nine digits. 2 hours are
    // 7200 seconds: a leading precision of 4 holds them, one of 3 refuses them, and the negative
    // sign makes that refusal one from below.
    RunIntervalCases({
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>, HOUR, Record({48}, false), 6, DAY, 2, 6,
         Record({2}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>, HOUR, Record({49}, false), 6, DAY, 2, 6,
         Record({2}, false), INTERVAL_NO_SIDE},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>, HOUR, Record({100}, false), 6, DAY_TO_HOUR,
         1, 6, Record({4, 4}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>, HOUR, Record({240}, false), 6, DAY_TO_HOUR,
         1, 6, Record({0, 0}, false), INTERVAL_ABOVE},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, HOUR, Record({25}, true), 6,
         DAY_TO_MINUTE, 2, 6, Record({1, 1, 0}, true), CLEAN},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>, HOUR, Record({25}, false), 6,
         DAY_TO_SECOND, 2, 6, Record({1, 1, 0, 0, 0}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, HOUR, Record({25}, false), 6,
         HOUR_TO_SECOND, 2, 6, Record({25, 0, 0, 0}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE>, HOUR, Record({999999999}, false), 6, MINUTE, 9,
         6, Record({0}, false), INTERVAL_ABOVE},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, HOUR, Record({2}, true), 6,
         MINUTE_TO_SECOND, 3, 6, Record({120, 0, 0}, true), CLEAN},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND>, HOUR, Record({2}, false), 6, SECOND, 4, 3,
         Record({7200, 0}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND>, HOUR, Record({2}, true), 6, SECOND, 3, 3,
         Record({0, 0}, true), INTERVAL_BELOW},
    });
}

// Years and months convert by a factor of 12 under the same rules as days and times. The rows
// whose class is named after days run on year and month metadata, because those records have the
// same shape and the class needs no conversion between units beyond dropping or adding the lower
// field.
TEST(SqlToSqlIntervalConvertersTest, YearMonthCasts)
{
    // 25 months are 2 years with 1 month over: YEAR reports the loss, YEAR_TO_MONTH keeps it as
    // its second field. 5 years are 60 months and fit two digits; 9 years are 108 and do not, and
    // being negative they fall below. 12 years need two digits, so a leading precision of 1
    // refuses the last row although no unit changes.
    RunIntervalCases({
        {SQL<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR>, MONTH, Record({24}, false), 0, YEAR, 2, 0,
         Record({2}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR>, MONTH, Record({25}, true), 0, YEAR, 2, 0,
         Record({2}, true), INTERVAL_NO_SIDE},
        {SQL<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH>, MONTH, Record({25}, true), 0,
         YEAR_TO_MONTH, 2, 0, Record({2, 1}, true), CLEAN},
        {SQL<TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH>, YEAR, Record({5}, false), 0, MONTH, 2, 0,
         Record({60}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH>, YEAR, Record({9}, true), 0, MONTH, 2, 0,
         Record({0}, true), INTERVAL_BELOW},
        {SQL<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_MONTH>, YEAR_TO_MONTH, Record({2, 3}, false), 0,
         MONTH, 2, 0, Record({27}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>, YEAR_TO_MONTH, Record({2, 3}, false), 0,
         YEAR, 2, 0, Record({2}, false), INTERVAL_NO_SIDE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>, YEAR, Record({12}, true), 0, YEAR_TO_MONTH,
         2, 0, Record({12, 0}, true), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>, YEAR_TO_MONTH,
         Record({12, 11}, false), 0, YEAR_TO_MONTH, 1, 0, Record({0, 0}, false), INTERVAL_ABOVE},
    });
}

// Products are exact: a day count turned into seconds never wraps at 32
// bits into a value that would pass.
TEST(SqlToSqlIntervalConvertersTest, LeadingPrecisionBySignWithoutWrapping)
{
    // 100 days are 2400 hours, so a leading precision of 3 refuses them and one of 4 holds them,
    // and the sign picks the side of the refusal. 11574 days are 999993600 seconds, the largest
    // whole number of days that stays within nine digits; one more day gives 1000080000. In the
    // last row a leading precision of 0 leaves no room even for the digit 0.
    RunIntervalCases({
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>, DAY, Record({100}, false), 6, HOUR, 3, 6,
         Record({0}, false), INTERVAL_ABOVE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>, DAY, Record({100}, true), 6, HOUR, 3, 6,
         Record({0}, true), INTERVAL_BELOW},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>, DAY, Record({100}, false), 6, HOUR, 4, 6,
         Record({2400}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>, DAY, Record({999999999}, false), 6, SECOND, 9, 6,
         Record({0, 0}, false), INTERVAL_ABOVE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>, DAY, Record({999999999}, true), 6, SECOND, 9, 6,
         Record({0, 0}, true), INTERVAL_BELOW},
        // 49711 days are 4295030400 seconds: 2^32 + 63104, which would pass as 63104.
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>, DAY, Record({49711}, false), 6, SECOND, 5, 6,
         Record({0, 0}, false), INTERVAL_ABOVE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>, DAY, Record({11574}, false), 6, SECOND, 9, 6,
         Record({999993600, 0}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_SECOND>, DAY_TO_SECOND,
         Record({4294967295u, 23, 59, 59, 0}, false), 6, SECOND, 9, 6, Record({0, 0}, false), INTERVAL_ABOVE},
        // The leading field of 0 counts as one digit.
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>, DAY, Record({0}, false), 6, DAY, 0, 6,
         Record({0}, false), INTERVAL_ABOVE},
    });
}

// A fraction field is a count of units that depends on the precision, so it must be rescaled when
// source and target precision differ. Losing digits that are not zero is reported as a cut
// fraction with the value's sign, unlike a remainder lost together with a whole field.
TEST(SqlToSqlIntervalConvertersTest, FractionsFollowTheTargetPrecision)
{
    // From precision 6 to 3 the field is divided by 1000: 123456 gives 123 with 456 cut, and
    // 123000 gives 123 with nothing cut. From 3 to 6 it is multiplied, so 123 becomes 123000. From
    // 1 to 9 a 7 becomes 700000000. At precision 0 the fraction must be below 1, so 5 is refused,
    // and scaled to nine digits it would be 5000000000, beyond 32 bits. 1000000 at precision 6 is
    // a whole second and is refused too.
    RunIntervalCases({
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, DAY_TO_SECOND,
         Record({1, 2, 3, 4, 123456}, false), 6, HOUR_TO_SECOND, 2, 3, Record({26, 3, 4, 123}, false),
         FRACTION_POSITIVE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, DAY_TO_SECOND,
         Record({1, 2, 3, 4, 123456}, true), 6, HOUR_TO_SECOND, 2, 3, Record({26, 3, 4, 123}, true),
         FRACTION_NEGATIVE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, DAY_TO_SECOND,
         Record({1, 2, 3, 4, 123000}, false), 6, HOUR_TO_SECOND, 2, 3, Record({26, 3, 4, 123}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, DAY_TO_SECOND,
         Record({1, 2, 3, 4, 123}, false), 3, HOUR_TO_SECOND, 2, 6, Record({26, 3, 4, 123000}, false), CLEAN},
        // Digits beyond the target's precision are cut, never carried into the seconds.
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>, SECOND, Record({5, 999999}, false), 6, SECOND,
         2, 0, Record({5, 0}, false), FRACTION_POSITIVE},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_SECOND>, MINUTE_TO_SECOND,
         Record({2, 5, 7}, false), 1, SECOND, 3, 9, Record({125, 700000000}, false), CLEAN},
        // A zero fraction fits any precision, 0 included.
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>, SECOND, Record({5, 0}, false), 0, SECOND, 2,
         0, Record({5, 0}, false), CLEAN},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>, SECOND, Record({5, 0}, false), 6, SECOND, 2,
         0, Record({5, 0}, false), CLEAN},
        // A source fraction of a whole second or more is no fraction: its
        // scaled value would not even fit the field.
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>, SECOND, Record({5, 5}, false), 0, SECOND, 2,
         9, Record({0, 0}, false), INTERVAL_NO_SIDE},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, HOUR_TO_SECOND,
         Record({1, 2, 3, 1000000}, true), 6, MINUTE_TO_SECOND, 2, 6, Record({0, 0, 0}, true),
         INTERVAL_NO_SIDE},
    });
}

// The unit of each field of a kind, in seconds or months, finest last; and
// whether a fraction (at the precision the walk uses) follows.
struct KindShape
{
    // Has one entry for each field except the fraction. The ratio of two neighbours is the limit
    // of the lower field: 86400 / 3600 allows hours up to 23.
    std::vector<uint64_t> m_units;
    // When set, one more 32-bit field stands between the last unit and the sign.
    bool m_hasFraction;
};

// Gives the expected layout from the SQL type alone, apart from the converters, so a wrong factor
// in a converter is not repeated in the check. Seconds and months share the unit 1, which is
// harmless because no pair mixes the two families.
KindShape ShapeOfKind(int16_t sqlType)
{
    switch (sqlType)
    {
    case SQL_INTERVAL_DAY:
        return {{86400}, false};
    case SQL_INTERVAL_HOUR:
        return {{3600}, false};
    case SQL_INTERVAL_MINUTE:
        return {{60}, false};
    case SQL_INTERVAL_SECOND:
        return {{1}, true};
    case SQL_INTERVAL_DAY_TO_HOUR:
        return {{86400, 3600}, false};
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return {{86400, 3600, 60}, false};
    case SQL_INTERVAL_DAY_TO_SECOND:
        return {{86400, 3600, 60, 1}, true};
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return {{3600, 60}, false};
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return {{3600, 60, 1}, true};
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return {{60, 1}, true};
    case SQL_INTERVAL_YEAR:
        return {{12}, false};
    case SQL_INTERVAL_MONTH:
        return {{1}, false};
    // YEAR_TO_MONTH ends up here. Any other kind without a case would also be taken for it, so a
    // new kind needs its own case in this function and in SampleOf.
    default:
        return {{12, 1}, false};
    }
}

// A valid value of every kind, with every field (and the fraction) in use,
// so that casts to coarser kinds drop a remainder and finer ones carry.
Bytes SampleOf(int16_t sqlType, bool negative)
{
    // Lower fields stay within their ranges here, as a sample has to be a valid value. Leading
    // fields may go beyond a day or an hour, since only the leading precision limits them.
    switch (sqlType)
    {
    case SQL_INTERVAL_DAY:
        return Record({3}, negative);
    case SQL_INTERVAL_HOUR:
        // 2 days and 2 hours, so the cast to DAY leaves a remainder.
        return Record({50}, negative);
    case SQL_INTERVAL_MINUTE:
        // 1 day, 1 hour and 1 minute: DAY, HOUR and DAY_TO_HOUR each lose something, while
        // DAY_TO_MINUTE holds it exactly.
        return Record({1501}, negative);
    case SQL_INTERVAL_SECOND:
        // 1 day, 1 hour, 1 minute, 1 second and a quarter of a second. The fraction of 250000
        // stands for that quarter only at precision 6, the precision the pair test sets.
        return Record({90061, 250000}, negative);
    case SQL_INTERVAL_DAY_TO_HOUR:
        return Record({3, 5}, negative);
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return Record({3, 5, 7}, negative);
    case SQL_INTERVAL_DAY_TO_SECOND:
        return Record({3, 5, 7, 9, 250000}, negative);
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return Record({26, 7}, negative);
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return Record({26, 7, 9, 250000}, negative);
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        // The 1501 minutes carry into both hours and days when the target has such fields.
        return Record({1501, 9, 250000}, negative);
    case SQL_INTERVAL_YEAR:
        return Record({4}, negative);
    case SQL_INTERVAL_MONTH:
        // 2 years and 5 months, so YEAR drops 5 months and YEAR_TO_MONTH keeps them.
        return Record({29}, negative);
    default:
        return Record({4, 5}, negative);
    }
}

// The value of a record in millionths of its finest unit (seconds or
// months), the sign apart.
uint64_t TotalOf(const KindShape& shape, const unsigned char* record)
{
    // Millionths let the fraction be added as an integer. The longest sample, 3 days 5:07:09.25,
    // is 277629250000 of them: too many for 32 bits, far within 64.
    uint64_t total = 0;
    size_t at = 0;
    for (uint64_t unit : shape.m_units)
    {
        uint32_t field;
        std::memcpy(&field, record + at, sizeof(field));
        at += sizeof(field);
        // The unit is a 64-bit value, so the product is computed in 64 bits although the field has
        // 32.
        total += field * unit * 1000000;
    }
    // The fraction is added unscaled, which is right only for records of precision 6.
    if (shape.m_hasFraction)
    {
        uint32_t fraction;
        std::memcpy(&fraction, record + at, sizeof(fraction));
        total += fraction;
    }
    return total;
}

// One pair of kinds with the class that serves it. The class may be named after other kinds of the
// same shape, so the two types, not the creator, decide which units the check uses.
struct PairCase
{
    SqlCreator m_create;
    TypeOf m_source;
    TypeOf m_target;
};

// Every cell between two interval kinds: the target holds the same value
// in its own fields, each lower field within its range, cut below its
// finest unit, with "IntervalFieldOverflow" (2) exactly when a non-zero part
// was cut; the data length is the target record's size.
TEST(SqlToSqlIntervalConvertersTest, EveryPairKeepsTheValueInTheTargetFields)
{
    // The ten kinds made of days and times pair with each other in 100 ways and the three of years
    // and months in 9. No row crosses between the families, as a month has no fixed number of
    // days. Kinds that need no change of unit share a class: DAY to DAY also stands for HOUR,
    // MINUTE, YEAR and MONTH to themselves, and DAY to DAY_TO_HOUR for HOUR to HOUR_TO_MINUTE and
    // YEAR to YEAR_TO_MONTH.
    const std::vector<PairCase> pairs = {
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>, DAY, DAY},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>, DAY, HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE>, DAY, MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>, DAY, SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>, DAY, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, DAY, DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_SECOND>, DAY, DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>, DAY, HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, DAY, HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, DAY, MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>, HOUR, DAY},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>, HOUR, HOUR},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE>, HOUR, MINUTE},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND>, HOUR, SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>, HOUR, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, HOUR, DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>, HOUR, DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>, HOUR, HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, HOUR, HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, HOUR, MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY>, MINUTE, DAY},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR>, MINUTE, HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>, MINUTE, MINUTE},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_SECOND>, MINUTE, SECOND},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>, MINUTE, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, MINUTE, DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>, MINUTE, DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>, MINUTE, HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, MINUTE, HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, MINUTE, MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY>, SECOND, DAY},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR>, SECOND, HOUR},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE>, SECOND, MINUTE},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>, SECOND, SECOND},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>, SECOND, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, SECOND, DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>, SECOND, DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>, SECOND, HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, SECOND, HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, SECOND, MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>, DAY_TO_HOUR, DAY},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR>, DAY_TO_HOUR, HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE>, DAY_TO_HOUR, MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_SECOND>, DAY_TO_HOUR, SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>, DAY_TO_HOUR, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, DAY_TO_HOUR, DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>, DAY_TO_HOUR, DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>, DAY_TO_HOUR, HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, DAY_TO_HOUR, HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, DAY_TO_HOUR, MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY>, DAY_TO_MINUTE, DAY},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>, DAY_TO_MINUTE, HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>, DAY_TO_MINUTE, MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>, DAY_TO_MINUTE, SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>, DAY_TO_MINUTE, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, DAY_TO_MINUTE, DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>, DAY_TO_MINUTE, DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>, DAY_TO_MINUTE, HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, DAY_TO_MINUTE, HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, DAY_TO_MINUTE,
         MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY>, DAY_TO_SECOND, DAY},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR>, DAY_TO_SECOND, HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>, DAY_TO_SECOND, MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_SECOND>, DAY_TO_SECOND, SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>, DAY_TO_SECOND, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, DAY_TO_SECOND, DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>, DAY_TO_SECOND, DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>, DAY_TO_SECOND, HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, DAY_TO_SECOND, HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, DAY_TO_SECOND,
         MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY>, HOUR_TO_MINUTE, DAY},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>, HOUR_TO_MINUTE, HOUR},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>, HOUR_TO_MINUTE, MINUTE},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>, HOUR_TO_MINUTE, SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>, HOUR_TO_MINUTE, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, HOUR_TO_MINUTE, DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>, HOUR_TO_MINUTE, DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>, HOUR_TO_MINUTE, HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, HOUR_TO_MINUTE,
         HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, HOUR_TO_MINUTE,
         MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY>, HOUR_TO_SECOND, DAY},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR>, HOUR_TO_SECOND, HOUR},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>, HOUR_TO_SECOND, MINUTE},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_SECOND>, HOUR_TO_SECOND, SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>, HOUR_TO_SECOND, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, HOUR_TO_SECOND, DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>, HOUR_TO_SECOND, DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>, HOUR_TO_SECOND,
         HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, HOUR_TO_SECOND,
         HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, HOUR_TO_SECOND,
         MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY>, MINUTE_TO_SECOND, DAY},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR>, MINUTE_TO_SECOND, HOUR},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY>, MINUTE_TO_SECOND, MINUTE},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_SECOND>, MINUTE_TO_SECOND, SECOND},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>, MINUTE_TO_SECOND, DAY_TO_HOUR},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>, MINUTE_TO_SECOND,
         DAY_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>, MINUTE_TO_SECOND,
         DAY_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>, MINUTE_TO_SECOND,
         HOUR_TO_MINUTE},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>, MINUTE_TO_SECOND,
         HOUR_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>, MINUTE_TO_SECOND,
         MINUTE_TO_SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>, YEAR, YEAR},
        {SQL<TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH>, YEAR, MONTH},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>, YEAR, YEAR_TO_MONTH},
        {SQL<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR>, MONTH, YEAR},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>, MONTH, MONTH},
        {SQL<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH>, MONTH, YEAR_TO_MONTH},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>, YEAR_TO_MONTH, YEAR},
        {SQL<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_MONTH>, YEAR_TO_MONTH, MONTH},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>, YEAR_TO_MONTH, YEAR_TO_MONTH},
    };
    for (const PairCase& pair : pairs)
    {
        // Both signs are run because the amount is compared without its sign, which is then
        // checked on its own byte.
        for (bool negative : {false, true})
        {
            SCOPED_TRACE(std::to_string(pair.m_source.m_sqlType) + " to " +
                         std::to_string(pair.m_target.m_sqlType) + (negative ? " negative" : ""));
            SqlValue source(pair.m_source);
            // Source and target both use six fraction digits, so no fraction is rescaled and both
            // records can be totalled in millionths.
            source.Metadata().m_precision = 6;
            source.Set(SampleOf(pair.m_source.m_sqlType, negative));
            SqlValue target(pair.m_target);
            // Nine digits keep the leading precision out of this test: the largest leading field,
            // 277629 seconds, has six.
            target.Metadata().m_lengthOrIntervalPrecision = 9;
            target.Metadata().m_precision = 6;
            target.Stale(pair.m_target.m_size);
            AutoPtr<ConversionResult> result = RunSql(pair.m_create, source, target);

            const KindShape from = ShapeOfKind(pair.m_source.m_sqlType);
            const KindShape to = ShapeOfKind(pair.m_target.m_sqlType);
            const uint64_t value = TotalOf(from, source.Record());
            // The smallest amount the target can express, in millionths: 3600000000 for a kind
            // that ends in hours, 1 for a kind with a fraction.
            const uint64_t step = to.m_hasFraction ? 1 : to.m_units.back() * 1000000;
            // 1501 minutes to HOUR: the value is 90060000000 and the step 3600000000, which leaves
            // 60000000, one minute, so a loss must be reported.
            const bool cut = (0 != value % step);
            ExpectResult(result.Get(), cut ? INTERVAL_NO_SIDE : CLEAN);
            EXPECT_FALSE(target.Data().IsNull());
            EXPECT_EQ(static_cast<int64_t>(pair.m_target.m_size), target.Data().GetTag());
            // The value is rounded down to a whole step. In the example above 90000000000 remains,
            // which is 25 hours. The sign plays no part, so negative values are cut toward zero.
            EXPECT_EQ(value - value % step, TotalOf(to, target.Record()));
            // The total alone would also accept 0 days 25 hours in place of 1 day 1 hour, so each
            // lower field is held to its range. The leading field has no such bound and is left
            // out.
            for (size_t i = 1; i < to.m_units.size(); ++i)
            {
                uint32_t field;
                std::memcpy(&field, target.Record() + 4 * i, sizeof(field));
                EXPECT_LT(field, to.m_units[i - 1] / to.m_units[i]) << "field " << i;
            }
            // The sign follows the last field, and a fraction moves it 4 bytes further: byte 4 for
            // DAY, byte 20 for DAY_TO_SECOND.
            const size_t signAt = 4 * (to.m_units.size() + (to.m_hasFraction ? 1 : 0));
            EXPECT_EQ(negative ? 1 : 0, target.Record()[signAt]);
            // The target held marker bytes before the cast, so zeros here show that the filler was
            // written as well.
            for (size_t i = signAt + 1; i < pair.m_target.m_size; ++i)
            {
                EXPECT_EQ(0, target.Record()[i]) << "filler byte " << i;
            }
        }
    }
}

// A NULL source sets the target's null flag and nothing else, whatever the target's type, and
// gives no result object.
TEST(SqlToSqlIntervalConvertersTest, NullSourceGivesNullTargetAndLeavesTheRest)
{
    const std::vector<std::pair<SqlCreator, TypeOf>> cases = {
        {SQL<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>, DAY},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_SECOND>, SECOND},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_STINYINT>, STINYINT},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_NUMERIC>, NUMERIC},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_CHAR>, VARCHAR},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR>, WVARCHAR},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_BINARY>, VARBINARY},
    };
    for (const auto& [create, targetType] : cases)
    {
        // One source serves all the rows. DAY_TO_SECOND has the longest record of the kinds, so no
        // class finds a holder shorter than its own record.
        SqlValue source(DAY_TO_SECOND);
        source.Data().SetNull(true);
        SqlValue target(targetType);
        target.Stale(targetType.m_size);
        // Stale() leaves the flag set, so it is cleared here; otherwise the check below would pass
        // without the converter doing anything.
        target.Data().SetNull(false);
        AutoPtr<ConversionResult> result = RunSql(create, source, target);
        EXPECT_EQ(nullptr, result.Get());
        EXPECT_TRUE(target.Data().IsNull());
        // The marker length that Stale() put there.
        EXPECT_EQ(-7, target.Data().GetTag());
        // For fixed targets the old bytes must survive. Text and binary targets have a size of 0
        // and skip this loop.
        for (size_t i = 0; i < targetType.m_size; ++i)
        {
            ASSERT_EQ(STALE, target.Record()[i]) << "byte " << i;
        }
    }
}

// A holder shorter than the class's record is refused, never read past.
TEST(SqlToSqlIntervalConvertersTest, ShortSourceHolderIsRefused)
{
    // The DAY holder has 8 bytes, while the class below works on records of 24.
    SqlValue source(DAY);
    source.Set(Record({1}, false));
    SqlValue target(DAY_TO_SECOND);
    target.Stale(DAY_TO_SECOND.m_size);
    AutoPtr<ConversionResult> result =
        RunSql(SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>, source, target);
    ExpectResult(result.Get(), LOGIC_ERROR);
    // The marker in the first byte shows that the refusal came before anything was written to the
    // target record.
    EXPECT_EQ(STALE, target.Record()[0]);
}

// The field and its sign form one signed number that is compared with the target's range. A value
// out of range is still stored, reduced to the target's low bits, and the result names the side it
// fell off.
TEST(SqlToSqlIntervalConvertersTest, IntegersTakeTheFieldWithItsSign)
{
    // Minus 129 in 8 bits reads as 127, plus 128 as -128, 256 as 0 and minus 300 as -44; minus 1
    // in 16 unsigned bits is 65535. A negative sign on a zero field is accepted by signed targets
    // but lies below the range of unsigned ones. In the row with 300 seconds and a fraction, the
    // range failure is reported and the lost fraction is not. The DAY class serves MONTH, YEAR,
    // HOUR and MINUTE too, as each has a single field.
    RunCases({
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_STINYINT>, nullptr, DAY, Record({128}, true), STINYINT,
         Of<int8_t>(-128), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_STINYINT>, nullptr, DAY, Record({129}, true), STINYINT,
         Of<int8_t>(127), OUT_OF_RANGE_BELOW},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_STINYINT>, nullptr, DAY, Record({128}, false), STINYINT,
         Of<int8_t>(-128), OUT_OF_RANGE_ABOVE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_STINYINT>, nullptr, MONTH, Record({0}, true), STINYINT,
         Of<int8_t>(0), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_UTINYINT>, nullptr, MONTH, Record({0}, true), UTINYINT,
         Of<uint8_t>(0), OUT_OF_RANGE_BELOW},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_UTINYINT>, nullptr, YEAR, Record({255}, false), UTINYINT,
         Of<uint8_t>(255), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_UTINYINT>, nullptr, YEAR, Record({256}, false), UTINYINT,
         Of<uint8_t>(0), OUT_OF_RANGE_ABOVE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_SSMALLINT>, nullptr, HOUR, Record({32768}, true), SSMALLINT,
         Of<int16_t>(-32768), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_SSMALLINT>, nullptr, HOUR, Record({32768}, false), SSMALLINT,
         Of<int16_t>(-32768), OUT_OF_RANGE_ABOVE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_USMALLINT>, nullptr, MINUTE, Record({65535}, false), USMALLINT,
         Of<uint16_t>(65535), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_USMALLINT>, nullptr, MINUTE, Record({65536}, false), USMALLINT,
         Of<uint16_t>(0), OUT_OF_RANGE_ABOVE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_SINTEGER>, nullptr, DAY, Record({999999999}, true), SINTEGER,
         Of<int32_t>(-999999999), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_SINTEGER>, nullptr, DAY, Record({2147483648u}, false), SINTEGER,
         Of<int32_t>(-2147483647 - 1), OUT_OF_RANGE_ABOVE},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_UINTEGER>, nullptr, DAY, Record({4294967295u}, false), UINTEGER,
         Of<uint32_t>(4294967295u), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_UINTEGER>, nullptr, DAY, Record({1}, true), UINTEGER,
         Of<uint32_t>(4294967295u), OUT_OF_RANGE_BELOW},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_SBIGINT>, nullptr, DAY, Record({4294967295u}, true), SBIGINT,
         Of<int64_t>(-4294967295LL), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_UBIGINT>, nullptr, DAY, Record({42}, false), UBIGINT,
         Of<uint64_t>(42), CLEAN},
        {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_UBIGINT>, nullptr, DAY, Record({0}, true), UBIGINT,
         Of<uint64_t>(0), OUT_OF_RANGE_BELOW},
        // SECOND: the whole seconds; a fraction is dropped with a warning
        // only when the value fits.
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SINTEGER>, nullptr, SECOND, Record({5, 7}, false), SINTEGER,
         Of<int32_t>(5), FRACTION_POSITIVE},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SINTEGER>, nullptr, SECOND, Record({5, 7}, true), SINTEGER,
         Of<int32_t>(-5), FRACTION_NEGATIVE},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_STINYINT>, nullptr, SECOND, Record({300, 7}, true), STINYINT,
         Of<int8_t>(-44), OUT_OF_RANGE_BELOW},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_UTINYINT>, nullptr, SECOND, Record({200, 0}, false), UTINYINT,
         Of<uint8_t>(200), CLEAN},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SSMALLINT>, nullptr, SECOND, Record({90, 1}, true), SSMALLINT,
         Of<int16_t>(-90), FRACTION_NEGATIVE},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_USMALLINT>, nullptr, SECOND, Record({1, 0}, true), USMALLINT,
         Of<uint16_t>(65535), OUT_OF_RANGE_BELOW},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_UINTEGER>, nullptr, SECOND, Record({86400, 0}, false), UINTEGER,
         Of<uint32_t>(86400), CLEAN},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SBIGINT>, nullptr, SECOND, Record({999999999, 5}, true),
         SBIGINT, Of<int64_t>(-999999999), FRACTION_NEGATIVE},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_UBIGINT>, nullptr, SECOND, Record({3, 0}, false), UBIGINT,
         Of<uint64_t>(3), CLEAN},
    });
}

// Turns decimal text into the bytes of an exact numeric record, so expected numbers can be
// compared bytewise with the target. The scale is part of what is expected: a row writes "1.0500"
// where the target's scale is 4.
Bytes Numeric(const char* text)
{
    return Of(Exact(text));
}

// NUMERIC targets: the whole part within precision less scale, the
// seconds' fraction cut to the scale. metadata: precision and scale.
struct NumericCase
{
    TypeOf m_source;
    Bytes m_value;
    // Says how many digits the SECOND source's fraction field stands for; the DAY and MONTH rows
    // have no fraction and leave it at 0.
    int16_t m_sourceFraction;
    int16_t m_precision;
    int16_t m_scale;
    // NOTHING marks the rows that are refused, in which no number is expected in the target.
    Bytes m_stored;
    Expected m_expected;
};

TEST(SqlToSqlIntervalConvertersTest, ExactNumericsKeepTheValueOrRefuseIt)
{
    // 12345 needs five whole digits: precision 10 with scale 6 leaves four and refuses it, scale 5
    // leaves five. With precision 4 and scale 4 there is no whole digit left, not even for 0. A
    // fraction of 50001 at precision 6 is 0.050001, so scale 2 keeps 05 and reports the cut, while
    // 5 at precision 2 is also 0.05 and becomes 0500 at scale 4. 1000000000 seconds have ten
    // digits and are refused as an interval although a precision of 38 would hold them.
    const std::vector<NumericCase> cases = {
        {DAY, Record({12345}, false), 0, 10, 6, NOTHING, OUT_OF_RANGE_ABOVE},
        {DAY, Record({12345}, true), 0, 10, 6, NOTHING, OUT_OF_RANGE_BELOW},
        {DAY, Record({12345}, false), 0, 10, 5, Numeric("12345"), CLEAN},
        {MONTH, Record({7}, true), 0, 3, 0, Numeric("-7"), CLEAN},
        {DAY, Record({0}, false), 0, 4, 4, NOTHING, OUT_OF_RANGE_ABOVE},
        {SECOND, Record({1, 50000}, false), 6, 10, 2, Numeric("1.05"), CLEAN},
        {SECOND, Record({1, 50001}, false), 6, 10, 2, Numeric("1.05"), FRACTION_POSITIVE},
        {SECOND, Record({1, 50001}, true), 6, 10, 2, Numeric("-1.05"), FRACTION_NEGATIVE},
        {SECOND, Record({1, 50000}, false), 6, 10, 0, Numeric("1"), FRACTION_POSITIVE},
        {SECOND, Record({1, 5}, false), 2, 10, 4, Numeric("1.0500"), CLEAN},
        {SECOND, Record({999999999, 999999999}, true), 9, 38, 20, Numeric("-999999999.99999999900000000000"),
         CLEAN},
        {SECOND, Record({100, 0}, false), 6, 4, 2, NOTHING, OUT_OF_RANGE_ABOVE},
        {SECOND, Record({1000000000, 0}, false), 6, 38, 0, NOTHING, INTERVAL_NO_SIDE},
        // A fraction of a second or more is no SECOND value either.
        {SECOND, Record({1, 1000}, false), 3, 10, 2, NOTHING, INTERVAL_NO_SIDE},
    };
    for (size_t row = 0; row < cases.size(); ++row)
    {
        const NumericCase& c = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        SqlValue source(c.m_source);
        source.Metadata().m_precision = c.m_sourceFraction;
        source.Set(c.m_value);
        SqlValue target(NUMERIC);
        target.Metadata().m_precision = c.m_precision;
        target.Metadata().m_scale = c.m_scale;
        target.Stale(NUMERIC.m_size);
        // SECOND has a fraction field that the other kinds in the table lack, so it needs a class
        // of its own. DAY and MONTH have one field each and share the other.
        const SqlCreator create = (SECOND.m_sqlType == c.m_source.m_sqlType)
                                      ? SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_NUMERIC>
                                      : SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_NUMERIC>;
        AutoPtr<ConversionResult> result = RunSql(create, source, target);
        ExpectResult(result.Get(), c.m_expected);
        ExpectStored(target, c.m_stored, NUMERIC.m_size);
    }
}

// Every multi-field kind, SQL or C, NULL or not, is refused as a number;
// only the data length is set.
TEST(SqlToSqlIntervalConvertersTest, MultiFieldIntervalsAreNoNumbers)
{
    // Pairs the two creators of one class, so that the road from SQL values and the road from C
    // values are held to the same refusal.
    struct Refusal
    {
        SqlCreator m_sql;
        CCreator m_c;
        TypeOf m_target;
    };
    // Here, too, a class covers more than its name: the signed ones are run on unsigned targets,
    // the numeric one on DECIMAL, and the DAY_TO_HOUR source class on DAY_TO_MINUTE and
    // HOUR_TO_SECOND sources.
    const std::vector<Refusal> refusals = {
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_STINYINT>,
         FROM_C<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_STINYINT>, UTINYINT},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SSMALLINT>,
         FROM_C<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SSMALLINT>, SSMALLINT},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SINTEGER>,
         FROM_C<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SINTEGER>, UINTEGER},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SBIGINT>,
         FROM_C<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SBIGINT>, SBIGINT},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_NUMERIC>,
         FROM_C<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_NUMERIC>, DECIMAL},
    };
    for (const Refusal& refusal : refusals)
    {
        // A NULL source is refused like any other, so the kind of the source counts before its
        // null flag does.
        for (bool sourceIsNull : {false, true})
        {
            SCOPED_TRACE(std::to_string(refusal.m_target.m_sqlType) + (sourceIsNull ? " NULL" : ""));
            SqlValue target(refusal.m_target);
            target.Stale(refusal.m_target.m_size);

            SqlValue source(DAY_TO_MINUTE);
            source.Set(Record({1, 2, 3}, false));
            source.Data().SetNull(sourceIsNull);
            ExpectResult(RunSql(refusal.m_sql, source, target).Get(), MULTI_FIELD);
            EXPECT_EQ(static_cast<int64_t>(refusal.m_target.m_size), target.Data().GetTag());
            // The flag is still set from Stale(), even when the source is not NULL.
            EXPECT_TRUE(target.Data().IsNull()) << "the null flag is left alone";

            // The target is marked afresh, because the first conversion has set its length. This
            // time the null flag is cleared, so between them the two halves show that neither
            // state of the flag is changed.
            target.Stale(refusal.m_target.m_size);
            target.Data().SetNull(false);
            CValue cSource(SQL_C_INTERVAL_HOUR_TO_SECOND);
            cSource.Wrapper().IsNull = sourceIsNull;
            ExpectResult(RunC(refusal.m_c, cSource, target).Get(), MULTI_FIELD);
            EXPECT_EQ(static_cast<int64_t>(refusal.m_target.m_size), target.Data().GetTag());
            EXPECT_FALSE(target.Data().IsNull()) << "the null flag is left alone";
            // This checks the C road only, as the target was marked again after the SQL one.
            for (size_t i = 0; i < refusal.m_target.m_size; ++i)
            {
                ASSERT_EQ(STALE, target.Record()[i]) << "nothing written, byte " << i;
            }
        }
    }
}

// The C creators give an empty pointer for these pairs instead of a converter that would fail
// later, so a caller has to test the pointer before using it.
TEST(SqlToSqlIntervalConvertersTest, OtherClassesServeOnlyTheSqlTable)
{
    SqlValue target(HOUR);
    CValue source(SQL_C_INTERVAL_DAY);
    const CCreator hour = FROM_C<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>;
    const CCreator text = FROM_C<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR>;
    EXPECT_TRUE(hour(*source.Wrapper().Metadata, target.Metadata()).IsNull());
    EXPECT_TRUE(text(*source.Wrapper().Metadata, target.Metadata()).IsNull());
}

// One interval as text: the source's leading and fractional precision, the
// target's encoding (wide classes), the bytes and result expected.
struct TextCase
{
    SqlCreator m_create;
    TypeOf m_source;
    Bytes m_value;
    // The largest number of digits the leading field may have; with the padding switch on, also
    // the width it is filled to.
    int64_t m_leading;
    // The number of fraction digits in the text. At 0 the decimal point is left out too.
    int16_t m_fraction;
    EncodingType m_encoding;
    // The expected text in single bytes. For wide targets the runner expands it to the row's
    // encoding, so a row stays readable in any encoding. It is empty when no text is expected.
    std::string m_bytes;
    Expected m_expected;
};

// The text as code units of the encoding.
std::string Units(const std::string& text, EncodingType encoding)
{
    // Encodings other than UTF-16 and UTF-32 get one byte per character, so for UTF-8 and Latin-1
    // the text comes back unchanged.
    const size_t width = (ENC_UTF16_LE == encoding || ENC_UTF16_BE == encoding)   ? 2
                         : (ENC_UTF32_LE == encoding || ENC_UTF32_BE == encoding) ? 4
                                                                                  : 1;
    const bool bigEndian = (ENC_UTF16_BE == encoding || ENC_UTF32_BE == encoding);
    std::string units;
    for (char c : text)
    {
        std::string unit(width, '\0');
        // The character goes into the low-order byte and the rest stay zero: "5" is 00 35 in
        // UTF-16BE and 35 00 00 00 in UTF-32LE. This holds for characters that fit one byte, and
        // interval text uses digits, signs and separators only.
        unit[bigEndian ? width - 1 : 0] = c;
        units += unit;
    }
    return units;
}

// Gives the text tests a common runner. Tests that need the text settings build on this fixture,
// while the other interval tests run without one.
class SqlToSqlIntervalTextTest : public NumericsTest::TextSwitchesTest
{
protected:
    // The flag picks a wide or a narrow target and decides whether the expected text is expanded.
    // It has to agree with the classes named in the rows, so each call passes rows of one sort.
    static void RunTextCases(const std::vector<TextCase>& cases, bool wide)
    {
        for (size_t row = 0; row < cases.size(); ++row)
        {
            const TextCase& c = cases[row];
            SCOPED_TRACE("row " + std::to_string(row));
            SqlValue source(c.m_source);
            source.Metadata().m_lengthOrIntervalPrecision = c.m_leading;
            source.Metadata().m_precision = c.m_fraction;
            source.Set(c.m_value);
            SqlValue target(wide ? WVARCHAR : VARCHAR);
            target.Metadata().m_encoding = c.m_encoding;
            // The marker length and the set null flag tell a refused conversion from one that
            // wrote text. After a refusal the length is still the marker, but the null flag is
            // cleared in both cases.
            target.Data().SetTag(-7);
            target.Data().SetNull(true);
            AutoPtr<ConversionResult> result = RunSql(c.m_create, source, target);
            ExpectResult(result.Get(), c.m_expected);
            EXPECT_FALSE(target.Data().IsNull());
            // A key means that the conversion reported something. In these tables that is a
            // refusal, so there is no text to compare.
            if (nullptr != c.m_expected.m_key)
            {
                EXPECT_EQ(-7, target.Data().GetTag()) << "nothing written";
                EXPECT_EQ(0u, target.Data().GetLength()) << "nothing written";
                continue;
            }
            const std::string expected = wide ? Units(c.m_bytes, c.m_encoding) : c.m_bytes;
            // The length counts bytes and not characters: "1 02" is 4 narrow, 8 in UTF-16 and 16
            // in UTF-32.
            EXPECT_EQ(static_cast<int64_t>(expected.size()), target.Data().GetTag());
            // Stops the test on a wrong length, because the next check reads that many bytes from
            // the buffer.
            ASSERT_EQ(expected.size(), target.Data().GetLength());
            EXPECT_EQ(expected,
                      std::string(static_cast<const char*>(target.Data().GetBuffer()), expected.size()));
        }
    }
};

// The leading field is written without padding, the fields after it with two digits, and the
// fraction with as many digits as its precision. The separator depends on the kind: a hyphen
// between years and months, a space after days, colons between times.
TEST_F(SqlToSqlIntervalTextTest, EveryShapeAsNarrowText)
{
    // 42 at precision 6 is 0.000042, so the zeros in front of it are part of the value and must be
    // written. At precision 0 the same field is ignored and the text is just "7". A leading field
    // of 0 still gives a digit, as in "0:59", and -26 hours stay hours, since text never carries
    // into days.
    RunTextCases(
        {
            {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_CHAR>, DAY_TO_HOUR, Record({3, 5}, true), 2, 0,
             ENC_UTF8, "-3 05", CLEAN},
            {SQL<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_CHAR>, YEAR_TO_MONTH, Record({12, 3}, false), 2, 0,
             ENC_UTF8, "12-03", CLEAN},
            {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_CHAR>, DAY_TO_SECOND,
             Record({1, 2, 3, 4, 500}, false), 2, 3, ENC_UTF8, "1 02:03:04.500", CLEAN},
            {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_CHAR>, HOUR_TO_SECOND, Record({26, 3, 4, 5}, true),
             2, 1, ENC_UTF8, "-26:03:04.5", CLEAN},
            {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_CHAR>, MINUTE_TO_SECOND,
             Record({0, 59, 0}, false), 2, 0, ENC_UTF8, "0:59", CLEAN},
            {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_CHAR>, SECOND, Record({7, 42}, false), 2, 6, ENC_UTF8,
             "7.000042", CLEAN},
            {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_CHAR>, SECOND, Record({7, 42}, false), 2, 0, ENC_UTF8, "7",
             CLEAN},
            {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_CHAR>, HOUR_TO_MINUTE, Record({7, 5}, false), 1, 0,
             ENC_UTF8, "7:05", CLEAN},
            {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_CHAR>, DAY_TO_MINUTE, Record({3, 7, 5}, false), 2, 0,
             ENC_UTF8, "3 07:05", CLEAN},
            {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR>, MINUTE, Record({5}, true), 2, 0, ENC_UTF8, "-5", CLEAN},
            {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR>, YEAR, Record({999999999}, false), 9, 0, ENC_UTF8,
             "999999999", CLEAN},
            // Narrow classes write bytes whatever the target's encoding says.
            {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR>, DAY, Record({42}, false), 2, 0, ENC_UTF16_LE, "42",
             CLEAN},
        },
        false);
}

// Two different refusals: a leading field with more digits than its precision, and a field outside
// its range. Neither leaves any text behind.
TEST_F(SqlToSqlIntervalTextTest, FieldsOutOfPlaceAndWideLeadingFieldsGiveNoText)
{
    // The lower fields use the first value past their range: hour 24, month 12, minute 60 and
    // second 60. The row with 100 days and hour 24 breaks both rules and reports the range.
    // 4294967295 has ten digits and is refused although the declared leading precision is 12. At a
    // fraction precision of 1 the field must be below 10, so 42 has no text.
    RunTextCases(
        {
            {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_CHAR>, HOUR_TO_MINUTE, Record({10, 5}, false), 1, 0,
             ENC_UTF8, "", LEADING_PRECISION},
            {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR>, DAY, Record({100}, true), 2, 0, ENC_UTF8, "",
             LEADING_PRECISION},
            {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR>, DAY, Record({4294967295u}, true), 12, 0, ENC_UTF8, "",
             LEADING_PRECISION},
            // The ranges are checked before the leading precision.
            {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_CHAR>, DAY_TO_HOUR, Record({100, 24}, false), 2, 0,
             ENC_UTF8, "", INTERVAL_NO_SIDE},
            {SQL<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_CHAR>, YEAR_TO_MONTH, Record({1, 12}, false), 2, 0,
             ENC_UTF8, "", INTERVAL_NO_SIDE},
            {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_CHAR>, DAY_TO_MINUTE, Record({1, 23, 60}, false), 2,
             0, ENC_UTF8, "", INTERVAL_NO_SIDE},
            {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_CHAR>, DAY_TO_MINUTE,
             Record({1000000000, 0, 0}, false), 9, 0, ENC_UTF8, "", INTERVAL_NO_SIDE},
            {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_WCHAR>, HOUR_TO_SECOND,
             Record({1, 59, 60, 0}, false), 2, 6, ENC_UTF16_LE, "", INTERVAL_NO_SIDE},
            {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_CHAR>, SECOND, Record({1000000000, 0}, false), 9, 6,
             ENC_UTF8, "", INTERVAL_NO_SIDE},
            // A fraction with more digits than the precision has no text.
            {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_CHAR>, SECOND, Record({7, 42}, false), 2, 1, ENC_UTF8, "",
             INTERVAL_NO_SIDE},
        },
        false);
}

// The characters are the same as in narrow text; only the size and byte order of the units follow
// the encoding in the target's metadata.
TEST_F(SqlToSqlIntervalTextTest, WideTextInTheTargetsEncoding)
{
    // UTF-8 and Latin-1 are allowed for wide targets and give one byte per character. A leading
    // field of 0 keeps its sign, as in "-0-11". A fraction precision of 1 writes its digit even
    // when the fraction is 0, hence "-59.0".
    RunTextCases(
        {
            {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_WCHAR>, DAY_TO_HOUR, Record({1, 2}, false), 2, 0,
             ENC_UTF16_LE, "1 02", CLEAN},
            {SQL<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_WCHAR>, DAY_TO_MINUTE, Record({3, 7, 5}, true), 2, 0,
             ENC_UTF16_BE, "-3 07:05", CLEAN},
            {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR>, DAY_TO_SECOND,
             Record({1, 2, 3, 4, 5}, false), 2, 2, ENC_UTF32_LE, "1 02:03:04.05", CLEAN},
            {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_WCHAR>, SECOND, Record({59, 0}, true), 2, 1, ENC_UTF32_BE,
             "-59.0", CLEAN},
            {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_WCHAR>, HOUR, Record({12}, false), 2, 0, ENC_UTF8, "12",
             CLEAN},
            {SQL<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_WCHAR>, YEAR_TO_MONTH, Record({0, 11}, true), 2, 0,
             ENC_UTF16_LE, "-0-11", CLEAN},
            {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_WCHAR>, HOUR_TO_MINUTE, Record({23, 59}, false), 2,
             0, ENC_LATIN1, "23:59", CLEAN},
            {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_WCHAR>, HOUR_TO_SECOND, Record({1, 2, 3, 0}, false),
             2, 0, ENC_UTF16_LE, "1:02:03", CLEAN},
            {SQL<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_WCHAR>, MINUTE_TO_SECOND,
             Record({10, 2, 30}, false), 2, 2, ENC_UTF16_LE, "10:02.30", CLEAN},
        },
        true);
}

TEST_F(SqlToSqlIntervalTextTest, PaddingSwitchFillsTheLeadingField)
{
    // The setting is static and not tied to one converter, so it holds for both calls below,
    // narrow and wide.
    ConversionTextSettings::SetIntervalLeadingFieldPadding(true);
    // The field is filled with zeros up to the leading precision: 5 becomes "005" at 3. The sign
    // comes before the padding and is not counted in the width, as "-0005 01" shows, and a field
    // that already has all its digits gets none.
    RunTextCases(
        {
            {SQL<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR>, DAY, Record({5}, false), 3, 0, ENC_UTF8, "005", CLEAN},
            {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_CHAR>, DAY_TO_HOUR, Record({5, 1}, true), 4, 0,
             ENC_UTF8, "-0005 01", CLEAN},
            {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_CHAR>, DAY_TO_HOUR, Record({1234, 1}, true), 4, 0,
             ENC_UTF8, "-1234 01", CLEAN},
        },
        false);
    RunTextCases({{SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_WCHAR>, SECOND, Record({5, 1}, false), 9, 1,
                   ENC_UTF16_LE, "000000005.1", CLEAN}},
                 true);
}

// A target that cannot grow to the text: a number is never cut; text with
// seconds may lose fraction digits.
TEST_F(SqlToSqlIntervalTextTest, TargetThatCannotGrowKeepsWholeFields)
{
    struct CappedCase
    {
        SqlCreator m_create;
        TypeOf m_source;
        Bytes m_value;
        int16_t m_fraction;
        bool m_wide;
        // Counted in bytes, so a UTF-16 target holds half as many characters.
        uint32_t m_capacity;
        // Left empty in rows where the text is refused as a whole.
        std::string m_text;
        Expected m_expected;
    };
    // "7.000042" in 4 bytes keeps "7.00". "-7.000042" in 3 bytes would end in a bare point, so the
    // point goes too. The day text needs 10 units, or 20 bytes, up to its seconds: 22 bytes leave
    // room only for the point, which is dropped, and 19 bytes are too few, so nothing is kept.
    // "7:05" has no fraction to give up and is refused in 3 bytes.
    const std::vector<CappedCase> cases = {
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_CHAR>, SECOND, Record({7, 42}, false), 6, false, 4, "7.00",
         FRACTION_POSITIVE},
        {SQL<TDW_SQL_INTERVAL_SECOND, TDW_SQL_CHAR>, SECOND, Record({7, 42}, true), 6, false, 3, "-7",
         FRACTION_NEGATIVE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR>, DAY_TO_SECOND, Record({1, 2, 3, 4, 5}, false), 3,
         true, 22, "1 02:03:04", FRACTION_POSITIVE},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR>, DAY_TO_SECOND, Record({1, 2, 3, 4, 5}, false), 3,
         true, 19, "", OUT_OF_RANGE_NO_SIDE},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_CHAR>, HOUR_TO_MINUTE, Record({7, 5}, false), 0, false,
         3, "", OUT_OF_RANGE_NO_SIDE},
    };
    for (size_t row = 0; row < cases.size(); ++row)
    {
        const CappedCase& c = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        SqlValue source(c.m_source);
        source.Metadata().m_precision = c.m_fraction;
        source.Set(c.m_value);
        // Used for its metadata alone; the text goes into the capped target, which has a fixed
        // capacity.
        ConversionTesting::TargetValue metadataOnly(c.m_wide ? SQL_WVARCHAR : SQL_VARCHAR);
        metadataOnly.Metadata->m_encoding = c.m_wide ? ENC_UTF16_LE : ENC_UTF8;
        ConversionTesting::CappedSqlData target(metadataOnly.Metadata.Get(), c.m_capacity);
        // The converter is created and called directly, because the target here is no SqlValue,
        // which the other tests hand to RunSql.
        AutoPtr<ISqlToSqlConverter> converter = c.m_create(source.Metadata(), *metadataOnly.Metadata);
        AutoPtr<ConversionResult> result(converter->Convert(source.Data(), target));
        ExpectResult(result.Get(), c.m_expected);
        // Checked for refused rows as well: a text that does not fit must not write past the
        // capacity before it is given up.
        EXPECT_TRUE(target.GuardIntact());
        if (c.m_text.empty())
        {
            continue;
        }
        const std::string expected = c.m_wide ? Units(c.m_text, ENC_UTF16_LE) : c.m_text;
        // The length has to be that of the shortened text, not of the capacity or of the full
        // text.
        ASSERT_EQ(expected.size(), target.GetLength());
        EXPECT_EQ(expected, std::string(static_cast<const char*>(target.GetBuffer()), expected.size()));
    }
}

// A caller's buffer cannot be resized: SetLength refuses it.
TEST(SqlToSqlIntervalConvertersTest, AttachedTextTargetRaisesOnSetLength)
{
    SqlValue source(DAY);
    source.Set(Record({1}, false));
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, 1);
    SqlVarLengthAttachedType target(metadata.Get());
    AutoPtr<ISqlToSqlConverter> converter =
        SqlToSqlConverter<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR>::Create(source.Metadata(), *metadata);
    // The exception leaves Convert as it is and does not become a ConversionResult, so callers
    // that use attached targets must be ready to catch it.
    EXPECT_THROW(converter->Convert(source.Data(), target), InvalidOperationException);
}

// A binary target receives the record unchanged, with its fields, fraction, sign and filler, and
// the data length is the record's size.
TEST(SqlToSqlIntervalConvertersTest, BinaryTargetsGetTheRecordBytes)
{
    struct ImageCase
    {
        SqlCreator m_create;
        TypeOf m_source;
        Bytes m_value;
    };
    // The DAY_TO_HOUR class appears with four kinds because their records all have 12 bytes,
    // SECOND with its fraction among them. The records of 20 and 24 bytes have classes of their
    // own, since the size to copy differs.
    const std::vector<ImageCase> cases = {
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_BINARY>, DAY_TO_HOUR, Record({3, 5}, true)},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_BINARY>, HOUR_TO_MINUTE, Record({26, 7}, false)},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_BINARY>, SECOND, Record({7, 42}, false)},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_BINARY>, YEAR_TO_MONTH, Record({12, 3}, true)},
        {SQL<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_BINARY>, HOUR_TO_SECOND,
         Record({26, 7, 9, 250000}, true)},
        {SQL<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_BINARY>, DAY_TO_SECOND,
         Record({3, 5, 7, 9, 250000}, false)},
    };
    for (size_t row = 0; row < cases.size(); ++row)
    {
        const ImageCase& c = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        SqlValue source(c.m_source);
        source.Set(c.m_value);
        SqlValue target(VARBINARY);
        // Shorter than the smallest record here, which has 12 bytes, so a converter that obeyed
        // the declared length would cut every row.
        target.Metadata().m_lengthOrIntervalPrecision = 4;
        ExpectResult(RunSql(c.m_create, source, target).Get(), CLEAN);
        EXPECT_EQ(static_cast<int64_t>(c.m_value.m_size), target.Data().GetTag());
        ASSERT_EQ(c.m_value.m_size, target.Data().GetLength())
            << "the declared length does not cut the image";
        // Records contain zero bytes, so they are compared by size and not as text.
        EXPECT_EQ(0, std::memcmp(c.m_value.m_bytes.data(), target.Data().GetBuffer(), c.m_value.m_size));
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
