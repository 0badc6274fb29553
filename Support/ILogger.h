#pragma once

#include <atomic>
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
// Callers test IsLevelOn(6) before LogFunctionEntry, so entry tracing costs
// one relaxed load when it is off.
class ILogger
{
public:
    ILogger() : m_levelHint(TRACE_LEVEL_HINT) {}
    virtual ~ILogger() = default;

    ILogger(const ILogger&) = delete;
    ILogger& operator=(const ILogger&) = delete;

    // Whether records of the level are wanted. A logger that keeps its level
    // in the hint answers with one relaxed load when the level is off (every
    // call of the driver asks); the others are asked through GetLogLevel.
    bool IsLevelOn(int32_t level) { return MayBeLevelOn(level) && (GetLogLevel() >= level); }
    // False when the level is off for certain (one relaxed load, no call);
    // true when IsLevelOn has to be asked.
    bool MayBeLevelOn(int32_t level) const { return m_levelHint.load(std::memory_order_relaxed) >= level; }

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

protected:
    // For loggers whose level is the hint itself. A level read while another
    // thread changes it may be the old one: a record racing with the change
    // may go either way.
    int32_t GetLevelHint() const { return m_levelHint.load(std::memory_order_relaxed); }
    void SetLevelHint(int32_t level) { m_levelHint.store(level, std::memory_order_relaxed); }

private:
    // Until a logger sets it, the hint lets every level through to GetLogLevel.
    static constexpr int32_t TRACE_LEVEL_HINT = 6;
    std::atomic<int32_t> m_levelHint;
};

} // namespace Support
} // namespace Orvel
