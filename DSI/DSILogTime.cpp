/*
 * Supplies the variable parts of a log line: the local time, the thread id and a level name of
 * fixed width.
 */
#include "DSI/DSILogTime.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace Orvel {
namespace DSI {

namespace {

const char* const MONTH_NAMES[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The index is the level, 0 to 6. Short names are padded to five characters so that the text after
// them lines up.
const char* const LEVEL_NAMES[] = {"OFF  ", "FATAL", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"};

} // namespace

std::string DSILogTime::FormatNow(bool withMilliseconds)
{
    // The time and its milliseconds are taken together.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Keeps the index inside MONTH_NAMES whatever tm_mon holds.
    const int month = ((0 <= local.tm_mon) && (local.tm_mon < 12)) ? local.tm_mon : 0;
    char text[40];
    if (withMilliseconds)
    {
        // Milliseconds are cut, not rounded: 42900000 nanoseconds give ".042".
        snprintf(text, sizeof(text), "%s %02d %02d:%02d:%02d.%03ld", MONTH_NAMES[month], local.tm_mday,
                 local.tm_hour, local.tm_min, local.tm_sec, static_cast<long>(now.tv_nsec / 1000000));
    }
    else
    {
        snprintf(text, sizeof(text), "%s %02d %02d:%02d:%02d", MONTH_NAMES[month], local.tm_mday,
                 local.tm_hour, local.tm_min, local.tm_sec);
    }
    return text;
}

int64_t DSILogTime::GetThreadId()
{
    return static_cast<int64_t>(syscall(SYS_gettid));
}

const char* DSILogTime::GetLevelName(int32_t level)
{
    return ((0 <= level) && (level <= 6)) ? LEVEL_NAMES[level] : "UNKWN";
}

} // namespace DSI
} // namespace Orvel
