#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/TDWExactNumericMagnitude.h"
#include "Support/TypedDataWrapper/WideInteger.h"

namespace Orvel {
namespace Support {

using namespace ExactNumericDetail;

namespace {

[[noreturn]] void RaiseWithText(SupportError error, const char* parameter)
{
    throw SupportException(error, std::vector<orvel_wstring>{orvel_wstring::FromUtf8(parameter)});
}

// 10^n as a double: exact for n <= 18, else the product, left to right, of
// 10^18 factors and one 10^r with 1 <= r <= 18. Infinite beyond the range.
double PowerOfTenDouble(int32_t n)
{
    static const double table[19] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                     1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    if (n <= 18)
    {
        return table[n];
    }
    // The remainder is kept in 1 to 18: n = 22 gives 10^18 × 10^4, and n = 36 gives 10^18 × 10^18.
    int32_t last = n % 18;
    if (0 == last)
    {
        last = 18;
    }
    int32_t count = (n - last) / 18;
    double result = table[18];
    // The first factor is already in result, so count drops by one before the first test. For n =
    // 40, count is 2 and the loop multiplies once.
    for (--count; count > 0 && !std::isinf(result); --count)
    {
        result *= table[18];
    }
    return result * table[last];
}

// Smallest magnitude that rounds to a float infinity: FLT_MAX plus half an
// ulp (a tie rounds to even, which is the infinity).
constexpr double FLOAT_OVERFLOW_THRESHOLD = 0x1.ffffffp127;

// Casting a double far beyond the float range is undefined in C++, so such values become a signed
// infinity before the cast is reached.
float DoubleToFloat(double value)
{
    if (std::fabs(value) >= FLOAT_OVERFLOW_THRESHOLD)
    {
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// Digits of the magnitude and "e" with the decimal exponent, NUL-terminated.
constexpr size_t DECIMAL_TEXT_SIZE = 160 + 16;

// 125 with exponent -2 becomes "125e-2"; the length returned leaves out the NUL. Callers rule out
// zero first, because MagnitudeToDigits gives no digits for it and the text would begin with the
// "e".
size_t WriteDecimalText(const Magnitude& m, int32_t exponent, char* text)
{
    const int32_t digits = MagnitudeToDigits(m, text);
    const int written = std::snprintf(text + digits, DECIMAL_TEXT_SIZE - static_cast<size_t>(digits), "e%d", exponent);
    return static_cast<size_t>(digits + written);
}

} // namespace

// Gives the valid zero with exponent 0. The memset covers every byte of the record, padding
// included, and the other constructors that delegate here rely on that start.
TDWExactNumericType::TDWExactNumericType()
{
    std::memset(this, 0, sizeof(*this));
    WordCount = MIN_WORD_COUNT;
}

TDWExactNumericType::TDWExactNumericType(const orvel_wstring& text) : TDWExactNumericType()
{
    Set(text);
}

TDWExactNumericType::TDWExactNumericType(uint64_t value) : TDWExactNumericType()
{
    Magnitude m;
    SetUInt64(m, value);
    Store(*this, m, false);
}

// Doesn't delegate to the default constructor, since StoreInt64 writes every byte of the record
// itself.
TDWExactNumericType::TDWExactNumericType(int64_t value)
{
    StoreInt64(this, value, 0);
}

// Writes through memcpy at member offsets, so the target may be raw bytes of any alignment, as
// long as there is room for a whole record.
void TDWExactNumericType::StoreInt64(void* record, int64_t value, int16_t exponent)
{
    // The value's two's complement words and a sign word, less the words on
    // top that only repeat the sign: the minimal form.
    const uint64_t bits = static_cast<uint64_t>(value);
    const uint64_t sign = (value < 0) ? ~uint64_t(0) : 0;
    // Starts from four value words and a sign word. 70000 is 0x11170: its two upper words are zero
    // and go, the word holding 1 stays, and count ends at 3 unless MIN_WORD_COUNT is higher.
    uint16_t count = 5;
    while ((count > MIN_WORD_COUNT) && (((bits ^ sign) >> (16 * (count - 2))) & 0xFFFF) == 0)
    {
        --count;
    }
    // The words above the sign word are 0; the sign word is the top one.
    const uint64_t kept = (count >= 5) ? bits : (bits & ((uint64_t(1) << (16 * (count - 1))) - 1));
    const uint64_t signWord = sign & 0xFFFF;
    unsigned char* const out = static_cast<unsigned char*>(record);
    std::memset(out, 0, sizeof(TDWExactNumericType));
    const int16_t isInvalid = 0;
    std::memcpy(out + offsetof(TDWExactNumericType, IsInvalid), &isInvalid, sizeof(isInvalid));
    std::memcpy(out + offsetof(TDWExactNumericType, Exponent), &exponent, sizeof(exponent));
    std::memcpy(out + offsetof(TDWExactNumericType, WordCount), &count, sizeof(count));
    unsigned char* const words = out + offsetof(TDWExactNumericType, Words);
    // Copies the value as it lies in memory, which puts the low word first only on a little-endian
    // machine.
    std::memcpy(words, &kept, sizeof(kept));
    const uint16_t top = static_cast<uint16_t>(signWord);
    // Has to follow the eight-byte copy: with count below 5 the sign word lies inside those eight
    // bytes, and the copy would put zero over a negative sign.
    std::memcpy(words + 2 * (count - 1), &top, sizeof(top));
}

TDWExactNumericType::TDWExactNumericType(uint32_t value) : TDWExactNumericType(static_cast<uint64_t>(value))
{}

TDWExactNumericType::TDWExactNumericType(int32_t value) : TDWExactNumericType(static_cast<int64_t>(value)) {}

// Splits the double into sign, integer significand and power of two, so that FromBinary starts
// from the exact value. 0.5 becomes 2^52 × 2^-53. NaN and the infinities have no decimal form and
// throw.
TDWExactNumericType::TDWExactNumericType(double value) : TDWExactNumericType()
{
    if (std::isnan(value) || std::isinf(value))
    {
        throw SupportException(SupportError::TDWNumericValueError,
                               std::vector<orvel_wstring>{NumberConverter::ConvertDoubleToWString(value)});
    }
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const bool negative = 0 != (bits >> 63);
    const int32_t biased = static_cast<int32_t>((bits >> 52) & 0x7FF);
    uint64_t significand = bits & ((uint64_t{1} << 52) - 1);
    // Biased exponent 0 means zero or a subnormal, which has no implied top bit and a fixed scale
    // of 2^-1074.
    int32_t binaryExponent = -1074;
    if (0 != biased)
    {
        // A normal number has an implied top bit. 1075 is the bias of 1023 plus the 52 fraction
        // bits, as the significand is taken as an integer.
        significand |= uint64_t{1} << 52;
        binaryExponent = biased - 1075;
    }
    FromBinary(significand, binaryExponent, negative, false);
}

// Same split as for double with the float's layout: 23 fraction bits and bias 127, hence 150 and,
// for subnormals, -149. It isn't widened to double first, because FromBinary keeps fewer digits
// for a float.
TDWExactNumericType::TDWExactNumericType(float value) : TDWExactNumericType()
{
    if (std::isnan(value) || std::isinf(value))
    {
        throw SupportException(SupportError::TDWNumericValueError,
                               std::vector<orvel_wstring>{NumberConverter::ConvertFloatToWString(value)});
    }
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const bool negative = 0 != (bits >> 31);
    const int32_t biased = static_cast<int32_t>((bits >> 23) & 0xFF);
    uint64_t significand = bits & ((1u << 23) - 1);
    int32_t binaryExponent = -149;
    if (0 != biased)
    {
        significand |= uint64_t{1} << 23;
        binaryExponent = biased - 150;
    }
    FromBinary(significand, binaryExponent, negative, true);
}

// Turns significand × 2^binaryExponent into decimal digits, first exactly and then cut to a limit.
// 0.5 shrinks to 16 × 2^-5, becomes 16 × 5^5 = 50000 and is stored with exponent -5. The record
// must be the zero record on entry, which the constructors ensure by delegating.
void TDWExactNumericType::FromBinary(uint64_t significand, int32_t binaryExponent, bool negative,
                                     bool isFloat)
{
    // Drop whole zero words from the low end while the exponent is negative;
    // the drop that makes it non-negative is the last.
    while (binaryExponent < 0 && 0 == (significand & 0xFFFF))
    {
        // A zero low word is a factor of 2^16 that moves into the exponent, so the value stays the
        // same and fewer factors of five follow. A zero significand runs until the exponent is no
        // longer negative, so zero ends with decimal exponent 0.
        significand >>= 16;
        binaryExponent += 16;
    }
    // Below 2550 bits: the products always fit.
    WideInteger exact(significand);
    int32_t exponent = 0;
    if (binaryExponent >= 0)
    {
        exact.ShiftLeft(binaryExponent);
    }
    else
    {
        // m × 2^a = m × 5^-a × 10^a.
        exact.MultiplyByPowerOfFive(-binaryExponent);
        exponent = binaryExponent;
    }
    char digits[WideInteger::MAX_DIGITS];
    const int32_t digitCount = exact.ToDigits(digits);
    // Limits for a double are 17 digits with a fraction and 16 for a whole number. A float keeps
    // 7, except that whole numbers of up to 16 digits stay exact: 16777216 keeps all eight.
    int32_t keep = digitCount;
    if (isFloat)
    {
        if (digitCount > 7 && (exponent < 0 || digitCount > 16))
        {
            keep = 7;
        }
    }
    else if (exponent < 0 && digitCount > 17)
    {
        keep = 17;
    }
    else if (exponent >= 0 && digitCount > 16)
    {
        keep = 16;
    }
    bool roundUp = false;
    if (keep < digitCount)
    {
        // The first dropped digit alone decides. The double 0.1 is 1, sixteen zeros and then
        // 555..., so 17 digits are kept, the 5 rounds up and the result is 0.10000000000000001.
        roundUp = digits[keep] >= '5';
        // Each digit cut off raises the exponent by one: for 0.1, 56 digits at exponent -56 become
        // 17 digits at -17.
        exponent += digitCount - keep;
    }
    IsInvalid = 0;
    Exponent = static_cast<int16_t>(exponent);
    AppendDigits(static_cast<uint16_t>(keep), digits);
    if (roundUp)
    {
        // Must come before the negation: adding 1 to the still positive words rounds away from
        // zero for both signs.
        AddSmall(1);
    }
    if (negative)
    {
        NegateWords();
    }
}

void TDWExactNumericType::SetInvalidZero()
{
    ClearRecord(*this);
    IsInvalid = 1;
    Exponent = 0;
}

// Reads an optional sign, digits with at most one point, and an optional exponent after E or e;
// blanks are not accepted. "-12.50" gives the digits 1250 and exponent -2, then the sign. Bad text
// leaves the invalid zero, and throwOnError decides whether it also throws.
void TDWExactNumericType::Parse(const char* text, size_t length, bool throwOnError)
{
    ClearRecord(*this);
    IsInvalid = 0;
    Exponent = 0;

    bool failed = (nullptr == text) || (0 == length);
    char significant[MAX_PARSE_DIGITS];
    int32_t significantCount = 0;
    int64_t pendingZeros = 0;
    int64_t fractionDigits = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    bool negative = false;
    int64_t exponentPart = 0;

    size_t i = 0;
    if (!failed)
    {
        if ('-' == text[0])
        {
            negative = true;
            ++i;
        }
        else if ('+' == text[0])
        {
            ++i;
        }
    }
    for (; !failed && i < length; ++i)
    {
        const char c = text[i];
        if ('.' == c)
        {
            failed = seenPoint;
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
        {
            break;
        }
        anyDigit = true;
        // Zeros right after the point count too, so "0.001" gets digit 1 and exponent -3. The
        // limit keeps the scale within the 16-bit exponent.
        if (seenPoint && ++fractionDigits > 32767)
        {
            failed = true;
        }
        else if ('0' == c)
        {
            // Leading zeros are skipped; zeros after the first significant
            // digit wait until we know whether they are trailing.
            if (significantCount > 0)
            {
                ++pendingZeros;
            }
        }
        else
        {
            // Checked before the waiting zeros are written, as they and this digit must all fit
            // the buffer.
            if (significantCount + pendingZeros + 1 > MAX_PARSE_DIGITS)
            {
                failed = true;
                break;
            }
            for (; pendingZeros > 0; --pendingZeros)
            {
                significant[significantCount++] = '0';
            }
            significant[significantCount++] = c;
        }
    }
    // Rejects text such as "-", "." or "E5", which has no digit before the exponent.
    if (!failed && !anyDigit)
    {
        failed = true;
    }
    // Every digit after the first significant one counts, so a value keeps
    // the scale it was written with (500 has scale 0, 5E2 scale -2); only
    // an integer too long for the record keeps its trailing zeros in the
    // exponent.
    if (!failed && (seenPoint || significantCount + pendingZeros <= MAX_PARSE_DIGITS))
    {
        // Reached only when a point was seen: trailing zeros are then part of the written scale
        // and can't move into the exponent, so too many of them fail.
        if (significantCount + pendingZeros > MAX_PARSE_DIGITS)
        {
            failed = true;
        }
        else
        {
            for (; pendingZeros > 0; --pendingZeros)
            {
                significant[significantCount++] = '0';
            }
        }
    }
    if (!failed && i < length)
    {
        if ('E' != text[i] && 'e' != text[i])
        {
            failed = true;
        }
        else
        {
            // The number parser's ErrorException joins the common failure path, so the error
            // raised below names the whole text and a caller with throwOnError false still gets
            // the invalid zero.
            try
            {
                exponentPart = NumberConverter::ParseInt16(text + i + 1, length - i - 1);
            }
            catch (const ErrorException&)
            {
                failed = true;
            }
        }
    }
    if (!failed)
    {
        // pendingZeros is non-zero here only for an integer too long for the buffer: a 1 followed
        // by MAX_PARSE_DIGITS zeros is stored as 1 with exponent MAX_PARSE_DIGITS. A zero such as
        // "0.00" has no digits but keeps exponent -2.
        const int64_t exponent = pendingZeros - fractionDigits + exponentPart;
        // -32768 is refused as well, so a parsed exponent can change sign and still fit 16 bits.
        if (exponent < -32767 || exponent > 32767)
        {
            failed = true;
        }
        else
        {
            Exponent = static_cast<int16_t>(exponent);
            AppendDigits(static_cast<uint16_t>(significantCount), significant);
            if (negative)
            {
                NegateWords();
            }
        }
    }
    if (failed)
    {
        // Set before the throw, so the record has a defined state even when the caller catches the
        // exception.
        SetInvalidZero();
        if (throwOnError)
        {
            throw SupportException(
                SupportError::TDWNumericStringError,
                std::vector<orvel_wstring>{(nullptr == text) ? orvel_wstring(u"")
                                                             : orvel_wstring::FromAsciiOrAnsi(text, length)});
        }
    }
}

void TDWExactNumericType::Set(const orvel_wstring& text)
{
    const std::string narrow = text.ToAsciiString();
    Parse(narrow.data(), narrow.size(), true);
}

// Writes the magnitude right-aligned in width characters, without sign, point or NUL. A positive
// exponent adds zeros at the end, while a negative one is ignored and left to the caller. 12 ×
// 10^2 in width 6 gives "001200" and leadingZeroCount 2. An invalid record returns false and
// leaves both outputs untouched.
bool TDWExactNumericType::WriteDigits(uint16_t width, char* field, uint16_t& leadingZeroCount) const
{
    if (0 != IsInvalid)
    {
        return false;
    }
    Magnitude m;
    Load(*this, m);
    char digits[160];
    int32_t count = MagnitudeToDigits(m, digits);
    const bool zero = 0 == count;
    if (zero)
    {
        digits[0] = '0';
        count = 1;
    }
    // Width 0 writes nothing to field, so the call then only tells whether the record is valid.
    if (0 == width)
    {
        leadingZeroCount = 0;
        return true;
    }
    std::memset(field, '0', width);
    const int32_t trailingZeros = Exponent > 0 ? (Exponent < width ? Exponent : width) : 0;
    const int32_t available = width - trailingZeros;
    if (count <= available)
    {
        std::memcpy(field + available - count, digits, count);
        // Zero still counts as one digit: in width 3 it reports two leading zeros, not three.
        leadingZeroCount = static_cast<uint16_t>(zero ? width - 1 : available - count);
    }
    else
    {
        // The field keeps the low-order digits.
        std::memcpy(field, digits + count - available, available);
        leadingZeroCount = 0;
    }
    return true;
}

// Lays the digits out in one padded field and cuts it at the point. 1250 with exponent -2 fills
// the end of an 82-character field; the cut at 80 gives "12" and "50", so "12.50". With
// leadingZero false, 0.5 comes out as ".5". An invalid record throws before out is changed.
void TDWExactNumericType::ToString(std::string& out, bool leadingZero) const
{
    if (0 != IsInvalid)
    {
        RaiseWithText(SupportError::TDWNumericOperationOnInvalid, "ToString");
    }
    const int32_t absoluteExponent = Exponent < 0 ? -static_cast<int32_t>(Exponent) : Exponent;
    // 80 places hold the at most 73 digits of a magnitude, and the exponent's size adds room for
    // its zeros on either side. Even the largest exponent gives a width that fits 16 bits.
    const int32_t width = absoluteExponent + 80;
    std::string field(static_cast<size_t>(width), '0');
    uint16_t leadingZeros = 0;
    WriteDigits(static_cast<uint16_t>(width), &field[0], leadingZeros);

    const int32_t fractionDigits = Exponent < 0 ? absoluteExponent : 0;
    const int32_t integerEnd = width - fractionDigits;
    int32_t integerStart = 0;
    while (integerStart < integerEnd && '0' == field[integerStart])
    {
        ++integerStart;
    }
    out.clear();
    if (IsNegativeRecord(*this))
    {
        out.push_back('-');
    }
    if (integerStart < integerEnd)
    {
        out.append(field, integerStart, integerEnd - integerStart);
    }
    else if (leadingZero || 0 == fractionDigits)
    {
        // Zero and values below one; a whole zero always shows its digit.
        out.push_back('0');
    }
    if (fractionDigits > 0)
    {
        out.push_back('.');
        out.append(field, integerEnd, fractionDigits);
    }
}

void TDWExactNumericType::CheckValid(const char* operation) const
{
    if (0 != IsInvalid)
    {
        RaiseWithText(SupportError::TDWNumericArithmeticError, operation);
    }
}

// Gives the value truncated toward zero as a 64-bit magnitude with a separate sign: 1250 with
// exponent -2 and a minus gives 12 and negative. When it is too large, fits is false and the
// magnitude is 0. The sign is that of the untruncated value, so it can be set with magnitude 0.
bool TDWExactNumericType::GetIntegerMagnitude(uint64_t& magnitude, bool& negative, bool& fits) const
{
    Magnitude m;
    negative = Load(*this, m);
    fits = true;
    if (Exponent > 0)
    {
        fits = ScaleMagnitudeUp(m, Exponent);
    }
    else if (Exponent < 0)
    {
        ScaleMagnitudeDown(m, -static_cast<int32_t>(Exponent));
    }
    // Four 16-bit words are the 64 bits of the result; a fifth word means the value is too large.
    if (!fits || m.m_length > 4)
    {
        fits = false;
        magnitude = 0;
        return false;
    }
    magnitude = 0;
    // Goes from the top word down: the words 0x1170 and 1, low first, give 1 × 65536 + 4464 =
    // 70000.
    for (int32_t i = m.m_length - 1; i >= 0; --i)
    {
        magnitude = (magnitude << 16) | m.m_words[i];
    }
    return true;
}

namespace {

template <typename T> T SignedFromMagnitude(uint64_t magnitude, bool negative, bool fits, bool* outOfRange)
{
    const uint64_t maximum = static_cast<uint64_t>(std::numeric_limits<T>::max());
    bool out = !fits;
    T result = 0;
    if (!out)
    {
        if (negative)
        {
            // The negative side reaches one further than the positive: for int8_t a magnitude of
            // 128 gives -128, and 129 is out of range. Even for int64_t, maximum + 1 still fits
            // the unsigned type.
            out = magnitude > maximum + 1;
            if (!out)
            {
                // -magnitude in unsigned arithmetic, then into the type.
                result = static_cast<T>(static_cast<int64_t>(0 - magnitude));
            }
        }
        else
        {
            out = magnitude > maximum;
            result = static_cast<T>(magnitude);
        }
    }
    if (nullptr != outOfRange)
    {
        *outOfRange = out;
    }
    return out ? 0 : result;
}

template <typename T> T UnsignedFromMagnitude(uint64_t magnitude, bool negative, bool fits, bool* outOfRange)
{
    const bool out = !fits || negative || magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (nullptr != outOfRange)
    {
        *outOfRange = out;
    }
    return out ? 0 : static_cast<T>(magnitude);
}

} // namespace

// Throws for an invalid record, but a value out of range gives 0 and sets the flag. A caller that
// passes a null outOfRange can't tell that 0 from a real zero.
template <typename T> T TDWExactNumericType::GetInteger(const char* operation, bool* outOfRange) const
{
    CheckValid(operation);
    uint64_t magnitude;
    bool negative, fits;
    GetIntegerMagnitude(magnitude, negative, fits);
    if constexpr (std::is_signed_v<T>)
    {
        return SignedFromMagnitude<T>(magnitude, negative, fits, outOfRange);
    }
    else
    {
        // The sign counts only after truncation: -0.5 gives 0.
        return UnsignedFromMagnitude<T>(magnitude, negative && 0 != magnitude, fits, outOfRange);
    }
}

// The fixed-width getters from here on differ in the type, which sets the range, and in the name
// that the error for an invalid record carries.
int8_t TDWExactNumericType::GetInt8(bool* outOfRange) const
{
    return GetInteger<int8_t>("GetInt8", outOfRange);
}

int16_t TDWExactNumericType::GetInt16(bool* outOfRange) const
{
    return GetInteger<int16_t>("GetInt16", outOfRange);
}

int32_t TDWExactNumericType::GetInt32(bool* outOfRange) const
{
    return GetInteger<int32_t>("GetInt32", outOfRange);
}

int64_t TDWExactNumericType::GetInt64(bool* outOfRange) const
{
    return GetInteger<int64_t>("GetInt64", outOfRange);
}

uint8_t TDWExactNumericType::GetUInt8(bool* outOfRange) const
{
    return GetInteger<uint8_t>("GetUInt8", outOfRange);
}

uint16_t TDWExactNumericType::GetUInt16(bool* outOfRange) const
{
    return GetInteger<uint16_t>("GetUInt16", outOfRange);
}

uint32_t TDWExactNumericType::GetUInt32(bool* outOfRange) const
{
    return GetInteger<uint32_t>("GetUInt32", outOfRange);
}

uint64_t TDWExactNumericType::GetUInt64(bool* outOfRange) const
{
    return GetInteger<uint64_t>("GetUInt64", outOfRange);
}

// Needs a valid record, since ToString would otherwise raise its own error instead. The callers
// get here only after a getter has passed CheckValid.
void TDWExactNumericType::RaiseOutOfRange(const char* typeName) const
{
    std::string text;
    ToString(text, true);
    throw SupportException(
        SupportError::TDWNumericOutOfRangeError,
        std::vector<orvel_wstring>{orvel_wstring::FromUtf8(text), orvel_wstring::FromUtf8(typeName)});
}

// The form without a flag calls the reporting overload and turns its flag into an exception that
// carries the value's text.
uint32_t TDWExactNumericType::GetUInt32() const
{
    bool outOfRange = false;
    const uint32_t result = GetUInt32(&outOfRange);
    if (outOfRange)
    {
        RaiseOutOfRange("uint32");
    }
    return result;
}

uint64_t TDWExactNumericType::GetUInt64() const
{
    bool outOfRange = false;
    const uint64_t result = GetUInt64(&outOfRange);
    if (outOfRange)
    {
        RaiseOutOfRange("uint64");
    }
    return result;
}

// The double nearest to the exact decimal value, ties to even. A mantissa of
// at most 53 bits and a power of ten up to 10^22 are both exact doubles, so
// one multiplication or division rounds once; everything else is read back
// from its decimal digits by the correctly rounding parser (rounding the
// mantissa first and scaling after would round twice).
double TDWExactNumericType::ToDouble() const
{
    Magnitude m;
    const bool negative = Load(*this, m);
    // Zero leaves early because WriteDecimalText would have no digit to write for it.
    if (IsZeroMagnitude(m))
    {
        return 0.0;
    }
    const int32_t exponent = Exponent;
    double result = 0.0;
    if (MagnitudeBitLength(m) <= 53 && exponent >= -22 && exponent <= 22)
    {
        uint64_t mantissa = 0;
        for (int32_t word = m.m_length - 1; word >= 0; --word)
        {
            mantissa = (mantissa << 16) | m.m_words[word];
        }
        // Exact, because the test above admits at most 53 bits.
        result = static_cast<double>(mantissa);
        if (exponent > 0)
        {
            result *= PowerOfTenDouble(exponent);
        }
        else if (exponent < 0)
        {
            // Divides by 10^n rather than multiplying by 10^-n, which a double can't hold exactly:
            // 125 with exponent -2 is 125.0 / 100.0, rounded once.
            result /= PowerOfTenDouble(-exponent);
        }
    }
    else
    {
        char text[DECIMAL_TEXT_SIZE];
        WriteDecimalText(m, exponent, text);
        result = NumberConverter::ParseDouble(text);
    }
    return negative ? -result : result;
}

// The float nearest to the exact decimal value (rounding through the double
// would round twice).
float TDWExactNumericType::ToSingle() const
{
    Magnitude m;
    const bool negative = Load(*this, m);
    if (IsZeroMagnitude(m))
    {
        return 0.0f;
    }
    // A whole number of at most 53 bits is exact as a double, so the cast to float is the only
    // rounding.
    if (0 == Exponent && MagnitudeBitLength(m) <= 53)
    {
        return DoubleToFloat(ToDouble());
    }
    char text[DECIMAL_TEXT_SIZE];
    const size_t length = WriteDecimalText(m, Exponent, text);
    float result = 0.0f;
    // from_chars leaves result unchanged when out of range and doesn't say on which side. Digit
    // count plus exponent tells: 5 × 10^40 gives 41, so infinity, and 5 × 10^-60 gives -59, so 0.
    if (std::errc::result_out_of_range == std::from_chars(text, text + length, result).ec)
    {
        // Too large for a float, or too small for its smallest subnormal.
        result = MagnitudeDigitCount(m) + Exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    return negative ? -result : result;
}

double TDWExactNumericType::GetDouble(bool* outOfRange) const
{
    CheckValid("GetDouble");
    const double result = ToDouble();
    if (nullptr != outOfRange)
    {
        *outOfRange = std::isinf(result);
    }
    return result;
}

double TDWExactNumericType::GetDouble() const
{
    bool outOfRange = false;
    const double result = GetDouble(&outOfRange);
    if (outOfRange)
    {
        RaiseOutOfRange("double");
    }
    return result;
}

// Only an infinity counts as out of range; a value too small for a float comes back as zero with
// the flag false.
float TDWExactNumericType::GetSingle(bool* outOfRange) const
{
    CheckValid("GetSingle");
    const float result = ToSingle();
    if (nullptr != outOfRange)
    {
        *outOfRange = std::isinf(result);
    }
    return result;
}

float TDWExactNumericType::GetSingle() const
{
    bool outOfRange = false;
    const float result = GetSingle(&outOfRange);
    if (outOfRange)
    {
        RaiseOutOfRange("float");
    }
    return result;
}

// Counts the digits needed to write the value out, with fraction places included: 12.50 (1250,
// exponent -2) needs 4, 0.005 (5, exponent -3) needs 3, and 5 × 10^2 needs 3.
int32_t TDWExactNumericType::GetPrecision() const
{
    if (0 != IsInvalid)
    {
        RaiseWithText(SupportError::TDWNumericOperationOnInvalid, "GetPrecision");
    }
    Magnitude m;
    Load(*this, m);
    const int32_t digits = MagnitudeDigitCount(m);
    if (Exponent < 0)
    {
        const int32_t fraction = -static_cast<int32_t>(Exponent);
        return digits > fraction ? digits : fraction;
    }
    return digits + Exponent;
}

// Tests the value, not the scale: 1200 with exponent -2 is 12 and has no fraction, while 1250
// leaves remainder 50 and has one.
bool TDWExactNumericType::HasFraction() const
{
    CheckValid("HasFraction");
    if (Exponent >= 0)
    {
        return false;
    }
    Magnitude m;
    Load(*this, m);
    // Must precede the digit-count shortcut below, which would report a fraction for a zero with a
    // long scale such as exponent -80.
    if (IsZeroMagnitude(m))
    {
        return false;
    }
    // A magnitude below 2^240 has at most 73 digits: more fraction digits
    // than that leave a fraction.
    int32_t fraction = -static_cast<int32_t>(Exponent);
    if (fraction > 73)
    {
        return true;
    }
    for (; fraction > 0; fraction -= 4)
    {
        // Divides away up to four places at a time, and the first non-zero remainder settles it.
        // With six places the steps are 4 and 2, each working on the quotient left in m.
        const int32_t step = (fraction >= 4) ? 4 : fraction;
        if (0 != DivideMagnitudeBySmall(m, POWERS_OF_TEN_SMALL[step]))
        {
            return true;
        }
    }
    return false;
}

} // namespace Support
} // namespace Orvel
