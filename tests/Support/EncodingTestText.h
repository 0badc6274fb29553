#pragma once

// Reference conversions for the converter tests: one-shot ICU conversions
// that the streaming and truncating code must agree with.

#include <string>

#include <unicode/ucnv.h>

#include "Support/EncodingRegistry.h"

namespace Orvel
{
namespace Support
{
namespace Testing
{

// The text in the encoding, as ICU converts a whole string (flushed).
inline std::string Encode(const std::u16string& text, const char* icuName)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(icuName, &status);
    status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_fromUChars(converter, nullptr, 0, text.data(), static_cast<int32_t>(text.size()), &status);
    std::string bytes(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter, bytes.data(), length, text.data(), static_cast<int32_t>(text.size()), &status);
    ucnv_close(converter);
    return bytes;
}

// The bytes decoded from the encoding; substitution characters where they are malformed.
inline std::u16string Decode(const std::string& bytes, const char* icuName)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(icuName, &status);
    status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter, nullptr, 0, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    std::u16string text(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter, text.data(), length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(converter);
    return text;
}

// True when the bytes decode without a malformed or truncated sequence.
inline bool DecodesCleanly(const std::string& bytes, const char* icuName)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(icuName, &status);
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter, nullptr, 0, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(converter);
    return U_SUCCESS(status) || (U_BUFFER_OVERFLOW_ERROR == status);
}

inline std::string Encode(const std::u16string& text, EncodingType encoding)
{
    return Encode(text, EncodingRegistry::GetIcuName(encoding));
}

inline std::u16string Decode(const std::string& bytes, EncodingType encoding)
{
    return Decode(bytes, EncodingRegistry::GetIcuName(encoding));
}

inline bool DecodesCleanly(const std::string& bytes, EncodingType encoding)
{
    return DecodesCleanly(bytes, EncodingRegistry::GetIcuName(encoding));
}

} // namespace Testing
} // namespace Support
} // namespace Orvel
