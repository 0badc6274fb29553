#include "SQLEngine/Executor/ETree/Value/ETStringFnOperations.h"

#include <algorithm>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/EncodingRegistry.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

bool IsHighSurrogate(char16_t unit)
{
    return (unit >= 0xD800) && (unit <= 0xDBFF);
}

bool IsLowSurrogate(char16_t unit)
{
    return (unit >= 0xDC00) && (unit <= 0xDFFF);
}

// Positions, lengths and counts are in characters. The narrow form's
// characters are its bytes; the wide form's are code points, a surrogate
// pair being one character (a lone surrogate, which valid text never holds,
// counts as one too). The helpers below turn characters into unit indexes
// and back; none of them ends inside a pair.

// The unit index of the character after the one at i (i < L).
uint64_t NextCharacter(std::u16string_view s, uint64_t i)
{
    return (IsHighSurrogate(s[i]) && (i + 1 < s.size()) && IsLowSurrogate(s[i + 1])) ? i + 2 : i + 1;
}

// The unit index of the character before the one at i (i > 0).
uint64_t PreviousCharacter(std::u16string_view s, uint64_t i)
{
    return (IsLowSurrogate(s[i - 1]) && (i > 1) && IsHighSurrogate(s[i - 2])) ? i - 2 : i - 1;
}

// The unit index n characters after the index from, at most L.
uint64_t Forward(std::string_view s, uint64_t from, uint64_t n)
{
    return from + std::min<uint64_t>(n, s.size() - from);
}

uint64_t Forward(std::u16string_view s, uint64_t from, uint64_t n)
{
    for (; (n > 0) && (from < s.size()); --n)
    {
        from = NextCharacter(s, from);
    }
    return from;
}

// The unit index n characters before the index from, at least 0.
uint64_t Backward(std::string_view, uint64_t from, uint64_t n)
{
    return from - std::min(n, from);
}

uint64_t Backward(std::u16string_view s, uint64_t from, uint64_t n)
{
    for (; (n > 0) && (from > 0); --n)
    {
        from = PreviousCharacter(s, from);
    }
    return from;
}

// The characters of the first end units.
uint64_t CharactersBefore(std::string_view, uint64_t end)
{
    return end;
}

uint64_t CharactersBefore(std::u16string_view s, uint64_t end)
{
    uint64_t count = 0;
    for (uint64_t i = 0; i < end; i = NextCharacter(s, i))
    {
        ++count;
    }
    return count;
}

uint64_t Clamp(int64_t value, uint64_t high)
{
    if (value <= 0)
    {
        return 0;
    }
    return std::min(static_cast<uint64_t>(value), high);
}

// The unit index of a 1-based start position in characters, at most L. The
// subtraction is done in 64 bits so that the most negative start stays below.
// No text has more characters than units, so L bounds every count.
template <typename Text> uint64_t StartIndex(const Text& s, int64_t start)
{
    const int64_t index = (start <= 0) ? 0 : start - 1;
    return Forward(s, 0, Clamp(index, s.size()));
}

// The unit index count characters after begin, at most L.
template <typename Text> uint64_t EndIndex(const Text& s, uint64_t begin, int64_t count)
{
    return Forward(s, begin, Clamp(count, s.size() - begin));
}

// The 1-based position in characters of the unit index i.
template <typename Text> int64_t PositionOf(const Text& s, uint64_t i)
{
    return static_cast<int64_t>(CharactersBefore(s, i)) + 1;
}

bool IsNarrowSpace(char c)
{
    return (' ' == c) || ((c >= 0x09) && (c <= 0x0D));
}

bool IsWideSpace(char16_t c)
{
    return (u' ' == c) || (u'\t' == c);
}

bool IsSpace(char c)
{
    return IsNarrowSpace(c);
}

bool IsSpace(char16_t c)
{
    return IsWideSpace(c);
}

// The units LENGTH ignores at the end.
bool IsTrailingBlank(char c)
{
    return ' ' == c;
}

bool IsTrailingBlank(char16_t c)
{
    return IsWideSpace(c);
}

template <typename Text> Text LeftOf(const Text& s, int64_t n)
{
    return s.substr(0, EndIndex(s, 0, n));
}

template <typename Text> Text RightOf(const Text& s, int64_t n)
{
    return s.substr(Backward(s, s.size(), Clamp(n, s.size())));
}

template <typename Text> Text SubstringOf(const Text& s, int64_t start)
{
    return s.substr(StartIndex(s, start));
}

template <typename Text> Text SubstringOf(const Text& s, int64_t start, int64_t length)
{
    const uint64_t begin = StartIndex(s, start);
    return s.substr(begin, EndIndex(s, begin, length) - begin);
}

template <typename Text, typename Result>
void InsertInto(const Text& s, int64_t start, int64_t length, const Text& r, Result& result)
{
    const uint64_t begin = StartIndex(s, start);
    const uint64_t end = EndIndex(s, begin, length);
    ETStringFnOperations::CheckResultLength(
        (s.size() - (end - begin) + r.size()) * sizeof(typename Text::value_type), u"INSERT");
    result.clear();
    result.reserve(s.size() - (end - begin) + r.size());
    result.append(s, 0, begin);
    result.append(r);
    result.append(s, end, Text::npos);
}

template <typename Text> int64_t LengthOf(const Text& s)
{
    uint64_t end = s.size();
    while ((end > 0) && IsTrailingBlank(s[end - 1]))
    {
        --end;
    }
    return static_cast<int64_t>(CharactersBefore(s, end));
}

template <typename Text> Text LTrimOf(const Text& s)
{
    uint64_t begin = 0;
    while ((begin < s.size()) && IsSpace(s[begin]))
    {
        ++begin;
    }
    return s.substr(begin);
}

template <typename Text> Text RTrimOf(const Text& s)
{
    uint64_t end = s.size();
    while ((end > 0) && IsSpace(s[end - 1]))
    {
        --end;
    }
    return s.substr(0, end);
}

template <typename Text>
std::basic_string<typename Text::value_type> ReplaceIn(const Text& s, const Text& f, const Text& r)
{
    std::basic_string<typename Text::value_type> result;
    if (f.empty())
    {
        result.assign(s);
        return result;
    }
    uint64_t from = 0;
    for (uint64_t at = s.find(f); Text::npos != at; at = s.find(f, at + f.size()))
    {
        result.append(s, from, at - from);
        result.append(r);
        from = at + f.size();
        ETStringFnOperations::CheckResultLength(result.size() * sizeof(typename Text::value_type),
                                                u"REPLACE");
    }
    result.append(s, from, Text::npos);
    ETStringFnOperations::CheckResultLength(result.size() * sizeof(typename Text::value_type), u"REPLACE");
    return result;
}

[[noreturn]] void RaiseSoundexArgument()
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidArgForSoundExFn), {});
}

// The Soundex code of an upper-case ASCII byte: a digit, or the letter
// itself for H and W.
char SoundexCode(unsigned char c)
{
    static const char* const s_letters = "01230120022455012623010202";
    if ((c >= 'A') && (c <= 'Z'))
    {
        return ('H' == c) || ('W' == c) ? static_cast<char>(c) : s_letters[c - 'A'];
    }
    return '0';
}

} // namespace

bool ETStringFnOperations::UsesWideForm(const SqlTypeMetadata& type)
{
    return type.m_isWideCharacter || (EncodingRegistry::GetMaxBytesPerChar(type.m_encoding) > 1);
}

uint64_t ETStringFnOperations::CharacterEnd(std::u16string_view s, uint64_t n)
{
    return Forward(s, 0, n);
}

uint64_t ETStringFnOperations::CharacterCount(std::u16string_view s)
{
    return CharactersBefore(s, s.size());
}

void ETStringFnOperations::CheckResultLength(uint64_t length, const char16_t* function)
{
    if (length > MAX_RESULT_BYTES)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(ScalarFnRangeError), {orvel_wstring(function)});
    }
}

bool ETStringFnOperations::Ascii(std::string_view s, int32_t& code)
{
    if (s.empty())
    {
        return false;
    }
    code = static_cast<unsigned char>(s[0]);
    return true;
}

bool ETStringFnOperations::Ascii(std::u16string_view s, int32_t& code)
{
    if (s.empty())
    {
        return false;
    }
    char32_t point = s[0];
    if ((s.size() > 1) && IsHighSurrogate(s[0]) && IsLowSurrogate(s[1]))
    {
        point = 0x10000 + ((static_cast<char32_t>(s[0]) - 0xD800) << 10) + (s[1] - 0xDC00);
    }
    code = (point > 255) ? '?' : static_cast<int32_t>(point);
    return true;
}

std::string_view ETStringFnOperations::Left(std::string_view s, int64_t n)
{
    return LeftOf(s, n);
}

std::u16string_view ETStringFnOperations::Left(std::u16string_view s, int64_t n)
{
    return LeftOf(s, n);
}

std::string_view ETStringFnOperations::Right(std::string_view s, int64_t n)
{
    return RightOf(s, n);
}

std::u16string_view ETStringFnOperations::Right(std::u16string_view s, int64_t n)
{
    return RightOf(s, n);
}

std::string_view ETStringFnOperations::Substring(std::string_view s, int64_t start)
{
    return SubstringOf(s, start);
}

std::u16string_view ETStringFnOperations::Substring(std::u16string_view s, int64_t start)
{
    return SubstringOf(s, start);
}

std::string_view ETStringFnOperations::Substring(std::string_view s, int64_t start, int64_t length)
{
    return SubstringOf(s, start, length);
}

std::u16string_view ETStringFnOperations::Substring(std::u16string_view s, int64_t start, int64_t length)
{
    return SubstringOf(s, start, length);
}

void ETStringFnOperations::Insert(std::string_view s, int64_t start, int64_t length, std::string_view r,
                                  std::string& result)
{
    InsertInto(s, start, length, r, result);
}

void ETStringFnOperations::Insert(std::u16string_view s, int64_t start, int64_t length, std::u16string_view r,
                                  std::u16string& result)
{
    InsertInto(s, start, length, r, result);
}

int64_t ETStringFnOperations::Length(std::string_view s)
{
    return LengthOf(s);
}

int64_t ETStringFnOperations::Length(std::u16string_view s)
{
    return LengthOf(s);
}

int64_t ETStringFnOperations::Locate(std::string_view f, std::string_view s, int64_t start)
{
    const uint64_t from = StartIndex(s, start);
    if (f.empty())
    {
        return (from < s.size()) ? static_cast<int64_t>(from) + 1 : 0;
    }
    const uint64_t at = s.find(f, from);
    return (std::string_view::npos == at) ? 0 : PositionOf(s, at);
}

int64_t ETStringFnOperations::Locate(std::u16string_view f, std::u16string_view s, int64_t start)
{
    if (f.empty())
    {
        return 0;
    }
    // Well-formed texts match only at character boundaries.
    const uint64_t at = s.find(f, StartIndex(s, start));
    return (std::u16string_view::npos == at) ? 0 : PositionOf(s, at);
}

std::string_view ETStringFnOperations::LTrim(std::string_view s)
{
    return LTrimOf(s);
}

std::u16string_view ETStringFnOperations::LTrim(std::u16string_view s)
{
    return LTrimOf(s);
}

std::string_view ETStringFnOperations::RTrim(std::string_view s)
{
    return RTrimOf(s);
}

std::u16string_view ETStringFnOperations::RTrim(std::u16string_view s)
{
    return RTrimOf(s);
}

std::string ETStringFnOperations::Replace(std::string_view s, std::string_view f, std::string_view r)
{
    return ReplaceIn(s, f, r);
}

std::u16string ETStringFnOperations::Replace(std::u16string_view s, std::u16string_view f,
                                             std::u16string_view r)
{
    return ReplaceIn(s, f, r);
}

std::string ETStringFnOperations::Soundex(std::string_view s)
{
    if (s.empty())
    {
        return std::string();
    }
    // Upper-case the ASCII letters (never through the host's locale), and
    // drop H and W after the first byte so that equal codes around them
    // collapse.
    std::string text;
    for (size_t i = 0; i < s.size(); ++i)
    {
        char c = s[i];
        if ((c >= 'a') && (c <= 'z'))
        {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if ((i > 0) && (('H' == c) || ('W' == c)))
        {
            continue;
        }
        text.push_back(c);
    }
    std::string codes;
    for (char c : text)
    {
        if (static_cast<unsigned char>(c) >= 128)
        {
            RaiseSoundexArgument();
        }
        const char code = SoundexCode(static_cast<unsigned char>(c));
        if (codes.empty() || (codes.back() != code))
        {
            codes.push_back(code);
        }
    }
    std::string result(1, text[0]);
    for (size_t i = 1; (i < codes.size()) && (result.size() < 4); ++i)
    {
        if ('0' != codes[i])
        {
            result.push_back(codes[i]);
        }
    }
    result.resize(4, '0');
    return result;
}

uint64_t ETStringFnOperations::RepeatLength(uint64_t length, int64_t count)
{
    if ((count <= 0) || (0 == length))
    {
        return 0;
    }
    // Both factors are below 2^32 and 2^63: the quotient test never wraps.
    if (static_cast<uint64_t>(count) > MAX_RESULT_BYTES / length)
    {
        CheckResultLength(MAX_RESULT_BYTES + 1, u"REPEAT");
    }
    return length * static_cast<uint64_t>(count);
}

void ETStringFnOperations::CopyRepeated(const unsigned char* s, uint64_t length, uint64_t offset,
                                        uint64_t count, unsigned char* out)
{
    uint64_t position = offset % length;
    while (count > 0)
    {
        const uint64_t piece = std::min(count, length - position);
        std::copy(s + position, s + position + piece, out);
        out += piece;
        count -= piece;
        position = 0;
    }
}

uint32_t ETStringFnOperations::SpaceCount(int64_t n)
{
    return static_cast<uint32_t>(Clamp(n, 255));
}

} // namespace SQLEngine
} // namespace Orvel
