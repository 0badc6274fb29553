/*
 * Checks how SQL NUMERIC and DECIMAL values convert to the C types, with tables whose rows pair a
 * converter's Create function with a source value, target settings and the expected outcome. A
 * value starts as text turned into a record by ExactSource, or as digits and a power of ten kept
 * by LongSource. It is converted into a target bound to a test buffer, and the result, the
 * reported length and the stored bytes are then compared, partly by shared helpers. The
 * leading-zero switch is shared state outside the converters, so the text tables set it before
 * every conversion.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/SqlToCExactConverters.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "tests/Support/TypedDataWrapper/Conversions/NumericsTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;

// Names the Create function for one target type, so that a table can keep converters of different
// targets in a single Creator column. The source side is fixed to TDW_SQL_NUMERIC, and DECIMAL
// sources in these tests go through the same instantiations.
template <TDWType TARGET> constexpr Creator NUMERIC_TO = &SqlToCConverter<TDW_SQL_NUMERIC, TARGET>::Create;

// A NUMERIC or DECIMAL source holding the value of the text.
class ExactSource : public SourceValue
{
public:
    // The record is built from the text alone; sqlType changes how the source is described, not
    // the digits it holds.
    explicit ExactSource(const char* text, int16_t sqlType = SQL_NUMERIC) : SourceValue(sqlType)
    {
        Set(Exact(text));
    }
};

class SqlToCExactConvertersTest : public TextSwitchesTest
{
};

// A float, double or bit target holds the value (NaN: nothing stored).
void ExpectStored(TargetBuffer& buffer, int16_t cType, double stored)
{
    // NaN can serve as the "nothing stored" mark because no row expects a NaN result. It has to be
    // tested first: NaN is unequal to itself, so an equality check further down would fail
    // whatever the buffer held.
    if (std::isnan(stored))
    {
        EXPECT_TRUE(buffer.IsUntouched());
    }
    else if (SQL_C_FLOAT == cType)
    {
        // The tables keep expected floats as doubles. Narrowing gives back the exact float when
        // the double came from one, and turns HUGE_VAL into float infinity, which is what an
        // overflowing row expects.
        EXPECT_EQ(static_cast<float>(stored), ReadAt<float>(buffer.Bytes()));
    }
    else if (SQL_C_DOUBLE == cType)
    {
        EXPECT_EQ(stored, ReadAt<double>(buffer.Bytes()));
    }
    else
    {
        // A bit is one byte holding 0 or 1, compared after promotion to double.
        EXPECT_EQ(stored, buffer.Bytes()[0]);
    }
}

// The fraction is cut toward zero before the range is judged: "127.9" becomes 127 and fits a
// signed byte, and "-32768.5" becomes -32768 and fits a short. A cut still stores the value and is
// reported as a fraction result with the sign of the source, while a whole part outside the range
// stores nothing. Expected values are text so that one column can hold both -9223372036854775808
// and 18446744073709551615.
TEST_F(SqlToCExactConvertersTest, IntegersOfEveryWidth)
{
    const struct
    {
        Creator m_create;
        int16_t m_cType;
        size_t m_width;
        bool m_signed;
        const char* m_value;
        const char* m_stored; // nullptr: nothing stored
        Expected m_result;
    } cases[] = {
        {NUMERIC_TO<TDW_C_STINYINT>, SQL_C_STINYINT, 1, true, "-128", "-128", CLEAN},
        {NUMERIC_TO<TDW_C_STINYINT>, SQL_C_TINYINT, 1, true, "127.9", "127", FRACTION_POSITIVE},
        {NUMERIC_TO<TDW_C_STINYINT>, SQL_C_STINYINT, 1, true, "-129", nullptr, OUT_OF_RANGE_BELOW},
        {NUMERIC_TO<TDW_C_UTINYINT>, SQL_C_UTINYINT, 1, false, "255", "255", CLEAN},
        {NUMERIC_TO<TDW_C_UTINYINT>, SQL_C_UTINYINT, 1, false, "256", nullptr, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_SSHORT>, SQL_C_SHORT, 2, true, "-32768.5", "-32768", FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_USHORT>, SQL_C_USHORT, 2, false, "65536", nullptr, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_SLONG>, SQL_C_SLONG, 4, true, "2.5", "2", FRACTION_POSITIVE},
        {NUMERIC_TO<TDW_C_SLONG>, SQL_C_LONG, 4, true, "-2.5", "-2", FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_SLONG>, SQL_C_SLONG, 4, true, "2147483648", nullptr, OUT_OF_RANGE_ABOVE},
        // The whole part decides: -0.5 and -0.001 are 0 with a fraction cut, -1 is below.
        {NUMERIC_TO<TDW_C_ULONG>, SQL_C_ULONG, 4, false, "-0.5", "0", FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_UTINYINT>, SQL_C_UTINYINT, 1, false, "-0.001", "0", FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_USHORT>, SQL_C_USHORT, 2, false, "-0.001", "0", FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_USHORT>, SQL_C_USHORT, 2, false, "-1", nullptr, OUT_OF_RANGE_BELOW},
        {NUMERIC_TO<TDW_C_ULONG>, SQL_C_ULONG, 4, false, "4294967295", "4294967295", CLEAN},
        {NUMERIC_TO<TDW_C_ULONG>, SQL_C_ULONG, 4, false, "4294967296", nullptr, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_SBIGINT>, SQL_C_SBIGINT, 8, true, "-9223372036854775808", "-9223372036854775808", CLEAN},
        {NUMERIC_TO<TDW_C_SBIGINT>, SQL_C_SBIGINT, 8, true, "9223372036854775808", nullptr, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_UBIGINT>, SQL_C_UBIGINT, 8, false, "18446744073709551615", "18446744073709551615", CLEAN},
        {NUMERIC_TO<TDW_C_UBIGINT>, SQL_C_UBIGINT, 8, false, "-0.5", "0", FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_UBIGINT>, SQL_C_UBIGINT, 8, false, "-1", nullptr, OUT_OF_RANGE_BELOW},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " into C type " << c.m_cType);
        // These rows run as DECIMAL, while most other tables use the NUMERIC default, so both
        // source types pass through the shared converters.
        ExactSource source(c.m_value, SQL_DECIMAL);
        ExpectIntegerConversion(c.m_create, source, c.m_cType, c.m_width, c.m_signed, c.m_stored, c.m_result);
    }
}

// A text that does not fit loses fraction digits but never integer digits. "12.345" in 5 bytes
// leaves 4 characters after the terminator and gives "12.3"; in 4 bytes it would end in a bare
// point, so the point goes too and "12" remains. With the leading-zero switch off "0.25" is ".25",
// yet "0.000" keeps its zero, since that is its only integer digit.
TEST_F(SqlToCExactConvertersTest, NarrowAndWideText)
{
    const struct
    {
        Creator m_create;
        int16_t m_cType;
        EncodingType m_encoding;
        // In bytes, terminator included, for wide text as well. "-12.345" in UTF-32 with 20 bytes
        // has 5 units, one of them the terminator; the 4 left would be "-12.", which is written as
        // "-12".
        int64_t m_bufferLength;
        const char* m_value;
        bool m_leadingZero;
        const char* m_text; // nullptr: nothing written
        // The length of the whole text in bytes without the terminator, expected even when the
        // text is cut or nothing is written: "-12.345" is 7 in UTF-8, 14 in UTF-16 and 28 in
        // UTF-32.
        int64_t m_outputLength;
        Expected m_result;
    } cases[] = {
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 7, "12.345", false, "12.345", 6, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 5, "12.345", false, "12.3", 6, STRING_CUT},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 4, "12.345", false, "12", 6, STRING_CUT},
        // Only the integer digits must fit.
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 3, "12.345", false, "12", 6, STRING_CUT},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 2, "12.345", false, nullptr, 6, OUT_OF_RANGE_NO_SIDE},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 10, "0.25", false, ".25", 3, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 10, "0.25", true, "0.25", 4, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 2, "0.000", false, "0", 5, STRING_CUT},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 1, "0.000", false, nullptr, 5, OUT_OF_RANGE_NO_SIDE},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, ENC_UTF16_LE, 16, "-12.345", false, "-12.345", 14, CLEAN},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, ENC_UTF16_BE, 12, "-12.345", false, "-12.3", 14, STRING_CUT},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, ENC_UTF32_LE, 20, "-12.345", false, "-12", 28, STRING_CUT},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, ENC_UTF32_BE, 16, "-12.345", false, "-12", 28, STRING_CUT},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, ENC_UTF32_BE, 12, "-12.345", false, nullptr, 28, OUT_OF_RANGE_NO_SIDE},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, ENC_UTF8, 8, "-12.345", false, "-12.345", 7, CLEAN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " encoding " << c.m_encoding << " into "
                                          << c.m_bufferLength);
        // Set for each row before the converter is created and run, so that a row does not inherit
        // the switch from the one before it.
        ConversionTextSettings::SetExactNumericLeadingZero(c.m_leadingZero);
        ExactSource source(c.m_value);
        ExpectTextConversion(c.m_create, source, c.m_cType, c.m_encoding, c.m_bufferLength, c.m_text,
                             c.m_outputLength, c.m_result);
    }
}

// The value is scaled by the target's scale, cut to an integer and then held against the target's
// precision. 123.456 at scale 2 is 12345.6, cut to 12345, whose five digits fit precision 5. At
// scale 4 it is 1234560, which fits precision 7 but not 6. A negative scale drops integer digits:
// 12345 at scale -2 becomes 123 with a fraction cut.
TEST_F(SqlToCExactConvertersTest, CNumericPrecisionAndScale)
{
    const struct
    {
        const char* m_value;
        int16_t m_sourcePrecision;
        int16_t m_precision;
        int16_t m_scale;
        // The scaled integer without its sign. It is 0 in the out-of-range rows, where the record
        // is still written but carries no value.
        uint32_t m_magnitude;
        // 1 is positive and 0 negative in a C NUMERIC, the reverse of the sign in a C interval.
        uint8_t m_sign;
        Expected m_result;
    } cases[] = {
        {"123.456", 6, 5, 2, 12345, 1, FRACTION_POSITIVE},
        {"123.456", 6, 7, 4, 1234560, 1, CLEAN},
        {"123.456", 6, 6, 4, 0, 1, OUT_OF_RANGE_ABOVE},
        {"-123.45", 5, 5, 1, 1234, 0, FRACTION_NEGATIVE},
        {"12345", 5, 5, -2, 123, 1, FRACTION_POSITIVE},
        // A declared precision below the value's digits does not let the
        // value past the target precision.
        {"123456", 2, 4, 0, 0, 1, OUT_OF_RANGE_ABOVE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " (" << c.m_precision << "," << c.m_scale << ")");
        ExactSource source(c.m_value);
        // Replaces the precision that came with the value, so that a row can declare fewer digits
        // than the value really has.
        source.Metadata().m_precision = c.m_sourcePrecision;
        CDataWrapper target(SQL_C_NUMERIC);
        target.Metadata->m_precision = c.m_precision;
        target.Metadata->m_scale = c.m_scale;
        TargetBuffer buffer(19);
        buffer.Bind(target);
        AutoPtr<ConversionResult> result = ConvertWith(NUMERIC_TO<TDW_C_NUMERIC>, source, target);
        ExpectResult(result.Get(), c.m_result);
        EXPECT_EQ(19, target.OutputLength);
        // The 19 bytes are precision, scale, sign and a 16-byte magnitude with its lowest byte
        // first. The first three are expected in failing rows too.
        EXPECT_EQ(static_cast<uint8_t>(c.m_precision), buffer.Bytes()[0]);
        EXPECT_EQ(static_cast<uint8_t>(c.m_scale), buffer.Bytes()[1]);
        EXPECT_EQ(c.m_sign, buffer.Bytes()[2]);
        EXPECT_EQ(c.m_magnitude, ReadAt<uint32_t>(buffer.Bytes(), 3));
        // The expected magnitudes fit the four bytes from offset 3, so the remaining twelve must
        // be zero rather than left as they were.
        for (size_t i = 7; i < 19; ++i)
        {
            EXPECT_EQ(0, buffer.Bytes()[i]) << i;
        }
        EXPECT_TRUE(buffer.GuardIntact());
    }
}

TEST_F(SqlToCExactConvertersTest, BinaryImageOfTheRecord)
{
    const TDWExactNumericType value = Exact("-987.654321");
    // The record takes 38 bytes: 38 fits exactly, 40 leaves room to spare, 37 is one byte short,
    // and -1 stands for a length that is not usable.
    for (int64_t bufferLength : {38, 40, 37, -1})
    {
        SCOPED_TRACE(bufferLength);
        ExactSource source("-987.654321");
        CDataWrapper target(SQL_C_BINARY);
        target.Metadata->m_octetLength = bufferLength;
        // Stays at 40 bytes for every length tried, so it is the declared octet length that makes
        // 37 fail, not the memory behind it.
        TargetBuffer buffer(40);
        buffer.Bind(target);
        AutoPtr<ConversionResult> result = ConvertWith(NUMERIC_TO<TDW_C_BINARY>, source, target);
        if (bufferLength >= 38)
        {
            ExpectResult(result.Get(), CLEAN);
            EXPECT_EQ(38, target.OutputLength);
            // The target gets the record byte for byte, with no conversion to another layout, so
            // it must match a record built separately from the same text.
            EXPECT_EQ(0, std::memcmp(&value, buffer.Bytes(), 38));
        }
        else
        {
            ExpectResult(result.Get(), OUT_OF_RANGE_NO_SIDE);
            // On failure the buffer's own length is reported instead of the 38 bytes needed, with
            // negatives raised to zero: 37 gives 37 and -1 gives 0.
            EXPECT_EQ(std::max<int64_t>(bufferLength, 0), target.OutputLength);
            EXPECT_TRUE(buffer.IsUntouched());
        }
    }
}

// Losing digits to binary rounding is not reported, so "0.1" is clean, but overflow stores an
// infinity and is out of range. The float row "1.00000005960464477539062500001" lies just above
// the midpoint between 1 and the next float; going through double first would land on the midpoint
// and then round down to 1. "3.4028235E38" is slightly above the largest float but still rounds to
// it. For a bit, the fraction result follows the stored value: 0.7 gives 0 with FRACTION_NEGATIVE,
// 1.2 gives 1 with FRACTION_POSITIVE.
TEST_F(SqlToCExactConvertersTest, FloatDoubleAndBit)
{
    const struct
    {
        Creator m_create;
        int16_t m_cType;
        const char* m_value;
        double m_stored; // NaN: nothing stored
        int64_t m_outputLength;
        Expected m_result;
    } cases[] = {
        {NUMERIC_TO<TDW_C_FLOAT>, SQL_C_FLOAT, "1.5", 1.5, 4, CLEAN},
        {NUMERIC_TO<TDW_C_FLOAT>, SQL_C_FLOAT, "1E39", HUGE_VAL, 4, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_FLOAT>, SQL_C_FLOAT, "-1E39", -HUGE_VAL, 4, OUT_OF_RANGE_BELOW},
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, "-0.125", -0.125, 8, CLEAN},
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, "1E400", HUGE_VAL, 8, OUT_OF_RANGE_ABOVE},
        // The nearest double (float) to the exact decimal, rounded once.
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, "99999999999999999999.123456789", 1e20, 8, CLEAN},
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, "0.1", 0.1, 8, CLEAN},
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, "123456789012345678901234567890E-340", 1.2345678901234568e-311, 8,
         CLEAN},
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, "-1.7976931348623157E308", -1.7976931348623157e308, 8, CLEAN},
        {NUMERIC_TO<TDW_C_FLOAT>, SQL_C_FLOAT, "1.00000005960464477539062500001", 1.00000011920928955078125, 4,
         CLEAN},
        {NUMERIC_TO<TDW_C_FLOAT>, SQL_C_FLOAT, "3.4028235E38", 3.4028234663852886e38, 4, CLEAN},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, "0.7", 0, 1, FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, "1.2", 1, 1, FRACTION_POSITIVE},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, "1", 1, 1, CLEAN},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, "2", NAN, 1, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, "-0.001", NAN, 1, OUT_OF_RANGE_BELOW},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " into C type " << c.m_cType);
        ExactSource source(c.m_value);
        CDataWrapper target(c.m_cType);
        TargetBuffer buffer(8);
        buffer.Bind(target);
        AutoPtr<ConversionResult> result = ConvertWith(c.m_create, source, target);
        ExpectResult(result.Get(), c.m_result);
        // The target type's fixed width, expected even in rows where nothing is stored.
        EXPECT_EQ(c.m_outputLength, target.OutputLength);
        ExpectStored(buffer, c.m_cType, c.m_stored);
    }
}

TEST_F(SqlToCExactConvertersTest, SingleFieldIntervals)
{
    const struct
    {
        Creator m_create;
        int16_t m_cType;
        const char* m_value;
        // Limits the digits of the field: 100 days does not fit 2. The rows also pin two edges: a
        // precision of -1 does not lift the limit for 100, and a ten-digit day count is refused
        // even at precision 10.
        int64_t m_leadingPrecision;
        int16_t m_fractionalPrecision;
        int32_t m_type;
        // 1 for a negative value; the field itself holds the magnitude, so -7 years is sign 1 and
        // field 7.
        int16_t m_sign;
        // Byte position of the field in the C interval structure. Year and day share offset 8
        // because the year-month and day-time parts overlap in a union.
        size_t m_offset;
        int64_t m_field; // -1: not written
        Expected m_result;
    } cases[] = {
        {NUMERIC_TO<TDW_C_INTERVAL_YEAR>, SQL_C_INTERVAL_YEAR, "-7", 2, 6, 1, 1, 8, 7, CLEAN},
        {NUMERIC_TO<TDW_C_INTERVAL_MONTH>, SQL_C_INTERVAL_MONTH, "11", 2, 6, 2, 0, 12, 11, CLEAN},
        {NUMERIC_TO<TDW_C_INTERVAL_DAY>, SQL_C_INTERVAL_DAY, "-1000000000", 10, 6, 3, 1, 8, -1, INTERVAL_BELOW},
        {NUMERIC_TO<TDW_C_INTERVAL_DAY>, SQL_C_INTERVAL_DAY, "100", 2, 6, 3, 0, 8, -1, INTERVAL_ABOVE},
        {NUMERIC_TO<TDW_C_INTERVAL_DAY>, SQL_C_INTERVAL_DAY, "100", -1, 6, 3, 0, 8, -1, INTERVAL_ABOVE},
        {NUMERIC_TO<TDW_C_INTERVAL_HOUR>, SQL_C_INTERVAL_HOUR, "23", 2, 6, 4, 0, 12, 23, CLEAN},
        {NUMERIC_TO<TDW_C_INTERVAL_MINUTE>, SQL_C_INTERVAL_MINUTE, "25.75", 2, 6, 5, 0, 16, 25, FRACTION_POSITIVE},
        {NUMERIC_TO<TDW_C_INTERVAL_SECOND>, SQL_C_INTERVAL_SECOND, "12.50", 2, 1, 6, 0, 20, 12, CLEAN},
        {NUMERIC_TO<TDW_C_INTERVAL_SECOND>, SQL_C_INTERVAL_SECOND, "12.51", 2, 1, 6, 0, 20, 12, FRACTION_POSITIVE},
        {NUMERIC_TO<TDW_C_INTERVAL_SECOND>, SQL_C_INTERVAL_SECOND, "-12.5", 2, 6, 6, 1, 20, 12, CLEAN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " into C type " << c.m_cType);
        ExactSource source(c.m_value);
        CDataWrapper target(c.m_cType);
        target.Metadata->m_length = c.m_leadingPrecision;
        target.Metadata->m_precision = c.m_fractionalPrecision;
        TargetBuffer buffer(28);
        buffer.Bind(target);
        AutoPtr<ConversionResult> result = ConvertWith(c.m_create, source, target);
        ExpectResult(result.Get(), c.m_result);
        EXPECT_EQ(28, target.OutputLength);
        // The seconds' fraction is checked below; every other field is zero.
        const int64_t fraction =
            (C_IS_SECOND == c.m_type) ? static_cast<int64_t>(ReadAt<uint32_t>(buffer.Bytes(), 24)) : -1;
        // Seconds rows pass the fraction just read from the buffer as the expected one, so the
        // table itself does not pin its value; other types pass -1.
        ExpectCInterval(buffer.Bytes(), c.m_type, c.m_sign, c.m_offset, c.m_field, fraction);
    }

    // The fraction, in units of the target's seconds precision.
    ExactSource source("-12.5");
    CDataWrapper target(SQL_C_INTERVAL_SECOND);
    TargetBuffer buffer(28);
    buffer.Bind(target);
    ConvertWith(NUMERIC_TO<TDW_C_INTERVAL_SECOND>, source, target);
    // The precision is not set here, and the expected unit is a millionth of a second: 0.5 becomes
    // 500000. The fraction is unsigned, as the minus sign is kept in the sign field.
    EXPECT_EQ(500000u, ReadAt<uint32_t>(buffer.Bytes(), 24));
}

// A NULL value sets only the null flag; without a buffer every check runs
// and only the length is given back.
// A holder that keeps a number no record holds beside its marked record.
class LongSource : public SourceValue
{
public:
    // isVarint: a NUMERIC of its own digits (displayed in 73 characters),
    // else a DECIMAL of its own scale (8264).
    LongSource(bool negative, const std::string& digits, int64_t exponent, bool isVarint = false)
        : SourceValue(isVarint ? SQL_NUMERIC : SQL_DECIMAL)
    {
        // Exactly one of the two flags is set, matching the SQL type given to the base. They
        // select which display limit the text conversions apply.
        Data().GetMetadata()->m_isPrecisionOfValue = isVarint;
        Data().GetMetadata()->m_isScaleOfValue = !isVarint;
        // Has to come before SetLongNumber, which refuses the number on a holder that has not
        // accepted long ones.
        Data().AcceptLongNumbers();
        // The value is the digits read as an integer times ten to the exponent, with the sign kept
        // apart: "15" with exponent -1 would be 1.5.
        TDWLongNumber number;
        number.m_isNegative = negative;
        number.m_digits = digits;
        number.m_exponent = exponent;
        // A constructor cannot use the fatal ASSERT macros, since they return from the function; a
        // refusal is recorded as a failure and the test goes on.
        EXPECT_TRUE(Data().SetLongNumber(number));
    }
};

std::string Digits(size_t count)
{
    std::string digits;
    for (size_t i = 0; i < count; ++i)
    {
        // Cycles through 1 to 9, so Digits(11) is "12345678912". There is no zero at either end,
        // so the expected length and exponent follow directly from the count.
        digits.push_back(static_cast<char>('1' + i % 9));
    }
    return digits;
}

// Only a holder that accepted long numbers keeps one.
TEST_F(SqlToCExactConvertersTest, LongNumbersAreKeptOnlyWhereAccepted)
{
    ExactSource source("1.5", SQL_DECIMAL);
    TDWLongNumber number;
    number.m_digits = Digits(100);
    // The refusal must leave the holder as it was: no long number appears, and the conversion
    // below still gives the record's "1.5".
    EXPECT_FALSE(source.Data().SetLongNumber(number));
    EXPECT_EQ(nullptr, source.Data().GetLongNumber());
    ExpectTextConversion(NUMERIC_TO<TDW_C_CHAR>, source, SQL_C_CHAR, ENC_UTF8, 8, "1.5", 3, CLEAN);
}

// The text of a long number follows a record's rules (plain, the fraction
// cut, 22003 when the integer digits do not fit, the leading-zero switch);
// beyond a record's exponents it is scientific and written whole or not at
// all. A text longer than its type's display size is out of range whatever
// the buffer: no description covers it.
TEST_F(SqlToCExactConvertersTest, LongNumbersAsText)
{
    const std::string hundred = Digits(100);
    // The value of the exponent -50 rows: a sign, 50 digits, a point and 50 digits, 102 characters
    // in all. Its first 51 characters are the sign and integer part, the least that may be
    // written, which with the terminator needs 52 bytes in UTF-8.
    const std::string mixed = "-" + hundred.substr(0, 50) + "." + hundred.substr(50);
    const struct
    {
        Creator m_create;
        int16_t m_cType;
        EncodingType m_encoding;
        int64_t m_bufferLength;
        bool m_negative;
        // Places the point, and at the extremes selects scientific form. The exponent shown there
        // belongs to the first digit: 100 digits with exponent 8200 give 8200 + 99, hence
        // "E+8299", and -9000 gives "E-8901". That last text has 107 characters, so a 107-byte
        // buffer has no room for the terminator and receives nothing.
        int64_t m_exponent;
        bool m_leadingZero;
        std::string m_text; // "": nothing written
        int64_t m_outputLength;
        Expected m_result;
    } cases[] = {
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 101, false, 0, false, hundred, 100, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 100, false, 0, false, "", 100, OUT_OF_RANGE_NO_SIDE},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 103, true, -50, false, mixed, 102, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 60, true, -50, false, mixed.substr(0, 59), 102,
         STRING_CUT},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 53, true, -50, false, mixed.substr(0, 51), 102,
         STRING_CUT},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 52, true, -50, false, mixed.substr(0, 51), 102,
         STRING_CUT},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 51, true, -50, false, "", 102, OUT_OF_RANGE_NO_SIDE},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 200, false, -100, false, "." + hundred, 101, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 200, false, -100, true, "0." + hundred, 102, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 200, false, -102, false, ".00" + hundred, 103, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 200, false, 2, false, hundred + "00", 102, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 200, true, 8200, false,
         "-1." + hundred.substr(1) + "E+8299", 108, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 200, false, -9000, false,
         "1." + hundred.substr(1) + "E-8901", 107, CLEAN},
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, ENC_UTF8, 107, false, -9000, false, "", 107,
         OUT_OF_RANGE_NO_SIDE},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, ENC_UTF16_LE, 206, true, -50, false, mixed, 204, CLEAN},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, ENC_UTF16_LE, 120, true, -50, false, mixed.substr(0, 59), 204,
         STRING_CUT},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, ENC_UTF32_BE, 240, true, -50, false, mixed.substr(0, 59), 408,
         STRING_CUT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "exponent " << c.m_exponent << " encoding " << c.m_encoding
                                          << " into " << c.m_bufferLength);
        ConversionTextSettings::SetExactNumericLeadingZero(c.m_leadingZero);
        LongSource source(c.m_negative, hundred, c.m_exponent);
        ExpectTextConversion(c.m_create, source, c.m_cType, c.m_encoding, c.m_bufferLength,
                             c.m_text.empty() ? nullptr : c.m_text.c_str(), c.m_outputLength, c.m_result);
    }
    // Puts the switch in a known state for the checks below, whatever the last table row used.
    ConversionTextSettings::SetExactNumericLeadingZero(false);
    const Expected beyond{u"LongNumberOutOfRange", 2};
    // A sign and 73 digits make 74 characters, one more than the 73 allowed. The 200-byte buffer
    // would hold them, so the refusal comes from the display limit, and the reported length is 0
    // rather than the text's length.
    LongSource longVarint(true, Digits(73), 0, true);
    ExpectTextConversion(NUMERIC_TO<TDW_C_CHAR>, longVarint, SQL_C_CHAR, ENC_UTF8, 200, nullptr, 0, beyond);
    // The longest text still allowed: a sign and 72 digits are 73 characters, and 74 bytes add
    // just the terminator.
    LongSource widestVarint(true, Digits(72), 0, true);
    ExpectTextConversion(NUMERIC_TO<TDW_C_CHAR>, widestVarint, SQL_C_CHAR, ENC_UTF8, 74,
                         ("-" + Digits(72)).c_str(), 73, CLEAN);
    // One digit past the 8264 of a DECIMAL. The limit counts characters, not bytes: the UTF-16
    // text would need 16532 bytes with its terminator, well within 40000.
    LongSource longDecimal(false, Digits(8265), 0);
    ExpectTextConversion(NUMERIC_TO<TDW_C_WCHAR>, longDecimal, SQL_C_WCHAR, ENC_UTF16_LE, 40000, nullptr, 0,
                         beyond);
}

// Floating targets take the nearest value; integers, bits, C NUMERIC and
// intervals the integer part with the fraction cut, as for a record.
TEST_F(SqlToCExactConvertersTest, LongNumbersAsNumbers)
{
    const std::string hundred = Digits(100);
    // With exponent -98 this is exactly 12. It must come out clean, because dropping zeros after
    // the point loses nothing.
    const std::string twelve = "12" + std::string(98, '0');
    // With exponent -100 this is 1.5 with a further 1 in the hundredth decimal place, so a cut
    // that leaves 1.50 must still be reported.
    const std::string tail = "15" + std::string(98, '0') + "1";
    // The exponent decides how much of the digits is integer part: the hundred digits with -97 are
    // 123.4..., which fits an unsigned byte, and with -96 are 1234.5..., which does not. One digit
    // is enough for a long number if the exponent is extreme: -1 times ten to the -10000 is stored
    // as 0 with a fraction cut.
    const struct
    {
        Creator m_create;
        int16_t m_cType;
        bool m_negative;
        std::string m_digits;
        int64_t m_exponent;
        const char* m_stored; // nullptr: nothing stored
        Expected m_result;
    } cases[] = {
        {NUMERIC_TO<TDW_C_SBIGINT>, SQL_C_SBIGINT, false, hundred, 0, nullptr, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_SBIGINT>, SQL_C_SBIGINT, true, hundred, 0, nullptr, OUT_OF_RANGE_BELOW},
        {NUMERIC_TO<TDW_C_SBIGINT>, SQL_C_SBIGINT, false, twelve, -98, "12", CLEAN},
        {NUMERIC_TO<TDW_C_SBIGINT>, SQL_C_SBIGINT, true, tail, -100, "-1", FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_SBIGINT>, SQL_C_SBIGINT, true, "1", -10000, "0", FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_SBIGINT>, SQL_C_SBIGINT, false, hundred, -100, "0", FRACTION_POSITIVE},
        {NUMERIC_TO<TDW_C_SLONG>, SQL_C_SLONG, false, "15", 9000, nullptr, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_UTINYINT>, SQL_C_UTINYINT, false, hundred, -97, "123", FRACTION_POSITIVE},
        {NUMERIC_TO<TDW_C_UTINYINT>, SQL_C_UTINYINT, false, hundred, -96, nullptr, OUT_OF_RANGE_ABOVE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_digits.size() << " digits, exponent " << c.m_exponent
                                          << " into C type " << c.m_cType);
        LongSource source(c.m_negative, c.m_digits, c.m_exponent);
        // Covers just the three integer types of the table above; a row with another type needs
        // its width, and possibly its signedness below, added here.
        const size_t width = (SQL_C_SBIGINT == c.m_cType) ? 8 : (SQL_C_SLONG == c.m_cType) ? 4 : 1;
        ExpectIntegerConversion(c.m_create, source, c.m_cType, width, SQL_C_UTINYINT != c.m_cType, c.m_stored,
                                c.m_result);
    }

    // Expected floating values come from strtod and strtof on the same digits. The text has no
    // decimal point, so the locale does not matter, and strtof avoids rounding to double first. A
    // value too small for a double becomes 0 and is clean, unlike the integer targets, which
    // report the cut.
    const struct
    {
        Creator m_create;
        int16_t m_cType;
        bool m_negative;
        std::string m_digits;
        int64_t m_exponent;
        double m_stored; // NaN: nothing stored
        Expected m_result;
    } others[] = {
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, false, hundred, 0, std::strtod(hundred.c_str(), nullptr), CLEAN},
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, true, hundred, -150,
         -std::strtod((hundred + "E-150").c_str(), nullptr), CLEAN},
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, true, "15", 8999, -HUGE_VAL, OUT_OF_RANGE_BELOW},
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, false, hundred, 210, HUGE_VAL, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_DOUBLE>, SQL_C_DOUBLE, false, "1", -10000, 0, CLEAN},
        {NUMERIC_TO<TDW_C_FLOAT>, SQL_C_FLOAT, false, hundred, -70, std::strtof((hundred + "E-70").c_str(), nullptr),
         CLEAN},
        {NUMERIC_TO<TDW_C_FLOAT>, SQL_C_FLOAT, false, hundred, 0, HUGE_VAL, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, false, tail, -100, 1, FRACTION_POSITIVE},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, false, hundred, -100, 0, FRACTION_NEGATIVE},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, true, "1", -10000, NAN, OUT_OF_RANGE_BELOW},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, false, hundred, 0, NAN, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_BINARY>, SQL_C_BINARY, false, hundred, 0, NAN, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : others)
    {
        SCOPED_TRACE(::testing::Message() << c.m_digits.size() << " digits, exponent " << c.m_exponent
                                          << " into C type " << c.m_cType);
        LongSource source(c.m_negative, c.m_digits, c.m_exponent);
        CDataWrapper target(c.m_cType);
        // Enough for the 38-byte record, so the binary row is refused because the number has no
        // record image, not for lack of room.
        target.Metadata->m_octetLength = 40;
        TargetBuffer buffer(40);
        buffer.Bind(target);
        AutoPtr<ConversionResult> result = ConvertWith(c.m_create, source, target);
        ExpectResult(result.Get(), c.m_result);
        ExpectStored(buffer, c.m_cType, c.m_stored);
    }

    // C NUMERIC at the application's precision and scale.
    LongSource fraction(false, tail, -100);
    CDataWrapper target(SQL_C_NUMERIC);
    target.Metadata->m_precision = 38;
    // 1.5 at scale 2 is stored as 150, and the digit far behind it makes the result a fraction
    // cut.
    target.Metadata->m_scale = 2;
    TargetBuffer buffer(19);
    buffer.Bind(target);
    AutoPtr<ConversionResult> result = ConvertWith(NUMERIC_TO<TDW_C_NUMERIC>, fraction, target);
    ExpectResult(result.Get(), FRACTION_POSITIVE);
    EXPECT_EQ(1, buffer.Bytes()[2]);
    EXPECT_EQ(150u, ReadAt<uint32_t>(buffer.Bytes(), 3));
    // Reuses the target with precision 38, which a hundred integer digits exceed.
    LongSource whole(false, hundred, 0);
    result = ConvertWith(NUMERIC_TO<TDW_C_NUMERIC>, whole, target);
    ExpectResult(result.Get(), OUT_OF_RANGE_ABOVE);
}

// The expected result is the same as with a buffer, so range and fraction checks cannot depend on
// having somewhere to write: 1E10 is still out of range for a 4-byte integer. The length is the
// one a full conversion would report, such as 14 bytes for the 7 wide characters of "-12.345".
TEST_F(SqlToCExactConvertersTest, NullSourceAndNoBuffer)
{
    const struct
    {
        Creator m_create;
        int16_t m_cType;
        const char* m_value;
        int64_t m_outputLength;
        Expected m_result;
    } cases[] = {
        {NUMERIC_TO<TDW_C_CHAR>, SQL_C_CHAR, "-12.345", 7, CLEAN},
        {NUMERIC_TO<TDW_C_WCHAR>, SQL_C_WCHAR, "-12.345", 14, CLEAN},
        {NUMERIC_TO<TDW_C_SLONG>, SQL_C_SLONG, "1E10", 4, OUT_OF_RANGE_ABOVE},
        {NUMERIC_TO<TDW_C_NUMERIC>, SQL_C_NUMERIC, "0.25", 19, FRACTION_POSITIVE},
        {NUMERIC_TO<TDW_C_INTERVAL_DAY>, SQL_C_INTERVAL_DAY, "100", 28, INTERVAL_ABOVE},
        {NUMERIC_TO<TDW_C_BIT>, SQL_C_BIT, "0.5", 1, FRACTION_NEGATIVE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " into C type " << c.m_cType);
        ExactSource source(c.m_value);
        ExpectNoBufferThenNull(c.m_create, source, c.m_cType, c.m_outputLength, c.m_result);
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
