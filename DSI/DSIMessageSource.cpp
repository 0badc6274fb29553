/*
 * Turns a message key and a component id into finished text, filling numbered placeholders with
 * the caller's values. The four LoadMessage overloads that hand back text go through LookUp, which
 * asks the message manager first and then substitutes or appends the parameters according to the
 * native error code. Substitution is static and keeps no state in the object:
 * GetParameterizedMessage walks the text and GetParameterIndex finds and parses the next
 * placeholder. A failed lookup is logged and rethrown, while a failed substitution falls back to
 * the unsubstituted message. Logging can re-enter these same methods, so a per-thread flag stops a
 * failure inside logging from being logged in turn.
 */
#include "DSI/DSIMessageSource.h"

#include <cstdint>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSILogUtilities.h"
#include "DSI/DSIMessageManager.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using Support::orvel_wstring;

namespace {

const char* const LOG_NAMESPACE = "Orvel::DSI";
const char* const LOG_CLASS = "DSIMessageSource";
const char16_t* const DELIMITER = u"%";
const char16_t* const PARAMETER_SEPARATOR = u", ";

// Set while this thread logs a failure of a lookup or of a placeholder:
// logging resolves the failure's own text through the same source, and
// what fails in there must not be logged again.
thread_local bool t_isLoggingLookupFailure = false;

// Null while there is no driver. LookUp then rethrows without logging, and GetParameterizedMessage
// skips its warnings and errors.
Support::ILogger* GetDriverLog()
{
    IDriver* driver = DSIDriverSingleton::GetDriver();
    return (nullptr == driver) ? nullptr : driver->GetDriverLog();
}

// Two parameters a and b give "a, b", one gives just "a", and an empty list gives empty text.
orvel_wstring JoinParameters(const std::vector<orvel_wstring>& parameters)
{
    orvel_wstring joined(u"");
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (0 != i)
        {
            joined += orvel_wstring(PARAMETER_SEPARATOR);
        }
        joined += parameters[i];
    }
    return joined;
}

// The message up to and including its first ")", for log lines.
std::string NameOfMessage(const orvel_wstring& message)
{
    const int32_t close = message.IndexOf(orvel_wstring(u")"));
    // The second argument of Substr is a length, hence the + 1: in "(12) Bad" the ")" is at 3, so
    // four characters, "(12)", are taken. A message without ")" has an empty name in the log
    // lines.
    return (close < 0) ? std::string() : message.Substr(0, close + 1).ToAnsiString();
}

} // namespace

DSIMessageSource::DSIMessageSource() : m_messageManager(new DSIMessageManager())
{
    m_messageManager->SetVendorName(orvel_wstring(u"Orvel"));
}

// Defined here and not in the header because unique_ptr needs the complete DSIMessageManager to
// delete it, and the header only forward-declares that class.
DSIMessageSource::~DSIMessageSource() = default;

void DSIMessageSource::SetVendorName(const orvel_wstring& vendor)
{
    m_messageManager->SetVendorName(vendor);
}

void DSIMessageSource::RegisterMessages(const std::string& fileName, int32_t componentId)
{
    m_messageManager->RegisterComponentFile(fileName, {componentId});
}

// Fetches only the native error code and drops the text. This goes straight to the manager and not
// through LookUp, so an exception leaves here without being logged by this class.
int32_t DSIMessageSource::LoadMessage(const orvel_wstring& key, int32_t componentId)
{
    orvel_wstring message;
    int32_t nativeErrorCode = -1;
    m_messageManager->LoadMessage("en-US", key, componentId, message, nativeErrorCode);
    return nativeErrorCode;
}

void DSIMessageSource::LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                                   const std::vector<orvel_wstring>& parameters, orvel_wstring& message,
                                   int32_t& nativeErrorCode)
{
    // The address is never null, so LookUp treats even an empty vector as a request for
    // substitution.
    LookUp(locale, key, componentId, &parameters, message, nativeErrorCode);
}

void DSIMessageSource::LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                                   const std::vector<orvel_wstring>& parameters, orvel_wstring& message)
{
    // The caller doesn't get the code, but LookUp still needs it to choose between substituting
    // the parameters and appending them.
    int32_t nativeErrorCode = -1;
    LookUp(locale, key, componentId, &parameters, message, nativeErrorCode);
}

void DSIMessageSource::LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                                   orvel_wstring& message, int32_t& nativeErrorCode)
{
    // Null means that no substitution is wanted: any "%1%" in the text reaches the caller as it
    // stands.
    LookUp(locale, key, componentId, nullptr, message, nativeErrorCode);
}

void DSIMessageSource::LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                                   orvel_wstring& message)
{
    int32_t nativeErrorCode = -1;
    LookUp(locale, key, componentId, nullptr, message, nativeErrorCode);
}

// The shared path of the text-returning overloads. A null parameters pointer leaves the manager's
// text untouched; otherwise a native error code of -1 marks a key without a message text, and any
// other code means that the text can take parameters. Exceptions always reach the caller, logged
// at most once on the way.
void DSIMessageSource::LookUp(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                              const std::vector<orvel_wstring>* parameters, orvel_wstring& message,
                              int32_t& nativeErrorCode)
{
    try
    {
        m_messageManager->LoadMessage(locale, key, componentId, message, nativeErrorCode);
        if ((nullptr != parameters) && (-1 != nativeErrorCode))
        {
            // Also runs for an empty vector: a "%1%" in the text is then out of range, so it is
            // kept and a warning is logged.
            message = GetParameterizedMessage(message, *parameters);
        }
        else if ((nullptr != parameters) && !parameters->empty())
        {
            // No text to put the values into: they follow the diagnostic text, so
            // that what the message was about (a file, a reason) is still shown.
            message += orvel_wstring(u": ") + JoinParameters(*parameters);
        }
    }
    catch (...)
    {
        Support::ILogger* log = GetDriverLog();
        // If the flag is set, this lookup was started by the logging of an earlier failure on the
        // same thread. Logging again could recurse without end, so the exception goes straight
        // back to that outer logging.
        if (t_isLoggingLookupFailure || (nullptr == log))
        {
            throw;
        }
        t_isLoggingLookupFailure = true;
        // No exception is passed along, so this call belongs inside the catch block, where the
        // failure is still the current one.
        DSILogUtilities::LogCurrentFailure(log, LOG_NAMESPACE, LOG_CLASS, "LoadMessage");
        // Converting the key and the parameters or writing the line can fail too. Such a failure
        // is swallowed so that it can't replace the lookup's own exception.
        try
        {
            if (nullptr != parameters)
            {
                log->LogError(
                    LOG_NAMESPACE, LOG_CLASS, "LoadMessage",
                    "Error occurred while attempting to load message with key '%s' and arguments [%s] "
                    "for locale '%s' in component %d.",
                    key.ToAnsiString().c_str(), JoinParameters(*parameters).ToAnsiString().c_str(),
                    locale.c_str(), componentId);
            }
            else
            {
                log->LogError(
                    LOG_NAMESPACE, LOG_CLASS, "LoadMessage",
                    "Error occurred while attempting to load message with key '%s' for locale '%s' in "
                    "component %d.",
                    key.ToAnsiString().c_str(), locale.c_str(), componentId);
            }
        }
        catch (...)
        {}
        t_isLoggingLookupFailure = false;
        // The inner handler has ended by now, so this rethrows the original lookup failure and not
        // one raised by logging.
        throw;
    }
}

int64_t DSIMessageSource::GetParameterIndex(const orvel_wstring& message, int32_t from, int32_t& start,
                                            int32_t& end)
{
    // The null test comes first so that a null message is reported as having no placeholder,
    // without being searched.
    start = message.IsNull() ? -1 : message.IndexOf(orvel_wstring(DELIMITER), from);
    if (start < 0)
    {
        start = -1;
        end = -1;
        return -1;
    }
    // Starts one past the opening "%", which would otherwise be found again as its own closing
    // mark.
    end = message.IndexOf(orvel_wstring(DELIMITER), start + 1);
    if (end < 0)
    {
        end = -1;
    }
    // For "Row %12%" the marks are at 4 and 7, so two characters from 5 are taken: "12", which
    // becomes index 11.
    const orvel_wstring number = (end < 0) ? orvel_wstring(u"") : message.Substr(start + 1, end - start - 1);
    try
    {
        const int64_t value = Support::NumberConverter::ConvertWStringToInt64ViaCString(number);
        // "%0%" names no parameter; the smallest number stays out of range
        // instead of wrapping.
        if (0 == value)
        {
            // start and end stay set, which is how the caller tells "%0%" from a text without a
            // complete placeholder.
            return -1;
        }
        // 1 becomes 0 and -1 becomes -2. As zero is handled above, no parsed number gives -1 here,
        // so negative numbers reach the caller's out-of-range branch and not its "no number"
        // branch.
        return (INT64_MIN == value) ? INT64_MIN : value - 1;
    }
    catch (...)
    {
        // Logging resolves the parse failure's own message, whose text may
        // hold a stray "%" again: that nested parse is not logged.
        if (!t_isLoggingLookupFailure)
        {
            t_isLoggingLookupFailure = true;
            DSILogUtilities::LogCurrentFailure(GetDriverLog(), LOG_NAMESPACE, LOG_CLASS, "GetParameterIndex");
            t_isLoggingLookupFailure = false;
        }
        // Both marks are still reported, so the caller can try again with the closing "%" as a
        // possible opening one.
        return -1;
    }
}

// One pass from left to right that builds a new string. Inserted values are never scanned, so a
// parameter that itself contains "%1%" stays literal. For "Copy %1% to %2%" with a and b, the
// first round appends "Copy " and a and moves to 8, the second appends " to " and b and moves to
// 15, giving "Copy a to b".
orvel_wstring DSIMessageSource::GetParameterizedMessage(const orvel_wstring& message,
                                                        const std::vector<orvel_wstring>& parameters)
{
    Support::ILogger* log = GetDriverLog();
    try
    {
        const std::string name = NameOfMessage(message);
        const int64_t count = static_cast<int64_t>(parameters.size());
        std::vector<bool> isUsed(parameters.size(), false);
        orvel_wstring result(u"");
        int32_t position = 0;
        // position only moves to end or end + 1, both beyond the opening mark just found, so each
        // round advances. The loop is left through the break below.
        while (-1 != position)
        {
            int32_t start = -1;
            int32_t end = -1;
            const int64_t index = GetParameterIndex(message, position, start, end);
            // Tested before index, because without a closing "%" there is no number to judge. A
            // text such as "50% done" keeps its lone "%" in the copied rest.
            if (-1 == end)
            {
                result += message.Substr(position);
                break;
            }
            if ((0 <= index) && (index < count))
            {
                // Copies only the text before the opening mark; moving to end + 1 below then drops
                // the whole placeholder.
                result += message.Substr(position, start - position);
                result += parameters[static_cast<size_t>(index)];
                // The second use is still substituted; only a warning is added. Logged indexes are
                // zero-based, so "%1%" appears as 0.
                if (isUsed[static_cast<size_t>(index)] && (nullptr != log))
                {
                    log->LogWarning(
                        LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                        "The parameter with index = %lli has been used multiple times in error        "
                        "                     message %s\n.",
                        static_cast<long long>(index), name.c_str());
                }
                isUsed[static_cast<size_t>(index)] = true;
                position = end + 1;
            }
            else if (-1 == index)
            {
                // Stops short of the closing "%", because it may open a real placeholder. In "100%
                // of %1%" the first pair encloses " of ", which is no number; "100% of " is
                // copied, the search resumes at 8, and "%1%" is then found there.
                result += message.Substr(position, end - position);
                position = end;
            }
            else
            {
                // The number was readable but has no parameter, as "%5%" has none when two are
                // given. The placeholder is copied with both marks, so it stays visible in the
                // text.
                result += message.Substr(position, end - position + 1);
                if (nullptr != log)
                {
                    log->LogWarning(LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                                    "The parameter with index = %lli is out of range in error message %s\n.",
                                    static_cast<long long>(index), name.c_str());
                }
                position = end + 1;
            }
        }
        for (size_t i = 0; (i < isUsed.size()) && (nullptr != log); ++i)
        {
            if (!isUsed[i])
            {
                // An internal error's source position is such a parameter:
                // the log keeps it, the application's text does not.
                log->LogWarning(LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                                "The parameter with index = %lli ('%s') has not been used in error message %s\n.",
                                static_cast<long long>(i), parameters[i].ToUtf8String().c_str(), name.c_str());
            }
        }
        return result;
    }
    catch (...)
    {
        try
        {
            if (nullptr != log)
            {
                // Converted before the rethrow, so that all three handlers below can use the same
                // two strings.
                const std::string text = message.ToAnsiString();
                const std::string arguments = JoinParameters(parameters).ToAnsiString();
                try
                {
                    // Rethrows the substitution failure only to sort it by type; one of the
                    // handlers below catches it again.
                    throw;
                }
                catch (const Support::ErrorException& exception)
                {
                    // Logs the bare key and asks for no message text, so this handler starts no
                    // new lookup.
                    log->LogError(LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                                  "ErrorException thrown: \"%s\".",
                                  exception.GetMessageKey().ToAnsiString().c_str());
                    log->LogError(
                        LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                        "Previous error occurred while generating the parameterized error message for "
                        "error message \"%s\" with arguments [%s].",
                        text.c_str(), arguments.c_str());
                }
                catch (const std::exception& exception)
                {
                    log->LogError(LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage", "%s",
                                  exception.what());
                    log->LogError(
                        LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                        "Previous error occurred while generating the parameterized error message for "
                        "error message \"%s\" with arguments [%s].",
                        text.c_str(), arguments.c_str());
                }
                catch (...)
                {
                    DSILogUtilities::LogCurrentFailure(log, LOG_NAMESPACE, LOG_CLASS,
                                                       "GetParameterizedMessage");
                    log->LogError(
                        LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                        "Unknown error occurred while generating the parameterized error message for error "
                        "message \"%s\" with arguments [%s].",
                        text.c_str(), arguments.c_str());
                }
            }
        }
        catch (...)
        {}
        // Reached whether or not the logging worked: the caller gets the message with its
        // placeholders unreplaced, which is still better than no text.
        return message;
    }
}

} // namespace DSI
} // namespace Orvel
