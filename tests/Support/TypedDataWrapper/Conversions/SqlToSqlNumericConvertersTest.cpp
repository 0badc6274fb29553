/*
 * Checks numeric conversions by the bytes they leave in the target and the result they report. The
 * bulk of the tests are tables of CastCase rows handed to RunCases, where a row joins the creators
 * of one converter class with a source type and value, a target type, the bytes expected in the
 * target and the expected result. Rows built with Both carry a SQL-side and a C-side creator for
 * the same class, so one set of bytes serves both directions. The tests after the tables drive
 * RunSql and RunC by hand, because they look at what a row has no field for: column metadata, null
 * flags, leftovers in the target and missing data addresses. A refused value is expected to store
 * nothing, and the out-of-range results also tell which side of the range was passed where there
 * is one.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumericConverters.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/ErrorException.h"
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
using NumericsTest::OUT_OF_RANGE_ABOVE;
using NumericsTest::OUT_OF_RANGE_BELOW;
using NumericsTest::OUT_OF_RANGE_NO_SIDE;

// Expected when a C source has no data address and is not flagged null. It differs from a null
// source, which gives no result object and marks the target null.
const Expected NO_VALUE{u"ConvInvalidData", 2};

// Taken from numeric_limits because the value cannot be written as a plain negative literal: C++
// applies the minus to 9223372036854775808, which is one more than a signed 64-bit type can hold.
constexpr int64_t INT64_MIN_VALUE = std::numeric_limits<int64_t>::min();
constexpr int64_t INT64_MAX_VALUE = std::numeric_limits<int64_t>::max();
constexpr uint64_t UINT64_MAX_VALUE = std::numeric_limits<uint64_t>::max();
// A power of two, so a double holds it exactly. It is one more than INT64_MAX_VALUE, which a
// double cannot hold: converting that maximum to double rounds it up to this very number. It is
// therefore the smallest double above the signed range.
constexpr double TWO_TO_63 = 9223372036854775808.0;
// Plays the same part for unsigned 64-bit targets: UINT64_MAX_VALUE converted to double gives this
// number, which is already out of range.
constexpr double TWO_TO_64 = 18446744073709551616.0;
// NaN does not equal itself under ==, so the copy row passes it through Of on both sides and
// states its expectation as bytes, not as a number.
const double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
// An infinity still orders against the bounds, so its two signs expect the above and below
// results. NaN orders against nothing and expects OUT_OF_RANGE_NO_SIDE.
const double INFINITY_VALUE = std::numeric_limits<double>::infinity();

// A two-way class: both creators.
template <TDWType S, TDWType T>
CastCase Both(TypeOf source, Bytes value, TypeOf target, Bytes stored, Expected expected)
{
    // S and T pick the converter class, while source and target pick the column types, and the two
    // need not agree. The copy class for TDW_SQL_SSMALLINT, for example, is run with USMALLINT
    // columns. When adding a row, check both pairs, since the compiler does not tie them together.
    return {SQL<S, T>, FROM_C<S, T>, source, value, target, stored, expected};
}

// A class only the SQL-to-SQL table reaches.
template <TDWType S, TDWType T>
CastCase SqlOnly(TypeOf source, Bytes value, TypeOf target, Bytes stored, Expected expected)
{
    // The null pointer stands in the place of the C-side creator. The rows built here have NUMERIC
    // or DECIMAL sources; TheUnreachedSideRefuses shows for one such class, NUMERIC to SBIGINT,
    // that its C-side creator yields no converter.
    return {SQL<S, T>, nullptr, source, value, target, stored, expected};
}

// A copy class serves a width and not a single type, since equal widths need no look at the value.
// The one-byte class takes BIT and STINYINT, the two-byte class USMALLINT, the four-byte class
// REAL and UINTEGER, and the eight-byte class DOUBLE to FLOAT as well as SBIGINT.
TEST(SqlToSqlNumericConvertersTest, CopiesKeepTheBytesUnchecked)
{
    // The values are those that a range check or a trip through another type could spoil: 65535 in
    // a class named for a signed type, a NaN in a class named for an integer, and the smallest
    // signed values. A bound added to a copy class would break these rows.
    RunCases({
        Both<TDW_SQL_BIT, TDW_SQL_BIT>(BIT, Of<uint8_t>(1), BIT, Of<uint8_t>(1), CLEAN),
        // A BIT byte other than 0 and 1 is not checked.
        Both<TDW_SQL_BIT, TDW_SQL_BIT>(BIT, Of<uint8_t>(7), BIT, Of<uint8_t>(7), CLEAN),
        Both<TDW_SQL_BIT, TDW_SQL_BIT>(STINYINT, Of<int8_t>(-128), STINYINT, Of<int8_t>(-128), CLEAN),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_SSMALLINT>(USMALLINT, Of<uint16_t>(65535), USMALLINT,
                                                   Of<uint16_t>(65535), CLEAN),
        Both<TDW_SQL_SINTEGER, TDW_SQL_SINTEGER>(REAL, Of(-1.5f), REAL, Of(-1.5f), CLEAN),
        Both<TDW_SQL_SINTEGER, TDW_SQL_SINTEGER>(UINTEGER, Of<uint32_t>(4294967295u), UINTEGER,
                                                 Of<uint32_t>(4294967295u), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_SBIGINT>(DOUBLE, Of(NAN_VALUE), FLOAT, Of(NAN_VALUE), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_SBIGINT>(SBIGINT, Of(INT64_MIN_VALUE), SBIGINT, Of(INT64_MIN_VALUE),
                                               CLEAN),
    });
}

// The source's signedness decides how the new high bytes are filled. The byte 0x80 as STINYINT
// -128 becomes 0xFF80 in 16 bits, while the byte 0xFF as UTINYINT 255 becomes 0x00FF. The target's
// signedness changes no bits, so a class named for a signed target also serves the unsigned column
// of that width, as in BIT to UTINYINT or USMALLINT to UBIGINT.
TEST(SqlToSqlNumericConvertersTest, WideningExtendsBySignOrZero)
{
    // No row here can fail, so each one expects CLEAN. A signed source going to an unsigned target
    // is left to the narrowing test even when the target is wider, because a negative value has no
    // place there. A BIT byte of 7 arrives as 7: widening does not reduce it to 0 or 1. The
    // smallest 32-bit value is spelled -2147483647 - 1 because the literal 2147483648 does not fit
    // a 32-bit int.
    RunCases({
        Both<TDW_SQL_BIT, TDW_SQL_STINYINT>(BIT, Of<uint8_t>(1), UTINYINT, Of<uint8_t>(1), CLEAN),
        Both<TDW_SQL_BIT, TDW_SQL_SSMALLINT>(BIT, Of<uint8_t>(1), SSMALLINT, Of<int16_t>(1), CLEAN),
        Both<TDW_SQL_BIT, TDW_SQL_SINTEGER>(BIT, Of<uint8_t>(7), SINTEGER, Of<int32_t>(7), CLEAN),
        Both<TDW_SQL_BIT, TDW_SQL_SBIGINT>(BIT, Of<uint8_t>(0), UBIGINT, Of<uint64_t>(0), CLEAN),
        Both<TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT>(UTINYINT, Of<uint8_t>(255), SSMALLINT, Of<int16_t>(255),
                                                  CLEAN),
        Both<TDW_SQL_UTINYINT, TDW_SQL_SINTEGER>(UTINYINT, Of<uint8_t>(255), UINTEGER, Of<uint32_t>(255),
                                                 CLEAN),
        Both<TDW_SQL_UTINYINT, TDW_SQL_SBIGINT>(UTINYINT, Of<uint8_t>(200), SBIGINT, Of<int64_t>(200), CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_SSMALLINT>(STINYINT, Of<int8_t>(-128), SSMALLINT, Of<int16_t>(-128),
                                                  CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_SINTEGER>(STINYINT, Of<int8_t>(-1), SINTEGER, Of<int32_t>(-1), CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_SBIGINT>(STINYINT, Of<int8_t>(127), SBIGINT, Of<int64_t>(127), CLEAN),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_SINTEGER>(SSMALLINT, Of<int16_t>(-32768), SINTEGER,
                                                  Of<int32_t>(-32768), CLEAN),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_SBIGINT>(SSMALLINT, Of<int16_t>(-2), SBIGINT, Of<int64_t>(-2), CLEAN),
        Both<TDW_SQL_USMALLINT, TDW_SQL_SINTEGER>(USMALLINT, Of<uint16_t>(65535), SINTEGER,
                                                  Of<int32_t>(65535), CLEAN),
        Both<TDW_SQL_USMALLINT, TDW_SQL_SBIGINT>(USMALLINT, Of<uint16_t>(65535), UBIGINT, Of<uint64_t>(65535),
                                                 CLEAN),
        Both<TDW_SQL_SINTEGER, TDW_SQL_SBIGINT>(SINTEGER, Of<int32_t>(-2147483647 - 1), SBIGINT,
                                                Of<int64_t>(-2147483648LL), CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_SBIGINT>(UINTEGER, Of<uint32_t>(4294967295u), SBIGINT,
                                                Of<int64_t>(4294967295LL), CLEAN),
    });
}

// Covers the pairs in which some source value has no place in the target, including pairs of equal
// width and different sign. SBIGINT to SINTEGER is tried on both sides of both bounds: 2147483647
// and -2147483648 are stored, 2147483648 and -2147483649 are refused. The other pairs take one or
// two values each, so a change to a single class may be caught by a single row.
TEST(SqlToSqlNumericConvertersTest, NarrowingTestsEveryBoundOfEveryWidth)
{
    // Dropping high bytes would often leave a believable number, which is why refused rows sit
    // next to a bound: 65536 cut to 16 bits is 0, and 256 cut to 8 bits is 0 too. The -1 rows with
    // unsigned targets guard the lower bound. In C++ a comparison of a signed 64-bit -1 with an
    // unsigned 64-bit value first turns the -1 into 18446744073709551615, so a careless test would
    // report the wrong side or none.
    RunCases({
        // Signed 64-bit sources.
        Both<TDW_SQL_SBIGINT, TDW_SQL_SINTEGER>(SBIGINT, Of<int64_t>(2147483647), SINTEGER,
                                                Of<int32_t>(2147483647), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_SINTEGER>(SBIGINT, Of<int64_t>(2147483648LL), SINTEGER, NOTHING,
                                                OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_SBIGINT, TDW_SQL_SINTEGER>(SBIGINT, Of<int64_t>(-2147483648LL), SINTEGER,
                                                Of<int32_t>(-2147483647 - 1), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_SINTEGER>(SBIGINT, Of<int64_t>(-2147483649LL), SINTEGER, NOTHING,
                                                OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SBIGINT, TDW_SQL_SSMALLINT>(SBIGINT, Of<int64_t>(32768), SSMALLINT, NOTHING,
                                                 OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_SBIGINT, TDW_SQL_SSMALLINT>(SBIGINT, Of<int64_t>(-32768), SSMALLINT, Of<int16_t>(-32768),
                                                 CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_STINYINT>(SBIGINT, Of(INT64_MIN_VALUE), STINYINT, NOTHING,
                                                OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SBIGINT, TDW_SQL_STINYINT>(SBIGINT, Of<int64_t>(127), STINYINT, Of<int8_t>(127), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_UBIGINT>(SBIGINT, Of<int64_t>(-1), UBIGINT, NOTHING,
                                               OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SBIGINT, TDW_SQL_UBIGINT>(SBIGINT, Of(INT64_MAX_VALUE), UBIGINT,
                                               Of<uint64_t>(INT64_MAX_VALUE), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_UINTEGER>(SBIGINT, Of<int64_t>(4294967296LL), UINTEGER, NOTHING,
                                                OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_SBIGINT, TDW_SQL_USMALLINT>(SBIGINT, Of<int64_t>(65535), USMALLINT, Of<uint16_t>(65535),
                                                 CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_UTINYINT>(SBIGINT, Of<int64_t>(256), UTINYINT, NOTHING,
                                                OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_SBIGINT, TDW_SQL_UTINYINT>(SBIGINT, Of<int64_t>(-1), UTINYINT, NOTHING,
                                                OUT_OF_RANGE_BELOW),
        // Signed 32-, 16- and 8-bit sources.
        Both<TDW_SQL_SINTEGER, TDW_SQL_SSMALLINT>(SINTEGER, Of<int32_t>(-32769), SSMALLINT, NOTHING,
                                                  OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SINTEGER, TDW_SQL_STINYINT>(SINTEGER, Of<int32_t>(128), STINYINT, NOTHING,
                                                 OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_SINTEGER, TDW_SQL_UBIGINT>(SINTEGER, Of<int32_t>(-1), UBIGINT, NOTHING,
                                                OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SINTEGER, TDW_SQL_UINTEGER>(SINTEGER, Of<int32_t>(2147483647), UINTEGER,
                                                 Of<uint32_t>(2147483647u), CLEAN),
        Both<TDW_SQL_SINTEGER, TDW_SQL_USMALLINT>(SINTEGER, Of<int32_t>(65536), USMALLINT, NOTHING,
                                                  OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_SINTEGER, TDW_SQL_UTINYINT>(SINTEGER, Of<int32_t>(255), UTINYINT, Of<uint8_t>(255),
                                                 CLEAN),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_STINYINT>(SSMALLINT, Of<int16_t>(-129), STINYINT, NOTHING,
                                                  OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_UBIGINT>(SSMALLINT, Of<int16_t>(32767), UBIGINT, Of<uint64_t>(32767),
                                                 CLEAN),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_UINTEGER>(SSMALLINT, Of<int16_t>(-32768), UINTEGER, NOTHING,
                                                  OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT>(SSMALLINT, Of<int16_t>(-1), USMALLINT, NOTHING,
                                                   OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_UTINYINT>(SSMALLINT, Of<int16_t>(256), UTINYINT, NOTHING,
                                                  OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_STINYINT, TDW_SQL_UBIGINT>(STINYINT, Of<int8_t>(-128), UBIGINT, NOTHING,
                                                OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_STINYINT, TDW_SQL_UINTEGER>(STINYINT, Of<int8_t>(0), UINTEGER, Of<uint32_t>(0), CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_USMALLINT>(STINYINT, Of<int8_t>(127), USMALLINT, Of<uint16_t>(127),
                                                  CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_UTINYINT>(STINYINT, Of<int8_t>(-1), UTINYINT, NOTHING,
                                                 OUT_OF_RANGE_BELOW),
        // Unsigned sources have no lower bound.
        Both<TDW_SQL_UBIGINT, TDW_SQL_SBIGINT>(UBIGINT, Of<uint64_t>(9223372036854775808ULL), SBIGINT,
                                               NOTHING, OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_UBIGINT, TDW_SQL_SBIGINT>(UBIGINT, Of<uint64_t>(INT64_MAX_VALUE), SBIGINT,
                                               Of(INT64_MAX_VALUE), CLEAN),
        Both<TDW_SQL_UBIGINT, TDW_SQL_SINTEGER>(UBIGINT, Of<uint64_t>(2147483648ULL), SINTEGER, NOTHING,
                                                OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_UBIGINT, TDW_SQL_SSMALLINT>(UBIGINT, Of<uint64_t>(32767), SSMALLINT, Of<int16_t>(32767),
                                                 CLEAN),
        Both<TDW_SQL_UBIGINT, TDW_SQL_STINYINT>(UBIGINT, Of(UINT64_MAX_VALUE), STINYINT, NOTHING,
                                                OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_UBIGINT, TDW_SQL_UINTEGER>(UBIGINT, Of<uint64_t>(4294967295ULL), UINTEGER,
                                                Of<uint32_t>(4294967295u), CLEAN),
        Both<TDW_SQL_UBIGINT, TDW_SQL_USMALLINT>(UBIGINT, Of<uint64_t>(65536), USMALLINT, NOTHING,
                                                 OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_UBIGINT, TDW_SQL_UTINYINT>(UBIGINT, Of<uint64_t>(255), UTINYINT, Of<uint8_t>(255),
                                                CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_SINTEGER>(UINTEGER, Of<uint32_t>(2147483648u), SINTEGER, NOTHING,
                                                 OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_UINTEGER, TDW_SQL_SSMALLINT>(UINTEGER, Of<uint32_t>(32768), SSMALLINT, NOTHING,
                                                  OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_UINTEGER, TDW_SQL_STINYINT>(UINTEGER, Of<uint32_t>(127), STINYINT, Of<int8_t>(127),
                                                 CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_USMALLINT>(UINTEGER, Of<uint32_t>(65535), USMALLINT,
                                                  Of<uint16_t>(65535), CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_UTINYINT>(UINTEGER, Of<uint32_t>(256), UTINYINT, NOTHING,
                                                 OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_USMALLINT, TDW_SQL_SSMALLINT>(USMALLINT, Of<uint16_t>(32768), SSMALLINT, NOTHING,
                                                   OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_USMALLINT, TDW_SQL_STINYINT>(USMALLINT, Of<uint16_t>(128), STINYINT, NOTHING,
                                                  OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_USMALLINT, TDW_SQL_UTINYINT>(USMALLINT, Of<uint16_t>(255), UTINYINT, Of<uint8_t>(255),
                                                  CLEAN),
        Both<TDW_SQL_UTINYINT, TDW_SQL_STINYINT>(UTINYINT, Of<uint8_t>(0x80), STINYINT, NOTHING,
                                                 OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_UTINYINT, TDW_SQL_STINYINT>(UTINYINT, Of<uint8_t>(127), STINYINT, Of<int8_t>(127),
                                                 CLEAN),
    });
}

// An integer is not read as true or false here: 2 is refused as above the range instead of
// becoming 1. This is stricter than the BIT to BIT copy, which lets a byte of 7 through.
TEST(SqlToSqlNumericConvertersTest, IntegersToBitAreZeroOrOne)
{
    // The side follows the source's signedness. The UTINYINT byte 0xFF is 255 and lies above the
    // range, while a negative STINYINT or SSMALLINT lies below it. Testing for nonzero, or testing
    // just the low byte, would fail these rows.
    RunCases({
        Both<TDW_SQL_SSMALLINT, TDW_SQL_BIT>(SSMALLINT, Of<int16_t>(2), BIT, NOTHING, OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_BIT>(SSMALLINT, Of<int16_t>(-1), BIT, NOTHING, OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_BIT>(SSMALLINT, Of<int16_t>(1), BIT, Of<uint8_t>(1), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_BIT>(SBIGINT, Of(INT64_MIN_VALUE), BIT, NOTHING, OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_SINTEGER, TDW_SQL_BIT>(SINTEGER, Of<int32_t>(0), BIT, Of<uint8_t>(0), CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_BIT>(STINYINT, Of<int8_t>(-128), BIT, NOTHING, OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_UBIGINT, TDW_SQL_BIT>(UBIGINT, Of(UINT64_MAX_VALUE), BIT, NOTHING, OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_UINTEGER, TDW_SQL_BIT>(UINTEGER, Of<uint32_t>(1), BIT, Of<uint8_t>(1), CLEAN),
        Both<TDW_SQL_USMALLINT, TDW_SQL_BIT>(USMALLINT, Of<uint16_t>(65535), BIT, NOTHING,
                                             OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_UTINYINT, TDW_SQL_BIT>(UTINYINT, Of<uint8_t>(0xFF), BIT, NOTHING, OUT_OF_RANGE_ABOVE),
    });
}

// Lost digits are not reported: each row expects CLEAN, even where the stored number differs from
// the source. UINTEGER 4294967295 fits a double exactly, but as REAL it becomes 4294967296, since
// a float has 24 significant bits.
TEST(SqlToSqlNumericConvertersTest, IntegersToApproximateRoundOnceToNearest)
{
    // The REAL row with 0x8000008000000001 shows why a 64-bit value must go straight to float. The
    // value is 2^63 + 2^39 + 1 and floats there lie 2^40 apart, so it is just past the middle and
    // rounds up to 2^63 + 2^40. Going through double first would lose the final 1, leave an exact
    // tie, and round to the even neighbour 2^63.
    RunCases({
        Both<TDW_SQL_BIT, TDW_SQL_FLOAT>(BIT, Of<uint8_t>(7), DOUBLE, Of(7.0), CLEAN),
        Both<TDW_SQL_BIT, TDW_SQL_REAL>(BIT, Of<uint8_t>(1), REAL, Of(1.0f), CLEAN),
        Both<TDW_SQL_UTINYINT, TDW_SQL_FLOAT>(UTINYINT, Of<uint8_t>(255), FLOAT, Of(255.0), CLEAN),
        Both<TDW_SQL_UTINYINT, TDW_SQL_REAL>(UTINYINT, Of<uint8_t>(200), REAL, Of(200.0f), CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_FLOAT>(STINYINT, Of<int8_t>(-128), DOUBLE, Of(-128.0), CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_REAL>(STINYINT, Of<int8_t>(-1), REAL, Of(-1.0f), CLEAN),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_FLOAT>(SSMALLINT, Of<int16_t>(-32768), DOUBLE, Of(-32768.0), CLEAN),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_REAL>(SSMALLINT, Of<int16_t>(32767), REAL, Of(32767.0f), CLEAN),
        Both<TDW_SQL_USMALLINT, TDW_SQL_FLOAT>(USMALLINT, Of<uint16_t>(65535), DOUBLE, Of(65535.0), CLEAN),
        Both<TDW_SQL_USMALLINT, TDW_SQL_REAL>(USMALLINT, Of<uint16_t>(65535), REAL, Of(65535.0f), CLEAN),
        Both<TDW_SQL_SINTEGER, TDW_SQL_FLOAT>(SINTEGER, Of<int32_t>(-2147483647 - 1), DOUBLE,
                                              Of(-2147483648.0), CLEAN),
        // 2^24 + 1 is a tie between two floats: the even one.
        Both<TDW_SQL_SINTEGER, TDW_SQL_REAL>(SINTEGER, Of<int32_t>(16777217), REAL, Of(16777216.0f), CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_FLOAT>(UINTEGER, Of<uint32_t>(4294967295u), DOUBLE, Of(4294967295.0),
                                              CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_REAL>(UINTEGER, Of<uint32_t>(4294967295u), REAL, Of(4294967296.0f),
                                             CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_FLOAT>(SBIGINT, Of(INT64_MIN_VALUE), DOUBLE, Of(-TWO_TO_63), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_REAL>(SBIGINT, Of(INT64_MAX_VALUE), REAL, Of(9223372036854775808.0f),
                                            CLEAN),
        Both<TDW_SQL_UBIGINT, TDW_SQL_FLOAT>(UBIGINT, Of(UINT64_MAX_VALUE), DOUBLE, Of(TWO_TO_64), CLEAN),
        // Above 2^63 the value is rounded once: converting the signed value of
        // the same bits and adding 2^64 would round twice and give 2^63.
        Both<TDW_SQL_UBIGINT, TDW_SQL_FLOAT>(UBIGINT, Of<uint64_t>(0x8000000000000401ULL), DOUBLE,
                                             Of(9223372036854777856.0), CLEAN),
        Both<TDW_SQL_UBIGINT, TDW_SQL_REAL>(UBIGINT, Of<uint64_t>(0x8000008000000001ULL), REAL,
                                            Of(9223373136366403584.0f), CLEAN),
        Both<TDW_SQL_UBIGINT, TDW_SQL_REAL>(UBIGINT, Of(UINT64_MAX_VALUE), REAL, Of(18446744073709551616.0f),
                                            CLEAN),
    });
}

// The fraction is cut first and the whole part is then held against the bounds, so 2147483647.5 is
// stored as 2147483647 with a fraction result, and -0.2 fits an unsigned target as 0. The check
// has to come before the cast, because casting a floating value whose whole part does not fit the
// integer type is undefined in C++. NaN needs care of its own: it makes both "less than the
// minimum" and "greater than the maximum" false.
TEST(SqlToSqlNumericConvertersTest, ApproximateToIntegersTestTheWholePart)
{
    // The large values are neighbours in their own format. Below 2^63 the nearest double is 1024
    // less, 9223372036854774784, and below 2^64 it is 2048 less. For float sources the neighbours
    // are 2147483520 below 2^31 and 4294967040 below 2^32. An upper check written as "value <=
    // maximum" would let 2^63 through, because the integer maximum itself rounds up to 2^63 when
    // converted. The 127.4 and 127.5 rows both give 127, which rules out rounding to nearest.
    RunCases({
        // Bounds that a double cannot hold: the next double beyond is out.
        Both<TDW_SQL_FLOAT, TDW_SQL_SBIGINT>(DOUBLE, Of(TWO_TO_63), SBIGINT, NOTHING, OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_SBIGINT>(DOUBLE, Of(9223372036854774784.0), SBIGINT,
                                             Of<int64_t>(9223372036854774784LL), CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_SBIGINT>(FLOAT, Of(-TWO_TO_63), SBIGINT, Of(INT64_MIN_VALUE), CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_SBIGINT>(DOUBLE, Of(-9223372036854777856.0), SBIGINT, NOTHING,
                                             OUT_OF_RANGE_BELOW),
        Both<TDW_SQL_FLOAT, TDW_SQL_UBIGINT>(DOUBLE, Of(TWO_TO_64), UBIGINT, NOTHING, OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_UBIGINT>(DOUBLE, Of(18446744073709549568.0), UBIGINT,
                                             Of<uint64_t>(18446744073709549568ULL), CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_UBIGINT>(DOUBLE, Of(-0.2), UBIGINT, Of<uint64_t>(0), FRACTION_NEGATIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_UBIGINT>(DOUBLE, Of(-1.0), UBIGINT, NOTHING, OUT_OF_RANGE_BELOW),
        // The fraction is reported on both roads.
        Both<TDW_SQL_FLOAT, TDW_SQL_SINTEGER>(DOUBLE, Of(-3.7), SINTEGER, Of<int32_t>(-3), FRACTION_NEGATIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_SINTEGER>(DOUBLE, Of(2147483647.0), SINTEGER, Of<int32_t>(2147483647),
                                              CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_SINTEGER>(DOUBLE, Of(2147483647.5), SINTEGER, Of<int32_t>(2147483647),
                                              FRACTION_POSITIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_SSMALLINT>(DOUBLE, Of(1e300), SSMALLINT, NOTHING, OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_SSMALLINT>(DOUBLE, Of(-32768.9), SSMALLINT, Of<int16_t>(-32768),
                                               FRACTION_NEGATIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_STINYINT>(DOUBLE, Of(127.5), STINYINT, Of<int8_t>(127),
                                              FRACTION_POSITIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_STINYINT>(DOUBLE, Of(127.4), STINYINT, Of<int8_t>(127),
                                              FRACTION_POSITIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_STINYINT>(DOUBLE, Of(-128.0), STINYINT, Of<int8_t>(-128), CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_STINYINT>(DOUBLE, Of(-0.5), STINYINT, Of<int8_t>(0), FRACTION_NEGATIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_UINTEGER>(DOUBLE, Of(4294967295.0), UINTEGER, Of<uint32_t>(4294967295u),
                                              CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_USMALLINT>(DOUBLE, Of(-0.5), USMALLINT, Of<uint16_t>(0), FRACTION_NEGATIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_UTINYINT>(DOUBLE, Of(255.5), UTINYINT, Of<uint8_t>(255),
                                              FRACTION_POSITIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_UTINYINT>(DOUBLE, Of(256.0), UTINYINT, NOTHING, OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_STINYINT>(DOUBLE, Of(-129.0), STINYINT, NOTHING, OUT_OF_RANGE_BELOW),
        // NaN and the infinities never reach a cast.
        Both<TDW_SQL_FLOAT, TDW_SQL_SINTEGER>(DOUBLE, Of(NAN_VALUE), SINTEGER, NOTHING, OUT_OF_RANGE_NO_SIDE),
        Both<TDW_SQL_FLOAT, TDW_SQL_UBIGINT>(DOUBLE, Of(NAN_VALUE), UBIGINT, NOTHING, OUT_OF_RANGE_NO_SIDE),
        Both<TDW_SQL_FLOAT, TDW_SQL_SBIGINT>(DOUBLE, Of(INFINITY_VALUE), SBIGINT, NOTHING,
                                             OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_SBIGINT>(DOUBLE, Of(-INFINITY_VALUE), SBIGINT, NOTHING,
                                             OUT_OF_RANGE_BELOW),
        // Single sources compare in single precision.
        Both<TDW_SQL_REAL, TDW_SQL_SINTEGER>(REAL, Of(2147483648.0f), SINTEGER, NOTHING, OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_REAL, TDW_SQL_SINTEGER>(REAL, Of(2147483520.0f), SINTEGER, Of<int32_t>(2147483520),
                                             CLEAN),
        Both<TDW_SQL_REAL, TDW_SQL_SINTEGER>(REAL, Of(-2147483648.0f), SINTEGER, Of<int32_t>(-2147483647 - 1),
                                             CLEAN),
        Both<TDW_SQL_REAL, TDW_SQL_UINTEGER>(REAL, Of(4294967296.0f), UINTEGER, NOTHING, OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_REAL, TDW_SQL_UINTEGER>(REAL, Of(4294967040.0f), UINTEGER, Of<uint32_t>(4294967040u),
                                             CLEAN),
        Both<TDW_SQL_REAL, TDW_SQL_SBIGINT>(REAL, Of(9223372036854775808.0f), SBIGINT, NOTHING,
                                            OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_REAL, TDW_SQL_UBIGINT>(REAL, Of(18446744073709551616.0f), UBIGINT, NOTHING,
                                            OUT_OF_RANGE_ABOVE),
        Both<TDW_SQL_REAL, TDW_SQL_UBIGINT>(REAL, Of(18446742974197923840.0f), UBIGINT,
                                            Of<uint64_t>(18446742974197923840ULL), CLEAN),
        Both<TDW_SQL_REAL, TDW_SQL_SSMALLINT>(REAL, Of(-2.5f), SSMALLINT, Of<int16_t>(-2), FRACTION_NEGATIVE),
        Both<TDW_SQL_REAL, TDW_SQL_STINYINT>(REAL, Of(std::numeric_limits<float>::quiet_NaN()), STINYINT,
                                             NOTHING, OUT_OF_RANGE_NO_SIDE),
        Both<TDW_SQL_REAL, TDW_SQL_USMALLINT>(REAL, Of(65535.5f), USMALLINT, Of<uint16_t>(65535),
                                              FRACTION_POSITIVE),
        Both<TDW_SQL_REAL, TDW_SQL_UTINYINT>(REAL, Of(0.75f), UTINYINT, Of<uint8_t>(0), FRACTION_POSITIVE),
    });
}

// The fraction result takes its sign from the source, not from the stored number: -0.5 is stored
// as 0 and still expects FRACTION_NEGATIVE. A cut of zeros is no loss, so 1.0 is CLEAN.
TEST(SqlToSqlNumericConvertersTest, ExactToIntegersTruncateAndTestTheTruncatedValue)
{
    // Testing the bounds before the cut would refuse values that these rows accept, such as
    // -32768.9 for SSMALLINT and 18446744073709551615.9 for UBIGINT. Digits and exponent have to
    // be combined before the test: 2.55E2 is 255 and fits UTINYINT without loss, while 1E30 is a
    // single digit and still far above SBIGINT.
    RunCases({
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_SSMALLINT>(NUMERIC, Of(Exact("12.50")), SSMALLINT, Of<int16_t>(12),
                                                    FRACTION_POSITIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_SSMALLINT>(DECIMAL, Of(Exact("-12.5")), SSMALLINT, Of<int16_t>(-12),
                                                    FRACTION_NEGATIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_SSMALLINT>(NUMERIC, Of(Exact("40000")), SSMALLINT, NOTHING,
                                                    OUT_OF_RANGE_ABOVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_SSMALLINT>(NUMERIC, Of(Exact("-32768.9")), SSMALLINT,
                                                    Of<int16_t>(-32768), FRACTION_NEGATIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_STINYINT>(NUMERIC, Of(Exact("1.0")), STINYINT, Of<int8_t>(1), CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_STINYINT>(NUMERIC, Of(Exact("-0.5")), STINYINT, Of<int8_t>(0),
                                                   FRACTION_NEGATIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_STINYINT>(NUMERIC, Of(Exact("-129")), STINYINT, NOTHING,
                                                   OUT_OF_RANGE_BELOW),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_SINTEGER>(NUMERIC, Of(Exact("-2147483648")), SINTEGER,
                                                   Of<int32_t>(-2147483647 - 1), CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_SBIGINT>(NUMERIC, Of(Exact("-9223372036854775808")), SBIGINT,
                                                  Of(INT64_MIN_VALUE), CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_SBIGINT>(NUMERIC, Of(Exact("-9223372036854775809")), SBIGINT,
                                                  NOTHING, OUT_OF_RANGE_BELOW),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_SBIGINT>(NUMERIC, Of(Exact("1E30")), SBIGINT, NOTHING,
                                                  OUT_OF_RANGE_ABOVE),
        // Every unsigned type tests the truncated value: -0.5 is 0 with a cut.
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_UTINYINT>(NUMERIC, Of(Exact("-0.5")), UTINYINT, Of<uint8_t>(0),
                                                   FRACTION_NEGATIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_USMALLINT>(NUMERIC, Of(Exact("-0.5")), USMALLINT, Of<uint16_t>(0),
                                                    FRACTION_NEGATIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_UINTEGER>(NUMERIC, Of(Exact("-0.5")), UINTEGER, Of<uint32_t>(0),
                                                   FRACTION_NEGATIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_UINTEGER>(NUMERIC, Of(Exact("-1")), UINTEGER, NOTHING,
                                                   OUT_OF_RANGE_BELOW),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_UBIGINT>(NUMERIC, Of(Exact("-0.5")), UBIGINT, Of<uint64_t>(0),
                                                  FRACTION_NEGATIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_UBIGINT>(NUMERIC, Of(Exact("-1")), UBIGINT, NOTHING,
                                                  OUT_OF_RANGE_BELOW),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_UBIGINT>(NUMERIC, Of(Exact("18446744073709551615.9")), UBIGINT,
                                                  Of(UINT64_MAX_VALUE), FRACTION_POSITIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_UBIGINT>(NUMERIC, Of(Exact("18446744073709551616")), UBIGINT,
                                                  NOTHING, OUT_OF_RANGE_ABOVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_UINTEGER>(NUMERIC, Of(Exact("4294967295")), UINTEGER,
                                                   Of<uint32_t>(4294967295u), CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_UTINYINT>(NUMERIC, Of(Exact("2.55E2")), UTINYINT, Of<uint8_t>(255),
                                                   CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_USMALLINT>(NUMERIC, Of(Exact("65536")), USMALLINT, NOTHING,
                                                    OUT_OF_RANGE_ABOVE),
    });
}

// Being inexact is not a failure here. 0.1 has no exact binary form, yet the row expects the
// double nearest to it and CLEAN.
TEST(SqlToSqlNumericConvertersTest, ExactToApproximateFailsOnlyBeyondTheRange)
{
    // Each target is held to its own range. 1E39 would fit a double but exceeds the largest float,
    // about 3.4E38, so it is refused for REAL, and 1E400 exceeds the largest double, about
    // 1.8E308. The side comes from the sign of the source.
    RunCases({
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_FLOAT>(NUMERIC, Of(Exact("1.5")), DOUBLE, Of(1.5), CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_FLOAT>(NUMERIC, Of(Exact("0.1")), FLOAT, Of(0.1), CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_FLOAT>(NUMERIC, Of(Exact("1E400")), DOUBLE, NOTHING,
                                                OUT_OF_RANGE_ABOVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_FLOAT>(NUMERIC, Of(Exact("-1E400")), DOUBLE, NOTHING,
                                                OUT_OF_RANGE_BELOW),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_REAL>(NUMERIC, Of(Exact("-2.5")), REAL, Of(-2.5f), CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_REAL>(NUMERIC, Of(Exact("1E39")), REAL, NOTHING, OUT_OF_RANGE_ABOVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_REAL>(NUMERIC, Of(Exact("-1E39")), REAL, NOTHING,
                                               OUT_OF_RANGE_BELOW),
    });
}

// BIT differs from the unsigned integer targets in two ways. A negative fraction is refused, so
// -0.001 is below the range, whereas -0.5 to UTINYINT is stored as 0. And the fraction result goes
// with the stored bit: 0.5 cut to 0 expects FRACTION_NEGATIVE, 1.5 cut to 1 expects
// FRACTION_POSITIVE.
TEST(SqlToSqlNumericConvertersTest, ExactToBitKeepsTheTruncatedBit)
{
    // The value 1.000 is CLEAN because the dropped digits are zeros. 2 is refused outright, while
    // 1.5 is cut to 1, so the accepted range runs from 0 up to but not including 2.
    RunCases({
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_BIT>(NUMERIC, Of(Exact("0")), BIT, Of<uint8_t>(0), CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_BIT>(NUMERIC, Of(Exact("1.000")), BIT, Of<uint8_t>(1), CLEAN),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_BIT>(NUMERIC, Of(Exact("0.5")), BIT, Of<uint8_t>(0),
                                              FRACTION_NEGATIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_BIT>(NUMERIC, Of(Exact("1.5")), BIT, Of<uint8_t>(1),
                                              FRACTION_POSITIVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_BIT>(DECIMAL, Of(Exact("2")), BIT, NOTHING, OUT_OF_RANGE_ABOVE),
        SqlOnly<TDW_SQL_NUMERIC, TDW_SQL_BIT>(NUMERIC, Of(Exact("-0.001")), BIT, NOTHING, OUT_OF_RANGE_BELOW),
    });
}

// The C structure holds a whole magnitude, a scale and a sign byte in which 1 is positive and 0
// negative. The arguments of CNumeric are precision, scale, sign and magnitude: (2, 1, 1, 15) is
// 1.5, (2, 2, 1, 99) is 0.99, and (38, -1, 1, 1) is 10, as a negative scale multiplies.
TEST(SqlToSqlNumericConvertersTest, CNumericToBitReadsTheStructureAndRefusesABrokenOne)
{
    // The rows below are written out by hand with a null SQL-side creator, since neither Both nor
    // SqlOnly can build a row that has just a C side. The fraction results follow the same pattern
    // as in the exact-to-BIT test: 0.99 becomes 0 with FRACTION_NEGATIVE.
    const CCreator create = C_ONLY<TDW_C_NUMERIC, TDW_SQL_BIT>;
    RunCases({
        {nullptr, create, NUMERIC, Of(CNumeric(2, 0, 1, 1)), BIT, Of<uint8_t>(1), CLEAN},
        {nullptr, create, NUMERIC, Of(CNumeric(2, 1, 1, 15)), BIT, Of<uint8_t>(1), FRACTION_POSITIVE},
        {nullptr, create, NUMERIC, Of(CNumeric(2, 2, 1, 99)), BIT, Of<uint8_t>(0), FRACTION_NEGATIVE},
        {nullptr, create, NUMERIC, Of(CNumeric(2, 0, 0, 1)), BIT, NOTHING, OUT_OF_RANGE_BELOW},
        // A negative zero is zero.
        {nullptr, create, NUMERIC, Of(CNumeric(2, 0, 0, 0)), BIT, Of<uint8_t>(0), CLEAN},
        {nullptr, create, NUMERIC, Of(CNumeric(38, -1, 1, 1)), BIT, NOTHING, OUT_OF_RANGE_ABOVE},
        // Sign bytes other than 0 and 1; the precision byte is only a claim.
        {nullptr, create, NUMERIC, Of(CNumeric(2, 0, 2, 1)), BIT, NOTHING, OUT_OF_RANGE_NO_SIDE},
        {nullptr, create, NUMERIC, Of(CNumeric(0, 0, 1, 1)), BIT, Of<uint8_t>(1), CLEAN},
        {nullptr, create, NUMERIC, Of(CNumeric(255, 0, 1, 1)), BIT, Of<uint8_t>(1), CLEAN},
    });
    // The whole 16-byte magnitude counts: a bit set in its last byte is far above 1.
    CNumericStruct huge = CNumeric(38, 0, 1, 0);
    // The magnitude is stored with its lowest byte first, so a 1 in byte 15 stands for 2^120. The
    // other fifteen bytes are 0.
    huge.Value[15] = 0x01;
    // A converter that read just the low 8 bytes would see 0 here and store a clean 0 bit.
    RunCases({{nullptr, create, NUMERIC, Of(huge), BIT, NOTHING, OUT_OF_RANGE_ABOVE}});
}

// The record that integer sources give: the value at exponent 0 in the
// minimal two's-complement form, a whole sign word on top.
TDWExactNumericType ExactRecord(std::initializer_list<uint16_t> words)
{
    // Just the word count and the words are set below; the remaining fields keep what the default
    // constructor gave them.
    TDWExactNumericType record;
    record.WordCount = static_cast<uint16_t>(words.size());
    size_t i = 0;
    // Words go in lowest first, so {0xFFFB, 0xFFFF} reads as 0xFFFFFFFB, which is -5 in two's
    // complement. The list must not be longer than the Words array; the longest one used here has
    // five entries.
    for (uint16_t word : words)
    {
        record.Words[i++] = word;
    }
    return record;
}

// The record depends on the value and not on the source's width: -5 gives the same two words from
// STINYINT and from SINTEGER, and 65535 the same two from USMALLINT and from UINTEGER.
TEST(SqlToSqlNumericConvertersTest, IntegersToExactIgnoreTheColumnsPrecisionAndScale)
{
    // The top word holds nothing but the sign. Without it, 65535 would be the single word 0xFFFF,
    // which reads as -1 in two's complement. It is there even when the word below already shows
    // the sign: -32768 is {0x8000, 0xFFFF}. The largest unsigned 64-bit value therefore needs five
    // words.
    RunCases({
        Both<TDW_SQL_STINYINT, TDW_SQL_NUMERIC>(STINYINT, Of<int8_t>(-5), NUMERIC,
                                                Of(ExactRecord({0xFFFB, 0xFFFF})), CLEAN),
        Both<TDW_SQL_UTINYINT, TDW_SQL_NUMERIC>(UTINYINT, Of<uint8_t>(255), DECIMAL,
                                                Of(ExactRecord({255, 0})), CLEAN),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_NUMERIC>(SSMALLINT, Of<int16_t>(-32768), NUMERIC,
                                                 Of(ExactRecord({0x8000, 0xFFFF})), CLEAN),
        Both<TDW_SQL_USMALLINT, TDW_SQL_NUMERIC>(USMALLINT, Of<uint16_t>(65535), NUMERIC,
                                                 Of(ExactRecord({0xFFFF, 0})), CLEAN),
        Both<TDW_SQL_SINTEGER, TDW_SQL_NUMERIC>(SINTEGER, Of<int32_t>(-5), NUMERIC,
                                                Of(ExactRecord({0xFFFB, 0xFFFF})), CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_NUMERIC>(UINTEGER, Of<uint32_t>(65535), NUMERIC,
                                                Of(ExactRecord({0xFFFF, 0})), CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_NUMERIC>(UINTEGER, Of<uint32_t>(4294967295u), NUMERIC,
                                                Of(ExactRecord({0xFFFF, 0xFFFF, 0})), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_NUMERIC>(SBIGINT, Of(INT64_MIN_VALUE), NUMERIC,
                                               Of(ExactRecord({0, 0, 0, 0x8000, 0xFFFF})), CLEAN),
        Both<TDW_SQL_UBIGINT, TDW_SQL_NUMERIC>(UBIGINT, Of(UINT64_MAX_VALUE), NUMERIC,
                                               Of(ExactRecord({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0})), CLEAN),
    });
    // The column's own precision and scale change nothing.
    SqlValue source(SINTEGER);
    source.Set(Of<int32_t>(-5));
    SqlValue target(NUMERIC);
    // Precision and scale are set before RunSql, because a creator is handed the target's metadata
    // when it makes the converter. A converter that honoured scale 2 would have reason to store -5
    // as -500 hundredths.
    target.Metadata().SetPrecision(3);
    target.Metadata().SetScale(2);
    AutoPtr<ConversionResult> result = RunSql(SQL<TDW_SQL_SINTEGER, TDW_SQL_NUMERIC>, source, target);
    ExpectResult(result.Get(), CLEAN);
    // The expected length is that of the whole record, although just two of its words are in use.
    ExpectStored(target, Of(ExactRecord({0xFFFB, 0xFFFF})), sizeof(TDWExactNumericType));
}

// Null has to be settled before anything else: no result object, the target's null flag set, and
// its tag and data left as they were.
TEST(SqlToSqlNumericConvertersTest, ANullSourceSetsOnlyTheNullFlag)
{
    // One or two classes stand for each way of converting: a copy, narrowing from signed and from
    // unsigned, from approximate, to exact and from exact. The last pair takes its C side from
    // C_ONLY, since the C numeric structure has a class of its own.
    const std::vector<std::pair<SqlCreator, CCreator>> classes = {
        {SQL<TDW_SQL_BIT, TDW_SQL_BIT>, FROM_C<TDW_SQL_BIT, TDW_SQL_BIT>},
        {SQL<TDW_SQL_SBIGINT, TDW_SQL_SINTEGER>, FROM_C<TDW_SQL_SBIGINT, TDW_SQL_SINTEGER>},
        {SQL<TDW_SQL_UBIGINT, TDW_SQL_STINYINT>, FROM_C<TDW_SQL_UBIGINT, TDW_SQL_STINYINT>},
        {SQL<TDW_SQL_FLOAT, TDW_SQL_UTINYINT>, FROM_C<TDW_SQL_FLOAT, TDW_SQL_UTINYINT>},
        {SQL<TDW_SQL_SINTEGER, TDW_SQL_NUMERIC>, FROM_C<TDW_SQL_SINTEGER, TDW_SQL_NUMERIC>},
        {SQL<TDW_SQL_NUMERIC, TDW_SQL_BIT>, C_ONLY<TDW_C_NUMERIC, TDW_SQL_BIT>},
    };
    for (const auto& creators : classes)
    {
        // The columns are SINTEGER for every class in the list, whatever types the class is named
        // for. That works as long as the null flag alone decides the outcome and no value is read.
        SqlValue source(SINTEGER);
        source.Data().SetNull(true);
        SqlValue target(SINTEGER);
        // Plants leftovers in the target, which the checks on the tag and on the first data byte
        // look for after the run.
        target.Stale(4);
        EXPECT_TRUE(RunSql(creators.first, source, target).IsNull());
        EXPECT_TRUE(target.Data().IsNull());
        // The tag still has to be -7. Code that reset the tag or cleared the buffer while setting
        // the null flag would be caught here and in the next check.
        EXPECT_EQ(-7, target.Data().GetTag());
        EXPECT_EQ(STALE, target.Record()[0]);

        CValue cSource(SQL_C_SLONG);
        cSource.Wrapper().IsNull = true;
        // The address is null as well, so the converter has to look at IsNull before it looks at
        // Data. In the other order it would report NO_VALUE instead of a null.
        cSource.Wrapper().Data = nullptr;
        // The leftovers are planted again so that the checks on the C run do not rest on the state
        // that the SQL run left behind.
        target.Stale(4);
        EXPECT_TRUE(RunC(creators.second, cSource, target).IsNull());
        EXPECT_TRUE(target.Data().IsNull());
        EXPECT_EQ(-7, target.Data().GetTag());
        EXPECT_EQ(STALE, target.Record()[0]);
    }
}

// Runs one C source twice, first with its data and then without an address, to separate a missing
// address from a null value.
TEST(SqlToSqlNumericConvertersTest, ACSourceIsReadAtItsOffsetAndNeedsAnAddress)
{
    CValue source(SQL_C_SLONG);
    source.Set(Of<int32_t>(-2));
    // A negative length does not matter for a fixed-size C type.
    source.Wrapper().BufferLength = -5;
    SqlValue target(SBIGINT);
    // The negative BufferLength set above must not be taken as an error or as a null marker,
    // because the size of the value follows from its C type.
    ExpectResult(RunC(FROM_C<TDW_SQL_SINTEGER, TDW_SQL_SBIGINT>, source, target).Get(), CLEAN);
    // The four bytes of -2 are sign-extended, so eight bytes are expected in the target.
    ExpectStored(target, Of<int64_t>(-2), 8);

    // IsNull is not set here, so this is an error in the source and not a null value.
    source.Wrapper().Data = nullptr;
    target.Stale(8);
    ExpectResult(RunC(FROM_C<TDW_SQL_SINTEGER, TDW_SQL_SBIGINT>, source, target).Get(), NO_VALUE);
    // A failed conversion must not look like a null one. The caller learns of the failure from the
    // result, and the target keeps its old flag and data.
    EXPECT_FALSE(target.Data().IsNull());
    EXPECT_EQ(STALE, target.Record()[0]);
}

TEST(SqlToSqlNumericConvertersTest, CTinyintIsReadAsSigned)
{
    // The C type description gives the signed id, so the C-to-SQL table
    // reaches the signed byte's classes: 0xFF is -1.
    CValue source(SQL_C_TINYINT);
    // Checks the premise of the rest of the test: the metadata, not the SQL_C_TINYINT code itself,
    // supplies the type id by which the class is chosen.
    EXPECT_EQ(TDW_C_STINYINT, source.Wrapper().Metadata->GetTDWType());
    source.Set(Of<uint8_t>(0xFF));
    SqlValue target(SSMALLINT);
    // The byte 0xFF is sign-extended to 0xFFFF, which is -1. Read as unsigned it would give 255,
    // and the next check would fail.
    ExpectResult(RunC(FROM_C<TDW_SQL_STINYINT, TDW_SQL_SSMALLINT>, source, target).Get(), CLEAN);
    ExpectStored(target, Of<int16_t>(-1), 2);
    SqlValue unsignedTarget(UTINYINT);
    // The same byte would fit UTINYINT as 255 if it were just copied. Since it is read as -1, it
    // is refused as below the range.
    ExpectResult(RunC(FROM_C<TDW_SQL_STINYINT, TDW_SQL_UTINYINT>, source, unsignedTarget).Get(),
                 OUT_OF_RANGE_BELOW);
}

// A class used from the SQL side alone still has a C side in its type. The test checks both
// guards: the creator hands out no converter, and the method throws if it is called anyway.
TEST(SqlToSqlNumericConvertersTest, TheUnreachedSideRefuses)
{
    SqlValue target(SBIGINT);
    CValue numeric(SQL_C_NUMERIC);
    const CCreator cCreate = FROM_C<TDW_SQL_NUMERIC, TDW_SQL_SBIGINT>;
    // The creator answers with a null pointer instead of throwing, so a caller has to test what it
    // gets.
    EXPECT_TRUE(cCreate(*numeric.Wrapper().Metadata, target.Metadata()).IsNull());

    SqlValue source(NUMERIC);
    AutoPtr<ISqlToSqlConverter> converter =
        SQL<TDW_SQL_NUMERIC, TDW_SQL_SBIGINT>(source.Metadata(), target.Metadata());
    // An ASSERT and not an EXPECT, because the lines after it use the pointer and the test must
    // stop if there is none.
    ASSERT_FALSE(converter.IsNull());
    // The same object implements both interfaces, so a cast across from the SQL interface reaches
    // the C one. cSide is borrowed from converter and stays valid while that owns the object.
    ICToSqlConverter* cSide = dynamic_cast<ICToSqlConverter*>(converter.Get());
    ASSERT_NE(nullptr, cSide);
    // ConvertFromC is called directly, since the C-side creator gives no converter for RunC to
    // use. The numeric value is never filled in, because the call has to fail whatever it holds.
    EXPECT_THROW(cSide->ConvertFromC(numeric.Wrapper(), target.Data()), ErrorException);
}

} // namespace
} // namespace Support
} // namespace Orvel
