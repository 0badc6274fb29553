#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DSI/DSIDefaultComparator.h"
#include "DSI/ILikeMatcher.h"
#include "Support/EncodingType.h"

namespace Orvel {
namespace DSI {

// One step of a compiled pattern.
struct LikeSegment
{
    static constexpr int32_t KIND_LITERAL = 0;
    static constexpr int32_t KIND_PERCENT = 1;    // a "%" and the literal after it
    static constexpr int32_t KIND_UNDERSCORE = 2; // a run of "_"

    int32_t m_literalOffset; // byte offset of the literal in the pattern text; -1 for none
    int32_t m_kind;
    int32_t m_length;   // bytes of the literal; 0 for a run
    int32_t m_count;    // "_" in a run; 0 otherwise
    int32_t m_backLink; // the nearest percent segment before this one, or -1
};

// The default collation's LIKE matcher: "%" any run of characters, "_" one
// character, an escape (one character) that makes the next "%", "_" or
// escape literal; case-sensitive; blanks at the end of the value beyond the
// pattern ignored. Wildcards are whole code units of the encoding (1, 2 or 4
// bytes), so a byte 0x25 inside a UTF-16 character is no "%"; a character is
// a UTF-8 sequence, a UTF-16 surrogate pair or one code unit of any other
// encoding. The pattern is compiled once into segments; a match walks them,
// going back only to the latest "%".
class DSIDefaultLikeMatcher : public ILikeMatcher
{
public:
    // Pattern and escape in the encoding; the escape is used when its length
    // is at least one code unit. Negative lengths count as 0; bytes after the
    // last whole code unit are ignored.
    DSIDefaultLikeMatcher(const void* pattern, int32_t patternLength, const void* escape,
                          int32_t escapeLength, int32_t encoding);

    bool Match(const void* value, int32_t valueLength) override;

    const std::vector<LikeSegment>& GetSegments() const noexcept { return m_segments; }
    // The pattern after escape removal.
    const std::string& GetPatternText() const noexcept { return m_patternText; }

private:
    // Bytes of the character at "at", at most "remaining" (a whole code unit
    // or more): a sequence cut short or malformed counts unit by unit.
    int32_t CharacterLength(const unsigned char* at, int32_t remaining) const;
    void Compile(const unsigned char* pattern, int32_t patternLength, const unsigned char* escape,
                 int32_t escapeLength);
    bool IsBlankTail(const unsigned char* value, int32_t from, int32_t length) const;
    // First (or last) aligned offset at or after from where the literal of the
    // segment occurs whole inside the value; -1 when none.
    int32_t FindFirst(const unsigned char* value, int32_t length, int32_t from,
                      const LikeSegment& segment) const;
    int32_t FindLast(const unsigned char* value, int32_t length, int32_t from,
                     const LikeSegment& segment) const;
    bool LiteralFits(const unsigned char* value, int32_t length, int32_t position,
                     const LikeSegment& segment);

    std::vector<LikeSegment> m_segments;
    int32_t m_unitWidth;
    Support::EncodingType m_encoding;
    DSIDefaultComparator m_literalComparator;
    std::string m_percent;
    std::string m_underscore;
    std::string m_blank;
    std::string m_patternText;
};

} // namespace DSI
} // namespace Orvel
