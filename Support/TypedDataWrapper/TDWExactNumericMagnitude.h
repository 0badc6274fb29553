#pragma once

#include <cstdint>
#include <cstring>

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {
namespace ExactNumericDetail {

// Unsigned working form of an exact numeric's mantissa: the routines of
// TDWExactNumericType take the magnitude out, work on it and store it back
// with the sign. Lives on the stack; a product of two full records fits.
constexpr int32_t MAGNITUDE_CAPACITY = 34;
// Magnitude words a usable record can hold (the 16th word is the sign word).
constexpr int32_t MAX_MAGNITUDE_WORDS = 15;

constexpr uint16_t POWERS_OF_TEN_SMALL[5] = {1, 10, 100, 1000, 10000};

struct Magnitude
{
    uint16_t m_words[MAGNITUDE_CAPACITY];
    // Significant words, 0 for zero.
    int32_t m_length;
};

inline void Trim(Magnitude& m)
{
    while (m.m_length > 0 && 0 == m.m_words[m.m_length - 1])
    {
        --m.m_length;
    }
}

inline bool IsZeroMagnitude(const Magnitude& m)
{
    return 0 == m.m_length;
}

inline void SetUInt128(Magnitude& m, unsigned __int128 value)
{
    m.m_length = 0;
    while (0 != value)
    {
        m.m_words[m.m_length++] = static_cast<uint16_t>(value & 0xFFFF);
        value >>= 16;
    }
}

inline void SetUInt64(Magnitude& m, uint64_t value)
{
    std::memset(m.m_words, 0, sizeof(uint16_t) * 4);
    SetUInt128(m, value);
}

// Word count clamped to the record's bounds, so a damaged count never
// indexes outside Words.
inline int32_t SafeWordCount(const TDWExactNumericType& value)
{
    int32_t count = value.WordCount;
    if (count < TDWExactNumericType::MIN_WORD_COUNT)
    {
        count = TDWExactNumericType::MIN_WORD_COUNT;
    }
    if (count > TDWExactNumericType::MAX_WORD_COUNT)
    {
        count = TDWExactNumericType::MAX_WORD_COUNT;
    }
    return count;
}

inline bool IsNegativeRecord(const TDWExactNumericType& value)
{
    return 0xFFFF == value.Words[SafeWordCount(value) - 1];
}

// Loads |mantissa| into m; returns whether the mantissa is negative.
inline bool Load(const TDWExactNumericType& value, Magnitude& m)
{
    const int32_t count = SafeWordCount(value);
    const bool negative = 0xFFFF == value.Words[count - 1];
    if (!negative)
    {
        std::memcpy(m.m_words, value.Words, sizeof(uint16_t) * (count - 1));
        m.m_length = count - 1;
    }
    else
    {
        // Negation over all words; the most negative value of a count
        // becomes 2^(16 (count - 1)), which still fits count words.
        uint32_t carry = 1;
        for (int32_t i = 0; i < count; ++i)
        {
            const uint32_t sum = static_cast<uint16_t>(~value.Words[i]) + carry;
            m.m_words[i] = static_cast<uint16_t>(sum & 0xFFFF);
            carry = sum >> 16;
        }
        m.m_length = count;
    }
    Trim(m);
    return negative;
}

inline void ClearRecord(TDWExactNumericType& value)
{
    std::memset(value.Words, 0, sizeof(value.Words));
    value.WordCount = TDWExactNumericType::MIN_WORD_COUNT;
}

// Stores sign and magnitude in minimal form, leaving IsInvalid and Exponent
// alone. A magnitude beyond 15 words gives the invalid zero; returns false.
inline bool Store(TDWExactNumericType& value, const Magnitude& m, bool negative)
{
    if (m.m_length > MAX_MAGNITUDE_WORDS)
    {
        ClearRecord(value);
        value.IsInvalid = 1;
        value.Exponent = 0;
        return false;
    }
    ClearRecord(value);
    if (0 == m.m_length)
    {
        return true;
    }
    for (int32_t i = 0; i < m.m_length; ++i)
    {
        value.Words[i] = m.m_words[i];
    }
    int32_t count = m.m_length + 1;
    if (negative)
    {
        uint32_t carry = 1;
        for (int32_t i = 0; i < count; ++i)
        {
            const uint32_t sum = static_cast<uint16_t>(~value.Words[i]) + carry;
            value.Words[i] = static_cast<uint16_t>(sum & 0xFFFF);
            carry = sum >> 16;
        }
        // A redundant sign word on top (for example -65536 = [0x0000, 0xFFFF]).
        while (count > TDWExactNumericType::MIN_WORD_COUNT &&
               value.Words[count - 2] == value.Words[count - 1])
        {
            value.Words[count - 1] = 0;
            --count;
        }
    }
    if (count < TDWExactNumericType::MIN_WORD_COUNT)
    {
        count = TDWExactNumericType::MIN_WORD_COUNT;
    }
    value.WordCount = static_cast<uint16_t>(count);
    return true;
}

inline int32_t CompareMagnitudes(const Magnitude& a, const Magnitude& b)
{
    if (a.m_length != b.m_length)
    {
        return a.m_length < b.m_length ? -1 : 1;
    }
    for (int32_t i = a.m_length - 1; i >= 0; --i)
    {
        if (a.m_words[i] != b.m_words[i])
        {
            return a.m_words[i] < b.m_words[i] ? -1 : 1;
        }
    }
    return 0;
}

// a += b.
inline void AddMagnitudes(Magnitude& a, const Magnitude& b)
{
    const int32_t length = a.m_length > b.m_length ? a.m_length : b.m_length;
    uint32_t carry = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const uint32_t sum =
            (i < a.m_length ? a.m_words[i] : 0u) + (i < b.m_length ? b.m_words[i] : 0u) + carry;
        a.m_words[i] = static_cast<uint16_t>(sum & 0xFFFF);
        carry = sum >> 16;
    }
    a.m_length = length;
    if (0 != carry)
    {
        a.m_words[a.m_length++] = static_cast<uint16_t>(carry);
    }
}

// a -= b; requires a >= b.
inline void SubtractMagnitudes(Magnitude& a, const Magnitude& b)
{
    int32_t borrow = 0;
    for (int32_t i = 0; i < a.m_length; ++i)
    {
        int32_t difference =
            static_cast<int32_t>(a.m_words[i]) - (i < b.m_length ? b.m_words[i] : 0) - borrow;
        borrow = difference < 0 ? 1 : 0;
        if (difference < 0)
        {
            difference += 0x10000;
        }
        a.m_words[i] = static_cast<uint16_t>(difference);
    }
    Trim(a);
}

// a = ±a + ±b in sign and magnitude; returns the sum's sign. b may be
// used up.
inline bool AddSignedMagnitudes(Magnitude& a, bool aNegative, Magnitude& b, bool bNegative)
{
    if (aNegative == bNegative)
    {
        AddMagnitudes(a, b);
        return aNegative;
    }
    if (CompareMagnitudes(a, b) >= 0)
    {
        SubtractMagnitudes(a, b);
        return aNegative;
    }
    SubtractMagnitudes(b, a);
    a = b;
    return bNegative;
}

// m *= factor (factor <= 65535); m must have room for one more word.
inline void MultiplyMagnitudeBySmall(Magnitude& m, uint32_t factor)
{
    if (0 == factor)
    {
        m.m_length = 0;
        return;
    }
    uint32_t carry = 0;
    for (int32_t i = 0; i < m.m_length; ++i)
    {
        const uint32_t product = static_cast<uint32_t>(m.m_words[i]) * factor + carry;
        m.m_words[i] = static_cast<uint16_t>(product & 0xFFFF);
        carry = product >> 16;
    }
    if (0 != carry)
    {
        m.m_words[m.m_length++] = static_cast<uint16_t>(carry);
    }
}

// m /= divisor (divisor 1..65535); returns the remainder.
inline uint16_t DivideMagnitudeBySmall(Magnitude& m, uint32_t divisor)
{
    uint32_t remainder = 0;
    for (int32_t i = m.m_length - 1; i >= 0; --i)
    {
        const uint32_t current = (remainder << 16) | m.m_words[i];
        m.m_words[i] = static_cast<uint16_t>(current / divisor);
        remainder = current % divisor;
    }
    Trim(m);
    return static_cast<uint16_t>(remainder);
}

// Removes trailing zero digits of m, at most limit of them, and only while m
// is longer than a record holds; returns how many were removed.
inline int32_t DropZerosToFit(Magnitude& m, int32_t limit)
{
    int32_t dropped = 0;
    while (m.m_length > MAX_MAGNITUDE_WORDS && dropped < limit)
    {
        Magnitude shorter = m;
        if (0 != DivideMagnitudeBySmall(shorter, 10))
        {
            break;
        }
        m = shorter;
        ++dropped;
    }
    return dropped;
}

// The low 64 bits of m (all of it when it has at most 4 words).
inline uint64_t GetLowUInt64(const Magnitude& m)
{
    uint64_t value = 0;
    for (int32_t i = (m.m_length < 4 ? m.m_length : 4) - 1; i >= 0; --i)
    {
        value = (value << 16) | m.m_words[i];
    }
    return value;
}

// All of m when it has at most 8 words, else its low 128 bits.
inline unsigned __int128 GetLowUInt128(const Magnitude& m)
{
    unsigned __int128 value = 0;
    for (int32_t i = (m.m_length < 8 ? m.m_length : 8) - 1; i >= 0; --i)
    {
        value = (value << 16) | m.m_words[i];
    }
    return value;
}

// m /= divisor (divisor of at most 64 bits, not 0); returns the remainder.
// A magnitude of at most 8 words is divided at once, a longer one a word at
// a time with a remainder below the divisor.
inline uint64_t DivideMagnitudeByUInt64(Magnitude& m, uint64_t divisor)
{
    if (m.m_length <= 8)
    {
        unsigned __int128 value = 0;
        for (int32_t i = m.m_length - 1; i >= 0; --i)
        {
            value = (value << 16) | m.m_words[i];
        }
        const unsigned __int128 quotient = value / divisor;
        const uint64_t remainder = static_cast<uint64_t>(value - quotient * divisor);
        for (int32_t i = 0; i < m.m_length; ++i)
        {
            m.m_words[i] = static_cast<uint16_t>(quotient >> (16 * i));
        }
        Trim(m);
        return remainder;
    }
    unsigned __int128 remainder = 0;
    for (int32_t i = m.m_length - 1; i >= 0; --i)
    {
        remainder = (remainder << 16) | m.m_words[i];
        m.m_words[i] = static_cast<uint16_t>(remainder / divisor);
        remainder %= divisor;
    }
    Trim(m);
    return static_cast<uint64_t>(remainder);
}

// quotient = n / d and remainder = n mod d, d not zero, n of at most
// MAGNITUDE_CAPACITY - 1 words: schoolbook long division in 16-bit digits,
// each quotient digit estimated from the top two words and corrected (at
// most twice, then once more by adding back).
inline void DivideMagnitudes(const Magnitude& n, const Magnitude& d, Magnitude& quotient, Magnitude& remainder)
{
    if (CompareMagnitudes(n, d) < 0)
    {
        quotient.m_length = 0;
        remainder = n;
        return;
    }
    if (1 == d.m_length)
    {
        quotient = n;
        SetUInt64(remainder, DivideMagnitudeBySmall(quotient, d.m_words[0]));
        return;
    }
    // Both shifted so that the divisor's top word has its high bit set.
    const int32_t divisorLength = d.m_length;
    const int32_t shift = __builtin_clz(static_cast<uint32_t>(d.m_words[divisorLength - 1])) - 16;
    Magnitude u;
    Magnitude v{};
    u.m_words[n.m_length] = 0;
    for (int32_t i = n.m_length - 1; i >= 0; --i)
    {
        const uint32_t wide = static_cast<uint32_t>(n.m_words[i]) << shift;
        u.m_words[i + 1] = static_cast<uint16_t>(u.m_words[i + 1] | (wide >> 16));
        u.m_words[i] = static_cast<uint16_t>(wide);
    }
    for (int32_t i = divisorLength - 1; i >= 0; --i)
    {
        const uint32_t low = (i > 0) ? (static_cast<uint32_t>(d.m_words[i - 1]) << shift) >> 16 : 0u;
        v.m_words[i] = static_cast<uint16_t>((static_cast<uint32_t>(d.m_words[i]) << shift) | low);
    }
    const uint64_t top = v.m_words[divisorLength - 1];
    const uint64_t next = v.m_words[divisorLength - 2];
    for (int32_t j = n.m_length - divisorLength; j >= 0; --j)
    {
        const uint64_t head = (static_cast<uint64_t>(u.m_words[j + divisorLength]) << 16) |
                              u.m_words[j + divisorLength - 1];
        uint64_t digit = head / top;
        uint64_t rest = head % top;
        while ((digit > 0xFFFF) || (digit * next > ((rest << 16) | u.m_words[j + divisorLength - 2])))
        {
            --digit;
            rest += top;
            if (rest > 0xFFFF)
            {
                break;
            }
        }
        // u[j .. j + divisorLength] -= digit × v.
        int64_t borrow = 0;
        uint64_t carry = 0;
        for (int32_t i = 0; i < divisorLength; ++i)
        {
            const uint64_t product = digit * v.m_words[i] + carry;
            carry = product >> 16;
            const int64_t difference =
                static_cast<int64_t>(u.m_words[i + j]) - static_cast<int64_t>(product & 0xFFFF) - borrow;
            u.m_words[i + j] = static_cast<uint16_t>(difference);
            borrow = (difference < 0) ? 1 : 0;
        }
        const int64_t difference =
            static_cast<int64_t>(u.m_words[j + divisorLength]) - static_cast<int64_t>(carry) - borrow;
        u.m_words[j + divisorLength] = static_cast<uint16_t>(difference);
        if (difference < 0)
        {
            // The estimate was one too large: add the divisor back.
            --digit;
            uint32_t sum = 0;
            for (int32_t i = 0; i < divisorLength; ++i)
            {
                sum = static_cast<uint32_t>(u.m_words[i + j]) + v.m_words[i] + (sum >> 16);
                u.m_words[i + j] = static_cast<uint16_t>(sum);
            }
            u.m_words[j + divisorLength] = static_cast<uint16_t>(u.m_words[j + divisorLength] + (sum >> 16));
        }
        quotient.m_words[j] = static_cast<uint16_t>(digit);
    }
    quotient.m_length = n.m_length - divisorLength + 1;
    Trim(quotient);
    for (int32_t i = 0; i < divisorLength; ++i)
    {
        const uint32_t high = static_cast<uint32_t>(u.m_words[i + 1]) << 16;
        remainder.m_words[i] = static_cast<uint16_t>((high | u.m_words[i]) >> shift);
    }
    remainder.m_length = divisorLength;
    Trim(remainder);
}

// product = a × b; the operands have at most MAGNITUDE_CAPACITY / 2 words.
inline void MultiplyMagnitudes(const Magnitude& a, const Magnitude& b, Magnitude& product)
{
    const int32_t length = a.m_length + b.m_length;
    std::memset(product.m_words, 0, sizeof(product.m_words));
    for (int32_t i = 0; i < a.m_length; ++i)
    {
        uint32_t carry = 0;
        for (int32_t j = 0; j < b.m_length; ++j)
        {
            const uint32_t current =
                static_cast<uint32_t>(a.m_words[i]) * b.m_words[j] + product.m_words[i + j] + carry;
            product.m_words[i + j] = static_cast<uint16_t>(current & 0xFFFF);
            carry = current >> 16;
        }
        product.m_words[i + b.m_length] = static_cast<uint16_t>(carry);
    }
    product.m_length = length;
    Trim(product);
}

// m × 10^n, four digits per pass; false (m unspecified) once it needs more
// than MAX_MAGNITUDE_WORDS words.
inline bool ScaleMagnitudeUp(Magnitude& m, int32_t n)
{
    while (n > 0 && !IsZeroMagnitude(m))
    {
        const int32_t step = n >= 4 ? 4 : n;
        MultiplyMagnitudeBySmall(m, POWERS_OF_TEN_SMALL[step]);
        if (m.m_length > MAX_MAGNITUDE_WORDS)
        {
            return false;
        }
        n -= step;
    }
    return true;
}

// m ÷ 10^n truncating: factors of 10000 first, then one of 10, 100, 1000 or
// 10000 for the last one to four digits (the most significant dropped ones).
// Returns that last remainder and, through firstDroppedDigit, the most
// significant digit dropped.
inline uint16_t ScaleMagnitudeDown(Magnitude& m, int32_t n, uint16_t* firstDroppedDigit = nullptr)
{
    uint16_t remainder = 0;
    if (nullptr != firstDroppedDigit)
    {
        *firstDroppedDigit = 0;
    }
    if (n <= 0)
    {
        return 0;
    }
    int32_t last = n % 4;
    if (0 == last)
    {
        last = 4;
    }
    int32_t quads = (n - last) / 4;
    while (quads > 0 && !IsZeroMagnitude(m))
    {
        DivideMagnitudeBySmall(m, 10000);
        --quads;
    }
    if (IsZeroMagnitude(m))
    {
        return 0;
    }
    remainder = DivideMagnitudeBySmall(m, POWERS_OF_TEN_SMALL[last]);
    if (nullptr != firstDroppedDigit)
    {
        *firstDroppedDigit = static_cast<uint16_t>(remainder / POWERS_OF_TEN_SMALL[last - 1]);
    }
    return remainder;
}

// Decimal digits of m, most significant first, into digits (room for 160);
// returns their count, 0 for zero.
inline int32_t MagnitudeToDigits(Magnitude m, char* digits)
{
    char reversed[160];
    int32_t count = 0;
    while (!IsZeroMagnitude(m))
    {
        uint16_t group = DivideMagnitudeBySmall(m, 10000);
        for (int32_t i = 0; i < 4; ++i)
        {
            reversed[count++] = static_cast<char>('0' + group % 10);
            group = static_cast<uint16_t>(group / 10);
        }
    }
    while (count > 0 && '0' == reversed[count - 1])
    {
        --count;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        digits[i] = reversed[count - 1 - i];
    }
    return count;
}

// 10^k for k = 0 .. 38, every power of ten below 2^128.
struct WidePowersOfTen
{
    unsigned __int128 m_powers[39];
    constexpr WidePowersOfTen() : m_powers()
    {
        unsigned __int128 power = 1;
        for (unsigned __int128& each : m_powers)
        {
            each = power;
            power *= 10;
        }
    }
};

// Digits of a 128-bit magnitude (0 for 0): floor(bits × log10 2), found by
// 1233 / 4096, is the count or one less.
inline int32_t WideDigitCount(unsigned __int128 value)
{
    static constexpr WidePowersOfTen s_powers;
    const uint64_t high = static_cast<uint64_t>(value >> 64);
    const uint64_t low = static_cast<uint64_t>(value);
    const int32_t bits = (0 != high) ? 128 - __builtin_clzll(high) : ((0 != low) ? 64 - __builtin_clzll(low) : 0);
    const int32_t estimate = (bits * 1233) >> 12;
    return estimate + ((value >= s_powers.m_powers[estimate]) ? 1 : 0);
}

inline int32_t MagnitudeDigitCount(const Magnitude& m)
{
    if (m.m_length <= 8)
    {
        return WideDigitCount(GetLowUInt128(m));
    }
    char digits[160];
    return MagnitudeToDigits(m, digits);
}

inline int32_t MagnitudeBitLength(const Magnitude& m)
{
    if (IsZeroMagnitude(m))
    {
        return 0;
    }
    int32_t bits = (m.m_length - 1) * 16;
    uint16_t top = m.m_words[m.m_length - 1];
    while (0 != top)
    {
        ++bits;
        top = static_cast<uint16_t>(top >> 1);
    }
    return bits;
}

} // namespace ExactNumericDetail
} // namespace Support
} // namespace Orvel
