/*
 * Gives the credential classes a logger they can call without null checks. Their constructors pass
 * the caller's logger through GetSecurityLog and keep the result, which is either that logger or
 * one shared silent instance.
 */
#include "Support/Security/SecurityLogging.h"

namespace Orvel {
namespace Support {

namespace {

class SilentLogger : public ILogger
{
public:
    std::string GetLocale() override { return "en-US"; }
    // Level 0 is not above the threshold of 5 in LogSecurityEntry, so entry tracing stops at that
    // comparison.
    int32_t GetLogLevel() override { return 0; }
    void LogDebug(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, ErrorException&) override {}
    void LogFatal(const char*, const char*, const char*, const char*, ...) override {}
    void LogFunctionEntry(const char*, const char*, const char*) override {}
    void LogInfo(const char*, const char*, const char*, const char*, ...) override {}
    void LogTrace(const char*, const char*, const char*, const char*, ...) override {}
    void LogWarning(const char*, const char*, const char*, const char*, ...) override {}
    void SetLocale(const std::string&) override {}
    void SetLogLevel(int32_t) override {}
};

} // namespace

// A logger that is not null comes back unchanged, so passing an already resolved m_log on to
// another class has no further effect.
ILogger* GetSecurityLog(ILogger* log)
{
    // Never destroyed: credentials may log while the process exits.
    static SilentLogger* silent = new SilentLogger;
    return (nullptr != log) ? log : silent;
}

} // namespace Support
} // namespace Orvel
