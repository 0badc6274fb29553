/*
 * Converts a GUID between its text form and the binary fields of TDWGuid, and orders two GUIDs.
 * Text from either constructor or Set goes through Parse, which checks the shape, fills the fields
 * group by group through HexToBytes and records the outcome in IsValid. The way back is ToString
 * over ToCharArray, which formats all 32 digits at once in SSE2 registers. Both directions rely on
 * a little-endian machine. Formatting and comparison do not look at IsValid, so callers have to
 * check it themselves.
 */
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/StringUtilities.h"

#include <emmintrin.h>
#include <sqltypes.h>

#include <cstring>

#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/DateTimeText.h"

namespace Orvel {
namespace Support {

// The leading bytes must match SQLGUID field for field so that they can stand in for one; moving
// or resizing a field, or putting one before IsValid, stops the build.
static_assert(offsetof(TDWGuid, Data1) == offsetof(SQLGUID, Data1), "TDWGuid layout");
static_assert(offsetof(TDWGuid, Data2) == offsetof(SQLGUID, Data2), "TDWGuid layout");
static_assert(offsetof(TDWGuid, Data3) == offsetof(SQLGUID, Data3), "TDWGuid layout");
static_assert(offsetof(TDWGuid, Data4) == offsetof(SQLGUID, Data4), "TDWGuid layout");
static_assert(offsetof(TDWGuid, IsValid) == sizeof(SQLGUID), "TDWGuid begins with an SQLGUID");

namespace {

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit; 'c' and 'C' both give 12.
int HexValue(char c) noexcept
{
    if (('0' <= c) && (c <= '9'))
    {
        return c - '0';
    }
    c = StringUtilities::ToAsciiUpper(c);
    if (('A' <= c) && (c <= 'F'))
    {
        return c - 'A' + 10;
    }
    return -1;
}

// The 32 upper-case hexadecimal digits of 16 bytes (low: the first 8
// bytes, high: the last 8), high nibble first: digits 0-15 in the first
// register, 16-31 in the second.
inline void HexDigits(uint64_t low, uint64_t high, __m128i& first, __m128i& second) noexcept
{
    const __m128i bytes = _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    // The shift works on 16-bit lanes, so bits of the neighbouring byte slide in; the mask removes
    // them.
    const __m128i highNibbles = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i lowNibbles = _mm_and_si128(bytes, nibble);
    // '0' + n, and 7 more from 10 on ('A' follows '9' + 8).
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i letterGap = _mm_set1_epi8('A' - '9' - 1);
    const __m128i zeroDigit = _mm_set1_epi8('0');
    auto toText = [&](__m128i n) {
        const __m128i gap = _mm_and_si128(_mm_cmpgt_epi8(n, nine), letterGap);
        return _mm_add_epi8(_mm_add_epi8(n, zeroDigit), gap);
    };
    // Interleaving puts each high nibble before its low one: byte 0xAB becomes 0x0A, 0x0B and then
    // "AB".
    first = toText(_mm_unpacklo_epi8(highNibbles, lowNibbles));
    second = toText(_mm_unpackhi_epi8(highNibbles, lowNibbles));
}

// A number from bytes stored least significant first.
uint32_t FromLittleEndian(const uint8_t* bytes, size_t count)
{
    // Starts from the last byte, the most significant: 33 22 11 00 (hex) gives 0x00112233. A count
    // above 4 would push the top bytes out.
    uint32_t value = 0;
    for (size_t i = count; i > 0; --i)
    {
        value = (value << 8) | bytes[i - 1];
    }
    return value;
}

} // namespace

TDWGuid::TDWGuid(const char* text, size_t length, bool throwOnError) : TDWGuid()
{
    Parse(text, length, throwOnError);
}

TDWGuid::TDWGuid(const orvel_wstring& text) : TDWGuid()
{
    const std::string narrow = text.ToAsciiString();
    Parse(narrow.data(), narrow.size(), true);
}

void TDWGuid::Set(const orvel_wstring& text)
{
    const std::string utf8 = text.ToUtf8String();
    Parse(utf8.data(), utf8.size(), true);
}

// Accepts surrounding spaces and one pair of braces around the 8-4-4-4-12 form; spaces inside the
// braces fail. Null text counts as unparsed. A bad shape leaves the data fields untouched, but a
// bad digit is found only after earlier groups have been stored, so after a failure the fields may
// mix old and new values.
void TDWGuid::Parse(const char* text, size_t length, bool throwOnError)
{
    const char* trimmed = text;
    size_t trimmedLength = length;
    bool parsed = false;
    if (nullptr != text)
    {
        while ((trimmedLength > 0) && (' ' == trimmed[0]))
        {
            ++trimmed;
            --trimmedLength;
        }
        while ((trimmedLength > 0) && (' ' == trimmed[trimmedLength - 1]))
        {
            --trimmedLength;
        }
        const char* guid = trimmed;
        size_t guidLength = trimmedLength;
        bool shapeOk = true;
        if ((guidLength > 0) && ('{' == guid[0]))
        {
            shapeOk = (guidLength >= 2) && ('}' == guid[guidLength - 1]);
            if (shapeOk)
            {
                ++guid;
                guidLength -= 2;
            }
        }
        // The length is tested first, so the dash positions are read only when the text is long
        // enough.
        shapeOk = shapeOk && (TEXT_LENGTH == guidLength) && ('-' == guid[8]) && ('-' == guid[13]) &&
                  ('-' == guid[18]) && ('-' == guid[23]);
        if (shapeOk)
        {
            uint8_t bytes[4] = {};
            parsed = HexToBytes(guid, 8, bytes, true);
            if (parsed)
            {
                Data1 = FromLittleEndian(bytes, 4);
                parsed = HexToBytes(guid + 9, 4, bytes, true);
            }
            if (parsed)
            {
                Data2 = static_cast<uint16_t>(FromLittleEndian(bytes, 2));
                parsed = HexToBytes(guid + 14, 4, bytes, true);
            }
            if (parsed)
            {
                Data3 = static_cast<uint16_t>(FromLittleEndian(bytes, 2));
                // Data4 is a byte array, not a number, so its digits are stored in text order,
                // without reversal.
                parsed =
                    HexToBytes(guid + 19, 4, Data4, false) && HexToBytes(guid + 24, 12, Data4 + 2, false);
            }
        }
    }
    // Set before the throw, so that an object whose Set failed is marked invalid for a caller that
    // catches the exception.
    IsValid = parsed;
    if (!parsed && throwOnError)
    {
        throw SupportException(SupportError::InvalidGuidValue,
                               {DateTimeText::ToParameter(trimmed, trimmedLength)});
    }
}

// Writes 36 characters, so the buffer needs that much room, and one more with nulTerminate.
void TDWGuid::ToCharArray(char* buffer, bool nulTerminate) const
{
    // The 16 bytes in text order: the three numbers most significant byte
    // first, then Data4 as it stands.
    const uint64_t low = static_cast<uint64_t>(__builtin_bswap32(Data1)) |
                         (static_cast<uint64_t>(__builtin_bswap16(Data2)) << 32) |
                         (static_cast<uint64_t>(__builtin_bswap16(Data3)) << 48);
    uint64_t high = 0;
    std::memcpy(&high, Data4, sizeof(high));
    __m128i first;
    __m128i second;
    HexDigits(low, high, first, second);
    // 8-4-4-4-12 digits: 0-7, 8-11, 12-15 from the first register, 16-19
    // and 20-31 from the second.
    const uint64_t digits0 = static_cast<uint64_t>(_mm_cvtsi128_si64(first));
    // Only the lower half of a register can be moved out directly, so the upper eight digits are
    // first copied down.
    const uint64_t digits8 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(first, first)));
    const uint64_t digits16 = static_cast<uint64_t>(_mm_cvtsi128_si64(second));
    const uint64_t digits24 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(second, second)));
    const uint32_t digits12 = static_cast<uint32_t>(digits8 >> 32);
    const uint32_t digits20 = static_cast<uint32_t>(digits16 >> 32);
    std::memcpy(buffer, &digits0, 8);
    buffer[8] = '-';
    std::memcpy(buffer + 9, &digits8, 4);
    buffer[13] = '-';
    std::memcpy(buffer + 14, &digits12, 4);
    buffer[18] = '-';
    std::memcpy(buffer + 19, &digits16, 4);
    buffer[23] = '-';
    std::memcpy(buffer + 24, &digits20, 4);
    std::memcpy(buffer + 28, &digits24, 8);
    if (nulTerminate)
    {
        buffer[TEXT_LENGTH] = '\0';
    }
}

std::string TDWGuid::ToString() const
{
    char buffer[TEXT_LENGTH];
    // The buffer has no room for a terminator, hence false here and the explicit length below.
    ToCharArray(buffer, false);
    return std::string(buffer, TEXT_LENGTH);
}

bool TDWGuid::operator>(const TDWGuid& other) const noexcept
{
    return other < *this;
}

bool TDWGuid::operator<(const TDWGuid& other) const noexcept
{
    // Numbers are compared as values, since a memcmp over the whole GUID would see the low byte
    // first and put 0x00000100 before 0x00000001. The result is the same order as that of the
    // formatted texts.
    if (Data1 != other.Data1)
    {
        return Data1 < other.Data1;
    }
    if (Data2 != other.Data2)
    {
        return Data2 < other.Data2;
    }
    if (Data3 != other.Data3)
    {
        return Data3 < other.Data3;
    }
    return std::memcmp(Data4, other.Data4, sizeof(Data4)) < 0;
}

// Turns each two digits into one byte; reversed takes the pairs from the end, so "00112233" is
// stored as 33 22 11 00, ready for FromLittleEndian. Stops at the first bad digit, with the bytes
// before it already written.
bool TDWGuid::HexToBytes(const char* text, size_t length, uint8_t* bytes, bool reversed) noexcept
{
    const size_t pairs = length / 2;
    for (size_t i = 0; i < pairs; ++i)
    {
        const char* pair = reversed ? text + 2 * (pairs - 1 - i) : text + 2 * i;
        const int high = HexValue(pair[0]);
        const int low = HexValue(pair[1]);
        if ((high < 0) || (low < 0))
        {
            return false;
        }
        bytes[i] = static_cast<uint8_t>((high << 4) | low);
    }
    return true;
}

} // namespace Support
} // namespace Orvel
