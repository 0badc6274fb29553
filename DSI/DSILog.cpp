/*
 * Appends log lines to a single file, or to the standard error stream when that file cannot be
 * opened. The level and the stream move together: a non-zero level opens the output, 0 closes it,
 * and WriteMessage drops the record when there is no stream. The constructor, SetLogLevel,
 * SetLogFile and WriteMessage take m_lock before they touch the stream, because OpenLogFile and
 * CloseLogFile take no lock themselves.
 */
#include "DSI/DSILog.h"

#include <fcntl.h>

#include <cstdio>

#include "Support/CriticalSectionLock.h"
#include "Support/FileDescriptor.h"
#include "Support/OrvelSettingReader.h"

namespace Orvel {
namespace DSI {

DSILog::DSILog(const Support::orvel_wstring& name)
    : m_stream(nullptr), m_fileName(Support::orvel_wstring(Support::OrvelSettingReader::GetLogPath()) + name),
      m_ownsStream(false)
{
    if (0 != GetLogLevel())
    {
        Support::CriticalSectionLock lock(m_lock);
        OpenLogFile();
    }
}

DSILog::~DSILog()
{
    CloseLogFile();
}

void DSILog::OpenLogFile()
{
    if (nullptr != m_stream)
    {
        return;
    }
    if (!m_fileName.IsEmpty())
    {
        // Readable and writable by the owner only, as every log.
        int error = 0;
        const int handle =
            Support::FileDescriptor::Open(m_fileName, O_RDWR | O_CREAT | O_APPEND, &error, 0600);
        m_stream = (-1 == handle) ? nullptr : fdopen(handle, "a+");
        // A failed fdopen does not take over the descriptor, which would leak if it were not
        // closed here.
        if ((nullptr == m_stream) && (-1 != handle))
        {
            Support::FileDescriptor::Close(handle);
        }
        m_ownsStream = (nullptr != m_stream);
    }
    if (nullptr == m_stream)
    {
        m_stream = stderr;
        m_ownsStream = false;
    }
}

void DSILog::CloseLogFile()
{
    // Only a stream opened by this log is closed; stderr belongs to the whole process.
    if ((nullptr != m_stream) && m_ownsStream)
    {
        fflush(m_stream);
        fclose(m_stream);
    }
    m_stream = nullptr;
    m_ownsStream = false;
}

void DSILog::LogError(const char* namespaceName, const char* className, const char* functionName,
                      Support::ErrorException& exception)
{
    const std::string text = ResolveExceptionText(exception, GetLocale());
    // The text goes in as an argument of "%s", so percent signs in it are not read as conversions.
    LogError(namespaceName, className, functionName, "%s", text.c_str());
}

void DSILog::SetLogLevel(int32_t level)
{
    Support::CriticalSectionLock lock(m_lock);
    DSILoggerBase::SetLogLevel(level);
    if (0 != level)
    {
        OpenLogFile();
    }
    else
    {
        CloseLogFile();
    }
}

void DSILog::SetLogFile(const Support::orvel_wstring& name)
{
    Support::CriticalSectionLock lock(m_lock);
    // The old file is closed before the name changes and the new one opened after. At level 0 only
    // the name is stored, and a later SetLogLevel opens it.
    if (0 != GetLogLevel())
    {
        CloseLogFile();
    }
    m_fileName = name;
    if (0 != GetLogLevel())
    {
        OpenLogFile();
    }
}

void DSILog::FormatLine(int32_t level, const char*, const char* className, const char* functionName,
                        const char* format, std::string& lineFormat)
{
    lineFormat = FormatLinePrefix(false, level, className, functionName, ": ") + format + "\n";
}

void DSILog::WriteMessage(int32_t level, const char* namespaceName, const char* className,
                          const char* functionName, const char* format, va_list arguments)
{
    std::string lineFormat;
    FormatLine(level, namespaceName, className, functionName, format, lineFormat);
    Support::CriticalSectionLock lock(m_lock);
    if (nullptr == m_stream)
    {
        return;
    }
    va_list copy;
    va_copy(copy, arguments);
    vfprintf(m_stream, lineFormat.c_str(), copy);
    va_end(copy);
    fflush(m_stream);
}

} // namespace DSI
} // namespace Orvel
