#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <sql.h>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class DriverManagerStringConverter;
} // namespace Support

namespace ODBC {

class HandleDiagnostics;

// Text of the ANSI entry points: the handle objects take and give text only
// in the driver manager's wide encoding, so the ANSI forms convert around
// each wide operation through scratch buffers in that encoding.
//
// Lengths keep each function's ODBC width at the boundary; everything in
// between is 64-bit. A length handed to a wide operation never exceeds what
// its type carries (maxLength). Truncated ANSI text keeps whole characters
// of the ANSI encoding, and the length an application is told is the text's
// length in the ANSI encoding.
class AnsiText
{
public:
    // W: bytes per code unit of the driver manager's encoding; U: most code
    // units one character takes there.
    static int32_t GetWideUnitWidth();
    static int32_t GetMaxUnitsPerCharacter();
    // The platform's converter to and from the driver manager's encoding.
    static Support::DriverManagerStringConverter& GetConverter();

    // The longest prefix of ansi (the text's ANSI form) of at most room
    // bytes that ends on a character boundary.
    static size_t FitWholeCharacters(const Support::orvel_wstring& text, const std::string& ansi, size_t room);

    // Writes the ANSI form of text into buffer (bufferLength bytes, a NUL
    // included), cut to whole characters when it does not fit. Answers the
    // full ANSI length; truncated tells whether it was cut. A null buffer or
    // a length below 1 receives nothing (and 0 counts as truncated).
    static int64_t WideStringToAnsiBuffer(const Support::orvel_wstring& text, char* buffer, int64_t bufferLength,
                                          bool& truncated);

    // Copies wide text of length code units (SQL_NTS: up to its NUL unit) into
    // storage owned by the caller; answers the units copied. A negative length
    // other than SQL_NTS copies nothing and answers -1.
    static int64_t CopyWideStringToBuffer(const SQLWCHAR* text, int64_t length, std::vector<uint8_t>& storage);

    // Converts ANSI text (length bytes, or SQL_NTS) into scratch in the driver
    // manager's encoding, NUL-terminated; answers its length in the wide
    // operation's unit (lengthsInBytes). A negative length other than SQL_NTS
    // is HY090; a text longer than maxLength is "InputStringToUnicodeConvErr".
    static int64_t AnsiToWideString(const char* text, int64_t length, bool lengthsInBytes, int64_t maxLength,
                                    std::vector<uint64_t>& scratch);

    // Posts 01004 "StrRightTruncWarn" without clearing the diagnostics.
    static void PostTruncation(HandleDiagnostics& diagnostics);
};

// An ANSI input text converted for a wide operation. A null text passes as
// null with the application's length. Otherwise SQL_NTS is measured up to the
// zero byte, any other negative length is refused (HY090), and a text whose
// converted length does not fit the operation's length type fails with
// "InputStringToUnicodeConvErr".
class AnsiInputText
{
public:
    AnsiInputText(const char* text, int64_t length, bool lengthsInBytes, int64_t maxLength);

    ~AnsiInputText();

    AnsiInputText(const AnsiInputText&) = delete;
    AnsiInputText& operator=(const AnsiInputText&) = delete;

    // Lets the operation free the converted text once it holds its own copy
    // (ReleaseCopied), for as long as this object lives on this thread.
    void AllowRelease();
    // Frees the converted text when text is the one an AllowRelease on this
    // thread lent; it must not be read after.
    static void ReleaseCopied(const SQLWCHAR* text);
    // When text is the one an AllowRelease on this thread lent and it was
    // decoded straight into wide text: moves that text into out (no copy);
    // text must not be read after. False otherwise, out untouched.
    static bool TakeConverted(const SQLWCHAR* text, Support::orvel_wstring& out);

    SQLWCHAR* Get() { return m_units; }
    // Code units or bytes as the operation counts; never SQL_NTS for a text.
    int64_t GetLength() const { return m_length; }

private:
    // The converted text: decoded into m_converted when it is its own wide
    // form (NUL-terminated beyond its length), else into m_scratch.
    std::vector<uint64_t> m_scratch;
    Support::orvel_wstring m_converted;
    int64_t m_length;
    SQLWCHAR* m_units;
};

// An ANSI output text: the wide operation writes into a scratch buffer, and
// Finish copies the result into the application's buffer.
//
// The scratch is sized from the application's buffer. A repeatable operation
// (a read without side effects) whose text the scratch could not hold whole is
// made once more with a scratch of the length it reported, so that the text
// and its ANSI length are exact; an operation that must not run twice gets the
// largest scratch its length type allows.
class AnsiOutputText
{
public:
    // buffer, bufferLength: the application's, in bytes of the ANSI encoding.
    // lengthsInBytes: the wide operation's unit. lengthWanted: the application
    // asked for the length.
    AnsiOutputText(char* buffer, int64_t bufferLength, bool lengthsInBytes, int64_t maxLength, bool repeatable,
                   bool lengthWanted);

    AnsiOutputText(const AnsiOutputText&) = delete;
    AnsiOutputText& operator=(const AnsiOutputText&) = delete;

    void* GetScratch() { return m_scratchPointer; }
    // In the operation's unit.
    int64_t GetScratchLength() const { return m_scratchLength; }

    // After a call that answered result and reported wideLength (its unit;
    // -1: none): true when the call is to be made again with the scratch now
    // grown to hold the whole text.
    bool PrepareRetry(SQLRETURN result, int64_t wideLength);

    // Copies the text into the application's buffer. ansiLength: the length
    // to report (-1: none known); answers whether the text was cut.
    bool Finish(int64_t wideLength, int64_t& ansiLength);

private:
    int64_t ToUnits(int64_t wideLength) const;
    void Allocate(int64_t units);

    char* m_buffer;
    int64_t m_bufferLength;
    bool m_lengthsInBytes;
    int64_t m_maxUnits;
    bool m_repeatable;
    bool m_hasRetried;
    int32_t m_width;
    std::vector<uint64_t> m_scratch;
    void* m_scratchPointer;
    int64_t m_scratchLength;
    int64_t m_scratchUnits;
};

// Runs call(scratch, scratchLength, &wideLength) with an ANSI output text and
// hands the application its text and length. The results that carry text
// (0, 1, and 99 where needDataCarriesText) are converted; a cut text posts
// 01004 to warnings (when given) and turns 0 into 1; truncated reports it too.
template <typename Length, typename Call>
SQLRETURN CallWithAnsiOutput(AnsiOutputText& text, Length* lengthPtr, HandleDiagnostics* warnings,
                             bool needDataCarriesText, bool* truncated, Call&& call)
{
    const Length unset = std::numeric_limits<Length>::min();
    for (;;)
    {
        Length wideLength = unset;
        SQLRETURN result = call(text.GetScratch(), static_cast<Length>(text.GetScratchLength()), &wideLength);
        const int64_t reported = (unset == wideLength) ? -1 : wideLength;
        const bool carriesText = (SQL_SUCCESS == result) || (SQL_SUCCESS_WITH_INFO == result) ||
                                 (needDataCarriesText && (SQL_NEED_DATA == result));
        if (!carriesText)
        {
            return result;
        }
        if (text.PrepareRetry(result, reported))
        {
            continue;
        }
        int64_t ansiLength = -1;
        const bool isCut = text.Finish(reported, ansiLength);
        if ((nullptr != lengthPtr) && (0 <= ansiLength))
        {
            *lengthPtr = static_cast<Length>(std::min<int64_t>(ansiLength, std::numeric_limits<Length>::max()));
        }
        if (nullptr != truncated)
        {
            *truncated = isCut;
        }
        if (isCut)
        {
            if (nullptr != warnings)
            {
                AnsiText::PostTruncation(*warnings);
            }
            if (SQL_SUCCESS == result)
            {
                result = SQL_SUCCESS_WITH_INFO;
            }
        }
        return result;
    }
}

} // namespace ODBC
} // namespace Orvel
