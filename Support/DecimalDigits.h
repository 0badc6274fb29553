#pragma once

#include <cstdint>
#include <cstring>

namespace Orvel {
namespace Support {

// The decimal digits of a 32-bit value written front to back, inline, for
// the loops that write many numbers in a row (NumberConverter::WriteDigits
// is the general form).
namespace DecimalDigits {

// "00", "01" ... "99": two digits per step.
constexpr char PAIRS[201] = "00010203040506070809"
                            "10111213141516171819"
                            "20212223242526272829"
                            "30313233343536373839"
                            "40414243444546474849"
                            "50515253545556575859"
                            "60616263646566676869"
                            "70717273747576777879"
                            "80818283848586878889"
                            "90919293949596979899";

// value * 2^32 / 10^N as a 32.32 fixed-point number whose high word is the
// value's leading digits (value / 10^N) and whose low word is the rest as a
// fraction; each multiplication of the fraction by 100 then brings the next
// two digits into the high word. The constant and its adjustment make every
// digit exact for every 32-bit value (checked over all of them).
template <int N> inline uint64_t ScaleBelowPowerOfTen(uint32_t value)
{
    constexpr uint32_t POWER = (2 == N) ? 100u : (4 == N) ? 10000u : (6 == N) ? 1000000u : 100000000u;
    constexpr int SHIFT = N / 5 * N * 53 / 16;
    constexpr uint64_t FACTOR = (uint64_t(1) << (32 + SHIFT)) / POWER + 1 + N / 6 - N / 8;
    return ((FACTOR * value) >> SHIFT) + N / 6 * 4;
}

// The next two digits of a scaled value, written at out.
inline uint64_t WriteNextPair(uint64_t scaled, char* out)
{
    scaled = uint64_t(100) * static_cast<uint32_t>(scaled);
    std::memcpy(out, PAIRS + 2 * (scaled >> 32), 2);
    return scaled;
}

// The leading digit (odd counts) or pair of a scaled value, written at out;
// returns where the next pair goes.
inline char* WriteLeading(uint64_t scaled, bool isPair, char* out)
{
    const uint32_t leading = static_cast<uint32_t>(scaled >> 32);
    if (isPair)
    {
        std::memcpy(out, PAIRS + 2 * leading, 2);
        return out + 2;
    }
    *out = static_cast<char>('0' + leading);
    return out + 1;
}

// Writes the digits of value at out without a division or a digit count;
// returns the end of the digits.
inline __attribute__((always_inline)) char* WriteUInt32(uint32_t value, char* out)
{
    if (value < 100)
    {
        return WriteLeading(uint64_t(value) << 32, 10 <= value, out);
    }
    if (value < 10000)
    {
        const uint64_t scaled = ScaleBelowPowerOfTen<2>(value);
        char* next = WriteLeading(scaled, 1000 <= value, out);
        WriteNextPair(scaled, next);
        return next + 2;
    }
    if (value < 1000000)
    {
        const uint64_t scaled = ScaleBelowPowerOfTen<4>(value);
        char* next = WriteLeading(scaled, 100000 <= value, out);
        WriteNextPair(WriteNextPair(scaled, next), next + 2);
        return next + 4;
    }
    if (value < 100000000)
    {
        const uint64_t scaled = ScaleBelowPowerOfTen<6>(value);
        char* next = WriteLeading(scaled, 10000000 <= value, out);
        WriteNextPair(WriteNextPair(WriteNextPair(scaled, next), next + 2), next + 4);
        return next + 6;
    }
    const uint64_t scaled = ScaleBelowPowerOfTen<8>(value);
    char* next = WriteLeading(scaled, 1000000000 <= value, out);
    WriteNextPair(WriteNextPair(WriteNextPair(WriteNextPair(scaled, next), next + 2), next + 4), next + 6);
    return next + 8;
}

// "000" to "999", one per four bytes, the fourth byte holding the digits
// the number needs (1 for 0 to 9, 2 for 10 to 99, 3 from 100).
struct DigitGroups
{
    uint32_t m_entries[1000];
};

constexpr DigitGroups MakeDigitGroups()
{
    DigitGroups groups{};
    for (uint32_t i = 0; i < 1000; ++i)
    {
        const uint32_t count = (i < 10) ? 1 : (i < 100) ? 2 : 3;
        groups.m_entries[i] = ('0' + i / 100) | (('0' + i / 10 % 10) << 8) | (('0' + i % 10) << 16) | (count << 24);
    }
    return groups;
}

constexpr DigitGroups GROUPS = MakeDigitGroups();

// The digits of value (< 1000) without leading zeros at out; four bytes
// are written.
inline char* WriteLeadingGroup(uint32_t value, char* out)
{
    const uint32_t entry = GROUPS.m_entries[value];
    const uint32_t count = entry >> 24;
    const uint32_t digits = entry >> (8 * (3 - count));
    std::memcpy(out, &digits, 4);
    return out + count;
}

// The three digits of value (< 1000), zeros leading, at out; four bytes are
// written.
inline char* WriteGroup(uint32_t value, char* out)
{
    std::memcpy(out, &GROUPS.m_entries[value], 4);
    return out + 3;
}

// WriteUInt32's digits three at a time, for a buffer with room for three
// bytes past the digits, which it may overwrite.
inline __attribute__((always_inline)) char* WriteUInt32InGroups(uint32_t value, char* out)
{
    if (value < 1000)
    {
        return WriteLeadingGroup(value, out);
    }
    if (value < 1000000)
    {
        const uint32_t high = value / 1000;
        return WriteGroup(value - high * 1000, WriteLeadingGroup(high, out));
    }
    uint32_t rest = value;
    if (value < 1000000000)
    {
        const uint32_t high = value / 1000000;
        out = WriteLeadingGroup(high, out);
        rest -= high * 1000000;
    }
    else
    {
        const uint32_t high = value / 1000000000;
        rest -= high * 1000000000;
        const uint32_t next = rest / 1000000;
        out = WriteGroup(next, WriteLeadingGroup(high, out));
        rest -= next * 1000000;
    }
    const uint32_t middle = rest / 1000;
    return WriteGroup(rest - middle * 1000, WriteGroup(middle, out));
}

} // namespace DecimalDigits
} // namespace Support
} // namespace Orvel
