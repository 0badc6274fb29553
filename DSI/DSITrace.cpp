#include "DSI/DSITrace.h"

namespace Orvel {
namespace DSI {

void DSITrace::LogLine(Support::ILogger* logger, const char* className, const char* functionName,
                       const std::string& text)
{
    // The logging interface has no trace-level record of its own yet: the
    // line goes out as a debug record, and only when the logger traces.
    if ((nullptr != logger) && logger->IsLevelOn(TRACE_LEVEL))
    {
        logger->LogDebug(NAMESPACE_NAME, className, functionName, "%s", text.c_str());
    }
}

} // namespace DSI
} // namespace Orvel
