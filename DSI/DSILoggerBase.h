#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "Support/ILogger.h"

namespace Orvel {
namespace Support {
class ErrorException;
}

namespace DSI {

// The base of the rotating-file logs: the level and namespace filter read
// from the settings, and the thresholds of the record operations. A record
// of level n is written when the logger's level is n or more and its
// namespace begins with the filter (an empty filter passes everything).
class DSILoggerBase : public Support::ILogger
{
public:
    DSILoggerBase();

    std::string GetLocale() override { return m_locale; }
    int32_t GetLogLevel() override { return GetLevelHint(); }
    void LogDebug(const char* namespaceName, const char* className, const char* functionName,
                  const char* format, ...) override __attribute__((format(printf, 5, 6)));
    void LogError(const char* namespaceName, const char* className, const char* functionName,
                  const char* format, ...) override __attribute__((format(printf, 5, 6)));
    void LogError(const char* namespaceName, const char* className, const char* functionName,
                  Support::ErrorException& exception) override;
    void LogFatal(const char* namespaceName, const char* className, const char* functionName,
                  const char* format, ...) override __attribute__((format(printf, 5, 6)));
    void LogFunctionEntry(const char* namespaceName, const char* className,
                          const char* functionName) override;
    void LogInfo(const char* namespaceName, const char* className, const char* functionName,
                 const char* format, ...) override __attribute__((format(printf, 5, 6)));
    void LogTrace(const char* namespaceName, const char* className, const char* functionName,
                  const char* format, ...) override __attribute__((format(printf, 5, 6)));
    void LogWarning(const char* namespaceName, const char* className, const char* functionName,
                    const char* format, ...) override __attribute__((format(printf, 5, 6)));
    void SetLocale(const std::string& locale) override { m_locale = locale; }
    void SetLogLevel(int32_t level) override { SetLevelHint(level); }
    void SetLogNamespace(const std::string& filter) { m_namespaceFilter = filter; }

    // A LogLevel setting: a level name (optionally after "LOG_", any letter
    // case) or a number (above 6 counts as 6); anything else is 0.
    static int32_t ParseLogLevel(const std::string& text);
    // True when the namespace begins with the filter (or the filter is empty).
    static bool PassesNamespaceFilter(const std::string& filter, const char* namespaceName);
    // The exception's message in the locale, through the driver's message
    // source; its unformatted description when there is no driver yet.
    static std::string ResolveExceptionText(Support::ErrorException& exception, const std::string& locale);
    // The start of a line's format: the local time (with milliseconds when
    // asked), the level's five-character name (none for NO_LEVEL), the
    // thread id and Class::Function, then the separator. Class and function
    // names are escaped for the format.
    static constexpr int32_t NO_LEVEL = -1;
    static std::string FormatLinePrefix(bool withMilliseconds, int32_t level, const char* className,
                                        const char* functionName, const char* separator);
    // The text with every "%" doubled, so that it reads as itself in a format.
    static std::string EscapeFormat(const char* text);

protected:
    // Called for each record that passed the level and namespace tests.
    virtual void WriteMessage(int32_t level, const char* namespaceName, const char* className,
                              const char* functionName, const char* format, va_list arguments) = 0;

private:
    bool IsWritten(int32_t level, const char* namespaceName) const;

    std::string m_namespaceFilter;
    std::string m_locale;
};

} // namespace DSI
} // namespace Orvel
