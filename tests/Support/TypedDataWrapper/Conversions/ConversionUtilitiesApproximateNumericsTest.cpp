/*
 * Exercises the conversions from double and float to integers, bits, floats, exact numerics and
 * text. The tests walk tables whose rows pair an input with the expected output and the expected
 * result. A fresh RecordingListener for each row catches what the routine posts, and ExpectResult
 * compares the last posting with the row. Where a refused conversion must leave its target alone,
 * the target is filled beforehand, so that nothing stored can be told from a stored zero. Float
 * rows call the float routines, whose limits differ from those for doubles.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "tests/Support/TypedDataWrapper/Conversions/NumericsTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;
using Kind = CIntervalType;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The enumerators are printed as plain numbers in the failure traces, so a trace with target 4
// means INT32.
enum IntegerTarget
{
    INT8,
    UINT8,
    INT16,
    UINT16,
    INT32,
    UINT32,
    INT64,
    UINT64
};

// Runs the routine of the target for a double or a float source and gives
// the stored value as text, or "" when nothing was stored.
template <typename Integer, typename Number>
std::string Run(void (*routine)(Number, Integer*, IConversionListener&), Number value, IConversionListener& listener)
{
    // The extra byte shifts the target off its natural alignment and doubles as a guard in front
    // of it.
    unsigned char bytes[sizeof(Integer) + 1];
    std::memset(bytes, UNTOUCHED, sizeof(bytes));
    // One byte in: the routine must not need an aligned target.
    routine(value, reinterpret_cast<Integer*>(bytes + 1), listener);
    // Storing is detected by a change in the fill pattern. An expected value made up entirely of
    // the fill byte would be taken for nothing stored, so table rows must avoid such a value.
    bool untouched = true;
    for (unsigned char byte : bytes)
    {
        untouched = untouched && (UNTOUCHED == byte);
    }
    // Only the bytes from index 1 on belong to the target, so the first must keep its fill
    // whatever the outcome.
    EXPECT_EQ(UNTOUCHED, bytes[0]);
    if (untouched)
    {
        return "";
    }
    // ReadAt fetches the value from the odd offset. The one-byte types promote to int in
    // to_string, so -128 comes out as "-128" and not as a character.
    return std::to_string(ReadAt<Integer>(bytes, 1));
}

// The integer type is deduced from the routine's address, so choosing the routine also fixes the
// buffer size in Run. UINT64 is handled by the default branch, which gives every path a return
// value.
std::string RunDouble(IntegerTarget target, double value, IConversionListener& listener)
{
    switch (target)
    {
    case INT8:
        return Run(&ConversionUtilities::DoubleToInt8, value, listener);
    case UINT8:
        return Run(&ConversionUtilities::DoubleToUInt8, value, listener);
    case INT16:
        return Run(&ConversionUtilities::DoubleToInt16, value, listener);
    case UINT16:
        return Run(&ConversionUtilities::DoubleToUInt16, value, listener);
    case INT32:
        return Run(&ConversionUtilities::DoubleToInt32, value, listener);
    case UINT32:
        return Run(&ConversionUtilities::DoubleToUInt32, value, listener);
    case INT64:
        return Run(&ConversionUtilities::DoubleToInt64, value, listener);
    default:
        return Run(&ConversionUtilities::DoubleToUInt64, value, listener);
    }
}

// The value stays a float all the way, so the range checks for floats are the ones tested.
// Widening it and calling RunDouble would bypass them.
std::string RunFloat(IntegerTarget target, float value, IConversionListener& listener)
{
    switch (target)
    {
    case INT8:
        return Run(&ConversionUtilities::FloatToInt8, value, listener);
    case UINT8:
        return Run(&ConversionUtilities::FloatToUInt8, value, listener);
    case INT16:
        return Run(&ConversionUtilities::FloatToInt16, value, listener);
    case UINT16:
        return Run(&ConversionUtilities::FloatToUInt16, value, listener);
    case INT32:
        return Run(&ConversionUtilities::FloatToInt32, value, listener);
    case UINT32:
        return Run(&ConversionUtilities::FloatToUInt32, value, listener);
    case INT64:
        return Run(&ConversionUtilities::FloatToInt64, value, listener);
    default:
        return Run(&ConversionUtilities::FloatToUInt64, value, listener);
    }
}

// Limits of every width, the whole-part range test, truncation toward zero,
// the powers of two next to limits a double or float cannot hold, NaN and
// the infinities.
TEST(ApproximateToIntegerTest, DoubleLimitsAndTruncation)
{
    // For INT8, -128.5 truncates to -128, which fits, so it is stored with a fraction report,
    // while -129.0 is refused. For the same reason -0.5 becomes 0 in an unsigned target, but -1.0
    // is below range. The 64-bit rows use neighbouring doubles: 2^63 - 1 has no double of its own,
    // so 9223372036854774784, which is 2^63 - 1024, is the largest accepted for INT64 and 2^63
    // itself must be refused.
    const struct
    {
        IntegerTarget m_target;
        double m_value;
        // An empty text means that the target was left untouched.
        const char* m_stored;
        Expected m_result;
    } cases[] = {
        {INT8, 127.0, "127", CLEAN},
        {INT8, 127.9, "127", FRACTION_POSITIVE},
        {INT8, 128.0, "", OUT_OF_RANGE_ABOVE},
        {INT8, -128.0, "-128", CLEAN},
        {INT8, -128.5, "-128", FRACTION_NEGATIVE},
        {INT8, -129.0, "", OUT_OF_RANGE_BELOW},
        {UINT8, 255.9, "255", FRACTION_POSITIVE},
        {UINT8, 256.0, "", OUT_OF_RANGE_ABOVE},
        {UINT8, -0.5, "0", FRACTION_NEGATIVE},
        {UINT8, -0.001, "0", FRACTION_NEGATIVE},
        {UINT8, -1.0, "", OUT_OF_RANGE_BELOW},
        {UINT8, -0.0, "0", CLEAN},
        {INT16, -32768.0, "-32768", CLEAN},
        {INT16, 32768.0, "", OUT_OF_RANGE_ABOVE},
        {UINT16, 65535.0, "65535", CLEAN},
        {UINT16, 65536.0, "", OUT_OF_RANGE_ABOVE},
        {INT32, 2147483646.9, "2147483646", FRACTION_POSITIVE},
        {INT32, 2147483647.5, "2147483647", FRACTION_POSITIVE},
        {INT32, 2147483648.0, "", OUT_OF_RANGE_ABOVE},
        {INT32, -2.5, "-2", FRACTION_NEGATIVE},
        {INT32, 2.5, "2", FRACTION_POSITIVE},
        {INT32, -2147483648.9, "-2147483648", FRACTION_NEGATIVE},
        {INT32, -2147483649.0, "", OUT_OF_RANGE_BELOW},
        {UINT32, 4294967295.0, "4294967295", CLEAN},
        {UINT32, 4294967296.0, "", OUT_OF_RANGE_ABOVE},
        {UINT32, -0.5, "0", FRACTION_NEGATIVE},
        {INT64, 9223372036854774784.0, "9223372036854774784", CLEAN},
        {INT64, 9223372036854775808.0, "", OUT_OF_RANGE_ABOVE},
        {INT64, -9223372036854775808.0, "-9223372036854775808", CLEAN},
        {INT64, -9223372036854777856.0, "", OUT_OF_RANGE_BELOW},
        {UINT64, 9223372036854775808.0, "9223372036854775808", CLEAN},
        {UINT64, 18446744073709549568.0, "18446744073709549568", CLEAN},
        {UINT64, 18446744073709551616.0, "", OUT_OF_RANGE_ABOVE},
        {UINT64, -0.5, "0", FRACTION_NEGATIVE},
        {INT32, NaN, "", OUT_OF_RANGE_NO_SIDE},
        {UINT64, NaN, "", OUT_OF_RANGE_NO_SIDE},
        {INT64, INF, "", OUT_OF_RANGE_ABOVE},
        {INT8, -INF, "", OUT_OF_RANGE_BELOW},
        {UINT16, -INF, "", OUT_OF_RANGE_BELOW},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "target " << c.m_target << " value " << c.m_value);
        RecordingListener listener;
        // Run returns a std::string, so this compares characters and not pointers. It must come
        // before the check of the listener, because it performs the conversion.
        EXPECT_EQ(c.m_stored, RunDouble(c.m_target, c.m_value, listener));
        ExpectResult(listener.Last(), c.m_result);
        // A clean conversion posts nothing and others post once. A value such as 127.9 must not
        // produce several reports.
        EXPECT_LE(listener.Count(), 1u);
    }
}

TEST(ApproximateToIntegerTest, FloatsAreCheckedAsFloats)
{
    // The largest INT32, 2147483647, rounds up to 2147483648 as a float, so a comparison with the
    // limit converted to float would let 2147483648.0f through. The largest float that fits is
    // 2147483520, which is 2^31 - 128; for UINT32 it is 4294967040, which is 2^32 - 256.
    const struct
    {
        IntegerTarget m_target;
        float m_value;
        const char* m_stored;
        Expected m_result;
    } cases[] = {
        {INT32, 2147483648.0f, "", OUT_OF_RANGE_ABOVE},
        {INT32, 2147483520.0f, "2147483520", CLEAN},
        {INT32, -2147483648.0f, "-2147483648", CLEAN},
        {UINT32, 4294967296.0f, "", OUT_OF_RANGE_ABOVE},
        {UINT32, 4294967040.0f, "4294967040", CLEAN},
        {INT64, 9223372036854775808.0f, "", OUT_OF_RANGE_ABOVE},
        {UINT64, 18446744073709551616.0f, "", OUT_OF_RANGE_ABOVE},
        {UINT8, 1.5f, "1", FRACTION_POSITIVE},
        {INT16, -1.25f, "-1", FRACTION_NEGATIVE},
        {UINT16, -0.25f, "0", FRACTION_NEGATIVE},
        {UINT16, -1.0f, "", OUT_OF_RANGE_BELOW},
        {INT8, std::numeric_limits<float>::quiet_NaN(), "", OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "target " << c.m_target << " value " << c.m_value);
        RecordingListener listener;
        EXPECT_EQ(c.m_stored, RunFloat(c.m_target, c.m_value, listener));
        ExpectResult(listener.Last(), c.m_result);
    }

    // No target: the same checks and results.
    RecordingListener listener;
    // Both calls share this listener, so its last result has to be checked after each one, before
    // the next call replaces it.
    ConversionUtilities::FloatToInt32(3e9f, nullptr, listener);
    ExpectResult(listener.Last(), OUT_OF_RANGE_ABOVE);
    ConversionUtilities::DoubleToUInt8(7.5, nullptr, listener);
    ExpectResult(listener.Last(), FRACTION_POSITIVE);
}

TEST(ApproximateToBitTest, DoublesAndFloats)
{
    // The lower bound differs from that of the integer targets: -0.1 is out of range here,
    // although it would truncate to 0 and an unsigned integer accepts -0.5. At the upper end the
    // fraction is cut, so 1.7 stores 1 and only 2.0 is refused.
    const struct
    {
        double m_value;
        int m_bit; // -1: nothing stored
        Expected m_result;
    } cases[] = {
        {0.0, 0, CLEAN},
        {1.0, 1, CLEAN},
        {0.3, 0, FRACTION_POSITIVE},
        {0.5, 0, FRACTION_POSITIVE},
        {1.5, 1, FRACTION_POSITIVE},
        {1.7, 1, FRACTION_POSITIVE},
        {2.0, -1, OUT_OF_RANGE_ABOVE},
        {INF, -1, OUT_OF_RANGE_ABOVE},
        {-0.1, -1, OUT_OF_RANGE_BELOW},
        {NaN, -1, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        uint8_t bit = UNTOUCHED;
        RecordingListener listener;
        ConversionUtilities::DoubleToBit(c.m_value, &bit, listener);
        // A negative m_bit stands for a refused conversion, after which the fill value must still
        // be there.
        EXPECT_EQ(c.m_bit < 0 ? UNTOUCHED : c.m_bit, bit);
        ExpectResult(listener.Last(), c.m_result);

        uint8_t floatBit = UNTOUCHED;
        RecordingListener floatListener;
        // The cast may change the last digits of values such as 0.3, but it moves no row across 0,
        // 1 or 2, so the same expectations serve both widths. Infinity and NaN survive it.
        ConversionUtilities::FloatToBit(static_cast<float>(c.m_value), &floatBit, floatListener);
        EXPECT_EQ(c.m_bit < 0 ? UNTOUCHED : c.m_bit, floatBit);
        ExpectResult(floatListener.Last(), c.m_result);
    }
}

TEST(ApproximateToFloatTest, RangeOfTheFloat)
{
    const float largest = std::numeric_limits<float>::max();
    // Unlike the integer targets, a value beyond the float range is still stored: 1e300 becomes
    // infinity and is reported as above range. An infinite source is reported the same way.
    // Underflow is silent, so 1e-50 becomes 0 without a result.
    const struct
    {
        double m_value;
        float m_stored;
        Expected m_result;
    } cases[] = {
        {1.5, 1.5f, CLEAN},
        {3.4028234663852886e38, largest, CLEAN},
        {-3.4028234663852886e38, -largest, CLEAN},
        {1e300, std::numeric_limits<float>::infinity(), OUT_OF_RANGE_ABOVE},
        {-1e300, -std::numeric_limits<float>::infinity(), OUT_OF_RANGE_BELOW},
        {INF, std::numeric_limits<float>::infinity(), OUT_OF_RANGE_ABOVE},
        {1e-50, 0.0f, CLEAN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        float stored = 0;
        // Starts at 0 so that the 4 checked below, the size of a float, must have been written by
        // the routine, also for the rows that are out of range.
        int64_t length = 0;
        RecordingListener listener;
        ConversionUtilities::DoubleToFloat(c.m_value, &stored, length, listener);
        EXPECT_EQ(4, length);
        EXPECT_EQ(c.m_stored, stored);
        ExpectResult(listener.Last(), c.m_result);
    }
    float stored = 0;
    int64_t length = 0;
    RecordingListener listener;
    ConversionUtilities::DoubleToFloat(NaN, &stored, length, listener);
    // NaN is unequal to everything, itself included, so it cannot be a row in the table above,
    // where the stored value is checked with EXPECT_EQ. It converts without any report, whereas
    // infinity is reported.
    EXPECT_TRUE(std::isnan(stored));
    EXPECT_EQ(0u, listener.Count());
}

TEST(ApproximateToCNumericTest, ThroughTheExactValue)
{
    const struct
    {
        double m_value;
        bool m_asFloat;
        int16_t m_precision;
        int16_t m_scale;
        // The magnitude is the value times ten to the power of the scale, cut toward zero. With
        // scale 1, -1.25 gives 12 and a report of the lost fraction. The sign is kept apart: 1 for
        // positive, 0 for negative.
        uint16_t m_magnitude;
        uint8_t m_sign;
        Expected m_result;
    } cases[] = {
        // 0.10000000000000001 loses a non-zero digit; the float's 0.1 does not.
        {0.1, false, 10, 5, 10000, 1, FRACTION_POSITIVE},
        {0.1, true, 10, 5, 10000, 1, CLEAN},
        {-1.5, false, 5, 1, 15, 0, CLEAN},
        {-1.25, true, 5, 1, 12, 0, FRACTION_NEGATIVE},
        {12345.0, false, 3, 0, 0, 1, OUT_OF_RANGE_ABOVE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << (c.m_asFloat ? " float" : " double"));
        CNumericStruct numeric;
        // The non-zero fill makes the last row meaningful. 12345 does not fit precision 3, yet
        // precision, scale and sign must be set and the checked magnitude bytes must be 0, which
        // can only hold if the routine wrote them.
        std::memset(&numeric, 0xA5, sizeof(numeric));
        int64_t length = 0;
        RecordingListener listener;
        if (c.m_asFloat)
        {
            ConversionUtilities::FloatToCNumeric(static_cast<float>(c.m_value), &numeric, length, c.m_precision,
                                                 c.m_scale, listener);
        }
        else
        {
            ConversionUtilities::DoubleToCNumeric(c.m_value, &numeric, length, c.m_precision, c.m_scale, listener);
        }
        EXPECT_EQ(19, length);
        ExpectResult(listener.Last(), c.m_result);
        EXPECT_EQ(c.m_precision, numeric.Precision);
        EXPECT_EQ(c.m_scale, numeric.Scale);
        EXPECT_EQ(c.m_sign, numeric.Sign);
        // The magnitude is stored with its lowest byte first: 10000 is 0x2710, so Value[0] is 0x10
        // and Value[1] is 0x27. Only two bytes are joined here, so expected magnitudes have to
        // stay below 65536.
        EXPECT_EQ(c.m_magnitude, numeric.Value[0] | (numeric.Value[1] << 8));
    }
}

// An exact number cannot hold NaN or an infinity: out of range, nothing written.
TEST(ApproximateToCNumericTest, SpecialValuesAreOutOfRange)
{
    const struct
    {
        double m_value;
        Expected m_result;
    } cases[] = {{INF, OUT_OF_RANGE_ABOVE}, {-INF, OUT_OF_RANGE_BELOW}, {NaN, OUT_OF_RANGE_NO_SIDE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        // Raw bytes replace the struct so that the whole target can be checked for writes. This
        // differs from a finite value that is too large, which does fill the struct.
        TargetBuffer buffer(19);
        int64_t length = 0;
        RecordingListener listener;
        ConversionUtilities::DoubleToCNumeric(c.m_value, reinterpret_cast<CNumericStruct*>(buffer.Bytes()), length,
                                              38, 0, listener);
        EXPECT_EQ(19, length);
        ExpectResult(listener.Last(), c.m_result);
        EXPECT_TRUE(buffer.IsUntouched());

        RecordingListener floatListener;
        // With a null target the float routine must still report the same side.
        ConversionUtilities::FloatToCNumeric(static_cast<float>(c.m_value), nullptr, length, 38, 0, floatListener);
        ExpectResult(floatListener.Last(), c.m_result);
    }
}

// The trailing underscore keeps these names apart from the DBL_MAX family of macros in <cfloat>,
// which the preprocessor would replace.
constexpr double DBL_MAX_ = std::numeric_limits<double>::max();
// For floating types min() is the smallest positive normal number and not the most negative one,
// which is why the tables negate the maximum instead.
constexpr double DBL_MIN_ = std::numeric_limits<double>::min();
// Float limits are kept as doubles to fit the table's value column. Widening is exact, so the cast
// back to float in the loop restores the same number.
constexpr double FLT_MAX_ = std::numeric_limits<float>::max();
constexpr double FLT_MIN_ = std::numeric_limits<float>::min();

TEST(ApproximateToTextTest, NarrowText)
{
    const struct
    {
        double m_value;
        bool m_asFloat;
        // The size includes the terminator: the ten characters of 123456.789 need 11. With 9 the
        // text is cut to "123456.7". With 8 there is room for "123456.", and the bare point is
        // dropped. With 5 not even the whole digits fit, so nothing is written, since losing those
        // would change the number's size.
        int64_t m_bufferLength;
        const char* m_text; // nullptr: nothing written
        // The length of the full text without its terminator, also when the text was cut or
        // refused. A caller can size a new buffer from it: 123456.789 reports 10 even when only
        // "123456" was written.
        int64_t m_length;
        Expected m_result;
    } cases[] = {
        {0.5, false, 20, "0.5", 3, CLEAN},
        {0.1, false, 20, "0.1", 3, CLEAN},
        {1.0 / 3.0, false, 20, "0.3333333333333333", 18, CLEAN},
        // The shortest text that reads back as the same number.
        {-DBL_MAX_, false, 30, "-1.7976931348623157e+308", 24, CLEAN},
        {0.1 + 0.2, false, 30, "0.30000000000000004", 19, CLEAN},
        {DBL_MIN_, false, 30, "2.2250738585072014e-308", 23, CLEAN},
        {FLT_MAX_, true, 30, "3.4028235e+38", 13, CLEAN},
        {-FLT_MAX_, true, 30, "-3.4028235e+38", 14, CLEAN},
        {FLT_MIN_, true, 30, "1.1754944e-38", 13, CLEAN},
        {1e-10 / 3.0, false, 40, "0.000000000033333333333333335", 29, CLEAN},
        {1e-15, false, 20, "0.000000000000001", 17, CLEAN},
        {1e20, false, 20, "1e+20", 5, CLEAN},
        {-2.25, false, 20, "-2.25", 5, CLEAN},
        {0.0, false, 20, "0", 1, CLEAN},
        {-0.0, false, 20, "-0", 2, CLEAN},
        {2147483648.0, false, 20, "2147483648", 10, CLEAN},
        {123456.789, false, 11, "123456.789", 10, CLEAN},
        {123456.789, false, 8, "123456", 10, STRING_CUT},
        {123456.789, false, 9, "123456.7", 10, STRING_CUT},
        {-123456.789, false, 8, "-123456", 11, STRING_CUT},
        {123456.789, false, 5, nullptr, 10, OUT_OF_RANGE_NO_SIDE},
        {12345.678, false, 4, nullptr, 9, OUT_OF_RANGE_NO_SIDE},
        // Exponent form is never cut; below one the whole digits are "0",
        // which is what a short buffer keeps.
        {1e-16, false, 6, "1e-16", 5, CLEAN},
        {1e-16, false, 4, "0", 5, STRING_CUT},
        {5e-324, false, 2, "0", 6, STRING_CUT},
        {5e-324, false, 1, nullptr, 6, OUT_OF_RANGE_NO_SIDE},
        {-5e-324, false, 3, "-0", 7, STRING_CUT},
        {-5e-324, false, 2, nullptr, 7, OUT_OF_RANGE_NO_SIDE},
        {1e20, false, 5, nullptr, 5, OUT_OF_RANGE_NO_SIDE},
        {0.5, false, 2, "0", 3, STRING_CUT},
        {0.5, false, 1, nullptr, 3, OUT_OF_RANGE_NO_SIDE},
        {INF, false, 9, "INFINITY", 8, CLEAN},
        {INF, false, 8, nullptr, 8, OUT_OF_RANGE_NO_SIDE},
        {-INF, false, 10, "-INFINITY", 9, CLEAN},
        {NaN, false, 4, "NaN", 3, CLEAN},
        {NaN, false, 3, nullptr, 3, OUT_OF_RANGE_NO_SIDE},
        {0.1, true, 20, "0.1", 3, CLEAN},
        {12345678.0, true, 20, "12345678", 8, CLEAN},
        {1.0 / 3.0, true, 20, "0.33333334", 10, CLEAN},
        {1.5, false, -20, nullptr, 3, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << (c.m_asFloat ? " float" : " double") << " into "
                                          << c.m_bufferLength);
        // A negative size would turn into a huge size_t, so it gets an empty buffer. The routine
        // itself still receives the negative number through length.
        TargetBuffer buffer(c.m_bufferLength > 0 ? static_cast<size_t>(c.m_bufferLength) : 0);
        char* target = reinterpret_cast<char*>(buffer.Bytes());
        // Carries the buffer size in and the text length out, so it must be set anew for each row.
        int64_t length = c.m_bufferLength;
        RecordingListener listener;
        if (c.m_asFloat)
        {
            ConversionUtilities::FloatToChar(static_cast<float>(c.m_value), target, length, listener);
        }
        else
        {
            ConversionUtilities::DoubleToChar(c.m_value, target, length, listener);
        }
        EXPECT_EQ(c.m_length, length);
        ExpectResult(listener.Last(), c.m_result);
        if (nullptr == c.m_text)
        {
            EXPECT_TRUE(buffer.IsUntouched());
        }
        else
        {
            EXPECT_STREQ(c.m_text, buffer.Text());
        }
        EXPECT_TRUE(buffer.GuardIntact());
    }

    // Without a target only the length.
    RecordingListener listener;
    // The size 3 is too small for ten characters, but without a target it does not matter: the
    // length is returned and no truncation or range result is posted.
    int64_t length = 3;
    ConversionUtilities::DoubleToChar(123456.789, nullptr, length, listener);
    EXPECT_EQ(10, length);
    length = 1;
    ConversionUtilities::FloatToChar(-std::numeric_limits<float>::infinity(), nullptr, length, listener);
    EXPECT_EQ(9, length);
    EXPECT_EQ(0u, listener.Count());
}

TEST(ApproximateToTextTest, WideText)
{
    // Sizes and lengths count bytes, so the character width of the encoding matters. Sixteen bytes
    // of UTF-32 hold three characters and a terminator, which cuts "-1.5" to "-1." and then to
    // "-1", while the reported length stays 4 * 4 = 16.
    const struct
    {
        double m_value;
        bool m_asFloat;
        EncodingType m_encoding;
        // Bytes that do not make up a whole character go unused. In UTF-16, 17 bytes count as 8
        // units and give the same "123456" as 16 bytes. With 13 bytes there are 6 units, one of
        // them for the terminator, and five characters cannot hold the six whole digits.
        int64_t m_bufferLength;
        const char* m_text; // nullptr: nothing written
        int64_t m_length;
        Expected m_result;
    } cases[] = {
        {1.5, false, ENC_UTF16_LE, 8, "1.5", 6, CLEAN},
        {1.5, false, ENC_UTF16_BE, 8, "1.5", 6, CLEAN},
        {-1.5, true, ENC_UTF32_LE, 16, "-1", 16, STRING_CUT},
        {-1.5, true, ENC_UTF32_BE, 20, "-1.5", 16, CLEAN},
        {1.5, false, ENC_UTF8, 4, "1.5", 3, CLEAN},
        {123456.789, false, ENC_UTF16_LE, 16, "123456", 20, STRING_CUT},
        {123456.789, false, ENC_UTF16_LE, 17, "123456", 20, STRING_CUT},
        {123456.789, false, ENC_UTF16_LE, 13, nullptr, 20, OUT_OF_RANGE_NO_SIDE},
        {1e20, false, ENC_UTF32_BE, 20, nullptr, 20, OUT_OF_RANGE_NO_SIDE},
        {INF, false, ENC_UTF16_LE, 18, "INFINITY", 16, CLEAN},
        {INF, false, ENC_UTF16_LE, 17, nullptr, 16, OUT_OF_RANGE_NO_SIDE},
        {-INF, true, ENC_UTF32_BE, 40, "-INFINITY", 36, CLEAN},
        {NaN, false, ENC_UTF16_BE, 8, "NaN", 6, CLEAN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " encoding " << c.m_encoding << " into "
                                          << c.m_bufferLength);
        TargetBuffer buffer(static_cast<size_t>(c.m_bufferLength));
        int64_t length = c.m_bufferLength;
        RecordingListener listener;
        if (c.m_asFloat)
        {
            ConversionUtilities::FloatToWChar(static_cast<float>(c.m_value), buffer.Bytes(), length, c.m_encoding,
                                              listener);
        }
        else
        {
            ConversionUtilities::DoubleToWChar(c.m_value, buffer.Bytes(), length, c.m_encoding, listener);
        }
        EXPECT_EQ(c.m_length, length);
        ExpectResult(listener.Last(), c.m_result);
        // The expected text may be null here, for rows in which the whole number or the special
        // word does not fit. INFINITY needs 18 bytes in UTF-16 with its terminator, so 17 leave
        // the buffer unwritten.
        ExpectWrittenText(buffer, c.m_text, c.m_encoding);
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
