/*
 * Tests the converters that turn SQL interval values into C interval structures, text, integers,
 * SQL_NUMERIC_STRUCT and raw bytes. The larger tests are tables: a row names a converter through
 * CREATE, describes a source value and gives the expected bytes, output length and result.
 * MakeSource builds the source holder, a CDataWrapper receives the target's precision or length,
 * and ExpectConversion or RunConversion then does the work. That metadata has to be filled in
 * first, because Create is handed it. Expected buffers start out filled with UNTOUCHED, so a stray
 * write fails the comparison just as a wrong value does.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCIntervalConverters.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/NumberConversionException.h"
#include "tests/Support/TypedDataWrapper/Conversions/IntervalConvertersTestSupport.h"

namespace Orvel {
namespace Support {
namespace IntervalConvertersTest {
namespace {

// The pair is fixed at compile time, so a row that names a pair without a Create function breaks
// the build instead of failing at run time. Rows can then hold converters of different classes in
// one plain function pointer type.
template <TDWType SOURCE, TDWType TARGET> constexpr Creator CREATE = &SqlToCConverter<SOURCE, TARGET>::Create;

// A field the target kind does not use: its bytes must keep what they held.
constexpr int64_t U = -1;

// The 28-byte C interval buffer a conversion should leave: type code, sign
// and the fields at bytes 8, 12, 16, 20, 24 (year and month at the first two).
std::vector<unsigned char> ExpectedCInterval(TDWType cType, bool isNegative, const int64_t (&fields)[5])
{
    // Filling the whole buffer first means that whatever is not copied in below is expected to
    // stay as it was. That covers the unused fields and also the two padding bytes between the
    // sign, which ends at byte 6, and the first field at byte 8.
    std::vector<unsigned char> bytes(sizeof(SQL_INTERVAL_STRUCT), UNTOUCHED);
    // SQL_C_INTERVAL_X is 100 + SQL_IS_X.
    const int32_t type = OdbcCType(cType) - 100;
    // The sign stands apart from the fields, which hold magnitudes. Minus 50 hours as DAY TO HOUR
    // is therefore sign 1 with fields 2 and 2, with no negative number among the fields.
    const int16_t sign = isNegative ? 1 : 0;
    std::memcpy(bytes.data() + offsetof(SQL_INTERVAL_STRUCT, interval_type), &type, sizeof(type));
    std::memcpy(bytes.data() + offsetof(SQL_INTERVAL_STRUCT, interval_sign), &sign, sizeof(sign));
    // Slot i lies at byte 8 + 4 * i. The year-month and day-time structures share one union, so
    // month and hour both sit in slot 1 at byte 12, and one loop serves both families.
    for (size_t i = 0; i < 5; ++i)
    {
        // Skipping the slot, rather than storing zero, makes a converter that clears unused fields
        // fail. DAY 3 into C DAY must leave bytes 12 to 27 alone.
        if (U != fields[i])
        {
            // Fields arrive as 64-bit numbers because some rows expect values above the signed
            // 32-bit range, such as 4294944000, and U must stay distinct from them. Narrowing is
            // done only after the test against U.
            const uint32_t field = static_cast<uint32_t>(fields[i]);
            std::memcpy(bytes.data() + offsetof(SQL_INTERVAL_STRUCT, intval) + 4 * i, &field, sizeof(field));
        }
    }
    return bytes;
}

// One target of a group: the converter, the kind of C interval it fills, and what it should leave.
// CType has to name the same kind as the second template argument behind Create, since it supplies
// both the target wrapper's type and the type code expected in the buffer.
struct CIntervalRow
{
    Creator Create;
    TDWType CType;
    // Day, hour, minute, second and fraction in that order, or year and month in the first two
    // slots. The fraction repeats the source's own digits without scaling: 90061.25 seconds, given
    // as 90061 and 25 with fraction precision 2, expects 25.
    int64_t Fields[5];
    ExpectedResult Result;
};

// Pairs one source value with all the targets it is converted to. The numbers after the sign flag
// in Source are the leading precision and the fraction precision, and the latter gives the
// fraction its meaning: 5 with precision 1 is .5, but with precision 3 it is .005.
struct CIntervalGroup
{
    IntervalValueInput Source;
    std::vector<CIntervalRow> Rows;
};

class SqlToCIntervalStructTest : public IntervalConverterFixture
{};

// Every pair of one family, one value per source kind whose fields are all
// non-zero, with a leading precision that lets every leading field pass.
// Each row also runs without a buffer and with a NULL source.
TEST_F(SqlToCIntervalStructTest, EveryPairSplitsTheValueOverTheTargetFields)
{
    // A cut is reported only when a non-zero part falls below the target's smallest field, and its
    // side follows the sign. Minus 50 hours into C DAY keeps 2 days, loses 2 hours and gives FN,
    // while 3 days into C DAY loses nothing and gives NONE.
    const ExpectedResult NONE = NO_RESULT;
    const ExpectedResult FP = FRACTION_CUT_POSITIVE;
    const ExpectedResult FN = FRACTION_CUT_NEGATIVE;
    // The target's leading field takes everything that is as large as its unit or larger, and the
    // lower fields take the remainders. 1501 minutes is 1440 + 60 + 1, so DAY TO MINUTE holds 1,
    // 1, 1, HOUR TO MINUTE holds 25, 1, and HOUR holds 25 with one minute cut. Minus 1441:30.1
    // gives DAY TO SECOND 1, 0, 1, 30, 1: a zero in the middle must be written and not skipped.
    const std::vector<CIntervalGroup> groups = {
        {{S_DAY, {3}, false, 9, 6},
         {
             {CREATE<S_DAY, C_DAY>, C_DAY, {3, U, U, U, U}, NONE},
             {CREATE<S_DAY, C_HOUR>, C_HOUR, {U, 72, U, U, U}, NONE},
             {CREATE<S_DAY, C_MINUTE>, C_MINUTE, {U, U, 4320, U, U}, NONE},
             {CREATE<S_DAY, C_SECOND>, C_SECOND, {U, U, U, 259200, 0}, NONE},
             {CREATE<S_DAY, C_DH>, C_DH, {3, 0, U, U, U}, NONE},
             {CREATE<S_DAY, C_DM>, C_DM, {3, 0, 0, U, U}, NONE},
             {CREATE<S_DAY, C_DS>, C_DS, {3, 0, 0, 0, 0}, NONE},
             {CREATE<S_DAY, C_HM>, C_HM, {U, 72, 0, U, U}, NONE},
             {CREATE<S_DAY, C_HS>, C_HS, {U, 72, 0, 0, 0}, NONE},
             {CREATE<S_DAY, C_MS>, C_MS, {U, U, 4320, 0, 0}, NONE},
         }},
        {{S_HOUR, {50}, true, 9, 6},
         {
             {CREATE<S_HOUR, C_DAY>, C_DAY, {2, U, U, U, U}, FN},
             {CREATE<S_HOUR, C_HOUR>, C_HOUR, {U, 50, U, U, U}, NONE},
             {CREATE<S_HOUR, C_MINUTE>, C_MINUTE, {U, U, 3000, U, U}, NONE},
             {CREATE<S_HOUR, C_SECOND>, C_SECOND, {U, U, U, 180000, 0}, NONE},
             {CREATE<S_HOUR, C_DH>, C_DH, {2, 2, U, U, U}, NONE},
             {CREATE<S_HOUR, C_DM>, C_DM, {2, 2, 0, U, U}, NONE},
             {CREATE<S_HOUR, C_DS>, C_DS, {2, 2, 0, 0, 0}, NONE},
             {CREATE<S_HOUR, C_HM>, C_HM, {U, 50, 0, U, U}, NONE},
             {CREATE<S_HOUR, C_HS>, C_HS, {U, 50, 0, 0, 0}, NONE},
             {CREATE<S_HOUR, C_MS>, C_MS, {U, U, 3000, 0, 0}, NONE},
         }},
        {{S_MINUTE, {1501}, false, 9, 6},
         {
             {CREATE<S_MINUTE, C_DAY>, C_DAY, {1, U, U, U, U}, FP},
             {CREATE<S_MINUTE, C_HOUR>, C_HOUR, {U, 25, U, U, U}, FP},
             {CREATE<S_MINUTE, C_MINUTE>, C_MINUTE, {U, U, 1501, U, U}, NONE},
             {CREATE<S_MINUTE, C_SECOND>, C_SECOND, {U, U, U, 90060, 0}, NONE},
             {CREATE<S_MINUTE, C_DH>, C_DH, {1, 1, U, U, U}, FP},
             {CREATE<S_MINUTE, C_DM>, C_DM, {1, 1, 1, U, U}, NONE},
             {CREATE<S_MINUTE, C_DS>, C_DS, {1, 1, 1, 0, 0}, NONE},
             {CREATE<S_MINUTE, C_HM>, C_HM, {U, 25, 1, U, U}, NONE},
             {CREATE<S_MINUTE, C_HS>, C_HS, {U, 25, 1, 0, 0}, NONE},
             {CREATE<S_MINUTE, C_MS>, C_MS, {U, U, 1501, 0, 0}, NONE},
         }},
        {{S_SECOND, {90061, 25}, false, 9, 2},
         {
             {CREATE<S_SECOND, C_DAY>, C_DAY, {1, U, U, U, U}, FP},
             {CREATE<S_SECOND, C_HOUR>, C_HOUR, {U, 25, U, U, U}, FP},
             {CREATE<S_SECOND, C_MINUTE>, C_MINUTE, {U, U, 1501, U, U}, FP},
             {CREATE<S_SECOND, C_SECOND>, C_SECOND, {U, U, U, 90061, 25}, NONE},
             {CREATE<S_SECOND, C_DH>, C_DH, {1, 1, U, U, U}, FP},
             {CREATE<S_SECOND, C_DM>, C_DM, {1, 1, 1, U, U}, FP},
             {CREATE<S_SECOND, C_DS>, C_DS, {1, 1, 1, 1, 25}, NONE},
             {CREATE<S_SECOND, C_HM>, C_HM, {U, 25, 1, U, U}, FP},
             {CREATE<S_SECOND, C_HS>, C_HS, {U, 25, 1, 1, 25}, NONE},
             {CREATE<S_SECOND, C_MS>, C_MS, {U, U, 1501, 1, 25}, NONE},
         }},
        {{S_DH, {2, 5}, false, 9, 6},
         {
             {CREATE<S_DH, C_DAY>, C_DAY, {2, U, U, U, U}, FP},
             {CREATE<S_DH, C_HOUR>, C_HOUR, {U, 53, U, U, U}, NONE},
             {CREATE<S_DH, C_MINUTE>, C_MINUTE, {U, U, 3180, U, U}, NONE},
             {CREATE<S_DH, C_SECOND>, C_SECOND, {U, U, U, 190800, 0}, NONE},
             {CREATE<S_DH, C_DH>, C_DH, {2, 5, U, U, U}, NONE},
             {CREATE<S_DH, C_DM>, C_DM, {2, 5, 0, U, U}, NONE},
             {CREATE<S_DH, C_DS>, C_DS, {2, 5, 0, 0, 0}, NONE},
             {CREATE<S_DH, C_HM>, C_HM, {U, 53, 0, U, U}, NONE},
             {CREATE<S_DH, C_HS>, C_HS, {U, 53, 0, 0, 0}, NONE},
             {CREATE<S_DH, C_MS>, C_MS, {U, U, 3180, 0, 0}, NONE},
         }},
        {{S_DM, {1, 2, 3}, false, 9, 6},
         {
             {CREATE<S_DM, C_DAY>, C_DAY, {1, U, U, U, U}, FP},
             {CREATE<S_DM, C_HOUR>, C_HOUR, {U, 26, U, U, U}, FP},
             {CREATE<S_DM, C_MINUTE>, C_MINUTE, {U, U, 1563, U, U}, NONE},
             {CREATE<S_DM, C_SECOND>, C_SECOND, {U, U, U, 93780, 0}, NONE},
             {CREATE<S_DM, C_DH>, C_DH, {1, 2, U, U, U}, FP},
             {CREATE<S_DM, C_DM>, C_DM, {1, 2, 3, U, U}, NONE},
             {CREATE<S_DM, C_DS>, C_DS, {1, 2, 3, 0, 0}, NONE},
             {CREATE<S_DM, C_HM>, C_HM, {U, 26, 3, U, U}, NONE},
             {CREATE<S_DM, C_HS>, C_HS, {U, 26, 3, 0, 0}, NONE},
             {CREATE<S_DM, C_MS>, C_MS, {U, U, 1563, 0, 0}, NONE},
         }},
        {{S_DS, {1, 2, 3, 4, 5}, true, 9, 1},
         {
             {CREATE<S_DS, C_DAY>, C_DAY, {1, U, U, U, U}, FN},
             {CREATE<S_DS, C_HOUR>, C_HOUR, {U, 26, U, U, U}, FN},
             {CREATE<S_DS, C_MINUTE>, C_MINUTE, {U, U, 1563, U, U}, FN},
             {CREATE<S_DS, C_SECOND>, C_SECOND, {U, U, U, 93784, 5}, NONE},
             {CREATE<S_DS, C_DH>, C_DH, {1, 2, U, U, U}, FN},
             {CREATE<S_DS, C_DM>, C_DM, {1, 2, 3, U, U}, FN},
             {CREATE<S_DS, C_DS>, C_DS, {1, 2, 3, 4, 5}, NONE},
             {CREATE<S_DS, C_HM>, C_HM, {U, 26, 3, U, U}, FN},
             {CREATE<S_DS, C_HS>, C_HS, {U, 26, 3, 4, 5}, NONE},
             {CREATE<S_DS, C_MS>, C_MS, {U, U, 1563, 4, 5}, NONE},
         }},
        {{S_HM, {26, 7}, false, 9, 6},
         {
             {CREATE<S_HM, C_DAY>, C_DAY, {1, U, U, U, U}, FP},
             {CREATE<S_HM, C_HOUR>, C_HOUR, {U, 26, U, U, U}, FP},
             {CREATE<S_HM, C_MINUTE>, C_MINUTE, {U, U, 1567, U, U}, NONE},
             {CREATE<S_HM, C_SECOND>, C_SECOND, {U, U, U, 94020, 0}, NONE},
             {CREATE<S_HM, C_DH>, C_DH, {1, 2, U, U, U}, FP},
             {CREATE<S_HM, C_DM>, C_DM, {1, 2, 7, U, U}, NONE},
             {CREATE<S_HM, C_DS>, C_DS, {1, 2, 7, 0, 0}, NONE},
             {CREATE<S_HM, C_HM>, C_HM, {U, 26, 7, U, U}, NONE},
             {CREATE<S_HM, C_HS>, C_HS, {U, 26, 7, 0, 0}, NONE},
             {CREATE<S_HM, C_MS>, C_MS, {U, U, 1567, 0, 0}, NONE},
         }},
        {{S_HS, {25, 1, 2, 75}, false, 9, 2},
         {
             {CREATE<S_HS, C_DAY>, C_DAY, {1, U, U, U, U}, FP},
             {CREATE<S_HS, C_HOUR>, C_HOUR, {U, 25, U, U, U}, FP},
             {CREATE<S_HS, C_MINUTE>, C_MINUTE, {U, U, 1501, U, U}, FP},
             {CREATE<S_HS, C_SECOND>, C_SECOND, {U, U, U, 90062, 75}, NONE},
             {CREATE<S_HS, C_DH>, C_DH, {1, 1, U, U, U}, FP},
             {CREATE<S_HS, C_DM>, C_DM, {1, 1, 1, U, U}, FP},
             {CREATE<S_HS, C_DS>, C_DS, {1, 1, 1, 2, 75}, NONE},
             {CREATE<S_HS, C_HM>, C_HM, {U, 25, 1, U, U}, FP},
             {CREATE<S_HS, C_HS>, C_HS, {U, 25, 1, 2, 75}, NONE},
             {CREATE<S_HS, C_MS>, C_MS, {U, U, 1501, 2, 75}, NONE},
         }},
        {{S_MS, {1441, 30, 1}, true, 9, 1},
         {
             {CREATE<S_MS, C_DAY>, C_DAY, {1, U, U, U, U}, FN},
             {CREATE<S_MS, C_HOUR>, C_HOUR, {U, 24, U, U, U}, FN},
             {CREATE<S_MS, C_MINUTE>, C_MINUTE, {U, U, 1441, U, U}, FN},
             {CREATE<S_MS, C_SECOND>, C_SECOND, {U, U, U, 86490, 1}, NONE},
             {CREATE<S_MS, C_DH>, C_DH, {1, 0, U, U, U}, FN},
             {CREATE<S_MS, C_DM>, C_DM, {1, 0, 1, U, U}, FN},
             {CREATE<S_MS, C_DS>, C_DS, {1, 0, 1, 30, 1}, NONE},
             {CREATE<S_MS, C_HM>, C_HM, {U, 24, 1, U, U}, FN},
             {CREATE<S_MS, C_HS>, C_HS, {U, 24, 1, 30, 1}, NONE},
             {CREATE<S_MS, C_MS>, C_MS, {U, U, 1441, 30, 1}, NONE},
         }},
        {{S_YEAR, {3}, false, 9, 6},
         {
             {CREATE<S_YEAR, C_YEAR>, C_YEAR, {3, U, U, U, U}, NONE},
             {CREATE<S_YEAR, C_MONTH>, C_MONTH, {U, 36, U, U, U}, NONE},
             {CREATE<S_YEAR, C_YM>, C_YM, {3, 0, U, U, U}, NONE},
         }},
        {{S_MONTH, {25}, false, 9, 6},
         {
             {CREATE<S_MONTH, C_YEAR>, C_YEAR, {2, U, U, U, U}, FP},
             {CREATE<S_MONTH, C_MONTH>, C_MONTH, {U, 25, U, U, U}, NONE},
             {CREATE<S_MONTH, C_YM>, C_YM, {2, 1, U, U, U}, NONE},
         }},
        {{S_YM, {2, 5}, true, 9, 6},
         {
             {CREATE<S_YM, C_YEAR>, C_YEAR, {2, U, U, U, U}, FN},
             {CREATE<S_YM, C_MONTH>, C_MONTH, {U, 29, U, U, U}, NONE},
             {CREATE<S_YM, C_YM>, C_YM, {2, 5, U, U, U}, NONE},
         }},
    };

    // Counted while looping and checked at the end, so that a row dropped from the table by
    // mistake is noticed even though the remaining rows still pass.
    size_t pairs = 0;
    for (const CIntervalGroup& group : groups)
    {
        // One holder serves all rows of the group. A converter that changed its source would
        // therefore spoil the rows that come after it.
        SourceValue source = MakeSource(group.Source);
        for (const CIntervalRow& row : group.Rows)
        {
            SCOPED_TRACE(::testing::Message()
                         << "SQL type " << group.Source.SqlType << " into C type " << row.CType);
            ++pairs;
            // A new wrapper for each row keeps a length or data pointer set by one conversion from
            // reaching the next.
            CDataWrapper target(OdbcCType(row.CType));
            // For a C interval target this is the leading precision. Nine digits hold every
            // leading field of the table, the largest being 259200, so no row can end in a field
            // overflow here; LeadingFieldChecks covers those.
            target.Metadata->m_length = 9;

            // The output length is 28 for every target kind, because the whole structure counts
            // even when just one of its fields is filled.
            ExpectConversion(row.Create, source, target,
                             ExpectedCInterval(row.CType, group.Source.IsNegative, row.Fields), 28,
                             row.Result);
        }
    }
    // Ten day-time sources times ten day-time targets make 100, and three year-month sources times
    // three targets make 9. No pair crosses the two families. A new interval kind in the table
    // must change this number too.
    EXPECT_EQ(109u, pairs);
}

// A case with its own target precision, where the check on the leading field decides the outcome.
// A value can be written and still be reported, so Written and Result are stated separately.
struct LeadingFieldRow
{
    const char* Case;
    IntervalValueInput Source;
    Creator Create;
    TDWType CType;
    // Digits the target allows in its leading field; it goes into m_length. Some pairs do not
    // apply it at all: 123 days into DAY(2) expects a clean 123 without a result, whereas 150.25
    // seconds into SECOND(2) expects 150 and an overflow.
    int64_t TargetLeadingPrecision;
    // False means that the leading field does not fit 32 bits and the whole structure stays as it
    // was. 49710 days are 4294944000 seconds, which is still below 4294967296 and is written;
    // 49711 days are 4295030400 and are refused. Exceeding only the precision is milder: 11575
    // days give 1000080000, ten digits against nine, and are written as well as reported.
    bool Written;
    // Left empty in the rows that expect no write, where it is not read.
    int64_t Fields[5];
    ExpectedResult Result;
};

// The leading-precision check of the pairs that have one, and leading fields
// beyond 999999999, which are refused whatever their pair (never written
// reduced modulo 2^32).
TEST_F(SqlToCIntervalStructTest, LeadingFieldChecks)
{
    // clang-format off
    const LeadingFieldRow rows[] = {
        {"SECOND 150.25 into SECOND(2)", {S_SECOND, {150, 25}, false, 3, 2}, CREATE<S_SECOND, C_SECOND>,
         C_SECOND, 2, true, {U, U, U, 150, 25}, FIELD_OVERFLOW_ABOVE},
        {"SECOND 150.25 into SECOND(3)", {S_SECOND, {150, 25}, false, 3, 2}, CREATE<S_SECOND, C_SECOND>,
         C_SECOND, 3, true, {U, U, U, 150, 25}, NO_RESULT},
        {"SECOND -150.25 into SECOND(2)", {S_SECOND, {150, 25}, true, 3, 2}, CREATE<S_SECOND, C_SECOND>,
         C_SECOND, 2, true, {U, U, U, 150, 25}, FIELD_OVERFLOW_BELOW},
        {"SECOND 150.25 into MINUTE TO SECOND keeps the fraction unscaled",
         {S_SECOND, {150, 25}, false, 3, 2}, CREATE<S_SECOND, C_MS>, C_MS, 2, true, {U, U, 2, 30, 25},
         NO_RESULT},
        {"DAY 5 into SECOND(2)", {S_DAY, {5}, false, 2, 6}, CREATE<S_DAY, C_SECOND>, C_SECOND, 2, true,
         {U, U, U, 432000, 0}, FIELD_OVERFLOW_ABOVE},
        {"MINUTE TO SECOND 2:30 into SECOND(3)", {S_MS, {2, 30, 0}, false, 2, 6}, CREATE<S_MS, C_SECOND>,
         C_SECOND, 3, true, {U, U, U, 150, 0}, NO_RESULT},
        {"DAY TO HOUR 123 4 into DAY TO HOUR(2)", {S_DH, {123, 4}, false, 3, 6}, CREATE<S_DH, C_DH>, C_DH, 2,
         true, {123, 4, U, U, U}, FIELD_OVERFLOW_ABOVE},
        {"DAY TO HOUR 123 4 into DAY TO MINUTE(3)", {S_DH, {123, 4}, false, 3, 6}, CREATE<S_DH, C_DM>, C_DM,
         3, true, {123, 4, 0, U, U}, NO_RESULT},
        {"DAY TO HOUR -123 4 into DAY TO SECOND(2)", {S_DH, {123, 4}, true, 3, 6}, CREATE<S_DH, C_DS>, C_DS,
         2, true, {123, 4, 0, 0, 0}, FIELD_OVERFLOW_BELOW},
        {"DAY TO MINUTE 123 days into DAY TO MINUTE(2): no check for the pair",
         {S_DM, {123, 0, 0}, false, 3, 6}, CREATE<S_DM, C_DM>, C_DM, 2, true, {123, 0, 0, U, U}, NO_RESULT},
        {"DAY 123 into DAY(2): no check for the pair", {S_DAY, {123}, false, 3, 6}, CREATE<S_DAY, C_DAY>,
         C_DAY, 2, true, {123, U, U, U, U}, NO_RESULT},
        {"HOUR -30 into DAY TO HOUR", {S_HOUR, {30}, true, 2, 6}, CREATE<S_HOUR, C_DH>, C_DH, 2, true,
         {1, 6, U, U, U}, NO_RESULT},
        {"DAY 11574 into SECOND: 999993600 still fits", {S_DAY, {11574}, false, 5, 6}, CREATE<S_DAY,
         C_SECOND>, C_SECOND, 9, true, {U, U, U, 999993600, 0}, NO_RESULT},
        {"DAY 11575 into SECOND(9): 1000080000 is written and reported", {S_DAY, {11575}, false, 5, 6},
         CREATE<S_DAY, C_SECOND>, C_SECOND, 9, true, {U, U, U, 1000080000, 0}, FIELD_OVERFLOW_ABOVE},
        {"DAY 11575 into SECOND(10)", {S_DAY, {11575}, false, 5, 6}, CREATE<S_DAY, C_SECOND>, C_SECOND, 10,
         true, {U, U, U, 1000080000, 0}, NO_RESULT},
        {"DAY 49710 into SECOND(10): 4294944000 still fits 32 bits", {S_DAY, {49710}, false, 5, 6},
         CREATE<S_DAY, C_SECOND>, C_SECOND, 10, true, {U, U, U, 4294944000, 0}, NO_RESULT},
        {"DAY 49711 into SECOND(10): beyond 32 bits", {S_DAY, {49711}, false, 5, 6}, CREATE<S_DAY,
         C_SECOND>, C_SECOND, 10, false, {}, FIELD_OVERFLOW_ABOVE},
        {"DAY -999999999 into SECOND, beyond 32 bits", {S_DAY, {999999999}, true, 9, 6}, CREATE<S_DAY,
         C_SECOND>, C_SECOND, 9, false, {}, FIELD_OVERFLOW_BELOW},
        {"HOUR 999999999 into MINUTE TO SECOND", {S_HOUR, {999999999}, false, 9, 6}, CREATE<S_HOUR, C_MS>,
         C_MS, 9, false, {}, FIELD_OVERFLOW_ABOVE},
        {"DAY TO SECOND 999999999 days into HOUR TO SECOND", {S_DS, {999999999, 0, 0, 0, 5}, false, 9, 1},
         CREATE<S_DS, C_HS>, C_HS, 9, false, {}, FIELD_OVERFLOW_ABOVE},
        {"YEAR 999999999 into MONTH", {S_YEAR, {999999999}, false, 9, 6}, CREATE<S_YEAR, C_MONTH>, C_MONTH, 9,
         false, {}, FIELD_OVERFLOW_ABOVE},
        {"YEAR TO MONTH -83333333-3 into MONTH: 999999999 fits", {S_YM, {83333333, 3}, true, 9, 6},
         CREATE<S_YM, C_MONTH>, C_MONTH, 9, true, {U, 999999999, U, U, U}, NO_RESULT},
    };
    // clang-format on
    for (const LeadingFieldRow& row : rows)
    {
        SCOPED_TRACE(row.Case);
        SourceValue source = MakeSource(row.Source);
        CDataWrapper target(OdbcCType(row.CType));
        target.Metadata->m_length = row.TargetLeadingPrecision;
        // The buffer is exactly one structure long, and the three outcomes are compared one by one
        // below. RunConversion only performs the conversion and returns the buffer, the output
        // length and the result, so the checks are up to the caller.
        Conversion converted = RunConversion(row.Create, source, target, sizeof(SQL_INTERVAL_STRUCT));
        // A refused value must not leave a half-filled structure, so even the type code and the
        // sign are expected to be untouched in that case.
        const std::vector<unsigned char> expected =
            row.Written ? ExpectedCInterval(row.CType, row.Source.IsNegative, row.Fields)
                        : std::vector<unsigned char>(sizeof(SQL_INTERVAL_STRUCT), UNTOUCHED);
        EXPECT_EQ(expected, converted.Buffer);
        // The length is reported for refused values too, so it cannot be used to tell whether the
        // structure was filled. Only the result tells that.
        EXPECT_EQ(28, converted.OutputLength);
        ExpectResult(row.Result, converted.Result.Get());
    }
}

// Application buffers follow a row or bind offset: nothing needs alignment.
TEST_F(SqlToCIntervalStructTest, WritesAtTheDataOffset)
{
    // 61 minutes split into 1 hour and 1 minute with nothing left over, so the conversion should
    // succeed without a result and the test can concentrate on where the bytes land.
    SourceValue source = MakeSource({S_MINUTE, {61}, false, 2, 6});
    CDataWrapper target(SQL_C_INTERVAL_HOUR_TO_MINUTE);
    AutoPtr<ISqlToCConverter> converter =
        SqlToCConverter<TDW_SQL_INTERVAL_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE>::Create(*source.Metadata,
                                                                                        *target.Metadata);
    // Three spare bytes in front of the structure put it at an address that does not suit its
    // 4-byte fields. A converter that stored through a structure pointer, instead of copying
    // bytes, would depend on an alignment this buffer does not give.
    std::vector<unsigned char> buffer(3 + sizeof(SQL_INTERVAL_STRUCT), UNTOUCHED);
    target.Data = buffer.data();
    // Data stays at the start of the buffer and only the offset moves the write, so a converter
    // that ignored DataOffset would put the type code in bytes 0 to 3 and fail both comparisons
    // below.
    target.DataOffset = 3;
    AutoPtr<ConversionResult> result(converter->Convert(*source.Data, target));
    // A null result is how Convert reports that it has nothing to tell: no cut, no overflow.
    EXPECT_TRUE(result.IsNull());
    const int64_t fields[5] = {U, 1, 1, U, U};
    const std::vector<unsigned char> expected = ExpectedCInterval(C_HM, false, fields);
    // Checked apart from the structure, so that a failure shows whether bytes before the offset
    // were hit or the structure itself is wrong.
    EXPECT_EQ(std::vector<unsigned char>(3, UNTOUCHED),
              std::vector<unsigned char>(buffer.begin(), buffer.begin() + 3));
    EXPECT_EQ(expected, std::vector<unsigned char>(buffer.begin() + 3, buffer.end()));
}

// Text as the application should find it: each character in one code unit
// of the encoding (its byte lowest in the unit), then a zero unit.
std::vector<unsigned char> EncodedText(const char* text, EncodingType encoding)
{
    // Bytes for one code unit. Whatever is not UTF-16 or UTF-32 counts as one byte, which is also
    // what the narrow rows need.
    const size_t unit = (ENC_UTF16_LE == encoding || ENC_UTF16_BE == encoding)   ? 2
                        : (ENC_UTF32_LE == encoding || ENC_UTF32_BE == encoding) ? 4
                                                                                 : 1;
    const bool bigEndian = (ENC_UTF16_BE == encoding) || (ENC_UTF32_BE == encoding);
    std::vector<unsigned char> bytes;
    // Running up to and including the string's length takes in its closing zero, which becomes a
    // full zero unit. "12" in UTF-16LE therefore gives six bytes: 31 00 32 00 00 00.
    for (size_t i = 0; i <= std::strlen(text); ++i)
    {
        for (size_t b = 0; b < unit; ++b)
        {
            // The character's byte goes last in a big-endian unit and first in a little-endian
            // one, with zeros elsewhere: "1" is 00 31 in UTF-16BE and 31 00 00 00 in UTF-32LE.
            // This holds only for ASCII text, which is all that interval text contains.
            const bool low = bigEndian ? (b == unit - 1) : (0 == b);
            bytes.push_back(low ? static_cast<unsigned char>(text[i]) : 0);
        }
    }
    return bytes;
}

// One conversion to text. The same row type serves narrow and wide targets, and Encoding decides
// which of them Check sets up.
struct TextRow
{
    const char* Case;
    Creator Create;
    IntervalValueInput Source;
    // Counted in bytes for wide targets too, and it includes the terminator. Zero and negative
    // lengths are valid inputs; they must lead to a refusal and not to a huge unsigned size.
    int64_t BufferLength;
    // ENC_UNSET for C CHAR; the driver manager's encoding for C WCHAR.
    EncodingType Encoding;
    // Whether the leading field is filled with zeros up to its precision. The sign comes on top of
    // that: -5 with precision 4 is "-0005". A longer number is not shortened, so 12345 with
    // precision 4 keeps its five digits.
    bool Padding;
    // The text the buffer receives before its terminator; null: nothing.
    const char* Written;
    // Bytes without the terminator. A refused text reports its full length. After a cut the two
    // kinds differ: narrow text reports what was kept, 11 for "3 04:05:06.", while wide "12.5" in
    // 8 bytes of UTF-16LE writes "12." and still reports 8, the length of all four characters.
    int64_t OutputLength;
    ExpectedResult Result;
};

// Gives the narrow and the wide table one common routine, so that both are held to the same rules
// about terminators and untouched bytes.
class SqlToCIntervalTextTest : public IntervalConverterFixture
{
protected:
    // Turns a row into settings, a target and an expected buffer, then leaves the comparison to
    // ExpectConversion. The settings are made through classes and not through the target, so they
    // have to be in place before the conversion runs.
    void Check(const TextRow& row)
    {
        SCOPED_TRACE(row.Case);
        // Set in each row, to false as well as to true, so that a padded row does not carry its
        // setting over to the row after it.
        ConversionTextSettings::SetIntervalLeadingFieldPadding(row.Padding);
        const bool wide = (ENC_UNSET != row.Encoding);
        if (wide)
        {
            // Narrow rows leave the driver manager's encoding alone, since ENC_UNSET only marks
            // them as narrow and is not an encoding to install.
            orvel_wstring::SetDriverManagerEncoding(row.Encoding);
        }
        SourceValue source = MakeSource(row.Source);
        CDataWrapper target(wide ? SQL_C_WCHAR : SQL_C_CHAR);
        target.Metadata->m_octetLength = row.BufferLength;
        // Room past the buffer's length, which must stay untouched.
        const size_t bytes = static_cast<size_t>(std::max<int64_t>(row.BufferLength, 0)) + 8;

        // Besides the spare room, this also covers the part of the application's buffer behind the
        // terminator: "5" in a 10-byte buffer may change bytes 0 and 1 and no others.
        std::vector<unsigned char> expected(bytes, UNTOUCHED);
        if (nullptr != row.Written)
        {
            // Narrow text is built as UTF-8, where the digits and separators take one byte each.
            // The terminator is part of the result, so a converter that forgot it would fail here.
            const std::vector<unsigned char> text = EncodedText(row.Written, wide ? row.Encoding : ENC_UTF8);
            // A row's text with its terminator must fit in the buffer length plus 8, or this copy
            // would run past the end of the vector. Keep that in mind when adding rows.
            std::copy(text.begin(), text.end(), expected.begin());
        }
        ExpectConversion(row.Create, source, target, expected, row.OutputLength, row.Result);
    }
};

// The DAY class is also given HOUR, MONTH and YEAR sources in the tables, because a single whole
// number is written the same way for all of them. SECOND has a class of its own, as its text can
// carry a fraction.
constexpr Creator CHAR_L = CREATE<TDW_SQL_INTERVAL_DAY, TDW_C_CHAR>;
constexpr Creator CHAR_YM = CREATE<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_CHAR>;
constexpr Creator CHAR_DH = CREATE<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_CHAR>;
constexpr Creator CHAR_DM = CREATE<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_C_CHAR>;
constexpr Creator CHAR_HM = CREATE<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_C_CHAR>;
constexpr Creator CHAR_DS = CREATE<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_CHAR>;
constexpr Creator CHAR_HS = CREATE<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_C_CHAR>;
constexpr Creator CHAR_MS = CREATE<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_C_CHAR>;
constexpr Creator CHAR_S = CREATE<TDW_SQL_INTERVAL_SECOND, TDW_C_CHAR>;
// The wide counterparts, in the same order. Encoding is not part of the pair, so one converter is
// run with UTF-8, UTF-16 and UTF-32 in turn.
constexpr Creator WCHAR_L = CREATE<TDW_SQL_INTERVAL_DAY, TDW_C_WCHAR>;
constexpr Creator WCHAR_YM = CREATE<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_WCHAR>;
constexpr Creator WCHAR_DH = CREATE<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_WCHAR>;
constexpr Creator WCHAR_DM = CREATE<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_C_WCHAR>;
constexpr Creator WCHAR_HM = CREATE<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_C_WCHAR>;
constexpr Creator WCHAR_DS = CREATE<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_WCHAR>;
constexpr Creator WCHAR_HS = CREATE<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_C_WCHAR>;
constexpr Creator WCHAR_MS = CREATE<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_C_WCHAR>;
constexpr Creator WCHAR_S = CREATE<TDW_SQL_INTERVAL_SECOND, TDW_C_WCHAR>;

// Text and terminator must both fit, and only the fraction may be given up. "3 04:05:06.789" has
// 14 characters: 12 bytes keep 11 of them and end in the point, 11 bytes keep the whole seconds,
// and 10 bytes would cut into the seconds, so nothing is written. Kinds without a fraction are
// written in full or not at all. Fields after the leading one have two digits even without
// padding, as in "7:05".
TEST_F(SqlToCIntervalTextTest, NarrowText)
{
    // Stands for narrow text in the rows, making Check choose a C CHAR target.
    const EncodingType N = ENC_UNSET;
    // clang-format off
    const TextRow rows[] = {
        {"DAY 5", CHAR_L, {S_DAY, {5}, false, 2, 6}, 10, N, false, "5", 1, NO_RESULT},
        {"DAY -5", CHAR_L, {S_DAY, {5}, true, 2, 6}, 10, N, false, "-5", 2, NO_RESULT},
        {"HOUR 12 by the DAY class", CHAR_L, {S_HOUR, {12}, false, 2, 6}, 10, N, false, "12", 2, NO_RESULT},
        {"MONTH 0", CHAR_L, {S_MONTH, {0}, false, 2, 6}, 10, N, false, "0", 1, NO_RESULT},
        {"DAY 123 takes leading precision + 1 digits", CHAR_L, {S_DAY, {123}, false, 2, 6}, 10, N, false,
         "123", 3, NO_RESULT},
        {"DAY 5 padded", CHAR_L, {S_DAY, {5}, false, 4, 6}, 10, N, true, "0005", 4, NO_RESULT},
        {"DAY -5 padded", CHAR_L, {S_DAY, {5}, true, 4, 6}, 10, N, true, "-0005", 5, NO_RESULT},
        {"YEAR 12345 padded to 4 is not cut", CHAR_L, {S_YEAR, {12345}, false, 4, 6}, 10, N, true, "12345", 5,
         NO_RESULT},
        {"DAY 5 into a buffer of its text", CHAR_L, {S_DAY, {5}, false, 2, 6}, 1, N, false, nullptr, 1,
         OUT_OF_RANGE_NO_SIDE},
        {"DAY 5, no room at all", CHAR_L, {S_DAY, {5}, false, 2, 6}, 0, N, false, nullptr, 1,
         OUT_OF_RANGE_NO_SIDE},
        {"DAY 5, negative buffer length", CHAR_L, {S_DAY, {5}, false, 2, 6}, -5, N, false, nullptr, 1,
         OUT_OF_RANGE_NO_SIDE},
        {"DAY TO HOUR -3 04", CHAR_DH, {S_DH, {3, 4}, true, 2, 6}, 10, N, false, "-3 04", 5, NO_RESULT},
        {"DAY TO HOUR -3 04 padded", CHAR_DH, {S_DH, {3, 4}, true, 2, 6}, 10, N, true, "-03 04", 6,
         NO_RESULT},
        {"YEAR TO MONTH -12-03", CHAR_YM, {S_YM, {12, 3}, true, 2, 6}, 10, N, false, "-12-03", 6, NO_RESULT},
        {"YEAR TO MONTH 10-01 into 5 bytes", CHAR_YM, {S_YM, {10, 1}, false, 2, 6}, 5, N, false, nullptr, 5,
         OUT_OF_RANGE_NO_SIDE},
        {"YEAR TO MONTH 10-01 into 6 bytes", CHAR_YM, {S_YM, {10, 1}, false, 2, 6}, 6, N, false, "10-01", 5,
         NO_RESULT},
        {"HOUR TO MINUTE 7:05", CHAR_HM, {S_HM, {7, 5}, false, 2, 6}, 10, N, false, "7:05", 4, NO_RESULT},
        {"DAY TO MINUTE into 9 bytes", CHAR_DM, {S_DM, {1, 2, 3}, false, 2, 6}, 9, N, false, "1 02:03", 7,
         NO_RESULT},
        {"DAY TO MINUTE into 8 bytes", CHAR_DM, {S_DM, {1, 2, 3}, false, 2, 6}, 8, N, false, "1 02:03", 7,
         NO_RESULT},
        {"DAY TO MINUTE into 7 bytes is never cut", CHAR_DM, {S_DM, {1, 2, 3}, false, 2, 6}, 7, N, false,
         nullptr, 7, OUT_OF_RANGE_NO_SIDE},
        {"DAY TO SECOND with 3 fraction digits", CHAR_DS, {S_DS, {3, 4, 5, 6, 789}, false, 2, 3}, 20, N,
         false, "3 04:05:06.789", 14, NO_RESULT},
        {"DAY TO SECOND without fraction digits", CHAR_DS, {S_DS, {3, 4, 5, 6, 0}, false, 2, 0}, 20, N, false,
         "3 04:05:06", 10, NO_RESULT},
        {"DAY TO SECOND fraction zero-filled", CHAR_DS, {S_DS, {0, 0, 0, 1, 5}, false, 2, 3}, 20, N, false,
         "0 00:00:01.005", 14, NO_RESULT},
        {"DAY TO SECOND cut in the fraction", CHAR_DS, {S_DS, {3, 4, 5, 6, 789}, false, 2, 3}, 12, N, false,
         "3 04:05:06.", 11, FRACTION_CUT_POSITIVE},
        {"DAY TO SECOND cut to its whole fields", CHAR_DS, {S_DS, {3, 4, 5, 6, 789}, false, 2, 3}, 11, N,
         false, "3 04:05:06", 10, FRACTION_CUT_POSITIVE},
        {"DAY TO SECOND never cut in its seconds", CHAR_DS, {S_DS, {3, 4, 5, 6, 789}, false, 2, 3}, 10, N,
         false, nullptr, 14, OUT_OF_RANGE_NO_SIDE},
        {"DAY TO SECOND into 3 bytes", CHAR_DS, {S_DS, {3, 4, 5, 6, 789}, false, 2, 3}, 3, N, false, nullptr,
         14, OUT_OF_RANGE_NO_SIDE},
        {"negative DAY TO SECOND cut", CHAR_DS, {S_DS, {3, 4, 5, 6, 789}, true, 2, 3}, 12, N, false,
         "-3 04:05:06", 11, FRACTION_CUT_NEGATIVE},
        {"HOUR TO SECOND with 6 fraction digits", CHAR_HS, {S_HS, {12, 0, 0, 1}, false, 2, 6}, 20, N, false,
         "12:00:00.000001", 15, NO_RESULT},
        {"MINUTE TO SECOND negative", CHAR_MS, {S_MS, {5, 7, 8}, true, 2, 2}, 20, N, false, "-5:07.08", 8,
         NO_RESULT},
        {"SECOND 7 without fraction digits", CHAR_S, {S_SECOND, {7, 0}, false, 2, 0}, 2, N, false, "7", 1,
         NO_RESULT},
        {"SECOND 12.5 keeps its whole seconds", CHAR_S, {S_SECOND, {12, 5}, false, 2, 1}, 3, N, false, "12",
         2, FRACTION_CUT_POSITIVE},
        {"SECOND 12.5 into 2 bytes", CHAR_S, {S_SECOND, {12, 5}, false, 2, 1}, 2, N, false, nullptr, 4,
         OUT_OF_RANGE_NO_SIDE},
    };
    // clang-format on
    for (const TextRow& row : rows)
    {
        Check(row);
    }
}

// The room is counted in whole code units. 7 bytes of UTF-16 are three units, so "12.5" becomes
// "12" and a terminator; 5 bytes are two units, which cannot hold the whole seconds, and the value
// is refused. The cut goes through two stages: for "5.123456789" and 10 bytes, the byte count
// first limits the text to 9 characters, which gives the length 18, and then the five units leave
// room for "5.12".
TEST_F(SqlToCIntervalTextTest, WideText)
{
    // clang-format off
    const TextRow rows[] = {
        {"HOUR 12 UTF-16LE", WCHAR_L, {S_HOUR, {12}, false, 2, 6}, 8, ENC_UTF16_LE, false, "12", 4,
         NO_RESULT},
        {"HOUR 12 UTF-16LE, exact room", WCHAR_L, {S_HOUR, {12}, false, 2, 6}, 6, ENC_UTF16_LE, false, "12",
         4, NO_RESULT},
        {"HOUR 12 UTF-16LE, 5 bytes", WCHAR_L, {S_HOUR, {12}, false, 2, 6}, 5, ENC_UTF16_LE, false, nullptr,
         4, OUT_OF_RANGE_NO_SIDE},
        {"HOUR 12 UTF-16BE", WCHAR_L, {S_HOUR, {12}, false, 2, 6}, 6, ENC_UTF16_BE, false, "12", 4,
         NO_RESULT},
        {"HOUR 12 UTF-32LE", WCHAR_L, {S_HOUR, {12}, false, 2, 6}, 12, ENC_UTF32_LE, false, "12", 8,
         NO_RESULT},
        {"HOUR 12 UTF-32LE, 11 bytes", WCHAR_L, {S_HOUR, {12}, false, 2, 6}, 11, ENC_UTF32_LE, false, nullptr,
         8, OUT_OF_RANGE_NO_SIDE},
        {"HOUR 12 UTF-32BE", WCHAR_L, {S_HOUR, {12}, false, 2, 6}, 12, ENC_UTF32_BE, false, "12", 8,
         NO_RESULT},
        {"HOUR 12 UTF-8", WCHAR_L, {S_HOUR, {12}, false, 2, 6}, 3, ENC_UTF8, false, "12", 2, NO_RESULT},
        {"DAY 5 padded, UTF-16LE", WCHAR_L, {S_DAY, {5}, false, 3, 6}, 10, ENC_UTF16_LE, true, "005", 6,
         NO_RESULT},
        {"YEAR TO MONTH UTF-16LE", WCHAR_YM, {S_YM, {10, 1}, false, 2, 6}, 12, ENC_UTF16_LE, false, "10-01",
         10, NO_RESULT},
        {"YEAR TO MONTH UTF-16LE, 11 bytes", WCHAR_YM, {S_YM, {10, 1}, false, 2, 6}, 11, ENC_UTF16_LE, false,
         nullptr, 10, OUT_OF_RANGE_NO_SIDE},
        {"DAY TO HOUR UTF-16BE", WCHAR_DH, {S_DH, {3, 4}, true, 2, 6}, 12, ENC_UTF16_BE, false, "-3 04", 10,
         NO_RESULT},
        {"DAY TO MINUTE UTF-32LE", WCHAR_DM, {S_DM, {1, 2, 3}, false, 2, 6}, 32, ENC_UTF32_LE, false,
         "1 02:03", 28, NO_RESULT},
        {"HOUR TO MINUTE UTF-8", WCHAR_HM, {S_HM, {7, 5}, false, 2, 6}, 5, ENC_UTF8, false, "7:05", 4,
         NO_RESULT},
        {"SECOND 12.5 UTF-16LE", WCHAR_S, {S_SECOND, {12, 5}, false, 2, 1}, 10, ENC_UTF16_LE, false, "12.5",
         8, NO_RESULT},
        {"SECOND 12.5 UTF-16LE, 8 bytes", WCHAR_S, {S_SECOND, {12, 5}, false, 2, 1}, 8, ENC_UTF16_LE, false,
         "12.", 8, FRACTION_CUT_POSITIVE},
        {"SECOND 12.5 UTF-16LE, 7 bytes: whole units only", WCHAR_S, {S_SECOND, {12, 5}, false, 2, 1}, 7,
         ENC_UTF16_LE, false, "12", 8, FRACTION_CUT_POSITIVE},
        {"SECOND 12.5 UTF-16LE, 6 bytes: the whole seconds fit", WCHAR_S, {S_SECOND, {12, 5}, false, 2, 1}, 6,
         ENC_UTF16_LE, false, "12", 8, FRACTION_CUT_POSITIVE},
        {"SECOND 12.5 UTF-16LE, 5 bytes", WCHAR_S, {S_SECOND, {12, 5}, false, 2, 1}, 5, ENC_UTF16_LE, false,
         nullptr, 8, OUT_OF_RANGE_NO_SIDE},
        // The narrow rules cut the text to 9 characters first; the length
        // follows them.
        {"SECOND 5.123456789 UTF-16LE, 10 bytes", WCHAR_S, {S_SECOND, {5, 123456789}, false, 2, 9}, 10,
         ENC_UTF16_LE, false, "5.12", 18, FRACTION_CUT_POSITIVE},
        {"DAY TO SECOND UTF-32BE", WCHAR_DS, {S_DS, {1, 2, 3, 4, 5}, true, 2, 3}, 64, ENC_UTF32_BE, false,
         "-1 02:03:04.005", 60, NO_RESULT},
        {"DAY TO SECOND UTF-32BE, 50 bytes", WCHAR_DS, {S_DS, {1, 2, 3, 4, 5}, true, 2, 3}, 50, ENC_UTF32_BE,
         false, "-1 02:03:04", 60, FRACTION_CUT_NEGATIVE},
        {"DAY TO SECOND UTF-32BE, 48 bytes", WCHAR_DS, {S_DS, {1, 2, 3, 4, 5}, true, 2, 3}, 48, ENC_UTF32_BE,
         false, "-1 02:03:04", 60, FRACTION_CUT_NEGATIVE},
        {"DAY TO SECOND UTF-32BE, 47 bytes", WCHAR_DS, {S_DS, {1, 2, 3, 4, 5}, true, 2, 3}, 47, ENC_UTF32_BE,
         false, nullptr, 60, OUT_OF_RANGE_NO_SIDE},
        {"DAY TO SECOND UTF-8 cut as narrow text", WCHAR_DS, {S_DS, {3, 4, 5, 6, 789}, false, 2, 3}, 12,
         ENC_UTF8, false, "3 04:05:06.", 11, FRACTION_CUT_POSITIVE},
        {"HOUR TO SECOND UTF-16LE", WCHAR_HS, {S_HS, {12, 0, 0, 1}, false, 2, 6}, 40, ENC_UTF16_LE, false,
         "12:00:00.000001", 30, NO_RESULT},
        {"MINUTE TO SECOND UTF-32LE", WCHAR_MS, {S_MS, {5, 7, 8}, false, 2, 2}, 32, ENC_UTF32_LE, false,
         "5:07.08", 28, NO_RESULT},
    };
    // clang-format on
    for (const TextRow& row : rows)
    {
        Check(row);
    }
}

// Fields that cannot be written in the room their precisions give them
// raise the number formatter's error, leaving no length behind.
TEST_F(SqlToCIntervalTextTest, FieldsWiderThanTheirRoomRaise)
{
    // The leading field has room for its precision plus one character, and a minus sign uses up
    // the extra one. With precision 2, 123 is therefore accepted in NarrowText, while -123 and
    // 1234 are too wide here. A fraction has no such extra place: 1234 does not fit precision 3.
    const struct
    {
        const char* Case;
        Creator Create;
        IntervalValueInput Source;
    } rows[] = {
        {"DAY -123 with leading precision 2", CHAR_L, {S_DAY, {123}, true, 2, 6}},
        {"DAY 1234 with leading precision 2", CHAR_L, {S_DAY, {1234}, false, 2, 6}},
        {"SECOND fraction of 4 digits with precision 3", CHAR_S, {S_SECOND, {1, 1234}, false, 2, 3}},
        {"wide DAY 1234 with leading precision 2", WCHAR_L, {S_DAY, {1234}, false, 2, 6}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        SourceValue source = MakeSource(row.Source);
        CDataWrapper target(SQL_C_CHAR);
        // Forty bytes are ample for each of these texts, so the error can only come from a field's
        // own room and not from a short buffer.
        target.Metadata->m_octetLength = 40;
        // Created outside the EXPECT_THROW below, so that an exception from Create would fail the
        // test and not be mistaken for the expected one from Convert.
        AutoPtr<ISqlToCConverter> converter = row.Create(*source.Metadata, *target.Metadata);
        std::vector<unsigned char> buffer(40, UNTOUCHED);
        target.Data = buffer.data();
        // A marker set beforehand shows whether Convert stored a length before it raised. Without
        // it, a length left over from a failed conversion could not be told from the initial
        // value.
        target.OutputLength = OUTPUT_LENGTH_UNSET;
        EXPECT_THROW(converter->Convert(*source.Data, target), NumberConversionInvalidDataException);
        EXPECT_EQ(OUTPUT_LENGTH_UNSET, target.OutputLength);
        // The formatter's error has to come before anything is copied, so not even a sign or the
        // first digits may show up in the buffer.
        EXPECT_EQ(std::vector<unsigned char>(40, UNTOUCHED), buffer);
    }
}

// One conversion to an integer type. The bytes and the result are stated separately, because a
// value out of range still leaves its low bytes behind.
struct IntegerRow
{
    const char* Case;
    Creator Create;
    IntervalValueInput Source;
    // The ODBC type code itself and not the wrapper's type, so that codes such as SQL_C_SHORT,
    // SQL_C_LONG and SQL_C_TINYINT can be sent through the same class as their signed
    // counterparts.
    int16_t CType;
    // Size of the target integer in bytes. It serves both as the number of bytes expected to
    // change and as the expected output length.
    int64_t Width;
    // The value whose low Width bytes the buffer receives.
    int64_t Stored;
    // The range is judged before the fraction: 300.5 into a signed byte reports the overflow and
    // not the cut. For unsigned targets the sign flag is enough to be below the range, even when
    // the stored number is 0, as with negative zero days and -0.5 seconds.
    ExpectedResult Result;
};

class SqlToCIntervalNumberTest : public IntervalConverterFixture
{};

// These also take MINUTE, HOUR, MONTH and YEAR sources in the table, since each of them is a
// single whole number with a sign.
constexpr Creator DAY_STINYINT = CREATE<S_DAY, TDW_C_STINYINT>;
constexpr Creator DAY_UTINYINT = CREATE<S_DAY, TDW_C_UTINYINT>;
constexpr Creator DAY_SSHORT = CREATE<S_DAY, TDW_C_SSHORT>;
constexpr Creator DAY_USHORT = CREATE<S_DAY, TDW_C_USHORT>;
constexpr Creator DAY_SLONG = CREATE<S_DAY, TDW_C_SLONG>;
constexpr Creator DAY_ULONG = CREATE<S_DAY, TDW_C_ULONG>;
constexpr Creator DAY_SBIGINT = CREATE<S_DAY, TDW_C_SBIGINT>;
constexpr Creator DAY_UBIGINT = CREATE<S_DAY, TDW_C_UBIGINT>;
constexpr Creator SECOND_STINYINT = CREATE<S_SECOND, TDW_C_STINYINT>;
constexpr Creator SECOND_UTINYINT = CREATE<S_SECOND, TDW_C_UTINYINT>;
constexpr Creator SECOND_SSHORT = CREATE<S_SECOND, TDW_C_SSHORT>;
constexpr Creator SECOND_USHORT = CREATE<S_SECOND, TDW_C_USHORT>;
constexpr Creator SECOND_SLONG = CREATE<S_SECOND, TDW_C_SLONG>;
constexpr Creator SECOND_ULONG = CREATE<S_SECOND, TDW_C_ULONG>;
constexpr Creator SECOND_SBIGINT = CREATE<S_SECOND, TDW_C_SBIGINT>;
constexpr Creator SECOND_UBIGINT = CREATE<S_SECOND, TDW_C_UBIGINT>;

// The bytes stay in the buffer when the value is out of the target's range.
TEST_F(SqlToCIntervalNumberTest, Integers)
{
    // clang-format off
    const IntegerRow rows[] = {
        {"DAY 127", DAY_STINYINT, {S_DAY, {127}, false, 3, 6}, SQL_C_STINYINT, 1, 127, NO_RESULT},
        {"DAY -128", DAY_STINYINT, {S_DAY, {128}, true, 3, 6}, SQL_C_STINYINT, 1, -128, NO_RESULT},
        {"DAY 128", DAY_STINYINT, {S_DAY, {128}, false, 3, 6}, SQL_C_STINYINT, 1, 128, OUT_OF_RANGE_ABOVE},
        {"DAY -129", DAY_STINYINT, {S_DAY, {129}, true, 3, 6}, SQL_C_STINYINT, 1, -129, OUT_OF_RANGE_BELOW},
        {"DAY 300 leaves 44", DAY_STINYINT, {S_DAY, {300}, false, 3, 6}, SQL_C_STINYINT, 1, 44,
         OUT_OF_RANGE_ABOVE},
        {"MINUTE 5 into C TINYINT's class", DAY_STINYINT, {S_MINUTE, {5}, false, 2, 6}, SQL_C_TINYINT, 1, 5,
         NO_RESULT},
        {"DAY 255", DAY_UTINYINT, {S_DAY, {255}, false, 3, 6}, SQL_C_UTINYINT, 1, 255, NO_RESULT},
        {"DAY 256", DAY_UTINYINT, {S_DAY, {256}, false, 3, 6}, SQL_C_UTINYINT, 1, 256, OUT_OF_RANGE_ABOVE},
        {"DAY -5 leaves 251", DAY_UTINYINT, {S_DAY, {5}, true, 2, 6}, SQL_C_UTINYINT, 1, 251,
         OUT_OF_RANGE_BELOW},
        {"DAY negative zero", DAY_UTINYINT, {S_DAY, {0}, true, 2, 6}, SQL_C_UTINYINT, 1, 0,
         OUT_OF_RANGE_BELOW},
        {"HOUR 32767", DAY_SSHORT, {S_HOUR, {32767}, false, 5, 6}, SQL_C_SSHORT, 2, 32767, NO_RESULT},
        {"HOUR -32768", DAY_SSHORT, {S_HOUR, {32768}, true, 5, 6}, SQL_C_SHORT, 2, -32768, NO_RESULT},
        {"HOUR 32768", DAY_SSHORT, {S_HOUR, {32768}, false, 5, 6}, SQL_C_SSHORT, 2, 32768,
         OUT_OF_RANGE_ABOVE},
        {"HOUR -32769", DAY_SSHORT, {S_HOUR, {32769}, true, 5, 6}, SQL_C_SSHORT, 2, -32769,
         OUT_OF_RANGE_BELOW},
        {"MONTH 65535", DAY_USHORT, {S_MONTH, {65535}, false, 5, 6}, SQL_C_USHORT, 2, 65535, NO_RESULT},
        {"MONTH 65536", DAY_USHORT, {S_MONTH, {65536}, false, 5, 6}, SQL_C_USHORT, 2, 65536,
         OUT_OF_RANGE_ABOVE},
        {"MONTH -1", DAY_USHORT, {S_MONTH, {1}, true, 5, 6}, SQL_C_USHORT, 2, -1, OUT_OF_RANGE_BELOW},
        {"YEAR 999999999", DAY_SLONG, {S_YEAR, {999999999}, false, 9, 6}, SQL_C_SLONG, 4, 999999999,
         NO_RESULT},
        {"YEAR -999999999", DAY_SLONG, {S_YEAR, {999999999}, true, 9, 6}, SQL_C_LONG, 4, -999999999,
         NO_RESULT},
        {"DAY 999999999", DAY_ULONG, {S_DAY, {999999999}, false, 9, 6}, SQL_C_ULONG, 4, 999999999, NO_RESULT},
        {"DAY -1", DAY_ULONG, {S_DAY, {1}, true, 9, 6}, SQL_C_ULONG, 4, -1, OUT_OF_RANGE_BELOW},
        {"DAY -999999999", DAY_SBIGINT, {S_DAY, {999999999}, true, 9, 6}, SQL_C_SBIGINT, 8, -999999999,
         NO_RESULT},
        {"DAY 999999999", DAY_UBIGINT, {S_DAY, {999999999}, false, 9, 6}, SQL_C_UBIGINT, 8, 999999999,
         NO_RESULT},
        {"DAY -1", DAY_UBIGINT, {S_DAY, {1}, true, 9, 6}, SQL_C_UBIGINT, 8, -1, OUT_OF_RANGE_BELOW},
        {"SECOND 7.25", SECOND_SLONG, {S_SECOND, {7, 25}, false, 2, 2}, SQL_C_SLONG, 4, 7,
         FRACTION_CUT_POSITIVE},
        {"SECOND -7.25", SECOND_SLONG, {S_SECOND, {7, 25}, true, 2, 2}, SQL_C_SLONG, 4, -7,
         FRACTION_CUT_NEGATIVE},
        {"SECOND 7.00", SECOND_SLONG, {S_SECOND, {7, 0}, false, 2, 2}, SQL_C_SLONG, 4, 7, NO_RESULT},
        {"SECOND 300.5: the range wins", SECOND_STINYINT, {S_SECOND, {300, 5}, false, 3, 1}, SQL_C_STINYINT,
         1, 44, OUT_OF_RANGE_ABOVE},
        {"SECOND -0.5", SECOND_UTINYINT, {S_SECOND, {0, 5}, true, 2, 1}, SQL_C_UTINYINT, 1, 0,
         OUT_OF_RANGE_BELOW},
        {"SECOND 200.5", SECOND_UTINYINT, {S_SECOND, {200, 5}, false, 3, 1}, SQL_C_UTINYINT, 1, 200,
         FRACTION_CUT_POSITIVE},
        {"SECOND -40000", SECOND_SSHORT, {S_SECOND, {40000, 0}, true, 5, 1}, SQL_C_SSHORT, 2, -40000,
         OUT_OF_RANGE_BELOW},
        {"SECOND 40000.1", SECOND_USHORT, {S_SECOND, {40000, 1}, false, 5, 1}, SQL_C_USHORT, 2, 40000,
         FRACTION_CUT_POSITIVE},
        {"SECOND -1.5", SECOND_ULONG, {S_SECOND, {1, 5}, true, 2, 1}, SQL_C_ULONG, 4, -1, OUT_OF_RANGE_BELOW},
        {"SECOND -7.25", SECOND_SBIGINT, {S_SECOND, {7, 25}, true, 2, 2}, SQL_C_SBIGINT, 8, -7,
         FRACTION_CUT_NEGATIVE},
        {"SECOND 7.5", SECOND_UBIGINT, {S_SECOND, {7, 5}, false, 2, 1}, SQL_C_UBIGINT, 8, 7,
         FRACTION_CUT_POSITIVE},
    };
    // clang-format on
    for (const IntegerRow& row : rows)
    {
        SCOPED_TRACE(row.Case);
        SourceValue source = MakeSource(row.Source);
        CDataWrapper target(row.CType);
        // Ten bytes leave at least two behind the widest integer, so a converter that stores more
        // than Width bytes is caught for every type.
        std::vector<unsigned char> expected(10, UNTOUCHED);
        // Going through an unsigned 64-bit number gives the two's complement pattern, whose low
        // bytes are what a narrowed value leaves: 300 is 0x12C and leaves 0x2C, or 44, in one
        // byte, and -5 leaves 0xFB, or 251.
        const uint64_t bits = static_cast<uint64_t>(row.Stored);
        // Copying from the front yields the low bytes on a little-endian host only, and the
        // integer rows depend on that.
        std::memcpy(expected.data(), &bits, static_cast<size_t>(row.Width));

        ExpectConversion(row.Create, source, target, expected, row.Width, row.Result);
    }
}

// A C type whose length is below the integer's width gets nothing.
TEST_F(SqlToCIntervalNumberTest, IntegerTargetTooShort)
{
    SourceValue source = MakeSource({S_SECOND, {7, 0}, false, 2, 0});
    CDataWrapper target(SQL_C_SLONG);
    // Makes the target claim two bytes although a C SLONG needs four. The value 7 would fit in two
    // bytes, so a refusal shows that the integer's width counts and not the size of the value.
    target.Metadata->m_fixedOctetLength = 2;
    Conversion converted = RunConversion(SECOND_SLONG, source, target, 10);
    EXPECT_EQ(std::vector<unsigned char>(10, UNTOUCHED), converted.Buffer);
    // The reported length is the one the target claims, not the four bytes that would be needed.
    EXPECT_EQ(2, converted.OutputLength);
    ExpectResult(OUT_OF_RANGE_NO_SIDE, converted.Result.Get());
}

// Builds multipliers that are too large for a 64-bit literal. The exponent must not exceed 38,
// because 10^39 is beyond 128 bits and the unsigned product would wrap without notice; zero or a
// negative exponent gives 1.
unsigned __int128 PowerOfTen(int32_t exponent)
{
    unsigned __int128 power = 1;
    for (int32_t i = 0; i < exponent; ++i)
    {
        power *= 10;
    }
    return power;
}

// One conversion to SQL_NUMERIC_STRUCT. Precision and Scale are what the target asks for, while
// the Stored fields, Sign and Magnitude are what the structure should hold afterwards.
struct NumericRow
{
    const char* Case;
    Creator Create;
    IntervalValueInput Source;
    int16_t Precision;
    int16_t Scale;
    // False when the whole digits do not fit into precision minus scale, or the scaled number
    // exceeds 128 bits. 150.25 into (4, 2) has three whole digits where two are allowed, while
    // 123.45 into (5, 1) passes and loses only its last digit. The remaining expected fields are
    // then unused and set to 0.
    bool Written;
    // Not the same source for both classes: the SECOND rows expect the target's precision back,
    // whereas the DAY rows expect the source's leading precision. MONTH 7 with leading precision 2
    // into precision 38 stores 2.
    uint8_t StoredPrecision;
    int8_t StoredScale;
    // 1 is positive and 0 is negative, the reverse of the sign in the interval structure, where 1
    // means negative.
    uint8_t Sign;
    // The value times ten to the scale, without its sign and cut towards zero. 7.25 is 7250 at
    // scale 3 and 72 at scale 1, where the lost 5 is reported; 7.20 at scale 1 is also 72 but
    // loses only a zero, so there is no result. A negative scale divides: 150 at scale -1 is 15.
    unsigned __int128 Magnitude;
    ExpectedResult Result;
};

constexpr Creator DAY_NUMERIC = CREATE<S_DAY, TDW_C_NUMERIC>;
constexpr Creator SECOND_NUMERIC = CREATE<S_SECOND, TDW_C_NUMERIC>;

TEST_F(SqlToCIntervalNumberTest, Numeric)
{
    // The 18 digits of 999999999.999999999 without the point. Scale 29 adds 20 zeros to its 9
    // decimals and gives almost 10^38, which fits 128 bits; scale 30 needs ten times as much and
    // does not.
    const unsigned __int128 nines = 999999999999999999ull;
    // clang-format off
    const NumericRow rows[] = {
        {"SECOND 7.25 at scale 3", SECOND_NUMERIC, {S_SECOND, {7, 25}, false, 2, 2}, 10, 3, true, 10, 3, 1,
         7250, NO_RESULT},
        {"SECOND 7.25 at scale 1", SECOND_NUMERIC, {S_SECOND, {7, 25}, false, 2, 2}, 10, 1, true, 10, 1, 1,
         72, FRACTION_CUT_POSITIVE},
        {"SECOND -7.25 at scale 1", SECOND_NUMERIC, {S_SECOND, {7, 25}, true, 2, 2}, 10, 1, true, 10, 1, 0,
         72, FRACTION_CUT_NEGATIVE},
        {"SECOND 7.20 at scale 1 cuts only a zero", SECOND_NUMERIC, {S_SECOND, {7, 20}, false, 2, 2}, 10, 1,
         true, 10, 1, 1, 72, NO_RESULT},
        {"SECOND 123.45 into (5, 1)", SECOND_NUMERIC, {S_SECOND, {123, 45}, false, 3, 2}, 5, 1, true, 5, 1, 1,
         1234, FRACTION_CUT_POSITIVE},
        {"SECOND 150.25 into (4, 2)", SECOND_NUMERIC, {S_SECOND, {150, 25}, false, 3, 2}, 4, 2, false, 0, 0,
         0, 0, OUT_OF_RANGE_ABOVE},
        {"SECOND -150.25 into (4, 2)", SECOND_NUMERIC, {S_SECOND, {150, 25}, true, 3, 2}, 4, 2, false, 0, 0,
         0, 0, OUT_OF_RANGE_BELOW},
        {"SECOND 12 into (3, 2)", SECOND_NUMERIC, {S_SECOND, {12, 0}, false, 2, 0}, 3, 2, false, 0, 0, 0, 0,
         OUT_OF_RANGE_ABOVE},
        {"SECOND 0.25 into (2, 2)", SECOND_NUMERIC, {S_SECOND, {0, 25}, false, 2, 2}, 2, 2, true, 2, 2, 1, 25,
         NO_RESULT},
        {"SECOND 5 at scale 25, beyond 64 bits", SECOND_NUMERIC, {S_SECOND, {5, 0}, false, 2, 0}, 38, 25,
         true, 38, 25, 1, 5 * PowerOfTen(25), NO_RESULT},
        {"SECOND 999999999.999999999 at scale 29", SECOND_NUMERIC,
         {S_SECOND, {999999999, 999999999}, false, 9, 9}, 38, 29, true, 38, 29, 1, nines * PowerOfTen(20),
         NO_RESULT},
        {"SECOND 999999999.999999999 at scale 30, beyond 128 bits", SECOND_NUMERIC,
         {S_SECOND, {999999999, 999999999}, false, 9, 9}, 38, 30, false, 0, 0, 0, 0, OUT_OF_RANGE_ABOVE},
        {"SECOND 150 at scale -1", SECOND_NUMERIC, {S_SECOND, {150, 0}, false, 3, 0}, 2, -1, true, 2, -1, 1,
         15, NO_RESULT},
        {"MONTH 7 by the DAY class", DAY_NUMERIC, {S_MONTH, {7}, false, 2, 6}, 38, 0, true, 2, 0, 1, 7,
         NO_RESULT},
        {"MONTH 7 into (2, 2)", DAY_NUMERIC, {S_MONTH, {7}, false, 2, 6}, 2, 2, false, 0, 0, 0, 0,
         OUT_OF_RANGE_ABOVE},
        {"DAY -123", DAY_NUMERIC, {S_DAY, {123}, true, 3, 6}, 38, 0, true, 3, 0, 0, 123, NO_RESULT},
        {"DAY -123 into (2, 0)", DAY_NUMERIC, {S_DAY, {123}, true, 3, 6}, 2, 0, false, 0, 0, 0, 0,
         OUT_OF_RANGE_BELOW},
        {"HOUR 999999999 into (9, 0)", DAY_NUMERIC, {S_HOUR, {999999999}, false, 9, 6}, 9, 0, true, 9, 0, 1,
         999999999, NO_RESULT},
    };
    // clang-format on
    for (const NumericRow& row : rows)
    {
        SCOPED_TRACE(row.Case);
        SourceValue source = MakeSource(row.Source);
        CDataWrapper target(SQL_C_NUMERIC);
        target.Metadata->m_precision = row.Precision;
        target.Metadata->m_scale = row.Scale;
        // Two bytes more than the 19 of the structure, to show a write past its end.
        std::vector<unsigned char> expected(sizeof(SQL_NUMERIC_STRUCT) + 2, UNTOUCHED);
        if (!row.Written)
        {
            // The structure then holds no value (left as it was, or with a
            // zero magnitude); nothing past it is written.
            Conversion converted = RunConversion(row.Create, source, target, expected.size());
            // Two end states are accepted for a refused value, so the bytes cannot be compared
            // with one fixed buffer as ExpectConversion does. Each is tested on its own over the
            // 19 bytes of the structure.
            const bool untouched = std::all_of(converted.Buffer.begin(), converted.Buffer.begin() + 19,
                                               [](unsigned char byte) { return UNTOUCHED == byte; });
            // The magnitude starts at byte 3, behind one byte each for precision, scale and sign.
            // Those three may hold anything when the magnitude is zero.
            const bool zeroMagnitude = std::all_of(converted.Buffer.begin() + 3, converted.Buffer.begin() + 19,
                                                   [](unsigned char byte) { return 0 == byte; });
            EXPECT_TRUE(untouched || zeroMagnitude);
            EXPECT_EQ(UNTOUCHED, converted.Buffer[19]);
            // As with the interval structures, the full size is reported even though the value was
            // refused.
            EXPECT_EQ(19, converted.OutputLength);
            ExpectResult(row.Result, converted.Result.Get());
            continue;
        }
        {
            SQL_NUMERIC_STRUCT numeric = {};
            numeric.precision = row.StoredPrecision;
            numeric.scale = row.StoredScale;
            numeric.sign = row.Sign;
            // The magnitude is stored with its lowest byte first. 7250 is 0x1C52, so val starts
            // with 52 1C and the rest is zero. Shifting makes this independent of the host's byte
            // order.
            for (size_t i = 0; i < SQL_MAX_NUMERIC_LEN; ++i)
            {
                numeric.val[i] = static_cast<unsigned char>(row.Magnitude >> (8 * i));
            }
            std::memcpy(expected.data(), &numeric, sizeof(numeric));
        }
        ExpectConversion(row.Create, source, target, expected, 19, row.Result);
    }
}

// One copy of a record as it stands. Create and SqlType are separate because one class serves
// several types whose records have the same size.
struct BinaryRow
{
    const char* Case;
    Creator Create;
    int16_t SqlType;
    size_t RecordSize;
    int64_t BufferLength;
    bool Copied;
    // The record's size after a copy, even when the buffer is larger: 24 in a buffer of 30. A
    // refusal reports the buffer's length instead, 20 for a 24-byte record in 20 bytes, so the
    // value does not tell how much room is needed.
    int64_t OutputLength;
    ExpectedResult Result;
};

// One class for each record size in the table: 12 bytes here, then 16, 20 and 24. That is why a
// GUID goes through the HOUR TO SECOND class and a DAY TO MINUTE interval through the TIMESTAMP
// class.
constexpr Creator DH_BINARY = CREATE<S_DH, TDW_C_BINARY>;
constexpr Creator TIMESTAMP_BINARY = CREATE<TDW_SQL_TYPE_TIMESTAMP, TDW_C_BINARY>;
constexpr Creator HS_BINARY = CREATE<S_HS, TDW_C_BINARY>;
constexpr Creator DS_BINARY = CREATE<S_DS, TDW_C_BINARY>;

// Each class copies the record of every type it serves, byte for byte.
TEST_F(SqlToCIntervalNumberTest, ValueImages)
{
    // clang-format off
    const BinaryRow rows[] = {
        {"DAY TO SECOND", DS_BINARY, SQL_INTERVAL_DAY_TO_SECOND, 24, 24, true, 24, NO_RESULT},
        {"DAY TO SECOND, larger buffer", DS_BINARY, SQL_INTERVAL_DAY_TO_SECOND, 24, 30, true, 24, NO_RESULT},
        {"DAY TO SECOND, 20 bytes", DS_BINARY, SQL_INTERVAL_DAY_TO_SECOND, 24, 20, false, 20,
         OUT_OF_RANGE_NO_SIDE},
        {"HOUR TO SECOND", HS_BINARY, SQL_INTERVAL_HOUR_TO_SECOND, 20, 20, true, 20, NO_RESULT},
        {"GUID", HS_BINARY, SQL_GUID, 20, 20, true, 20, NO_RESULT},
        {"GUID, 19 bytes", HS_BINARY, SQL_GUID, 20, 19, false, 19, OUT_OF_RANGE_NO_SIDE},
        {"TIMESTAMP", TIMESTAMP_BINARY, SQL_TYPE_TIMESTAMP, 16, 16, true, 16, NO_RESULT},
        {"DAY TO MINUTE", TIMESTAMP_BINARY, SQL_INTERVAL_DAY_TO_MINUTE, 16, 16, true, 16, NO_RESULT},
        {"MINUTE TO SECOND", TIMESTAMP_BINARY, SQL_INTERVAL_MINUTE_TO_SECOND, 16, 16, true, 16, NO_RESULT},
        {"MINUTE TO SECOND, 15 bytes", TIMESTAMP_BINARY, SQL_INTERVAL_MINUTE_TO_SECOND, 16, 15, false, 15,
         OUT_OF_RANGE_NO_SIDE},
        {"DAY TO HOUR", DH_BINARY, SQL_INTERVAL_DAY_TO_HOUR, 12, 12, true, 12, NO_RESULT},
        {"HOUR TO MINUTE", DH_BINARY, SQL_INTERVAL_HOUR_TO_MINUTE, 12, 12, true, 12, NO_RESULT},
        {"SECOND", DH_BINARY, SQL_INTERVAL_SECOND, 12, 12, true, 12, NO_RESULT},
        {"YEAR TO MONTH", DH_BINARY, SQL_INTERVAL_YEAR_TO_MONTH, 12, 12, true, 12, NO_RESULT},
        {"YEAR TO MONTH, no room", DH_BINARY, SQL_INTERVAL_YEAR_TO_MONTH, 12, 0, false, 0,
         OUT_OF_RANGE_NO_SIDE},
    };
    // clang-format on
    for (const BinaryRow& row : rows)
    {
        SCOPED_TRACE(row.Case);
        std::vector<unsigned char> record(row.RecordSize);
        for (size_t i = 0; i < record.size(); ++i)
        {
            // Counting up from 1 gives every byte of the record a different value, so a copy that
            // is shifted, reordered or too short cannot match by chance.
            record[i] = static_cast<unsigned char>(i + 1);
        }
        SourceValue source = MakeSourceOfType(row.SqlType, record.data(), record.size());
        CDataWrapper target(SQL_C_BINARY);
        target.Metadata->m_octetLength = row.BufferLength;
        // Larger than the longest buffer length of the table, 30, so there are bytes behind the
        // permitted area in every row.
        const size_t bytes = 32;
        std::vector<unsigned char> expected(bytes, UNTOUCHED);
        // A record that does not fit is not copied in part. Cut bytes would be useless as a value
        // image, so the expected buffer then stays untouched from its first byte.
        if (row.Copied)
        {
            std::copy(record.begin(), record.end(), expected.begin());
        }
        ExpectConversion(row.Create, source, target, expected, row.OutputLength, row.Result);
    }
}

// A holder shorter than the class's record is never read past its end.
TEST_F(SqlToCIntervalNumberTest, ShortHoldersAreRefused)
{
    // Covers the three ways out of the DAY TO SECOND class family: interval structure, text and
    // raw bytes. Each has to check the holder's size for itself before it reads.
    const struct
    {
        Creator Create;
        int16_t CType;
    } rows[] = {
        {CREATE<S_DS, C_DAY>, SQL_C_INTERVAL_DAY},
        {CREATE<S_DS, TDW_C_CHAR>, SQL_C_CHAR},
        {DS_BINARY, SQL_C_BINARY},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.CType);
        // A DAY value given to converters that expect the 24-byte DAY TO SECOND record. Reading
        // the missing fields would go past the holder's end.
        SourceValue source = MakeSource({S_DAY, {5}, false, 2, 6});
        CDataWrapper target(row.CType);
        // Forty bytes are enough for every target here, so a refusal cannot be put down to a short
        // buffer.
        target.Metadata->m_octetLength = 40;
        Conversion converted = RunConversion(row.Create, source, target, 40);
        EXPECT_EQ(std::vector<unsigned char>(40, UNTOUCHED), converted.Buffer);
        // This has to be an ASSERT, because the next line reads through the result and would
        // dereference null if the conversion had passed.
        ASSERT_FALSE(converted.Result.IsNull());
        // The message key tells this refusal apart from a range or cut result, which would also be
        // non-null.
        EXPECT_EQ(orvel_wstring(u"ConvLogicError"), converted.Result->MessageKey);
    }
}

} // namespace
} // namespace IntervalConvertersTest
} // namespace Support
} // namespace Orvel
