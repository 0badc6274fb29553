/*
 * Checks how C NUMERIC parameters convert to SQL exact, integer, approximate and character values,
 * mostly through tables of cases. A case builds a raw record with Record, wraps it in a
 * NumericParameter that carries a separate descriptor scale, runs ConvertC into a fresh SqlValue,
 * then compares both the reported result and what the target holds. The tables pin down which
 * scale counts: number targets follow the descriptor's, text targets the record's own byte. In the
 * two number tables the target is filled before the conversion, so a refused case also shows that
 * the old value survived.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlNumericConverters.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "tests/Support/TypedDataWrapper/Conversions/ExactBitsApproximateTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;
using namespace ExactBitsApproximateTest;

// All 128 bits set, the largest magnitude a record can be given here. It has 39 decimal digits, so
// it fits a column of precision 39 and is refused at 38.
constexpr unsigned __int128 MAX_MAGNITUDE = ~static_cast<unsigned __int128>(0);
// Approximate values as the tables print them.
const std::string REAL_123_45 = std::to_string(123.45f);
// StoredNumber formats with std::to_string too, so both sides of a comparison carry the same six
// decimals, here "-0.500000".
const std::string DOUBLE_MINUS_HALF = std::to_string(-0.5);
// MAX_MAGNITUDE times 10^38, the value expected for descriptor scale -38. std::to_string writes
// the whole part out in full, so a double that is off in its last bits gives a different string.
const std::string DOUBLE_MAX_MAGNITUDE_E38 = std::to_string(3.4028236692093846e76);

// Stores the fields as given, without any check, so that the tables can also build records with a
// bad sign byte or a precision byte that does not match the magnitude.
CNumericStruct Record(uint8_t precision, int8_t scale, uint8_t sign, unsigned __int128 magnitude)
{
    CNumericStruct record;
    record.Precision = precision;
    record.Scale = scale;
    record.Sign = sign;
    // The least significant byte goes first: 12345 is 0x3039, so Value[0] becomes 0x39 and
    // Value[1] 0x30. The shift is defined only while VALUE_BYTES is at most 16, the width of the
    // magnitude.
    for (size_t i = 0; i < CNumericStruct::VALUE_BYTES; ++i)
    {
        record.Value[i] = static_cast<uint8_t>(magnitude >> (8 * i));
    }
    return record;
}

// A C NUMERIC parameter whose descriptor gives the scale.
class NumericParameter : public CParameter
{
public:
    // Sets only the metadata's scale and leaves the record's Scale byte alone, so the two can
    // disagree and a test can tell which one the conversion used.
    NumericParameter(const CNumericStruct& record, int16_t descriptorScale)
        : CParameter(SQL_C_NUMERIC, record)
    {
        Wrapper().Metadata->m_scale = descriptorScale;
    }
};

class CToSqlNumericConvertersTest : public DriverManagerEncodingTest
{};

// The descriptor's scale places the decimal point first, then the value is fitted to the column.
// Rounding comes before the precision check: 99999 at scale 2 is 999.99, which rounds to 1000.0 at
// scale 1 and so needs five digits where the column allows four.
TEST_F(CToSqlNumericConvertersTest, RecordsAreFittedToNumericColumns)
{
    const struct
    {
        CNumericStruct m_record;
        int16_t m_descriptorScale;
        // Precision and scale of the target column; the record has its own precision and scale
        // bytes.
        int16_t m_precision;
        int16_t m_scale;
        const char* m_stored; // nullptr: nothing checked
        Expected m_result;
    } cases[] = {
        {Record(5, 2, 1, 12345), 2, 10, 2, "123.45", CLEAN},
        // The declared scale is the most the value keeps, never a padding.
        {Record(5, 2, 0, 12345), 2, 10, 3, "-123.45", CLEAN},
        {Record(5, 5, 1, 310000), 5, 38, 10, "3.10000", CLEAN},
        // The descriptor's scale counts, not the record's scale byte.
        {Record(5, 7, 1, 12345), 2, 10, 2, "123.45", CLEAN},
        {Record(5, 0, 1, 12340), 1, 10, 0, "1234", CLEAN},
        {Record(38, 0, 0, MAX_MAGNITUDE), 0, 39, 0, "-340282366920938463463374607431768211455", CLEAN},
        // The value's digits count against the precision, not the record's
        // precision byte.
        {Record(38, 0, 0, MAX_MAGNITUDE), 0, 38, 0, nullptr, OUT_OF_RANGE_BELOW},
        {Record(4, 2, 1, 12345), 2, 4, 2, nullptr, OUT_OF_RANGE_ABOVE},
        // Fraction digits beyond the scale are rounded half away from zero;
        // whole digits must fit.
        {Record(5, 2, 1, 12345), 2, 10, 1, "123.5", FRACTION_POSITIVE},
        {Record(5, 2, 0, 12345), 2, 10, 1, "-123.5", FRACTION_NEGATIVE},
        {Record(6, 5, 1, 314159), 5, 38, 2, "3.14", FRACTION_POSITIVE},
        {Record(5, 2, 1, 99999), 2, 4, 1, nullptr, OUT_OF_RANGE_ABOVE},
        {Record(5, 0, 1, 12345), 0, 4, 0, nullptr, OUT_OF_RANGE_ABOVE},
        {Record(5, 0, 0, 12345), 0, 4, 0, nullptr, OUT_OF_RANGE_BELOW},
        // The precision byte is a claim: pyodbc's fast_executemany puts the
        // described size there (255 for a decimal described as text).
        {Record(255, 0, 1, 7), 0, 38, 0, "7", CLEAN},
        {Record(255, 3, 0, 2675), 3, 38, 3, "-2.675", CLEAN},
        {Record(0, 0, 1, 1), 0, 10, 0, "1", CLEAN},
        {Record(39, 0, 1, 1), 0, 10, 0, "1", CLEAN},
        {Record(1, 0, 1, 12345), 0, 4, 0, nullptr, OUT_OF_RANGE_ABOVE},
        // Damaged records: sign byte, descriptor scale.
        {Record(5, 0, 2, 1), 0, 10, 0, nullptr, OUT_OF_RANGE_NO_SIDE},
        {Record(5, 0, 0xFF, 1), 0, 10, 0, nullptr, OUT_OF_RANGE_NO_SIDE},
        {Record(5, 0, 1, 1), 39, 10, 0, nullptr, OUT_OF_RANGE_NO_SIDE},
        {Record(5, 0, 1, 1), -39, 10, 0, nullptr, OUT_OF_RANGE_NO_SIDE},
        {Record(5, 0, 1, 1), -32768, 10, 0, nullptr, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        // The rows have no names, so the pointer difference gives the zero-based row index. It
        // works only because the loop takes each row by reference; a copy would not lie inside the
        // array.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        NumericParameter parameter(c.m_record, c.m_descriptorScale);
        SqlValue target(SQL_NUMERIC);
        target.PrecisionScale(c.m_precision, c.m_scale);
        // A known value for refused rows to leave in place. No row may expect "8" as its converted
        // text, or a conversion that wrote nothing would pass.
        target.Exact("8");
        AutoPtr<ConversionResult> result = ConvertC<TDW_C_NUMERIC, TDW_SQL_NUMERIC, false>(parameter, target);
        ExpectResult(result.Get(), c.m_result);
        // Expected for stored and refused rows alike.
        EXPECT_EQ(38, target.Data().GetTag());
        EXPECT_EQ(nullptr == c.m_stored ? "8" : c.m_stored, target.ExactText())
            << "nothing stored on an error";
    }
}

// Fixes the target type at compile time and gives every instance the same signature, so that one
// table can hold converters for different SQL types as plain function pointers.
template <TDWType TARGET> AutoPtr<ConversionResult> ToNumber(NumericParameter& parameter, SqlValue& target)
{
    return ConvertC<TDW_C_NUMERIC, TARGET, false>(parameter, target);
}

using NumberConversion = AutoPtr<ConversionResult> (*)(NumericParameter&, SqlValue&);

// Decodes the target's raw buffer, with the width chosen by sqlType. The signedness matters only
// for integers: the byte 0x80 reads as -128 or 128.
std::string StoredNumber(SqlValue& target, int16_t sqlType, bool isSigned)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(target.Data().GetBuffer());
    switch (sqlType)
    {
    case SQL_REAL:
        return std::to_string(ReadAt<float>(bytes));
    case SQL_DOUBLE:
    case SQL_FLOAT:
        return std::to_string(ReadAt<double>(bytes));
    case SQL_TINYINT:
        return ReadInteger(bytes, 1, isSigned);
    case SQL_SMALLINT:
        return ReadInteger(bytes, 2, isSigned);
    case SQL_INTEGER:
        return ReadInteger(bytes, 4, isSigned);
    // Meant for SQL_BIGINT, but any type not listed above would also be read as eight bytes, so a
    // new narrower type needs its own case.
    default:
        return ReadInteger(bytes, 8, isSigned);
    }
}

// Rows sit on both sides of each limit they test. For example, 128 fits a signed tiny integer only
// when negative, and MAX_MAGNITUDE at scale -1 is about 3.4e39, beyond a float in either
// direction, while a double still holds it at scale -38.
TEST_F(CToSqlNumericConvertersTest, RecordsBecomeIntegersAndApproximateNumbers)
{
    // One more than the largest unsigned 64-bit value. Half of it, 2^63, fits a signed 64-bit
    // integer only with a minus sign.
    const unsigned __int128 two64 = static_cast<unsigned __int128>(1) << 64;
    const struct
    {
        NumberConversion m_convert;
        int16_t m_sqlType;
        // Used only to decode the stored bytes; the conversion takes its signedness from the
        // template argument in m_convert.
        bool m_unsigned;
        // Bytes of the target value: how much of the buffer is filled beforehand, and the tag
        // expected afterwards.
        int64_t m_width;
        CNumericStruct m_record;
        int16_t m_descriptorScale;
        const char* m_stored; // nullptr: nothing stored
        Expected m_result;
    } cases[] = {
        // An integer cuts the fraction with a warning; the record's scale byte plays no part.
        {ToNumber<TDW_SQL_SINTEGER>, SQL_INTEGER, false, 4, Record(5, 9, 1, 12345), 2, "123",
         FRACTION_POSITIVE},
        {ToNumber<TDW_SQL_SINTEGER>, SQL_INTEGER, false, 4, Record(5, 0, 0, 12345), 2, "-123",
         FRACTION_NEGATIVE},
        {ToNumber<TDW_SQL_SINTEGER>, SQL_INTEGER, false, 4, Record(5, 1, 1, 12300), 2, "123", CLEAN},
        {ToNumber<TDW_SQL_UTINYINT>, SQL_TINYINT, true, 1, Record(2, 1, 1, 75), 1, "7", FRACTION_POSITIVE},
        {ToNumber<TDW_SQL_UTINYINT>, SQL_TINYINT, true, 1, Record(3, 0, 1, 255), 0, "255", CLEAN},
        {ToNumber<TDW_SQL_UTINYINT>, SQL_TINYINT, true, 1, Record(3, 0, 1, 300), 0, nullptr,
         OUT_OF_RANGE_ABOVE},
        {ToNumber<TDW_SQL_UTINYINT>, SQL_TINYINT, true, 1, Record(3, 0, 0, 300), 0, nullptr,
         OUT_OF_RANGE_BELOW},
        {ToNumber<TDW_SQL_STINYINT>, SQL_TINYINT, false, 1, Record(3, 0, 0, 128), 0, "-128", CLEAN},
        {ToNumber<TDW_SQL_STINYINT>, SQL_TINYINT, false, 1, Record(3, 0, 1, 128), 0, nullptr,
         OUT_OF_RANGE_ABOVE},
        {ToNumber<TDW_SQL_SSMALLINT>, SQL_SMALLINT, false, 2, Record(5, 0, 0, 32769), 0, nullptr,
         OUT_OF_RANGE_BELOW},
        {ToNumber<TDW_SQL_USMALLINT>, SQL_SMALLINT, true, 2, Record(5, 0, 1, 65535), 0, "65535", CLEAN},
        {ToNumber<TDW_SQL_UINTEGER>, SQL_INTEGER, true, 4, Record(10, 0, 1, 4294967296), 0, nullptr,
         OUT_OF_RANGE_ABOVE},
        {ToNumber<TDW_SQL_SBIGINT>, SQL_BIGINT, false, 8, Record(19, 0, 0, two64 / 2), 0,
         "-9223372036854775808", CLEAN},
        {ToNumber<TDW_SQL_SBIGINT>, SQL_BIGINT, false, 8, Record(19, 0, 1, two64 / 2), 0, nullptr,
         OUT_OF_RANGE_ABOVE},
        {ToNumber<TDW_SQL_UBIGINT>, SQL_BIGINT, true, 8, Record(20, 0, 1, two64 - 1), 0,
         "18446744073709551615", CLEAN},
        {ToNumber<TDW_SQL_UBIGINT>, SQL_BIGINT, true, 8, Record(20, 0, 1, two64), 0, nullptr,
         OUT_OF_RANGE_ABOVE},
        // A negative scale multiplies.
        {ToNumber<TDW_SQL_SBIGINT>, SQL_BIGINT, false, 8, Record(2, 0, 1, 12), -2, "1200", CLEAN},
        {ToNumber<TDW_SQL_REAL>, SQL_REAL, false, 4, Record(5, 0, 1, 12345), 2, REAL_123_45.c_str(), CLEAN},
        {ToNumber<TDW_SQL_REAL>, SQL_REAL, false, 4, Record(38, 0, 1, MAX_MAGNITUDE), -1, nullptr,
         OUT_OF_RANGE_ABOVE},
        {ToNumber<TDW_SQL_REAL>, SQL_REAL, false, 4, Record(38, 0, 0, MAX_MAGNITUDE), -1, nullptr,
         OUT_OF_RANGE_BELOW},
        {ToNumber<TDW_SQL_FLOAT>, SQL_DOUBLE, false, 8, Record(5, 0, 0, 5), 1, DOUBLE_MINUS_HALF.c_str(),
         CLEAN},
        {ToNumber<TDW_SQL_FLOAT>, SQL_FLOAT, false, 8, Record(38, 0, 1, MAX_MAGNITUDE), -38,
         DOUBLE_MAX_MAGNITUDE_E38.c_str(), CLEAN},
        // A damaged record is refused whatever the target.
        {ToNumber<TDW_SQL_SINTEGER>, SQL_INTEGER, false, 4, Record(5, 0, 3, 1), 0, nullptr,
         OUT_OF_RANGE_NO_SIDE},
        {ToNumber<TDW_SQL_FLOAT>, SQL_DOUBLE, false, 8, Record(5, 0, 1, 1), 40, nullptr,
         OUT_OF_RANGE_NO_SIDE},
        {ToNumber<TDW_SQL_UBIGINT>, SQL_BIGINT, true, 8, Record(5, 0, 7, 1), 0, nullptr,
         OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        NumericParameter parameter(c.m_record, c.m_descriptorScale);
        SqlValue target(c.m_sqlType);
        std::memset(target.Data().GetBuffer(), 0x5A, static_cast<size_t>(c.m_width));
        // Must be read before the conversion, since it is the text a refused row is compared with.
        // For a one-byte target the 0x5A filling reads as "90", which no row expects as a result.
        const std::string untouched = StoredNumber(target, c.m_sqlType, !c.m_unsigned);
        AutoPtr<ConversionResult> result = c.m_convert(parameter, target);
        ExpectResult(result.Get(), c.m_result);
        EXPECT_EQ(c.m_width, target.Data().GetTag());
        EXPECT_EQ(nullptr == c.m_stored ? untouched : std::string(c.m_stored),
                  StoredNumber(target, c.m_sqlType, !c.m_unsigned));
    }
}

// The record's scale byte places the point: magnitude 5 at scale 2 gives ".05", or "0.05" with the
// leading zero switched on, and a scale of -2 turns 12 into "1200".
TEST_F(CToSqlNumericConvertersTest, RecordsBecomeTextWithTheirOwnScale)
{
    const struct
    {
        CNumericStruct m_record;
        bool m_leadingZero;
        const char* m_text;
    } cases[] = {
        {Record(5, 2, 1, 12345), false, "123.45"},
        {Record(5, 2, 0, 12345), false, "-123.45"},
        {Record(5, 2, 1, 5), false, ".05"},
        {Record(5, 2, 1, 5), true, "0.05"},
        {Record(5, 2, 0, 5), true, "-0.05"},
        {Record(1, 0, 1, 0), false, "0"},
        // A zero keeps its scale: the lone-zero switch is not for parameters.
        {Record(1, 2, 1, 0), false, ".00"},
        {Record(1, 2, 0, 0), true, "0.00"},
        {Record(2, -2, 1, 12), false, "1200"},
        {Record(38, 38, 0, MAX_MAGNITUDE), false, "-3.40282366920938463463374607431768211455"},
        {Record(38, 0, 1, MAX_MAGNITUDE), false, "340282366920938463463374607431768211455"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        // The switch belongs to the settings class, not to the parameter or target, so it carries
        // over from row to row and has to be set before each row's conversions.
        ConversionTextSettings::SetExactNumericLeadingZero(c.m_leadingZero);
        const std::string text(c.m_text);
        // The descriptor's scale plays no part.
        NumericParameter parameter(c.m_record, 7);
        SqlValue narrow(SQL_VARCHAR, ENC_UTF8);
        // The temporary AutoPtr lives until the end of the full expression, so the pointer from
        // Get() stays valid during the check.
        ExpectResult((ConvertC<TDW_C_NUMERIC, TDW_SQL_CHAR, false>(parameter, narrow)).Get(), CLEAN);
        // The tag counts the text without its terminator, while the buffer compared next includes
        // it.
        EXPECT_EQ(static_cast<int64_t>(text.size()), narrow.Data().GetTag());
        EXPECT_EQ(text + '\0', narrow.Bytes());

        // The two encodings differ in both unit width and byte order, so a mistake in either
        // shows.
        for (EncodingType encoding : {ENC_UTF16_LE, ENC_UTF32_BE})
        {
            const int64_t width = (ENC_UTF16_LE == encoding) ? 2 : 4;
            SqlValue wide(SQL_WCHAR, encoding);
            ExpectResult((ConvertC<TDW_C_NUMERIC, TDW_SQL_WCHAR, false>(parameter, wide)).Get(), CLEAN);
            // The tag is in bytes, not characters: "123.45" gives 12 in UTF-16 and 24 in UTF-32.
            EXPECT_EQ(static_cast<int64_t>(text.size()) * width, wide.Data().GetTag());
            EXPECT_EQ(Widen(text, encoding), wide.Bytes());
        }
    }
}

// Here the bad scale sits in the record, because text uses that byte; the descriptor's scale stays
// at a valid 0. A scale of 38 still converts in the text table above, and 39 is refused.
TEST_F(CToSqlNumericConvertersTest, DamagedRecordsGiveNoText)
{
    for (const CNumericStruct& record :
         {Record(5, 0, 2, 1), Record(5, 39, 1, 1), Record(5, -39, 1, 1)})
    {
        NumericParameter parameter(record, 0);
        SqlValue narrow(SQL_CHAR, ENC_UTF8);
        ExpectResult((ConvertC<TDW_C_NUMERIC, TDW_SQL_CHAR, false>(parameter, narrow)).Get(),
                     OUT_OF_RANGE_NO_SIDE);
        SqlValue wide(SQL_WVARCHAR, ENC_UTF16_LE);
        // A marker that shows whether a refused conversion set a length.
        wide.Data().SetTag(-1);
        ExpectResult((ConvertC<TDW_C_NUMERIC, TDW_SQL_WCHAR, false>(parameter, wide)).Get(),
                     OUT_OF_RANGE_NO_SIDE);
        EXPECT_EQ(-1, wide.Data().GetTag());
    }
}

// Separates two kinds of missing value: a null parameter makes the target null, whereas a
// parameter without a data pointer is reported as an error and does not turn the target into a
// null.
TEST_F(CToSqlNumericConvertersTest, NullAndUnboundParameters)
{
    ExpectNullGivesNull<TDW_C_NUMERIC, TDW_SQL_NUMERIC, false>(0, SQL_C_NUMERIC, SQL_NUMERIC);
    ExpectNullGivesNull<TDW_C_NUMERIC, TDW_SQL_SINTEGER, false>(0, SQL_C_NUMERIC, SQL_INTEGER);
    ExpectNullGivesNull<TDW_C_NUMERIC, TDW_SQL_REAL, false>(0, SQL_C_NUMERIC, SQL_REAL);
    ExpectNullGivesNull<TDW_C_NUMERIC, TDW_SQL_CHAR, false>(0, SQL_C_NUMERIC, SQL_CHAR);
    ExpectNullGivesNull<TDW_C_NUMERIC, TDW_SQL_WCHAR, false>(0, SQL_C_NUMERIC, SQL_WCHAR);

    SqlValue target(SQL_INTEGER);
    NumericParameter unbound(Record(5, 0, 1, 1), 0);
    // Cleared after construction, so the record and metadata are otherwise valid and the missing
    // pointer is the only reason for the refusal.
    unbound.Wrapper().Data = nullptr;
    ExpectResult((ToNumber<TDW_SQL_SINTEGER>(unbound, target)).Get(), NO_VALUE);
    EXPECT_FALSE(target.Data().IsNull());
    SqlValue text(SQL_CHAR, ENC_UTF8);
    ExpectResult((ConvertC<TDW_C_NUMERIC, TDW_SQL_CHAR, false>(unbound, text)).Get(), NO_VALUE);
}

} // namespace
} // namespace Support
} // namespace Orvel
