#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The value of an SQL GUID. The first 16 bytes have the layout of SQLGUID;
// then the validity flag and three filler bytes (always zero, since the
// record's bytes reach key buffers), 20 bytes in all.
struct TDWGuid
{
    uint32_t Data1;   // first group, as a number
    uint16_t Data2;   // second group, as a number
    uint16_t Data3;   // third group, as a number
    uint8_t Data4[8]; // fourth and fifth groups, in text order
    bool IsValid;     // true only after a successful parse
    uint8_t Filler[3];

    static constexpr size_t TEXT_LENGTH = 36;

    // All zero, not valid. Inline: a record is made for every GUID cell read.
    TDWGuid() noexcept { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    // The all-zero record, then Parse.
    TDWGuid(const char* text, size_t length, bool throwOnError);
    // The text in the ANSI encoding through a throwing Parse.
    explicit TDWGuid(const orvel_wstring& text);

    // The UTF-8 form of the text through a throwing Parse.
    void Set(const orvel_wstring& text);

    // Reads 8-4-4-4-12 hexadecimal digits (either case), optionally in braces,
    // blanks around it ignored. On failure: with throwOnError, raises
    // "InvalidGuidValue" with the text without its surrounding blanks (NULL
    // for a null text); otherwise IsValid becomes false.
    void Parse(const char* text, size_t length, bool throwOnError);

    // The 36 upper-case characters, and a NUL after them when asked (the
    // buffer then holds 37 bytes). IsValid is not consulted.
    void ToCharArray(char* buffer, bool nulTerminate) const;
    std::string ToString() const;

    // Data1, Data2, Data3 as numbers, then the Data4 bytes; IsValid takes no part.
    bool operator>(const TDWGuid& other) const noexcept;
    bool operator<(const TDWGuid& other) const noexcept;

    // Turns length / 2 pairs of hexadecimal digits into bytes, high digit
    // first; reversed takes the pairs from the last to the first. Returns false
    // at the first pair with a non-hexadecimal character.
    static bool HexToBytes(const char* text, size_t length, uint8_t* bytes, bool reversed) noexcept;
};

static_assert(sizeof(TDWGuid) == 20, "TDWGuid is a 20-byte record");

} // namespace Support
} // namespace Orvel
