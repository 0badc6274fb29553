#pragma once

#include <string>

#include "DSI/DSILoggerBase.h"
#include "Support/AutoPtr.h"
#include "Support/FileHandler.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// A log in rotating files under LogPath (LogFileCount files of LogFileSize
// bytes), opened at the first record. Lines read "Dec 10 04:22:17.042 TRACE
// 5880 Class::Function: text". When the file cannot be written the record
// is dropped (never written into the application's own output); the caller
// never sees a failure, and CanWrite says why for a warning of its own.
//
// Any number of threads may write: the file handler serialises the writes.
class DSIFileLogger : public DSILoggerBase
{
public:
    explicit DSIFileLogger(const Support::orvel_wstring& fileName);
    ~DSIFileLogger() override;

    // The path of the current file.
    Support::orvel_wstring GetFileName() const;

    // Opens the file when it is not open yet: false, with the reason, when
    // it cannot be written, so that nothing is logged.
    bool CanWrite(std::string& reason);

protected:
    void WriteMessage(int32_t level, const char* namespaceName, const char* className,
                      const char* functionName, const char* format, va_list arguments) override;
    // The line's printf format: time stamp, level, thread, class::function: format.
    virtual void FormatHeader(int32_t level, const char* namespaceName, const char* className,
                              const char* functionName, const char* format, std::string& lineFormat);

private:
    Support::AutoPtr<Support::FileHandler> m_fileHandler;
};

} // namespace DSI
} // namespace Orvel
