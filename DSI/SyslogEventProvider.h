#pragma once

#include <cstdint>
#include <string>

namespace Orvel {
namespace DSI {

// What identifies one kind of event: its id and level, with the channel,
// version, opcode, task and keyword that tools filter on.
struct EventDescriptor
{
    uint16_t m_id;
    uint8_t m_version;
    uint8_t m_channel;
    uint8_t m_level;
    uint8_t m_opcode;
    uint16_t m_task;
    uint64_t m_keyword;
};

// Event tracing on this platform: each event becomes one RFC 5424 record
// sent to the local syslog socket (/dev/log, or the path in
// ORVEL_SYSLOG_SOCKET). The record carries the event's level as its
// severity and, as structured data, the provider id, channel, event id,
// level and activity id; its message is the event text.
//
// Register and Unregister are serialised by the caller; Write may be called
// from any thread while registered.
class SyslogEventProvider
{
public:
    static constexpr const char* SOCKET_PATH_VARIABLE = "ORVEL_SYSLOG_SOCKET";
    static constexpr const char* DEFAULT_SOCKET_PATH = "/dev/log";
    // The channel's name, under which the records appear.
    static constexpr const char* CHANNEL_NAME = "RovezididIVAR64";

    SyslogEventProvider();
    ~SyslogEventProvider();

    SyslogEventProvider(const SyslogEventProvider&) = delete;
    SyslogEventProvider& operator=(const SyslogEventProvider&) = delete;

    // Connects to the socket; 0, or the system's error number.
    int32_t Register(const std::string& providerId);
    // 0, or the system's error number; the provider is unregistered either way.
    int32_t Unregister();
    // True while registered: the socket has a reader.
    bool IsEnabled() const noexcept { return 0 <= m_socket; }
    // Sends one record; 0, or the system's error number.
    int32_t Write(const EventDescriptor& descriptor, const std::string& activityId, const std::string& text);

    // The record as it is sent (exposed for tests).
    std::string FormatRecord(const EventDescriptor& descriptor, const std::string& activityId,
                             const std::string& text) const;

private:
    int m_socket;
    std::string m_providerId;
};

} // namespace DSI
} // namespace Orvel
