#pragma once

#include <string>

#include "Support/ILogger.h"

namespace Orvel {
namespace DSI {

// Trace records of the data-store layer's descriptive logging (columns,
// filters), written under the namespace "Orvel::DSI".
class DSITrace
{
public:
    // Function entry, only when the logger traces (level above 5).
    static void LogEntry(Support::ILogger* logger, const char* className, const char* functionName)
    {
        LogEntry(logger, NAMESPACE_NAME, className, functionName);
    }
    // The same for the layers above, under their own namespace. Inline: every
    // call of the driver passes here, and tracing is normally off.
    static void LogEntry(Support::ILogger* logger, const char* namespaceName, const char* className,
                         const char* functionName)
    {
        if ((nullptr != logger) && logger->IsLevelOn(TRACE_LEVEL))
        {
            logger->LogFunctionEntry(namespaceName, className, functionName);
        }
    }

    // One trace line; written only when the logger traces.
    static void LogLine(Support::ILogger* logger, const char* className, const char* functionName,
                        const std::string& text);

    static constexpr const char* NAMESPACE_NAME = "Orvel::DSI";
    static constexpr int32_t TRACE_LEVEL = 6;
};

} // namespace DSI
} // namespace Orvel
