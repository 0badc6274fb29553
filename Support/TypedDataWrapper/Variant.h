#pragma once

#include <cstdint>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// A setting value held as text, with the kind of value it was made from:
// connection-string and data-source settings, catalog-function arguments,
// data-engine settings. Numbers are held as their decimal text; the type only
// records what the value came from. Users read m_text and m_variantType
// directly.
class Variant
{
public:
    static constexpr int32_t TYPE_WSTRING = 0;
    static constexpr int32_t TYPE_STRING = 1;
    static constexpr int32_t TYPE_UINT16 = 2;
    static constexpr int32_t TYPE_UINT32 = 3; // a registry number, as unsigned decimal text
    static constexpr int32_t TYPE_UINT64 = 4; // a registry number, as unsigned decimal text
    static constexpr int32_t TYPE_INT16 = 5;
    static constexpr int32_t TYPE_NULL = 8;

    // The null variant: NULL text.
    Variant() noexcept : m_variantType(TYPE_NULL) {}
    Variant(const orvel_wstring& text) : m_text(text), m_variantType(TYPE_WSTRING) {}
    Variant(orvel_wstring&& text) noexcept : m_text(std::move(text)), m_variantType(TYPE_WSTRING) {}
    // NUL-terminated UTF-16 text; a null pointer gives NULL text.
    Variant(const char16_t* text) : m_text(text), m_variantType(TYPE_WSTRING) {}
    // Bytes in the ANSI encoding (NUL-terminated or as a std::string); a
    // null pointer gives NULL text.
    Variant(const std::string& text) : m_text(text), m_variantType(TYPE_STRING) {}
    Variant(const char* text) : m_text(text), m_variantType(TYPE_STRING) {}
    explicit Variant(uint16_t value);
    explicit Variant(int16_t value);

    Variant(const Variant&) = default;
    Variant(Variant&&) noexcept = default;
    Variant& operator=(const Variant&) = default;
    Variant& operator=(Variant&&) noexcept = default;

    // The truth value. Text: false for NULL or empty text, "false" or "no" in
    // any ASCII letter case, or exactly one of "0", "F", "N", "f", "n"; true
    // otherwise. Null: false. Numbers: false when the text is empty or starts
    // with "0", true otherwise.
    bool GetBoolValue() const;

    orvel_wstring m_text;
    int32_t m_variantType;
};

} // namespace Support
} // namespace Orvel
