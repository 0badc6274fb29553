#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace Orvel {
namespace Support {

namespace {

constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;

bool IsTrail(unsigned char byte) noexcept
{
    return 0x80 == (byte & 0xC0);
}

// One character read from the text: its code point and its byte count (0
// when the bytes are not a well-formed sequence).
struct Decoded
{
    char32_t CodePoint;
    int32_t Length;
};

constexpr Decoded ILL_FORMED = {0, 0};

// Decodes the three- or four-byte character at p. Overlong forms,
// surrogates and values above U+10FFFF are not well-formed.
Decoded DecodeLong(const unsigned char* p, const unsigned char* end) noexcept
{
    const unsigned char lead = p[0];
    const std::ptrdiff_t available = end - p;
    if ((0xE0 <= lead) && (lead <= 0xEF))
    {
        // The second byte's range rules out overlong forms (E0) and surrogates (ED).
        const unsigned char low = (0xE0 == lead) ? 0xA0 : 0x80;
        const unsigned char high = (0xED == lead) ? 0x9F : 0xBF;
        if ((available < 3) || (p[1] < low) || (high < p[1]) || !IsTrail(p[2]))
        {
            return ILL_FORMED;
        }
        return {(static_cast<char32_t>(lead & 0x0F) << 12) | (static_cast<char32_t>(p[1] & 0x3F) << 6) |
                    (p[2] & 0x3F),
                3};
    }
    if ((0xF0 <= lead) && (lead <= 0xF4))
    {
        // Overlong forms (F0) and values above U+10FFFF (F4) are ruled out the same way.
        const unsigned char low = (0xF0 == lead) ? 0x90 : 0x80;
        const unsigned char high = (0xF4 == lead) ? 0x8F : 0xBF;
        if ((available < 4) || (p[1] < low) || (high < p[1]) || !IsTrail(p[2]) || !IsTrail(p[3]))
        {
            return ILL_FORMED;
        }
        return {(static_cast<char32_t>(lead & 0x07) << 18) | (static_cast<char32_t>(p[1] & 0x3F) << 12) |
                    (static_cast<char32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F),
                4};
    }
    return ILL_FORMED;
}

// Decodes the character at p (p < end). One- and two-byte characters, the
// common ones, stay inline.
inline Decoded Decode(const unsigned char* p, const unsigned char* end) noexcept
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
    {
        return {lead, 1};
    }
    if ((0xC2 <= lead) && (lead <= 0xDF))
    {
        if ((end - p < 2) || !IsTrail(p[1]))
        {
            return ILL_FORMED;
        }
        return {(static_cast<char32_t>(lead & 0x1F) << 6) | (p[1] & 0x3F), 2};
    }
    return DecodeLong(p, end);
}

// One code unit, little-endian.
template <int32_t WIDTH> inline void StoreUnit(unsigned char* out, uint32_t unit) noexcept
{
    for (int32_t i = 0; i < WIDTH; ++i)
    {
        out[i] = static_cast<unsigned char>(unit >> (8 * i));
    }
}

// The character's code units into out; their byte count.
template <int32_t WIDTH> inline int32_t StoreCharacter(unsigned char* out, char32_t codePoint) noexcept
{
    if ((2 == WIDTH) && (0x10000 <= codePoint))
    {
        const char32_t offset = codePoint - 0x10000;
        StoreUnit<WIDTH>(out, 0xD800 + (offset >> 10));
        StoreUnit<WIDTH>(out + WIDTH, 0xDC00 + (offset & 0x3FF));
        return 2 * WIDTH;
    }
    StoreUnit<WIDTH>(out, codePoint);
    return WIDTH;
}

template <int32_t WIDTH> inline int32_t CharacterBytes(char32_t codePoint) noexcept
{
    return ((2 == WIDTH) && (0x10000 <= codePoint)) ? 2 * WIDTH : WIDTH;
}

// Bytes in the target encoding of the text from p on; false when it is not
// well-formed.
template <int32_t WIDTH>
bool MeasureRest(const unsigned char* p, const unsigned char* end, uint64_t& bytes) noexcept
{
    while (p < end)
    {
        const Decoded character = Decode(p, end);
        if (0 == character.Length)
        {
            return false;
        }
        bytes += CharacterBytes<WIDTH>(character.CodePoint);
        p += character.Length;
    }
    return true;
}

template <int32_t WIDTH>
bool CopyInWidth(const unsigned char* p, const unsigned char* end, unsigned char* target, int64_t capacity,
                 Utf8WideTranscoder::Outcome& outcome) noexcept
{
    outcome = Utf8WideTranscoder::Outcome();
    if (nullptr == target)
    {
        return MeasureRest<WIDTH>(p, end, outcome.TotalLength);
    }
    if (capacity < WIDTH)
    {
        // Not even the terminator fits: nothing is written.
        outcome.Truncated = true;
        return MeasureRest<WIDTH>(p, end, outcome.TotalLength);
    }
    unsigned char* out = target;
    // Room for characters: the terminator's units stay free.
    unsigned char* const limit = target + (capacity - WIDTH);
    while (p < end)
    {
        // ASCII, most fetched text, eight bytes at a time while they fit.
        while ((end - p >= 8) && (*p < 0x80) && (limit - out >= 8 * WIDTH))
        {
            uint64_t chunk = 0;
            std::memcpy(&chunk, p, sizeof(chunk));
            if (0 != (chunk & HIGH_BITS))
            {
                break;
            }
            for (int32_t i = 0; i < 8; ++i)
            {
                StoreUnit<WIDTH>(out + i * WIDTH, p[i]);
            }
            p += 8;
            out += 8 * WIDTH;
        }
        // Short ASCII runs, and the end of longer ones, a byte at a time.
        while ((p < end) && (*p < 0x80) && (limit - out >= WIDTH))
        {
            StoreUnit<WIDTH>(out, *p++);
            out += WIDTH;
        }
        // Runs of two-byte characters (most of Latin, Greek, Cyrillic,
        // Hebrew or Arabic text) in a short loop of their own.
        while ((end - p >= 2) && (0xC2 <= p[0]) && (p[0] <= 0xDF) && IsTrail(p[1]) && (limit - out >= WIDTH))
        {
            StoreUnit<WIDTH>(out, (static_cast<uint32_t>(p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            out += WIDTH;
        }
        if (p == end)
        {
            break;
        }
        const Decoded character = Decode(p, end);
        if (0 == character.Length)
        {
            return false;
        }
        if (limit - out < CharacterBytes<WIDTH>(character.CodePoint))
        {
            outcome.Truncated = true;
            break;
        }
        out += StoreCharacter<WIDTH>(out, character.CodePoint);
        p += character.Length;
    }
    std::memset(out, 0, WIDTH);
    outcome.Written = static_cast<uint64_t>(out - target);
    outcome.TotalLength = outcome.Written;
    return MeasureRest<WIDTH>(p, end, outcome.TotalLength);
}

} // namespace

bool Utf8WideTranscoder::Serves(EncodingType source, EncodingType target) noexcept
{
    return (ENC_UTF8 == source) && ((ENC_UTF16_LE == target) || (ENC_UTF32_LE == target));
}

bool Utf8WideTranscoder::Copy(const char* text, int64_t length, void* target, int64_t capacity,
                              EncodingType targetEncoding, Outcome& outcome) noexcept
{
    length = std::max<int64_t>(length, 0);
    if ((nullptr == text) && (0 < length))
    {
        return false;
    }
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = begin + length;
    // As for the general converter: a negative capacity is no room, and the
    // count of written bytes is 32-bit.
    capacity = std::clamp<int64_t>(capacity, 0, std::numeric_limits<int32_t>::max());
    unsigned char* bytes = static_cast<unsigned char*>(target);
    switch (targetEncoding)
    {
    case ENC_UTF16_LE:
        return CopyInWidth<2>(begin, end, bytes, capacity, outcome);
    case ENC_UTF32_LE:
        return CopyInWidth<4>(begin, end, bytes, capacity, outcome);
    default:
        return false;
    }
}

} // namespace Support
} // namespace Orvel
