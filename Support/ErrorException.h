#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Support/DiagState.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

class IMessageSource;

// Component ids: the message file in which an exception's key is looked up.
// A data store registers its own file under an id of its choosing.
constexpr int32_t COMPONENT_ID_NONE = 0; // the exception already holds finished text
constexpr int32_t COMPONENT_ID_ODBC = 1;
constexpr int32_t COMPONENT_ID_DSI = 2;
constexpr int32_t COMPONENT_ID_SUPPORT = 3;
constexpr int32_t COMPONENT_ID_SQLENGINE = 4;

// Selects the data-store forms of InvalidArgumentException and
// InvalidOperationException: HY000 and the data-store component, whatever the
// state of the error record.
struct DataStoreErrorForm
{};

// Row or column number of an exception that concerns none.
constexpr int64_t UNKNOWN_ROW_NUMBER = -1;
constexpr int32_t UNKNOWN_COLUMN_NUMBER = -1;

// Every failure inside the system travels as an ErrorException or a subclass.
// It never carries finished text when raised: it carries a diagnostic state
// (or a data store's own SQLSTATE), the component whose message file holds
// the text, a message key with its parameters, and the row and column the
// error concerns. The layer that reports it resolves the text through a
// message source (GetMessageText); from then on the exception holds the text
// where the key was.
//
// Thrown by value, caught by reference; used by one thread at a time.
class ErrorException
{
public:
    // Finished text: HY000, component none, native error -1, already formatted.
    explicit ErrorException(const orvel_wstring& finishedText);

    ErrorException(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey,
                   int64_t rowNumber = UNKNOWN_ROW_NUMBER, int32_t columnNumber = UNKNOWN_COLUMN_NUMBER);

    ErrorException(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey,
                   const std::vector<orvel_wstring>& messageParameters,
                   int64_t rowNumber = UNKNOWN_ROW_NUMBER, int32_t columnNumber = UNKNOWN_COLUMN_NUMBER);

    // A data store's own SQLSTATE (up to five characters; more are cut): the
    // DiagState is HY000 and the custom state is reported instead.
    ErrorException(const std::string& customState, int32_t componentId, const orvel_wstring& messageKey,
                   int64_t rowNumber = UNKNOWN_ROW_NUMBER, int32_t columnNumber = UNKNOWN_COLUMN_NUMBER);

    ErrorException(const std::string& customState, int32_t componentId, const orvel_wstring& messageKey,
                   const std::vector<orvel_wstring>& messageParameters,
                   int64_t rowNumber = UNKNOWN_ROW_NUMBER, int32_t columnNumber = UNKNOWN_COLUMN_NUMBER);

    ErrorException(const ErrorException&) = default;
    ErrorException(ErrorException&&) = default;
    ErrorException& operator=(const ErrorException&) = default;
    ErrorException& operator=(ErrorException&&) = default;

    virtual ~ErrorException();

    // The key, or the formatted text once the message is formatted.
    orvel_wstring GetMessageKey() const { return m_messageKey; }

    // The message text in the locale; the first call formats the message
    // through the source, later calls return the same text whatever source
    // and locale they pass. A NULL result means the source found no text.
    orvel_wstring GetMessageText(IMessageSource* messageSource, const std::string& locale);
    orvel_wstring GetMessageText(SharedPtr<IMessageSource> messageSource, const std::string& locale);

    // Resolves the key through the source: the key becomes the message text
    // (possibly NULL) and the native error code the message's own. Without a
    // source the native error code becomes -1 and the exception stays
    // unformatted, keeping its key. A formatted exception is left as it is.
    void FormatMessage(IMessageSource* messageSource, const std::string& locale);

    // A text for logs that needs no message source: the formatted text, or a
    // description of every field when not formatted.
    orvel_wstring GetUnformattedText() const;

    DiagState GetDiagState() const noexcept { return m_diagState; }
    // The custom SQLSTATE up to its first NUL; empty when none.
    std::string GetCustomState() const;
    bool HasCustomState() const noexcept { return '\0' != m_customState[0]; }
    int32_t GetComponentId() const noexcept { return m_componentId; }
    int32_t GetNativeErrorCode() const noexcept { return m_nativeErrorCode; }
    // A native error code of the failure's own (a data store's error code),
    // kept in place of the message's when the message is formatted.
    void SetNativeErrorCode(int32_t nativeErrorCode) noexcept
    {
        m_nativeErrorCode = nativeErrorCode;
        m_hasOwnNativeErrorCode = true;
    }
    bool HasOwnNativeErrorCode() const noexcept { return m_hasOwnNativeErrorCode; }
    int64_t GetRowNumber() const noexcept { return m_rowNumber; }
    int32_t GetColumnNumber() const noexcept { return m_columnNumber; }
    // A row's conversion outcome learns its row and column where it is caught.
    void SetRowNumber(int64_t rowNumber) noexcept { m_rowNumber = rowNumber; }
    void SetColumnNumber(int32_t columnNumber) noexcept { m_columnNumber = columnNumber; }
    const std::vector<orvel_wstring>& GetMessageParameters() const noexcept { return m_messageParameters; }
    bool HasParameters() const noexcept { return m_hasParameters; }
    bool IsMessageFormatted() const noexcept { return m_isMessageFormatted; }

    // The text an exception without a message source resolves to.
    static const char16_t* const NO_MESSAGE_SOURCE_TEXT;

private:
    DiagState m_diagState;
    char m_customState[8]; // five characters, NUL-padded; all zero: none
    int32_t m_componentId;
    int32_t m_nativeErrorCode;
    orvel_wstring m_messageKey;
    std::vector<orvel_wstring> m_messageParameters;
    int64_t m_rowNumber;
    int32_t m_columnNumber;
    bool m_hasParameters;
    bool m_isMessageFormatted;
    bool m_hasOwnNativeErrorCode = false;
};

// The parameters of an "InvalidArgument" or "InvalidOperation" error: the
// method, the source unit and the line. Made as ASCII, so they stay readable
// whatever the ANSI encoding.
std::vector<orvel_wstring> MakeSourcePositionParameters(const char* method, const char* sourceUnit,
                                                        int32_t line);

} // namespace Support
} // namespace Orvel
