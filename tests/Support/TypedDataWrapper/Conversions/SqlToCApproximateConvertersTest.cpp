/*
 * Runs the converters from SQL FLOAT, DOUBLE and REAL into C integers, floating types, BIT,
 * NUMERIC and text, using tables of values at the edges of each target. Each row names a
 * converter, a source value, the expected stored form and the expected warning or error.
 * ApproximateSource puts the value into the source at the right width, and the shared helpers then
 * convert and compare. The last test repeats a selection of conversions without a target buffer
 * and with a NULL source.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/SqlToCApproximateConverters.h"
#include "tests/Support/TypedDataWrapper/Conversions/NumericsTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;

// One pointer per target type. The FLOAT converters take both SQL_FLOAT and SQL_DOUBLE sources,
// since both hold a double; only REAL has its own set.
template <TDWType TARGET> constexpr Creator FLOAT_TO = &SqlToCConverter<TDW_SQL_FLOAT, TARGET>::Create;
template <TDWType TARGET> constexpr Creator REAL_TO = &SqlToCConverter<TDW_SQL_REAL, TARGET>::Create;

// NaN belongs on neither side of a range, which is why its rows expect OUT_OF_RANGE_NO_SIDE and
// not above or below.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// A REAL source holds a float, FLOAT and DOUBLE a double.
class ApproximateSource : public SourceValue
{
public:
    // Table values are written as double, and for REAL they are rounded to the nearest float here.
    // A REAL row of 0.1 therefore tests 0.1f, not the double 0.1.
    ApproximateSource(int16_t sqlType, double value) : SourceValue(sqlType)
    {
        if (SQL_REAL == sqlType)
        {
            // The cast decides which type Set receives, and a REAL source has to hold four bytes,
            // not eight.
            Set(static_cast<float>(value));
        }
        else
        {
            Set(value);
        }
    }
};

// The fraction is cut toward zero, and the whole part that remains is checked against the range.
// For an unsigned byte, 255.9 becomes 255 with a warning and 256.0 is refused; -2.5 into a signed
// type becomes -2.
TEST(SqlToCApproximateConvertersTest, IntegersOfEveryWidth)
{
    // The wide limits need care because the largest 64-bit integers have no exact double.
    // 9223372036854775808 is 2^63 and one too many for SBIGINT, while 9223372036854774784, which
    // is 2^63 - 1024, is the next double below it and fits. For REAL into ULONG the same pair is
    // 2^32 and 2^32 - 256, or 4294967040. A limit that was itself rounded up to 2^63 and compared
    // with "not greater than" would let the first value through.
    const struct
    {
        Creator m_create;
        int16_t m_sqlType;
        int16_t m_cType;
        size_t m_width;
        // Needed beside the width because the same bytes mean different numbers: one byte 0xFF is
        // 255 unsigned and -1 signed.
        bool m_signed;
        double m_value;
        // Decimal text lets one column cover both the signed and the unsigned 64-bit range, which
        // no single built-in integer type does.
        const char* m_stored; // nullptr: nothing stored
        Expected m_result;
    } cases[] = {
        {FLOAT_TO<TDW_C_SLONG>, SQL_DOUBLE, SQL_C_SLONG, 4, true, 2.5, "2", FRACTION_POSITIVE},
        {FLOAT_TO<TDW_C_SLONG>, SQL_FLOAT, SQL_C_LONG, 4, true, -2.5, "-2", FRACTION_NEGATIVE},
        // The whole part decides: -0.5 and -0.001 are 0 with a fraction cut, -1 is below.
        {FLOAT_TO<TDW_C_ULONG>, SQL_DOUBLE, SQL_C_ULONG, 4, false, -0.5, "0", FRACTION_NEGATIVE},
        {FLOAT_TO<TDW_C_UTINYINT>, SQL_DOUBLE, SQL_C_UTINYINT, 1, false, -0.001, "0", FRACTION_NEGATIVE},
        {REAL_TO<TDW_C_UBIGINT>, SQL_REAL, SQL_C_UBIGINT, 8, false, -0.001, "0", FRACTION_NEGATIVE},
        {FLOAT_TO<TDW_C_ULONG>, SQL_DOUBLE, SQL_C_ULONG, 4, false, -1.0, nullptr, OUT_OF_RANGE_BELOW},
        {FLOAT_TO<TDW_C_UTINYINT>, SQL_DOUBLE, SQL_C_UTINYINT, 1, false, 255.9, "255", FRACTION_POSITIVE},
        {FLOAT_TO<TDW_C_UTINYINT>, SQL_DOUBLE, SQL_C_UTINYINT, 1, false, 256.0, nullptr, OUT_OF_RANGE_ABOVE},
        {FLOAT_TO<TDW_C_STINYINT>, SQL_DOUBLE, SQL_C_TINYINT, 1, true, -128.0, "-128", CLEAN},
        {FLOAT_TO<TDW_C_SSHORT>, SQL_DOUBLE, SQL_C_SSHORT, 2, true, 32767.0, "32767", CLEAN},
        {FLOAT_TO<TDW_C_USHORT>, SQL_DOUBLE, SQL_C_USHORT, 2, false, 65536.0, nullptr, OUT_OF_RANGE_ABOVE},
        {FLOAT_TO<TDW_C_SBIGINT>, SQL_DOUBLE, SQL_C_SBIGINT, 8, true, 9223372036854775808.0, nullptr,
         OUT_OF_RANGE_ABOVE},
        {FLOAT_TO<TDW_C_SBIGINT>, SQL_DOUBLE, SQL_C_SBIGINT, 8, true, 9223372036854774784.0, "9223372036854774784",
         CLEAN},
        {FLOAT_TO<TDW_C_UBIGINT>, SQL_DOUBLE, SQL_C_UBIGINT, 8, false, 18446744073709551616.0, nullptr,
         OUT_OF_RANGE_ABOVE},
        {FLOAT_TO<TDW_C_UBIGINT>, SQL_DOUBLE, SQL_C_UBIGINT, 8, false, NaN, nullptr, OUT_OF_RANGE_NO_SIDE},
        {REAL_TO<TDW_C_SLONG>, SQL_REAL, SQL_C_SLONG, 4, true, 2147483648.0, nullptr, OUT_OF_RANGE_ABOVE},
        {REAL_TO<TDW_C_ULONG>, SQL_REAL, SQL_C_ULONG, 4, false, 4294967296.0, nullptr, OUT_OF_RANGE_ABOVE},
        {REAL_TO<TDW_C_ULONG>, SQL_REAL, SQL_C_ULONG, 4, false, 4294967040.0, "4294967040", CLEAN},
        {REAL_TO<TDW_C_STINYINT>, SQL_REAL, SQL_C_STINYINT, 1, true, -1.75, "-1", FRACTION_NEGATIVE},
        {REAL_TO<TDW_C_UTINYINT>, SQL_REAL, SQL_C_UTINYINT, 1, false, -INF, nullptr, OUT_OF_RANGE_BELOW},
        {REAL_TO<TDW_C_SSHORT>, SQL_REAL, SQL_C_SHORT, 2, true, -32769.0, nullptr, OUT_OF_RANGE_BELOW},
        {REAL_TO<TDW_C_USHORT>, SQL_REAL, SQL_C_USHORT, 2, false, 65535.0, "65535", CLEAN},
        {REAL_TO<TDW_C_SBIGINT>, SQL_REAL, SQL_C_SBIGINT, 8, true, -9223372036854775808.0, "-9223372036854775808",
         CLEAN},
        {REAL_TO<TDW_C_UBIGINT>, SQL_REAL, SQL_C_UBIGINT, 8, false, 18446744073709551616.0, nullptr,
         OUT_OF_RANGE_ABOVE},
    };
    for (const auto& c : cases)
    {
        // Names the value and both types in a failure, since many rows share the same converter or
        // value.
        SCOPED_TRACE(::testing::Message() << c.m_value << " from SQL type " << c.m_sqlType << " into C type "
                                          << c.m_cType);
        ApproximateSource source(c.m_sqlType, c.m_value);
        ExpectIntegerConversion(c.m_create, source, c.m_cType, c.m_width, c.m_signed, c.m_stored, c.m_result);
    }
}

// Targets where range and rounding follow their own rules: floating types, BIT and the NUMERIC
// structure.
TEST(SqlToCApproximateConvertersTest, BitFloatDoubleAndNumeric)
{
    // DOUBLE into C FLOAT and REAL into C DOUBLE.
    {
        // A double beyond the float range is reported as out of range and still stored as
        // infinity, unlike an integer target, which stays unwritten. 3.4028234663852886e38 is the
        // largest float written as a double, so it converts exactly.
        const struct
        {
            double m_value;
            float m_stored;
            Expected m_result;
        } cases[] = {{1e300, std::numeric_limits<float>::infinity(), OUT_OF_RANGE_ABOVE},
                     {3.4028234663852886e38, std::numeric_limits<float>::max(), CLEAN},
                     {-0.75, -0.75f, CLEAN}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_value);
            ApproximateSource source(SQL_DOUBLE, c.m_value);
            CDataWrapper target(SQL_C_FLOAT);
            TargetBuffer buffer(4);
            buffer.Bind(target);
            AutoPtr<ConversionResult> result = ConvertWith(FLOAT_TO<TDW_C_FLOAT>, source, target);
            ExpectResult(result.Get(), c.m_result);
            // The length is 4 for the overflowing row too, because that row does write its four
            // bytes.
            EXPECT_EQ(4, target.OutputLength);
            EXPECT_EQ(c.m_stored, ReadAt<float>(buffer.Bytes()));
        }
        // 0.1 has no exact binary form, so this row tells widening the float apart from converting
        // the decimal text again.
        ApproximateSource source(SQL_REAL, 0.1);
        CDataWrapper target(SQL_C_DOUBLE);
        TargetBuffer buffer(8);
        buffer.Bind(target);
        EXPECT_TRUE(ConvertWith(REAL_TO<TDW_C_DOUBLE>, source, target).IsNull());
        EXPECT_EQ(8, target.OutputLength);
        // The float 0.1f widened to double is about 0.10000000149, not the double 0.1, so the
        // expected value takes the same route.
        EXPECT_EQ(static_cast<double>(0.1f), ReadAt<double>(buffer.Bytes()));
    }

    // BIT.
    {
        // BIT accepts values from 0 up to but not including 2: 0.3 becomes 0 and 1.7 becomes 1,
        // each with a fraction warning. Unlike the unsigned integers, where -0.5 becomes 0, a
        // value of -0.1 is refused as below the range.
        const struct
        {
            Creator m_create;
            int16_t m_sqlType;
            double m_value;
            int m_bit; // -1: nothing stored
            Expected m_result;
        } cases[] = {
            {FLOAT_TO<TDW_C_BIT>, SQL_DOUBLE, 1.0, 1, CLEAN},
            {FLOAT_TO<TDW_C_BIT>, SQL_DOUBLE, 0.3, 0, FRACTION_POSITIVE},
            {FLOAT_TO<TDW_C_BIT>, SQL_FLOAT, 1.7, 1, FRACTION_POSITIVE},
            {FLOAT_TO<TDW_C_BIT>, SQL_DOUBLE, 2.0, -1, OUT_OF_RANGE_ABOVE},
            {FLOAT_TO<TDW_C_BIT>, SQL_DOUBLE, -0.1, -1, OUT_OF_RANGE_BELOW},
            {REAL_TO<TDW_C_BIT>, SQL_REAL, 0.0, 0, CLEAN},
            {REAL_TO<TDW_C_BIT>, SQL_REAL, NaN, -1, OUT_OF_RANGE_NO_SIDE},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_value);
            ApproximateSource source(c.m_sqlType, c.m_value);
            CDataWrapper target(SQL_C_BIT);
            TargetBuffer buffer(1);
            buffer.Bind(target);
            AutoPtr<ConversionResult> result = ConvertWith(c.m_create, source, target);
            ExpectResult(result.Get(), c.m_result);
            // The length is set to 1 even for rows that store nothing, so it cannot be used to
            // tell whether the byte was written.
            EXPECT_EQ(1, target.OutputLength);
            // Where no bit is expected, the byte must still hold the fill value the buffer started
            // with.
            EXPECT_EQ(c.m_bit < 0 ? UNTOUCHED : c.m_bit, buffer.Bytes()[0]);
        }
    }

    // C NUMERIC through the exact value of the source.
    {
        // The value is stored as an integer scaled by 10^scale, lowest byte first: 0.1 at scale 5
        // is 10000, or 0x2710, giving the bytes 0x10 and 0x27. A sign byte of 1 means positive and
        // 0 negative.
        const struct
        {
            Creator m_create;
            int16_t m_sqlType;
            double m_value;
            const unsigned char m_bytes[5]; // scale, sign, two value bytes, the third
            // A finite value that is too large still writes the structure, with its sign and a
            // zero magnitude. Infinity and NaN leave the buffer alone.
            bool m_written;
            Expected m_result;
        } cases[] = {
            {FLOAT_TO<TDW_C_NUMERIC>, SQL_DOUBLE, 0.1, {5, 1, 0x10, 0x27, 0}, true, FRACTION_POSITIVE},
            {REAL_TO<TDW_C_NUMERIC>, SQL_REAL, 0.1, {5, 1, 0x10, 0x27, 0}, true, CLEAN},
            {FLOAT_TO<TDW_C_NUMERIC>, SQL_DOUBLE, -123456.0, {5, 0, 0, 0, 0}, true, OUT_OF_RANGE_BELOW},
            {FLOAT_TO<TDW_C_NUMERIC>, SQL_DOUBLE, INF, {}, false, OUT_OF_RANGE_ABOVE},
            {REAL_TO<TDW_C_NUMERIC>, SQL_REAL, NaN, {}, false, OUT_OF_RANGE_NO_SIDE},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_value);
            ApproximateSource source(c.m_sqlType, c.m_value);
            CDataWrapper target(SQL_C_NUMERIC);
            // Ten digits with five after the point leave five before it, so the six-digit -123456
            // is out of range.
            target.Metadata->m_precision = 10;
            target.Metadata->m_scale = 5;
            TargetBuffer buffer(19);
            buffer.Bind(target);
            AutoPtr<ConversionResult> result = ConvertWith(c.m_create, source, target);
            ExpectResult(result.Get(), c.m_result);
            // 19 bytes are one each for precision, scale and sign, then 16 for the value.
            EXPECT_EQ(19, target.OutputLength);
            if (c.m_written)
            {
                EXPECT_EQ(10, buffer.Bytes()[0]);
                // Starts at byte 1 because byte 0, the precision, was checked just above. The
                // comparison covers scale, sign and the three lowest value bytes.
                EXPECT_EQ(0, std::memcmp(c.m_bytes, buffer.Bytes() + 1, sizeof(c.m_bytes)));
            }
            else
            {
                EXPECT_TRUE(buffer.IsUntouched());
            }
        }
    }
}

// Digits after the point may be cut to fit, but the whole digits must all fit or nothing is
// written. 123456.789 needs 11 bytes with its terminator: 8 bytes give "123456" with a warning,
// the bare point dropped, and 5 bytes give an error.
TEST(SqlToCApproximateConvertersTest, NarrowAndWideText)
{
    const struct
    {
        Creator m_create;
        int16_t m_sqlType;
        int16_t m_cType;
        EncodingType m_encoding;
        double m_value;
        // Counted in bytes, terminator included. -2.25 in UTF-32 with 16 bytes has room for three
        // characters and the terminator; the third would be the point, so "-2" remains.
        int64_t m_bufferLength;
        const char* m_text; // nullptr: nothing written
        // The bytes of the full text without its terminator, also when the text is cut or refused:
        // INFINITY in UTF-32 is 8 * 4 = 32. With 35 bytes it lacks one byte for the terminator and
        // is refused whole.
        int64_t m_outputLength;
        Expected m_result;
    } cases[] = {
        {FLOAT_TO<TDW_C_CHAR>, SQL_DOUBLE, SQL_C_CHAR, ENC_UTF8, 0.5, 10, "0.5", 3, CLEAN},
        {FLOAT_TO<TDW_C_CHAR>, SQL_DOUBLE, SQL_C_CHAR, ENC_UTF8, 1e20, 10, "1e+20", 5, CLEAN},
        {FLOAT_TO<TDW_C_CHAR>, SQL_DOUBLE, SQL_C_CHAR, ENC_UTF8, 123456.789, 5, nullptr, 10, OUT_OF_RANGE_NO_SIDE},
        {FLOAT_TO<TDW_C_CHAR>, SQL_DOUBLE, SQL_C_CHAR, ENC_UTF8, 123456.789, 8, "123456", 10, STRING_CUT},
        {FLOAT_TO<TDW_C_CHAR>, SQL_FLOAT, SQL_C_CHAR, ENC_UTF8, 123456.789, 11, "123456.789", 10, CLEAN},
        {FLOAT_TO<TDW_C_CHAR>, SQL_DOUBLE, SQL_C_CHAR, ENC_UTF8, -INF, 10, "-INFINITY", 9, CLEAN},
        {REAL_TO<TDW_C_CHAR>, SQL_REAL, SQL_C_CHAR, ENC_UTF8, 0.1, 10, "0.1", 3, CLEAN},
        {REAL_TO<TDW_C_CHAR>, SQL_REAL, SQL_C_CHAR, ENC_UTF8, 12345678.0, 10, "12345678", 8, CLEAN},
        // Below one the whole digits are "0": a short buffer keeps them.
        {REAL_TO<TDW_C_CHAR>, SQL_REAL, SQL_C_CHAR, ENC_UTF8, 1e-9, 5, "0", 5, STRING_CUT},
        {REAL_TO<TDW_C_CHAR>, SQL_REAL, SQL_C_CHAR, ENC_UTF8, 1e-9, 1, nullptr, 5, OUT_OF_RANGE_NO_SIDE},
        {FLOAT_TO<TDW_C_WCHAR>, SQL_DOUBLE, SQL_C_WCHAR, ENC_UTF16_LE, -5e-324, 6, "-0", 14, STRING_CUT},
        {FLOAT_TO<TDW_C_WCHAR>, SQL_DOUBLE, SQL_C_WCHAR, ENC_UTF16_LE, -2.25, 12, "-2.25", 10, CLEAN},
        {FLOAT_TO<TDW_C_WCHAR>, SQL_DOUBLE, SQL_C_WCHAR, ENC_UTF32_BE, -2.25, 16, "-2", 20, STRING_CUT},
        {FLOAT_TO<TDW_C_WCHAR>, SQL_DOUBLE, SQL_C_WCHAR, ENC_UTF16_BE, NaN, 8, "NaN", 6, CLEAN},
        {REAL_TO<TDW_C_WCHAR>, SQL_REAL, SQL_C_WCHAR, ENC_UTF32_LE, INF, 36, "INFINITY", 32, CLEAN},
        {REAL_TO<TDW_C_WCHAR>, SQL_REAL, SQL_C_WCHAR, ENC_UTF32_LE, INF, 35, nullptr, 32, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " encoding " << c.m_encoding << " into "
                                          << c.m_bufferLength);
        ApproximateSource source(c.m_sqlType, c.m_value);
        ExpectTextConversion(c.m_create, source, c.m_cType, c.m_encoding, c.m_bufferLength, c.m_text,
                             c.m_outputLength, c.m_result);
    }
}

// Range and fraction results do not depend on a bound buffer: 3e9 is above the C SLONG maximum of
// 2147483647 and is reported as such with nowhere to store it.
TEST(SqlToCApproximateConvertersTest, NullSourceAndNoBuffer)
{
    const struct
    {
        Creator m_create;
        int16_t m_sqlType;
        int16_t m_cType;
        double m_value;
        // The length a caller could use to size a buffer: 10 for the text "123456.789", and 8 for
        // "-0.5" at two bytes a character.
        int64_t m_outputLength;
        Expected m_result;
    } cases[] = {
        {FLOAT_TO<TDW_C_CHAR>, SQL_DOUBLE, SQL_C_CHAR, 123456.789, 10, CLEAN},
        {REAL_TO<TDW_C_WCHAR>, SQL_REAL, SQL_C_WCHAR, -0.5, 8, CLEAN},
        {FLOAT_TO<TDW_C_SLONG>, SQL_DOUBLE, SQL_C_SLONG, 3e9, 4, OUT_OF_RANGE_ABOVE},
        {REAL_TO<TDW_C_UBIGINT>, SQL_REAL, SQL_C_UBIGINT, 1.5, 8, FRACTION_POSITIVE},
        {FLOAT_TO<TDW_C_FLOAT>, SQL_DOUBLE, SQL_C_FLOAT, -1e300, 4, OUT_OF_RANGE_BELOW},
        {FLOAT_TO<TDW_C_NUMERIC>, SQL_DOUBLE, SQL_C_NUMERIC, 0.15, 19, FRACTION_POSITIVE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " into C type " << c.m_cType);
        ApproximateSource source(c.m_sqlType, c.m_value);
        // The order in the helper's name matters for the source: the value has to be converted
        // before it is turned into NULL.
        ExpectNoBufferThenNull(c.m_create, source, c.m_cType, c.m_outputLength, c.m_result);
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
