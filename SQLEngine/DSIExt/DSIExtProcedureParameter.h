#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// One parameter description of a data store's procedure, held by value: what
// the procedure-call node checks arguments against and what
// SQLProcedureColumns lists.
class DSIExtProcedureParameter
{
public:
    DSIExtProcedureParameter(int32_t parameterType, uint16_t position, int16_t sqlType,
                             const Support::orvel_wstring& name = Support::orvel_wstring())
        : m_name(name), m_parameterType(parameterType), m_position(position), m_sqlType(sqlType)
    {}

    // 1 input, 2 input/output, 4 output, 5 return value.
    int32_t GetParameterType() const noexcept { return m_parameterType; }
    // 0 for the return value.
    uint16_t GetPosition() const noexcept { return m_position; }
    bool HasDefaultValue() const noexcept { return m_hasDefaultValue; }
    int16_t GetSqlType() const noexcept { return m_sqlType; }
    bool IsUnsigned() const noexcept { return m_isUnsigned; }
    uint16_t GetPrecision() const noexcept { return m_precision; }
    uint16_t GetScale() const noexcept { return m_scale; }
    // The length or interval leading precision.
    uint32_t GetLength() const noexcept { return m_length; }
    Support::EncodingType GetEncoding() const noexcept { return m_encoding; }
    void GetName(Support::orvel_wstring& name) const { name = m_name; }
    bool IsUnnamed() const noexcept { return m_name.IsEmpty(); }
    // The column size SQLProcedureColumns derives its octet lengths from.
    int32_t GetColumnSize() const noexcept { return m_columnSize; }
    int32_t GetRadix() const noexcept { return m_radix; }
    // 0 no NULLs, 1 nullable, any other value unknown.
    int32_t GetNullable() const noexcept { return m_nullable; }
    int16_t GetCustomTypeCode() const noexcept { return m_customTypeCode; }

    // A new type description of the parameter: its SQL type and signedness,
    // precision, scale, length and encoding. Raises the type factory's errors
    // for a type or precision it refuses.
    Support::AutoPtr<Support::SqlTypeMetadata> MakeTypeMetadata() const;

    Support::orvel_wstring m_name;
    int32_t m_parameterType;
    uint16_t m_position;
    int16_t m_sqlType;
    bool m_hasDefaultValue = false;
    bool m_isUnsigned = false;
    uint16_t m_precision = 0;
    uint16_t m_scale = 0;
    uint32_t m_length = 0;
    Support::EncodingType m_encoding = Support::ENC_UNSET;
    int32_t m_columnSize = 0;
    int32_t m_radix = 0;
    int32_t m_nullable = 2;
    int16_t m_customTypeCode = 0;
};

} // namespace SQLEngine
} // namespace Orvel
