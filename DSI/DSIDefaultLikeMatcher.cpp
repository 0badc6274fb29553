/*
 * Compiles a LIKE pattern into a list of segments and matches values against it. The constructor
 * encodes the wildcards and the blank, then Compile removes escapes and cuts the remaining text
 * into literals, runs of "_" and "%" steps that carry the literal after them. Match walks the
 * segments from left to right over the value and, when one does not fit, follows its back link to
 * the latest "%" and tries a later start there. Segment offsets point into the text after escape
 * removal, so that text and the segments must stay together. Matching leaves both unchanged, so
 * one matcher serves many values.
 */
#include "DSI/DSIDefaultLikeMatcher.h"

#include <cstring>

#include "DSI/DSITextServices.h"
#include "Support/EncodingRegistry.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

// The result is one whole code unit, so wildcards can be compared with the pattern by memcmp; in
// little-endian UTF-16 "%" is 25 00.
std::string EncodeAscii(char character, int32_t width, int32_t encoding)
{
    std::string unit(static_cast<size_t>(width), '\0');
    DSITextServices::GetStringConverter().WidenAscii(&character, 1, &unit[0], width, encoding, false);
    return unit;
}

int32_t LengthOf(int32_t length)
{
    return (length < 0) ? 0 : length;
}

} // namespace

// Members are initialised in the order of their declaration, so m_unitWidth has to stay declared
// before the three encoded characters that are built from it.
DSIDefaultLikeMatcher::DSIDefaultLikeMatcher(const void* pattern, int32_t patternLength, const void* escape,
                                             int32_t escapeLength, int32_t encoding)
    : m_unitWidth(EncodingRegistry::GetCodeUnitWidth(encoding)), m_encoding(encoding),
      m_literalComparator(encoding), m_percent(EncodeAscii('%', m_unitWidth, encoding)),
      m_underscore(EncodeAscii('_', m_unitWidth, encoding)), m_blank(EncodeAscii(' ', m_unitWidth, encoding))
{
    const int32_t length = (nullptr == pattern) ? 0 : LengthOf(patternLength);
    const int32_t escapeBytes = (nullptr == escape) ? 0 : LengthOf(escapeLength);
    // The pattern is cut to whole units here (5 bytes of UTF-16 become 4), while Compile cuts the
    // escape itself.
    Compile(static_cast<const unsigned char*>(pattern), length - (length % m_unitWidth),
            static_cast<const unsigned char*>(escape), escapeBytes);
}

// Works in two passes: the first writes the pattern text without its escapes and notes for each
// unit whether it was escaped, the second cuts that text into segments. The notes are needed
// because an escaped "%" has the same bytes as a wildcard.
void DSIDefaultLikeMatcher::Compile(const unsigned char* pattern, int32_t patternLength,
                                    const unsigned char* escape, int32_t escapeLength)
{
    const size_t width = static_cast<size_t>(m_unitWidth);
    const size_t units = static_cast<size_t>(patternLength) / width;

    // Escape removal: an escaped "%", "_" or escape becomes a literal
    // character. The escape is the first character of its text.
    std::vector<bool> literalUnit;
    literalUnit.reserve(units);
    m_patternText.reserve(units * width);
    const int32_t escapeUnitBytes = escapeLength - (escapeLength % m_unitWidth);
    const size_t escapeBytes =
        (0 < escapeUnitBytes) ? static_cast<size_t>(CharacterLength(escape, escapeUnitBytes)) : 0;
    // The length test keeps an escape from matching just the front of a longer character, such as
    // a lone high surrogate against a full surrogate pair.
    const auto isEscape = [&](const unsigned char* at, size_t rest) {
        return (escapeBytes <= rest) && (0 == std::memcmp(at, escape, escapeBytes)) &&
               (static_cast<int32_t>(escapeBytes) == CharacterLength(at, static_cast<int32_t>(rest)));
    };
    for (size_t unit = 0; unit < units;)
    {
        const unsigned char* current = pattern + unit * width;
        const size_t rest = (units - unit) * width;
        // The strict "<" leaves an escape at the very end of the pattern as ordinary text, because
        // no character follows it.
        if ((0 < escapeBytes) && (escapeBytes < rest) && isEscape(current, rest))
        {
            const unsigned char* next = current + escapeBytes;
            const size_t nextRest = rest - escapeBytes;
            if (isEscape(next, nextRest) || (0 == std::memcmp(next, m_percent.data(), width)) ||
                (0 == std::memcmp(next, m_underscore.data(), width)))
            {
                const size_t nextBytes =
                    static_cast<size_t>(CharacterLength(next, static_cast<int32_t>(nextRest)));
                m_patternText.append(reinterpret_cast<const char*>(next), nextBytes);
                // One flag per unit, not per character: an escaped escape that is a surrogate pair
                // adds two.
                literalUnit.insert(literalUnit.end(), nextBytes / width, true);
                unit += (escapeBytes + nextBytes) / width;
                continue;
            }
        }
        // An escape before any other character also lands here and stays in the text, so with
        // escape "!" the pattern "a!b" looks for all three characters.
        m_patternText.append(reinterpret_cast<const char*>(current), width);
        literalUnit.push_back(false);
        ++unit;
    }

    const size_t count = literalUnit.size();
    auto isWildcard = [&](size_t unit, bool& percent) {
        if (literalUnit[unit])
        {
            return false;
        }
        const char* bytes = m_patternText.data() + unit * width;
        percent = (0 == std::memcmp(bytes, m_percent.data(), width));
        return percent || (0 == std::memcmp(bytes, m_underscore.data(), width));
    };

    // Segments: the literal before the first group of wildcards, then per
    // group its "_" as one run and its "%" (at most one) with the literal
    // that follows it. The order of "%" and "_" within a group does not change
    // what matches.
    int32_t latestPercent = -1;
    size_t unit = 0;
    bool percent = false;
    if ((0 == count) || !isWildcard(0, percent))
    {
        while ((unit < count) && !isWildcard(unit, percent))
        {
            ++unit;
        }
        // An empty pattern gets a literal of length 0, which matches an empty value or one made of
        // blanks. With no "%" before it, a mismatch here is final, hence the link -1.
        m_segments.push_back({0, LikeSegment::KIND_LITERAL, static_cast<int32_t>(unit * width), 0, -1});
    }
    while (unit < count)
    {
        int32_t underscores = 0;
        bool hasPercent = false;
        while ((unit < count) && isWildcard(unit, percent))
        {
            hasPercent = hasPercent || percent;
            underscores += percent ? 0 : 1;
            ++unit;
        }
        const size_t literalStart = unit;
        while ((unit < count) && !isWildcard(unit, percent))
        {
            ++unit;
        }
        const int32_t literalOffset = static_cast<int32_t>(literalStart * width);
        const int32_t literalLength = static_cast<int32_t>((unit - literalStart) * width);
        if (0 < underscores)
        {
            // The run goes before the "%" of its group and links to the "%" of an earlier group.
            // Thus "a%_b" becomes literal "a", one "_", then "%" with "b".
            m_segments.push_back({-1, LikeSegment::KIND_UNDERSCORE, 0, underscores, latestPercent});
        }
        if (hasPercent)
        {
            // The literal is empty only when the pattern ends in this group, so a "%" without a
            // literal is the last segment.
            m_segments.push_back(
                {(0 < literalLength) ? literalOffset : -1, LikeSegment::KIND_PERCENT, literalLength, 0, -1});
            latestPercent = static_cast<int32_t>(m_segments.size()) - 1;
        }
        else if (0 < literalLength)
        {
            m_segments.push_back({literalOffset, LikeSegment::KIND_LITERAL, literalLength, 0, latestPercent});
        }
    }
}

int32_t DSIDefaultLikeMatcher::CharacterLength(const unsigned char* at, int32_t remaining) const
{
    if (ENC_UTF8 == m_encoding)
    {
        const unsigned char lead = at[0];
        const int32_t length = (lead < 0xC0)   ? 1
                               : (lead < 0xE0) ? 2
                               : (lead < 0xF0) ? 3
                               : (lead < 0xF8) ? 4
                                               : 1;
        // A sequence cut off by the end of the value counts as single bytes: E2 82 AC is one
        // character of 3 bytes, but E2 82 at the end is two of 1.
        if (length > remaining)
        {
            return 1;
        }
        for (int32_t i = 1; i < length; ++i)
        {
            if (0x80 != (at[i] & 0xC0))
            {
                return 1;
            }
        }
        return length;
    }
    // D83D DE00 is one character of 4 bytes; a surrogate without its partner falls through and
    // counts as one unit.
    if (((ENC_UTF16_LE == m_encoding) || (ENC_UTF16_BE == m_encoding)) && (4 <= remaining))
    {
        const bool little = (ENC_UTF16_LE == m_encoding);
        const auto unitAt = [&](int32_t offset) {
            return little ? (at[offset] | (at[offset + 1] << 8)) : ((at[offset] << 8) | at[offset + 1]);
        };
        const int32_t high = unitAt(0);
        const int32_t low = unitAt(2);
        if ((0xD800 <= high) && (high < 0xDC00) && (0xDC00 <= low) && (low < 0xE000))
        {
            return 4;
        }
    }
    return m_unitWidth;
}

bool DSIDefaultLikeMatcher::IsBlankTail(const unsigned char* value, int32_t from, int32_t length) const
{
    for (int32_t position = from; position < length; position += m_unitWidth)
    {
        // A partial last unit is not a blank, and neither is a tab.
        if ((length - position < m_unitWidth) ||
            (0 != std::memcmp(value + position, m_blank.data(), static_cast<size_t>(m_unitWidth))))
        {
            return false;
        }
    }
    return true;
}

int32_t DSIDefaultLikeMatcher::FindFirst(const unsigned char* value, int32_t length, int32_t from,
                                         const LikeSegment& segment) const
{
    const unsigned char* literal = reinterpret_cast<const unsigned char*>(m_patternText.data()) +
                                   ((segment.m_literalOffset < 0) ? 0 : segment.m_literalOffset);
    if (0 == segment.m_length)
    {
        return (from <= length) ? from : -1;
    }
    // 64-bit positions: a step past a length near the int32 limit must not wrap.
    for (int64_t position = from; (position <= length) && (segment.m_length <= length - position);
         position += m_unitWidth)
    {
        // Positions advance by whole units from an aligned start, so a hit cannot straddle two
        // code units.
        if (0 == std::memcmp(value + position, literal, static_cast<size_t>(segment.m_length)))
        {
            return static_cast<int32_t>(position);
        }
    }
    return -1;
}

int32_t DSIDefaultLikeMatcher::FindLast(const unsigned char* value, int32_t length, int32_t from,
                                        const LikeSegment& segment) const
{
    int32_t found = -1;
    // Each search restarts one unit after the last hit, so overlapping hits count too: "aa" in
    // "aaa" gives 1. The length test comes first so that the addition cannot pass the int32 limit.
    for (int32_t position = FindFirst(value, length, from, segment); position >= 0;
         position = (length - position < m_unitWidth)
                        ? -1
                        : FindFirst(value, length, position + m_unitWidth, segment))
    {
        found = position;
    }
    return found;
}

bool DSIDefaultLikeMatcher::LiteralFits(const unsigned char* value, int32_t length, int32_t position,
                                        const LikeSegment& segment)
{
    // Both sides have the same length, so blanks at the end of a literal need room in the value;
    // within that stretch the comparator ignores trailing blanks and tabs.
    return (segment.m_length <= length - position) &&
           (0 == m_literalComparator.Compare(value + position, segment.m_length,
                                             m_patternText.data() + segment.m_literalOffset,
                                             segment.m_length));
}

bool DSIDefaultLikeMatcher::Match(const void* valueBytes, int32_t valueLength)
{
    // No value is the empty value: the search below never does arithmetic on a null pointer.
    static const unsigned char s_empty = 0;
    const unsigned char* value =
        (nullptr == valueBytes) ? &s_empty : static_cast<const unsigned char*>(valueBytes);
    const int32_t length = (nullptr == valueBytes) ? 0 : LengthOf(valueLength);
    const int32_t last = static_cast<int32_t>(m_segments.size()) - 1;
    int32_t position = 0;
    int32_t searchStart = 0;
    bool backtracking = false;
    int32_t index = 0;
    // With "a%b_d" and "abxcbyd", "b" is first found at 1, "_" takes "x" and "d" fails on "c". The
    // walk returns to the "%", finds "b" at 4, "_" takes "y" and "d" fits at 6.
    while (index <= last)
    {
        const LikeSegment& segment = m_segments[static_cast<size_t>(index)];
        bool goBack = false;
        if (LikeSegment::KIND_LITERAL == segment.m_kind)
        {
            if (LiteralFits(value, length, position, segment))
            {
                if (index < last)
                {
                    position += segment.m_length;
                    ++index;
                    continue;
                }
                if (IsBlankTail(value, position + segment.m_length, length))
                {
                    return true;
                }
            }
            goBack = true;
        }
        else if (LikeSegment::KIND_PERCENT == segment.m_kind)
        {
            if (index == last)
            {
                if (0 == segment.m_length)
                {
                    return true;
                }
                // The last occurrence is enough: if only blanks follow an earlier one, only blanks
                // follow this one as well.
                const int32_t found = FindLast(value, length, position, segment);
                return (0 <= found) && IsBlankTail(value, found + segment.m_length, length);
            }
            // Reached from the left, the search begins where the previous segment ended; on a
            // return it goes on from the saved start.
            if (!backtracking)
            {
                searchStart = position;
            }
            backtracking = false;
            const int32_t found = FindFirst(value, length, searchStart, segment);
            // This ends the match without trying an earlier "%", since a later start there would
            // only leave less of the value to search.
            if (found < 0)
            {
                return false;
            }
            // The next try starts one unit after this hit, not after its literal: "%aa_" matches
            // "aaab" only through the "aa" at 1.
            position = found + segment.m_length;
            // A return to this segment tries the next start after this one.
            searchStart = found + m_unitWidth;
            ++index;
            continue;
        }
        else
        {
            // A run as long as the value's rest cannot fit at a later start either.
            int64_t end = position;
            for (int32_t character = 0; character < segment.m_count; ++character)
            {
                if (length - end < m_unitWidth)
                {
                    return false;
                }
                // Steps over whole characters, so one "_" takes both bytes of a two-byte UTF-8
                // sequence.
                end += CharacterLength(value + end, static_cast<int32_t>(length - end));
            }
            if (index < last)
            {
                position = static_cast<int32_t>(end);
                ++index;
                continue;
            }
            if (IsBlankTail(value, static_cast<int32_t>(end), length))
            {
                return true;
            }
            goBack = true;
        }
        if (goBack)
        {
            if (segment.m_backLink < 0)
            {
                return false;
            }
            index = segment.m_backLink;
            backtracking = true;
        }
    }
    return false;
}

} // namespace DSI
} // namespace Orvel
