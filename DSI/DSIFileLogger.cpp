/*
 * Writes log records to rotating files through a FileHandler and keeps failures away from the code
 * that logs. WriteMessage has the overridable FormatHeader build a printf format, opens the
 * handler if needed and hands over the format with the arguments. CanWrite tries the same opening
 * and, when that fails, works out a reason from the access rights of the folders.
 */
#include "DSI/DSIFileLogger.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "DSI/DSIDriverSingleton.h"
#include "Support/OrvelSettingReader.h"
#include "Support/PathUtilities.h"

namespace Orvel {
namespace DSI {

// The name is joined to the log path as it is, with no separator added here; the size and count
// limits are read once, at construction.
DSIFileLogger::DSIFileLogger(const Support::orvel_wstring& fileName)
    : m_fileHandler(new Support::FileHandler(
          Support::orvel_wstring::FromUtf8(Support::OrvelSettingReader::GetLogPath()) + fileName,
          static_cast<uint64_t>(GetConfiguredLogFileSize()),
          static_cast<uint32_t>(GetConfiguredLogFileCount())))
{}

DSIFileLogger::~DSIFileLogger() = default;

Support::orvel_wstring DSIFileLogger::GetFileName() const
{
    return m_fileHandler->GetFileName(0);
}

void DSIFileLogger::FormatHeader(int32_t level, const char*, const char* className, const char* functionName,
                                 const char* format, std::string& lineFormat)
{
    lineFormat = FormatLinePrefix(true, level, className, functionName, ": ") + format;
}

void DSIFileLogger::WriteMessage(int32_t level, const char* namespaceName, const char* className,
                                 const char* functionName, const char* format, va_list arguments)
{
    std::string lineFormat;
    FormatHeader(level, namespaceName, className, functionName, format, lineFormat);
    // A record that cannot be written is dropped: the connection says so once.
    try
    {
        if (m_fileHandler->Open())
        {
            va_list copy;
            // The copy must be ended on both ways out, so a throwing write passes through the
            // inner handler, which ends it, and then reaches the outer one, which drops the
            // record.
            va_copy(copy, arguments);
            try
            {
                m_fileHandler->WriteLineV(lineFormat.c_str(), copy);
            }
            catch (...)
            {
                va_end(copy);
                throw;
            }
            va_end(copy);
        }
    }
    catch (...)
    {}
}

bool DSIFileLogger::CanWrite(std::string& reason)
{
    if (m_fileHandler->Open())
    {
        return true;
    }
    const std::string path = GetFileName().ToUtf8String();
    const size_t slash = path.find_last_of('/');
    std::string folder = (std::string::npos == slash) ? std::string(".") : path.substr(0, slash + 1);
    // For "/logs/app/x.log" the folder tested is "/logs/app/"; if that is missing, the parent
    // "/logs/" is tested next.
    int error = (0 != access(folder.c_str(), W_OK)) ? errno : 0;
    if ((ENOENT == error) && (std::string::npos != slash))
    {
        // A missing folder is made in its parent: when the parent is there,
        // the reason is the parent's (a read-only folder), not the absence.
        const size_t parentSlash = path.find_last_of('/', (0 == slash) ? 0 : slash - 1);
        const std::string parent =
            ((std::string::npos == parentSlash) || (0 == slash)) ? std::string(".") : path.substr(0, parentSlash + 1);
        if ((0 == access(parent.c_str(), F_OK)) && (0 != access(parent.c_str(), W_OK)))
        {
            // errno still comes from the W_OK test, the last call made in the condition.
            error = errno;
            folder = parent;
        }
    }
    // An error of 0 means that these tests found no cause although the opening failed, so a
    // general text is given.
    reason = (0 != error) ? folder + ": " + Support::PathUtilities::GetSystemErrorText(error).ToUtf8String() : "the file cannot be created or opened";
    return false;
}

} // namespace DSI
} // namespace Orvel
