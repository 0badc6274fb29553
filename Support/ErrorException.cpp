/*
 * Carries an error as a message key with its parameters and turns it into text only when somebody
 * asks for it. FormatMessage has a message source look the key up and then stores the text in the
 * same member, m_messageKey, with m_isMessageFormatted telling which of the two it holds.
 * GetMessageText formats on demand, while GetUnformattedText needs no source and describes the
 * error from its raw fields. Formatting happens once, so the locale of the first successful call
 * decides the text for good.
 */
#include "Support/ErrorException.h"

#include <cstring>

#include "Support/IMessageSource.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace Support {

// Handed out in place of a message when there is no source. It is never stored in the object, so
// the key survives.
const char16_t* const ErrorException::NO_MESSAGE_SOURCE_TEXT =
    u"Cannot create a message with a NULL message source";

namespace {

// Takes at most five characters and zeroes the rest of the eight bytes, so the result is always
// terminated: "HY0001" is kept as "HY000".
void CopyCustomState(const std::string& customState, char (&target)[8])
{
    std::memset(target, 0, sizeof(target));
    const size_t length = (customState.size() < 5) ? customState.size() : 5;
    std::memcpy(target, customState.data(), length);
}

orvel_wstring Decimal(int64_t value)
{
    return orvel_wstring::FromAscii(std::to_string(value));
}

orvel_wstring DecimalOrUnknown(int64_t value)
{
    return (-1 == value) ? orvel_wstring(u"UNKNOWN") : Decimal(value);
}

} // namespace

// The text goes where a key would be, but the flag is already true, so it is never looked up. The
// native code is -1 from the start, not 0 as with an unresolved key.
ErrorException::ErrorException(const orvel_wstring& finishedText)
    : m_diagState(DIAG_HY000), m_customState(), m_componentId(COMPONENT_ID_NONE), m_nativeErrorCode(-1),
      m_messageKey(finishedText), m_rowNumber(UNKNOWN_ROW_NUMBER), m_columnNumber(UNKNOWN_COLUMN_NUMBER),
      m_hasParameters(false), m_isMessageFormatted(true)
{}

ErrorException::ErrorException(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey,
                               int64_t rowNumber, int32_t columnNumber)
    : m_diagState(diagState), m_customState(), m_componentId(componentId), m_nativeErrorCode(0),
      m_messageKey(messageKey), m_rowNumber(rowNumber), m_columnNumber(columnNumber), m_hasParameters(false),
      m_isMessageFormatted(false)
{}

// m_hasParameters is true even for an empty vector, so the LoadMessage overload with parameters is
// used whatever the vector's size.
ErrorException::ErrorException(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey,
                               const std::vector<orvel_wstring>& messageParameters, int64_t rowNumber,
                               int32_t columnNumber)
    : m_diagState(diagState), m_customState(), m_componentId(componentId), m_nativeErrorCode(0),
      m_messageKey(messageKey), m_messageParameters(messageParameters), m_rowNumber(rowNumber),
      m_columnNumber(columnNumber), m_hasParameters(true), m_isMessageFormatted(false)
{}

// DIAG_HY000 only fills the standard state. The custom state is copied in after the delegated
// constructor has cleared its array.
ErrorException::ErrorException(const std::string& customState, int32_t componentId,
                               const orvel_wstring& messageKey, int64_t rowNumber, int32_t columnNumber)
    : ErrorException(DIAG_HY000, componentId, messageKey, rowNumber, columnNumber)
{
    CopyCustomState(customState, m_customState);
}

ErrorException::ErrorException(const std::string& customState, int32_t componentId,
                               const orvel_wstring& messageKey,
                               const std::vector<orvel_wstring>& messageParameters, int64_t rowNumber,
                               int32_t columnNumber)
    : ErrorException(DIAG_HY000, componentId, messageKey, messageParameters, rowNumber, columnNumber)
{
    CopyCustomState(customState, m_customState);
}

ErrorException::~ErrorException() {}

std::string ErrorException::GetCustomState() const
{
    // strnlen keeps the read inside the array, whatever it holds.
    return std::string(m_customState, strnlen(m_customState, sizeof(m_customState)));
}

orvel_wstring ErrorException::GetMessageText(IMessageSource* messageSource, const std::string& locale)
{
    if (!m_isMessageFormatted)
    {
        // Called even without a source, because it then sets the native code to -1. The key is
        // kept, and a later call with a source can still give the real message.
        FormatMessage(messageSource, locale);
        if (nullptr == messageSource)
        {
            return orvel_wstring(NO_MESSAGE_SOURCE_TEXT);
        }
    }
    return m_messageKey;
}

// The raw pointer is used only during the call and is not kept in the exception.
orvel_wstring ErrorException::GetMessageText(SharedPtr<IMessageSource> messageSource,
                                             const std::string& locale)
{
    return GetMessageText(messageSource.Get(), locale);
}

void ErrorException::FormatMessage(IMessageSource* messageSource, const std::string& locale)
{
    if (m_isMessageFormatted)
    {
        // The key is gone: looking the text up as a key would lose it.
        return;
    }
    if (nullptr == messageSource)
    {
        // The key stays, so that a later call with a source can still resolve it.
        if (!m_hasOwnNativeErrorCode)
        {
            m_nativeErrorCode = -1;
        }
        return;
    }

    // The results go into locals first: if LoadMessage throws, the key and the flag are unchanged
    // and the lookup can be repeated.
    orvel_wstring message;
    int32_t nativeErrorCode = -1;
    if (m_hasParameters)
    {
        messageSource->LoadMessage(locale, m_messageKey, m_componentId, m_messageParameters, message,
                                   nativeErrorCode);
    }
    else
    {
        messageSource->LoadMessage(locale, m_messageKey, m_componentId, message, nativeErrorCode);
    }
    // A native code of the exception's own takes precedence over the one that came with the
    // message.
    if (!m_hasOwnNativeErrorCode)
    {
        m_nativeErrorCode = nativeErrorCode;
    }
    // From here on the key is lost, so the flag has to change together with it.
    m_messageKey = std::move(message);
    m_isMessageFormatted = true;
}

// Works on a const object and without a message source, so it can describe an error whose text
// cannot be loaded. Once the message is formatted, it returns just that text.
orvel_wstring ErrorException::GetUnformattedText() const
{
    if (m_isMessageFormatted)
    {
        return m_messageKey;
    }

    orvel_wstring text(u"Unformatted ErrorException: {MessageKey=");
    text += QuoteText(m_messageKey);
    text += u" ComponentID=";
    text += Decimal(m_componentId);
    text += u"' RowNumber=";
    text += DecimalOrUnknown(m_rowNumber);
    text += u" ColumnNumber=";
    text += DecimalOrUnknown(m_columnNumber);
    // Only one state is printed: with a custom state, the standard one is merely the constructor's
    // DIAG_HY000.
    if (HasCustomState())
    {
        text += u" CustomState=";
        text += QuoteText(orvel_wstring::FromAscii(GetCustomState()));
    }
    else
    {
        text += u" DiagState=";
        text += Decimal(m_diagState);
    }
    if (m_hasParameters)
    {
        std::vector<orvel_wstring> quoted;
        quoted.reserve(m_messageParameters.size());
        for (const orvel_wstring& parameter : m_messageParameters)
        {
            // Parameters are quoted one by one before joining, so that a comma inside one can be
            // told from the separator.
            quoted.push_back(QuoteText(parameter));
        }
        text += u" MessageParameters=[";
        text += JoinStrings(quoted, orvel_wstring(u", "));
        text += u"]";
    }
    text += u"}";
    return text;
}

// The order is fixed as method, source unit, line, and callers pass the result on as message
// parameters. The line is turned into text because parameters are strings.
std::vector<orvel_wstring> MakeSourcePositionParameters(const char* method, const char* sourceUnit,
                                                        int32_t line)
{
    std::vector<orvel_wstring> parameters;
    parameters.reserve(3);
    parameters.push_back(orvel_wstring::FromAscii(method));
    parameters.push_back(orvel_wstring::FromAscii(sourceUnit));
    parameters.push_back(orvel_wstring::FromAscii(std::to_string(line)));
    return parameters;
}

} // namespace Support
} // namespace Orvel
