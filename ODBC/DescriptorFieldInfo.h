#pragma once

#include <cstdint>

namespace Orvel {
namespace ODBC {

// How SQLSetDescField's value argument is read for a field.
enum class DescFieldValueKind
{
    POINTER = 0,
    STRING = 1,
    INT16 = 2,
    UINT16 = 3,
    INT32 = 4,
    UINT32 = 5,
    SQLLEN = 6,
    SQLULEN = 7
};

// The driver's own descriptor fields.
constexpr int16_t SQL_DESC_DATA_SOURCE_TYPE = 16385;
// The encoding of the value's character data (an EncodingType).
constexpr int16_t DESC_FIELD_ENCODING = 16386;
// The type description's 16-bit driver attribute (1 unless a data store sets it).
constexpr int16_t DESC_FIELD_DRIVER_ATTRIBUTE = 16387;

// The value kinds and log names of descriptor field identifiers.
class DescriptorFieldInfo
{
public:
    // Throws ErrorException "InvalidDescFieldIdent" (HY091) for an
    // identifier without a value kind.
    static DescFieldValueKind GetValueKind(int16_t fieldId);
    // The field's macro name, or "Unknown FieldIdentifier".
    static const char* GetName(int16_t fieldId);
    // Whether the field is text (the internal getters refuse them).
    static bool IsStringField(int16_t fieldId);
};

} // namespace ODBC
} // namespace Orvel
