#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

namespace Orvel {
namespace Support {

// Wide character text made narrow for the text parsers: each code unit keeps
// its low-order byte (the last byte of a unit for the big-endian encodings).
// Text in a one-byte encoding (UTF-8 included) is used in place, byte for
// byte; a trailing partial unit is ignored. Narrowing fails when a unit holds
// a character above U+00FF: no parser could read it. Short texts stay on the
// stack, so a fetch does not allocate per value.
class NarrowCharacterText
{
public:
    NarrowCharacterText(const void* text, uint64_t byteLength, EncodingType encoding);

    NarrowCharacterText(const NarrowCharacterText&) = delete;
    NarrowCharacterText& operator=(const NarrowCharacterText&) = delete;

    bool IsNarrow() const noexcept { return m_isNarrow; }
    // Valid only when IsNarrow; not terminated.
    const char* GetText() const noexcept { return m_text; }
    uint64_t GetLength() const noexcept { return m_length; }

private:
    static constexpr uint64_t INLINE_SIZE = 128;

    const char* m_text;
    uint64_t m_length;
    bool m_isNarrow;
    char m_inline[INLINE_SIZE];
    std::vector<char> m_heap;
};

// Runs routine(narrowText, length) on the wide text made narrow; false, after
// posting "InvalidCharValForCast", when it holds a character above U+00FF.
template <typename ROUTINE>
bool RunOnNarrowText(const void* text, uint64_t byteLength, EncodingType encoding,
                     IConversionListener& listener, ROUTINE routine)
{
    const NarrowCharacterText narrow(text, byteLength, encoding);
    if (!narrow.IsNarrow())
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return false;
    }
    routine(narrow.GetText(), narrow.GetLength());
    return true;
}

// An application record of type T converted in place: loaded from the
// target's bytes (a scratch when there is no buffer), filled through typed
// pointers, and copied back with Store. The application's buffer need not be
// aligned for T, so it is only ever touched with memcpy; fields a conversion
// leaves alone keep their bytes.
template <typename T> class ApplicationRecord
{
public:
    explicit ApplicationRecord(void* target) : m_target(target)
    {
        std::memset(static_cast<void*>(&m_value), 0, sizeof(T));
        if (nullptr != target)
        {
            std::memcpy(static_cast<void*>(&m_value), target, sizeof(T));
        }
    }

    ApplicationRecord(const ApplicationRecord&) = delete;
    ApplicationRecord& operator=(const ApplicationRecord&) = delete;

    T* Get() noexcept { return &m_value; }

    void Store() const noexcept
    {
        if (nullptr != m_target)
        {
            std::memcpy(m_target, static_cast<const void*>(&m_value), sizeof(T));
        }
    }

private:
    void* m_target;
    T m_value;
};

} // namespace Support
} // namespace Orvel
