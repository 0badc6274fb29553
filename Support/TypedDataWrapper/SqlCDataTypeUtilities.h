#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Answers questions about ODBC C type codes (SQL_C_CHAR, SQL_C_SLONG …):
// classification and names. A data store with custom C types (codes from
// 0x4000 up) derives from it. The process-wide instance is installed at
// start-up and never changes afterwards, so any thread may call it.
class SqlCDataTypeUtilities
{
public:
    // First code of the range reserved for custom C types.
    static constexpr int16_t FIRST_CUSTOM_C_TYPE = 0x4000;

    SqlCDataTypeUtilities() = default;
    virtual ~SqlCDataTypeUtilities();

    SqlCDataTypeUtilities(const SqlCDataTypeUtilities&) = delete;
    SqlCDataTypeUtilities& operator=(const SqlCDataTypeUtilities&) = delete;

    // SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY.
    virtual bool IsCharacterOrBinary(int16_t cType) const;
    virtual bool IsApproximateNumeric(int16_t cType) const;
    virtual bool IsExactNumeric(int16_t cType) const;
    virtual bool IsDatetime(int16_t cType) const;
    virtual bool IsInteger(int16_t cType) const;
    virtual bool IsInterval(int16_t cType) const;
    // False here; a data store's custom codes answer true in a derived class.
    virtual bool IsCustomCType(int16_t cType) const;
    // False here; true in a derived class when a custom C type has the field.
    virtual bool IsCustomCTypeField(int16_t cType, int16_t fieldId) const;
    // The AttributeData tag in which the ODBC layer keeps a custom
    // descriptor field's value: uint32 here.
    virtual int32_t GetCustomCTypeFieldKind(int16_t cType, int16_t fieldId) const;
    virtual bool IsTimeOrTimestamp(int16_t cType) const;
    // "SQL_C_CHAR" and so on; any other code (SQL_C_GUID, SQL_C_DEFAULT and
    // custom codes among them) in decimal digits.
    virtual orvel_wstring GetCTypeName(int16_t cType) const;
    virtual bool IsSpecialCType(int16_t cType) const;

    // The installed instance; a default one until start-up installs one.
    static SqlCDataTypeUtilities* GetInstance();
    // Installs an instance (start-up only, under the start-up lock), deleting
    // the one installed before; null goes back to the default.
    static void SetInstance(AutoPtr<SqlCDataTypeUtilities> instance);
};

} // namespace Support
} // namespace Orvel
