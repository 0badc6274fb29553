#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {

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

    virtual int32_t GetLogLevel() = 0;

    virtual void LogDebug(const char* namespaceName, const char* className, const char* functionName,
                          const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogError(const char* namespaceName, const char* className, const char* functionName,
                          const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;

    // Records entry into a function, at trace level.
    virtual void LogFunctionEntry(const char* namespaceName, const char* className,
                                  const char* functionName) = 0;

    virtual void LogInfo(const char* namespaceName, const char* className, const char* functionName,
                         const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;
};

} // namespace Support
} // namespace Orvel
