#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "DSI/DSILoggerBase.h"
#include "Support/CriticalSection.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// A plain log: lines appended to one file of its own (never rotated), or to
// the standard error stream when the file cannot be opened. The base of the
// SQL engine's tree logs, which may change the line format.
//
// Each record is printed and flushed under the log's lock, so lines of
// different threads never interleave.
class DSILog : public DSILoggerBase
{
public:
    // The file is LogPath + name, opened at once unless the level is 0.
    explicit DSILog(const Support::orvel_wstring& name);
    ~DSILog() override;

    DSILog(const DSILog&) = delete;
    DSILog& operator=(const DSILog&) = delete;

    // The message is resolved even when the record is then dropped.
    void LogError(const char* namespaceName, const char* className, const char* functionName,
                  Support::ErrorException& exception) override;
    using DSILoggerBase::LogError;
    // A non-zero level opens the file; 0 closes it.
    void SetLogLevel(int32_t level) override;
    // Moves the output to the named file (no LogPath in front).
    virtual void SetLogFile(const Support::orvel_wstring& name);

    const Support::orvel_wstring& GetFileName() const noexcept { return m_fileName; }
    bool IsWritingToStandardError() const noexcept { return (nullptr != m_stream) && !m_ownsStream; }
    bool IsOpen() const noexcept { return nullptr != m_stream; }

protected:
    // The printf format of one line: "Dec 10 04:22:17 INFO  5880
    // Class::Function: " + format + "\n".
    virtual void FormatLine(int32_t level, const char* namespaceName, const char* className,
                            const char* functionName, const char* format, std::string& lineFormat);
    void WriteMessage(int32_t level, const char* namespaceName, const char* className,
                      const char* functionName, const char* format, va_list arguments) override;
    // Opens the file, or takes the standard error stream; nothing when open.
    void OpenLogFile();
    Support::CriticalSection& GetLock() { return m_lock; }

private:
    void CloseLogFile();

    FILE* m_stream;
    Support::orvel_wstring m_fileName;
    Support::CriticalSection m_lock;
    bool m_ownsStream;
};

} // namespace DSI
} // namespace Orvel
