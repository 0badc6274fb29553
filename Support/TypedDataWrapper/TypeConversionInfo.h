#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

class TypeMetadata;

// Translates between ODBC type codes and the internal type ids: ODBC SQL and
// C codes to ids, ids back to ODBC codes, the default C type of each SQL type
// (what SQL_C_DEFAULT means for a column) and the printable name of a type.
//
// One process-wide instance (GetInstance), built on first use and never
// changed afterwards, so any thread may read it without a lock.
class TypeConversionInfo
{
public:
    // ODBC codes covered by the two code tables: -28 to 113.
    static constexpr int16_t MIN_ODBC_CODE = -28;
    static constexpr int16_t MAX_ODBC_CODE = 113;
    static constexpr int32_t CODE_TABLE_SIZE = MAX_ODBC_CODE - MIN_ODBC_CODE + 1; // 142

    static const TypeConversionInfo& GetInstance();

    // The default C id of a SQL id (TDW_SQL_NUMERIC gives TDW_C_CHAR, for
    // example). Throws InvalidArgumentException "InvalidArgumentParam" for an
    // id without a default: every C id, TDW_SQL_NOTYPE and any other value.
    TDWType GetDefaultCType(TDWType in_srcTDWType) const;

    // The id of an ODBC SQL type code; TDW_SQL_NOTYPE when the code names no
    // supported SQL type, also for codes outside -28..113. SQL_TINYINT gives
    // the unsigned id, the other integer codes the signed ids.
    TDWType GetTDWTypeForSqlType(int16_t sqlTypeCode) const;

    // The id of an ODBC C type code; TDW_SQL_NOTYPE when the code names no
    // supported C type, also for codes outside -28..113. The ODBC 2 codes
    // SQL_C_TINYINT, SQL_C_SHORT and SQL_C_LONG give TDW_C_UTINYINT,
    // TDW_C_SSHORT and TDW_C_SLONG.
    TDWType GetTDWTypeForCType(int16_t cTypeCode) const;

    // The ODBC code of an id; 0 for the XML, custom, unused and no-type ids,
    // for the SQL interval ids and for any value outside 0..79.
    static int16_t GetOdbcTypeCode(TDWType type);

    // The printable name of the metadata's type: "SQL_C_CHAR" and so on for C
    // ids, the ODBC name ("SQL_TINYINT", "SQL_INTERVAL_DAY" …) for SQL ids, the
    // type name of a custom SQL type of no id, else "SQL_NOTYPE" or "UNKNOWN".
    static orvel_wstring GetTypeName(const TypeMetadata& metadata);

    // The prebuilt ODBC name of an ODBC SQL type code ("SQL_CHAR" for 1,
    // "SQL_DATE" for 9, "SQL_TYPE_DATE" for 91 …); "UNKNOWN" for any code
    // that names no SQL type.
    static const orvel_wstring& GetSqlTypeNameConstant(int16_t sqlTypeCode);

    // The prebuilt name of a C id 0..36 ("SQL_C_CHAR" …); "UNKNOWN" otherwise.
    static const orvel_wstring& GetCTypeNameConstant(TDWType type);

    TypeConversionInfo(const TypeConversionInfo&) = delete;
    TypeConversionInfo& operator=(const TypeConversionInfo&) = delete;

private:
    TypeConversionInfo();

    TDWType m_sqlTypeTable[CODE_TABLE_SIZE];
    TDWType m_cTypeTable[CODE_TABLE_SIZE];
    std::map<TDWType, TDWType> m_defaultCTypes;
};

// Process-wide constant texts shared by the type services and their users.
// Each is built on first use and never changes.
namespace TypeStrings {

// A non-NULL text of length 0, stored wherever an empty name is meant.
const orvel_wstring& Empty();
// Literal affixes: "'" and "0x".
const orvel_wstring& Quote();
const orvel_wstring& HexPrefix();
// Create-parameter texts: "length", "max length", "precision,scale", "precision".
const orvel_wstring& Length();
const orvel_wstring& MaxLength();
const orvel_wstring& PrecisionScale();
const orvel_wstring& Precision();
// "UNKNOWN", the name of a code that names no type.
const orvel_wstring& Unknown();
// Message keys "InvalidOperation" and "InvalidArgument".
const orvel_wstring& InvalidOperationKey();
const orvel_wstring& InvalidArgumentKey();
// Narrow texts "0", "." and "-".
const std::string& NarrowZero();
const std::string& NarrowDot();
const std::string& NarrowMinus();

} // namespace TypeStrings

} // namespace Support
} // namespace Orvel
