/*
 * Stands in for a real logger in tests and turns each call into one line of text in memory. The
 * formatted overloads pass their arguments to Record, while the exception overload and
 * LogFunctionEntry build their lines directly. Records stay in call order and are not cleared by
 * the class, so a logger shared by several steps shows them all. Tests search by prefix with Has,
 * or read m_records when they need an exact text or a count.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Support/ErrorException.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace Support {
namespace Test {

// A logger at trace level that keeps every record as "level class.function: text".
class RecordingLogger : public ILogger
{
public:
    std::string GetLocale() override { return "en-US"; }
    // A fixed value: SetLogLevel ignores its argument, so code under test cannot quieten the
    // recorder.
    int32_t GetLogLevel() override { return 6; }
    void SetLocale(const std::string&) override {}
    void SetLogLevel(int32_t) override {}

    void LogDebug(const char*, const char* className, const char* functionName, const char* format,
                  ...) override
    {
        // A variadic function cannot hand its "..." on directly, so the arguments are passed as a
        // va_list. It must be ended in the function that started it, after Record has used it.
        va_list arguments;
        va_start(arguments, format);
        Record("DEBUG", className, functionName, format, arguments);
        va_end(arguments);
    }
    void LogError(const char*, const char* className, const char* functionName, const char* format,
                  ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        Record("ERROR", className, functionName, format, arguments);
        va_end(arguments);
    }
    void LogError(const char*, const char* className, const char* functionName,
                  ErrorException& exception) override
    {
        // The text is appended as it is and not used as a format, so percent signs in it stay
        // literal and the buffer limit in Record does not apply.
        m_records.push_back(std::string("ERROR ") + className + "." + functionName + ": " +
                            exception.GetUnformattedText().ToUtf8String());
    }
    void LogFatal(const char*, const char* className, const char* functionName, const char* format,
                  ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        Record("FATAL", className, functionName, format, arguments);
        va_end(arguments);
    }
    void LogTrace(const char*, const char* className, const char* functionName, const char* format,
                  ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        Record("TRACE", className, functionName, format, arguments);
        va_end(arguments);
    }
    void LogWarning(const char*, const char* className, const char* functionName, const char* format,
                    ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        Record("WARN", className, functionName, format, arguments);
        va_end(arguments);
    }
    void LogFunctionEntry(const char* namespaceName, const char* className, const char* functionName) override
    {
        // Shares the TRACE level with LogTrace, and the word "enter" tells the two apart. This is
        // the one record that includes the namespace, for example "TRACE
        // OrvelCredentialFactory.GetAuthenticatedCredentials: enter Orvel::Support".
        m_records.push_back(std::string("TRACE ") + className + "." + functionName + ": enter " +
                            namespaceName);
    }
    void LogInfo(const char*, const char* className, const char* functionName, const char* format,
                 ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        Record("INFO", className, functionName, format, arguments);
        va_end(arguments);
    }

    // True when a record starts with the given text.
    bool Has(const std::string& start) const
    {
        for (const std::string& record : m_records)
        {
            // compare looks at no more than start.size() characters from the front. A record
            // shorter than start does not match, and an empty start matches the first record.
            if (0 == record.compare(0, start.size(), start))
            {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> m_records;

private:
    void Record(const char* level, const char* className, const char* functionName, const char* format,
                va_list arguments)
    {
        // vsnprintf never writes past the buffer: a longer message is cut to 2047 characters plus
        // the terminator, while the level and names are added afterwards and are not cut.
        char text[2048];
        vsnprintf(text, sizeof(text), format, arguments);
        m_records.push_back(std::string(level) + " " + className + "." + functionName + ": " + text);
    }
};

} // namespace Test
} // namespace Support
} // namespace Orvel
