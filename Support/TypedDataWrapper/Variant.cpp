/*
 * Builds number variants as text and reads a truth value back from that text, choosing the rule by
 * m_variantType.
 */
#include "Support/TypedDataWrapper/Variant.h"

#include "Support/NumberConverter.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace Support {

namespace {

// Case-insensitive match against a lower-case ASCII word. ASCII-only case
// mapping, so the host's locale and Unicode folding never change the answer.
bool EqualsAsciiNoCase(const orvel_wstring& text, const char* lowerWord)
{
    const int32_t length = text.GetLength();
    int32_t i = 0;
    for (; '\0' != lowerWord[i]; ++i)
    {
        // Text that ends before the word cannot match: "fals" stops here at i = 4.
        if (i >= length)
        {
            return false;
        }
        if (StringUtilities::ToAsciiLower(text.CodeUnitAt(i)) != static_cast<char16_t>(lowerWord[i]))
        {
            return false;
        }
    }
    // Rejects text that merely begins with the word: "nothing" against "no" leaves i at 2 with
    // length 7.
    return i == length;
}

} // namespace

Variant::Variant(uint16_t value)
    : m_text(NumberConverter::ConvertUInt16ToWString(value)), m_variantType(TYPE_UINT16)
{}

Variant::Variant(int16_t value)
    : m_text(NumberConverter::ConvertInt16ToWString(value)), m_variantType(TYPE_INT16)
{}

bool Variant::GetBoolValue() const
{
    switch (m_variantType)
    {
    case TYPE_WSTRING:
    case TYPE_STRING:
    {
        if (m_text.IsEmpty())
        {
            return false;
        }
        if (EqualsAsciiNoCase(m_text, "false") || EqualsAsciiNoCase(m_text, "no"))
        {
            return false;
        }
        // The length must be exactly one, so "00" and "No way" count as true.
        if (1 == m_text.GetLength())
        {
            const char16_t unit = m_text.CodeUnitAt(0);
            if ((u'0' == unit) || (u'F' == unit) || (u'N' == unit) || (u'f' == unit) || (u'n' == unit))
            {
                return false;
            }
        }
        return true;
    }
    case TYPE_NULL:
        return false;
    default:
        // Unlike text, the first unit alone decides: "0" is false, while "-5" starts with a minus
        // sign and is true.
        return !m_text.IsEmpty() && (u'0' != m_text.CodeUnitAt(0));
    }
}

} // namespace Support
} // namespace Orvel
