#pragma once

#include <cstdint>
#include <map>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Answers questions about ODBC SQL type codes (SQL_CHAR, SQL_TYPE_DATE,
// SQL_INTERVAL_DAY …): classification, names, default column sizes and OLE DB
// type indicators.
//
// A data store with custom types derives from it; the composite predicates
// call the simple ones virtually, so overriding a simple predicate changes
// the composites with it. The process-wide instance is installed at start-up
// and never changes afterwards, so any thread may call it.
class SqlDataTypeUtilities
{
public:
    SqlDataTypeUtilities();
    virtual ~SqlDataTypeUtilities();

    SqlDataTypeUtilities(const SqlDataTypeUtilities&) = delete;
    SqlDataTypeUtilities& operator=(const SqlDataTypeUtilities&) = delete;

    virtual bool IsCharacterOrWide(int16_t sqlType) const;
    virtual bool IsApproximateNumeric(int16_t sqlType) const;
    virtual bool IsBinary(int16_t sqlType) const;
    virtual bool IsCharacter(int16_t sqlType) const;
    // Binary, character or wide character.
    virtual bool IsCharacterOrBinary(int16_t sqlType) const;
    virtual bool IsDatetime(int16_t sqlType) const;
    virtual bool IsExactNumeric(int16_t sqlType) const;
    virtual bool IsInteger(int16_t sqlType) const;
    virtual bool IsInterval(int16_t sqlType) const;
    virtual bool IsLong(int16_t sqlType) const;
    virtual bool IsNumeric(int16_t sqlType) const;
    // False here; a data store's custom codes answer true in a derived class.
    virtual bool IsCustomSqlType(int16_t sqlType) const;
    virtual bool IsTimeOrTimestamp(int16_t sqlType) const;
    virtual bool IsWideCharacter(int16_t sqlType) const;
    // 0 for the types whose size depends on the column (character, binary,
    // exact numeric, SQL_FLOAT, TIME and TIMESTAMP).
    virtual int32_t GetDefaultColumnSize(int16_t sqlType, bool isUnsigned) const;
    // "SQL_CHAR" … "SQL_GUID"; "UNKNOWN" for a code that names no SQL type.
    virtual orvel_wstring GetSqlTypeName(int16_t sqlType) const;
    // "TDW_SQL_CHAR" … "TDW_SQL_GUID" for the SQL ids; "TDW_SQL_NOTYPE" otherwise.
    virtual orvel_wstring GetTdwSqlTypeName(TDWType type) const;

    // 9 for the datetime codes, 10 for the interval codes, else the code.
    static int16_t GetVerboseType(int16_t sqlType);
    // 1, 2, 3 for DATE, TIME, TIMESTAMP; 1 to 13 for the interval codes 101 to
    // 113; else 0.
    static int16_t GetIntervalCode(int16_t sqlType);
    // The OLE DB type indicator of a SQL type; isSigned chooses between the
    // signed and unsigned indicators of the integer types. 0 when none.
    static int16_t GetOleDbType(int16_t sqlType, bool isSigned);

    // The installed instance; a default one until start-up installs one.
    static SqlDataTypeUtilities* GetInstance();
    // Installs an instance (start-up only, under the start-up lock), deleting
    // the one installed before; null goes back to the default.
    static void SetInstance(AutoPtr<SqlDataTypeUtilities> instance);
    // out := GetSqlTypeName(sqlType) of the installed instance.
    static void AssignSqlTypeName(int16_t sqlType, orvel_wstring& out);

    // SQL type name → ODBC code, for the 38 names of the known codes except
    // "SQL_GUID"; ordered by code units.
    const std::map<orvel_wstring, int16_t>& GetSqlTypeNameMap() const noexcept { return m_sqlTypeNames; }

private:
    std::map<orvel_wstring, int16_t> m_sqlTypeNames;
};

} // namespace Support
} // namespace Orvel
