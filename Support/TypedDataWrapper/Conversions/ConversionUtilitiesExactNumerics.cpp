#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "Support/AutoByteArray.h"
#include "Support/EncodingRegistry.h"
#include "Support/IcuStringConverter.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionConstants.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionSupport.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWExactNumericMagnitude.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

namespace {

using namespace ExactNumericDetail;

// Byte offsets in the 28-byte C interval structure.
constexpr size_t C_INTERVAL_TYPE_OFFSET = 0;
constexpr size_t C_INTERVAL_SIGN_OFFSET = 4;
constexpr size_t C_INTERVAL_FRACTION_OFFSET = 24;
constexpr uint32_t MAX_INTERVAL_FIELD = 999999999;
// Fraction digits a 32-bit fraction field can take.
constexpr int32_t MAX_FRACTION_DIGITS = 9;

constexpr uint32_t POWERS_OF_TEN_32[] = {1u,      10u,      100u,      1000u,      10000u,
                                         100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

int32_t OverflowInfoOf(bool negative)
{
    return negative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM;
}

int32_t FractionInfoOf(bool negative)
{
    return negative ? CONV_FRACTION_NEGATIVE : CONV_FRACTION_NON_NEGATIVE;
}

// A negative length is no room; IcuStringConverter takes 32-bit sizes.
int32_t CapacityOf(int64_t length)
{
    return static_cast<int32_t>(std::clamp<int64_t>(length, 0, std::numeric_limits<int32_t>::max()));
}

// The platform's string converter, or, before the platform exists (tools and
// tests), one of our own: the ASCII helpers need no ICU converter.
IStringConverter& AsciiConverter()
{
    IStringConverter* converter = orvel_wstring::GetPlatformConverter();
    if (nullptr != converter)
    {
        return *converter;
    }
    static IcuStringConverter* const s_fallback = new IcuStringConverter();
    return *s_fallback;
}

// Divides m by 10^count toward zero; true when a dropped digit was not 0.
bool DropDigits(Magnitude& m, int32_t count)
{
    bool lost = false;
    while (count > 0 && !IsZeroMagnitude(m))
    {
        const int32_t step = std::min(count, 4);
        lost = (0 != DivideMagnitudeBySmall(m, POWERS_OF_TEN_SMALL[step])) || lost;
        count -= step;
    }
    return lost;
}

char* CopyChars(char* out, const char* chars, int64_t count)
{
    if (count > 0)
    {
        std::memcpy(out, chars, static_cast<size_t>(count));
    }
    return out + std::max<int64_t>(count, 0);
}

char* FillChars(char* out, char c, int64_t count)
{
    if (count > 0)
    {
        std::memset(out, c, static_cast<size_t>(count));
    }
    return out + std::max<int64_t>(count, 0);
}

// "00" to "99".
struct DigitPairs
{
    char Text[200];
};

constexpr DigitPairs MakeDigitPairs()
{
    DigitPairs pairs{};
    for (int32_t i = 0; i < 100; ++i)
    {
        pairs.Text[2 * i] = static_cast<char>('0' + i / 10);
        pairs.Text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}

constexpr DigitPairs DIGIT_PAIRS = MakeDigitPairs();

// 10^19, the largest power of ten below 2^64: a 128-bit magnitude is
// written as 64-bit blocks of 19 digits.
constexpr uint64_t BLOCK = 10000000000000000000ull;
constexpr int32_t BLOCK_DIGITS = 19;

// (high · 2^64 + low) / BLOCK into quotient and remainder; high < BLOCK, so
// the quotient fits 64 bits and one hardware division does it (the library's
// 128-bit division is several times slower).
uint64_t DivideByBlock(uint64_t high, uint64_t low, uint64_t& remainder)
{
#if defined(__x86_64__)
    uint64_t quotient;
    __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(BLOCK));
    return quotient;
#else
    const unsigned __int128 value = (static_cast<unsigned __int128>(high) << 64) | low;
    const uint64_t quotient = static_cast<uint64_t>(value / BLOCK);
    remainder = low - quotient * BLOCK;
    return quotient;
#endif
}

// The 8 digits of n < 10^8, leading zeros kept, in a few multiplications:
// the halves of n go in the two 32-bit lanes of one word, which is split into
// 16-bit lanes of two digits and those into bytes of one (x · 10486 >> 20 is
// x / 100 below 10^4; x · 103 >> 10 is x / 10 below 100). Little-endian: the
// first digit is the lowest byte.
inline uint64_t EightDigitLanes(uint32_t n)
{
    uint64_t lanes = (n / 10000) | (static_cast<uint64_t>(n % 10000) << 32);
    const uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Full;
    lanes = hundreds | ((lanes - hundreds * 100) << 16);
    const uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Full;
    lanes = tens | ((lanes - tens * 10) << 8);
    return lanes + 0x3030303030303030ull;
}

void WriteEightDigits(uint32_t n, char* out)
{
    const uint64_t lanes = EightDigitLanes(n);
    std::memcpy(out, &lanes, sizeof(lanes));
}

// The 19 digits of block < BLOCK, leading zeros kept: 3, 8 and 8.
char* WriteFullBlock(uint64_t block, char* out)
{
    constexpr uint64_t TEN_TO_8 = 100000000ull;
    constexpr uint64_t TEN_TO_16 = TEN_TO_8 * TEN_TO_8;
    const uint32_t top = static_cast<uint32_t>(block / TEN_TO_16);
    const uint64_t rest = block - top * TEN_TO_16;
    const uint32_t middle = static_cast<uint32_t>(rest / TEN_TO_8);
    out[0] = static_cast<char>('0' + top / 100);
    std::memcpy(out + 1, DIGIT_PAIRS.Text + 2 * (top % 100), 2);
    WriteEightDigits(middle, out + 3);
    WriteEightDigits(static_cast<uint32_t>(rest - middle * TEN_TO_8), out + 11);
    return out + BLOCK_DIGITS;
}

// The digits of the leading block, without leading zeros: a full 19 or 20
// digits (the usual case for wide decimals) without a digit count.
char* WriteLeadingBlock(uint64_t block, char* out)
{
    constexpr uint64_t TEN_TO_18 = BLOCK / 10;
    if (block < TEN_TO_18)
    {
        return std::to_chars(out, out + BLOCK_DIGITS + 1, block).ptr;
    }
    if (block >= BLOCK)
    {
        *out++ = '1'; // below 2^64 < 2 · 10^19
        block -= BLOCK;
    }
    return WriteFullBlock(block, out);
}

// The decimal digits of a 128-bit magnitude, most significant first; none
// for zero. Room for 39 digits.
int32_t MachineMagnitudeToDigits(unsigned __int128 value, char* digits)
{
    if (0 == value)
    {
        return 0;
    }
    uint64_t high = static_cast<uint64_t>(value >> 64);
    uint64_t low = static_cast<uint64_t>(value);
    uint64_t blocks[2];
    int32_t blockCount = 0;
    if (high >= BLOCK)
    {
        // Beyond 10^19 · 2^64 (39 digits): a quotient that may not fit 64 bits.
        blocks[blockCount++] = static_cast<uint64_t>(value % BLOCK);
        value /= BLOCK;
        high = static_cast<uint64_t>(value >> 64);
        low = static_cast<uint64_t>(value);
    }
    if (0 != high)
    {
        uint64_t remainder = 0;
        low = DivideByBlock(high, low, remainder);
        blocks[blockCount++] = remainder;
    }
    char* out = WriteLeadingBlock(low, digits);
    while (blockCount > 0)
    {
        out = WriteFullBlock(blocks[--blockCount], out);
    }
    return static_cast<int32_t>(out - digits);
}

// The magnitude and sign of a value whose magnitude fits 128 bits (every
// value of up to 38 digits), read straight from its words; false for a
// larger one.
bool LoadMachineMagnitude(const TDWExactNumericType& value, unsigned __int128& magnitude, bool& negative)
{
    constexpr int32_t WORDS_IN_128_BITS = 8;
    const int32_t count = SafeWordCount(value);
    const int32_t magnitudeWords = count - 1; // the last word holds only the sign
    if (magnitudeWords > WORDS_IN_128_BITS)
    {
        return false;
    }
    negative = 0xFFFF == value.Words[count - 1];
    // The record has usually just been copied in 16-byte pieces from its
    // start; a load across a piece's end (the record's byte 16, inside word
    // 5) would wait for the copy to finish, so words 0-3, word 4 and words
    // 5-8 are loaded apart, and the words above 3 only when in use (a load
    // of the second piece alone still waits on the copy).
    uint64_t low = 0;
    std::memcpy(&low, value.Words, sizeof(low));
    constexpr int32_t WORDS_IN_64_BITS = 4;
    if (magnitudeWords <= WORDS_IN_64_BITS)
    {
        if (magnitudeWords < WORDS_IN_64_BITS)
        {
            const uint64_t above = ~uint64_t(0) << (16 * magnitudeWords);
            low = negative ? (low | above) : (low & ~above);
        }
        const unsigned __int128 wide =
            negative ? ((~static_cast<unsigned __int128>(0) << 64) | low) : static_cast<unsigned __int128>(low);
        magnitude = negative ? 0 - wide : wide;
        return true;
    }
    uint64_t upper = 0;
    std::memcpy(&upper, value.Words + 5, sizeof(upper));
    const uint64_t high = value.Words[4] | (upper << 16);
    // The words above the magnitude (the sign word among them) are cleared,
    // then, for a negative value, set: the two's complement in 128 bits.
    unsigned __int128 bits = (static_cast<unsigned __int128>(high) << 64) | low;
    if (magnitudeWords < WORDS_IN_128_BITS)
    {
        const unsigned __int128 above = ~static_cast<unsigned __int128>(0) << (16 * magnitudeWords);
        bits = negative ? (bits | above) : (bits & ~above);
    }
    else if (negative && 0 == bits)
    {
        return false; // -2^128 does not fit
    }
    magnitude = negative ? 0 - bits : bits;
    return true;
}

// Fraction digits that machine arithmetic splits off a 64-bit magnitude.
constexpr int32_t MACHINE_FRACTION_DIGITS = 20;
// The longest text ComposeSmallText writes: "-", 20 digits, "." and 19.
constexpr int64_t MAX_SMALL_TEXT = 1 + 20 + 1 + MACHINE_FRACTION_DIGITS - 1;

// The usual value: a magnitude of 64 bits, fewer than
// MACHINE_FRACTION_DIGITS fraction digits, no trailing zeros, and not a zero
// the lone-zero switch shows as "0". False for any other value.
bool LoadSmall(const TDWExactNumericType& value, uint64_t& small, bool& negative, unsigned __int128& machine,
               bool& isMachine)
{
    isMachine = LoadMachineMagnitude(value, machine, negative);
    small = static_cast<uint64_t>(machine);
    return isMachine && (small == machine) && (value.Exponent <= 0) &&
           (value.Exponent > -MACHINE_FRACTION_DIGITS) &&
           ((0 != small) || !ConversionTextSettings::ExactNumericLoneZero());
}

// The text of a LoadSmall value composed backward so that it ends just
// before end (the fraction's last fractionDigits digits, "0"-padded on the
// left, the point, the integer part), so no digit is counted or copied;
// returns its first character.
inline __attribute__((always_inline)) char* ComposeSmallText(uint64_t magnitude, bool negative,
                                                             int32_t fractionDigits, char* const end)
{
    char* out = end;
    constexpr uint64_t EIGHT_DIGITS = 100000000;
    if ((fractionDigits > 0) && (fractionDigits < 8) && (magnitude < EIGHT_DIGITS))
    {
        // The usual decimal: its eight digits, zero-padded, split in one
        // word at the point and written with it as the last nine bytes.
        const uint64_t lanes = EightDigitLanes(static_cast<uint32_t>(magnitude));
        const int32_t integerWidth = 8 - fractionDigits;
        const uint64_t integerChars = lanes & ((uint64_t(1) << (8 * integerWidth)) - 1);
        const unsigned __int128 text =
            integerChars | (static_cast<uint64_t>('.') << (8 * integerWidth)) |
            (static_cast<unsigned __int128>(lanes >> (8 * integerWidth)) << (8 * integerWidth + 8));
        char* const first = end - 9;
        const uint64_t head = static_cast<uint64_t>(text);
        std::memcpy(first, &head, sizeof(head));
        end[-1] = static_cast<char>(static_cast<uint64_t>(text >> 64));
        // The integer digits are those of the integer chars after the
        // leading zeros (the first digit is the lowest byte).
        const uint64_t digitValues = lanes - 0x3030303030303030ull;
        const int32_t leadingZeros = (0 == digitValues) ? 8 : (__builtin_ctzll(digitValues) / 8);
        const int32_t integerDigits = std::max<int32_t>(0, integerWidth - leadingZeros);
        out = first + integerWidth - integerDigits;
        if ((0 == integerDigits) && ConversionTextSettings::ExactNumericLeadingZero())
        {
            --out; // a padding '0'
        }
    }
    else if (fractionDigits > 0)
    {
        int32_t left = fractionDigits;
        for (; left >= 2; left -= 2)
        {
            const uint64_t high = magnitude / 100;
            out -= 2;
            std::memcpy(out, DIGIT_PAIRS.Text + 2 * (magnitude - high * 100), 2);
            magnitude = high;
        }
        if (0 != left)
        {
            const uint64_t high = magnitude / 10;
            *--out = static_cast<char>('0' + (magnitude - high * 10));
            magnitude = high;
        }
        *--out = '.';
        // What is left is the integer part.
        if (0 != magnitude)
        {
            out = NumberConverter::WriteDigitsBefore(magnitude, out);
        }
        else if (ConversionTextSettings::ExactNumericLeadingZero())
        {
            *--out = '0';
        }
    }
    else
    {
        out = NumberConverter::WriteDigitsBefore(magnitude, out);
    }
    if (negative)
    {
        *--out = '-';
    }
    return out;
}

// The text of an exact number: "-", the integer digits (a lone "0" as the
// leading-zero switch says), "." and exactly -Exponent fraction digits; a
// zero under the lone-zero switch always has its "0" ("0", "0.000"). Short
// texts stay on the stack; only a huge exponent needs the heap. Given a
// direct buffer, a text that fits it with a terminator is composed there
// instead (the caller's one-byte target), saving the copy.
class ExactNumericText
{
public:
    ExactNumericText(const TDWExactNumericType& value, char* direct, int64_t directCapacity)
        : m_direct(direct), m_directCapacity((nullptr == direct) ? 0 : std::max<int64_t>(directCapacity, 0))
    {
        char digits[160];
        int32_t digitCount = 0;
        bool negative = false;
        unsigned __int128 machine = 0;
        uint64_t small = 0;
        bool isMachine = false;
        if (LoadSmall(value, small, negative, machine, isMachine))
        {
            ComposeSmall(small, negative, -value.Exponent);
            return;
        }
        if (isMachine)
        {
            digitCount = MachineMagnitudeToDigits(machine, digits);
        }
        else
        {
            Magnitude m;
            negative = Load(value, m);
            digitCount = MagnitudeToDigits(m, digits);
        }
        const int32_t exponent = value.Exponent;
        // Under the lone-zero switch a zero shows its "0" before the point
        // and keeps its scale: 0.000 stays 0.000.
        const bool zeroWithDigit = (0 == digitCount) && ConversionTextSettings::ExactNumericLoneZero();
        if (zeroWithDigit && exponent >= 0)
        {
            m_isLoneZero = true;
            Allocate(1)[0] = '0';
            return;
        }
        if (0 == digitCount)
        {
            digits[0] = '0';
            digitCount = 1;
        }
        ComposePlain(digits, digitCount, negative, exponent, zeroWithDigit);
    }

    // A number no record holds: the same plain text while its exponent is
    // one a record may have, else Cassandra's own scientific form (one digit,
    // the point and the others, "E" and the signed exponent), which has no
    // fraction digits to cut.
    ExactNumericText(const TDWLongNumber& number, char* direct, int64_t directCapacity)
        : m_direct(direct), m_directCapacity((nullptr == direct) ? 0 : std::max<int64_t>(directCapacity, 0))
    {
        const char* const digits = number.m_digits.data();
        const int64_t digitCount = static_cast<int64_t>(number.m_digits.size());
        if ((number.m_exponent >= -TDWExactNumericType::MAX_SCALED_EXPONENT) &&
            (number.m_exponent <= TDWExactNumericType::MAX_SCALED_EXPONENT))
        {
            ComposePlain(digits, digitCount, number.m_isNegative, number.m_exponent, false);
            return;
        }
        const int64_t adjusted = number.m_exponent + digitCount - 1;
        const std::string exponent = (adjusted < 0 ? "E" : "E+") + std::to_string(adjusted);
        char* out = Allocate(static_cast<size_t>((number.m_isNegative ? 1 : 0) + digitCount +
                                                 (digitCount > 1 ? 1 : 0)) +
                             exponent.size());
        if (number.m_isNegative)
        {
            *out++ = '-';
        }
        *out++ = digits[0];
        if (digitCount > 1)
        {
            *out++ = '.';
            out = CopyChars(out, digits + 1, digitCount - 1);
        }
        std::memcpy(out, exponent.data(), exponent.size());
    }

    ExactNumericText(const ExactNumericText&) = delete;
    ExactNumericText& operator=(const ExactNumericText&) = delete;

    const char* Data() const noexcept { return m_text; }
    bool IsInDirectBuffer() const noexcept { return (nullptr != m_direct) && (m_text == m_direct); }
    size_t Length() const noexcept { return m_length; }
    bool IsLoneZero() const noexcept { return m_isLoneZero; }

    // Characters to write into room code units (the terminator included):
    // the whole text; or, when only fraction digits do not fit, as many of
    // them as fit (without a bare "."), setting truncated; or -1 when the
    // sign and the integer digits do not fit (a text without integer digits,
    // such as ".5", keeps its sign only).
    int64_t FitInto(int64_t room, bool& truncated) const noexcept
    {
        truncated = false;
        const int64_t full = static_cast<int64_t>(m_length);
        if (room >= full + 1)
        {
            return full;
        }
        // The text up to and including the point.
        const int64_t required = full - static_cast<int64_t>(m_fractionDigits);
        // The sign and the whole digits must fit (none below one without the
        // leading zero); the fraction is cut.
        const int64_t minimum = (0 == m_fractionDigits) ? full : required - 1;
        if (room < minimum + 1)
        {
            return -1;
        }
        truncated = true;
        const int64_t kept = room - 1;
        // No fraction digit left: drop the point too.
        return (kept <= required) ? required - 1 : kept;
    }

private:
    static constexpr size_t LOCAL_CAPACITY = 200;

    // The digits (at least one; "0" for zero) times 10^exponent: "-", the
    // integer digits ("0" below one by the leading-zero switch, or for a
    // zero with its digit), "." and exactly -exponent fraction digits.
    void ComposePlain(const char* digits, int64_t digitCount, bool negative, int64_t exponent, bool zeroWithDigit)
    {
        // A zero keeps no trailing zeros: 0 × 10^2 is "0", not "000".
        const int64_t trailingZeros = (exponent > 0 && '0' != digits[0]) ? exponent : 0;
        const int64_t fractionDigits = exponent < 0 ? -exponent : 0;
        const int64_t allDigits = digitCount + trailingZeros;
        const int64_t leftPad = std::max<int64_t>(0, fractionDigits - allDigits);
        const int64_t integerDigits = std::max<int64_t>(0, allDigits - fractionDigits);
        const bool loneLeadingZero =
            (0 == integerDigits) && (ConversionTextSettings::ExactNumericLeadingZero() || zeroWithDigit);

        const size_t length = static_cast<size_t>((negative ? 1 : 0) + integerDigits + (loneLeadingZero ? 1 : 0) +
                                                  (fractionDigits > 0 ? 1 + fractionDigits : 0));
        char* out = Allocate(length);
        if (negative)
        {
            *out++ = '-';
        }
        if (loneLeadingZero)
        {
            *out++ = '0';
        }
        // The digit string is digits, then trailingZeros "0"s, padded on the
        // left with leftPad "0"s; the point goes before its last fractionDigits
        // (there are no trailing zeros then).
        const int64_t digitsBeforePoint = digitCount - std::min(digitCount, fractionDigits);
        out = CopyChars(out, digits, digitsBeforePoint);
        out = FillChars(out, '0', trailingZeros);
        if (fractionDigits > 0)
        {
            *out++ = '.';
            out = FillChars(out, '0', leftPad);
            CopyChars(out, digits + digitsBeforePoint, digitCount - digitsBeforePoint);
        }
        m_fractionDigits = static_cast<size_t>(fractionDigits);
    }

    // The usual case (LoadSmall): the text composed on the stack, then
    // copied to the direct buffer when that holds any such text.
    void ComposeSmall(uint64_t magnitude, bool negative, int32_t fractionDigits)
    {
        char* const end = m_local + MAX_SMALL_TEXT;
        char* const out = ComposeSmallText(magnitude, negative, fractionDigits, end);
        m_length = static_cast<size_t>(end - out);
        m_text = out;
        if (MAX_SMALL_TEXT < m_directCapacity)
        {
            std::memcpy(m_direct, out, m_length);
            m_text = m_direct;
        }
        m_fractionDigits = static_cast<size_t>(fractionDigits);
    }

    char* Allocate(size_t length)
    {
        m_length = length;
        if (static_cast<int64_t>(length) < m_directCapacity)
        {
            m_text = m_direct;
        }
        else if (length <= LOCAL_CAPACITY)
        {
            m_text = m_local;
        }
        else
        {
            m_heap.reset(new char[length]);
            m_text = m_heap.get();
        }
        return m_text;
    }

    char* const m_direct;
    const int64_t m_directCapacity;
    char m_local[LOCAL_CAPACITY];
    std::unique_ptr<char[]> m_heap;
    char* m_text = m_local;
    size_t m_length = 0;
    size_t m_fractionDigits = 0;
    bool m_isLoneZero = false;
};

// The exact-number text into code units of the encoding: the room in units
// is the byte length over the unit width. Returns the full length in bytes.
// The text of a record or of a long number (ExactNumericText) into code
// units of the encoding, for WriteExactNumericText.
template <typename Number>
int64_t WriteNumberText(const Number& value, void* target, int64_t byteLength, EncodingType encoding,
                        IConversionListener& listener)
{
    const int64_t width = (ENC_UTF16_LE == encoding) ? 2 : EncodingRegistry::GetCodeUnitWidth(encoding);
    const ExactNumericText text(value, (1 == width) ? static_cast<char*>(target) : nullptr, byteLength);
    const int64_t fullLength = static_cast<int64_t>(text.Length()) * width;
    if (nullptr == target)
    {
        return fullLength;
    }
    if (text.IsInDirectBuffer())
    {
        // The whole text and its terminator fit: nothing is cut.
        static_cast<char*>(target)[text.Length()] = '\0';
        return fullLength;
    }
    // One-byte units need no division.
    const int64_t bytes = std::max<int64_t>(byteLength, 0);
    if ((ENC_UTF16_LE == encoding) && (fullLength + 2 <= bytes))
    {
        // The usual wide target, and the whole text with its terminator
        // fits: nothing to cut.
        Utf8WideTranscoder::WidenToUtf16Terminated(text.Data(), text.Length(), target);
        return fullLength;
    }
    const int64_t room = (1 == width) ? bytes : bytes / width;
    bool truncated = false;
    const int64_t kept = text.IsLoneZero() ? (room >= 2 ? 1 : -1) : text.FitInto(room, truncated);
    if (kept < 0)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return fullLength;
    }
    int64_t written = byteLength;
    if (ConversionUtilities::WriteTextInEncoding(text.Data(), static_cast<uint32_t>(kept), target, written,
                                                 encoding))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
    }
    else if (truncated)
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
    return fullLength;
}

int64_t WriteExactNumericText(const TDWExactNumericType& value, void* target, int64_t byteLength,
                              EncodingType encoding, IConversionListener& listener)
{
    int64_t wholeLength = 0;
    if (ConversionUtilities::ExactNumericToWholeText(value, target, byteLength, encoding, wholeLength))
    {
        return wholeLength;
    }
    return WriteNumberText(value, target, byteLength, encoding, listener);
}

// Reads an application's C NUMERIC structure: sign byte 0 is negative, the
// scale byte gives the exponent.
TDWExactNumericType ReadCNumeric(const CNumericStruct& value)
{
    Magnitude m;
    for (int32_t i = 0; i < 8; ++i)
    {
        m.m_words[i] = static_cast<uint16_t>(value.Value[2 * i] | (value.Value[2 * i + 1] << 8));
    }
    m.m_length = 8;
    Trim(m);
    TDWExactNumericType result;
    Store(result, m, 0 == value.Sign && !IsZeroMagnitude(m));
    result.Exponent = static_cast<int16_t>(-value.Scale);
    return result;
}

// Type, sign and the integer part into the kind's field; false after
// posting "IntervalFieldOverflow" (the field is then not written).
bool WriteWholeIntervalField(CIntervalType kind, const TDWExactNumericType& value,
                             void* target, int64_t& length, uint64_t leadingPrecision,
                             IConversionListener& listener)
{
    const bool negative = value.IsNegative();
    bool outOfRange = false;
    const int32_t whole = value.GetInt32(&outOfRange);
    // In unsigned arithmetic: the magnitude of INT32_MIN does not fit int32.
    const uint32_t magnitude = (whole < 0) ? 0u - static_cast<uint32_t>(whole) : static_cast<uint32_t>(whole);
    return ConversionUtilities::IntegerToCIntervalField(kind, negative, outOfRange ? UINT64_MAX : magnitude, target,
                                                        length, leadingPrecision, listener);
}

} // namespace

void ConversionUtilities::ExactNumericToCNumeric(const TDWExactNumericType& value, int32_t digitCount,
                                                 CNumericStruct* target, int16_t precision, int16_t scale,
                                                 IConversionListener& listener)
{
    Magnitude m;
    const bool negative = Load(value, m);
    const int32_t overflowInfo = OverflowInfoOf(negative);
    // The structure's scale is one signed byte: another scale cannot be told
    // to the application.
    if (scale < std::numeric_limits<int8_t>::min() || scale > std::numeric_limits<int8_t>::max())
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    CNumericStruct scratch;
    CNumericStruct& out = (nullptr != target) ? *target : scratch;
    out.Precision = static_cast<uint8_t>(precision);
    out.Scale = static_cast<int8_t>(scale);
    out.Sign = negative ? 0 : 1;
    std::memset(out.Value, 0, sizeof(out.Value));

    const int32_t fractionDigits = -static_cast<int32_t>(value.Exponent);
    bool lost = false;
    if (fractionDigits > scale)
    {
        const int32_t dropped = fractionDigits - scale;
        lost = DropDigits(m, dropped);
        digitCount -= dropped;
    }
    else if (fractionDigits < scale)
    {
        const int32_t added = scale - fractionDigits;
        if (!ScaleMagnitudeUp(m, added))
        {
            listener.PostResult(ConversionResult::GetNumericValOutOfRange(overflowInfo));
            return;
        }
        digitCount += added;
    }
    constexpr int32_t VALUE_WORDS = static_cast<int32_t>(CNumericStruct::VALUE_BYTES / 2);
    if (m.m_length > VALUE_WORDS ||
        (precision < digitCount && MagnitudeDigitCount(m) > static_cast<int32_t>(precision)))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(overflowInfo));
        return;
    }
    for (int32_t i = 0; i < m.m_length; ++i)
    {
        out.Value[2 * i] = static_cast<uint8_t>(m.m_words[i] & 0xFF);
        out.Value[2 * i + 1] = static_cast<uint8_t>(m.m_words[i] >> 8);
    }
    if (lost)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfoOf(negative)));
    }
}

void ConversionUtilities::ExactNumericToBit(const TDWExactNumericType& value, uint8_t* target,
                                            IConversionListener& listener)
{
    // Compare answers 1 less, 2 equal, 3 greater.
    constexpr int32_t LESS = 1;
    constexpr int32_t EQUAL = 2;
    const int32_t toZero = TDWExactNumericType::Compare(value, ConversionConstants::ExactNumericZero());
    if (LESS == toZero)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_BELOW_MINIMUM));
        return;
    }
    if (LESS != TDWExactNumericType::Compare(value, ConversionConstants::ExactNumericTwo()))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM));
        return;
    }
    const int32_t toOne = TDWExactNumericType::Compare(value, ConversionConstants::ExactNumericOne());
    const uint8_t bit = (LESS == toOne) ? 0 : 1;
    if (nullptr != target)
    {
        *target = bit;
    }
    if (EQUAL != toZero && EQUAL != toOne)
    {
        // Below 1 the information is 0, above it 1, as the bit that stays.
        listener.PostResult(ConversionResult::GetFractionalTrunc(bit));
    }
}

void ConversionUtilities::CNumericToBit(const CNumericStruct& value, uint8_t* target, IConversionListener& listener)
{
    ExactNumericToBit(ReadCNumeric(value), target, listener);
}

namespace {

// ExactNumericToWholeText's write of a LoadSmall value (inlined: one frame
// for the whole text).
inline __attribute__((always_inline)) bool WriteSmallWholeText(uint64_t small, bool negative,
                                                               int32_t fractionDigits, void* target,
                                                               int64_t byteLength, EncodingType encoding,
                                                               int64_t& length)
{
    char local[MAX_SMALL_TEXT];
    char* const end = local + MAX_SMALL_TEXT;
    const char* const first = ComposeSmallText(small, negative, fractionDigits, end);
    const int64_t count = static_cast<int64_t>(end - first);
    if (ENC_UTF8 == encoding)
    {
        if (count + 1 > byteLength)
        {
            return false;
        }
        std::memcpy(target, first, static_cast<size_t>(count));
        static_cast<char*>(target)[count] = '\0';
        length = count;
        return true;
    }
    if (2 * count + 2 > byteLength)
    {
        return false;
    }
    Utf8WideTranscoder::WidenToUtf16Terminated(first, static_cast<size_t>(count), target);
    length = 2 * count;
    return true;
}

// LoadSmall of a record with at most four magnitude words (five words with
// the sign word, as StoreInt64 writes them), read in place; false for any
// other record, and for a value LoadSmall refuses.
bool LoadSmallRecord(const unsigned char* record, uint64_t& small, bool& negative, int32_t& fractionDigits)
{
    constexpr int32_t WORDS_IN_64_BITS = 4;
    uint16_t count = 0;
    std::memcpy(&count, record + offsetof(TDWExactNumericType, WordCount), sizeof(count));
    if (count > WORDS_IN_64_BITS + 1)
    {
        return false;
    }
    int16_t exponent = 0;
    std::memcpy(&exponent, record + offsetof(TDWExactNumericType, Exponent), sizeof(exponent));
    // As SafeWordCount clamps a damaged count.
    const int32_t magnitudeWords = std::max<int32_t>(count, TDWExactNumericType::MIN_WORD_COUNT) - 1;
    const unsigned char* const words = record + offsetof(TDWExactNumericType, Words);
    uint16_t signWord = 0;
    std::memcpy(&signWord, words + 2 * magnitudeWords, sizeof(signWord));
    negative = 0xFFFF == signWord;
    uint64_t low = 0;
    std::memcpy(&low, words, sizeof(low));
    if (magnitudeWords < WORDS_IN_64_BITS)
    {
        const uint64_t above = ~uint64_t(0) << (16 * magnitudeWords);
        low = negative ? (low | above) : (low & ~above);
    }
    // A negative value's magnitude is 2^64 - low: 2^64 itself does not fit.
    if (negative && (0 == low))
    {
        return false;
    }
    small = negative ? 0 - low : low;
    fractionDigits = -exponent;
    return (exponent <= 0) && (exponent > -MACHINE_FRACTION_DIGITS) &&
           ((0 != small) || !ConversionTextSettings::ExactNumericLoneZero());
}

} // namespace

bool ConversionUtilities::ExactNumericToWholeText(const TDWExactNumericType& value, void* target,
                                                  int64_t byteLength, EncodingType encoding, int64_t& length)
{
    if ((nullptr == target) || ((ENC_UTF16_LE != encoding) && (ENC_UTF8 != encoding)))
    {
        return false;
    }
    // The usual value: the text composed on the stack, then copied (or
    // widened) into place when it fits whole with its terminator.
    uint64_t small = 0;
    bool negative = false;
    unsigned __int128 machine = 0;
    bool isMachine = false;
    if (!LoadSmall(value, small, negative, machine, isMachine))
    {
        return false;
    }
    return WriteSmallWholeText(small, negative, -value.Exponent, target, byteLength, encoding, length);
}

bool ConversionUtilities::ExactNumericRecordToWholeText(const void* record, void* target, int64_t byteLength,
                                                        EncodingType encoding, int64_t& length)
{
    if ((nullptr == target) || ((ENC_UTF16_LE != encoding) && (ENC_UTF8 != encoding)))
    {
        return false;
    }
    uint64_t small = 0;
    bool negative = false;
    int32_t fractionDigits = 0;
    if (LoadSmallRecord(static_cast<const unsigned char*>(record), small, negative, fractionDigits))
    {
        return WriteSmallWholeText(small, negative, fractionDigits, target, byteLength, encoding, length);
    }
    TDWExactNumericType value;
    std::memcpy(&value, record, sizeof(value));
    return ExactNumericToWholeText(value, target, byteLength, encoding, length);
}

void ConversionUtilities::ExactNumericToChar(const TDWExactNumericType& value, char* target, int64_t& length,
                                             IConversionListener& listener)
{
    length = WriteExactNumericText(value, target, length, ENC_UTF8, listener);
}

void ConversionUtilities::ExactNumericToWChar(const TDWExactNumericType& value, void* target, int64_t& length,
                                              EncodingType encoding, IConversionListener& listener)
{
    length = WriteExactNumericText(value, target, length, encoding, listener);
}

void ConversionUtilities::LongNumberToText(const TDWLongNumber& number, void* target, int64_t& length,
                                           EncodingType encoding, uint64_t displaySize,
                                           IConversionListener& listener)
{
    const ExactNumericText text(number, nullptr, 0);
    if (text.Length() > displaySize)
    {
        listener.PostResult(ConversionResult::GetLongNumberOutOfRange());
        length = 0;
        return;
    }
    length = WriteNumberText(number, target, length, encoding, listener);
}

std::string ConversionUtilities::LongNumberText(const TDWLongNumber& number)
{
    const ExactNumericText text(number, nullptr, 0);
    return std::string(text.Data(), text.Length());
}

void ConversionUtilities::RaiseLongNumberOutOfRange(const TDWLongNumber& number)
{
    throw SupportException(SupportError::TDWLongNumberOutOfRange,
                           std::vector<orvel_wstring>{orvel_wstring::FromUtf8(LongNumberText(number))});
}

const TDWLongNumber* ConversionUtilities::LongNumberOf(const SqlData& source)
{
    const TDWLongNumber* number = source.GetLongNumber();
    if (nullptr == number)
    {
        return nullptr;
    }
    TDWExactNumericType value;
    std::memcpy(static_cast<void*>(&value), source.GetBuffer(), sizeof(value));
    return (TDWExactNumericType::LONG_NUMBER == value.IsInvalid) ? number : nullptr;
}

bool ConversionUtilities::LongNumberToExactNumeric(const TDWLongNumber& number, TDWExactNumericType& standIn)
{
    // One digit of the parser's is kept for the mark of a cut fraction.
    constexpr int64_t KEPT_DIGITS = TDWExactNumericType::MAX_PARSE_DIGITS - 1;
    const std::string& digits = number.m_digits;
    const int64_t count = static_cast<int64_t>(digits.size());
    const int64_t wholeDigits = count + number.m_exponent;
    if (wholeDigits > KEPT_DIGITS)
    {
        return false;
    }
    std::string text = number.m_isNegative ? "-" : "";
    if (wholeDigits > 0)
    {
        text.append(digits, 0, static_cast<size_t>(std::min(wholeDigits, count)));
        text.append(static_cast<size_t>(std::max<int64_t>(wholeDigits - count, 0)), '0');
    }
    else
    {
        text += '0';
    }
    // The fraction's first digits, then a 1 for any non-zero digit cut
    // after them: the stand-in lies strictly between the same integers as
    // the number, or is the same integer.
    const int64_t room = KEPT_DIGITS - std::max<int64_t>(wholeDigits, 0);
    const int64_t leadingZeros = std::min(std::max<int64_t>(-wholeDigits, 0), room);
    const int64_t fractionStart = std::max<int64_t>(wholeDigits, 0);
    const int64_t fractionDigits =
        std::min(std::max<int64_t>(count - fractionStart, 0), room - leadingZeros);
    const bool isCut = (wholeDigits < count) && (digits.find_first_not_of(
                                                     '0', static_cast<size_t>(fractionStart + fractionDigits)) !=
                                                 std::string::npos);
    if ((fractionDigits > 0) || isCut)
    {
        text += '.';
        text.append(static_cast<size_t>(leadingZeros), '0');
        text.append(digits, static_cast<size_t>(fractionStart), static_cast<size_t>(fractionDigits));
        if (isCut)
        {
            text += '1';
        }
    }
    standIn.Parse(text.data(), text.size(), true);
    return true;
}

TDWLongNumber ConversionUtilities::NormalizedLongNumber(const TDWLongNumber& number)
{
    TDWLongNumber normalized = number;
    const size_t last = normalized.m_digits.find_last_not_of('0');
    const size_t zeros = (std::string::npos == last) ? 0 : normalized.m_digits.size() - last - 1;
    normalized.m_digits.resize(normalized.m_digits.size() - zeros);
    normalized.m_exponent += static_cast<int64_t>(zeros);
    return normalized;
}

bool ConversionUtilities::NormalizedLongNumberToRecord(const TDWLongNumber& normalized, TDWExactNumericType& record)
{
    constexpr int64_t MAX_EXPONENT = TDWExactNumericType::MAX_SCALED_EXPONENT;
    const int64_t added = std::max<int64_t>(normalized.m_exponent - MAX_EXPONENT, 0);
    const int64_t digits = static_cast<int64_t>(normalized.m_digits.size()) + added;
    if ((normalized.m_exponent < -MAX_EXPONENT) || (digits > TDWExactNumericType::MAX_PARSE_DIGITS))
    {
        return false;
    }
    std::string text = normalized.m_isNegative ? "-" : "";
    text += normalized.m_digits;
    text.append(static_cast<size_t>(added), '0');
    record.Parse(text.data(), text.size(), true);
    record.Exponent = static_cast<int16_t>(normalized.m_exponent - added);
    return true;
}

template <typename Floating>
Floating ConversionUtilities::LongNumberToFloating(const TDWLongNumber& number, bool& outOfRange)
{
    // Beyond these powers of ten every double is infinite or zero.
    constexpr int64_t BEYOND_DOUBLE = 400;
    const int64_t magnitude = static_cast<int64_t>(number.m_digits.size()) + number.m_exponent;
    const Floating sign = number.m_isNegative ? Floating(-1) : Floating(1);
    outOfRange = false;
    if (magnitude > BEYOND_DOUBLE)
    {
        outOfRange = true;
        return sign * std::numeric_limits<Floating>::infinity();
    }
    if (magnitude < -BEYOND_DOUBLE)
    {
        return sign * Floating(0);
    }
    const std::string text = number.m_digits + "E" + std::to_string(number.m_exponent);
    Floating result = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), result);
    if (std::errc::result_out_of_range == read.ec)
    {
        // The text's sign tells overflow from underflow: see its magnitude.
        outOfRange = magnitude > 0;
        return sign * (outOfRange ? std::numeric_limits<Floating>::infinity() : Floating(0));
    }
    outOfRange = std::isinf(result);
    return sign * result;
}

template float ConversionUtilities::LongNumberToFloating<float>(const TDWLongNumber&, bool&);
template double ConversionUtilities::LongNumberToFloating<double>(const TDWLongNumber&, bool&);

void ConversionUtilities::ExactNumericToCInterval(CIntervalType kind, const TDWExactNumericType& value,
                                                  void* target, int64_t& length, uint64_t leadingPrecision,
                                                  IConversionListener& listener)
{
    if (WriteWholeIntervalField(kind, value, target, length, leadingPrecision, listener))
    {
        PostFractionIfAny(value, listener);
    }
}

void ConversionUtilities::ExactNumericToCIntervalSecond(const TDWExactNumericType& value, void* target,
                                                        int64_t& length, int16_t fractionalPrecision,
                                                        uint64_t leadingPrecision, IConversionListener& listener)
{
    if (!WriteWholeIntervalField(C_IS_SECOND, value, target, length, leadingPrecision, listener))
    {
        return;
    }
    const int32_t decimals = -static_cast<int32_t>(value.Exponent);
    uint32_t fraction = 0;
    if (decimals > 0)
    {
        // A precision beyond what the 32-bit field holds is taken as 9 digits.
        const int32_t precision = std::clamp<int32_t>(fractionalPrecision, 0, MAX_FRACTION_DIGITS);
        Magnitude m;
        Load(value, m);
        char digits[160];
        const int32_t digitCount = MagnitudeToDigits(m, digits);
        // The fraction digits are the last `decimals` digits, "0"-padded on
        // the left; the first `taken` of them are kept, cut and not rounded.
        const int32_t taken = std::min(decimals, precision);
        for (int32_t i = 0; i < taken; ++i)
        {
            const int32_t index = digitCount - decimals + i;
            fraction = fraction * 10 + static_cast<uint32_t>(index >= 0 ? digits[index] - '0' : 0);
        }
        fraction *= POWERS_OF_TEN_32[precision - taken];
        // Only digits that are not zero are lost by the cut.
        bool isCut = false;
        for (int32_t i = taken; (i < decimals) && !isCut; ++i)
        {
            const int32_t index = digitCount - decimals + i;
            isCut = (index >= 0) && ('0' != digits[index]);
        }
        if (isCut)
        {
            listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfoOf(value.IsNegative())));
        }
    }
    if (nullptr != target)
    {
        SetCIntervalFraction(target, fraction);
    }
}

void ConversionUtilities::PostFractionIfAny(const TDWExactNumericType& value, IConversionListener& listener)
{
    if (value.HasFraction())
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfoOf(value.IsNegative())));
    }
}

void ConversionUtilities::SetCIntervalHeader(void* target, CIntervalType kind, bool negative)
{
    const int32_t type = kind;
    const int16_t sign = negative ? 1 : 0;
    char* bytes = static_cast<char*>(target);
    // Every field of the structure is written: the fields of other kinds
    // and the fraction are zero unless the caller sets them.
    std::memset(bytes, 0, sizeof(CIntervalStruct));
    std::memcpy(bytes + C_INTERVAL_TYPE_OFFSET, &type, sizeof(type));
    std::memcpy(bytes + C_INTERVAL_SIGN_OFFSET, &sign, sizeof(sign));
}

void ConversionUtilities::SetCIntervalField(void* target, CIntervalType kind, uint32_t value)
{
    // Year and day open the union; month and hour are its second field.
    size_t offset = 0;
    switch (kind)
    {
    case C_IS_YEAR:
    case C_IS_DAY:
        offset = 8;
        break;
    case C_IS_MONTH:
    case C_IS_HOUR:
        offset = 12;
        break;
    case C_IS_MINUTE:
        offset = 16;
        break;
    case C_IS_SECOND:
        offset = 20;
        break;
    default:
        assert(false && "a single-field interval kind");
        return;
    }
    std::memcpy(static_cast<char*>(target) + offset, &value, sizeof(value));
}

void ConversionUtilities::SetCIntervalFraction(void* target, uint32_t fraction)
{
    std::memcpy(static_cast<char*>(target) + C_INTERVAL_FRACTION_OFFSET, &fraction, sizeof(fraction));
}

bool ConversionUtilities::FitsCIntervalLeadingField(uint64_t magnitude, uint64_t leadingPrecision)
{
    return magnitude <= MAX_INTERVAL_FIELD &&
           static_cast<uint64_t>(NumberConverter::GetUInt64DigitCount(magnitude)) <= leadingPrecision;
}

bool ConversionUtilities::WriteTextInEncoding(const char* text, uint32_t count, void* target, int64_t& length,
                                              EncodingType encoding)
{
    const int64_t capacity = length;
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    length = static_cast<int64_t>(count) * width;
    if (nullptr == target)
    {
        return false;
    }
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    {
        return true;
    }
    if (1 == width)
    {
        // One-byte units are the ASCII text itself.
        if ((CapacityOf(capacity) < static_cast<int64_t>(count) + 1) || ((nullptr == text) && (0 < count)))
        {
            return true;
        }
        if (0 < count)
        {
            std::memcpy(target, text, count);
        }
        static_cast<char*>(target)[count] = '\0';
        return false;
    }
    if (ENC_UTF16_LE == encoding)
    {
        // The usual wide encoding: each byte is the low byte of its unit, as
        // WidenAscii writes it.
        if ((CapacityOf(capacity) < (static_cast<int64_t>(count) + 1) * 2) || ((nullptr == text) && (0 < count)))
        {
            return true;
        }
        Utf8WideTranscoder::WidenToUtf16Terminated(text, count, target);
        return false;
    }
    return !AsciiConverter().WidenAscii(text, static_cast<int32_t>(count), target, CapacityOf(capacity), encoding,
                                        true);
}

void ConversionUtilities::StdStringToChar(const std::string& text, char* target, int64_t& length,
                                          IConversionListener& listener)
{
    const int64_t capacity = std::max<int64_t>(length, 0);
    length = static_cast<int64_t>(text.size());
    if (nullptr == target)
    {
        return;
    }
    if (length >= capacity)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    std::memcpy(target, text.data(), text.size());
    target[text.size()] = '\0';
}

void ConversionUtilities::WStringToWChar(const orvel_wstring& text, void* target, int64_t& length,
                                         EncodingType encoding, IConversionListener& listener)
{
    const int64_t capacity = length;
    const int32_t units = text.GetLength();
    const char16_t* source = text.GetConstBuffer();
    // ASCII text (the usual case: the words of the special values) is
    // widened without a converter and without the heap.
    constexpr int32_t LOCAL_CAPACITY = 64;
    if (units <= LOCAL_CAPACITY && std::all_of(source, source + units, [](char16_t unit) { return unit < 0x80; }))
    {
        char ascii[LOCAL_CAPACITY];
        std::transform(source, source + units, ascii, [](char16_t unit) { return static_cast<char>(unit); });
        if (WriteTextInEncoding(ascii, static_cast<uint32_t>(units), target, length, encoding))
        {
            listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        }
        return;
    }
    // Any other text: the length is that of its encoded bytes, which differs
    // from units × width for UTF-8 and for surrogate pairs in UTF-32.
    const std::string encoded = text.ToString(encoding);
    const int64_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    length = static_cast<int64_t>(encoded.size());
    if (nullptr == target)
    {
        return;
    }
    if (capacity < length + width)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    char* bytes = static_cast<char*>(target);
    std::memcpy(bytes, encoded.data(), encoded.size());
    std::memset(bytes + encoded.size(), 0, static_cast<size_t>(width));
}

AutoByteArray ConversionUtilities::TranscodeToNarrowText(const void* text, int64_t byteLength, EncodingType encoding)
{
    const int64_t bytes = std::max<int64_t>(byteLength, 0);
    if (bytes > std::numeric_limits<int32_t>::max() - 1)
    {
        return AutoByteArray();
    }
    const NarrowCharacterText narrow(text, static_cast<uint64_t>(bytes), encoding);
    if (!narrow.IsNarrow())
    {
        return AutoByteArray();
    }
    AutoByteArray result(narrow.GetLength() + 1);
    // Empty text may have no address at all, which memcpy must not be given.
    if (0 < narrow.GetLength())
    {
        std::memcpy(result.Get(), narrow.GetText(), static_cast<size_t>(narrow.GetLength()));
    }
    result.Get()[narrow.GetLength()] = 0;
    return result;
}

} // namespace Support
} // namespace Orvel
