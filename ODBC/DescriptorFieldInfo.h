#pragma once

#include <cstdint>
#include <cstring>

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace ODBC {

class HandleDiagnostics;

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
    static DescFieldValueKind GetDescFieldValueKind(int16_t fieldId);
    // The field's macro name, or "Unknown FieldIdentifier".
    static const char* GetName(int16_t fieldId);
    // Whether the field is text (the internal getters refuse them).
    static bool IsStringField(int16_t fieldId);

    // HY091 "InvalidDescFieldIdent": a field the descriptor kind does not hold.
    [[noreturn]] static void RaiseInvalidField();
    // HY024 "DescFieldValueOutOfRange" (field name, value): an application
    // value the descriptor cannot hold safely.
    [[noreturn]] static void RaiseValueOutOfRange(int16_t fieldId, int64_t value);
    [[noreturn]] static void RaiseValueOutOfRange(int16_t fieldId, uint64_t value);

    // Writes a number of the field's width (the output may be unaligned)
    // and that width as the length; null outputs are skipped.
    template <typename T> static void WriteNumber(void* value, int32_t* length, T number)
    {
        if (nullptr != value)
        {
            std::memcpy(value, &number, sizeof(number));
        }
        if (nullptr != length)
        {
            *length = static_cast<int32_t>(sizeof(number));
        }
    }
    // Reads a count or length the setters passed by pointer; a negative one
    // is refused (RaiseValueOutOfRange), since it would end as a capacity.
    template <typename T> static T ReadNonNegative(int16_t fieldId, const void* value)
    {
        const T number = ReadNumber<T>(value);
        if (0 > number)
        {
            RaiseValueOutOfRange(fieldId, static_cast<int64_t>(number));
        }
        return number;
    }

    // The fields an implementation descriptor takes straight from an SQL type
    // description (concise type, signedness, names, radix, encoding, driver
    // attribute): writes it and answers true, or answers false for others.
    static bool WriteSqlTypeField(HandleDiagnostics* diagnostics, const Support::SqlTypeMetadata& metadata,
                                  int16_t fieldId, void* value, int32_t bufferLength, int32_t* stringLength,
                                  bool lengthsInCharacters);

    // Reads a number the setters passed by pointer.
    template <typename T> static T ReadNumber(const void* value)
    {
        T number = 0;
        std::memcpy(&number, value, sizeof(number));
        return number;
    }
};

} // namespace ODBC
} // namespace Orvel
