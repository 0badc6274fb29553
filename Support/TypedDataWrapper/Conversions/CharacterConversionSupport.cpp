/*
 * Gives the text parsers one byte per character, either by pointing at the caller's text, which
 * must then outlive the object, or by copying low-order bytes into its own storage.
 */
#include "Support/TypedDataWrapper/Conversions/CharacterConversionSupport.h"

#include "Support/EncodingRegistry.h"

namespace Orvel {
namespace Support {

NarrowCharacterText::NarrowCharacterText(const void* text, uint64_t byteLength, EncodingType encoding)
    : m_text(static_cast<const char*>(text)), m_length(byteLength), m_isNarrow(true)
{
    const uint64_t width = static_cast<uint64_t>(EncodingRegistry::GetCodeUnitWidth(encoding));
    if ((1 == width) || (nullptr == text))
    {
        if (nullptr == text)
        {
            m_length = 0;
        }
        return;
    }
    // Integer division drops a partial unit: 7 bytes of two-byte units give 3 characters.
    m_length = byteLength / width;
    char* out = m_inline;
    if (m_length > INLINE_SIZE)
    {
        m_heap.resize(m_length);
        out = m_heap.data();
    }
    const bool bigEndian = (ENC_UTF16_BE == encoding) || (ENC_UTF32_BE == encoding);
    const uint64_t low = bigEndian ? width - 1 : 0;
    const unsigned char* unit = static_cast<const unsigned char*>(text);
    for (uint64_t i = 0; i < m_length; ++i, unit += width)
    {
        unsigned char high = 0;
        for (uint64_t b = 0; b < width; ++b)
        {
            // Gathers every byte except the low-order one; any bit left set means a character
            // above U+00FF.
            high |= (b == low) ? 0 : unit[b];
        }
        if (0 != high)
        {
            m_isNarrow = false;
            return;
        }
        out[i] = static_cast<char>(unit[low]);
    }
    m_text = out;
}

} // namespace Support
} // namespace Orvel
