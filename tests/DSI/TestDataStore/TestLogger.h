#pragma once

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "DSI/DSILoggerBase.h"

namespace Orvel {
namespace DSI {
namespace Test {

// A logger that keeps its records in memory as "LEVEL Class::Function: text",
// with the level and filter rules of the logger base.
class TestLogger : public DSILoggerBase
{
public:
    TestLogger() { SetLogLevel(6); }

    std::vector<std::string> GetRecords()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.clear();
    }
    // The number of records that contain the text.
    size_t Count(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& record : GetRecords())
        {
            count += (std::string::npos != record.find(text)) ? 1 : 0;
        }
        return count;
    }

protected:
    void WriteMessage(int32_t level, const char*, const char* className, const char* functionName,
                      const char* format, va_list arguments) override
    {
        char text[4096];
        va_list copy;
        va_copy(copy, arguments);
        vsnprintf(text, sizeof(text), format, copy);
        va_end(copy);
        static const char* const names[] = {"OFF", "FATAL", "ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
        const char* name = ((0 <= level) && (level <= 6)) ? names[level] : "UNKWN";
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.push_back(std::string(name) + " " + className + "::" + functionName + ": " + text);
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_records;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
