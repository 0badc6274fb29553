#pragma once

#include <cstddef>
#include <cstdint>

#include "Support/EncodingType.h"

namespace Orvel {
namespace Support {

// UTF-8 text into a terminated UTF-16LE or UTF-32LE buffer without ICU: the
// fetch of a text column into C WCHAR under a wide Driver Manager, where the
// general encoding converter costs several times the copy itself. It gives
// what the general converter gives for well-formed text (whole characters
// only, the terminator always kept, the full length counted); text that is
// not well-formed UTF-8 is left to the general converter, which substitutes.
class Utf8WideTranscoder
{
public:
    struct Outcome
    {
        // Bytes of characters written, the terminator not counted.
        uint64_t Written = 0;
        // Bytes of the whole text in the target encoding.
        uint64_t TotalLength = 0;
        // Not every character fit (nothing at all when the terminator does not fit).
        bool Truncated = false;
    };

    // True for the pairs of encodings this class serves.
    static bool Serves(EncodingType source, EncodingType target) noexcept;

    // Converts text (length bytes) into target, capacity bytes long (a
    // negative capacity is no room; null target: only the length is counted).
    // False, with the target's content unspecified, when the text is not
    // well-formed UTF-8 or target is not one the class serves.
    static bool Copy(const char* text, int64_t length, void* target, int64_t capacity,
                     EncodingType targetEncoding, Outcome& outcome) noexcept;

    // Writes count bytes as count UTF-16LE units (each byte the low byte of
    // its unit, as for ASCII text) at target, 2 * count bytes; no terminator.
    static void WidenToUtf16(const char* text, size_t count, void* target) noexcept;
    // The same followed by a terminator unit: 2 * (count + 1) bytes.
    static void WidenToUtf16Terminated(const char* text, size_t count, void* target) noexcept;
};

} // namespace Support
} // namespace Orvel
