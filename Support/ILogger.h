#pragma once

#include <cstdint>
#include <string>

namespace Orvel {
namespace Support {

class ErrorException;

// The logging interface of every log of the system. Records name their origin
// by namespace, class and function (narrow C strings); the formatting
// operations take a printf format and its arguments. Each operation writes
// only when the logger's level admits it.
//
// Levels: 0 off, 1 fatal, 2 error, 3 warning, 4 info, 5 debug, 6 trace.
// Callers test GetLogLevel() above 5 before LogFunctionEntry, so entry
// tracing costs one call when it is off.
class ILogger
{
public:
    virtual ~ILogger() = default;

    // The locale in which logged exceptions are resolved, such as "en-US".
    virtual std::string GetLocale() = 0;
    virtual int32_t GetLogLevel() = 0;

    virtual void LogDebug(const char* namespaceName, const char* className, const char* functionName,
                          const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogError(const char* namespaceName, const char* className, const char* functionName,
                          const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;

    // The exception's message, resolved in the logger's locale, at error level.
    virtual void LogError(const char* namespaceName, const char* className, const char* functionName,
                          ErrorException& exception) = 0;
    virtual void LogFatal(const char* namespaceName, const char* className, const char* functionName,
                          const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;
    // Records entry into a function, at trace level.
    virtual void LogFunctionEntry(const char* namespaceName, const char* className,
                                  const char* functionName) = 0;

    virtual void LogInfo(const char* namespaceName, const char* className, const char* functionName,
                         const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;
    virtual void LogTrace(const char* namespaceName, const char* className, const char* functionName,
                          const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;
    virtual void LogWarning(const char* namespaceName, const char* className, const char* functionName,
                            const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;
    virtual void SetLocale(const std::string& locale) = 0;
    // Stored as given, without validation.
    virtual void SetLogLevel(int32_t level) = 0;
};

} // namespace Support
} // namespace Orvel
