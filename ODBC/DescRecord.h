#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {
class TypeMetadata;
} // namespace Support

namespace ODBC {

class HandleDiagnostics;

// One record of an application or implementation parameter descriptor: the
// verbose type, the datetime/interval subcode and the ODBC rules that keep
// them consistent with the concise type, which the kinds keep in their type
// description. Records take no lock: their descriptor's guards them.
class DescRecord
{
public:
    DescRecord() = default;
    DescRecord(const DescRecord&) = delete;
    DescRecord& operator=(const DescRecord&) = delete;
    virtual ~DescRecord();

    virtual bool IsValidVerboseType(int16_t type) const = 0;
    // SQL_DESC_CONCISE_TYPE write; sets TYPE and the subcode with it.
    virtual void SetConciseType(int16_t conciseType) = 0;
    // SQL_DESC_TYPE write: SQL_DATETIME and SQL_INTERVAL take the concise
    // type from the current subcode.
    void SetVerboseType(int16_t type);
    // The ODBC consistency check of a record about to be used.
    void ValidateConsistency(int16_t conciseType, const Support::TypeMetadata& metadata) const;

    // Field read: numbers write 2, 4 or 8 bytes and that length; text goes
    // to the buffer with its full length (bytes or characters) and a
    // truncation warning to the diagnostics, when given.
    virtual void GetField(HandleDiagnostics* diagnostics, int16_t fieldId, void* value, int32_t bufferLength,
                          int32_t* stringLength, bool lengthsInCharacters) = 0;
    // Field write; the value arrives as SetField of the descriptor read it
    // (numbers behind the pointer, pointer fields as the pointer itself, text
    // as the application's text of bufferLength bytes).
    virtual void SetField(int16_t fieldId, void* value, int32_t bufferLength) = 0;

    int16_t GetVerboseType() const { return m_type; }
    int16_t GetIntervalCode() const { return m_intervalCode; }

    // SQL_DATETIME for the date/time codes, SQL_INTERVAL for the interval
    // codes, any other code unchanged.
    static int16_t ConciseToVerboseType(int16_t conciseType);
    // The SQL_CODE_* subcode of a date/time or interval code, else 0.
    static int16_t ConciseToIntervalCode(int16_t conciseType);
    // 1-3 to the typed date/time codes; others throw "InvalidDatetimeSubcodeIdent" (HY021).
    static int16_t DatetimeSubcodeToConciseType(int16_t subCode);
    // 1-13 to the interval codes; others throw "InvalidIntevalSubcodeIdent" (HY021).
    static int16_t IntervalSubcodeToConciseType(int16_t subCode);

protected:
    // Whether a concise code is acceptable: a verbose type of the kind, a
    // date/time or interval code, or a custom type of the kind.
    virtual bool IsAcceptedConciseType(int16_t conciseType) const = 0;
    // Whether the code is a custom type of the kind (C or SQL).
    virtual bool IsCustomType(int16_t code) const = 0;
    // TYPE and subcode from a concise code.
    void SetTypeFromConcise(int16_t conciseType);

    int16_t m_type = 99; // SQL_C_DEFAULT
    int16_t m_intervalCode = 0;
};

} // namespace ODBC
} // namespace Orvel
