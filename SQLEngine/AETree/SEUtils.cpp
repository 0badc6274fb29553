/*
 * Turns the engine's numeric codes into error records and into names for log strings and messages.
 * Each lookup checks its code first, so the tables are not indexed out of range, and a refused
 * code raises SEInvalidArgumentException with the method, source unit and line. Aggregate and
 * arithmetic names are string objects built once and returned by reference. Comparison and
 * scalar-function names are kept as plain ASCII and converted on each call. The tables are indexed
 * directly by enum value or id, so their order must follow the numbering in the header.
 */
#include "SQLEngine/AETree/SEUtils.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Passed with __LINE__ into the exceptions below; it is written out by hand, so it must be changed
// if the file moves.
const char* const SOURCE_UNIT = "SQLEngine/AETree/SEUtils.cpp";

// Scalar-function names by id; null for the unused id 30.
const char* const s_scalarFnNames[SCALAR_FN_ID_COUNT] = {
    "ASCII",
    "CHAR",
    "CONCAT",
    "INSERT",
    "LCASE",
    "LEFT",
    "LENGTH",
    "LOCATE2",
    "LOCATE3",
    "LTRIM",
    "REPEAT",
    "REPLACE",
    "RIGHT",
    "RTRIM",
    "SOUNDEX",
    "SPACE",
    "SUBSTRING3",
    "SUBSTRING2",
    "UCASE",
    "CURDATE",
    "CURTIME",
    "CURRENT_DATE",
    "CURRENT_TIME",
    "CURRENT_TIME1",
    "CURRENT_TIMESTAMP",
    "CURRENT_TIMESTAMP1",
    "DAYNAME",
    "DAYOFMONTH",
    "DAYOFWEEK",
    "DAYOFYEAR",
    nullptr,
    "HOUR",
    "MINUTE",
    "MONTH",
    "MONTHNAME",
    "NOW",
    "QUARTER",
    "SECOND",
    "TIMESTAMPADD",
    "TIMESTAMPDIFF",
    "WEEK",
    "WEEK_ISO",
    "YEAR",
    "ABS",
    "ACOS",
    "ASIN",
    "ATAN",
    "ATAN2",
    "CEILING",
    "COS",
    "COT",
    "DEGREES",
    "EXP",
    "FLOOR",
    "LOG",
    "LOG10",
    "MOD",
    "PI",
    "POWER",
    "RADIANS",
    "RAND0",
    "RAND1",
    "ROUND",
    "SIGN",
    "SIN",
    "SQRT",
    "TAN",
    "TRUNCATE",
    "DATABASE",
    "IFNULL",
    "NULL",
    "USER",
    "CONVERT",
    "CAST",
    "LOWER",
    "UPPER",
};

// Built on first use, never destroyed: callers keep references to them.
const orvel_wstring* MakeNames(std::initializer_list<const char*> names)
{
    // The array is reached only through the pointer returned here, and each caller keeps that
    // pointer in a function-local static, so the allocation happens once per table.
    orvel_wstring* texts = new orvel_wstring[names.size()];
    size_t i = 0;
    for (const char* name : names)
    {
        texts[i++] = orvel_wstring::FromAscii(name);
    }
    return texts;
}

} // namespace

SupportErrorInfo SEUtils::MakeErrorInfo(int32_t sqlError)
{
    const SESqlErrorTableEntry* entry = FindSESqlErrorTableEntry(sqlError);
    // The table lookup answers null for a code it does not know; that is reported as a bad
    // argument, not as an SQL error of the user.
    if (nullptr == entry)
    {
        throw SEInvalidArgumentException("MakeErrorInfo", SOURCE_UNIT, __LINE__);
    }
    return SupportErrorInfo(entry->m_diagState, entry->m_messageKey);
}

const orvel_wstring& SEUtils::GetAggregateFunctionName(int32_t kind)
{
    // Index by kind; COUNT(*) (2) has no name.
    static const orvel_wstring* const s_names =
        MakeNames({"AVG", "COUNT", "", "MAX", "MIN", "STDDEV", "STDDEV_POP", "SUM", "VAR", "VAR_POP"});
    // The empty text at index 2 only keeps the later names in place: without it kind 3 (MAX) would
    // read "MIN". The explicit test for COUNT(*) keeps that filler from being returned.
    if ((kind < SE_FUNCT_AVG) || (kind > SE_FUNCT_VAR_POP) || (SE_FUNCT_COUNT_STAR == kind))
    {
        throw SEInvalidArgumentException("GetAggregateFunctionName", SOURCE_UNIT, __LINE__);
    }
    return s_names[kind];
}

const orvel_wstring& SEUtils::GetArithmeticOperatorName(int32_t op)
{
    static const orvel_wstring* const s_names =
        MakeNames({"addition", "subtraction", "multiplication", "division", "negation"});
    if ((op < SE_ARITH_ADDITION) || (op > SE_ARITH_NEGATION))
    {
        throw SEInvalidArgumentException("GetArithmeticOperatorName", SOURCE_UNIT, __LINE__);
    }
    return s_names[op];
}

orvel_wstring SEUtils::GetComparisonOperatorName(int32_t comparison)
{
    static const char* const s_names[] = {"EQ", "NE", "GT", "GE", "LT", "LE"};
    if ((comparison < SE_COMP_EQ) || (comparison > SE_COMP_LE))
    {
        throw SEInvalidArgumentException("GetComparisonOperatorName", SOURCE_UNIT, __LINE__);
    }
    // Returned by value, as the table holds only char pointers; comparison 3 gives a new string
    // "GE".
    return orvel_wstring::FromAscii(s_names[comparison]);
}

orvel_wstring SEUtils::GetScalarFnName(ScalarFnId id)
{
    // The range test must come before the table is read. Id 30 is inside the range but has a null
    // entry, so it is refused here as well; id 31 gives "HOUR".
    if ((id < 0) || (id >= SCALAR_FN_ID_COUNT) || (nullptr == s_scalarFnNames[id]))
    {
        throw SEInvalidArgumentException("GetScalarFnName", SOURCE_UNIT, __LINE__);
    }
    return orvel_wstring::FromAscii(s_scalarFnNames[id]);
}

} // namespace SQLEngine
} // namespace Orvel
