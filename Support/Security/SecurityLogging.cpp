#include "Support/Security/SecurityLogging.h"

namespace Orvel {
namespace Support {

namespace {

class SilentLogger : public ILogger
{
public:
    int32_t GetLogLevel() override { return 0; }
    void LogDebug(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, const char*, ...) override {}
    void LogFunctionEntry(const char*, const char*, const char*) override {}
    void LogInfo(const char*, const char*, const char*, const char*, ...) override {}
};

} // namespace

ILogger* GetSecurityLog(ILogger* log)
{
    // Never destroyed: credentials may log while the process exits.
    static SilentLogger* silent = new SilentLogger;
    return (nullptr != log) ? log : silent;
}

} // namespace Support
} // namespace Orvel
