#pragma once

#include <cstdarg>
#include <string>

#include "DSI/DSILoggerBase.h"
#include "DSI/SyslogEventProvider.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// A log whose records are events of the data store's event provider, sent
// to the system log (see SyslogEventProvider). The provider is registered
// while at least one such logger exists. Records that cannot be delivered
// are written to the standard error stream, behind the activity prefix.
// The level and namespace rules are those of the file logs.
class DSIEventTraceLogger : public DSILoggerBase
{
public:
    DSIEventTraceLogger();
    ~DSIEventTraceLogger() override;

    DSIEventTraceLogger(const DSIEventTraceLogger&) = delete;
    DSIEventTraceLogger& operator=(const DSIEventTraceLogger&) = delete;

    // Every event text then begins with the id and ":".
    void SetActivityId(const Support::orvel_wstring& activityId);

    virtual const EventDescriptor& GetDebugEventDescriptor();
    virtual const EventDescriptor& GetErrorEventDescriptor();
    virtual const EventDescriptor& GetFatalEventDescriptor();
    virtual const EventDescriptor& GetInfoEventDescriptor();
    virtual const EventDescriptor& GetTraceEventDescriptor();
    virtual const EventDescriptor& GetWarningEventDescriptor();

    // The data store's provider id, set by its factory before any logger
    // exists; without one the data store makes file logs.
    static void SetProviderId(const std::string& providerId);
    static std::string GetProviderId();
    static bool HasProviderId();
    // The number of loggers alive (for tests).
    static int32_t GetInstanceCount();

protected:
    void WriteMessage(int32_t level, const char* namespaceName, const char* className,
                      const char* functionName, const char* format, va_list arguments) override;
    virtual void WriteEvent(const EventDescriptor& descriptor, const char* namespaceName,
                            const char* className, const char* functionName, const char* format,
                            va_list arguments);

private:
    Support::orvel_wstring m_activityPrefix;
};

} // namespace DSI
} // namespace Orvel
