#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"

#include <emmintrin.h>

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

// ---- Widening bytes into code units (SSE2, the x86_64 baseline) ----

// Sixteen bytes, already in a register, as sixteen units at out.
template <int32_t WIDTH> inline void StoreWidened16(unsigned char* out, __m128i bytes) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    if (2 == WIDTH)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
    }
    else
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi16(high, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi16(high, zero));
    }
}

// The eight bytes at p as eight units at out.
template <int32_t WIDTH> inline void Widen8(const unsigned char* p, unsigned char* out) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i units = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    if (2 == WIDTH)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
    }
    else
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(units, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(units, zero));
    }
}

// The four bytes at p as four units at out.
template <int32_t WIDTH> inline void Widen4(const unsigned char* p, unsigned char* out) noexcept
{
    int32_t word = 0;
    std::memcpy(&word, p, sizeof(word));
    const __m128i zero = _mm_setzero_si128();
    const __m128i units = _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero);
    if (2 == WIDTH)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), units);
    }
    else
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(units, zero));
    }
}

// Fewer than sixteen bytes as units. Runs of 4 to 15 take two overlapping
// steps (the units in the overlap are written twice, alike); nothing is
// read or written outside the count.
template <int32_t WIDTH> inline void WidenShort(const unsigned char* p, size_t count, unsigned char* out) noexcept
{
    if (count >= 8)
    {
        Widen8<WIDTH>(p, out);
        Widen8<WIDTH>(p + count - 8, out + (count - 8) * WIDTH);
    }
    else if (count >= 4)
    {
        Widen4<WIDTH>(p, out);
        Widen4<WIDTH>(p + count - 4, out + (count - 4) * WIDTH);
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            StoreUnit<WIDTH>(out + i * WIDTH, p[i]);
        }
    }
}

// Any count of bytes as units.
template <int32_t WIDTH> inline void WidenBytes(const unsigned char* p, size_t count, unsigned char* out) noexcept
{
    if (count < 16)
    {
        WidenShort<WIDTH>(p, count, out);
        return;
    }
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        StoreWidened16<WIDTH>(out + i * WIDTH, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    }
    if (i < count)
    {
        // The last sixteen bytes, overlapping what is done.
        const size_t last = count - 16;
        StoreWidened16<WIDTH>(out + last * WIDTH, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + last)));
    }
}

// The ASCII bytes at the start of the count bytes at p, for a count of one
// to two words: the first word and the last (overlapping) one are checked.
template <typename Word> inline size_t AsciiPrefixInTwoWords(const unsigned char* p, size_t count) noexcept
{
    constexpr Word HIGH = static_cast<Word>(HIGH_BITS);
    Word first = 0;
    Word last = 0;
    std::memcpy(&first, p, sizeof(Word));
    std::memcpy(&last, p + count - sizeof(Word), sizeof(Word));
    if (0 != (first & HIGH))
    {
        return static_cast<size_t>(__builtin_ctzll(first & HIGH)) / 8;
    }
    // The first word is ASCII: a high byte of the last one lies after it.
    return (0 != (last & HIGH)) ? count - sizeof(Word) + static_cast<size_t>(__builtin_ctzll(last & HIGH)) / 8
                                : count;
}

// Bytes below 0x80 at the start of the count bytes at p (count < 16).
inline size_t ShortAsciiPrefix(const unsigned char* p, size_t count) noexcept
{
    if (count >= 8)
    {
        return AsciiPrefixInTwoWords<uint64_t>(p, count);
    }
    if (count >= 4)
    {
        return AsciiPrefixInTwoWords<uint32_t>(p, count);
    }
    size_t i = 0;
    while ((i < count) && (p[i] < 0x80))
    {
        ++i;
    }
    return i;
}

// Widens the ASCII bytes at the start of the count bytes at p into units at
// out (room for count units); returns how many there were. Nothing is
// written beyond their units.
template <int32_t WIDTH>
inline size_t WidenAsciiRun(const unsigned char* p, size_t count, unsigned char* out) noexcept
{
    if (count < 16)
    {
        const size_t ascii = ShortAsciiPrefix(p, count);
        WidenShort<WIDTH>(p, ascii, out);
        return ascii;
    }
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int high = _mm_movemask_epi8(bytes);
        if (0 != high)
        {
            const size_t ascii = static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
            WidenShort<WIDTH>(p + i, ascii, out + i * WIDTH);
            return i + ascii;
        }
        StoreWidened16<WIDTH>(out + i * WIDTH, bytes);
    }
    if (i < count)
    {
        // The last sixteen bytes, overlapping the ASCII bytes already done:
        // a high byte among them lies at or after i.
        const size_t last = count - 16;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + last));
        const int high = _mm_movemask_epi8(bytes);
        if (0 != high)
        {
            const size_t ascii = last + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high))) - i;
            WidenShort<WIDTH>(p + i, ascii, out + i * WIDTH);
            return i + ascii;
        }
        StoreWidened16<WIDTH>(out + last * WIDTH, bytes);
    }
    return count;
}

// The usual fetched value, an ASCII text of 1 to 32 bytes whose UTF-16LE
// units and terminator fit the target (not null), copied whole: true, and
// the outcome set. False, with nothing written, for any other text.
inline bool CopyShortAsciiToUtf16(const unsigned char* p, size_t count, unsigned char* target, int64_t capacity,
                                  Utf8WideTranscoder::Outcome& outcome) noexcept
{
    if ((0 == count) || (32 < count) || (static_cast<int64_t>(2 * count + 2) > capacity))
    {
        return false;
    }
    if (count < 16)
    {
        if (ShortAsciiPrefix(p, count) != count)
        {
            return false;
        }
        WidenShort<2>(p, count, target);
    }
    else
    {
        // The first and the last sixteen bytes, overlapping.
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + count - 16));
        if (0 != _mm_movemask_epi8(_mm_or_si128(first, last)))
        {
            return false;
        }
        StoreWidened16<2>(target, first);
        StoreWidened16<2>(target + 2 * (count - 16), last);
    }
    std::memset(target + 2 * count, 0, 2);
    outcome.Written = 2 * count;
    outcome.TotalLength = 2 * count;
    outcome.Truncated = false;
    return true;
}

template <int32_t WIDTH>
__attribute__((noinline)) bool CopyInWidth(const unsigned char* p, const unsigned char* end, unsigned char* target,
                                           int64_t capacity, Utf8WideTranscoder::Outcome& outcome) noexcept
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
        // ASCII, most fetched text, sixteen bytes at a time, as far as it
        // fits.
        if (*p < 0x80)
        {
            const size_t room = static_cast<size_t>(limit - out) / WIDTH;
            const size_t ascii = WidenAsciiRun<WIDTH>(p, std::min(static_cast<size_t>(end - p), room), out);
            p += ascii;
            out += ascii * WIDTH;
            if (p == end)
            {
                break;
            }
        }
        // Runs of two-byte characters (most of Latin, Greek, Cyrillic,
        // Hebrew or Arabic text) in a short loop of their own.
        // Each is read as one little-endian 16-bit word: lead 110xxxxx
        // (not C0 or C1, overlong) in the low byte, trail 10xxxxxx above it.
        for (size_t pairs = std::min(static_cast<size_t>(end - p) / 2, static_cast<size_t>(limit - out) / WIDTH);
             0 != pairs; --pairs)
        {
            uint16_t word = 0;
            std::memcpy(&word, p, sizeof(word));
            if ((0x80C0 != (word & 0xC0E0)) || (0 == (word & 0x1E)))
            {
                break;
            }
            StoreUnit<WIDTH>(out, (static_cast<uint32_t>(word & 0x1F) << 6) | ((word >> 8) & 0x3F));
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
    // Most text fits whole: nothing left to measure.
    return (p == end) || MeasureRest<WIDTH>(p, end, outcome.TotalLength);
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
        return ((nullptr != bytes) && CopyShortAsciiToUtf16(begin, static_cast<size_t>(length), bytes, capacity,
                                                            outcome)) ||
               CopyInWidth<2>(begin, end, bytes, capacity, outcome);
    case ENC_UTF32_LE:
        return CopyInWidth<4>(begin, end, bytes, capacity, outcome);
    default:
        return false;
    }
}

void Utf8WideTranscoder::WidenToUtf16(const char* text, size_t count, void* target) noexcept
{
    WidenBytes<2>(reinterpret_cast<const unsigned char*>(text), count, static_cast<unsigned char*>(target));
}

void Utf8WideTranscoder::WidenToUtf16Terminated(const char* text, size_t count, void* target) noexcept
{
    unsigned char* const units = static_cast<unsigned char*>(target);
    WidenBytes<2>(reinterpret_cast<const unsigned char*>(text), count, units);
    std::memset(units + 2 * count, 0, 2);
}

} // namespace Support
} // namespace Orvel
