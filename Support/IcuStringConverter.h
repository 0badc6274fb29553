#pragma once

#include <cstdint>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/umachine.h>

#include "Support/CriticalSection.h"
#include "Support/EncodingType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Moves text between orvel_wstring and encoded byte buffers in any
// EncodingType. Lengths of encoded buffers are bytes; -3 (NUL_TERMINATED) as
// a length means NUL-terminated. Failures are ErrorException (HY000, support
// component).
class IStringConverter
{
public:
    virtual ~IStringConverter() = default;

    // Encoded bytes to text. A null data pointer makes out NULL; a failed
    // conversion leaves out as it was.
    virtual void ToWString(const void* data, int32_t byteLength, EncodingType encoding,
                           orvel_wstring& out) = 0;

    // Bytes the UTF-16 text needs in the encoding, without terminator.
    virtual int32_t GetByteLength(const UChar* buffer, int32_t codeUnits, EncodingType encoding) = 0;
    virtual int32_t GetByteLength(const orvel_wstring& text, EncodingType encoding) = 0;

    // UTF-16 text into a caller's buffer of targetBytes bytes. Only whole
    // characters are written. UTF-16LE: the result is the bytes copied and no
    // terminator is written; other encodings: the result is the full converted
    // length (more than targetBytes when truncated), and a terminator follows
    // when there is room.
    virtual int32_t ToBuffer(const UChar* buffer, int32_t codeUnits, void* target, int32_t targetBytes,
                             EncodingType encoding, bool& truncated) = 0;
    virtual int32_t ToBuffer(const orvel_wstring& text, void* target, int32_t targetBytes,
                             EncodingType encoding, bool& truncated) = 0;

    // Byte length of NUL-terminated encoded text without the terminator. Only
    // for buffers the driver filled itself.
    virtual int32_t GetNulTerminatedLength(const void* data, EncodingType encoding) = 0;

    // ASCII bytes into code units of the encoding (one unit per byte, in the
    // encoding's byte order), plus a zero unit when addNul. False, nothing
    // written, when targetBytes is too small.
    virtual bool WidenAscii(const char* source, int32_t sourceLength, void* target, int32_t targetBytes,
                            EncodingType encoding, bool addNul) = 0;

    // Code units back to single bytes (the low-order byte of each unit) and a
    // terminator. False when the target is too small (nothing written) or when
    // a unit held a character above U+00FF (its low byte is still written).
    virtual bool NarrowToAscii(const void* source, int32_t sourceBytes, EncodingType encoding, char* target,
                               int32_t targetLength) = 0;
};

// The platform string converter. ICU converters are costly to open, so each
// encoding has a pool of idle converters; a conversion borrows one for its
// duration, so threads convert in parallel and a UConverter is never used by
// two threads at once. Pools only grow; every pooled converter is closed with
// the object. UTF-16LE, the system's own form, is copied without ICU.
class IcuStringConverter : public IStringConverter
{
public:
    IcuStringConverter();
    ~IcuStringConverter() override;

    IcuStringConverter(const IcuStringConverter&) = delete;
    IcuStringConverter& operator=(const IcuStringConverter&) = delete;

    void ToWString(const void* data, int32_t byteLength, EncodingType encoding, orvel_wstring& out) override;
    int32_t GetByteLength(const UChar* buffer, int32_t codeUnits, EncodingType encoding) override;
    int32_t GetByteLength(const orvel_wstring& text, EncodingType encoding) override;
    int32_t ToBuffer(const UChar* buffer, int32_t codeUnits, void* target, int32_t targetBytes,
                     EncodingType encoding, bool& truncated) override;
    int32_t ToBuffer(const orvel_wstring& text, void* target, int32_t targetBytes, EncodingType encoding,
                     bool& truncated) override;
    int32_t GetNulTerminatedLength(const void* data, EncodingType encoding) override;
    bool WidenAscii(const char* source, int32_t sourceLength, void* target, int32_t targetBytes,
                    EncodingType encoding, bool addNul) override;
    bool NarrowToAscii(const void* source, int32_t sourceBytes, EncodingType encoding, char* target,
                       int32_t targetLength) override;

    // The measuring rule of GetNulTerminatedLength, which needs no converter:
    // UTF-16 and UTF-32 text ends at the first zero code unit aligned to the
    // unit width, every other encoding at the first zero byte. 0 for null data.
    static int32_t MeasureNulTerminated(const void* data, EncodingType encoding);

    // Opens an ICU converter on the encoding's ICU name. Throws
    // "ICUCreateUConverterErr" (parameter: the name) when ICU gives none, and
    // "EncodingNotRecog" for an id outside 0 to 116.
    static UConverter* OpenConverter(EncodingType encoding);

    // A converter borrowed from a pool for the life of the lease, reset before
    // it goes back (also when an exception passes), so no conversion state
    // reaches the next user.
    class ConverterLease
    {
    public:
        ConverterLease(IcuStringConverter& owner, EncodingType encoding);
        ~ConverterLease();

        ConverterLease(const ConverterLease&) = delete;
        ConverterLease& operator=(const ConverterLease&) = delete;

        UConverter* Get() const noexcept { return m_converter; }

    private:
        IcuStringConverter& m_owner;
        EncodingType m_encoding;
        UConverter* m_converter;
    };

    // Converts the text (with flush, after a reset) into target[0, limit).
    // When it does not fit, writes the longest prefix of whole characters
    // (never part of a UTF-8 sequence, a surrogate pair or a double-byte
    // character; for stateful encodings followed by the sequence that returns
    // to the initial state) and sets truncated. Returns the bytes written; no
    // terminator. The converter is left reset.
    static int32_t WriteWholeCharacters(UConverter* converter, const UChar* source, int32_t codeUnits,
                                        char* target, int32_t limit, bool& truncated);

    // Idle converters in the pool of an encoding (0 for an id outside 0 to 116).
    size_t GetIdleConverterCount(EncodingType encoding);

private:
    struct ConverterPool
    {
        CriticalSection m_lock;
        std::vector<UConverter*> m_idle;
    };

    UConverter* Borrow(EncodingType encoding);
    void GiveBack(EncodingType encoding, UConverter* converter) noexcept;

    ConverterPool m_pools[ENCODING_TYPE_COUNT];
};

} // namespace Support
} // namespace Orvel
