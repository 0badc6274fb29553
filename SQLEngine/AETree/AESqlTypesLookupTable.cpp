/*
 * Works out which SQL type results when two ODBC types are added, subtracted, divided, multiplied,
 * compared or united, and raises an error for a pair that has no result. ComputeEntry holds the
 * rules as ordered tests and small constant tables; the Tables constructor runs it once per kind,
 * left type and right type, so later queries only index an array. GetResultType and
 * GetComparisonResultType both go through Lookup, which adjusts for mixed signedness, turns each
 * type into an index and reads the entry. GetEntry reads the same array without that adjustment.
 * The array is the only shared state and is not written after it is built, so the queries may come
 * in any order.
 */
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

#include <algorithm>

#include <sqlext.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/AESqlTypesLookupTable.cpp";
// Must equal the number of OperationKind values: it sizes the tables and the name list and bounds
// CheckKind.
constexpr int32_t KIND_COUNT = 6;
constexpr int16_t NO = AESqlTypesLookupTable::INCOMPATIBLE;

// The type of each index.
const int16_t s_indexTypes[AESqlTypesLookupTable::TYPE_COUNT] = {
    SQL_CHAR,
    SQL_VARCHAR,
    SQL_LONGVARCHAR,
    SQL_BIT,
    SQL_TINYINT,
    SQL_SMALLINT,
    SQL_INTEGER,
    SQL_BIGINT,
    SQL_FLOAT,
    SQL_REAL,
    SQL_DECIMAL,
    SQL_NUMERIC,
    SQL_TYPE_TIMESTAMP,
    SQL_WCHAR,
    SQL_WVARCHAR,
    SQL_WLONGVARCHAR,
    SQL_BINARY,
    SQL_VARBINARY,
    SQL_LONGVARBINARY,
    SQL_DOUBLE,
    SQL_TYPE_DATE,
    SQL_TYPE_TIME,
    SQL_INTERVAL_DAY,
    SQL_INTERVAL_DAY_TO_HOUR,
    SQL_INTERVAL_DAY_TO_MINUTE,
    SQL_INTERVAL_DAY_TO_SECOND,
    SQL_INTERVAL_HOUR,
    SQL_INTERVAL_HOUR_TO_MINUTE,
    SQL_INTERVAL_HOUR_TO_SECOND,
    SQL_INTERVAL_MINUTE,
    SQL_INTERVAL_MINUTE_TO_SECOND,
    SQL_INTERVAL_MONTH,
    SQL_INTERVAL_SECOND,
    SQL_INTERVAL_YEAR,
    SQL_INTERVAL_YEAR_TO_MONTH,
    SQL_GUID,
};

bool IsText(int16_t t)
{
    return (SQL_CHAR == t) || (SQL_VARCHAR == t) || (SQL_LONGVARCHAR == t) || (SQL_WCHAR == t) ||
           (SQL_WVARCHAR == t) || (SQL_WLONGVARCHAR == t);
}

bool IsBinaryType(int16_t t)
{
    return (SQL_BINARY == t) || (SQL_VARBINARY == t) || (SQL_LONGVARBINARY == t);
}

// Two binary types as one: the longest kind of either.
int16_t WiderBinary(int16_t l, int16_t r)
{
    if ((SQL_LONGVARBINARY == l) || (SQL_LONGVARBINARY == r))
    {
        return SQL_LONGVARBINARY;
    }
    return ((SQL_VARBINARY == l) || (SQL_VARBINARY == r)) ? SQL_VARBINARY : SQL_BINARY;
}

// The numeric types in the order of the numeric tables' rows and columns.
const int16_t s_numericTypes[10] = {SQL_BIT,   SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT,
                                    SQL_FLOAT, SQL_REAL,    SQL_DECIMAL,  SQL_NUMERIC, SQL_DOUBLE};

// The position also serves as the test for a numeric type: -1 means not numeric, and has to be
// ruled out before indexing a table.
int32_t NumericIndex(int16_t t)
{
    for (int32_t i = 0; i < 10; ++i)
    {
        if (s_numericTypes[i] == t)
        {
            return i;
        }
    }
    return -1;
}

// BIT is left out on purpose of the rules that use this: BIT plus INTEGER goes through the numeric
// table instead of the exact path, and BIT cannot be added to a date.
bool IsSmallInteger(int16_t t)
{
    return (SQL_TINYINT == t) || (SQL_SMALLINT == t) || (SQL_INTEGER == t) || (SQL_BIGINT == t);
}

bool IsDatetimeType(int16_t t)
{
    return (SQL_TYPE_TIMESTAMP == t) || (SQL_TYPE_DATE == t) || (SQL_TYPE_TIME == t);
}

bool IsIntervalType(int16_t t)
{
    // Relies on the ODBC interval codes being consecutive from YEAR to MINUTE TO SECOND.
    return (t >= SQL_INTERVAL_YEAR) && (t <= SQL_INTERVAL_MINUTE_TO_SECOND);
}

// The text types in the order of the text tables.
int32_t TextIndex(int16_t t)
{
    switch (t)
    {
    case SQL_CHAR:
        return 0;
    case SQL_VARCHAR:
        return 1;
    case SQL_LONGVARCHAR:
        return 2;
    case SQL_WCHAR:
        return 3;
    case SQL_WVARCHAR:
        return 4;
    // Stands for SQL_WLONGVARCHAR, but any other type lands here too, so callers test IsText
    // first.
    default:
        return 5;
    }
}

constexpr int16_t C = SQL_CHAR;
constexpr int16_t V = SQL_VARCHAR;
constexpr int16_t L = SQL_LONGVARCHAR;
constexpr int16_t WC = SQL_WCHAR;
constexpr int16_t WV = SQL_WVARCHAR;
constexpr int16_t WL = SQL_WLONGVARCHAR;

// Concatenation, left type by row and right type by column. A long operand makes the result long
// and a wide one makes it wide; otherwise the left operand decides between fixed and varying. CHAR
// with VARCHAR gives CHAR, VARCHAR with CHAR gives VARCHAR, and CHAR with WVARCHAR gives WCHAR.
const int16_t s_plusText[6][6] = {{C, C, L, WC, WC, WL},    {V, V, L, WV, WV, WL},
                                  {L, L, L, WL, WL, WL},    {WC, WC, WL, WC, WC, WL},
                                  {WV, WV, WL, WV, WV, WL}, {WL, WL, WL, WL, WL, WL}};
// Comparison follows one ranking, the same in both directions: WLONGVARCHAR, LONGVARCHAR,
// WVARCHAR, WCHAR, VARCHAR, CHAR. LONGVARCHAR therefore wins over WCHAR and the result stays
// narrow, unlike in the other two text tables.
const int16_t s_booleanText[6][6] = {{C, V, L, WC, WV, WL},   {V, V, L, WC, WV, WL},
                                     {L, L, L, L, L, WL},     {WC, WC, L, WC, WV, WL},
                                     {WV, WV, L, WV, WV, WL}, {WL, WL, WL, WL, WL, WL}};
// A union has no fixed-length result: even CHAR with CHAR gives VARCHAR. Long and wide combine, so
// LONGVARCHAR with WCHAR gives WLONGVARCHAR.
const int16_t s_unionText[6][6] = {{V, V, L, WV, WV, WL},    {V, V, L, WV, WV, WL},
                                   {L, L, L, WL, WL, WL},    {WV, WV, WL, WV, WV, WL},
                                   {WV, WV, WL, WV, WV, WL}, {WL, WL, WL, WL, WL, WL}};

constexpr int16_t DB = SQL_DOUBLE;
constexpr int16_t FL = SQL_FLOAT;
constexpr int16_t RE = SQL_REAL;
constexpr int16_t DE = SQL_DECIMAL;
constexpr int16_t NU = SQL_NUMERIC;
constexpr int16_t BT = SQL_BIT;
constexpr int16_t TI = SQL_TINYINT;
constexpr int16_t SM = SQL_SMALLINT;
constexpr int16_t IN = SQL_INTEGER;
constexpr int16_t BI = SQL_BIGINT;

// Rows and columns: BIT, TINYINT, SMALLINT, INTEGER, BIGINT, FLOAT, REAL, DECIMAL, NUMERIC, DOUBLE.
const int16_t s_arithmetic[10][10] = {
    {DB, DB, DB, DB, DB, DB, DB, DE, NU, DB}, {DB, DB, DB, DB, DB, DB, DB, DE, NU, DB},
    {DB, DB, DB, DB, DB, DB, DB, DE, NU, DB}, {DB, DB, DB, DB, DB, DB, DB, DE, NU, DB},
    {DB, DB, DB, DB, DB, DB, DB, DE, NU, DB}, {DB, DB, DB, DB, DB, DB, DB, FL, FL, DB},
    {DB, DB, DB, DB, DB, DB, DB, DB, DB, DB}, {DE, DE, DE, DE, DE, FL, DB, DE, DE, DB},
    {DE, DE, DE, DE, DE, FL, DB, DE, NU, DB}, {DB, DB, DB, DB, DB, DB, DB, DB, DB, DB}};
// The left type picks the row, and order matters for BIT: a BIT on the left unites only with
// another BIT, while TINYINT on the left with BIT on the right gives TINYINT. REAL survives only
// beside REAL; with any other numeric type on its right it becomes DOUBLE.
const int16_t s_unionNumeric[10][10] = {
    {BT, NO, NO, NO, NO, NO, NO, NO, NO, NO}, {TI, TI, SM, IN, BI, DB, DB, DE, NU, DB},
    {SM, SM, SM, IN, BI, DB, DB, DE, NU, DB}, {IN, IN, IN, IN, BI, DB, DB, DE, NU, DB},
    {BI, BI, BI, BI, BI, DB, DB, DE, NU, DB}, {DB, DB, DB, DB, DB, FL, DB, FL, FL, DB},
    {DB, DB, DB, DB, DB, DB, RE, DB, DB, DB}, {DE, DE, DE, DE, DE, FL, DB, DE, DE, DB},
    {NU, NU, NU, NU, NU, FL, DB, DE, NU, DB}, {DB, DB, DB, DB, DB, DB, DB, DB, DB, DB}};

// Kind 4 between numerics: the higher rank wins.
int32_t BooleanRank(int16_t t)
{
    // Approximate types stand ahead of exact ones, and REAL ahead of DOUBLE. BIGINT at position 5
    // ranks 5 and DECIMAL at position 3 ranks 7, so their comparison is done as DECIMAL; REAL (10)
    // against DOUBLE (8) is done as REAL.
    static const int16_t s_order[10] = {RE, FL, DB, DE, NU, BI, IN, SM, TI, BT};
    for (int32_t i = 0; i < 10; ++i)
    {
        if (s_order[i] == t)
        {
            return 10 - i;
        }
    }
    return 0;
}

// An interval as family (0 day-time, 1 year-month) and leading and trailing
// fields (DAY 0 ... SECOND 3; YEAR 0, MONTH 1).
struct IntervalFields
{
    int32_t m_family;
    int32_t m_lead;
    int32_t m_trail;
};

// A single-field interval has equal lead and trail, which IntervalOf relies on to tell it from a
// range. The default case takes whatever is left, so the argument has to be an interval type
// already.
IntervalFields GetIntervalFields(int16_t t)
{
    switch (t)
    {
    case SQL_INTERVAL_YEAR:
        return {1, 0, 0};
    case SQL_INTERVAL_MONTH:
        return {1, 1, 1};
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return {1, 0, 1};
    case SQL_INTERVAL_DAY:
        return {0, 0, 0};
    case SQL_INTERVAL_HOUR:
        return {0, 1, 1};
    case SQL_INTERVAL_MINUTE:
        return {0, 2, 2};
    case SQL_INTERVAL_SECOND:
        return {0, 3, 3};
    case SQL_INTERVAL_DAY_TO_HOUR:
        return {0, 0, 1};
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return {0, 0, 2};
    case SQL_INTERVAL_DAY_TO_SECOND:
        return {0, 0, 3};
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return {0, 1, 2};
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return {0, 1, 3};
    default:
        return {0, 2, 3}; // MINUTE TO SECOND
    }
}

// Inverse of GetIntervalFields. It expects lead not to exceed trail, and both within the field
// numbers of the family, because they index the day-time table directly.
int16_t IntervalOf(int32_t family, int32_t lead, int32_t trail)
{
    if (1 == family)
    {
        return (lead == trail) ? ((0 == lead) ? SQL_INTERVAL_YEAR : SQL_INTERVAL_MONTH)
                               : SQL_INTERVAL_YEAR_TO_MONTH;
    }
    // Leading field by row, trailing field by column. Below the diagonal the lead would be finer
    // than the trail, which no interval type expresses.
    static const int16_t s_dayTime[4][4] = {
        {SQL_INTERVAL_DAY, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND},
        {NO, SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND},
        {NO, NO, SQL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE_TO_SECOND},
        {NO, NO, NO, SQL_INTERVAL_SECOND}};
    return s_dayTime[lead][trail];
}

// The interval rule of kinds 0, 1, 4 and 5.
int16_t CombineIntervals(int16_t l, int16_t r)
{
    const IntervalFields a = GetIntervalFields(l);
    const IntervalFields b = GetIntervalFields(r);
    // Months have no fixed number of days, so a year-month interval has no common type with a
    // day-time one.
    if (a.m_family != b.m_family)
    {
        return NO;
    }
    // An exception that holds in this operand order only. SECOND with MINUTE gives HOUR TO SECOND,
    // whereas MINUTE with SECOND follows the general rule below and gives MINUTE TO SECOND.
    if ((SQL_INTERVAL_SECOND == l) && ((SQL_INTERVAL_MINUTE == r) || (SQL_INTERVAL_MINUTE_TO_SECOND == r)))
    {
        return SQL_INTERVAL_HOUR_TO_SECOND;
    }
    // The narrowest interval that covers both operands: DAY (0, 0) with MINUTE (2, 2) gives lead 0
    // and trail 2, DAY TO MINUTE. The smaller lead cannot exceed the larger trail, so the refused
    // half of the table is not reached.
    return IntervalOf(a.m_family, std::min(a.m_lead, b.m_lead), std::max(a.m_trail, b.m_trail));
}

int16_t Arithmetic(int16_t l, int16_t r)
{
    const int32_t a = NumericIndex(l);
    const int32_t b = NumericIndex(r);
    return ((a < 0) || (b < 0)) ? NO : s_arithmetic[a][b];
}

// Sums, differences and products of two integers are exact: BIGINT, out of
// range past it. Their quotient is an exact DECIMAL.
int16_t ExactArithmetic(int16_t l, int16_t r)
{
    return (IsSmallInteger(l) && IsSmallInteger(r)) ? SQL_BIGINT : Arithmetic(l, r);
}

// Decides one table entry. Within a kind the first matching test wins and a pair that matches none
// ends as NO, so a new rule must stand before the final return of its case. Many rules depend on
// which operand is on the left.
int16_t ComputeEntry(int32_t kind, int16_t l, int16_t r)
{
    const bool lNum = NumericIndex(l) >= 0;
    const bool rNum = NumericIndex(r) >= 0;
    const bool lInt = IsIntervalType(l);
    const bool rInt = IsIntervalType(r);
    switch (kind)
    {
    case AESqlTypesLookupTable::BINARY_PLUS:
        if (IsText(l) && IsText(r))
        {
            return s_plusText[TextIndex(l)][TextIndex(r)];
        }
        if (lNum && rNum)
        {
            return ExactArithmetic(l, r);
        }
        // Applies in this order and to VARCHAR only: VARCHAR plus DECIMAL, or DECIMAL plus CHAR,
        // is refused.
        if (((SQL_DECIMAL == l) || (SQL_NUMERIC == l)) && (SQL_VARCHAR == r))
        {
            return SQL_DECIMAL;
        }
        // An integer may stand on either side of a date or timestamp and the result keeps that
        // type. TIME has no such rule.
        if (IsSmallInteger(l) && ((SQL_TYPE_TIMESTAMP == r) || (SQL_TYPE_DATE == r)))
        {
            return r;
        }
        if (IsSmallInteger(r) && ((SQL_TYPE_TIMESTAMP == l) || (SQL_TYPE_DATE == l)))
        {
            return l;
        }
        // Only TIMESTAMP takes an interval; DATE plus an interval falls through to the refusal.
        if (((SQL_TYPE_TIMESTAMP == l) && rInt) || (lInt && (SQL_TYPE_TIMESTAMP == r)))
        {
            return SQL_TYPE_TIMESTAMP;
        }
        return (lInt && rInt) ? CombineIntervals(l, r) : NO;
    case AESqlTypesLookupTable::BINARY_MINUS:
        if (lNum && rNum)
        {
            return ExactArithmetic(l, r);
        }
        // The difference of two dates or timestamps is a plain number, not an interval.
        if (((SQL_TYPE_TIMESTAMP == l) || (SQL_TYPE_DATE == l)) &&
            ((SQL_TYPE_TIMESTAMP == r) || (SQL_TYPE_DATE == r)))
        {
            return SQL_DOUBLE;
        }
        // Unlike addition, this works one way only: an integer minus a date is refused.
        if (((SQL_TYPE_TIMESTAMP == l) || (SQL_TYPE_DATE == l)) && IsSmallInteger(r))
        {
            return l;
        }
        if ((SQL_TYPE_TIMESTAMP == l) && rInt)
        {
            return SQL_TYPE_TIMESTAMP;
        }
        // This rule and the next cover exactly these types in this order; VARCHAR minus DATE or
        // TIMESTAMP minus VARCHAR, for instance, is refused.
        if ((SQL_VARCHAR == l) && (SQL_TYPE_TIMESTAMP == r))
        {
            return SQL_INTEGER;
        }
        if ((SQL_TYPE_TIMESTAMP == l) && (SQL_CHAR == r))
        {
            return SQL_DOUBLE;
        }
        return (lInt && rInt) ? CombineIntervals(l, r) : NO;
    case AESqlTypesLookupTable::DIVIDE:
        if (lNum && rNum)
        {
            // Tested before the numeric table, whose entry for two integers is DOUBLE.
            if (IsSmallInteger(l) && IsSmallInteger(r))
            {
                return SQL_DECIMAL;
            }
            // DOUBLE divided by BIT is the one numeric pair refused here; BIT divided by DOUBLE
            // gives DOUBLE.
            return ((SQL_DOUBLE == l) && (SQL_BIT == r)) ? NO : Arithmetic(l, r);
        }
        // An interval can be divided by a number and keeps its type, but it cannot be a divisor.
        return (lInt && rNum) ? l : NO;
    case AESqlTypesLookupTable::MULTIPLY:
        if (lNum && rNum)
        {
            return ExactArithmetic(l, r);
        }
        if (lInt && rNum)
        {
            return l;
        }
        return (lNum && rInt) ? r : NO;
    case AESqlTypesLookupTable::BOOLEAN_OPERATION:
        // Binary values compare only with binary values, byte by byte.
        if (IsBinaryType(l) || IsBinaryType(r))
        {
            return (IsBinaryType(l) && IsBinaryType(r)) ? WiderBinary(l, r) : NO;
        }
        if (IsText(l) && IsText(r))
        {
            return s_booleanText[TextIndex(l)][TextIndex(r)];
        }
        if (lNum && rNum)
        {
            // Ranks are equal only for identical types, so the choice on a tie makes no
            // difference.
            return (BooleanRank(l) >= BooleanRank(r)) ? l : r;
        }
        if ((IsText(l) && rNum) || (lNum && IsText(r)))
        {
            const int16_t text = IsText(l) ? l : r;
            // Ordinary text is compared as the number's type, so VARCHAR with INTEGER gives
            // INTEGER. Long text turns this round: INTEGER with LONGVARCHAR is compared as
            // LONGVARCHAR.
            if ((SQL_LONGVARCHAR == text) || (SQL_WLONGVARCHAR == text))
            {
                return text;
            }
            return lNum ? l : r;
        }
        if (IsText(l) && (IsDatetimeType(r) || (SQL_GUID == r) || rInt))
        {
            return r;
        }
        // Intervals are absent here, so text on the left of an interval is accepted by the test
        // above, while an interval on the left of text is refused.
        if (IsText(r) && (IsDatetimeType(l) || (SQL_GUID == l)))
        {
            return l;
        }
        // A number with a date or time reaches the refusal at the end: no
        // conversion reads one as the other, so it is refused when prepared,
        // not at the first row.
        if (IsDatetimeType(l) && IsDatetimeType(r))
        {
            if ((SQL_TYPE_TIMESTAMP == l) || (SQL_TYPE_TIMESTAMP == r))
            {
                return SQL_TYPE_TIMESTAMP;
            }
            // DATE outranks TIME, so a comparison of the two is done as DATE; a union refuses the
            // same pair.
            return ((SQL_TYPE_DATE == l) || (SQL_TYPE_DATE == r)) ? SQL_TYPE_DATE : SQL_TYPE_TIME;
        }
        if ((SQL_GUID == l) && (SQL_GUID == r))
        {
            return SQL_GUID;
        }
        return (lInt && rInt) ? CombineIntervals(l, r) : NO;
    // Stricter than comparison: text does not unite with numbers, dates, GUIDs or intervals, as no
    // test below pairs them.
    default: // UNION
        if (IsText(l) && IsText(r))
        {
            return s_unionText[TextIndex(l)][TextIndex(r)];
        }
        if (IsBinaryType(l) && IsBinaryType(r))
        {
            return WiderBinary(l, r);
        }
        if (lNum && rNum)
        {
            return s_unionNumeric[NumericIndex(l)][NumericIndex(r)];
        }
        if (IsDatetimeType(l) && IsDatetimeType(r))
        {
            if (l == r)
            {
                return l;
            }
            if ((SQL_TYPE_TIMESTAMP == l) || (SQL_TYPE_TIMESTAMP == r))
            {
                return SQL_TYPE_TIMESTAMP;
            }
            // Only DATE with TIME, in either order, gets this far.
            return NO;
        }
        if ((SQL_GUID == l) && (SQL_GUID == r))
        {
            return SQL_GUID;
        }
        return (lInt && rInt) ? CombineIntervals(l, r) : NO;
    }
}

// The six tables, built once on first use.
struct Tables
{
    // Indexed by operation kind, then left type, then right type, the types by their position in
    // s_indexTypes.
    int16_t m_entries[KIND_COUNT][AESqlTypesLookupTable::TYPE_COUNT][AESqlTypesLookupTable::TYPE_COUNT];

    Tables()
    {
        for (int32_t kind = 0; kind < KIND_COUNT; ++kind)
        {
            for (int32_t l = 0; l < AESqlTypesLookupTable::TYPE_COUNT; ++l)
            {
                for (int32_t r = 0; r < AESqlTypesLookupTable::TYPE_COUNT; ++r)
                {
                    m_entries[kind][l][r] = ComputeEntry(kind, s_indexTypes[l], s_indexTypes[r]);
                }
            }
        }
    }
};

const Tables& GetTables()
{
    // A function-local static is initialised exactly once even when several threads arrive
    // together, and it is only read afterwards, so readers need no lock.
    static const Tables s_tables;
    return s_tables;
}

// The caller passes its own line so that the error points at the call rather than at this helper.
void CheckKind(int32_t kind, int32_t line)
{
    if ((kind < 0) || (kind >= KIND_COUNT))
    {
        throw SEInvalidArgumentException("AESqlTypesLookupTable", SOURCE_UNIT, line);
    }
}

// Gives the next larger type, which can hold the unsigned range as signed values: an unsigned
// TINYINT reaches 255, which needs SMALLINT. No larger integer type exists for BIGINT, hence
// DECIMAL. Types other than these four have nothing to widen and come back unchanged.
int16_t WidenUnsigned(int16_t t)
{
    switch (t)
    {
    case SQL_TINYINT:
        return SQL_SMALLINT;
    case SQL_SMALLINT:
        return SQL_INTEGER;
    case SQL_INTEGER:
        return SQL_BIGINT;
    case SQL_BIGINT:
        return SQL_DECIMAL;
    default:
        return t;
    }
}

} // namespace

int32_t AESqlTypesLookupTable::GetTypeIndex(int16_t sqlType)
{
    int16_t type = sqlType;
    if ((SQL_DATE == type) || (SQL_TIME == type) || (SQL_TIMESTAMP == type))
    {
        // Moves the older ODBC date and time codes onto the current ones by a constant offset of
        // 82: SQL_TIME, 10, becomes 92, SQL_TYPE_TIME. It works because both groups list date,
        // time and timestamp in the same order.
        type = static_cast<int16_t>(type + (SQL_TYPE_DATE - SQL_DATE));
    }
    for (int32_t i = 0; i < TYPE_COUNT; ++i)
    {
        if (s_indexTypes[i] == type)
        {
            return i;
        }
    }
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidSqlDataType),
                              {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                               orvel_wstring(SOURCE_UNIT), NumberConverter::ConvertInt32ToWString(__LINE__)});
}

int16_t AESqlTypesLookupTable::GetEntry(int32_t kind, int32_t leftIndex, int32_t rightIndex)
{
    CheckKind(kind, __LINE__);
    if ((leftIndex < 0) || (leftIndex >= TYPE_COUNT) || (rightIndex < 0) || (rightIndex >= TYPE_COUNT))
    {
        throw SEInvalidArgumentException("GetEntry", SOURCE_UNIT, __LINE__);
    }
    // A refused pair comes back as INCOMPATIBLE here instead of raising an error as Lookup does.
    return GetTables().m_entries[kind][leftIndex][rightIndex];
}

int16_t AESqlTypesLookupTable::Lookup(int32_t kind, int16_t leftType, bool leftUnsigned, int16_t rightType,
                                      bool rightUnsigned)
{
    // Integers of either sign add, subtract and multiply in BIGINT (an
    // unsigned value beyond it is out of range there), not in the wider
    // type that mixed signs give otherwise.
    if (((BINARY_PLUS == kind) || (BINARY_MINUS == kind) || (MULTIPLY == kind)) && IsSmallInteger(leftType) &&
        IsSmallInteger(rightType))
    {
        return SQL_BIGINT;
    }
    // Equal flags change nothing, so two unsigned INTEGER operands are looked up as plain INTEGER.
    // With mixed signs only the unsigned side grows: comparing a signed INTEGER with an unsigned
    // BIGINT looks up INTEGER with DECIMAL and gives DECIMAL.
    if (leftUnsigned != rightUnsigned)
    {
        if (leftUnsigned)
        {
            leftType = WidenUnsigned(leftType);
        }
        else
        {
            rightType = WidenUnsigned(rightType);
        }
    }
    const int32_t leftIndex = GetTypeIndex(leftType);
    const int32_t rightIndex = GetTypeIndex(rightType);
    // Has to come before the kind is used as an index. As it follows the type lookups, an unknown
    // type is reported ahead of a bad kind.
    CheckKind(kind, __LINE__);
    const int16_t result = GetTables().m_entries[kind][leftIndex][rightIndex];
    if (INCOMPATIBLE == result)
    {
        SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
        // The names are those of the types after widening, so an unsigned INTEGER set against a
        // signed DATE is reported as BIGINT.
        throw SESqlErrorException(SEUtils::MakeErrorInfo(IncompatibleBinaryOperandTypes),
                                  {utilities->GetSqlTypeName(leftType), utilities->GetSqlTypeName(rightType),
                                   GetOperationName(kind)});
    }
    return result;
}

int16_t AESqlTypesLookupTable::GetResultType(int32_t kind, const SqlTypeMetadata* left,
                                             const SqlTypeMetadata* right)
{
    // Both operands are read without a null test, so the caller must supply both.
    return Lookup(kind, left->GetSqlType(), left->m_isUnsigned, right->GetSqlType(), right->m_isUnsigned);
}

int16_t AESqlTypesLookupTable::GetComparisonResultType(int16_t leftType, bool leftUnsigned, int16_t rightType,
                                                       bool rightUnsigned)
{
    return Lookup(BOOLEAN_OPERATION, leftType, leftUnsigned, rightType, rightUnsigned);
}

orvel_wstring AESqlTypesLookupTable::GetOperationName(int32_t kind)
{
    // Listed in the order of OperationKind, since the kind is the index; CheckKind keeps it in
    // range.
    static const char16_t* const s_names[KIND_COUNT] = {u"binary plus", u"binary minus",      u"divide",
                                                        u"multiply",    u"boolean operation", u"union"};
    CheckKind(kind, __LINE__);
    return orvel_wstring(s_names[kind]);
}

int32_t AESqlTypesLookupTable::GetMetadataOperation(int32_t kind)
{
    // The two numberings differ, so a kind cannot be passed on as it is: DIVIDE is 2 here and 3
    // there, MULTIPLY the reverse.
    switch (kind)
    {
    case BINARY_PLUS:
        return 0;
    case BINARY_MINUS:
        return 1;
    case DIVIDE:
        return 3;
    case MULTIPLY:
        return 2;
    case UNION:
        return 8;
    default:
        throw SEInvalidArgumentException("GetMetadataOperation", SOURCE_UNIT, __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
