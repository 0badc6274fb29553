/*
 * Edits narrow text in place with ASCII-only case and blank rules, checks UTF-8 and UTF-16 for
 * malformed sequences, and escapes, quotes and joins orvel_wstring values. The two checkers
 * allocate nothing and report an offset, so a caller can point at the fault. The orvel_wstring
 * functions leave their arguments alone and return new values; quoting builds on escaping, and
 * joining measures the total length before it copies anything.
 */
#include "Support/StringUtilities.h"

#include <cstring>
#include <limits>
#include <memory>

#include <unicode/unistr.h>

#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

bool StringUtilities::StartsWithNoCase(const char* data, size_t length, const std::string& prefix)
{
    // An empty prefix matches everything, even null data, because the loop below then never reads
    // a byte.
    if ((length < prefix.size()) || ((nullptr == data) && !prefix.empty()))
    {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (ToAsciiLower(data[i]) != ToAsciiLower(prefix[i]))
        {
            return false;
        }
    }
    return true;
}

bool StringUtilities::StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return StartsWithNoCase(text.data(), text.size(), prefix);
}

void StringUtilities::TrimLeft(std::string& text)
{
    size_t start = 0;
    // Blanks are counted first and erased in one go, so the remaining bytes move only once.
    // All-blank text ends with start equal to the size and becomes empty.
    while ((start < text.size()) && IsBlank(text[start]))
    {
        ++start;
    }
    text.erase(0, start);
}

void StringUtilities::TrimRight(std::string& text)
{
    size_t end = text.size();
    // The bound is tested first, so text[end - 1] is never read when nothing is left.
    while ((0 < end) && IsBlank(text[end - 1]))
    {
        --end;
    }
    text.erase(end);
}

void StringUtilities::RemoveChar(std::string& text, char c)
{
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (c != text[i])
        {
            // kept never runs ahead of i, so no unread byte is overwritten. Removing '-' from
            // "a-b-c" leaves kept at 3 and the text "abc".
            text[kept++] = text[i];
        }
    }
    text.resize(kept);
}

void StringUtilities::ToLower(std::string& text)
{
    for (char& c : text)
    {
        c = ToAsciiLower(c);
    }
}

size_t StringUtilities::FindInvalidUtf8(const char* bytes, size_t length) noexcept
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    size_t position = 0;
    while (position < length)
    {
        const unsigned char lead = data[position];
        if (lead < 0x80)
        {
            ++position;
            continue;
        }
        // The sequence length and the range of its second byte, which rules
        // out overlong forms, surrogates and code points above U+10FFFF.
        size_t count = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if ((lead >= 0xC2) && (lead <= 0xDF))
        {
            count = 2;
        }
        else if ((lead >= 0xE0) && (lead <= 0xEF))
        {
            count = 3;
            low = (0xE0 == lead) ? 0xA0 : 0x80;
            high = (0xED == lead) ? 0x9F : 0xBF;
        }
        else if ((lead >= 0xF0) && (lead <= 0xF4))
        {
            count = 4;
            low = (0xF0 == lead) ? 0x90 : 0x80;
            high = (0xF4 == lead) ? 0x8F : 0xBF;
        }
        else
        {
            // Reached by 0x80 to 0xC1 and 0xF5 to 0xFF, none of which can start a sequence.
            return position;
        }
        // The length test must come first: it keeps the reads of the later bytes inside the data.
        // The bytes ED A0 80, an encoded surrogate, fail here because ED lowers the upper bound to
        // 0x9F.
        if ((length - position < count) || (data[position + 1] < low) || (data[position + 1] > high))
        {
            return position;
        }
        // The second byte has already passed its narrower range; the others need only the
        // continuation pattern 10xxxxxx.
        for (size_t i = 2; i < count; ++i)
        {
            if ((data[position + i] & 0xC0) != 0x80)
            {
                return position;
            }
        }
        position += count;
    }
    return std::string::npos;
}

size_t StringUtilities::FindUnpairedSurrogate(const char16_t* units, size_t length) noexcept
{
    for (size_t position = 0; position < length; ++position)
    {
        const char16_t unit = units[position];
        if ((unit < 0xD800) || (unit > 0xDFFF))
        {
            continue;
        }
        // A high surrogate followed by a low one is skipped as a pair, as in D83D DE00. A low
        // surrogate that gets this far has no high one before it, so it is reported, as is a high
        // one at the very end.
        if ((unit <= 0xDBFF) && (position + 1 < length) && (units[position + 1] >= 0xDC00) &&
            (units[position + 1] <= 0xDFFF))
        {
            ++position;
            continue;
        }
        return position;
    }
    return std::u16string::npos;
}

void StringUtilities::ToUpper(std::string& text)
{
    for (char& c : text)
    {
        c = ToAsciiUpper(c);
    }
}

orvel_wstring EscapeDoubleQuotes(const orvel_wstring& text)
{
    if (text.IsNull())
    {
        return text;
    }
    orvel_wstring result(text);
    result.ReplaceAll(orvel_wstring(u"\""), orvel_wstring(u"\\\""));
    return result;
}

orvel_wstring QuoteText(const orvel_wstring& text)
{
    orvel_wstring result(u"\"");
    result += EscapeDoubleQuotes(text);
    result += orvel_wstring(u"\"");
    return result;
}

orvel_wstring JoinStrings(const std::vector<orvel_wstring>& strings, const orvel_wstring& separator)
{
    if (strings.empty())
    {
        return orvel_wstring();
    }
    // One buffer of the total length.
    int64_t total = static_cast<int64_t>(separator.GetLength()) * static_cast<int64_t>(strings.size() - 1);
    // Summed in 64 bits so that the limit check below sees the true total. Lengths 2, 0 and 3 with
    // a one-unit separator give 2 + 5 = 7.
    for (const orvel_wstring& s : strings)
    {
        total += s.GetLength();
    }
    // Sized in code units: from 2^30 units on, the byte count of
    // orvel_wstring::GetBuffer no longer fits its 32-bit argument.
    if (total > std::numeric_limits<int32_t>::max())
    {
        throw SupportException(SupportError::OutOfMemoryError);
    }
    std::unique_ptr<icu::UnicodeString> text(new icu::UnicodeString());
    char16_t* buffer = text->getBuffer(static_cast<int32_t>(total));
    // ICU returns null when it cannot provide the capacity.
    if (nullptr == buffer)
    {
        throw SupportException(SupportError::OutOfMemoryError);
    }
    int64_t position = 0;
    for (size_t i = 0; i < strings.size(); ++i)
    {
        if ((0 < i) && !separator.IsEmpty())
        {
            // Lengths and position count UTF-16 units, while memcpy counts bytes, hence the factor
            // of two.
            std::memcpy(buffer + position, separator.GetConstBuffer(),
                        static_cast<size_t>(separator.GetLength()) * 2);
            position += separator.GetLength();
        }
        if (!strings[i].IsEmpty())
        {
            std::memcpy(buffer + position, strings[i].GetConstBuffer(),
                        static_cast<size_t>(strings[i].GetLength()) * 2);
            position += strings[i].GetLength();
        }
    }
    // Closes the buffer opened by getBuffer and fixes the length; the string cannot be used
    // normally before this. position has reached total by now.
    text->releaseBuffer(static_cast<int32_t>(total));
    orvel_wstring result;
    // Up to this release the unique_ptr frees the string if anything throws.
    result.AdoptText(text.release());
    return result;
}

} // namespace Support
} // namespace Orvel
