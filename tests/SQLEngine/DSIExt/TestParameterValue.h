/*
 * Stands in for a bound parameter by keeping its value and description in public fields behind
 * IParameterSource. A test sets the value through the constructor, code under test reads it
 * through GetInputBuffer or writes a description through the setters, and the test can then
 * inspect the fields. A few properties are fixed, and their setters discard what they are given.
 */
#pragma once

#include <cstdint>
#include <string>

#include "DSI/IParameterSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
// A forward declaration is enough because only pointers to SqlData are used here.
class SqlData;
}
namespace SQLEngine {
namespace Test {

// One parameter value of a set, or a description the executor writes.
class TestParameterValue : public DSI::IParameterSource
{
public:
    TestParameterValue(uint16_t number, int16_t sqlType, const std::string& bytes, bool isNull = false,
                       bool isDefault = false)
        : m_number(number), m_sqlType(sqlType), m_bytes(bytes), m_isNull(isNull), m_isDefault(isDefault)
    {}

    uint32_t GetColumnSize() override { return 0; }
    // Separate from the size of the value: it stays 0 until SetLength is called, whatever bytes
    // are held.
    uint32_t GetLength() override { return m_length; }
    const Support::orvel_wstring& GetName() override { return m_name; }
    int32_t GetNumPrecRadix() override { return 0; }
    int GetParameterType() override { return m_parameterType; }
    // Stored signed as the setter receives it and returned unsigned, so a stored -1 reads as
    // 65535.
    uint16_t GetPrecision() override { return static_cast<uint16_t>(m_precision); }
    uint16_t GetScale() override { return static_cast<uint16_t>(m_scale); }
    uint32_t GetEncoding() override { return 0; }
    int16_t GetSqlType() override { return m_sqlType; }
    int GetNullable() override { return m_nullable; }
    bool IsUnsigned() override { return m_isUnsigned; }
    uint16_t GetParameterNumber() override { return m_number; }
    bool IsCaseSensitive() override { return false; }
    bool IsUnnamed() override { return m_isUnnamed; }
    void SetCaseSensitive(bool) override {}
    void SetColumnSize(int32_t) override {}
    void SetLength(uint32_t length) override { m_length = length; }
    void SetName(const Support::orvel_wstring& name) override { m_name = name; }
    void SetParameterType(int parameterType) override { m_parameterType = parameterType; }
    void SetPrecision(int16_t precision) override { m_precision = precision; }
    void SetScale(int16_t scale) override { m_scale = scale; }
    void SetEncoding(int32_t) override {}
    void SetNullable(int nullable) override { m_nullable = nullable; }
    void SetSqlType(int16_t sqlType) override { m_sqlType = sqlType; }
    void SetUnnamed(bool isUnnamed) override { m_isUnnamed = isUnnamed; }
    // Counts the bytes held and does not look at the NULL flag, unlike GetInputBuffer.
    int64_t GetOctetLength() override { return static_cast<int64_t>(m_bytes.size()); }
    // The setters do not raise this flag; a test that needs it sets m_isChanged itself.
    bool IsMetadataChanged() override { return m_isChanged; }
    void SetUnsigned(bool isUnsigned) override { m_isUnsigned = isUnsigned; }
    Support::SqlData* GetOutputData() override { return m_outputData; }
    bool IsValuePushed() override { return false; }
    bool IsNull() override { return m_isNull; }
    bool IsDefault() override { return m_isDefault; }
    // NULL gives a null pointer and length 0, while an empty value gives length 0 with a non-null
    // pointer, so callers can tell them apart. The buffer belongs to m_bytes and is valid only
    // while that string is unchanged.
    const void* GetInputBuffer(uint32_t& length) override
    {
        length = m_isNull ? 0 : static_cast<uint32_t>(m_bytes.size());
        return m_isNull ? nullptr : m_bytes.data();
    }
    // With no input data object and IsValuePushed false, the value is reachable only through
    // GetInputBuffer.
    Support::SqlData* GetInputData() override { return nullptr; }

    // What a result factory sees of the value: "D" for DEFAULT, "N" for
    // NULL, else the bytes.
    std::string Show() const { return m_isDefault ? "D" : (m_isNull ? "N" : m_bytes); }

    uint16_t m_number;
    int16_t m_sqlType;
    std::string m_bytes;
    bool m_isNull;
    // Show tests this flag before m_isNull, so a value with both set reads "D". GetInputBuffer
    // ignores it.
    bool m_isDefault;
    bool m_isChanged = false;
    Support::orvel_wstring m_name;
    // SetName leaves this flag alone; a named parameter also needs SetUnnamed(false).
    bool m_isUnnamed = true;
    uint32_t m_length = 0;
    int m_parameterType = 0;
    int16_t m_precision = 0;
    int16_t m_scale = 0;
    // -1 is none of ODBC's nullability codes 0, 1 and 2, so a description that was never written
    // can be recognized.
    int m_nullable = -1;
    bool m_isUnsigned = false;
    // Not owned: whoever sets the pointer keeps the object alive and frees it.
    Support::SqlData* m_outputData = nullptr;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
