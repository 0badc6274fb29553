#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The value of an SQL TIME: 12 bytes with a fraction in nanoseconds. This is
// not SQL_TIME_STRUCT (6 bytes, no fraction): converters copy fields, never
// the record. The filler is always zero, since the record's bytes reach key
// buffers and applications.
struct TDWTime
{
    uint16_t Hour;     // 0..23
    uint16_t Minute;   // 0..59
    uint16_t Second;   // 0..61 (two leap seconds)
    uint16_t Filler;   // always 0
    uint32_t Fraction; // 0..999999999 nanoseconds

    // 00:00:00.0
    TDWTime() noexcept : Hour(0), Minute(0), Second(0), Filler(0), Fraction(0) {}

    // The text form, read from the text in the ANSI encoding; raises what Parse
    // raises, and "InvalidTimeValue" with the text when a field is out of range.
    explicit TDWTime(const orvel_wstring& text);

    // The UTF-8 form of the text through Parse; does not validate.
    void Set(const orvel_wstring& text);

    // Reads hh:mm:ss[.f...] (one to nine fraction digits):
    // "InvalidTimeFormat" for a wrong length or a missing ":", and
    // "InvalidTimeValue" for bad digits; both with the text as parameter.
    // Ranges are not checked.
    void Parse(const char* text, size_t length);

    // hh:mm:ss, then "." and the first precision (0..9) digits of the nine-digit
    // fraction when precision and fraction are both non-zero; cut, not rounded.
    std::string ToString(uint16_t precision) const;

    bool IsValid() const noexcept;
};

static_assert(sizeof(TDWTime) == 12, "TDWTime is a 12-byte record");

} // namespace Support
} // namespace Orvel
