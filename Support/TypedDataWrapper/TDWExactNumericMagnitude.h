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

inline int32_t MagnitudeDigitCount(const Magnitude& m)
{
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
