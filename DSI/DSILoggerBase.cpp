/*
 * Decides whether a log record is written and builds the start of a log line. The record
 * operations ask IsWritten first, which joins the level test with the namespace filter, and then
 * pass the format and its arguments to the derived class's WriteMessage. Exceptions and function
 * entries are turned into ordinary records and take the same path. Level, filter and locale are
 * read from the settings at construction and can be replaced later through the setters.
 */
#include "DSI/DSILoggerBase.h"

#include <strings.h>

#include <cstring>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSILogTime.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/OrvelSettingReader.h"

namespace Orvel {
namespace DSI {

namespace {

// One row of the level table. A setting matches it by name, ignoring letter case, or by its exact
// digit.
struct LevelName
{
    const char* m_name;
    const char* m_digit;
    int32_t m_level;
};

const LevelName LEVEL_NAMES[] = {{"Off", "0", 0},  {"Fatal", "1", 1}, {"Error", "2", 2}, {"Warning", "3", 3},
                                 {"Info", "4", 4}, {"Debug", "5", 5}, {"Trace", "6", 6}};

} // namespace

// The record operations differ only in their level.
#define DSI_LOGGER_BASE_RECORD(method, level)                                                                \
    void DSILoggerBase::method(const char* namespaceName, const char* className, const char* functionName,   \
                               const char* format, ...)                                                      \
    {                                                                                                        \
        if (!IsWritten(level, namespaceName))                                                                \
        {                                                                                                    \
            return;                                                                                          \
        }                                                                                                    \
        va_list arguments;                                                                                   \
        va_start(arguments, format);                                                                         \
        try                                                                                                  \
        {                                                                                                    \
            WriteMessage(level, namespaceName, className, functionName, format, arguments);                  \
        }                                                                                                    \
        catch (...)                                                                                          \
        {                                                                                                    \
            va_end(arguments);                                                                               \
            throw;                                                                                           \
        }                                                                                                    \
        va_end(arguments);                                                                                   \
    }

// The level test comes before va_start, so a filtered record costs no formatting. When
// WriteMessage throws, va_end still runs before the exception goes on to the caller, because a
// va_start must be paired with a va_end in the same function.
DSI_LOGGER_BASE_RECORD(LogFatal, 1)
DSI_LOGGER_BASE_RECORD(LogError, 2)
DSI_LOGGER_BASE_RECORD(LogWarning, 3)
DSI_LOGGER_BASE_RECORD(LogInfo, 4)
DSI_LOGGER_BASE_RECORD(LogDebug, 5)
DSI_LOGGER_BASE_RECORD(LogTrace, 6)

#undef DSI_LOGGER_BASE_RECORD

DSILoggerBase::DSILoggerBase()
    : m_namespaceFilter(Support::OrvelSettingReader::GetLogNamespace()),
      m_locale(Support::OrvelSettingReader::GetDriverLocale())
{
    // A setting that cannot be read as a level gives 0. Record levels start at 1, so nothing is
    // written then, and the construction itself goes on.
    SetLevelHint(ParseLogLevel(Support::OrvelSettingReader::GetLogLevel()));
}

void DSILoggerBase::LogError(const char* namespaceName, const char* className, const char* functionName,
                             Support::ErrorException& exception)
{
    // Tested here although the call below tests again, so that no message is looked up for a
    // record that will be dropped.
    if (!IsWritten(2, namespaceName))
    {
        return;
    }
    const std::string text = ResolveExceptionText(exception, m_locale);
    // The text is an argument and not the format: a "%" inside a message would otherwise be read
    // as a conversion.
    LogError(namespaceName, className, functionName, "%s", text.c_str());
}

void DSILoggerBase::LogFunctionEntry(const char* namespaceName, const char* className,
                                     const char* functionName)
{
    LogTrace(namespaceName, className, functionName, "+++++ enter +++++");
}

bool DSILoggerBase::IsWritten(int32_t level, const char* namespaceName) const
{
    // With the logger's level at 3, records of levels 1 to 3 pass and those of 4 to 6 do not.
    return (GetLevelHint() >= level) && PassesNamespaceFilter(m_namespaceFilter, namespaceName);
}

bool DSILoggerBase::PassesNamespaceFilter(const std::string& filter, const char* namespaceName)
{
    if (filter.empty())
    {
        return true;
    }
    // A plain, case-sensitive comparison of leading characters: the filter "Orvel" passes
    // "Orvel::DSI", while "orvel" does not. A null namespace passes only when the filter is empty.
    return (nullptr != namespaceName) && (0 == strncmp(namespaceName, filter.c_str(), filter.size()));
}

int32_t DSILoggerBase::ParseLogLevel(const std::string& text)
{
    // Stripped only when something follows it, so "LOG_Debug" is looked up as "Debug" and gives 5,
    // while a bare "LOG_" stays whole.
    const std::string name =
        ((text.size() > 4) && (0 == strncasecmp(text.c_str(), "LOG_", 4))) ? text.substr(4) : text;
    for (const LevelName& level : LEVEL_NAMES)
    {
        if ((0 == strcasecmp(name.c_str(), level.m_name)) || (name == level.m_digit))
        {
            return level.m_level;
        }
    }
    if (text.empty())
    {
        return 0;
    }
    try
    {
        // Reached by numbers outside the table, which are clamped: "12" gives 6 and "-1" gives 0.
        const int32_t level = Support::NumberConverter::ParseInt32(text.c_str(), true);
        return (level < 0) ? 0 : ((level > 6) ? 6 : level);
    }
    catch (const Support::ErrorException&)
    {
        // Only the parser's own ErrorException means "not a level"; other exceptions go on to the
        // caller.
        return 0;
    }
}

std::string DSILoggerBase::ResolveExceptionText(Support::ErrorException& exception, const std::string& locale)
{
    // The message source belongs to the driver, so without one there is nothing to look the key up
    // in, and the exception's own description has to do.
    IDriver* driver = DSIDriverSingleton::GetDriver();
    if (nullptr == driver)
    {
        return exception.GetUnformattedText().ToUtf8String();
    }
    return exception.GetMessageText(driver->GetMessageSource(), locale).ToUtf8String();
}

// The result is used as format text, so whatever is added here must be valid in a format. The
// separator is appended as it stands and may not hold a lone "%".
std::string DSILoggerBase::FormatLinePrefix(bool withMilliseconds, int32_t level, const char* className,
                                            const char* functionName, const char* separator)
{
    std::string prefix;
    prefix.reserve(256);
    prefix = DSILogTime::FormatNow(withMilliseconds);
    prefix += ' ';
    if (NO_LEVEL != level)
    {
        prefix += DSILogTime::GetLevelName(level);
        prefix += ' ';
    }
    prefix += std::to_string(DSILogTime::GetThreadId());
    prefix += ' ';
    prefix += EscapeFormat(className);
    prefix += "::";
    prefix += EscapeFormat(functionName);
    prefix += separator;
    return prefix;
}

std::string DSILoggerBase::EscapeFormat(const char* text)
{
    std::string result;
    // A null text counts as empty. "a%d" becomes "a%%d", which a printf-style format prints as
    // "a%d" without taking an argument.
    for (const char* c = (nullptr == text) ? "" : text; '\0' != *c; ++c)
    {
        result.push_back(*c);
        if ('%' == *c)
        {
            result.push_back('%');
        }
    }
    return result;
}

} // namespace DSI
} // namespace Orvel
