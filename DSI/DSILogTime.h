#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvel {
namespace DSI {

// Time stamps and thread ids of log lines. Month names are English whatever
// locale the host set.
class DSILogTime
{
public:
    // The local time as "Dec 10 04:22:17", followed by ".042" (milliseconds)
    // when asked.
    static std::string FormatNow(bool withMilliseconds);
    // The calling thread's id, as the system numbers threads.
    static int64_t GetThreadId();
    // The five-character name of a level; "UNKWN" outside 0 to 6.
    static const char* GetLevelName(int32_t level);
};

} // namespace DSI
} // namespace Orvel
