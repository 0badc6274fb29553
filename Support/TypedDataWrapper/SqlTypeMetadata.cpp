/*
 * Answers questions about one SQL type's description: how wide a value is as a column and as text,
 * whether two descriptions mean the same type, and how many bytes its character data takes. The
 * setters check ranges before they store, and the size methods then work from the stored
 * precision, leading precision and class flags. Types with no rule of their own fall back to the
 * stored column and display sizes, which the factory filled in.
 */
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <vector>

#include <sqlext.h>

#include "Support/BadTypeMetadataException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

namespace {

// The largest leading or fractional precision of an interval, TIME or TIMESTAMP.
constexpr int16_t MAX_DATETIME_PRECISION = 9;

[[noreturn]] void RaiseMaxPrecisionExceeded(const orvel_wstring& value)
{
    std::vector<orvel_wstring> parameters;
    parameters.push_back(value);
    parameters.push_back(NumberConverter::ConvertInt16ToWString(MAX_DATETIME_PRECISION));
    throw BadPrecisionException(SupportErrorInfo(SupportError::MaxPrecisionExceeded), parameters);
}

[[noreturn]] void RaisePrecLessThanZero()
{
    throw BadPrecisionException(SupportErrorInfo(SupportError::PrecLessThanZero));
}

// The size fields are signed but sizes are reported unsigned. Without this clamp a stored -1 would
// be reported as 18446744073709551615.
uint64_t NonNegative(int64_t value)
{
    return (value < 0) ? 0 : static_cast<uint64_t>(value);
}

} // namespace

SqlTypeMetadata::~SqlTypeMetadata() = default;

void SqlTypeMetadata::Validate() const
{
    if (!m_isExactNumeric)
    {
        return;
    }
    if (m_precision < 0)
    {
        RaisePrecLessThanZero();
    }
    if (m_scale < 0)
    {
        throw BadScaleException(SupportErrorInfo(SupportError::ScaleLessThanZero));
    }
}

void SqlTypeMetadata::SetLengthOrIntervalPrecision(uint64_t length)
{
    // The comparison is unsigned, so a negative length that a caller has cast counts as a huge one
    // and is refused for an interval. Other types take any length.
    if (m_isInterval && (length > static_cast<uint64_t>(MAX_DATETIME_PRECISION)))
    {
        RaiseMaxPrecisionExceeded(NumberConverter::ConvertUInt64ToWString(length));
    }
    m_lengthOrIntervalPrecision = static_cast<int64_t>(length);
}

void SqlTypeMetadata::SetPrecision(int16_t precision)
{
    if (m_isInterval || (TDW_SQL_TYPE_TIME == m_tdwType) || (TDW_SQL_TYPE_TIMESTAMP == m_tdwType))
    {
        if (precision < 0)
        {
            RaisePrecLessThanZero();
        }
        if (precision > MAX_DATETIME_PRECISION)
        {
            RaiseMaxPrecisionExceeded(NumberConverter::ConvertInt16ToWString(precision));
        }
    }
    else if (m_isExactNumeric)
    {
        if (precision < 0)
        {
            RaisePrecLessThanZero();
        }
        // With precision 38 this gives 40, the octet length the factory's NUMERIC and DECIMAL rows
        // start with. It must follow the check, so that a refused precision leaves both fields
        // alone.
        m_octetLength = precision + 2;
    }
    // Types outside the two branches store any precision unchecked, negative ones included.
    m_precision = precision;
}

void SqlTypeMetadata::SetUnsigned(bool isUnsigned)
{
    // Setting the flag it already has does nothing, and the factory's hook is not asked.
    if (isUnsigned == m_isUnsigned)
    {
        return;
    }
    if (!SqlTypeMetadataFactory::GetInstance()->SetCustomUnsigned(*this, isUnsigned))
    {
        SqlTypeMetadataFactory::ApplySignedness(*this, isUnsigned);
    }
}

uint64_t SqlTypeMetadata::GetColumnSize(uint32_t length) const
{
    const uint64_t p = NonNegative(m_precision);
    const uint64_t leading = NonNegative(m_lengthOrIntervalPrecision);

    if (m_isCharacter || m_isWideCharacter || m_isBinary)
    {
        // The caller's length is the answer for these types; the stored length is not consulted.
        return length;
    }
    if (m_isExactNumeric)
    {
        // Digits of the value's own: as many as an exact number holds, so
        // that clients sizing text by the precision (Node's odbc: precision
        // + 2 bytes) can hold every such value.
        return m_isPrecisionOfValue ? std::max<uint64_t>(p, TDWExactNumericType::MAX_PARSE_DIGITS) : p;
    }
    if (TDW_SQL_TYPE_TIMESTAMP == m_tdwType)
    {
        // A timestamp to whole seconds, as in 2024-01-31 12:30:45, takes 19 characters. A fraction
        // adds the point and p digits: precision 6 gives 26.
        return (0 == p) ? 19 : 20 + p;
    }
    if (TDW_SQL_TYPE_TIME == m_tdwType)
    {
        // hh:mm:ss takes 8 characters, and a fraction adds the point and p digits: precision 3
        // gives 12.
        return (0 == p) ? 8 : 9 + p;
    }
    if (m_isInterval)
    {
        // The leading field counts with its own precision, each later field adds 3 (a separator
        // and two digits), and a fraction adds a point and p digits. DAY TO SECOND with leading
        // precision 2 and p = 6 gives 2 + 10 + 6 = 18, the length of "dd hh:mm:ss.ffffff".
        switch (m_sqlType)
        {
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
            return leading;
        case SQL_INTERVAL_SECOND:
            return (0 == p) ? leading : leading + 1 + p;
        case SQL_INTERVAL_YEAR_TO_MONTH:
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return leading + 3;
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return leading + 6;
        case SQL_INTERVAL_DAY_TO_SECOND:
            return (0 == p) ? leading + 9 : leading + 10 + p;
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return (0 == p) ? leading + 6 : leading + 7 + p;
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return (0 == p) ? leading + 3 : leading + 4 + p;
        default:
            break;
        }
    }
    return NonNegative(m_columnSize);
}

uint64_t SqlTypeMetadata::GetDisplaySize(uint32_t length) const
{
    const uint64_t p = NonNegative(m_precision);
    const uint64_t leading = NonNegative(m_lengthOrIntervalPrecision);

    if (m_isCharacter || m_isWideCharacter)
    {
        return length;
    }
    if (m_isBinary)
    {
        // Each byte is shown as two hex digits. The cast comes before the doubling, so a length of
        // 3000000000 gives 6000000000 instead of wrapping at 32 bits.
        return 2 * static_cast<uint64_t>(length);
    }
    if (m_isExactNumeric)
    {
        constexpr uint64_t DIGITS = TDWExactNumericType::MAX_PARSE_DIGITS;
        // Tested before the precision flag because it gives the wider result, which must win when
        // both flags are set.
        if (m_isScaleOfValue)
        {
            // Any exact number, shown plainly up to the largest exponent: a
            // sign, the digits and as many zeros (a point and that many
            // fraction digits are fewer).
            return 1 + DIGITS + TDWExactNumericType::MAX_SCALED_EXPONENT;
        }
        if (m_isPrecisionOfValue)
        {
            // Digits of the value's own, as many as an exact number holds.
            return std::max<uint64_t>(p, DIGITS) + ((m_scale > 0) ? 2 : 1);
        }
        return p + 2;
    }
    if ((TDW_SQL_TYPE_TIMESTAMP == m_tdwType) || (TDW_SQL_TYPE_TIME == m_tdwType))
    {
        return GetColumnSize(length);
    }
    if (m_isInterval)
    {
        // These are the column sizes plus one for a sign. Where seconds are present the point is
        // counted even without a fraction: SECOND with leading precision 2 and p = 0 gives 4 here
        // against a column size of 2, and with p = 6 gives 10 against 9.
        switch (m_sqlType)
        {
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
            return leading + 1;
        case SQL_INTERVAL_SECOND:
            return leading + p + 2;
        case SQL_INTERVAL_YEAR_TO_MONTH:
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return leading + 4;
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return leading + 7;
        case SQL_INTERVAL_DAY_TO_SECOND:
            return leading + p + 11;
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return leading + p + 8;
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return leading + p + 5;
        default:
            break;
        }
    }
    return NonNegative(m_displaySize);
}

bool SqlTypeMetadata::IsEqual(const SqlTypeMetadata& other) const
{
    if ((m_customTypeCode != other.m_customTypeCode) || (m_sqlType != other.m_sqlType))
    {
        return false;
    }
    if ((0 == m_customTypeCode) && IsCharacterOrWide() && other.IsCharacterOrWide())
    {
        // Character data of one SQL type differs only by its encoding;
        // lengths are not compared.
        return m_encoding == other.m_encoding;
    }
    // Character data with a custom type code arrives here too, and is compared by length rather
    // than by encoding.
    if (m_isBinary || IsCharacterOrWide())
    {
        return m_lengthOrIntervalPrecision == other.m_lengthOrIntervalPrecision;
    }
    if (m_isExactNumeric)
    {
        return (m_scale == other.m_scale) && (m_precision == other.m_precision);
    }
    if (m_isInterval)
    {
        return (m_lengthOrIntervalPrecision == other.m_lengthOrIntervalPrecision) &&
               (m_precision == other.m_precision);
    }
    return (m_lengthOrIntervalPrecision == other.m_lengthOrIntervalPrecision) && (m_scale == other.m_scale) &&
           (m_precision == other.m_precision) && (m_isUnsigned == other.m_isUnsigned);
}

uint64_t SqlTypeMetadata::GetEncodedOctetLength() const
{
    // A negative stored length turns into a very large value here, which the last line saturates
    // when the width is 2 or 4.
    const uint64_t length = static_cast<uint64_t>(m_lengthOrIntervalPrecision);
    if (!SqlDataTypeUtilities::GetInstance()->IsCharacterOrWide(m_sqlType))
    {
        return length;
    }
    // Ten code units of UTF-16 take 20 bytes and of UTF-32 take 40; other encodings count one byte
    // per unit.
    uint64_t width = 1;
    switch (m_encoding)
    {
    case ENC_UTF16_LE:
    case ENC_UTF16_BE:
        width = 2;
        break;
    case ENC_UTF32_LE:
    case ENC_UTF32_BE:
        width = 4;
        break;
    default:
        break;
    }
    // A length too large to scale saturates rather than wraps.
    return (length > UINT64_MAX / width) ? UINT64_MAX : length * width;
}

} // namespace Support
} // namespace Orvel
