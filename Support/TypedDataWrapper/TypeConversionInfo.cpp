/*
 * Turns ODBC type codes into internal type ids and back, and supplies default C types and
 * printable type names. The constant tables at the top hold the facts; the constructor spreads
 * three of them into two arrays indexed by code and one map, which the lookup methods then read.
 * The static methods need no instance: they read the constant tables directly or go through name
 * tables that are built on first use. Lookups by code share one range check and one offset, so a
 * code must pass the check before it becomes an index. All the lazily built objects stay alive
 * until the process ends, so the references handed out never dangle.
 */
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <string>
#include <vector>

#include <sqlext.h>

#include "Support/InvalidArgumentException.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace Support {

namespace {

// Unit name that goes with the parameter name and line number into the position parameters of a
// thrown exception.
const char* const SOURCE_UNIT = "TypedDataWrapper/TypeConversionInfo";

// ODBC code of every id 0..79, and the name of every C id 0..38.
struct IdEntry
{
    // The row's position is the id, so rows must stay in the order of the TDWType enumerators,
    // with a filler row for 38. A 0 means that the id has no ODBC code.
    int16_t m_odbcCode;
    // Null from TDW_C_CUSTOM on, except for the filler row 38. CTypeNameTable reads this field for
    // ids 0 to 36 and so never builds a text from a null pointer.
    const char16_t* m_cName;
};

// clang-format off
const IdEntry ID_TABLE[TDW_SQL_NOTYPE + 1] = {
    { SQL_C_CHAR, u"SQL_C_CHAR" },
    { SQL_C_BIT, u"SQL_C_BIT" },
    { SQL_C_WCHAR, u"SQL_C_WCHAR" },
    { SQL_C_BINARY, u"SQL_C_BINARY" },
    { SQL_C_NUMERIC, u"SQL_C_NUMERIC" },
    { SQL_C_STINYINT, u"SQL_C_STINYINT" },
    { SQL_C_UTINYINT, u"SQL_C_UTINYINT" },
    { SQL_C_TINYINT, u"SQL_C_TINYINT" },
    { SQL_C_SBIGINT, u"SQL_C_SBIGINT" },
    { SQL_C_UBIGINT, u"SQL_C_UBIGINT" },
    { SQL_C_SSHORT, u"SQL_C_SSHORT" },
    { SQL_C_USHORT, u"SQL_C_USHORT" },
    { SQL_C_SHORT, u"SQL_C_SHORT" },
    { SQL_C_SLONG, u"SQL_C_SLONG" },
    { SQL_C_ULONG, u"SQL_C_ULONG" },
    { SQL_C_LONG, u"SQL_C_LONG" },
    { SQL_C_FLOAT, u"SQL_C_FLOAT" },
    { SQL_C_DOUBLE, u"SQL_C_DOUBLE" },
    { SQL_C_TYPE_DATE, u"SQL_C_TYPE_DATE" },
    { SQL_C_TYPE_TIME, u"SQL_C_TYPE_TIME" },
    { SQL_C_TYPE_TIMESTAMP, u"SQL_C_TYPE_TIMESTAMP" },
    { SQL_C_INTERVAL_DAY, u"SQL_C_INTERVAL_DAY" },
    { SQL_C_INTERVAL_DAY_TO_HOUR, u"SQL_C_INTERVAL_DAY_TO_HOUR" },
    { SQL_C_INTERVAL_DAY_TO_MINUTE, u"SQL_C_INTERVAL_DAY_TO_MINUTE" },
    { SQL_C_INTERVAL_DAY_TO_SECOND, u"SQL_C_INTERVAL_DAY_TO_SECOND" },
    { SQL_C_INTERVAL_HOUR, u"SQL_C_INTERVAL_HOUR" },
    { SQL_C_INTERVAL_HOUR_TO_MINUTE, u"SQL_C_INTERVAL_HOUR_TO_MINUTE" },
    { SQL_C_INTERVAL_HOUR_TO_SECOND, u"SQL_C_INTERVAL_HOUR_TO_SECOND" },
    { SQL_C_INTERVAL_MINUTE, u"SQL_C_INTERVAL_MINUTE" },
    { SQL_C_INTERVAL_MINUTE_TO_SECOND, u"SQL_C_INTERVAL_MINUTE_TO_SECOND" },
    { SQL_C_INTERVAL_MONTH, u"SQL_C_INTERVAL_MONTH" },
    { SQL_C_INTERVAL_SECOND, u"SQL_C_INTERVAL_SECOND" },
    { SQL_C_INTERVAL_YEAR, u"SQL_C_INTERVAL_YEAR" },
    { SQL_C_INTERVAL_YEAR_TO_MONTH, u"SQL_C_INTERVAL_YEAR_TO_MONTH" },
    { SQL_C_GUID, u"SQL_C_GUID" },
    { SQL_C_DEFAULT, u"SQL_C_DEFAULT" },
    { 0, u"SQL_C_XML" },
    { 0, nullptr },          // TDW_C_CUSTOM: named by its ODBC code
    { 0, u"UNKNOWN" },       // 38
    { SQL_CHAR, nullptr },
    { SQL_VARCHAR, nullptr },
    { SQL_LONGVARCHAR, nullptr },
    { SQL_WCHAR, nullptr },
    { SQL_WVARCHAR, nullptr },
    { SQL_WLONGVARCHAR, nullptr },
    { SQL_BIT, nullptr },
    { SQL_BINARY, nullptr },
    { SQL_VARBINARY, nullptr },
    { SQL_LONGVARBINARY, nullptr },
    { SQL_NUMERIC, nullptr },
    { SQL_DECIMAL, nullptr },
    { SQL_TINYINT, nullptr },
    { SQL_TINYINT, nullptr },
    { SQL_SMALLINT, nullptr },
    { SQL_SMALLINT, nullptr },
    { SQL_INTEGER, nullptr },
    { SQL_INTEGER, nullptr },
    { SQL_BIGINT, nullptr },
    { SQL_BIGINT, nullptr },
    { SQL_REAL, nullptr },
    { SQL_FLOAT, nullptr },
    { SQL_DOUBLE, nullptr },
    { SQL_TYPE_DATE, nullptr },
    { SQL_TYPE_TIME, nullptr },
    { SQL_TYPE_TIMESTAMP, nullptr },
    // The SQL interval ids carry no ODBC code; their C twins do.
    { 0, nullptr }, { 0, nullptr }, { 0, nullptr }, { 0, nullptr }, { 0, nullptr }, { 0, nullptr }, { 0, nullptr },
    { 0, nullptr }, { 0, nullptr }, { 0, nullptr }, { 0, nullptr }, { 0, nullptr }, { 0, nullptr },
    { SQL_GUID, nullptr },
    { 0, nullptr },          // TDW_SQL_NOTYPE
};

// The ODBC SQL code whose name a SQL id 39..78 prints (both integer ids of a
// width print the same name; the interval ids print the interval names).
const int16_t SQL_NAME_CODE_BY_ID[TDW_LAST_SQL_TYPE - TDW_FIRST_SQL_TYPE + 1] = {
    SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR, SQL_BIT,
    SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY, SQL_NUMERIC, SQL_DECIMAL,
    SQL_TINYINT, SQL_TINYINT, SQL_SMALLINT, SQL_SMALLINT, SQL_INTEGER, SQL_INTEGER, SQL_BIGINT, SQL_BIGINT,
    SQL_REAL, SQL_FLOAT, SQL_DOUBLE, SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP,
    SQL_INTERVAL_DAY, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND,
    SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE,
    SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MONTH, SQL_INTERVAL_SECOND, SQL_INTERVAL_YEAR,
    SQL_INTERVAL_YEAR_TO_MONTH, SQL_GUID,
};

// Pairs a code with its name. The SQL names are keyed by ODBC code and not by id because SQL_DATE,
// SQL_TIME and SQL_TIMESTAMP have names of their own but share their ids with the SQL_TYPE_ forms.
struct CodeName
{
    // Must lie within MIN_ODBC_CODE to MAX_ODBC_CODE, since the name table turns it into an index
    // without a check.
    int16_t m_code;
    const char16_t* m_name;
};

// The 39 ODBC SQL type names.
const CodeName SQL_TYPE_NAMES[] = {
    { SQL_BIGINT, u"SQL_BIGINT" },
    { SQL_BINARY, u"SQL_BINARY" },
    { SQL_BIT, u"SQL_BIT" },
    { SQL_CHAR, u"SQL_CHAR" },
    { SQL_DATE, u"SQL_DATE" },
    { SQL_DECIMAL, u"SQL_DECIMAL" },
    { SQL_DOUBLE, u"SQL_DOUBLE" },
    { SQL_FLOAT, u"SQL_FLOAT" },
    { SQL_GUID, u"SQL_GUID" },
    { SQL_INTEGER, u"SQL_INTEGER" },
    { SQL_INTERVAL_DAY, u"SQL_INTERVAL_DAY" },
    { SQL_INTERVAL_DAY_TO_HOUR, u"SQL_INTERVAL_DAY_TO_HOUR" },
    { SQL_INTERVAL_DAY_TO_MINUTE, u"SQL_INTERVAL_DAY_TO_MINUTE" },
    { SQL_INTERVAL_DAY_TO_SECOND, u"SQL_INTERVAL_DAY_TO_SECOND" },
    { SQL_INTERVAL_HOUR, u"SQL_INTERVAL_HOUR" },
    { SQL_INTERVAL_HOUR_TO_MINUTE, u"SQL_INTERVAL_HOUR_TO_MINUTE" },
    { SQL_INTERVAL_HOUR_TO_SECOND, u"SQL_INTERVAL_HOUR_TO_SECOND" },
    { SQL_INTERVAL_MINUTE, u"SQL_INTERVAL_MINUTE" },
    { SQL_INTERVAL_MINUTE_TO_SECOND, u"SQL_INTERVAL_MINUTE_TO_SECOND" },
    { SQL_INTERVAL_MONTH, u"SQL_INTERVAL_MONTH" },
    { SQL_INTERVAL_SECOND, u"SQL_INTERVAL_SECOND" },
    { SQL_INTERVAL_YEAR, u"SQL_INTERVAL_YEAR" },
    { SQL_INTERVAL_YEAR_TO_MONTH, u"SQL_INTERVAL_YEAR_TO_MONTH" },
    { SQL_LONGVARBINARY, u"SQL_LONGVARBINARY" },
    { SQL_LONGVARCHAR, u"SQL_LONGVARCHAR" },
    { SQL_NUMERIC, u"SQL_NUMERIC" },
    { SQL_REAL, u"SQL_REAL" },
    { SQL_SMALLINT, u"SQL_SMALLINT" },
    { SQL_TIME, u"SQL_TIME" },
    { SQL_TIMESTAMP, u"SQL_TIMESTAMP" },
    { SQL_TINYINT, u"SQL_TINYINT" },
    { SQL_TYPE_DATE, u"SQL_TYPE_DATE" },
    { SQL_TYPE_TIME, u"SQL_TYPE_TIME" },
    { SQL_TYPE_TIMESTAMP, u"SQL_TYPE_TIMESTAMP" },
    { SQL_VARBINARY, u"SQL_VARBINARY" },
    { SQL_VARCHAR, u"SQL_VARCHAR" },
    { SQL_WCHAR, u"SQL_WCHAR" },
    { SQL_WLONGVARCHAR, u"SQL_WLONGVARCHAR" },
    { SQL_WVARCHAR, u"SQL_WVARCHAR" },
};

// One row of a lookup from a number to a type id, used by the two code tables and by the list of
// default C types.
struct CodeId
{
    // An ODBC code in SQL_CODE_ENTRIES and C_CODE_ENTRIES, but an internal SQL id in
    // DEFAULT_C_TYPES. TDW_SQL_NUMERIC is stored there as 49, not as the ODBC code 2, so those
    // rows must not be passed to CodeIndex.
    int16_t m_code;
    TDWType m_type;
};

// Several codes may lead to one id: SQL_DATE (9) and SQL_TYPE_DATE (91) both give
// TDW_SQL_TYPE_DATE. No code is listed twice, so the order of the rows does not matter.
// TDW_SQL_STINYINT, TDW_SQL_USMALLINT, TDW_SQL_UINTEGER and TDW_SQL_UBIGINT have no row, because
// ODBC has no separate SQL code for signedness; a lookup by code cannot yield them.
const CodeId SQL_CODE_ENTRIES[] = {
    { SQL_CHAR, TDW_SQL_CHAR },
    { SQL_VARCHAR, TDW_SQL_VARCHAR },
    { SQL_LONGVARCHAR, TDW_SQL_LONGVARCHAR },
    { SQL_WCHAR, TDW_SQL_WCHAR },
    { SQL_WVARCHAR, TDW_SQL_WVARCHAR },
    { SQL_WLONGVARCHAR, TDW_SQL_WLONGVARCHAR },
    { SQL_BIT, TDW_SQL_BIT },
    { SQL_BINARY, TDW_SQL_BINARY },
    { SQL_VARBINARY, TDW_SQL_VARBINARY },
    { SQL_LONGVARBINARY, TDW_SQL_LONGVARBINARY },
    { SQL_NUMERIC, TDW_SQL_NUMERIC },
    { SQL_DECIMAL, TDW_SQL_DECIMAL },
    { SQL_TINYINT, TDW_SQL_UTINYINT },
    { SQL_SMALLINT, TDW_SQL_SSMALLINT },
    { SQL_INTEGER, TDW_SQL_SINTEGER },
    { SQL_BIGINT, TDW_SQL_SBIGINT },
    { SQL_REAL, TDW_SQL_REAL },
    { SQL_FLOAT, TDW_SQL_FLOAT },
    { SQL_DOUBLE, TDW_SQL_DOUBLE },
    { SQL_TYPE_DATE, TDW_SQL_TYPE_DATE },
    { SQL_DATE, TDW_SQL_TYPE_DATE },
    { SQL_TYPE_TIME, TDW_SQL_TYPE_TIME },
    { SQL_TIME, TDW_SQL_TYPE_TIME },
    { SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP },
    { SQL_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP },
    { SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR },
    { SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH },
    { SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY },
    { SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR },
    { SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE },
    { SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND },
    { SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH },
    { SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR },
    { SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE },
    { SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND },
    { SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE },
    { SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND },
    { SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND },
    { SQL_GUID, TDW_SQL_GUID },
};

// Kept apart from the SQL codes because the two code sets overlap: 1 is both SQL_CHAR and
// SQL_C_CHAR, yet it must give id 39 in one table and id 0 in the other. TDW_C_TINYINT,
// TDW_C_SHORT and TDW_C_LONG are never results, as their codes are mapped to ids of definite
// signedness. TDW_C_XML and TDW_C_CUSTOM have no row either. SQL_C_DEFAULT gives TDW_C_DEFAULT,
// which names no concrete type; GetDefaultCType finds one from the SQL id.
const CodeId C_CODE_ENTRIES[] = {
    { SQL_C_CHAR, TDW_C_CHAR },
    { SQL_C_WCHAR, TDW_C_WCHAR },
    { SQL_C_BIT, TDW_C_BIT },
    { SQL_C_BINARY, TDW_C_BINARY },
    { SQL_C_NUMERIC, TDW_C_NUMERIC },
    { SQL_C_STINYINT, TDW_C_STINYINT },
    { SQL_C_UTINYINT, TDW_C_UTINYINT },
    { SQL_C_TINYINT, TDW_C_UTINYINT },
    { SQL_C_SSHORT, TDW_C_SSHORT },
    { SQL_C_USHORT, TDW_C_USHORT },
    { SQL_C_SHORT, TDW_C_SSHORT },
    { SQL_C_SLONG, TDW_C_SLONG },
    { SQL_C_ULONG, TDW_C_ULONG },
    { SQL_C_LONG, TDW_C_SLONG },
    { SQL_C_SBIGINT, TDW_C_SBIGINT },
    { SQL_C_UBIGINT, TDW_C_UBIGINT },
    { SQL_C_FLOAT, TDW_C_FLOAT },
    { SQL_C_DOUBLE, TDW_C_DOUBLE },
    { SQL_C_TYPE_DATE, TDW_C_TYPE_DATE },
    { SQL_C_DATE, TDW_C_TYPE_DATE },
    { SQL_C_TYPE_TIME, TDW_C_TYPE_TIME },
    { SQL_C_TIME, TDW_C_TYPE_TIME },
    { SQL_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP },
    { SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP },
    { SQL_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY },
    { SQL_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR },
    { SQL_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_MINUTE },
    { SQL_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND },
    { SQL_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR },
    { SQL_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE },
    { SQL_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_SECOND },
    { SQL_C_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE },
    { SQL_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND },
    { SQL_C_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH },
    { SQL_C_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND },
    { SQL_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR },
    { SQL_C_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH },
    { SQL_C_GUID, TDW_C_GUID },
    { SQL_C_DEFAULT, TDW_C_DEFAULT },
};

// The 40 (SQL id, default C id) pairs.
const CodeId DEFAULT_C_TYPES[] = {
    { TDW_SQL_CHAR, TDW_C_CHAR },
    { TDW_SQL_VARCHAR, TDW_C_CHAR },
    { TDW_SQL_LONGVARCHAR, TDW_C_CHAR },
    { TDW_SQL_WCHAR, TDW_C_WCHAR },
    { TDW_SQL_WVARCHAR, TDW_C_WCHAR },
    { TDW_SQL_WLONGVARCHAR, TDW_C_WCHAR },
    { TDW_SQL_BIT, TDW_C_BIT },
    { TDW_SQL_BINARY, TDW_C_BINARY },
    { TDW_SQL_VARBINARY, TDW_C_BINARY },
    { TDW_SQL_LONGVARBINARY, TDW_C_BINARY },
    { TDW_SQL_NUMERIC, TDW_C_CHAR },
    { TDW_SQL_DECIMAL, TDW_C_CHAR },
    { TDW_SQL_STINYINT, TDW_C_STINYINT },
    { TDW_SQL_UTINYINT, TDW_C_UTINYINT },
    { TDW_SQL_SSMALLINT, TDW_C_SSHORT },
    { TDW_SQL_USMALLINT, TDW_C_USHORT },
    { TDW_SQL_SINTEGER, TDW_C_SLONG },
    { TDW_SQL_UINTEGER, TDW_C_ULONG },
    { TDW_SQL_SBIGINT, TDW_C_SBIGINT },
    { TDW_SQL_UBIGINT, TDW_C_UBIGINT },
    { TDW_SQL_REAL, TDW_C_FLOAT },
    { TDW_SQL_FLOAT, TDW_C_DOUBLE },
    { TDW_SQL_DOUBLE, TDW_C_DOUBLE },
    { TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE },
    { TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME },
    { TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP },
    { TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_DAY },
    { TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR },
    { TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_MINUTE },
    { TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND },
    { TDW_SQL_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR },
    { TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE },
    { TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_SECOND },
    { TDW_SQL_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE },
    { TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND },
    { TDW_SQL_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH },
    { TDW_SQL_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND },
    { TDW_SQL_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR },
    { TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH },
    { TDW_SQL_GUID, TDW_C_GUID },
};
// clang-format on

static_assert(sizeof(SQL_TYPE_NAMES) / sizeof(SQL_TYPE_NAMES[0]) == 39, "39 ODBC SQL type names");
// 40 is the number of SQL ids from 39 to 78, one row for each. The check counts rows only: a
// repeated id would still pass, and would leave another id without a default.
static_assert(sizeof(DEFAULT_C_TYPES) / sizeof(DEFAULT_C_TYPES[0]) == 40, "40 default C types");

// Takes 32 bits so that an int16_t argument widens without loss. Both ends are inclusive: -28 and
// 113 pass, -29 and 114 do not.
bool IsCodeInTable(int32_t code)
{
    return (TypeConversionInfo::MIN_ODBC_CODE <= code) && (code <= TypeConversionInfo::MAX_ODBC_CODE);
}

// Shifts a code so that the lowest one lands on slot 0. SQL_C_UTINYINT (-28) gives 0, SQL_CHAR (1)
// gives 29 and SQL_INTERVAL_MINUTE_TO_SECOND (113) gives 141, the last slot. The range is not
// checked here, so a code from a caller must go through IsCodeInTable first.
int32_t CodeIndex(int32_t code)
{
    return code - TypeConversionInfo::MIN_ODBC_CODE;
}

// The prebuilt SQL type names, indexed by ODBC code + 28; "UNKNOWN" where no
// name is listed.
struct SqlTypeNameTable
{
    // Fills only the listed codes. The other slots keep their default-constructed text, and
    // GetSqlTypeNameConstant recognises them with IsNull and answers "UNKNOWN" in their place.
    SqlTypeNameTable()
    {
        for (const CodeName& entry : SQL_TYPE_NAMES)
        {
            m_names[CodeIndex(entry.m_code)] = orvel_wstring(entry.m_name);
        }
    }

    orvel_wstring m_names[TypeConversionInfo::CODE_TABLE_SIZE];
};

// Builds the table on the first call and never frees it, because GetSqlTypeNameConstant returns
// references to its elements that callers may hold for the life of the process.
const SqlTypeNameTable& GetSqlTypeNameTable()
{
    static const SqlTypeNameTable* const s_table = new SqlTypeNameTable();
    return *s_table;
}

// Names of the C ids 0 to 36, indexed directly by id. Unlike the SQL names they need no offset and
// have no gaps.
struct CTypeNameTable
{
    CTypeNameTable()
    {
        // Stops at TDW_C_XML because the next row, TDW_C_CUSTOM, has a null name; GetTypeName asks
        // SqlCDataTypeUtilities for that one.
        for (int32_t id = 0; id <= TDW_C_XML; ++id)
        {
            m_names[id] = orvel_wstring(ID_TABLE[id].m_cName);
        }
    }

    orvel_wstring m_names[TDW_C_XML + 1];
};

// Same lifetime as the SQL name table, for the same reason: GetCTypeNameConstant hands out
// references into it.
const CTypeNameTable& GetCTypeNameTable()
{
    static const CTypeNameTable* const s_table = new CTypeNameTable();
    return *s_table;
}

} // namespace

const TypeConversionInfo& TypeConversionInfo::GetInstance()
{
    // Built on first use (thread-safe), so no other unit's static
    // initialisation depends on the order of this one, and never destroyed,
    // so a thread still converting during process exit finds it intact.
    static const TypeConversionInfo* const s_instance = new TypeConversionInfo();
    return *s_instance;
}

// Private, so the tables are filled once, through GetInstance, before a reader can see the object.
TypeConversionInfo::TypeConversionInfo()
{
    // Both arrays start out as "no type" in every slot. Without this, a code in range but not
    // listed, such as 0, would read an uninitialised id.
    for (int32_t i = 0; i < CODE_TABLE_SIZE; ++i)
    {
        m_sqlTypeTable[i] = TDW_SQL_NOTYPE;
        m_cTypeTable[i] = TDW_SQL_NOTYPE;
    }
    for (const CodeId& entry : SQL_CODE_ENTRIES)
    {
        // No range check: the listed codes all lie within -28 to 113. A new row outside that range
        // would write past the array, so the bounds in the header must be widened first.
        m_sqlTypeTable[CodeIndex(entry.m_code)] = entry.m_type;
    }
    for (const CodeId& entry : C_CODE_ENTRIES)
    {
        // SQL_C_LONG (4) writes TDW_C_SLONG to slot 32 here, while the SQL array holds
        // TDW_SQL_SINTEGER in its own slot 32 for SQL_INTEGER (4).
        m_cTypeTable[CodeIndex(entry.m_code)] = entry.m_type;
    }
    for (const CodeId& entry : DEFAULT_C_TYPES)
    {
        // The first field holds an internal id in this list, hence the cast back to TDWType.
        // emplace keeps the first entry for a key, so a later row with the same id would be
        // dropped silently.
        m_defaultCTypes.emplace(static_cast<TDWType>(entry.m_code), entry.m_type);
    }
}

// Takes an internal id, so an ODBC code must first go through GetTDWTypeForSqlType. SQL_DECIMAL
// (3), for example, becomes TDW_SQL_DECIMAL (50) and then TDW_C_CHAR.
TDWType TypeConversionInfo::GetDefaultCType(TDWType in_srcTDWType) const
{
    // Uses find and not operator[], which would insert a missing key and is not available on a
    // const map. A lookup therefore leaves the shared map unchanged.
    std::map<TDWType, TDWType>::const_iterator found = m_defaultCTypes.find(in_srcTDWType);
    if (m_defaultCTypes.end() == found)
    {
        throw InvalidArgumentException(SupportErrorInfo(SupportError::InvalidArgumentParam),
                                       MakeSourcePositionParameters("in_srcTDWType", SOURCE_UNIT, __LINE__));
    }
    return found->second;
}

TDWType TypeConversionInfo::GetTDWTypeForSqlType(int16_t sqlTypeCode) const
{
    // The range test comes before the index, so any int16_t value may be passed. SQL_TINYINT (-6)
    // reads slot 22 and gives TDW_SQL_UTINYINT.
    return IsCodeInTable(sqlTypeCode) ? m_sqlTypeTable[CodeIndex(sqlTypeCode)] : TDW_SQL_NOTYPE;
}

// Works like the SQL lookup but on the C array. "Not found" is TDW_SQL_NOTYPE here too, although
// that value lies above the C ids.
TDWType TypeConversionInfo::GetTDWTypeForCType(int16_t cTypeCode) const
{
    return IsCodeInTable(cTypeCode) ? m_cTypeTable[CodeIndex(cTypeCode)] : TDW_SQL_NOTYPE;
}

// Not an exact inverse of the lookups by code. TDW_SQL_USMALLINT gives SQL_SMALLINT, which leads
// back to TDW_SQL_SSMALLINT, and TDW_C_TINYINT comes back as TDW_C_UTINYINT, so the signedness is
// lost on a round trip.
int16_t TypeConversionInfo::GetOdbcTypeCode(TDWType type)
{
    // The enum has a fixed 32-bit base, so it can carry values without an enumerator. The signed
    // copy lets the test below reject negative ones as well.
    const int32_t id = type;
    if ((id < 0) || (id > TDW_SQL_NOTYPE))
    {
        return 0;
    }
    return ID_TABLE[id].m_odbcCode;
}

const orvel_wstring& TypeConversionInfo::GetSqlTypeNameConstant(int16_t sqlTypeCode)
{
    if (!IsCodeInTable(sqlTypeCode))
    {
        return TypeStrings::Unknown();
    }
    // A code may be in range and still have no name: 0 reaches slot 28, which the constructor of
    // the table left unset.
    const orvel_wstring& name = GetSqlTypeNameTable().m_names[CodeIndex(sqlTypeCode)];
    // Both branches are const objects that outlive the call, so the conditional yields a reference
    // to one of them and makes no temporary.
    return name.IsNull() ? TypeStrings::Unknown() : name;
}

const orvel_wstring& TypeConversionInfo::GetCTypeNameConstant(TDWType type)
{
    const int32_t id = type;
    // The upper limit is TDW_C_XML, the last element of the name table; the custom id 37 gets
    // "UNKNOWN" here and is named only by GetTypeName.
    if ((id < 0) || (id > TDW_C_XML))
    {
        return TypeStrings::Unknown();
    }
    return GetCTypeNameTable().m_names[id];
}

// Tries the id ranges in ascending order, then looks into the concrete metadata class for the two
// ids that do not identify a type by themselves, TDW_C_CUSTOM and TDW_SQL_NOTYPE. Returns by
// value, since some of the names come from the metadata or are made on the spot.
orvel_wstring TypeConversionInfo::GetTypeName(const TypeMetadata& metadata)
{
    const int32_t id = metadata.GetTDWType();
    if ((0 <= id) && (id <= TDW_C_XML))
    {
        return GetCTypeNameConstant(static_cast<TDWType>(id));
    }
    if (TDW_C_CUSTOM == id)
    {
        // The id alone cannot name a custom C type; the code is held by the derived class. The
        // pointer form of dynamic_cast gives null for metadata of another class, which then ends
        // as "UNKNOWN" instead of throwing.
        const SqlCTypeMetadata* cMetadata = dynamic_cast<const SqlCTypeMetadata*>(&metadata);
        if (nullptr != cMetadata)
        {
            return SqlCDataTypeUtilities::GetInstance()->GetCTypeName(cMetadata->m_cType);
        }
        return TypeStrings::Unknown();
    }
    if ((TDW_FIRST_SQL_TYPE <= id) && (id <= TDW_LAST_SQL_TYPE))
    {
        // Goes from id to code to name, because the names are keyed by ODBC code.
        // TDW_SQL_INTERVAL_DAY (65) reads element 26, which is SQL_INTERVAL_DAY. GetOdbcTypeCode
        // would not do here, as it returns 0 for the interval ids.
        return GetSqlTypeNameConstant(SQL_NAME_CODE_BY_ID[id - TDW_FIRST_SQL_TYPE]);
    }
    if (TDW_SQL_NOTYPE == id)
    {
        // A custom SQL type has no internal id, so it arrives as TDW_SQL_NOTYPE. A nonzero custom
        // type code tells it from metadata that has no type at all, and only then is its own name
        // used.
        const SqlTypeMetadata* sqlMetadata = dynamic_cast<const SqlTypeMetadata*>(&metadata);
        if ((nullptr != sqlMetadata) && (0 != sqlMetadata->m_customTypeCode))
        {
            return sqlMetadata->m_typeName;
        }
        return orvel_wstring(u"SQL_NOTYPE");
    }
    // Reached by the unused id 38 and by values below 0 or above 79.
    return TypeStrings::Unknown();
}

namespace TypeStrings {

// Defines one accessor whose text is allocated on first use and never deleted. The returned
// reference thus works during the static initialisation of other units and also during process
// exit.
#define ORVEL_TYPE_STRING(function, text)                                                                    \
    const orvel_wstring& function()                                                                          \
    {                                                                                                        \
        static const orvel_wstring* const s_text = new orvel_wstring(text);                                  \
        return *s_text;                                                                                      \
    }

// The names must match the declarations in the header. Unknown is also the fallback of the name
// lookups above.
ORVEL_TYPE_STRING(Empty, u"")
ORVEL_TYPE_STRING(Quote, u"'")
ORVEL_TYPE_STRING(HexPrefix, u"0x")
ORVEL_TYPE_STRING(Length, u"length")
ORVEL_TYPE_STRING(MaxLength, u"max length")
ORVEL_TYPE_STRING(PrecisionScale, u"precision,scale")
ORVEL_TYPE_STRING(Precision, u"precision")
ORVEL_TYPE_STRING(Unknown, u"UNKNOWN")
ORVEL_TYPE_STRING(InvalidOperationKey, u"InvalidOperation")
ORVEL_TYPE_STRING(InvalidArgumentKey, u"InvalidArgument")

#undef ORVEL_TYPE_STRING

const std::string& NarrowZero()
{
    // Written out by hand because the macro makes orvel_wstring objects, while these texts are
    // std::string. The lifetime is the same: built once, never destroyed.
    static const std::string* const s_text = new std::string("0");
    return *s_text;
}

const std::string& NarrowDot()
{
    static const std::string* const s_text = new std::string(".");
    return *s_text;
}

const std::string& NarrowMinus()
{
    static const std::string* const s_text = new std::string("-");
    return *s_text;
}

} // namespace TypeStrings

} // namespace Support
} // namespace Orvel
