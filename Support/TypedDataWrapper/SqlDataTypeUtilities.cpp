/*
 * Sorts ODBC SQL type codes into groups by comparing constants, and maps them to names, default
 * column sizes and OLE DB indicators. The only state is the name map, which the constructor fills
 * from a static table, so later calls just read. Questions that a derived class may answer
 * differently are virtual and reached through the installed instance. The static translations
 * (verbose type, interval code, OLE DB type) work from the code alone and never consult that
 * instance, so an override does not reach them.
 */
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <utility>

#include <sqlext.h>

#include "Support/TypedDataWrapper/ServiceInstance.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace Support {

namespace {

// The installed instance. Written only at start-up under the start-up lock,
// read by any thread afterwards.

// The names of the map, in insertion order, with their codes.
struct NameCode
{
    // Points at a string literal, so the table owns nothing and stays valid for the whole run.
    const char16_t* m_name;
    int16_t m_code;
};

// clang-format off
const NameCode NAME_MAP_ENTRIES[] = {
    { u"SQL_BIGINT", SQL_BIGINT },
    { u"SQL_BINARY", SQL_BINARY },
    { u"SQL_BIT", SQL_BIT },
    { u"SQL_CHAR", SQL_CHAR },
    { u"SQL_DATE", SQL_DATE },
    { u"SQL_DECIMAL", SQL_DECIMAL },
    { u"SQL_DOUBLE", SQL_DOUBLE },
    { u"SQL_FLOAT", SQL_FLOAT },
    { u"SQL_INTEGER", SQL_INTEGER },
    { u"SQL_INTERVAL_YEAR", SQL_INTERVAL_YEAR },
    { u"SQL_INTERVAL_MONTH", SQL_INTERVAL_MONTH },
    { u"SQL_INTERVAL_DAY", SQL_INTERVAL_DAY },
    { u"SQL_INTERVAL_HOUR", SQL_INTERVAL_HOUR },
    { u"SQL_INTERVAL_MINUTE", SQL_INTERVAL_MINUTE },
    { u"SQL_INTERVAL_SECOND", SQL_INTERVAL_SECOND },
    { u"SQL_INTERVAL_YEAR_TO_MONTH", SQL_INTERVAL_YEAR_TO_MONTH },
    { u"SQL_INTERVAL_DAY_TO_HOUR", SQL_INTERVAL_DAY_TO_HOUR },
    { u"SQL_INTERVAL_DAY_TO_MINUTE", SQL_INTERVAL_DAY_TO_MINUTE },
    { u"SQL_INTERVAL_DAY_TO_SECOND", SQL_INTERVAL_DAY_TO_SECOND },
    { u"SQL_INTERVAL_HOUR_TO_MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE },
    { u"SQL_INTERVAL_HOUR_TO_SECOND", SQL_INTERVAL_HOUR_TO_SECOND },
    { u"SQL_INTERVAL_MINUTE_TO_SECOND", SQL_INTERVAL_MINUTE_TO_SECOND },
    { u"SQL_LONGVARBINARY", SQL_LONGVARBINARY },
    { u"SQL_LONGVARCHAR", SQL_LONGVARCHAR },
    { u"SQL_NUMERIC", SQL_NUMERIC },
    { u"SQL_REAL", SQL_REAL },
    { u"SQL_SMALLINT", SQL_SMALLINT },
    { u"SQL_TIME", SQL_TIME },
    { u"SQL_TIMESTAMP", SQL_TIMESTAMP },
    { u"SQL_TINYINT", SQL_TINYINT },
    { u"SQL_TYPE_DATE", SQL_TYPE_DATE },
    { u"SQL_TYPE_TIME", SQL_TYPE_TIME },
    { u"SQL_TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP },
    { u"SQL_VARBINARY", SQL_VARBINARY },
    { u"SQL_VARCHAR", SQL_VARCHAR },
    { u"SQL_WCHAR", SQL_WCHAR },
    { u"SQL_WLONGVARCHAR", SQL_WLONGVARCHAR },
    { u"SQL_WVARCHAR", SQL_WVARCHAR },
};

// Enumerator names of the SQL ids 39..78.
const char16_t* const TDW_SQL_TYPE_NAMES[TDW_LAST_SQL_TYPE - TDW_FIRST_SQL_TYPE + 1] = {
    u"TDW_SQL_CHAR", u"TDW_SQL_VARCHAR", u"TDW_SQL_LONGVARCHAR", u"TDW_SQL_WCHAR", u"TDW_SQL_WVARCHAR",
    u"TDW_SQL_WLONGVARCHAR", u"TDW_SQL_BIT", u"TDW_SQL_BINARY", u"TDW_SQL_VARBINARY", u"TDW_SQL_LONGVARBINARY",
    u"TDW_SQL_NUMERIC", u"TDW_SQL_DECIMAL", u"TDW_SQL_STINYINT", u"TDW_SQL_UTINYINT", u"TDW_SQL_SSMALLINT",
    u"TDW_SQL_USMALLINT", u"TDW_SQL_SINTEGER", u"TDW_SQL_UINTEGER", u"TDW_SQL_SBIGINT", u"TDW_SQL_UBIGINT",
    u"TDW_SQL_REAL", u"TDW_SQL_FLOAT", u"TDW_SQL_DOUBLE", u"TDW_SQL_TYPE_DATE", u"TDW_SQL_TYPE_TIME",
    u"TDW_SQL_TYPE_TIMESTAMP", u"TDW_SQL_INTERVAL_DAY", u"TDW_SQL_INTERVAL_DAY_TO_HOUR",
    u"TDW_SQL_INTERVAL_DAY_TO_MINUTE", u"TDW_SQL_INTERVAL_DAY_TO_SECOND", u"TDW_SQL_INTERVAL_HOUR",
    u"TDW_SQL_INTERVAL_HOUR_TO_MINUTE", u"TDW_SQL_INTERVAL_HOUR_TO_SECOND", u"TDW_SQL_INTERVAL_MINUTE",
    u"TDW_SQL_INTERVAL_MINUTE_TO_SECOND", u"TDW_SQL_INTERVAL_MONTH", u"TDW_SQL_INTERVAL_SECOND",
    u"TDW_SQL_INTERVAL_YEAR", u"TDW_SQL_INTERVAL_YEAR_TO_MONTH", u"TDW_SQL_GUID",
};
// clang-format on

static_assert(sizeof(NAME_MAP_ENTRIES) / sizeof(NAME_MAP_ENTRIES[0]) == 38, "38 names in the map");

} // namespace

// Each instance builds its own map, so an instance of a derived class starts with the same 38
// names.
SqlDataTypeUtilities::SqlDataTypeUtilities()
{
    for (const NameCode& entry : NAME_MAP_ENTRIES)
    {
        // emplace keeps the first entry when a key repeats, so a name listed twice would be
        // dropped without notice: the static_assert above counts table rows, not map entries.
        m_sqlTypeNames.emplace(orvel_wstring(entry.m_name), entry.m_code);
    }
}

SqlDataTypeUtilities::~SqlDataTypeUtilities() = default;

bool SqlDataTypeUtilities::IsCharacterOrWide(int16_t sqlType) const
{
    return IsCharacter(sqlType) || IsWideCharacter(sqlType);
}

bool SqlDataTypeUtilities::IsApproximateNumeric(int16_t sqlType) const
{
    return (SQL_FLOAT == sqlType) || (SQL_REAL == sqlType) || (SQL_DOUBLE == sqlType);
}

bool SqlDataTypeUtilities::IsBinary(int16_t sqlType) const
{
    return (SQL_BINARY == sqlType) || (SQL_VARBINARY == sqlType) || (SQL_LONGVARBINARY == sqlType);
}

bool SqlDataTypeUtilities::IsCharacter(int16_t sqlType) const
{
    // Narrow codes only; wide text needs IsWideCharacter or IsCharacterOrWide.
    return (SQL_CHAR == sqlType) || (SQL_VARCHAR == sqlType) || (SQL_LONGVARCHAR == sqlType);
}

bool SqlDataTypeUtilities::IsCharacterOrBinary(int16_t sqlType) const
{
    return IsBinary(sqlType) || IsCharacter(sqlType) || IsWideCharacter(sqlType);
}

bool SqlDataTypeUtilities::IsDatetime(int16_t sqlType) const
{
    // A date has two codes, SQL_DATE (9) from ODBC 2.x and SQL_TYPE_DATE (91) from ODBC 3.x, and a
    // test for one alone would miss the other. Times and timestamps come in the same pairs, tested
    // by IsTimeOrTimestamp.
    return (SQL_DATE == sqlType) || (SQL_TYPE_DATE == sqlType) || IsTimeOrTimestamp(sqlType);
}

bool SqlDataTypeUtilities::IsExactNumeric(int16_t sqlType) const
{
    return (SQL_NUMERIC == sqlType) || (SQL_DECIMAL == sqlType);
}

bool SqlDataTypeUtilities::IsInteger(int16_t sqlType) const
{
    // SQL_BIT is not counted as an integer, so IsNumeric is false for it as well.
    return (SQL_TINYINT == sqlType) || (SQL_BIGINT == sqlType) || (SQL_INTEGER == sqlType) ||
           (SQL_SMALLINT == sqlType);
}

bool SqlDataTypeUtilities::IsInterval(int16_t sqlType) const
{
    // A range test is enough because the interval codes are contiguous, from SQL_INTERVAL_YEAR
    // (101) to SQL_INTERVAL_MINUTE_TO_SECOND (113).
    return (SQL_INTERVAL_YEAR <= sqlType) && (sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND);
}

bool SqlDataTypeUtilities::IsLong(int16_t sqlType) const
{
    // Cuts across the other groups: a long type also answers true to exactly one of IsCharacter,
    // IsBinary and IsWideCharacter as defined here.
    return (SQL_LONGVARCHAR == sqlType) || (SQL_LONGVARBINARY == sqlType) || (SQL_WLONGVARCHAR == sqlType);
}

bool SqlDataTypeUtilities::IsNumeric(int16_t sqlType) const
{
    return IsApproximateNumeric(sqlType) || IsExactNumeric(sqlType) || IsInteger(sqlType);
}

bool SqlDataTypeUtilities::IsCustomSqlType(int16_t) const
{
    return false;
}

bool SqlDataTypeUtilities::IsTimeOrTimestamp(int16_t sqlType) const
{
    return (SQL_TIME == sqlType) || (SQL_TIMESTAMP == sqlType) || (SQL_TYPE_TIME == sqlType) ||
           (SQL_TYPE_TIMESTAMP == sqlType);
}

bool SqlDataTypeUtilities::IsWideCharacter(int16_t sqlType) const
{
    return (SQL_WCHAR == sqlType) || (SQL_WVARCHAR == sqlType) || (SQL_WLONGVARCHAR == sqlType);
}

// Sizes count characters or decimal digits, not bytes. The sign matters for BIGINT alone: the
// largest signed and unsigned values of the smaller integers have the same number of digits, such
// as 32767 and 65535 with 5 each.
int32_t SqlDataTypeUtilities::GetDefaultColumnSize(int16_t sqlType, bool isUnsigned) const
{
    switch (sqlType)
    {
    case SQL_BIT:
        return 1;
    case SQL_TINYINT:
        return 3;
    case SQL_SMALLINT:
        return 5;
    case SQL_INTEGER:
        return 10;
    case SQL_BIGINT:
        // 9223372036854775807 has 19 digits, while the unsigned maximum 18446744073709551615 has
        // 20.
        return isUnsigned ? 20 : 19;
    case SQL_REAL:
        return 7;
    case SQL_DOUBLE:
        return 15;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return 10;
    case SQL_GUID:
        // 32 hexadecimal digits and 4 hyphens.
        return 36;
    case SQL_INTERVAL_YEAR:
    case SQL_INTERVAL_MONTH:
    case SQL_INTERVAL_DAY:
    case SQL_INTERVAL_HOUR:
    case SQL_INTERVAL_MINUTE:
        // Interval sizes assume a leading field of two digits.
        return 2;
    case SQL_INTERVAL_SECOND:
        // Two digits of seconds, a point and six fraction digits: 2 + 1 + 6 = 9. The other
        // intervals that end in seconds include the same 7 characters for the fraction.
        return 9;
    case SQL_INTERVAL_YEAR_TO_MONTH:
    case SQL_INTERVAL_DAY_TO_HOUR:
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return 5;
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return 8;
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return 12;
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return 15;
    case SQL_INTERVAL_DAY_TO_SECOND:
        // "dd hh:mm:ss" takes 11 characters, and the point with six fraction digits adds 7.
        return 18;
    default:
        return 0;
    }
}

orvel_wstring SqlDataTypeUtilities::GetSqlTypeName(int16_t sqlType) const
{
    // The name map cannot serve here: it runs from name to code and has no entry for SQL_GUID.
    return TypeConversionInfo::GetSqlTypeNameConstant(sqlType);
}

orvel_wstring SqlDataTypeUtilities::GetTdwSqlTypeName(TDWType type) const
{
    const int32_t id = type;
    if ((TDW_FIRST_SQL_TYPE <= id) && (id <= TDW_LAST_SQL_TYPE))
    {
        // The table is indexed by distance from the first SQL id, so its names must stay in the
        // order of the enumerators: id 39 reads entry 0, TDW_SQL_CHAR, and id 78 reads entry 39,
        // TDW_SQL_GUID. The range test above keeps the index inside the table.
        return orvel_wstring(TDW_SQL_TYPE_NAMES[id - TDW_FIRST_SQL_TYPE]);
    }
    return orvel_wstring(u"TDW_SQL_NOTYPE");
}

// Expects a concise code, not an earlier result of this method. The ODBC headers give SQL_INTERVAL
// and SQL_TIME the same value, 10, so passing 101 yields 10, and passing that 10 again yields 9,
// SQL_DATETIME.
int16_t SqlDataTypeUtilities::GetVerboseType(int16_t sqlType)
{
    switch (sqlType)
    {
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        return SQL_DATETIME;
    default:
        // The range is spelled out because a static method has no instance on which to call
        // IsInterval; overriding that predicate leaves this result unchanged.
        if ((SQL_INTERVAL_YEAR <= sqlType) && (sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND))
        {
            return SQL_INTERVAL;
        }
        return sqlType;
    }
}

// The result is a subcode that has meaning only beside the verbose type: 1 stands for a date under
// SQL_DATETIME but for a year interval under SQL_INTERVAL.
int16_t SqlDataTypeUtilities::GetIntervalCode(int16_t sqlType)
{
    switch (sqlType)
    {
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return SQL_CODE_DATE;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return SQL_CODE_TIME;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return SQL_CODE_TIMESTAMP;
    default:
        if ((SQL_INTERVAL_YEAR <= sqlType) && (sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND))
        {
            // ODBC defines each concise interval code as 100 plus its subcode, so
            // SQL_INTERVAL_DAY_TO_SECOND, 110, becomes 10.
            return static_cast<int16_t>(sqlType - 100);
        }
        return 0;
    }
}

// isSigned is read for the four integer types and ignored for the rest. Note that its sense is the
// reverse of the isUnsigned flag of GetDefaultColumnSize.
int16_t SqlDataTypeUtilities::GetOleDbType(int16_t sqlType, bool isSigned)
{
    // OLE DB indicators: I1 16, UI1 17, I2 2, UI2 18, I4 3, UI4 19, I8 20, UI8 21.
    switch (sqlType)
    {
    case SQL_BIT:
        return 11;
    case SQL_REAL:
    case SQL_FLOAT:
        return 4;
    case SQL_DOUBLE:
        return 5;
    case SQL_NUMERIC:
        return 131;
    case SQL_DECIMAL:
        return 14;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return 129;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return 130;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return 128;
    case SQL_GUID:
        return 72;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return 133;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return 134;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return 135;
    case SQL_TINYINT:
        return isSigned ? 16 : 17;
    case SQL_SMALLINT:
        return isSigned ? 2 : 18;
    case SQL_INTEGER:
        return isSigned ? 3 : 19;
    case SQL_BIGINT:
        return isSigned ? 20 : 21;
    default:
        // The codes 101 to 105 are the single-field intervals without seconds, and they share the
        // indicator of a signed 4-byte integer.
        if ((SQL_INTERVAL_YEAR <= sqlType) && (sqlType <= SQL_INTERVAL_MINUTE))
        {
            return 3;
        }
        // SQL_INTERVAL_SECOND (106) and the multi-field intervals up to 113 get the indicator used
        // above for narrow character types.
        if ((SQL_INTERVAL_SECOND <= sqlType) && (sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND))
        {
            return 129;
        }
        return 0;
    }
}

// Do not keep the pointer across a call to SetInstance, which deletes the instance it replaces.
SqlDataTypeUtilities* SqlDataTypeUtilities::GetInstance()
{
    return ServiceInstance<SqlDataTypeUtilities>::Get();
}

void SqlDataTypeUtilities::SetInstance(AutoPtr<SqlDataTypeUtilities> instance)
{
    ServiceInstance<SqlDataTypeUtilities>::Set(std::move(instance));
}

void SqlDataTypeUtilities::AssignSqlTypeName(int16_t sqlType, orvel_wstring& out)
{
    // GetSqlTypeName is virtual, so a derived class that names its custom codes is heard here too.
    out = GetInstance()->GetSqlTypeName(sqlType);
}

} // namespace Support
} // namespace Orvel
