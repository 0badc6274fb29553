/*
 * Turns events into single syslog records and sends them as datagrams over a Unix socket. Register
 * connects the socket and keeps the provider id, Write formats a record from the event and that id
 * and sends it, and Unregister closes the socket. The descriptor alone tells the state: -1 means
 * unregistered, and Write then answers EBADF. Socket failures come back as errno values.
 */
#include "DSI/SyslogEventProvider.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Orvel {
namespace DSI {

namespace {

// Facility "user": the driver is a library inside an application.
constexpr int32_t FACILITY_USER = 1;

// Syslog severity of an event level (1 critical, 2 error, 3 warning, 4 information).
int32_t SeverityOf(uint8_t level)
{
    switch (level)
    {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 4;
    // Level 4 and any level outside 1 to 3, 0 included, become informational (6).
    default:
        return 6;
    }
}

// A structured-data parameter value: '"', '\' and ']' are escaped.
std::string EscapeParameter(const std::string& value)
{
    std::string escaped;
    for (char c : value)
    {
        if (('"' == c) || ('\\' == c) || (']' == c))
        {
            escaped.push_back('\\');
        }
        escaped.push_back(c);
    }
    return escaped;
}

std::string CurrentUtcTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char text[64];
    // Nanoseconds divided by 1000 fill the six fraction digits: 5000000 ns gives .005000.
    snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
             utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long>(now.tv_nsec / 1000));
    return text;
}

std::string HostName()
{
    char name[256] = {};
    // The size passed leaves the last byte zero, because gethostname need not terminate a name it
    // cuts. A host without a usable name is written as "-", the nil value of RFC 5424.
    if ((0 != gethostname(name, sizeof(name) - 1)) || ('\0' == name[0]))
    {
        return "-";
    }
    // A host name is printable ASCII without blanks.
    for (char* c = name; '\0' != *c; ++c)
    {
        if ((*c <= ' ') || (*c > '~'))
        {
            *c = '_';
        }
    }
    return name;
}

} // namespace

SyslogEventProvider::SyslogEventProvider() : m_socket(-1) {}

SyslogEventProvider::~SyslogEventProvider()
{
    Unregister();
}

int32_t SyslogEventProvider::Register(const std::string& providerId)
{
    // A repeated call closes the earlier socket first, so its descriptor is not leaked; if a later
    // step fails, the provider stays unregistered.
    Unregister();
    m_providerId = providerId;
    const char* configured = getenv(SOCKET_PATH_VARIABLE);
    const std::string path =
        ((nullptr != configured) && ('\0' != configured[0])) ? configured : DEFAULT_SOCKET_PATH;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit together with its terminating zero, which the copy below includes.
    if (path.size() >= sizeof(address.sun_path))
    {
        return ENAMETOOLONG;
    }
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int descriptor = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
    {
        return errno;
    }
    if (0 != connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)))
    {
        // Saved before close, which may change errno.
        const int32_t error = errno;
        close(descriptor);
        return error;
    }
    m_socket = descriptor;
    return 0;
}

int32_t SyslogEventProvider::Unregister()
{
    if (m_socket < 0)
    {
        return 0;
    }
    // The descriptor is forgotten even when close fails, so it is not closed a second time.
    const int32_t result = (0 == close(m_socket)) ? 0 : errno;
    m_socket = -1;
    return result;
}

std::string SyslogEventProvider::FormatRecord(const EventDescriptor& descriptor,
                                              const std::string& activityId, const std::string& text) const
{
    // The priority is facility times 8 plus severity: level 2 gives 1 * 8 + 3 = 11, so the record
    // starts with "<11>1 ".
    std::string record = "<" + std::to_string(FACILITY_USER * 8 + SeverityOf(descriptor.m_level)) + ">1 ";
    record += CurrentUtcTime() + " " + HostName() + " " + CHANNEL_NAME + " " + std::to_string(getpid()) +
              " " + std::to_string(descriptor.m_id) + " ";
    // 32473 is the enterprise number that RFC 5612 reserves for such use.
    record += "[orvel@32473 provider=\"" + EscapeParameter(m_providerId) + "\" channel=\"" +
              std::to_string(descriptor.m_channel) + "\" event=\"" + std::to_string(descriptor.m_id) +
              "\" level=\"" + std::to_string(descriptor.m_level) + "\" activity=\"" +
              EscapeParameter(activityId) + "\"] ";
    // The UTF-8 byte-order mark tells the reader the message is UTF-8.
    record += "\xEF\xBB\xBF" + text;
    return record;
}

int32_t SyslogEventProvider::Write(const EventDescriptor& descriptor, const std::string& activityId,
                                   const std::string& text)
{
    if (m_socket < 0)
    {
        return EBADF;
    }
    const std::string record = FormatRecord(descriptor, activityId, text);
    // With MSG_NOSIGNAL a failed send is reported through errno and cannot raise SIGPIPE in the
    // host application.
    const ssize_t sent = send(m_socket, record.data(), record.size(), MSG_NOSIGNAL);
    // A record counts as sent only when whole; a short count without an error answers EMSGSIZE.
    return (sent == static_cast<ssize_t>(record.size())) ? 0 : ((sent < 0) ? errno : EMSGSIZE);
}

} // namespace DSI
} // namespace Orvel
