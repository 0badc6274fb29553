/*
 * Sorts ODBC C type codes into classes and names them by comparing each code with the constants of
 * sqlext.h; no method here keeps a result. The classifying and naming methods are virtual, so a
 * derived class installed through SetInstance changes the answers for callers that go through
 * GetInstance. The same classes exist a second time as flags in the row table of
 * SqlCTypeMetadataFactory.cpp, which takes only IsCustomCType and IsSpecialCType from here, so a
 * change to a class has to be made in both places.
 */
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

#include <utility>

#include <sqlext.h>

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/ServiceInstance.h"

namespace Orvel {
namespace Support {

SqlCDataTypeUtilities::~SqlCDataTypeUtilities() = default;

// Wide characters count here along with narrow ones, whereas the factory's table marks SQL_C_WCHAR
// as wide only, not as character.
bool SqlCDataTypeUtilities::IsCharacterOrBinary(int16_t cType) const
{
    return (SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) || (SQL_C_BINARY == cType);
}

bool SqlCDataTypeUtilities::IsApproximateNumeric(int16_t cType) const
{
    return (SQL_C_FLOAT == cType) || (SQL_C_DOUBLE == cType);
}

bool SqlCDataTypeUtilities::IsExactNumeric(int16_t cType) const
{
    return SQL_C_NUMERIC == cType;
}

bool SqlCDataTypeUtilities::IsDatetime(int16_t cType) const
{
    // The time and timestamp codes come from a virtual call, so a derived class that widens
    // IsTimeOrTimestamp widens this answer too. Both date codes are listed because SQL_C_DATE (9)
    // and SQL_C_TYPE_DATE (91) are different numbers.
    return (SQL_C_DATE == cType) || (SQL_C_TYPE_DATE == cType) || IsTimeOrTimestamp(cType);
}

// SQL_C_BIT is not in the list, so a bit buffer does not count as an integer; its row in the
// factory's table has no class flag either.
bool SqlCDataTypeUtilities::IsInteger(int16_t cType) const
{
    switch (cType)
    {
    case SQL_C_UTINYINT:
    case SQL_C_UBIGINT:
    case SQL_C_STINYINT:
    case SQL_C_SBIGINT:
    case SQL_C_ULONG:
    case SQL_C_USHORT:
    case SQL_C_SLONG:
    case SQL_C_SSHORT:
    case SQL_C_TINYINT:
    case SQL_C_LONG:
    case SQL_C_SHORT:
        return true;
    default:
        return false;
    }
}

bool SqlCDataTypeUtilities::IsInterval(int16_t cType) const
{
    // Relies on the interval codes being consecutive, from 101 (year) to 113 (minute to second);
    // 110, day to second, is accepted without being named.
    return (SQL_C_INTERVAL_YEAR <= cType) && (cType <= SQL_C_INTERVAL_MINUTE_TO_SECOND);
}

bool SqlCDataTypeUtilities::IsCustomCType(int16_t) const
{
    return false;
}

bool SqlCDataTypeUtilities::IsCustomCTypeField(int16_t, int16_t) const
{
    return false;
}

int32_t SqlCDataTypeUtilities::GetCustomCTypeFieldKind(int16_t, int16_t) const
{
    // Neither argument is looked at, so this tag comes back even for a pair that
    // IsCustomCTypeField turns down.
    return AttributeData::TYPE_UINT32;
}

bool SqlCDataTypeUtilities::IsTimeOrTimestamp(int16_t cType) const
{
    return (SQL_C_TIME == cType) || (SQL_C_TIMESTAMP == cType) || (SQL_C_TYPE_TIME == cType) ||
           (SQL_C_TYPE_TIMESTAMP == cType);
}

orvel_wstring SqlCDataTypeUtilities::GetCTypeName(int16_t cType) const
{
    switch (cType)
    {
    case SQL_C_CHAR:
        return orvel_wstring(u"SQL_C_CHAR");
    case SQL_C_NUMERIC:
        return orvel_wstring(u"SQL_C_NUMERIC");
    case SQL_C_LONG:
        return orvel_wstring(u"SQL_C_LONG");
    case SQL_C_SHORT:
        return orvel_wstring(u"SQL_C_SHORT");
    case SQL_C_FLOAT:
        return orvel_wstring(u"SQL_C_FLOAT");
    case SQL_C_DOUBLE:
        return orvel_wstring(u"SQL_C_DOUBLE");
    case SQL_C_DATE:
        return orvel_wstring(u"SQL_C_DATE");
    case SQL_C_TIME:
        return orvel_wstring(u"SQL_C_TIME");
    case SQL_C_TIMESTAMP:
        return orvel_wstring(u"SQL_C_TIMESTAMP");
    case SQL_C_TYPE_DATE:
        return orvel_wstring(u"SQL_C_TYPE_DATE");
    case SQL_C_TYPE_TIME:
        return orvel_wstring(u"SQL_C_TYPE_TIME");
    case SQL_C_TYPE_TIMESTAMP:
        return orvel_wstring(u"SQL_C_TYPE_TIMESTAMP");
    case SQL_C_INTERVAL_YEAR:
        return orvel_wstring(u"SQL_C_INTERVAL_YEAR");
    case SQL_C_INTERVAL_MONTH:
        return orvel_wstring(u"SQL_C_INTERVAL_MONTH");
    case SQL_C_INTERVAL_DAY:
        return orvel_wstring(u"SQL_C_INTERVAL_DAY");
    case SQL_C_INTERVAL_HOUR:
        return orvel_wstring(u"SQL_C_INTERVAL_HOUR");
    case SQL_C_INTERVAL_MINUTE:
        return orvel_wstring(u"SQL_C_INTERVAL_MINUTE");
    case SQL_C_INTERVAL_SECOND:
        return orvel_wstring(u"SQL_C_INTERVAL_SECOND");
    case SQL_C_INTERVAL_YEAR_TO_MONTH:
        return orvel_wstring(u"SQL_C_INTERVAL_YEAR_TO_MONTH");
    case SQL_C_INTERVAL_DAY_TO_HOUR:
        return orvel_wstring(u"SQL_C_INTERVAL_DAY_TO_HOUR");
    case SQL_C_INTERVAL_DAY_TO_MINUTE:
        return orvel_wstring(u"SQL_C_INTERVAL_DAY_TO_MINUTE");
    case SQL_C_INTERVAL_DAY_TO_SECOND:
        return orvel_wstring(u"SQL_C_INTERVAL_DAY_TO_SECOND");
    case SQL_C_INTERVAL_HOUR_TO_MINUTE:
        return orvel_wstring(u"SQL_C_INTERVAL_HOUR_TO_MINUTE");
    case SQL_C_INTERVAL_HOUR_TO_SECOND:
        return orvel_wstring(u"SQL_C_INTERVAL_HOUR_TO_SECOND");
    case SQL_C_INTERVAL_MINUTE_TO_SECOND:
        return orvel_wstring(u"SQL_C_INTERVAL_MINUTE_TO_SECOND");
    case SQL_C_UTINYINT:
        return orvel_wstring(u"SQL_C_UTINYINT");
    case SQL_C_UBIGINT:
        return orvel_wstring(u"SQL_C_UBIGINT");
    case SQL_C_STINYINT:
        return orvel_wstring(u"SQL_C_STINYINT");
    case SQL_C_SBIGINT:
        return orvel_wstring(u"SQL_C_SBIGINT");
    case SQL_C_ULONG:
        return orvel_wstring(u"SQL_C_ULONG");
    case SQL_C_USHORT:
        return orvel_wstring(u"SQL_C_USHORT");
    case SQL_C_SLONG:
        return orvel_wstring(u"SQL_C_SLONG");
    case SQL_C_SSHORT:
        return orvel_wstring(u"SQL_C_SSHORT");
    case SQL_C_WCHAR:
        return orvel_wstring(u"SQL_C_WCHAR");
    case SQL_C_BIT:
        return orvel_wstring(u"SQL_C_BIT");
    case SQL_C_TINYINT:
        return orvel_wstring(u"SQL_C_TINYINT");
    case SQL_C_BINARY:
        return orvel_wstring(u"SQL_C_BINARY");
    default:
        // Gives SQL_C_GUID as "-11" and SQL_C_DEFAULT as "99".
        return NumberConverter::ConvertInt16ToWString(cType);
    }
}

// Names the codes that are not special, so an unknown or custom code counts as special.
// SQL_C_SLONG (-16) falls in the second range below and yields false; SQL_C_BIT (-7) is in neither
// and yields true, as do SQL_C_NUMERIC and the time codes.
bool SqlCDataTypeUtilities::IsSpecialCType(int16_t cType) const
{
    switch (cType)
    {
    case SQL_C_CHAR:
    case SQL_C_LONG:
    case SQL_C_SHORT:
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
    case SQL_C_DEFAULT:
    case SQL_C_WCHAR:
    case SQL_C_TINYINT:
    case SQL_C_BINARY:
        return false;
    default:
        // -28 to -25 (the 8-bit and 64-bit signed and unsigned integers) and
        // -18 to -15 (the 16-bit and 32-bit ones).
        return !(((-28 <= cType) && (cType <= -25)) || ((-18 <= cType) && (cType <= -15)));
    }
}

SqlCDataTypeUtilities* SqlCDataTypeUtilities::GetInstance()
{
    return ServiceInstance<SqlCDataTypeUtilities>::Get();
}

void SqlCDataTypeUtilities::SetInstance(AutoPtr<SqlCDataTypeUtilities> instance)
{
    // The old instance is deleted at once, so a pointer taken earlier from GetInstance must no
    // longer be in use. The built-in default is never held in the slot and survives.
    ServiceInstance<SqlCDataTypeUtilities>::Set(std::move(instance));
}

} // namespace Support
} // namespace Orvel
