/*
 * Sends log records as events to one process-wide provider and falls back to the standard error
 * stream when delivery fails. The provider, its id and the count of living loggers sit in a shared
 * Registration: the first logger registers the provider and the last one unregisters it. A record
 * enters at WriteMessage, which picks an event descriptor by level, and goes on to WriteEvent,
 * which formats it, converts it to UTF-8 and adds the logger's activity prefix. The provider id
 * has to be set before the first logger is made, since registration reads it at that moment.
 */
#include "DSI/DSIEventTraceLogger.h"

#include <cstdio>
#include <vector>

#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace DSI {

namespace {

constexpr uint64_t EVENT_KEYWORD = 0x8000000000000000ull;
constexpr uint8_t EVENT_CHANNEL = 16;

// The fourth value is 1 for fatal, 2 for error, 3 for warning and 4 for info, the same numbers as
// the log levels; the first value tells the four events apart.
const EventDescriptor INFO_EVENT = {0, 0, EVENT_CHANNEL, 4, 0, 0, EVENT_KEYWORD};
const EventDescriptor ERROR_EVENT = {1, 0, EVENT_CHANNEL, 2, 0, 0, EVENT_KEYWORD};
const EventDescriptor FATAL_EVENT = {2, 0, EVENT_CHANNEL, 1, 0, 0, EVENT_KEYWORD};
const EventDescriptor WARNING_EVENT = {3, 0, EVENT_CHANNEL, 3, 0, 0, EVENT_KEYWORD};

// The colon belongs to the prefix: WriteEvent cuts off the last character to get the bare id.
const char16_t* const NO_ACTIVITY_PREFIX = u"00000000-0000-0000-0000-000000000000:";

// The process-wide registration, guarded by its lock. Made when the library
// loads and never destroyed: loggers may die during process exit.
struct Registration
{
    Support::CriticalSection m_lock;
    SyslogEventProvider m_provider;
    std::string m_providerId;
    bool m_hasProviderId = false;
    int32_t m_instanceCount = 0;
};

Registration& GetRegistration()
{
    static Registration* const s_registration = new Registration();
    return *s_registration;
}
// Initialising this reference makes the registration at load time; a logger built even earlier, by
// another static initialiser, gets the same object through the function's static.
[[maybe_unused]] Registration& s_registrationAtLoad = GetRegistration();

// The whole printf result, however long.
std::string FormatText(const char* format, va_list arguments)
{
    // Each vsnprintf call uses up the list it is given, so the measuring pass and the printing
    // pass work on copies of their own.
    va_list measure;
    va_copy(measure, arguments);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
    {
        return std::string();
    }
    // One byte more for the terminating null: a length of 5 needs a buffer of 6, and the returned
    // string takes the first 5.
    std::vector<char> text(static_cast<size_t>(length) + 1);
    va_list copy;
    va_copy(copy, arguments);
    vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    return std::string(text.data(), static_cast<size_t>(length));
}

} // namespace

DSIEventTraceLogger::DSIEventTraceLogger() : m_activityPrefix(NO_ACTIVITY_PREFIX)
{
    Registration& registration = GetRegistration();
    Support::CriticalSectionLock lock(registration.m_lock);
    if (0 == registration.m_instanceCount)
    {
        // A failed registration is only reported; the logger still counts, so that the
        // destructor's decrement matches.
        const int32_t status = registration.m_provider.Register(registration.m_providerId);
        if (0 != status)
        {
            fprintf(stderr,
                    "ERROR: EventRegister(&in_publisherGuid, NULL, NULL, &g_publisherHandle) Failed with "
                    "Status code "
                    "= %d\n",
                    status);
            fflush(stderr);
        }
    }
    ++registration.m_instanceCount;
}

DSIEventTraceLogger::~DSIEventTraceLogger()
{
    Registration& registration = GetRegistration();
    Support::CriticalSectionLock lock(registration.m_lock);
    --registration.m_instanceCount;
    if ((0 == registration.m_instanceCount) && registration.m_provider.IsEnabled())
    {
        const int32_t status = registration.m_provider.Unregister();
        if (0 != status)
        {
            fprintf(stderr, "ERROR: EventUnregister(g_publisherHandle) Failed with Status code = %d\n",
                    status);
            fflush(stderr);
        }
    }
}

void DSIEventTraceLogger::SetActivityId(const Support::orvel_wstring& activityId)
{
    m_activityPrefix = activityId + Support::orvel_wstring(u":");
}

const EventDescriptor& DSIEventTraceLogger::GetDebugEventDescriptor()
{
    return INFO_EVENT;
}

const EventDescriptor& DSIEventTraceLogger::GetErrorEventDescriptor()
{
    return ERROR_EVENT;
}

const EventDescriptor& DSIEventTraceLogger::GetFatalEventDescriptor()
{
    return FATAL_EVENT;
}

const EventDescriptor& DSIEventTraceLogger::GetInfoEventDescriptor()
{
    return INFO_EVENT;
}

const EventDescriptor& DSIEventTraceLogger::GetTraceEventDescriptor()
{
    return INFO_EVENT;
}

const EventDescriptor& DSIEventTraceLogger::GetWarningEventDescriptor()
{
    return WARNING_EVENT;
}

// The id is only stored here; the constructor hands it to the provider when the count goes from 0
// to 1.
void DSIEventTraceLogger::SetProviderId(const std::string& providerId)
{
    Registration& registration = GetRegistration();
    Support::CriticalSectionLock lock(registration.m_lock);
    registration.m_providerId = providerId;
    registration.m_hasProviderId = true;
}

std::string DSIEventTraceLogger::GetProviderId()
{
    Registration& registration = GetRegistration();
    Support::CriticalSectionLock lock(registration.m_lock);
    return registration.m_providerId;
}

bool DSIEventTraceLogger::HasProviderId()
{
    Registration& registration = GetRegistration();
    Support::CriticalSectionLock lock(registration.m_lock);
    return registration.m_hasProviderId;
}

int32_t DSIEventTraceLogger::GetInstanceCount()
{
    Registration& registration = GetRegistration();
    Support::CriticalSectionLock lock(registration.m_lock);
    return registration.m_instanceCount;
}

void DSIEventTraceLogger::WriteMessage(int32_t level, const char* namespaceName, const char* className,
                                       const char* functionName, const char* format, va_list arguments)
{
    // Level 4 and numbers outside the cases keep the info descriptor. The getters are virtual, so
    // a subclass can supply its own events.
    const EventDescriptor* descriptor = &GetInfoEventDescriptor();
    switch (level)
    {
    case 1:
        descriptor = &GetFatalEventDescriptor();
        break;
    case 2:
        descriptor = &GetErrorEventDescriptor();
        break;
    case 3:
        descriptor = &GetWarningEventDescriptor();
        break;
    case 5:
        descriptor = &GetDebugEventDescriptor();
        break;
    case 6:
        descriptor = &GetTraceEventDescriptor();
        break;
    default:
        break;
    }
    WriteEvent(*descriptor, namespaceName, className, functionName, format, arguments);
}

void DSIEventTraceLogger::WriteEvent(const EventDescriptor& descriptor, const char*, const char* className,
                                     const char* functionName, const char* format, va_list arguments)
{
    // The level is the event's own, so the line names none.
    const std::string lineFormat = FormatLinePrefix(false, NO_LEVEL, className, functionName, " ") + format;
    const std::string line = FormatText(lineFormat.c_str(), arguments);
    // The line is in the application's ANSI encoding; records are UTF-8.
    const std::string text = Support::orvel_wstring(line).ToUtf8String();
    const std::string prefix = m_activityPrefix.ToUtf8String();

    SyslogEventProvider& provider = GetRegistration().m_provider;
    // Write returns 0 on success. It gets the id without its colon and the text with the whole
    // prefix: for "ab12:" the id is "ab12" and the text starts with "ab12:". The test for an empty
    // prefix keeps size() - 1 from wrapping round.
    if (provider.IsEnabled() &&
        (0 ==
         provider.Write(descriptor, prefix.substr(0, prefix.empty() ? 0 : prefix.size() - 1), prefix + text)))
    {
        return;
    }
    // Reached when the provider is not enabled and also when Write failed.
    fprintf(stderr, "%s%s\n", prefix.c_str(), text.c_str());
    fflush(stderr);
}

} // namespace DSI
} // namespace Orvel
