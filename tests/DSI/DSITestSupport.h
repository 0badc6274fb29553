/*
 * Supplies the value holder and the recording logger that the data-store tests share. A Holder
 * builds a type description first and then a value from it, which conversion code under test fills
 * and the test reads back as raw bytes. The logger formats its printf-style records through one
 * private routine and appends them to a public list, while function entries and exceptions go to
 * the same list directly. Records stay in call order, so a test can compare them by position.
 */
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace DSI {
namespace Test {

// A type description and a value holder of one SQL type, for the tests.
struct Holder
{
    // The encoding must be set on the description before the value is made, because the value is
    // built from that description. ENC_UNSET leaves whatever encoding the factory chose.
    Holder(int16_t sqlType, Support::EncodingType encoding = Support::ENC_UNSET)
        : m_metadata(
              Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0))
    {
        if (Support::ENC_UNSET != encoding)
        {
            m_metadata->m_encoding = encoding;
        }
        m_data = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get());
    }

    // Copies by explicit length, so zero bytes inside UTF-16 or binary values survive instead of
    // ending the string.
    std::string Bytes() const
    {
        return std::string(static_cast<const char*>(m_data->GetBuffer()), m_data->GetLength());
    }

    // Declared before m_data, which is made from a raw pointer to it: members are destroyed in
    // reverse order, so the value goes first.
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
};

// These equal the ODBC SQL type codes, the numbering that the metadata factory is given.
constexpr int16_t SQL_TYPE_VARCHAR = 12;
constexpr int16_t SQL_TYPE_WVARCHAR = -9;
constexpr int16_t SQL_TYPE_VARBINARY = -3;
constexpr int16_t SQL_TYPE_INTEGER = 4;
constexpr int16_t SQL_TYPE_SMALLINT = 5;

// Keeps the records a logger of its level receives, as "Class::Function: text".
class RecordingLogger : public Support::ILogger
{
public:
    explicit RecordingLogger(int32_t level) : m_level(level) {}

    // The level is reported to callers but filters nothing here: a record that arrives is kept
    // whatever m_level says.
    int32_t GetLogLevel() override { return m_level; }
    // The attribute counts the implicit this as argument 1, which makes the format the fifth and
    // its values start at the sixth.
    void LogDebug(const char*, const char* className, const char* functionName, const char* format,
                  ...) override __attribute__((format(printf, 5, 6)))
    {
        va_list arguments;
        va_start(arguments, format);
        Record(className, functionName, format, arguments);
        va_end(arguments);
    }
    void LogError(const char*, const char* className, const char* functionName, const char* format,
                  ...) override __attribute__((format(printf, 5, 6)))
    {
        va_list arguments;
        va_start(arguments, format);
        Record(className, functionName, format, arguments);
        va_end(arguments);
    }
    void LogFunctionEntry(const char*, const char* className, const char* functionName) override
    {
        m_lines.push_back(std::string("ENTRY ") + className + "::" + functionName);
    }
    void LogInfo(const char*, const char* className, const char* functionName, const char* format,
                 ...) override __attribute__((format(printf, 5, 6)))
    {
        va_list arguments;
        va_start(arguments, format);
        Record(className, functionName, format, arguments);
        va_end(arguments);
    }

    std::string GetLocale() override { return "en-US"; }
    void LogError(const char*, const char* className, const char* functionName, Support::ErrorException&) override
    {
        // The exception is not read; a fixed marker stands in its place.
        m_lines.push_back(std::string(className) + "::" + functionName + ": <exception>");
    }
    void LogFatal(const char*, const char* className, const char* functionName, const char* format,
                  ...) override __attribute__((format(printf, 5, 6)))
    {
        va_list arguments;
        va_start(arguments, format);
        Record(className, functionName, format, arguments);
        va_end(arguments);
    }
    void LogTrace(const char*, const char* className, const char* functionName, const char* format,
                  ...) override __attribute__((format(printf, 5, 6)))
    {
        va_list arguments;
        va_start(arguments, format);
        Record(className, functionName, format, arguments);
        va_end(arguments);
    }
    void LogWarning(const char*, const char* className, const char* functionName, const char* format,
                  ...) override __attribute__((format(printf, 5, 6)))
    {
        va_list arguments;
        va_start(arguments, format);
        Record(className, functionName, format, arguments);
        va_end(arguments);
    }
    void SetLocale(const std::string&) override {}
    void SetLogLevel(int32_t level) override { m_level = level; }

    std::vector<std::string> m_lines;

private:
    // The severity is not part of the line, so a debug and an error record with the same text look
    // alike.
    void Record(const char* className, const char* functionName, const char* format, va_list arguments)
    {
        char text[2048];
        // Longer text is cut to 2047 characters plus the terminator.
        vsnprintf(text, sizeof(text), format, arguments);
        m_lines.push_back(std::string(className) + "::" + functionName + ": " + text);
    }

    int32_t m_level;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
