#pragma once

#include <cstdint>

#include "Support/ILogger.h"

namespace Orvel {
namespace Support {

// The namespace under which the credential classes log.
constexpr const char SECURITY_LOG_NAMESPACE[] = "Orvel::Support";

// Entry tracing of the credential classes: one call when tracing is off.
inline void LogSecurityEntry(ILogger* log, const char* className, const char* functionName)
{
    constexpr int32_t LOG_LEVEL_DEBUG = 5;
    if (log->GetLogLevel() > LOG_LEVEL_DEBUG)
    {
        log->LogFunctionEntry(SECURITY_LOG_NAMESPACE, className, functionName);
    }
}

// The log to use for a logger that may be missing: the given one, or one
// that drops every record.
ILogger* GetSecurityLog(ILogger* log);

} // namespace Support
} // namespace Orvel
