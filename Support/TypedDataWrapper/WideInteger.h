#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Support/TypedDataWrapper/TDWExactNumericMagnitude.h"

namespace Orvel {
namespace Support {
namespace ExactNumericDetail {

// Natural number of up to CAPACITY 32-bit words, least significant first, on
// the stack: the exact value of a double or float (at most 53 bits times
// 5^1074, or times 2^971: about 2550 bits), and the two sides of an exact
// comparison of a decimal with a double. An operation whose result would not
// fit returns false and leaves the value unspecified.
class WideInteger
{
public:
    static constexpr int32_t CAPACITY = 96;

    // 5^1074 × 2^53 has 767 digits.
    static constexpr int32_t MAX_DIGITS = 800;

    explicit WideInteger(uint64_t value) : m_length(0)
    {
        while (0 != value)
        {
            m_words[m_length++] = static_cast<uint32_t>(value);
            value >>= 32;
        }
    }

    explicit WideInteger(const Magnitude& magnitude) : m_length(0)
    {
        for (int32_t i = 0; i < magnitude.m_length; i += 2)
        {
            const uint32_t high = (i + 1 < magnitude.m_length) ? magnitude.m_words[i + 1] : 0u;
            m_words[m_length++] = magnitude.m_words[i] | (high << 16);
        }
        Trim();
    }

    // Only the significant words are copied.
    WideInteger(const WideInteger& other) : m_length(other.m_length)
    {
        std::memcpy(m_words, other.m_words, sizeof(uint32_t) * static_cast<size_t>(m_length));
    }
    WideInteger& operator=(const WideInteger&) = delete;

    // factor > 0.
    bool Multiply(uint32_t factor)
    {
        uint64_t carry = 0;
        for (int32_t i = 0; i < m_length; ++i)
        {
            const uint64_t product = static_cast<uint64_t>(m_words[i]) * factor + carry;
            m_words[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (0 == carry)
        {
            return true;
        }
        if (m_length >= CAPACITY)
        {
            return false;
        }
        m_words[m_length++] = static_cast<uint32_t>(carry);
        return true;
    }

    bool MultiplyByPowerOfFive(int32_t exponent)
    {
        // 5^13 is the largest power of five below 2^32.
        constexpr uint32_t FIVE_TO_13 = 1220703125u;
        for (; exponent >= 13; exponent -= 13)
        {
            if (!Multiply(FIVE_TO_13))
            {
                return false;
            }
        }
        uint32_t rest = 1;
        for (; exponent > 0; --exponent)
        {
            rest *= 5;
        }
        return Multiply(rest);
    }

    // × 2^bits.
    bool ShiftLeft(int32_t bits)
    {
        const int32_t words = bits / 32;
        const int32_t shift = bits % 32;
        if (0 == m_length)
        {
            return true;
        }
        if (m_length + words + 1 > CAPACITY)
        {
            return false;
        }
        m_words[m_length + words] = 0;
        for (int32_t i = m_length - 1; i >= 0; --i)
        {
            const uint64_t wide = static_cast<uint64_t>(m_words[i]) << shift;
            m_words[i + words + 1] |= static_cast<uint32_t>(wide >> 32);
            m_words[i + words] = static_cast<uint32_t>(wide);
        }
        for (int32_t i = 0; i < words; ++i)
        {
            m_words[i] = 0;
        }
        m_length += words + 1;
        Trim();
        return true;
    }

    int32_t BitLength() const
    {
        if (0 == m_length)
        {
            return 0;
        }
        return m_length * 32 - __builtin_clz(m_words[m_length - 1]);
    }

    // -1, 0 or 1.
    static int32_t Compare(const WideInteger& a, const WideInteger& b)
    {
        if (a.m_length != b.m_length)
        {
            return (a.m_length < b.m_length) ? -1 : 1;
        }
        for (int32_t i = a.m_length - 1; i >= 0; --i)
        {
            if (a.m_words[i] != b.m_words[i])
            {
                return (a.m_words[i] < b.m_words[i]) ? -1 : 1;
            }
        }
        return 0;
    }

    // Decimal digits, most significant first, into digits (room for
    // MAX_DIGITS); returns their count, 0 for zero.
    int32_t ToDigits(char* digits) const
    {
        WideInteger work = *this;
        char reversed[MAX_DIGITS + 9];
        int32_t count = 0;
        while (work.m_length > 0)
        {
            uint64_t remainder = 0;
            for (int32_t i = work.m_length - 1; i >= 0; --i)
            {
                const uint64_t current = (remainder << 32) | work.m_words[i];
                work.m_words[i] = static_cast<uint32_t>(current / 1000000000u);
                remainder = current % 1000000000u;
            }
            work.Trim();
            for (int32_t i = 0; i < 9; ++i)
            {
                reversed[count++] = static_cast<char>('0' + remainder % 10);
                remainder /= 10;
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

private:
    void Trim()
    {
        while ((m_length > 0) && (0 == m_words[m_length - 1]))
        {
            --m_length;
        }
    }

    // Words at m_length and above are not kept.
    uint32_t m_words[CAPACITY];
    int32_t m_length;
};

} // namespace ExactNumericDetail
} // namespace Support
} // namespace Orvel
