#pragma once

#include <cstdint>

#include <unicode/ucnv.h>

#include "Support/CriticalSection.h"
#include "Support/EncodingType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

class IStringConverter;

// Text to and from the ODBC Driver Manager's wide-character buffers, in the
// driver-manager encoding. Lengths are code units or bytes of that encoding
// as each operation says; -3 (NUL_TERMINATED) means NUL-terminated where an
// operation accepts it. Failures are ErrorException (support component).
class IDriverManagerStringConverter
{
public:
    virtual ~IDriverManagerStringConverter() = default;

    // The text into an application buffer of targetLength bytes or code
    // units, NUL-terminated, never cut inside a character. The result is the
    // length written without the terminator, in bytes when lengthInBytes, else
    // in code units. The full length is GetLength's.
    virtual int32_t ToBuffer(const orvel_wstring& source, void* target, int32_t targetLength,
                             bool lengthInBytes, bool& truncated) = 0;

    // The length of the whole text in the driver-manager encoding (0 for NULL).
    virtual int32_t GetLength(const orvel_wstring& source, bool inBytes) = 0;

    // Driver-manager text to an orvel_wstring; a null data pointer gives NULL.
    virtual void ToWString(const void* data, int32_t length, bool lengthInBytes, orvel_wstring& out) = 0;

    // Application ANSI text to an orvel_wstring; a null data pointer gives NULL.
    virtual void AnsiToWString(const char* data, int32_t byteLength, bool ignored, orvel_wstring& out) = 0;

    // The buffer size that length characters of narrow text can need in the
    // driver-manager encoding, in bytes or code units, with room for a NUL
    // when withNul.
    virtual int32_t GetRequiredLength(const char* data, int32_t length, bool inBytes, bool withNul) = 0;
};

// The driver-manager converter: made once for the driver-manager encoding in
// force when it is made (a later change of that encoding does not reach it).
// ToBuffer and GetLength share one ICU converter under the object's lock and
// reset it for every value; the other operations go through the string
// converter or only compute sizes.
class DriverManagerStringConverter : public IDriverManagerStringConverter
{
public:
    // Opens the converter at once: "ICUCreateUConverterErr" (parameter: the
    // ICU name) when that fails. The string converter is not owned and must
    // outlive this object.
    DriverManagerStringConverter(EncodingType encoding, IStringConverter& stringConverter);
    ~DriverManagerStringConverter() override;

    DriverManagerStringConverter(const DriverManagerStringConverter&) = delete;
    DriverManagerStringConverter& operator=(const DriverManagerStringConverter&) = delete;

    // A target length of -3 is refused (HY090): an application's output
    // buffer is never measured by what it held before.
    int32_t ToBuffer(const orvel_wstring& source, void* target, int32_t targetLength, bool lengthInBytes,
                     bool& truncated) override;
    int32_t GetLength(const orvel_wstring& source, bool inBytes) override;
    void ToWString(const void* data, int32_t length, bool lengthInBytes, orvel_wstring& out) override;
    void AnsiToWString(const char* data, int32_t byteLength, bool ignored, orvel_wstring& out) override;
    int32_t GetRequiredLength(const char* data, int32_t length, bool inBytes, bool withNul) override;

    EncodingType GetEncoding() const noexcept { return m_encoding; }

private:
    const EncodingType m_encoding;
    const uint8_t m_codeUnitWidth;
    const uint8_t m_maxCodeUnitsPerChar;
    const uint8_t m_maxBytesPerChar;
    IStringConverter& m_stringConverter;
    UConverter* m_converter; // guarded by m_lock
    CriticalSection m_lock;
};

} // namespace Support
} // namespace Orvel
