#include "DSI/DSIFileLogger.h"

#include <cstdio>

#include "DSI/DSIDriverSingleton.h"
#include "Support/OrvelSettingReader.h"

namespace Orvel {
namespace DSI {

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
    bool isWritten = false;
    try
    {
        if (m_fileHandler->Open())
        {
            va_list copy;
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
            isWritten = true;
        }
    }
    catch (...)
    {
        isWritten = false;
    }
    if (!isWritten)
    {
        va_list copy;
        va_copy(copy, arguments);
        vfprintf(stderr, lineFormat.c_str(), copy);
        va_end(copy);
        fputs("\n", stderr);
        fflush(stderr);
    }
}

} // namespace DSI
} // namespace Orvel
