#pragma once

#include <cstdint>

#include "Support/ILogger.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

// The namespace every log record of the driver names.
constexpr const char* LOG_NAMESPACE = "Orvel::CassandraODBC";

constexpr int32_t LOG_LEVEL_FATAL = 1;
constexpr int32_t LOG_LEVEL_ERROR = 2;
constexpr int32_t LOG_LEVEL_WARNING = 3;
constexpr int32_t LOG_LEVEL_INFO = 4;
constexpr int32_t LOG_LEVEL_DEBUG = 5;
constexpr int32_t LOG_LEVEL_TRACE = 6;

// Entry tracing costs one relaxed load when it is off.
inline void LogEntry(Support::ILogger* log, const char* className, const char* functionName)
{
    if ((nullptr != log) && log->IsLevelOn(LOG_LEVEL_TRACE))
    {
        log->LogFunctionEntry(LOG_NAMESPACE, className, functionName);
    }
}

// The file name of the next connection or client log: the log-file form of
// the driver name, "_connection_", a decimal counter from 0 and ".log".
Support::orvel_wstring MakeConnectionLogName();

} // namespace CassandraODBC
} // namespace Orvel
