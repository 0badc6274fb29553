/*
 * Turns an application's C numeric parameter into the SQL numeric, integer, floating-point and
 * text forms. The number paths go through one helper that builds an exact number with the
 * descriptor's scale, and then either store it whole or read it with a getter. The text paths
 * format the raw record instead, directly into the target for narrow text and through a local
 * buffer for wide text. Nothing is returned: a failure or a lost fraction is known only from the
 * listener.
 */
#include "Support/TypedDataWrapper/Conversions/CToSqlNumericConverters.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace Support {

namespace {

// Holds the text of any record: a sign, 39 digits, up to 38 zeros or
// fraction digits, a point and the NUL.
constexpr uint32_t C_NUMERIC_TEXT_CAPACITY = 193;

// The parameter's record, read with the scale of its descriptor (the record's
// own scale byte is not what the application declared for the parameter).
bool ReadNumberParameter(CDataWrapper& source, TDWExactNumericType& value, const SqlTypeMetadata* target,
                         IConversionListener& listener)
{
    CNumericStruct record;
    if (!ConversionUtilities::ReadCValue(source, &record, sizeof(record), listener))
    {
        return false;
    }
    // Without metadata the digits count as a whole number. With a declared scale of 2, a magnitude
    // of 12345 stands for 123.45; without a descriptor it stands for 12345.
    const int16_t scale = source.Metadata.IsNull() ? 0 : source.Metadata->m_scale;
    // A null target skips the fitting to a column's precision and scale, which only the NUMERIC
    // path asks for.
    return ConversionUtilities::CNumericToExactNumeric(record, scale, value, target, listener);
}

} // namespace

void CToSqlBody<TDW_C_NUMERIC, TDW_SQL_NUMERIC>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                              IConversionListener& listener)
{
    // The tag is the data length and is set before the read, so it is in place even when the
    // conversion fails and the buffer is left as it was.
    target.SetTag(sizeof(TDWExactNumericType));
    TDWExactNumericType value;
    if (ReadNumberParameter(source, value, target.GetMetadata(), listener))
    {
        // The object's own bytes are the stored form. This method does not size the target, so the
        // buffer must already have room for them.
        std::memcpy(target.GetBuffer(), static_cast<const void*>(&value), sizeof(value));
    }
}

// One body serves every plain number type; GETTER is fixed at compile time and decides the range.
// For int8_t, 12.75 is stored and its lost fraction reported, while 300 is reported as above the
// maximum and not stored.
template <typename NUMBER, NUMBER (TDWExactNumericType::*GETTER)(bool*) const>
void CNumericToNumberBody<NUMBER, GETTER>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                        IConversionListener& listener)
{
    target.SetTag(sizeof(NUMBER));
    TDWExactNumericType value;
    if (!ReadNumberParameter(source, value, nullptr, listener))
    {
        return;
    }
    bool outOfRange = false;
    const NUMBER number = (value.*GETTER)(&outOfRange);
    // Leaving before the copy keeps an unusable number out of the buffer. The sign names the side
    // that was passed: for int8_t, -129 is below the minimum and 128 above the maximum.
    if (outOfRange)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(
            value.IsNegative() ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM));
        return;
    }
    std::memcpy(target.GetBuffer(), &number, sizeof(number));
    // Reported after the copy because the value is still delivered. Floating-point targets are
    // left out, since they can carry a fraction.
    if (std::is_integral<NUMBER>::value && value.HasFraction())
    {
        // As text and doubles bound for an integer do: the cut is told.
        const int32_t side = value.IsNegative() ? CONV_FRACTION_NEGATIVE : CONV_FRACTION_NON_NEGATIVE;
        listener.PostResult(ConversionResult::GetFractionalTrunc(side));
    }
}

// The header only declares ConvertFromC, so each pairing of type and getter used there needs an
// instantiation here; a new one without it fails at link time.
template struct CNumericToNumberBody<int8_t, &TDWExactNumericType::GetInt8>;
template struct CNumericToNumberBody<uint8_t, &TDWExactNumericType::GetUInt8>;
template struct CNumericToNumberBody<int16_t, &TDWExactNumericType::GetInt16>;
template struct CNumericToNumberBody<uint16_t, &TDWExactNumericType::GetUInt16>;
template struct CNumericToNumberBody<int32_t, &TDWExactNumericType::GetInt32>;
template struct CNumericToNumberBody<uint32_t, &TDWExactNumericType::GetUInt32>;
template struct CNumericToNumberBody<int64_t, &TDWExactNumericType::GetInt64>;
template struct CNumericToNumberBody<uint64_t, &TDWExactNumericType::GetUInt64>;
template struct CNumericToNumberBody<float, &TDWExactNumericType::GetSingle>;
template struct CNumericToNumberBody<double, &TDWExactNumericType::GetDouble>;

void CToSqlBody<TDW_C_NUMERIC, TDW_SQL_CHAR>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                           IConversionListener& listener)
{
    CNumericStruct record;
    if (!ConversionUtilities::ReadCValue(source, &record, sizeof(record), listener))
    {
        return;
    }
    // The worst-case size is requested before the buffer is fetched, and the length is read back
    // so that the formatter is bounded by what the target reports.
    target.SetLength(C_NUMERIC_TEXT_CAPACITY);
    const int64_t capacity = target.GetLength();
    int64_t length = 0;
    ConversionUtilities::CNumericToChar(record, static_cast<char*>(target.GetBuffer()), capacity, length,
                                        listener);
    // Now the real size replaces the worst case. For "-12.5" the tag becomes 5 and the length 6,
    // the NUL included; the minimum stops the length from passing the capacity.
    target.SetTag(length);
    target.SetLength(static_cast<uint32_t>(std::min(length + 1, capacity)));
}

void CToSqlBody<TDW_C_NUMERIC, TDW_SQL_WCHAR>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                            IConversionListener& listener)
{
    CNumericStruct record;
    if (!ConversionUtilities::ReadCValue(source, &record, sizeof(record), listener))
    {
        return;
    }
    char text[C_NUMERIC_TEXT_CAPACITY];
    int64_t length = 0;
    // Formatting reports go to a private collector first, so an error can end the conversion
    // before the target is touched, and a warning can wait until the text is stored.
    ConversionResultCollector formatting;
    ConversionUtilities::CNumericToChar(record, text, sizeof(text), length, formatting);
    const AutoPtr<ConversionResult> result(formatting.TakeResult());
    if (!result.IsNull() && !result->IsWarning())
    {
        listener.PostResult(*result);
        return;
    }
    // The text and its terminator in code units of the target's encoding.
    const EncodingType encoding = target.GetMetadata()->m_encoding;
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    // For "-12.5" in an encoding with two-byte units, 12 bytes are needed and the tag is 10, as
    // the terminator is not data.
    const int64_t needed = (length + 1) * width;
    target.SetTag(length * width);
    target.SetLength(static_cast<uint32_t>(needed));
    int64_t written = target.GetLength();
    // The room is checked first, so no write is tried into a short buffer; a true return from the
    // writer counts as failure. No side is given, as the text did not fit rather than the number.
    if ((written < needed) || ConversionUtilities::WriteTextInEncoding(text, static_cast<uint32_t>(length),
                                                                       target.GetBuffer(), written, encoding))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    if (!result.IsNull())
    {
        listener.PostResult(*result);
    }
}

} // namespace Support
} // namespace Orvel
