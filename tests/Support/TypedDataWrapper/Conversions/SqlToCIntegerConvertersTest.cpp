/*
 * Runs the converters that turn SQL integer values into C buffers and checks the bytes, the
 * reported length and the posted result of each conversion. Most tests are tables: a row names a
 * converter class, a source type and value, a target type and the expected outcome, and a loop
 * builds a source and a target wrapper from the row and passes them to a shared check. The
 * target's metadata, such as buffer length, encoding, precision or scale, has to be set before
 * that check, because the conversion is judged against it. Rows cluster around limits, so that a
 * value that just fits often sits next to one that just fails. The last test skips the classes and
 * calls the per-width routines directly, with one result collector shared by all its calls.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterFamilies.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCIntegerConverters.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "tests/Support/TypedDataWrapper/Conversions/IntegerConvertersTestSupport.h"

namespace Orvel {
namespace Support {
namespace IntegerConvertersTest {
namespace {

// The interval tests build expected bytes from fixed offsets and read results back through
// CIntervalStruct, so its layout has to match the ODBC structure an application passes. A mismatch
// stops the build here instead of showing up as shifted fields at run time.
static_assert(sizeof(SQL_INTERVAL_STRUCT) == sizeof(CIntervalStruct), "C interval layout");
static_assert(offsetof(SQL_INTERVAL_STRUCT, interval_sign) == offsetof(CIntervalStruct, IntervalSign),
              "C interval layout");
// Month is the second field of the year-month arm of the union, so its offset also pins where the
// union starts and how wide the year before it is.
static_assert(offsetof(SQL_INTERVAL_STRUCT, intval.year_month.month) ==
                  offsetof(CIntervalStruct, Value.YearMonth.Month),
              "C interval layout");
// The fraction is the last field of the day-second arm, so a changed width or order in the day,
// hour, minute or second before it would normally move this offset.
static_assert(offsetof(SQL_INTERVAL_STRUCT, intval.day_second.fraction) ==
                  offsetof(CIntervalStruct, Value.DaySecond.Fraction),
              "C interval layout");
// These are the first and last codes of the ODBC interval enumeration, 1 and 13. The casts make
// both sides plain integers, so constants of different enumeration types are not compared
// directly.
static_assert(static_cast<int>(SQL_IS_MINUTE_TO_SECOND) == C_IS_MINUTE_TO_SECOND &&
                  static_cast<int>(SQL_IS_YEAR) == C_IS_YEAR,
              "interval codes");

// Selects a converter by its template arguments and stores a pointer to its static Create, which
// lets rows for different classes share one table type. The arguments name the class and not
// necessarily the row's own types: one class can serve several pairs, as when the SINTEGER to
// SLONG class also copies a REAL into a FLOAT.
template <TDWType SOURCE, TDWType TARGET>
constexpr SqlToCCreator Creator = &SqlToCConverter<SOURCE, TARGET>::Create;

// Carries a signed value in the unsigned Value field without changing its bits in two's
// complement. Raw(-128) is 0xFFFFFFFFFFFFFF80, so its low byte is 0x80 and its low two bytes,
// little-endian, are 80 FF, which is just what a sign-extended 16-bit target should hold.
constexpr uint64_t Raw(int64_t value)
{
    return static_cast<uint64_t>(value);
}

constexpr uint64_t UINT64_MAXIMUM = std::numeric_limits<uint64_t>::max();
constexpr int64_t INT64_MINIMUM = std::numeric_limits<int64_t>::min();
constexpr int64_t INT64_MAXIMUM = std::numeric_limits<int64_t>::max();

// One value through one class into a buffer of a fixed-size C type.
struct FixedCase
{
    const char* Name;
    // Chosen separately from SqlType and CType below, which describe the data handed to the class.
    // A new row has to keep the three compatible, since nothing in the table derives one from
    // another.
    SqlToCCreator Create;
    int16_t SqlType;
    // Needed beside SqlType because ODBC uses one SQL type code for both signednesses: SQL_TINYINT
    // with true holds 200, with false it holds -5.
    bool IsUnsigned;
    // The source's bits, widened to 64. Negative numbers go through Raw, and REAL or DOUBLE rows
    // store the bit pattern of the floating-point value, not a converted integer.
    uint64_t Value;
    int16_t CType;
    std::vector<uint8_t> Expected; // empty: nothing written
    // The size of the C type even when the value is refused: -1 into UTINYINT writes no byte but
    // still reports length 1.
    int64_t OutputLength;
    ExpectedResult Result;
};

// Builds a new source and target for each row, so metadata from one row cannot affect the next.
// The expected length and result are passed twice because a fixed-size target has to report the
// same with and without a buffer.
void RunFixedCases(const std::vector<FixedCase>& cases)
{
    for (const FixedCase& c : cases)
    {
        Source source(c.SqlType, c.IsUnsigned, c.Value);
        CDataWrapper target(c.CType);
        // Without a buffer: the same checks, results and length, nothing written.
        ExpectConversion(c.Create, source, target, c.Expected, c.OutputLength, c.Result, c.OutputLength,
                         c.Result, c.Name);
    }
}

// The limits of every width and signedness, on both sides of each.
TEST(SqlToCIntegerConvertersTest, IntegerTargetsWriteInRangeValuesAndRefuseOthers)
{
    // clang-format off
    const std::vector<FixedCase> cases = {
        {"STINYINT -128 to SSHORT", Creator<TDW_SQL_STINYINT, TDW_C_SSHORT>, SQL_TINYINT, false, Raw(-128),
         SQL_C_SSHORT, LittleEndian(Raw(-128), 2), 2, CLEAN},
        {"STINYINT -1 to SBIGINT", Creator<TDW_SQL_STINYINT, TDW_C_SBIGINT>, SQL_TINYINT, false, Raw(-1),
         SQL_C_SBIGINT, LittleEndian(UINT64_MAXIMUM, 8), 8, CLEAN},
        {"STINYINT 127 to USHORT", Creator<TDW_SQL_STINYINT, TDW_C_USHORT>, SQL_TINYINT, false, 127,
         SQL_C_USHORT, {0x7F, 0x00}, 2, CLEAN},
        {"STINYINT -1 to UTINYINT", Creator<TDW_SQL_STINYINT, TDW_C_UTINYINT>, SQL_TINYINT, false, Raw(-1),
         SQL_C_UTINYINT, {}, 1, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"STINYINT -128 to UBIGINT", Creator<TDW_SQL_STINYINT, TDW_C_UBIGINT>, SQL_TINYINT, false, Raw(-128),
         SQL_C_UBIGINT, {}, 8, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"UTINYINT 127 to STINYINT", Creator<TDW_SQL_UTINYINT, TDW_C_STINYINT>, SQL_TINYINT, true, 127,
         SQL_C_STINYINT, {0x7F}, 1, CLEAN},
        {"UTINYINT 200 to STINYINT", Creator<TDW_SQL_UTINYINT, TDW_C_STINYINT>, SQL_TINYINT, true, 200,
         SQL_C_STINYINT, {}, 1, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"UTINYINT 255 to USHORT", Creator<TDW_SQL_UTINYINT, TDW_C_SSHORT>, SQL_TINYINT, true, 255,
         SQL_C_USHORT, {0xFF, 0x00}, 2, CLEAN},
        {"SSMALLINT -128 to STINYINT", Creator<TDW_SQL_SSMALLINT, TDW_C_STINYINT>, SQL_SMALLINT, false,
         Raw(-128), SQL_C_STINYINT, {0x80}, 1, CLEAN},
        {"SSMALLINT -129 to STINYINT", Creator<TDW_SQL_SSMALLINT, TDW_C_STINYINT>, SQL_SMALLINT, false,
         Raw(-129), SQL_C_STINYINT, {}, 1, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"SSMALLINT 128 to TINYINT", Creator<TDW_SQL_SSMALLINT, TDW_C_STINYINT>, SQL_SMALLINT, false, 128,
         SQL_C_TINYINT, {}, 1, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"SSMALLINT 255 to UTINYINT", Creator<TDW_SQL_SSMALLINT, TDW_C_UTINYINT>, SQL_SMALLINT, false, 255,
         SQL_C_UTINYINT, {0xFF}, 1, CLEAN},
        {"SSMALLINT 256 to UTINYINT", Creator<TDW_SQL_SSMALLINT, TDW_C_UTINYINT>, SQL_SMALLINT, false, 256,
         SQL_C_UTINYINT, {}, 1, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"SSMALLINT -32768 to SLONG", Creator<TDW_SQL_SSMALLINT, TDW_C_SLONG>, SQL_SMALLINT, false,
         Raw(-32768), SQL_C_SLONG, LittleEndian(Raw(-32768), 4), 4, CLEAN},
        {"SSMALLINT -1 to ULONG", Creator<TDW_SQL_SSMALLINT, TDW_C_ULONG>, SQL_SMALLINT, false, Raw(-1),
         SQL_C_ULONG, {}, 4, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"USMALLINT 32767 to SSHORT", Creator<TDW_SQL_USMALLINT, TDW_C_SSHORT>, SQL_SMALLINT, true, 32767,
         SQL_C_SSHORT, {0xFF, 0x7F}, 2, CLEAN},
        {"USMALLINT 32768 to SHORT", Creator<TDW_SQL_USMALLINT, TDW_C_SSHORT>, SQL_SMALLINT, true, 32768,
         SQL_C_SHORT, {}, 2, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"USMALLINT 65535 to ULONG", Creator<TDW_SQL_USMALLINT, TDW_C_SLONG>, SQL_SMALLINT, true, 65535,
         SQL_C_ULONG, {0xFF, 0xFF, 0x00, 0x00}, 4, CLEAN},
        {"SINTEGER 65535 to USHORT", Creator<TDW_SQL_SINTEGER, TDW_C_USHORT>, SQL_INTEGER, false, 65535,
         SQL_C_USHORT, {0xFF, 0xFF}, 2, CLEAN},
        {"SINTEGER 65536 to USHORT", Creator<TDW_SQL_SINTEGER, TDW_C_USHORT>, SQL_INTEGER, false, 65536,
         SQL_C_USHORT, {}, 2, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"SINTEGER -32769 to SSHORT", Creator<TDW_SQL_SINTEGER, TDW_C_SSHORT>, SQL_INTEGER, false,
         Raw(-32769), SQL_C_SSHORT, {}, 2, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"SINTEGER -1 to ULONG", Creator<TDW_SQL_SINTEGER, TDW_C_ULONG>, SQL_INTEGER, false, Raw(-1),
         SQL_C_ULONG, {}, 4, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"SINTEGER -1 to UBIGINT", Creator<TDW_SQL_SINTEGER, TDW_C_UBIGINT>, SQL_INTEGER, false, Raw(-1),
         SQL_C_UBIGINT, {}, 8, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"SINTEGER -2147483648 to SBIGINT", Creator<TDW_SQL_SINTEGER, TDW_C_SBIGINT>, SQL_INTEGER, false,
         Raw(-2147483648LL), SQL_C_SBIGINT, LittleEndian(Raw(-2147483648LL), 8), 8, CLEAN},
        {"UINTEGER 2147483647 to SLONG", Creator<TDW_SQL_UINTEGER, TDW_C_SLONG>, SQL_INTEGER, true,
         2147483647, SQL_C_SLONG, {0xFF, 0xFF, 0xFF, 0x7F}, 4, CLEAN},
        {"UINTEGER 4294967295 to LONG", Creator<TDW_SQL_UINTEGER, TDW_C_SLONG>, SQL_INTEGER, true,
         4294967295u, SQL_C_LONG, {}, 4, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"UINTEGER 4294967295 to UBIGINT", Creator<TDW_SQL_UINTEGER, TDW_C_SBIGINT>, SQL_INTEGER, true,
         4294967295u, SQL_C_UBIGINT, LittleEndian(4294967295u, 8), 8, CLEAN},
        {"SBIGINT 2147483647 to SLONG", Creator<TDW_SQL_SBIGINT, TDW_C_SLONG>, SQL_BIGINT, false, 2147483647,
         SQL_C_SLONG, {0xFF, 0xFF, 0xFF, 0x7F}, 4, CLEAN},
        {"SBIGINT 2147483648 to SLONG", Creator<TDW_SQL_SBIGINT, TDW_C_SLONG>, SQL_BIGINT, false, 2147483648u,
         SQL_C_SLONG, {}, 4, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"SBIGINT -2147483648 to SLONG", Creator<TDW_SQL_SBIGINT, TDW_C_SLONG>, SQL_BIGINT, false,
         Raw(-2147483648LL), SQL_C_SLONG, {0x00, 0x00, 0x00, 0x80}, 4, CLEAN},
        {"SBIGINT -2147483649 to SLONG", Creator<TDW_SQL_SBIGINT, TDW_C_SLONG>, SQL_BIGINT, false,
         Raw(-2147483649LL), SQL_C_SLONG, {}, 4, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"SBIGINT 4294967295 to ULONG", Creator<TDW_SQL_SBIGINT, TDW_C_ULONG>, SQL_BIGINT, false, 4294967295u,
         SQL_C_ULONG, {0xFF, 0xFF, 0xFF, 0xFF}, 4, CLEAN},
        {"SBIGINT 4294967296 to ULONG", Creator<TDW_SQL_SBIGINT, TDW_C_ULONG>, SQL_BIGINT, false, 4294967296u,
         SQL_C_ULONG, {}, 4, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"SBIGINT max to UBIGINT", Creator<TDW_SQL_SBIGINT, TDW_C_UBIGINT>, SQL_BIGINT, false,
         Raw(INT64_MAXIMUM), SQL_C_UBIGINT, LittleEndian(Raw(INT64_MAXIMUM), 8), 8, CLEAN},
        {"SBIGINT min to UBIGINT", Creator<TDW_SQL_SBIGINT, TDW_C_UBIGINT>, SQL_BIGINT, false,
         Raw(INT64_MINIMUM), SQL_C_UBIGINT, {}, 8, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"SBIGINT min to STINYINT", Creator<TDW_SQL_SBIGINT, TDW_C_STINYINT>, SQL_BIGINT, false,
         Raw(INT64_MINIMUM), SQL_C_STINYINT, {}, 1, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"UBIGINT 2^63 - 1 to SBIGINT", Creator<TDW_SQL_UBIGINT, TDW_C_SBIGINT>, SQL_BIGINT, true,
         Raw(INT64_MAXIMUM), SQL_C_SBIGINT, LittleEndian(Raw(INT64_MAXIMUM), 8), 8, CLEAN},
        {"UBIGINT 2^63 to SBIGINT", Creator<TDW_SQL_UBIGINT, TDW_C_SBIGINT>, SQL_BIGINT, true,
         9223372036854775808u, SQL_C_SBIGINT, {}, 8, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"UBIGINT max to ULONG", Creator<TDW_SQL_UBIGINT, TDW_C_ULONG>, SQL_BIGINT, true, UINT64_MAXIMUM,
         SQL_C_ULONG, {}, 4, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"UBIGINT 255 to UTINYINT", Creator<TDW_SQL_UBIGINT, TDW_C_UTINYINT>, SQL_BIGINT, true, 255,
         SQL_C_UTINYINT, {0xFF}, 1, CLEAN},
    };
    // clang-format on
    RunFixedCases(cases);
}

// The byte copies, also for the BIT, REAL, FLOAT and DOUBLE cells they serve.
TEST(SqlToCIntegerConvertersTest, CopyClassesCopyTheRecord)
{
    // clang-format off
    const std::vector<FixedCase> cases = {
        {"BIT 1 to BIT", Creator<TDW_SQL_BIT, TDW_C_BIT>, SQL_BIT, false, 1, SQL_C_BIT, {0x01}, 1, CLEAN},
        {"UTINYINT 200 to TINYINT keeps the byte", Creator<TDW_SQL_BIT, TDW_C_BIT>, SQL_TINYINT, true, 200,
         SQL_C_TINYINT, {0xC8}, 1, CLEAN},
        {"STINYINT -5 to TINYINT", Creator<TDW_SQL_STINYINT, TDW_C_TINYINT>, SQL_TINYINT, false, Raw(-5),
         SQL_C_TINYINT, {0xFB}, 1, CLEAN},
        {"SSMALLINT -2 to SSHORT", Creator<TDW_SQL_SSMALLINT, TDW_C_SSHORT>, SQL_SMALLINT, false, Raw(-2),
         SQL_C_SSHORT, {0xFE, 0xFF}, 2, CLEAN},
        {"UINTEGER max to ULONG", Creator<TDW_SQL_SINTEGER, TDW_C_SLONG>, SQL_INTEGER, true, 4294967295u,
         SQL_C_ULONG, {0xFF, 0xFF, 0xFF, 0xFF}, 4, CLEAN},
        {"REAL 1.5 to FLOAT", Creator<TDW_SQL_SINTEGER, TDW_C_SLONG>, SQL_REAL, false, FloatBits(1.5f),
         SQL_C_FLOAT, LittleEndian(FloatBits(1.5f), 4), 4, CLEAN},
        {"UBIGINT max to UBIGINT", Creator<TDW_SQL_SBIGINT, TDW_C_SBIGINT>, SQL_BIGINT, true, UINT64_MAXIMUM,
         SQL_C_UBIGINT, LittleEndian(UINT64_MAXIMUM, 8), 8, CLEAN},
        {"DOUBLE -0.25 to DOUBLE", Creator<TDW_SQL_SBIGINT, TDW_C_SBIGINT>, SQL_DOUBLE, false,
         DoubleBits(-0.25), SQL_C_DOUBLE, LittleEndian(DoubleBits(-0.25), 8), 8, CLEAN},
    };
    // clang-format on
    RunFixedCases(cases);
}

// BIT takes only 0 and 1, and other values are refused with the side they fall on: 2 is above the
// maximum, -1 below the minimum. FLOAT and DOUBLE accept every integer here and round without
// posting a result. For example, 16777217 is 2^24 + 1, halfway between the floats 16777216 and
// 16777218, and the tie goes to the even one, 16777216.
TEST(SqlToCIntegerConvertersTest, BitFloatAndDoubleTargets)
{
    // clang-format off
    const std::vector<FixedCase> cases = {
        {"SSMALLINT 1 to BIT", Creator<TDW_SQL_SSMALLINT, TDW_C_BIT>, SQL_SMALLINT, false, 1, SQL_C_BIT,
         {0x01}, 1, CLEAN},
        {"SSMALLINT 0 to BIT", Creator<TDW_SQL_SSMALLINT, TDW_C_BIT>, SQL_SMALLINT, false, 0, SQL_C_BIT,
         {0x00}, 1, CLEAN},
        {"SSMALLINT 2 to BIT", Creator<TDW_SQL_SSMALLINT, TDW_C_BIT>, SQL_SMALLINT, false, 2, SQL_C_BIT, {},
         1, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"SSMALLINT -1 to BIT", Creator<TDW_SQL_SSMALLINT, TDW_C_BIT>, SQL_SMALLINT, false, Raw(-1),
         SQL_C_BIT, {}, 1, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"SBIGINT min to BIT", Creator<TDW_SQL_SBIGINT, TDW_C_BIT>, SQL_BIGINT, false, Raw(INT64_MINIMUM),
         SQL_C_BIT, {}, 1, OutOfRange(CONV_OVERFLOW_BELOW_MINIMUM)},
        {"UBIGINT max to BIT", Creator<TDW_SQL_UBIGINT, TDW_C_BIT>, SQL_BIGINT, true, UINT64_MAXIMUM,
         SQL_C_BIT, {}, 1, OutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM)},
        {"UTINYINT 1 to BIT", Creator<TDW_SQL_UTINYINT, TDW_C_BIT>, SQL_TINYINT, true, 1, SQL_C_BIT, {0x01},
         1, CLEAN},
        {"UBIGINT max to DOUBLE", Creator<TDW_SQL_UBIGINT, TDW_C_DOUBLE>, SQL_BIGINT, true, UINT64_MAXIMUM,
         SQL_C_DOUBLE, LittleEndian(DoubleBits(18446744073709551616.0), 8), 8, CLEAN},
        {"SBIGINT min to DOUBLE", Creator<TDW_SQL_SBIGINT, TDW_C_DOUBLE>, SQL_BIGINT, false,
         Raw(INT64_MINIMUM), SQL_C_DOUBLE, LittleEndian(DoubleBits(-9223372036854775808.0), 8), 8, CLEAN},
        {"SINTEGER 16777217 to FLOAT rounds", Creator<TDW_SQL_SINTEGER, TDW_C_FLOAT>, SQL_INTEGER, false,
         16777217, SQL_C_FLOAT, LittleEndian(FloatBits(16777216.0f), 4), 4, CLEAN},
        {"STINYINT -5 to FLOAT", Creator<TDW_SQL_STINYINT, TDW_C_FLOAT>, SQL_TINYINT, false, Raw(-5),
         SQL_C_FLOAT, LittleEndian(FloatBits(-5.0f), 4), 4, CLEAN},
        {"UINTEGER max to DOUBLE", Creator<TDW_SQL_UINTEGER, TDW_C_DOUBLE>, SQL_INTEGER, true, 4294967295u,
         SQL_C_DOUBLE, LittleEndian(DoubleBits(4294967295.0), 8), 8, CLEAN},
        // 2^64 - 2^39 - 1 lies below the midpoint of its two floats: rounds down, not up.
        {"UBIGINT to FLOAT rounds to nearest", Creator<TDW_SQL_UBIGINT, TDW_C_FLOAT>, SQL_BIGINT, true,
         18446743523953737727u, SQL_C_FLOAT, LittleEndian(FloatBits(18446742974197923840.0f), 4), 4, CLEAN},
    };
    // clang-format on
    RunFixedCases(cases);
}

// A value through one class into a buffer whose length the application declares.
struct VariableCase
{
    const char* Name;
    // As in the fixed-size table, the class may be named after another source type of the same
    // width: the binary rows use the SBIGINT class for a DOUBLE.
    SqlToCCreator Create;
    int16_t SqlType;
    bool IsUnsigned;
    uint64_t Value;
    // In bytes, not characters, and for text it has to cover the terminator too. Zero and negative
    // values are valid test input and stand for a buffer with no room.
    int64_t BufferLength;
    // For text this includes the terminator, so the row for 0 needs a 2-byte buffer. It is empty
    // when the conversion is refused, because these targets write the whole value or nothing.
    std::vector<uint8_t> Expected;
    // Never counts the terminator. On a refusal the value depends on the target: the CHAR and
    // BINARY rows expect the declared buffer length, with negatives raised to 0, while the WCHAR
    // rows expect the length of the full text.
    int64_t OutputLength;
    ExpectedResult Result;
    // With no buffer: the output length and result (text targets post nothing).
    int64_t UnbufferedLength;
    // Differs from Result only where a text buffer is too short. Binary rows repeat the refusal,
    // because there the declared length is checked even without a buffer: a DOUBLE against 7 bytes
    // fails both ways.
    ExpectedResult UnbufferedResult;
};

// All rows of a call share one C type and one encoding, which is why the wide-character test,
// whose encoding changes from row to row, calls this with one row at a time.
void RunVariableCases(int16_t cType, EncodingType encoding, const std::vector<VariableCase>& cases)
{
    for (const VariableCase& c : cases)
    {
        Source source(c.SqlType, c.IsUnsigned, c.Value);
        CDataWrapper target(cType);
        // The declared length reaches the converter only through this field, so it has to be set
        // before the conversion runs. It is set for the run without a buffer too, where the binary
        // target still compares against it.
        target.Metadata->m_octetLength = c.BufferLength;
        // ENC_UNSET leaves the encoding that the wrapper set up for itself. The CHAR and BINARY
        // tests pass it, since their rows do not choose an encoding.
        if (ENC_UNSET != encoding)
        {
            target.Metadata->m_encoding = encoding;
        }
        ExpectConversion(c.Create, source, target, c.Expected, c.OutputLength, c.Result, c.UnbufferedLength,
                         c.UnbufferedResult, c.Name);
    }
}

// The buffer has to hold the sign, the digits and one terminator byte, and there is no truncated
// output. The smallest SBIGINT has 20 characters, so 21 bytes succeed, while 20 bytes are refused
// with nothing written. Without a buffer the same row posts no result and reports 20, so a caller
// can learn the length first.
TEST(SqlToCIntegerConvertersTest, CharTargetsWriteDecimalTextOrNothing)
{
    // A short buffer says nothing about which side of a range the value lies on, so the refusal
    // carries the unspecified code and not the above-maximum or below-minimum one.
    const ExpectedResult tooShort = OutOfRange(CONV_INFO_UNSPECIFIED);
    // clang-format off
    const std::vector<VariableCase> cases = {
        {"SBIGINT min, 21 bytes", Creator<TDW_SQL_SBIGINT, TDW_C_CHAR>, SQL_BIGINT, false, Raw(INT64_MINIMUM),
         21, Text("-9223372036854775808"), 20, CLEAN, 20, CLEAN},
        {"SBIGINT min, 20 bytes", Creator<TDW_SQL_SBIGINT, TDW_C_CHAR>, SQL_BIGINT, false, Raw(INT64_MINIMUM),
         20, {}, 20, tooShort, 20, CLEAN},
        {"SBIGINT max", Creator<TDW_SQL_SBIGINT, TDW_C_CHAR>, SQL_BIGINT, false, Raw(INT64_MAXIMUM), 40,
         Text("9223372036854775807"), 19, CLEAN, 19, CLEAN},
        {"UBIGINT max", Creator<TDW_SQL_UBIGINT, TDW_C_CHAR>, SQL_BIGINT, true, UINT64_MAXIMUM, 21,
         Text("18446744073709551615"), 20, CLEAN, 20, CLEAN},
        {"SINTEGER min, 12 bytes", Creator<TDW_SQL_SINTEGER, TDW_C_CHAR>, SQL_INTEGER, false,
         Raw(-2147483648LL), 12, Text("-2147483648"), 11, CLEAN, 11, CLEAN},
        {"SINTEGER min, 11 bytes", Creator<TDW_SQL_SINTEGER, TDW_C_CHAR>, SQL_INTEGER, false,
         Raw(-2147483648LL), 11, {}, 11, tooShort, 11, CLEAN},
        {"SINTEGER 123, 3 bytes", Creator<TDW_SQL_SINTEGER, TDW_C_CHAR>, SQL_INTEGER, false, 123, 3, {}, 3,
         tooShort, 3, CLEAN},
        {"SINTEGER 0", Creator<TDW_SQL_SINTEGER, TDW_C_CHAR>, SQL_INTEGER, false, 0, 2, Text("0"), 1, CLEAN,
         1, CLEAN},
        {"SINTEGER 0, 1 byte", Creator<TDW_SQL_SINTEGER, TDW_C_CHAR>, SQL_INTEGER, false, 0, 1, {}, 1,
         tooShort, 1, CLEAN},
        {"SINTEGER 0, 0 bytes", Creator<TDW_SQL_SINTEGER, TDW_C_CHAR>, SQL_INTEGER, false, 0, 0, {}, 0,
         tooShort, 1, CLEAN},
        {"SINTEGER 7, negative length", Creator<TDW_SQL_SINTEGER, TDW_C_CHAR>, SQL_INTEGER, false, 7, -40, {},
         0, tooShort, 1, CLEAN},
        {"UINTEGER max", Creator<TDW_SQL_UINTEGER, TDW_C_CHAR>, SQL_INTEGER, true, 4294967295u, 11,
         Text("4294967295"), 10, CLEAN, 10, CLEAN},
        {"SSMALLINT min", Creator<TDW_SQL_SSMALLINT, TDW_C_CHAR>, SQL_SMALLINT, false, Raw(-32768), 7,
         Text("-32768"), 6, CLEAN, 6, CLEAN},
        {"USMALLINT max", Creator<TDW_SQL_USMALLINT, TDW_C_CHAR>, SQL_SMALLINT, true, 65535, 6, Text("65535"),
         5, CLEAN, 5, CLEAN},
        {"STINYINT min", Creator<TDW_SQL_STINYINT, TDW_C_CHAR>, SQL_TINYINT, false, Raw(-128), 5,
         Text("-128"), 4, CLEAN, 4, CLEAN},
        {"UTINYINT max", Creator<TDW_SQL_UTINYINT, TDW_C_CHAR>, SQL_TINYINT, true, 255, 4, Text("255"), 3,
         CLEAN, 3, CLEAN},
    };
    // clang-format on
    RunVariableCases(SQL_C_CHAR, ENC_UNSET, cases);
}

// Adds an encoding to a variable-length row, because the size of a code unit, and so the bytes,
// the length and the space for the terminator, depends on it.
struct WideCase
{
    // Only the encoding's label. The loop joins it with the row's own name, since names such as
    // "SINTEGER -5" alone would not tell which encoding failed.
    const char* Name;
    EncodingType Encoding;
    VariableCase Case;
};

// The terminator is one whole code unit: 2 bytes in UTF-16, 4 in UTF-32 and 1 in the byte
// encodings. So -5 in UTF-16 needs 2 x 2 + 2 = 6 bytes and is refused at 5, although its 4 bytes
// of text would fit. Byte order shows in where the zeros go: the digit 4 is 34 00 in little-endian
// UTF-16 and 00 34 in big-endian.
TEST(SqlToCIntegerConvertersTest, WCharTargetsWriteCodeUnitsOfTheEncoding)
{
    const ExpectedResult tooShort = OutOfRange(CONV_INFO_UNSPECIFIED);
    // Shared by the rows that vary the encoding or the buffer length while the source type stays
    // SINTEGER.
    const SqlToCCreator int32Creator = Creator<TDW_SQL_SINTEGER, TDW_C_WCHAR>;
    // clang-format off
    const std::vector<WideCase> cases = {
        {"UTF-16LE", ENC_UTF16_LE, {"SINTEGER -5, 6 bytes", int32Creator, SQL_INTEGER, false, Raw(-5), 6,
         {0x2D, 0, 0x35, 0, 0, 0}, 4, CLEAN, 4, CLEAN}},
        {"UTF-16LE", ENC_UTF16_LE, {"SINTEGER -5, 5 bytes", int32Creator, SQL_INTEGER, false, Raw(-5), 5, {},
         4, tooShort, 4, CLEAN}},
        {"UTF-16LE", ENC_UTF16_LE, {"SINTEGER -5, negative length", int32Creator, SQL_INTEGER, false, Raw(-5),
         -6, {}, 4, tooShort, 4, CLEAN}},
        {"UTF-16BE", ENC_UTF16_BE, {"SINTEGER 42", int32Creator, SQL_INTEGER, false, 42, 6, {0, 0x34, 0, 0x32,
         0, 0}, 4, CLEAN, 4, CLEAN}},
        {"UTF-32BE", ENC_UTF32_BE, {"SINTEGER 7", int32Creator, SQL_INTEGER, false, 7, 8, {0, 0, 0, 0x37, 0,
         0, 0, 0}, 4, CLEAN, 4, CLEAN}},
        {"UTF-32LE", ENC_UTF32_LE, {"SINTEGER 7, 7 bytes", int32Creator, SQL_INTEGER, false, 7, 7, {}, 4,
         tooShort, 4, CLEAN}},
        {"UTF-8", ENC_UTF8, {"SINTEGER -5", int32Creator, SQL_INTEGER, false, Raw(-5), 3, Text("-5"), 2,
         CLEAN, 2, CLEAN}},
        {"latin1", 5, {"SINTEGER 10", int32Creator, SQL_INTEGER, false, 10, 3, Text("10"), 2, CLEAN, 2,
         CLEAN}},
        {"UTF-16LE", ENC_UTF16_LE, {"UTINYINT 255, 8 bytes", Creator<TDW_SQL_UTINYINT, TDW_C_WCHAR>,
         SQL_TINYINT, true, 255, 8, {0x32, 0, 0x35, 0, 0x35, 0, 0, 0}, 6, CLEAN, 6, CLEAN}},
        {"UTF-16LE", ENC_UTF16_LE, {"UTINYINT 255, 6 bytes", Creator<TDW_SQL_UTINYINT, TDW_C_WCHAR>,
         SQL_TINYINT, true, 255, 6, {}, 6, tooShort, 6, CLEAN}},
        {"UTF-32LE", ENC_UTF32_LE, {"SBIGINT min", Creator<TDW_SQL_SBIGINT, TDW_C_WCHAR>, SQL_BIGINT, false,
         Raw(INT64_MINIMUM), 80, {}, 80, CLEAN, 80, CLEAN}},
        {"UTF-16LE", ENC_UTF16_LE, {"UBIGINT max, one unit short", Creator<TDW_SQL_UBIGINT, TDW_C_WCHAR>,
         SQL_BIGINT, true, UINT64_MAXIMUM, 41, {}, 40, tooShort, 40, CLEAN}},
    };
    // clang-format on
    for (const WideCase& wide : cases)
    {
        // A copy, because the table is const and both the name and, for one row, the expected
        // bytes and buffer length are changed below.
        VariableCase c = wide.Case;
        // Has to stay alive until RunVariableCases returns: the row keeps only the pointer from
        // c_str(), so a temporary string here would leave Name dangling.
        const std::string name = std::string(wide.Name) + " " + c.Name;
        c.Name = name.c_str();
        // The length 80 works as a marker for the single row with the smallest SBIGINT in
        // UTF-32LE, whose expected bytes are generated here instead of being spelled out. Another
        // row with a buffer length of 80 would also have its expectation replaced.
        if (80 == c.BufferLength)
        {
            // The longest text: 20 characters in 4-byte units and a terminator unit.
            const std::string text = "-9223372036854775808";
            // 21 units of 4 bytes: 20 characters and the terminator. Filling with zeros first
            // supplies the terminator and the three upper bytes of each character.
            c.Expected.assign(84, 0);
            for (size_t i = 0; i < text.size(); ++i)
            {
                // The characters are ASCII and the encoding is little-endian, so each one is a
                // single byte at the start of its unit: '-' goes to byte 0, the first '9' to byte
                // 4.
                c.Expected[4 * i] = static_cast<uint8_t>(text[i]);
            }
            // The marker value itself would be 4 bytes short, with room for the text but not for
            // its terminator, and the conversion would be refused.
            c.BufferLength = 84;
        }
        // Wraps the one row in a list so that each row runs under its own encoding.
        RunVariableCases(SQL_C_WCHAR, wide.Encoding, {c});
    }
}

// The source bytes are copied unchanged, with no terminator, and only when all of them fit. 4660
// is 0x1234, so it arrives as 34 12 in 2 bytes, and a 1-byte buffer gets nothing instead of the
// first byte. A larger buffer changes nothing: 65535 into 10 bytes still reports 2.
TEST(SqlToCIntegerConvertersTest, BinaryTargetsCopyTheRecordWhenItFits)
{
    const ExpectedResult tooShort = OutOfRange(CONV_INFO_UNSPECIFIED);
    // clang-format off
    const std::vector<VariableCase> cases = {
        {"SSMALLINT 4660, 2 bytes", Creator<TDW_SQL_SSMALLINT, TDW_C_BINARY>, SQL_SMALLINT, false, 4660, 2,
         {0x34, 0x12}, 2, CLEAN, 2, CLEAN},
        {"SSMALLINT 4660, 1 byte", Creator<TDW_SQL_SSMALLINT, TDW_C_BINARY>, SQL_SMALLINT, false, 4660, 1, {},
         1, tooShort, 1, tooShort},
        {"USMALLINT 65535", Creator<TDW_SQL_SSMALLINT, TDW_C_BINARY>, SQL_SMALLINT, true, 65535, 10, {0xFF,
         0xFF}, 2, CLEAN, 2, CLEAN},
        {"UTINYINT 200", Creator<TDW_SQL_STINYINT, TDW_C_BINARY>, SQL_TINYINT, true, 200, 1, {0xC8}, 1, CLEAN,
         1, CLEAN},
        {"STINYINT, 0 bytes", Creator<TDW_SQL_STINYINT, TDW_C_BINARY>, SQL_TINYINT, false, 1, 0, {}, 0,
         tooShort, 0, tooShort},
        {"REAL 1.5", Creator<TDW_SQL_SINTEGER, TDW_C_BINARY>, SQL_REAL, false, FloatBits(1.5f), 4,
         LittleEndian(FloatBits(1.5f), 4), 4, CLEAN, 4, CLEAN},
        {"SBIGINT min", Creator<TDW_SQL_SBIGINT, TDW_C_BINARY>, SQL_BIGINT, false, Raw(INT64_MINIMUM), 8,
         LittleEndian(Raw(INT64_MINIMUM), 8), 8, CLEAN, 8, CLEAN},
        {"DOUBLE, 7 bytes", Creator<TDW_SQL_SBIGINT, TDW_C_BINARY>, SQL_DOUBLE, false, DoubleBits(2.0), 7, {},
         7, tooShort, 7, tooShort},
        {"SBIGINT, negative length", Creator<TDW_SQL_SBIGINT, TDW_C_BINARY>, SQL_BIGINT, false, 1, -8, {}, 0,
         tooShort, 0, tooShort},
    };
    // clang-format on
    RunVariableCases(SQL_C_BINARY, ENC_UNSET, cases);
}

// One integer converted to the 19-byte ODBC numeric structure under a requested precision and
// scale.
struct NumericCase
{
    const char* Name;
    SqlToCCreator Create;
    int16_t SqlType;
    bool IsUnsigned;
    uint64_t Value;
    // The most decimal digits the scaled value may have. It is also copied into the first byte of
    // the output.
    int16_t Precision;
    // A positive scale multiplies by a power of ten, a negative one divides and may cut digits:
    // 12345 with scale -2 becomes 123 and reports a lost fraction, while 12300 loses only zeros
    // and reports nothing.
    int16_t Scale;
    // 1 for zero and positive values, 0 for negative ones. The interval structure uses the
    // opposite convention, where 1 means negative.
    uint8_t Sign;
    // The 16 value bytes as a 128-bit magnitude (low and high halves).
    uint64_t Low;
    // Stays 0 unless the scaled value needs more than 64 bits, as with the largest UBIGINT at
    // scale 18.
    uint64_t High;
    // A refusal expects Low and High to be 0, while precision, scale and sign are still written,
    // unlike other targets in these tests, which leave the buffer alone.
    ExpectedResult Result;
};

// The value is scaled first and its digits are counted afterwards. 123 with scale 2 becomes 12300,
// which needs precision 5 and is refused at 3. In the other direction, 12345 with scale -2 becomes
// 123, which fits precision 3 although the source has five digits. Zero fits even with scale 300,
// since multiplying it adds no digits.
TEST(SqlToCIntegerConvertersTest, NumericTargetsScaleAndCheckPrecision)
{
    // The direction of a refusal follows the sign of the source: -123 at precision 2 is below the
    // minimum, 123 at precision 3 and scale 2 is above the maximum.
    const int32_t above = CONV_OVERFLOW_ABOVE_MAXIMUM;
    const int32_t below = CONV_OVERFLOW_BELOW_MINIMUM;
    const SqlToCCreator int32Creator = Creator<TDW_SQL_SINTEGER, TDW_C_NUMERIC>;
    // clang-format off
    const std::vector<NumericCase> cases = {
        {"-123 with the defaults", int32Creator, SQL_INTEGER, false, Raw(-123), 38, 0, 0, 123, 0, CLEAN},
        {"-123, precision 2", int32Creator, SQL_INTEGER, false, Raw(-123), 2, 0, 0, 0, 0, OutOfRange(below)},
        {"-123, precision 3", int32Creator, SQL_INTEGER, false, Raw(-123), 3, 0, 0, 123, 0, CLEAN},
        {"-123, scale 2", int32Creator, SQL_INTEGER, false, Raw(-123), 38, 2, 0, 12300, 0, CLEAN},
        {"123, precision 3, scale 2", int32Creator, SQL_INTEGER, false, 123, 3, 2, 1, 0, 0, OutOfRange(above)},
        {"123, precision 5, scale 2", int32Creator, SQL_INTEGER, false, 123, 5, 2, 1, 12300, 0, CLEAN},
        {"12345, scale -2 cuts 45", int32Creator, SQL_INTEGER, false, 12345, 38, -2, 1, 123, 0,
         FractionCut(CONV_FRACTION_NON_NEGATIVE)},
        {"-12345, scale -2", int32Creator, SQL_INTEGER, false, Raw(-12345), 38, -2, 0, 123, 0,
         FractionCut(CONV_FRACTION_NEGATIVE)},
        {"12300, scale -2 cuts zeros", int32Creator, SQL_INTEGER, false, 12300, 38, -2, 1, 123, 0, CLEAN},
        {"12345, precision 3, scale -2", int32Creator, SQL_INTEGER, false, 12345, 3, -2, 1, 123, 0,
         FractionCut(CONV_FRACTION_NON_NEGATIVE)},
        {"12345, precision 2, scale -2", int32Creator, SQL_INTEGER, false, 12345, 2, -2, 1, 0, 0,
         OutOfRange(above)},
        {"5, scale -25", int32Creator, SQL_INTEGER, false, 5, 38, -25, 1, 0, 0,
         FractionCut(CONV_FRACTION_NON_NEGATIVE)},
        {"0, precision 1", int32Creator, SQL_INTEGER, false, 0, 1, 0, 1, 0, 0, CLEAN},
        {"0, scale 300", int32Creator, SQL_INTEGER, false, 0, 38, 300, 1, 0, 0, CLEAN},
        {"SBIGINT min, precision 19", Creator<TDW_SQL_SBIGINT, TDW_C_NUMERIC>, SQL_BIGINT, false,
         Raw(INT64_MINIMUM), 19, 0, 0, 9223372036854775808u, 0, CLEAN},
        {"SBIGINT min, precision 18", Creator<TDW_SQL_SBIGINT, TDW_C_NUMERIC>, SQL_BIGINT, false,
         Raw(INT64_MINIMUM), 18, 0, 0, 0, 0, OutOfRange(below)},
        // (2^64 - 1) x 10^18 has 38 digits; x 10^19 has 39, x 10^20 does not fit 128 bits.
        {"UBIGINT max, scale 18", Creator<TDW_SQL_UBIGINT, TDW_C_NUMERIC>, SQL_BIGINT, true, UINT64_MAXIMUM,
         38, 18, 1, 0xF21F494C589C0000u, 0xDE0B6B3A763FFFFu, CLEAN},
        {"UBIGINT max, scale 19", Creator<TDW_SQL_UBIGINT, TDW_C_NUMERIC>, SQL_BIGINT, true, UINT64_MAXIMUM,
         38, 19, 1, 0, 0, OutOfRange(above)},
        {"UBIGINT max, scale 20", Creator<TDW_SQL_UBIGINT, TDW_C_NUMERIC>, SQL_BIGINT, true, UINT64_MAXIMUM,
         38, 20, 1, 0, 0, OutOfRange(above)},
        {"UINTEGER max", Creator<TDW_SQL_UINTEGER, TDW_C_NUMERIC>, SQL_INTEGER, true, 4294967295u, 10, 0, 1,
         4294967295u, 0, CLEAN},
        // The precision bounds the scaled value, not the source's digits.
        {"SBIGINT 4294967296, precision 10, scale 2", Creator<TDW_SQL_SBIGINT, TDW_C_NUMERIC>, SQL_BIGINT, false,
         4294967296u, 10, 2, 1, 0, 0, OutOfRange(above)},
        {"SBIGINT 4294967296, precision 12, scale 2", Creator<TDW_SQL_SBIGINT, TDW_C_NUMERIC>, SQL_BIGINT, false,
         4294967296u, 12, 2, 1, 429496729600u, 0, CLEAN},
        {"-123, precision 4, scale 2", int32Creator, SQL_INTEGER, false, Raw(-123), 4, 2, 0, 0, 0,
         OutOfRange(below)},
        {"USMALLINT max, precision 4", Creator<TDW_SQL_USMALLINT, TDW_C_NUMERIC>, SQL_SMALLINT, true, 65535,
         4, 0, 1, 0, 0, OutOfRange(above)},
        {"STINYINT -128", Creator<TDW_SQL_STINYINT, TDW_C_NUMERIC>, SQL_TINYINT, false, Raw(-128), 38, 0, 0,
         128, 0, CLEAN},
        {"UTINYINT 255, scale 1", Creator<TDW_SQL_UTINYINT, TDW_C_NUMERIC>, SQL_TINYINT, true, 255, 38, 1, 1,
         2550, 0, CLEAN},
        {"SSMALLINT -32768", Creator<TDW_SQL_SSMALLINT, TDW_C_NUMERIC>, SQL_SMALLINT, false, Raw(-32768), 5,
         0, 0, 32768, 0, CLEAN},
    };
    // clang-format on
    for (const NumericCase& c : cases)
    {
        Source source(c.SqlType, c.IsUnsigned, c.Value);
        CDataWrapper target(SQL_C_NUMERIC);
        // Both fields are set for every row, including those that use precision 38 and scale 0, so
        // no row relies on what the wrapper starts with.
        target.Metadata->m_precision = c.Precision;
        target.Metadata->m_scale = c.Scale;
        // The three header bytes come before the magnitude. The casts keep the low 8 bits only, so
        // scale -2 is expected as 0xFE and scale 300 as 300 - 256 = 44.
        std::vector<uint8_t> expected = {static_cast<uint8_t>(c.Precision), static_cast<uint8_t>(c.Scale),
                                         c.Sign};
        // The magnitude is stored with its least significant byte first across all 16 bytes, so
        // the low half has to be appended before the high half.
        const std::vector<uint8_t> low = LittleEndian(c.Low, 8);
        const std::vector<uint8_t> high = LittleEndian(c.High, 8);
        expected.insert(expected.end(), low.begin(), low.end());
        expected.insert(expected.end(), high.begin(), high.end());
        // 19 is 3 header bytes plus 16 value bytes. The length and the result are the same with
        // and without a buffer, also for refused values.
        ExpectConversion(c.Create, source, target, expected, 19, c.Result, 19, c.Result, c.Name);
    }
}

// One integer converted to an interval with a single field, such as DAY or SECOND.
struct IntervalCase
{
    const char* Name;
    SqlToCCreator Create;
    int16_t SqlType;
    bool IsUnsigned;
    uint64_t Value;
    int16_t CType;
    // How many digits the field may have. Values of 0 and -1 appear as input too, to cover
    // precisions outside the usual range.
    int64_t LeadingPrecision;
    // The interval code expected in the structure. It also selects the field's position in
    // FieldOffset, so it has to agree with CType.
    int32_t Kind;
    // 1 for a negative source and 0 otherwise. The field itself is unsigned and holds the
    // magnitude, so -45 is sign 1 and field 45.
    int16_t Sign;
    // Field written at its offset; none when the conversion fails.
    bool WritesField;
    // The magnitude, at most 999999999 in the rows that succeed. Refused rows put 0 here, which is
    // not looked at because no field is written.
    uint32_t Field;
    ExpectedResult Result;
};

// Byte position of the field within the structure. The 4-byte type and the sign with its padding
// take the first 8 bytes, and then two layouts overlap: year, month or day, hour, minute, second,
// each field 4 bytes wide. That is why YEAR shares offset 8 with DAY, and MONTH shares 12 with
// HOUR.
size_t FieldOffset(int32_t kind)
{
    switch (kind)
    {
    case C_IS_YEAR:
    case C_IS_DAY:
        return 8;
    case C_IS_MONTH:
    case C_IS_HOUR:
        return 12;
    case C_IS_MINUTE:
        return 16;
    // Reached by SECOND, the one remaining single-field kind. The multi-field kinds would land
    // here too, so this helper suits only single-field intervals.
    default:
        return 20;
    }
}

// A delivered value writes the whole structure: the type code, the sign, the
// kind's field and zeros (the fraction included). A failure writes nothing.
std::vector<uint8_t> ExpectedInterval(int32_t kind, int16_t sign, bool writesField, uint32_t field)
{
    // Starts from the marker value that stands for untouched memory, so a refused conversion that
    // wrote even one differing byte would not match.
    std::vector<uint8_t> bytes(sizeof(CIntervalStruct), SENTINEL);
    if (!writesField)
    {
        return bytes;
    }
    // From here on, each byte that is not set below is expected to be 0, including the padding
    // after the sign and the fields of other kinds.
    std::fill(bytes.begin(), bytes.end(), 0);
    const std::vector<uint8_t> type = LittleEndian(static_cast<uint32_t>(kind), 4);
    std::copy(type.begin(), type.end(), bytes.begin());
    // The sign takes two bytes, but its value is only 0 or 1, so the low byte is enough and the
    // high byte keeps its zero.
    bytes[4] = static_cast<uint8_t>(sign);
    const std::vector<uint8_t> value = LittleEndian(field, 4);
    std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(FieldOffset(kind)));
    return bytes;
}

// Two limits apply: the digits allowed by the leading precision and a ceiling of nine digits. 123
// fails at precision 2, and 1000000000 fails even at precision 10, while 999999999 passes.
// Precision 0 refuses even the value 0, whereas the row with precision -1 still accepts nine
// digits. Refusals keep the direction of the source's sign.
TEST(SqlToCIntegerConvertersTest, SingleFieldIntervalsCheckTheLeadingPrecision)
{
    const int32_t above = CONV_OVERFLOW_ABOVE_MAXIMUM;
    const int32_t below = CONV_OVERFLOW_BELOW_MINIMUM;
    // clang-format off
    const std::vector<IntervalCase> cases = {
        {"SINTEGER 45 to DAY", Creator<TDW_SQL_SINTEGER, TDW_C_INTERVAL_DAY>, SQL_INTEGER, false, 45,
         SQL_C_INTERVAL_DAY, 2, C_IS_DAY, 0, true, 45, CLEAN},
        {"SINTEGER -45 to HOUR", Creator<TDW_SQL_SINTEGER, TDW_C_INTERVAL_HOUR>, SQL_INTEGER, false, Raw(-45),
         SQL_C_INTERVAL_HOUR, 2, C_IS_HOUR, 1, true, 45, CLEAN},
        {"SINTEGER 123 to MINUTE", Creator<TDW_SQL_SINTEGER, TDW_C_INTERVAL_MINUTE>, SQL_INTEGER, false, 123,
         SQL_C_INTERVAL_MINUTE, 2, C_IS_MINUTE, 0, false, 0, FieldOverflow(above)},
        {"SINTEGER -123 to MINUTE", Creator<TDW_SQL_SINTEGER, TDW_C_INTERVAL_MINUTE>, SQL_INTEGER, false,
         Raw(-123), SQL_C_INTERVAL_MINUTE, 2, C_IS_MINUTE, 1, false, 0, FieldOverflow(below)},
        {"SINTEGER 0, precision 0", Creator<TDW_SQL_SINTEGER, TDW_C_INTERVAL_YEAR>, SQL_INTEGER, false, 0,
         SQL_C_INTERVAL_YEAR, 0, C_IS_YEAR, 0, false, 0, FieldOverflow(above)},
        {"SINTEGER min to SECOND", Creator<TDW_SQL_SINTEGER, TDW_C_INTERVAL_SECOND>, SQL_INTEGER, false,
         Raw(-2147483648LL), SQL_C_INTERVAL_SECOND, 10, C_IS_SECOND, 1, false, 0, FieldOverflow(below)},
        {"SINTEGER 12 to SECOND: fraction 0", Creator<TDW_SQL_SINTEGER, TDW_C_INTERVAL_SECOND>, SQL_INTEGER,
         false, 12, SQL_C_INTERVAL_SECOND, 2, C_IS_SECOND, 0, true, 12, CLEAN},
        {"UINTEGER 4000000000", Creator<TDW_SQL_UINTEGER, TDW_C_INTERVAL_DAY>, SQL_INTEGER, true, 4000000000u,
         SQL_C_INTERVAL_DAY, 10, C_IS_DAY, 0, false, 0, FieldOverflow(above)},
        {"SBIGINT 5000000000", Creator<TDW_SQL_SBIGINT, TDW_C_INTERVAL_DAY>, SQL_BIGINT, false, 5000000000u,
         SQL_C_INTERVAL_DAY, 10, C_IS_DAY, 0, false, 0, FieldOverflow(above)},
        {"SBIGINT -5000000000", Creator<TDW_SQL_SBIGINT, TDW_C_INTERVAL_DAY>, SQL_BIGINT, false,
         Raw(-5000000000LL), SQL_C_INTERVAL_DAY, 10, C_IS_DAY, 1, false, 0, FieldOverflow(below)},
        {"SBIGINT 999999999", Creator<TDW_SQL_SBIGINT, TDW_C_INTERVAL_MONTH>, SQL_BIGINT, false, 999999999,
         SQL_C_INTERVAL_MONTH, 9, C_IS_MONTH, 0, true, 999999999, CLEAN},
        {"SBIGINT 1000000000", Creator<TDW_SQL_SBIGINT, TDW_C_INTERVAL_MONTH>, SQL_BIGINT, false, 1000000000,
         SQL_C_INTERVAL_MONTH, 10, C_IS_MONTH, 0, false, 0, FieldOverflow(above)},
        {"SBIGINT min", Creator<TDW_SQL_SBIGINT, TDW_C_INTERVAL_HOUR>, SQL_BIGINT, false, Raw(INT64_MINIMUM),
         SQL_C_INTERVAL_HOUR, 19, C_IS_HOUR, 1, false, 0, FieldOverflow(below)},
        {"UBIGINT max", Creator<TDW_SQL_UBIGINT, TDW_C_INTERVAL_SECOND>, SQL_BIGINT, true, UINT64_MAXIMUM,
         SQL_C_INTERVAL_SECOND, 20, C_IS_SECOND, 0, false, 0, FieldOverflow(above)},
        {"UBIGINT 7 to YEAR", Creator<TDW_SQL_UBIGINT, TDW_C_INTERVAL_YEAR>, SQL_BIGINT, true, 7,
         SQL_C_INTERVAL_YEAR, 1, C_IS_YEAR, 0, true, 7, CLEAN},
        {"STINYINT -128 to MONTH", Creator<TDW_SQL_STINYINT, TDW_C_INTERVAL_MONTH>, SQL_TINYINT, false,
         Raw(-128), SQL_C_INTERVAL_MONTH, 3, C_IS_MONTH, 1, true, 128, CLEAN},
        {"UTINYINT 255 to MINUTE", Creator<TDW_SQL_UTINYINT, TDW_C_INTERVAL_MINUTE>, SQL_TINYINT, true, 255,
         SQL_C_INTERVAL_MINUTE, 3, C_IS_MINUTE, 0, true, 255, CLEAN},
        {"SSMALLINT -32768 to DAY", Creator<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_DAY>, SQL_SMALLINT, false,
         Raw(-32768), SQL_C_INTERVAL_DAY, 4, C_IS_DAY, 1, false, 0, FieldOverflow(below)},
        {"USMALLINT 65535 to SECOND", Creator<TDW_SQL_USMALLINT, TDW_C_INTERVAL_SECOND>, SQL_SMALLINT, true,
         65535, SQL_C_INTERVAL_SECOND, 5, C_IS_SECOND, 0, true, 65535, CLEAN},
        {"UINTEGER 999999999, precision -1", Creator<TDW_SQL_UINTEGER, TDW_C_INTERVAL_HOUR>, SQL_INTEGER,
         true, 999999999, SQL_C_INTERVAL_HOUR, -1, C_IS_HOUR, 0, true, 999999999, CLEAN},
        {"UTINYINT 1 to YEAR", Creator<TDW_SQL_UTINYINT, TDW_C_INTERVAL_YEAR>, SQL_TINYINT, true, 1,
         SQL_C_INTERVAL_YEAR, 2, C_IS_YEAR, 0, true, 1, CLEAN},
        {"UTINYINT 0, precision 0", Creator<TDW_SQL_UTINYINT, TDW_C_INTERVAL_MONTH>, SQL_TINYINT, true, 0,
         SQL_C_INTERVAL_MONTH, 0, C_IS_MONTH, 0, false, 0, FieldOverflow(above)},
    };
    // clang-format on
    for (const IntervalCase& c : cases)
    {
        Source source(c.SqlType, c.IsUnsigned, c.Value);
        CDataWrapper target(c.CType);
        // For interval targets the leading precision travels in the length field of the metadata,
        // not in the precision field that the numeric test sets.
        target.Metadata->m_length = c.LeadingPrecision;
        // 28 is the size of the whole structure, expected for refused values and without a buffer
        // as well.
        ExpectConversion(c.Create, source, target, ExpectedInterval(c.Kind, c.Sign, c.WritesField, c.Field),
                         28, c.Result, 28, c.Result, c.Name);
    }
}

// One class refuses every numeric source into every multi-field interval.
TEST(SqlToCIntegerConvertersTest, MultiFieldIntervalsAreRefused)
{
    // The sources differ in width, signedness and kind, and one of them is 0, to show that the
    // refusal depends on the target type and not on whether the value would fit.
    const struct
    {
        int16_t SqlType;
        bool IsUnsigned;
        uint64_t Value;
        int16_t CType;
        // clang-format off
    } cases[] = {
        {SQL_INTEGER, false, 5, SQL_C_INTERVAL_DAY_TO_HOUR},
        {SQL_BIT, false, 1, SQL_C_INTERVAL_YEAR_TO_MONTH},
        {SQL_BIGINT, true, 0, SQL_C_INTERVAL_MINUTE_TO_SECOND},
        {SQL_DOUBLE, false, DoubleBits(1.5), SQL_C_INTERVAL_DAY_TO_SECOND},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        Source source(c.SqlType, c.IsUnsigned, c.Value);
        CDataWrapper target(c.CType);
        // The refusal has to be the same in both runs, so there is one set of checks for both.
        for (bool hasBuffer : {true, false})
        {
            // Declared inside the loop so that the second run cannot pass on the length or result
            // left by the first.
            Outcome outcome;
            // The same class is used whatever the row's types are; its template arguments match
            // none of the rows exactly.
            ConvertOnce(Creator<TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR>, source, target, outcome, hasBuffer);
            // An assertion that ends the test, because without a created converter the length and
            // result checked below would not come from a conversion.
            ASSERT_TRUE(outcome.Created);
            ExpectBuffer({}, outcome, "multi-field");
            // The structure's size is reported although no byte of it is written.
            EXPECT_EQ(28, outcome.OutputLength);
            // The unspecified code is expected because no value would be accepted, so there is no
            // limit to be above or below.
            ExpectResult(FieldOverflow(CONV_INFO_UNSPECIFIED), outcome.Result.Get(), "multi-field");
        }
    }
}

// A NULL source sets only the null flag: no length, no bytes, no result.
TEST(SqlToCIntegerConvertersTest, NullSourceSetsOnlyTheNullFlag)
{
    // One or two rows for each family of targets, because a null source has to be handled before
    // the checks that differ between them. Even the multi-field interval, which refuses each value
    // it is given, accepts a null without a result.
    const struct
    {
        SqlToCCreator Create;
        int16_t SqlType;
        int16_t CType;
        // clang-format off
    } cases[] = {
        {Creator<TDW_SQL_SINTEGER, TDW_C_SLONG>, SQL_INTEGER, SQL_C_SLONG},
        {Creator<TDW_SQL_SBIGINT, TDW_C_STINYINT>, SQL_BIGINT, SQL_C_STINYINT},
        {Creator<TDW_SQL_SINTEGER, TDW_C_CHAR>, SQL_INTEGER, SQL_C_CHAR},
        {Creator<TDW_SQL_SINTEGER, TDW_C_WCHAR>, SQL_INTEGER, SQL_C_WCHAR},
        {Creator<TDW_SQL_SINTEGER, TDW_C_NUMERIC>, SQL_INTEGER, SQL_C_NUMERIC},
        {Creator<TDW_SQL_SINTEGER, TDW_C_BINARY>, SQL_INTEGER, SQL_C_BINARY},
        {Creator<TDW_SQL_SINTEGER, TDW_C_INTERVAL_DAY>, SQL_INTEGER, SQL_C_INTERVAL_DAY},
        {Creator<TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR>, SQL_INTEGER, SQL_C_INTERVAL_DAY_TO_HOUR},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        ExpectNullSourceSetsOnlyTheFlag(c.Create, c.SqlType, c.CType);
    }
}

// The per-width routines, called as block converters will call them.
TEST(SqlToCIntegerConvertersTest, PerWidthRoutines)
{
    // Shared by all calls below. A posted result stays until TakeResult removes it, so each
    // expected failure is taken out before the next check that the collector is empty.
    ConversionResultCollector collector;
    // Large enough for the longest text used here, a sign, 20 digits and a terminator, 22 bytes in
    // all.
    char text[24];
    // The Format routines take the buffer size as a separate argument and only report through this
    // variable. The ToChar and ToWChar routines also read it as the buffer size when they have a
    // buffer, so it has to be set again before each of those calls.
    int64_t length = 0;

    // 12 bytes is an exact fit for 11 characters and the terminator; the same call with 11 follows
    // as the first size that fails.
    EXPECT_TRUE(
        ConversionUtilities::FormatInt32(std::numeric_limits<int32_t>::min(), text, 12, length, collector));
    EXPECT_STREQ("-2147483648", text);
    EXPECT_EQ(11, length);
    EXPECT_FALSE(collector.HasResult());
    // Overwrites the text of the successful call. Otherwise the first character would still be '-'
    // from before, and the check could not show that the failing call wrote nothing.
    std::memset(text, 'x', sizeof(text));
    EXPECT_FALSE(
        ConversionUtilities::FormatInt32(std::numeric_limits<int32_t>::min(), text, 11, length, collector));
    EXPECT_EQ('x', text[0]);
    // Takes ownership of the result and empties the collector, so the next failure is seen on its
    // own.
    AutoPtr<ConversionResult> result(collector.TakeResult());
    ExpectResult(OutOfRange(CONV_INFO_UNSPECIFIED), result.Get(), "FormatInt32 into 11 bytes");
    // The stated size of 8 would be enough for "1", so it is the null buffer that makes this fail.
    // The length becomes 0, not the 1 character the text would have.
    EXPECT_FALSE(ConversionUtilities::FormatUInt8(1, nullptr, 8, length, collector));
    EXPECT_EQ(0, length);
    result.Reset(collector.TakeResult());
    ExpectResult(OutOfRange(CONV_INFO_UNSPECIFIED), result.Get(), "FormatUInt8 without a buffer");
    // From here to the next check of the collector, each buffer size is the text length plus one,
    // the smallest that works: 20 digits in 21 bytes, "-128" in 5.
    EXPECT_TRUE(ConversionUtilities::FormatUInt64(UINT64_MAXIMUM, text, 21, length, collector));
    EXPECT_STREQ("18446744073709551615", text);
    EXPECT_TRUE(ConversionUtilities::FormatInt8(-128, text, 5, length, collector));
    EXPECT_STREQ("-128", text);
    EXPECT_TRUE(ConversionUtilities::FormatInt16(-32768, text, 7, length, collector));
    EXPECT_STREQ("-32768", text);
    EXPECT_TRUE(ConversionUtilities::FormatUInt16(65535, text, 6, length, collector));
    EXPECT_STREQ("65535", text);
    EXPECT_TRUE(ConversionUtilities::FormatUInt32(4294967295u, text, 11, length, collector));
    EXPECT_STREQ("4294967295", text);
    EXPECT_TRUE(ConversionUtilities::FormatInt64(INT64_MINIMUM, text, 21, length, collector));
    EXPECT_STREQ("-9223372036854775808", text);
    // Covers the whole run of successful calls above at once, since a result posted by one of them
    // would still be here.
    EXPECT_FALSE(collector.HasResult());

    // Without a buffer this routine reports the length the text would have and posts nothing,
    // whereas the Format routine above treats a null buffer as a failure.
    ConversionUtilities::Int64ToChar(INT64_MINIMUM, nullptr, length, collector);
    EXPECT_EQ(20, length);
    ConversionUtilities::Int64ToChar(0, nullptr, length, collector);
    EXPECT_EQ(1, length);
    // Any sign and magnitude fit the scratch text, not only those of an integer type.
    length = 22;
    // Takes the sign and the magnitude separately, so it can express -18446744073709551615, which
    // no 64-bit type holds. Its 21 characters and the terminator use exactly the 22 bytes given.
    ConversionUtilities::IntegerToChar(true, UINT64_MAXIMUM, text, length, collector);
    EXPECT_STREQ("-18446744073709551615", text);
    EXPECT_EQ(21, length);
    // The previous call left 21 here, its text length, so the size has to be given again: 3 digits
    // and a terminator.
    length = 4;
    ConversionUtilities::UInt16ToChar(123, text, length, collector);
    EXPECT_STREQ("123", text);
    EXPECT_EQ(3, length);
    EXPECT_FALSE(collector.HasResult());

    uint8_t wide[16];
    // Three UTF-16 digits and the terminator, 2 bytes each. After the call the variable holds 6,
    // the text without its terminator.
    length = 8;
    ConversionUtilities::UInt8ToWChar(255, wide, length, ENC_UTF16_LE, collector);
    EXPECT_EQ(6, length);
    // Compares raw bytes because the text contains zeros and a string comparison would stop at the
    // first one. The adjacent literals join into "2", "5", "5" and the terminator, each as a
    // little-endian pair.
    EXPECT_EQ(0, std::memcmp(wide,
                             "2\0"
                             "5\0"
                             "5\0"
                             "\0\0",
                             8));
    EXPECT_FALSE(collector.HasResult());
    // Replaces the earlier digits with a value the conversion would not produce, so an unchanged
    // first byte shows that nothing was written.
    std::memset(wide, 0xEE, sizeof(wide));
    // Room for the three digits but not for the terminator. The length of 6 expected afterwards is
    // the text's length, which here equals the buffer size.
    length = 6;
    ConversionUtilities::UInt8ToWChar(255, wide, length, ENC_UTF16_LE, collector);
    EXPECT_EQ(6, length);
    EXPECT_EQ(0xEE, wide[0]);
    result.Reset(collector.TakeResult());
    ExpectResult(OutOfRange(CONV_INFO_UNSPECIFIED), result.Get(), "UInt8ToWChar into 6 bytes");

    uint8_t numeric[19];
    // Precision 5 and scale 1, so -7 is stored as the magnitude 70 with sign 0. The magnitude
    // starts at byte 3, after precision, scale and sign.
    ConversionUtilities::Int16ToCNumeric(-7, numeric, length, 5, 1, collector);
    EXPECT_EQ(19, length);
    EXPECT_EQ(5, numeric[0]);
    EXPECT_EQ(1, numeric[1]);
    EXPECT_EQ(0, numeric[2]);
    EXPECT_EQ(70, numeric[3]);
    EXPECT_FALSE(collector.HasResult());

    // An interval buffer at an odd address: fields are written byte-wise.
    uint8_t interval[1 + sizeof(CIntervalStruct)];
    std::memset(interval, SENTINEL, sizeof(interval));
    // Starting one byte into the array puts the structure at a different alignment from the array
    // itself, and leaves the byte before it as a guard that is checked below.
    ConversionUtilities::IntegerToCInterval<int8_t, C_IS_DAY>(-5, interval + 1, length, 2, collector);
    EXPECT_EQ(28, length);
    EXPECT_FALSE(collector.HasResult());
    // The bytes are copied into a proper structure before the fields are read, since accessing
    // them through a cast pointer into the byte array would be undefined behaviour.
    CIntervalStruct written;
    std::memcpy(&written, interval + 1, sizeof(written));
    EXPECT_EQ(C_IS_DAY, written.IntervalType);
    EXPECT_EQ(1, written.IntervalSign);
    EXPECT_EQ(5u, written.Value.DaySecond.Day);
    // The guard byte still holds its marker, so the conversion did not write before the address it
    // was given.
    EXPECT_EQ(SENTINEL, interval[0]);
    // 120 fits int8_t but has three digits, one more than the leading precision of 2 allows.
    ConversionUtilities::IntegerToCInterval<int8_t, C_IS_DAY>(120, interval + 1, length, 2, collector);
    result.Reset(collector.TakeResult());
    ExpectResult(FieldOverflow(CONV_OVERFLOW_ABOVE_MAXIMUM), result.Get(), "int8 120 to DAY(2)");
    // Copied again so that the check sees the buffer after the failure. The day is still 5 from
    // the earlier call, which shows that a refused value does not overwrite it.
    std::memcpy(&written, interval + 1, sizeof(written));
    EXPECT_EQ(5u, written.Value.DaySecond.Day);
}

} // namespace
} // namespace IntegerConvertersTest
} // namespace Support
} // namespace Orvel
