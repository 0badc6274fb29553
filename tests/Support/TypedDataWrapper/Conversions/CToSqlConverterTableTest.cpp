/*
 * Checks the table in which SqlConverterFactory looks up converters from C types to SQL types
 * against a matrix written out here by hand. One function lists the convertible pairs, another
 * works out the creator expected for each pair, and the fixture holds the pairs beside a factory
 * for the tests to compare. The first tests look at table entries alone: which are filled, with
 * what, and which are shared. The last two go on through CreateCToSqlConverter and ConvertFromC
 * with one-byte parameters to see the value or error that comes out.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterCreators.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/Support/TypedDataWrapper/Conversions/ConverterTableTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace ConverterTableTest;

// Targets of C_NUMERIC and of the integer C types: text, BIT, the number types and both interval
// families. Binary, date/time and GUID are left out on purpose, so those pairs count as not
// convertible for these sources.
const char* const NUMBER_TARGETS =
    "character, wide character, BIT, exact, integer, approximate, year-month intervals, day-time intervals";

// The pairs of a C type and an SQL type that convert, block by block.
std::set<Cell> ExpectedCToSqlCells()
{
    // Made a std::string because a string literal and a const char* cannot be joined with +; one
    // operand has to be a std::string for the concatenation in the block list.
    const std::string numberTargets = NUMBER_TARGETS;
    // Each string is a block that pairs every source left of the arrow with every target right of
    // it. C_GUID, for example, meets character, wide character and GUID and nothing else. A pair
    // that no block names is expected to be empty in the factory's table, so a new conversion has
    // to be entered here as well as in the factory.
    std::set<Cell> cells = CellSetOf({
        "C_CHAR, C_WCHAR, C_BINARY -> character, wide character, BIT, binary, exact, integer, approximate, "
        "date/time, year-month intervals, GUID, day-time intervals",
        "C_NUMERIC, integer C types -> " + numberTargets,
        // Only exact numbers go into the interval types.
        "C_BIT, approximate C types -> character, wide character, BIT, exact, integer, approximate",
        "date/time C types -> character, wide character, date/time",
        "C_GUID -> character, wide character, GUID",
        "year-month C intervals -> character, wide character, exact, integer, year-month intervals",
        "day-time C intervals -> character, wide character, exact, integer, day-time intervals",
    });
    // The date/time block pairs its three C types with all three date/time targets, which also
    // yields date into time. A date has no time of day to give, so that cell is taken out again;
    // date into timestamp stays.
    cells.erase(Cell(TDW_C_TYPE_DATE, TDW_SQL_TYPE_TIME));
    // The mirror case: a time carries no date. Time into timestamp stays in the set, as does
    // timestamp into both date and time.
    cells.erase(Cell(TDW_C_TYPE_TIME, TDW_SQL_TYPE_DATE));
    return cells;
}

// The SQL type whose SQL-to-SQL classes a C type takes for the targets that
// are not text.
const std::map<TDWType, TDWType> SQL_COUNTERPARTS = {
    {TDW_C_CHAR, TDW_SQL_CHAR},
    {TDW_C_WCHAR, TDW_SQL_WCHAR},
    {TDW_C_BIT, TDW_SQL_BIT},
    {TDW_C_STINYINT, TDW_SQL_STINYINT},
    {TDW_C_UTINYINT, TDW_SQL_UTINYINT},
    {TDW_C_TINYINT, TDW_SQL_UTINYINT},
    {TDW_C_SSHORT, TDW_SQL_SSMALLINT},
    {TDW_C_SHORT, TDW_SQL_SSMALLINT},
    {TDW_C_USHORT, TDW_SQL_USMALLINT},
    {TDW_C_SLONG, TDW_SQL_SINTEGER},
    {TDW_C_LONG, TDW_SQL_SINTEGER},
    {TDW_C_ULONG, TDW_SQL_UINTEGER},
    {TDW_C_SBIGINT, TDW_SQL_SBIGINT},
    {TDW_C_UBIGINT, TDW_SQL_UBIGINT},
    {TDW_C_FLOAT, TDW_SQL_REAL},
    {TDW_C_DOUBLE, TDW_SQL_FLOAT},
    {TDW_C_TYPE_DATE, TDW_SQL_TYPE_DATE},
    {TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIME},
    {TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP},
    {TDW_C_GUID, TDW_SQL_GUID},
};

// The classes of the C types that have no SQL counterpart, and of C GUID
// into GUID.
const std::vector<ClassRow>& OwnClassRows()
{
    // Built on the first call and shared by later ones, hence the reference return. Each row ties
    // one class to the cells it serves; the template arguments name the class and need not be the
    // only types it handles, as with the C_BINARY to BIT class that also serves STINYINT and
    // UTINYINT. A semicolon separates blocks, so the row for C_INTERVAL_DAY and C_INTERVAL_YEAR
    // adds day into day and year into year without crossing them. SqlClass rows mark cells where a
    // C type without an SQL counterpart still borrows an SQL-to-SQL class.
    static const std::vector<ClassRow> rows = {
        {CClass<TDW_C_BINARY, TDW_SQL_CHAR>(), "C_BINARY -> character, wide character"},
        {CClass<TDW_C_BINARY, TDW_SQL_BIT>(), "C_BINARY -> BIT, STINYINT, UTINYINT"},
        {SqlClass<TDW_SQL_BINARY, TDW_SQL_BINARY>(), "C_BINARY -> binary"},
        {CClass<TDW_C_BINARY, TDW_SQL_NUMERIC>(), "C_BINARY -> exact"},
        {CClass<TDW_C_BINARY, TDW_SQL_SSMALLINT>(), "C_BINARY -> SSMALLINT, USMALLINT"},
        {CClass<TDW_C_BINARY, TDW_SQL_SINTEGER>(), "C_BINARY -> SINTEGER, UINTEGER, REAL"},
        {CClass<TDW_C_BINARY, TDW_SQL_SBIGINT>(),
         "C_BINARY -> SBIGINT, UBIGINT, FLOAT, DOUBLE, whole-unit interval"},
        {CClass<TDW_C_BINARY, TDW_SQL_TYPE_DATE>(), "C_BINARY -> TYPE_DATE"},
        {CClass<TDW_C_BINARY, TDW_SQL_TYPE_TIME>(), "C_BINARY -> TYPE_TIME"},
        {CClass<TDW_C_BINARY, TDW_SQL_TYPE_TIMESTAMP>(),
         "C_BINARY -> TYPE_TIMESTAMP, INTERVAL_DAY_TO_MINUTE, INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_BINARY, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_BINARY -> INTERVAL_DAY_TO_HOUR, INTERVAL_HOUR_TO_MINUTE, INTERVAL_SECOND, "
         "INTERVAL_YEAR_TO_MONTH"},
        {CClass<TDW_C_BINARY, TDW_SQL_INTERVAL_DAY_TO_SECOND>(), "C_BINARY -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_BINARY, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_BINARY -> INTERVAL_HOUR_TO_SECOND, GUID"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_BIT>(), "C_NUMERIC -> BIT"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_NUMERIC>(), "C_NUMERIC -> exact"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_STINYINT>(), "C_NUMERIC -> STINYINT"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_UTINYINT>(), "C_NUMERIC -> UTINYINT"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_SSMALLINT>(), "C_NUMERIC -> SSMALLINT"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_USMALLINT>(), "C_NUMERIC -> USMALLINT"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_SINTEGER>(), "C_NUMERIC -> SINTEGER"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_UINTEGER>(), "C_NUMERIC -> UINTEGER"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_SBIGINT>(), "C_NUMERIC -> SBIGINT"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_UBIGINT>(), "C_NUMERIC -> UBIGINT"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_REAL>(), "C_NUMERIC -> REAL"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_FLOAT>(), "C_NUMERIC -> FLOAT, DOUBLE"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_INTERVAL_DAY>(), "C_NUMERIC -> INTERVAL_DAY"},
        {SqlClass<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY_TO_HOUR>(), "C_NUMERIC -> multi-field interval"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_INTERVAL_HOUR>(), "C_NUMERIC -> INTERVAL_HOUR"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_INTERVAL_MINUTE>(), "C_NUMERIC -> INTERVAL_MINUTE"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_INTERVAL_MONTH>(), "C_NUMERIC -> INTERVAL_MONTH"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_INTERVAL_SECOND>(), "C_NUMERIC -> INTERVAL_SECOND"},
        {CClass<TDW_C_NUMERIC, TDW_SQL_INTERVAL_YEAR>(), "C_NUMERIC -> INTERVAL_YEAR"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_NUMERIC>(), "C_INTERVAL_DAY, C_INTERVAL_YEAR -> exact"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_STINYINT>(), "C_INTERVAL_DAY, C_INTERVAL_YEAR -> STINYINT"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_UTINYINT>(), "C_INTERVAL_DAY, C_INTERVAL_YEAR -> UTINYINT"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_SSMALLINT>(), "C_INTERVAL_DAY, C_INTERVAL_YEAR -> SSMALLINT"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_USMALLINT>(), "C_INTERVAL_DAY, C_INTERVAL_YEAR -> USMALLINT"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_SINTEGER>(), "C_INTERVAL_DAY, C_INTERVAL_YEAR -> SINTEGER"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_UINTEGER>(), "C_INTERVAL_DAY, C_INTERVAL_YEAR -> UINTEGER"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_SBIGINT>(), "C_INTERVAL_DAY, C_INTERVAL_YEAR -> SBIGINT"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_UBIGINT>(), "C_INTERVAL_DAY, C_INTERVAL_YEAR -> UBIGINT"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>(),
         "C_INTERVAL_DAY -> INTERVAL_DAY; C_INTERVAL_YEAR -> INTERVAL_YEAR"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_DAY -> INTERVAL_DAY_TO_HOUR; C_INTERVAL_YEAR -> INTERVAL_YEAR_TO_MONTH"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_DAY -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_DAY -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>(), "C_INTERVAL_DAY -> INTERVAL_HOUR"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_DAY -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_DAY -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE>(), "C_INTERVAL_DAY -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_DAY -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>(), "C_INTERVAL_DAY -> INTERVAL_SECOND"},
        {SqlClass<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_NUMERIC>(), "C multi-field interval -> exact"},
        {SqlClass<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_STINYINT>(),
         "C multi-field interval -> STINYINT, UTINYINT"},
        {SqlClass<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SSMALLINT>(),
         "C multi-field interval -> SSMALLINT, USMALLINT"},
        {SqlClass<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SINTEGER>(),
         "C multi-field interval -> SINTEGER, UINTEGER"},
        {SqlClass<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SBIGINT>(),
         "C multi-field interval -> SBIGINT, UBIGINT"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_DAY; C_INTERVAL_YEAR_TO_MONTH -> INTERVAL_YEAR"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_DAY_TO_HOUR; C_INTERVAL_YEAR_TO_MONTH -> "
         "INTERVAL_YEAR_TO_MONTH"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_HOUR"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_SECOND>(),
         "C_INTERVAL_DAY_TO_HOUR -> INTERVAL_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_DAY"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_DAY_TO_HOUR"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_HOUR"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>(),
         "C_INTERVAL_DAY_TO_MINUTE -> INTERVAL_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_DAY"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_DAY_TO_HOUR"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_HOUR"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_SECOND>(),
         "C_INTERVAL_DAY_TO_SECOND -> INTERVAL_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_NUMERIC>(), "C_INTERVAL_HOUR, C_INTERVAL_MONTH -> exact"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_STINYINT>(), "C_INTERVAL_HOUR, C_INTERVAL_MONTH -> STINYINT"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_UTINYINT>(), "C_INTERVAL_HOUR, C_INTERVAL_MONTH -> UTINYINT"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_SSMALLINT>(), "C_INTERVAL_HOUR, C_INTERVAL_MONTH -> SSMALLINT"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_USMALLINT>(), "C_INTERVAL_HOUR, C_INTERVAL_MONTH -> USMALLINT"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_SINTEGER>(), "C_INTERVAL_HOUR, C_INTERVAL_MONTH -> SINTEGER"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_UINTEGER>(), "C_INTERVAL_HOUR, C_INTERVAL_MONTH -> UINTEGER"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_SBIGINT>(), "C_INTERVAL_HOUR, C_INTERVAL_MONTH -> SBIGINT"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_UBIGINT>(), "C_INTERVAL_HOUR, C_INTERVAL_MONTH -> UBIGINT"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>(), "C_INTERVAL_HOUR -> INTERVAL_DAY"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_HOUR -> INTERVAL_DAY_TO_HOUR"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_HOUR -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_HOUR -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR>(),
         "C_INTERVAL_HOUR -> INTERVAL_HOUR; C_INTERVAL_MONTH -> INTERVAL_MONTH"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_HOUR -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_HOUR -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE>(), "C_INTERVAL_HOUR -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_HOUR -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND>(), "C_INTERVAL_HOUR -> INTERVAL_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_DAY"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_DAY_TO_HOUR"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_HOUR"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>(),
         "C_INTERVAL_HOUR_TO_MINUTE -> INTERVAL_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_DAY"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_DAY_TO_HOUR"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_HOUR"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_SECOND>(),
         "C_INTERVAL_HOUR_TO_SECOND -> INTERVAL_SECOND"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_NUMERIC>(), "C_INTERVAL_MINUTE -> exact"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_STINYINT>(), "C_INTERVAL_MINUTE -> STINYINT"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_UTINYINT>(), "C_INTERVAL_MINUTE -> UTINYINT"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_SSMALLINT>(), "C_INTERVAL_MINUTE -> SSMALLINT"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_USMALLINT>(), "C_INTERVAL_MINUTE -> USMALLINT"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_SINTEGER>(), "C_INTERVAL_MINUTE -> SINTEGER"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_UINTEGER>(), "C_INTERVAL_MINUTE -> UINTEGER"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_SBIGINT>(), "C_INTERVAL_MINUTE -> SBIGINT"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_UBIGINT>(), "C_INTERVAL_MINUTE -> UBIGINT"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY>(), "C_INTERVAL_MINUTE -> INTERVAL_DAY"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_MINUTE -> INTERVAL_DAY_TO_HOUR"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_MINUTE -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_MINUTE -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR>(), "C_INTERVAL_MINUTE -> INTERVAL_HOUR"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_MINUTE -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_MINUTE -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE>(), "C_INTERVAL_MINUTE -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_MINUTE -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_SECOND>(), "C_INTERVAL_MINUTE -> INTERVAL_SECOND"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_DAY"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_DAY_TO_HOUR"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_HOUR"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_SECOND>(),
         "C_INTERVAL_MINUTE_TO_SECOND -> INTERVAL_SECOND"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_NUMERIC>(), "C_INTERVAL_SECOND -> exact"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_STINYINT>(), "C_INTERVAL_SECOND -> STINYINT"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_UTINYINT>(), "C_INTERVAL_SECOND -> UTINYINT"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_SSMALLINT>(), "C_INTERVAL_SECOND -> SSMALLINT"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_USMALLINT>(), "C_INTERVAL_SECOND -> USMALLINT"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_SINTEGER>(), "C_INTERVAL_SECOND -> SINTEGER"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_UINTEGER>(), "C_INTERVAL_SECOND -> UINTEGER"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_SBIGINT>(), "C_INTERVAL_SECOND -> SBIGINT"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_UBIGINT>(), "C_INTERVAL_SECOND -> UBIGINT"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY>(), "C_INTERVAL_SECOND -> INTERVAL_DAY"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>(),
         "C_INTERVAL_SECOND -> INTERVAL_DAY_TO_HOUR"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(),
         "C_INTERVAL_SECOND -> INTERVAL_DAY_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>(),
         "C_INTERVAL_SECOND -> INTERVAL_DAY_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR>(), "C_INTERVAL_SECOND -> INTERVAL_HOUR"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(),
         "C_INTERVAL_SECOND -> INTERVAL_HOUR_TO_MINUTE"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(),
         "C_INTERVAL_SECOND -> INTERVAL_HOUR_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE>(), "C_INTERVAL_SECOND -> INTERVAL_MINUTE"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(),
         "C_INTERVAL_SECOND -> INTERVAL_MINUTE_TO_SECOND"},
        {CClass<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>(), "C_INTERVAL_SECOND -> INTERVAL_SECOND"},
        {CClass<TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR>(), "C_INTERVAL_MONTH -> INTERVAL_YEAR"},
        {CClass<TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH>(),
         "C_INTERVAL_MONTH -> INTERVAL_YEAR_TO_MONTH"},
        {CClass<TDW_C_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH>(), "C_INTERVAL_YEAR -> INTERVAL_MONTH"},
        {CClass<TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_MONTH>(),
         "C_INTERVAL_YEAR_TO_MONTH -> INTERVAL_MONTH"},
        {CClass<TDW_C_GUID, TDW_SQL_GUID>(), "C_GUID -> GUID"},
    };
    return rows;
}

// The class of every cell: text targets by the choosing creators, the C types
// with an SQL counterpart by the SQL-to-SQL classes, the others by their own.
std::map<Cell, ClassCreators> ExpectedCToSqlClasses(const std::set<Cell>& cells)
{
    // Filled from the own rows first, so that the loop below can see which cells are already
    // settled and leave them alone.
    std::map<Cell, ClassCreators> classes;
    AddClasses(OwnClassRows(), classes);
    // Keyed by SQL source and SQL target, unlike the map above, whose sources are C types. It is a
    // lookup source for the loop and is not returned.
    std::map<Cell, ClassCreators> sqlClasses;
    AddClasses(SqlToSqlClassRows(), sqlClasses);
    // All character and wide character targets. They are tested by membership because the rule for
    // text depends on the target first and on the source only afterwards.
    const Types text = TypesOf("character, wide character");
    // Walks the whole matrix, so each convertible cell ends up with an entry in the result, even
    // one for which no class could be determined.
    for (const Cell& cell : cells)
    {
        // Own rows win over the general rules, and this test has to come first. C_BINARY into CHAR
        // would otherwise get the general text creator, and C_GUID into GUID would be looked up
        // among the SQL-to-SQL classes because C_GUID has a counterpart.
        if (classes.count(cell))
        {
            continue;
        }
        // A fresh value per cell, so nothing carries over from the previous one. The text branch
        // sets FromC and leaves the rest as constructed; the counterpart branch replaces the whole
        // value.
        ClassCreators expected;
        // Text targets are decided before the counterparts are consulted. C_CHAR into VARCHAR
        // therefore gets a text creator although C_CHAR also stands in SQL_COUNTERPARTS.
        if (std::find(text.begin(), text.end(), cell.second) != text.end())
        {
            // Text into text has a creator of its own, while the other sources that reach this
            // point, such as C_NUMERIC, C_GUID and the C intervals, share one. C_BINARY does not
            // get here, since its text cells are in the own rows.
            const bool textSource = (TDW_C_CHAR == cell.first) || (TDW_C_WCHAR == cell.first);
            expected.FromC = textSource ? &CreateCCharToSqlCharConverter : &CreateCToSqlCharConverter;
        }
        else if (SQL_COUNTERPARTS.count(cell.first))
        {
            // Swaps the C source for its SQL counterpart and keeps the target: C_TINYINT into
            // UBIGINT is looked up as UTINYINT into UBIGINT. The at() call cannot throw, because
            // the branch condition has just found the key.
            const Cell sqlCell(SQL_COUNTERPARTS.at(cell.first), cell.second);
            // Must run before the next line, whose operator[] would insert a missing cell and hide
            // the gap. An ASSERT macro is not possible here, as it returns without a value and
            // this function returns a map; the failure is recorded and the walk goes on.
            EXPECT_TRUE(sqlClasses.count(sqlCell)) << Describe(cell);
            // Takes over the creators of the SQL-to-SQL row unchanged. If the cell was missing,
            // this stores a default value, and the failure above already names the cell.
            expected = sqlClasses[sqlCell];
        }
        else
        {
            // Reached when a source has neither an own row for this target nor an SQL counterpart,
            // for instance after a C type was added to the matrix alone. The test fails with the
            // cell's name instead of passing over the gap.
            ADD_FAILURE() << "no class for " << Describe(cell);
        }
        // Stored even after a failure, so the result still covers the cell and the caller can go
        // on to report other mismatches.
        classes[cell] = expected;
    }
    // May also hold cells outside the given set, because the own rows were added without
    // filtering. The caller passes both this map and the set to ExpectServedExactly.
    return classes;
}

// Googletest builds a new fixture object for each test, so every test starts with its own factory
// and its own copy of the expected cells, and no test depends on the order in which they run.
class CToSqlConverterTableTest : public ::testing::Test
{
protected:
    // The object under test. The tests reach it in two ways: GetCToSqlCreator returns a table
    // entry, and CreateCToSqlConverter returns a converter ready for use.
    SqlConverterFactory m_factory;
    // Derived from the written matrix without asking the factory, which is what makes the
    // comparison between the two meaningful.
    const std::set<Cell> m_cells = ExpectedCToSqlCells();
};

// Looks at which entries exist, not at what they hold; the next test compares the creators
// themselves. A conversion added to or dropped from the factory shows up here until the matrix is
// changed to match.
TEST_F(CToSqlConverterTableTest, ExactlyTheCellsOfTheMatrixAreFilled)
{
    // Guards the block list itself against a slip. The sum by block: 3 sources with 40 targets
    // make 120, 12 with 33 make 396, 3 with 20 make 60, date/time 3 with 9 less the two erased
    // makes 25, GUID makes 7, year-month intervals 3 with 19 make 57, and day-time intervals 10
    // with 26 make 260. Together that is 925. Any change to the matrix has to change this number
    // too.
    EXPECT_EQ(925u, m_cells.size());
    // The lambda reduces the factory to a yes or no per cell, with a null creator standing for an
    // empty one. It captures this to reach m_factory.
    ExpectFilledExactly(m_cells, [this](int32_t source, int32_t target) {
        return nullptr != m_factory.GetCToSqlCreator(source, target);
    });
    // The default C type has no row: it is looked up as the target's default.
    EXPECT_EQ(nullptr, m_factory.GetCToSqlCreator(TDW_C_DEFAULT, TDW_SQL_SINTEGER));
}

// Compares creators by address, so two creators that build equal converters still count as
// different. This pins down which class serves a cell, including where several cells are meant to
// share one.
TEST_F(CToSqlConverterTableTest, EveryCellHoldsTheCreatorOfItsClass)
{
    // Building the map can itself record failures, when a cell has no class. They appear in this
    // test even if the comparisons below succeed.
    const std::map<Cell, ClassCreators> classes = ExpectedCToSqlClasses(m_cells);
    // Sets the class map against the matrix with no factory involved, so a disagreement between
    // the two lists of this test is kept apart from a wrong entry in the factory.
    ExpectServedExactly(classes, m_cells);

    // Goes on after a mismatch, so one run lists all wrong cells rather than just the first.
    for (const auto& entry : classes)
    {
        // The key holds the C source first and the SQL target second, the same order as the
        // factory's arguments.
        EXPECT_EQ(entry.second.FromC, m_factory.GetCToSqlCreator(entry.first.first, entry.first.second))
            << Describe(entry.first);
    }
}

// The plain C integer types share the classes of one signedness in every
// target; the year and month C intervals those of day and hour where the
// fields stay in place.
TEST_F(CToSqlConverterTableTest, SharedRowsByExample)
{
    // Each row looks up two sources for the same target and says whether they must yield the same
    // creator. The false rows matter as much as the true ones: C_TINYINT into SSMALLINT must
    // differ from C_STINYINT, which would fail if the plain type were treated as signed.
    const struct
    {
        // The C type whose entry is examined; the lookup for this one must not be empty.
        TDWType Source;
        // The C type it is compared with, looked up for the same target.
        TDWType Twin;
        // Used for both lookups, so a row cannot express sharing between different targets; those
        // cases stand after the loop.
        TDWType Target;
        // True where both sources must get the same creator, false where they must get different
        // ones.
        bool Shared;
    } rows[] = {
        {TDW_C_TINYINT, TDW_C_UTINYINT, TDW_SQL_UBIGINT, true},
        {TDW_C_TINYINT, TDW_C_UTINYINT, TDW_SQL_VARCHAR, true},
        {TDW_C_TINYINT, TDW_C_STINYINT, TDW_SQL_SSMALLINT, false},
        {TDW_C_SHORT, TDW_C_SSHORT, TDW_SQL_UINTEGER, true},
        {TDW_C_LONG, TDW_C_SLONG, TDW_SQL_INTERVAL_DAY, true},
        {TDW_C_LONG, TDW_C_ULONG, TDW_SQL_DOUBLE, false},
        {TDW_C_INTERVAL_YEAR, TDW_C_INTERVAL_DAY, TDW_SQL_DECIMAL, true},
        {TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_HOUR, TDW_SQL_UTINYINT, true},
        {TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_SBIGINT, true},
    };
    for (const auto& row : rows)
    {
        // Adds source and target to the message of any failure in this pass, since the checks
        // below would otherwise not say which row they belong to.
        SCOPED_TRACE(::testing::Message() << "source " << row.Source << " target " << row.Target);
        const CToSqlConverterCreator creator = m_factory.GetCToSqlCreator(row.Source, row.Target);
        // Needed before the comparison: two empty cells would both give null, compare equal and
        // satisfy a row that expects sharing. It ends the test, so later rows are not tried.
        ASSERT_NE(nullptr, creator);
        // Compares the outcome of the equality with the flag, so one line serves both the sharing
        // and the differing rows.
        EXPECT_EQ(row.Shared, creator == m_factory.GetCToSqlCreator(row.Twin, row.Target));
    }
    // Source and target change together here, day into day against year into year. Both keep a
    // single leading field in its place, and both cells belong to the one class row that lists
    // them with a semicolon. That the entries are not empty is covered by the test of the filled
    // cells.
    EXPECT_EQ(m_factory.GetCToSqlCreator(TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY),
              m_factory.GetCToSqlCreator(TDW_C_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR));
    // The same for hour into hour and month into month.
    EXPECT_EQ(m_factory.GetCToSqlCreator(TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR),
              m_factory.GetCToSqlCreator(TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH));
}

// Through the table to the class and its conversion: the plain C TINYINT is
// read as unsigned, the signed one as signed.
TEST_F(CToSqlConverterTableTest, PlainTinyIntParameterIsWrittenAsUnsignedText)
{
    // All rows convert the same byte, so a difference in text can come from nothing but the source
    // type. The plain and the unsigned type must agree, and the signed one shows what a wrong
    // choice for the plain type would give.
    const struct
    {
        // Put into the parameter's metadata below, in place of the type the wrapper was
        // constructed with.
        TDWType Source;
        // The expected column content, compared as text.
        const char* Text;
    } rows[] = {
        {TDW_C_TINYINT, "255"},
        {TDW_C_UTINYINT, "255"},
        {TDW_C_STINYINT, "-1"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "source " << row.Source);
        // All eight bits set: 255 when read as unsigned, -1 when read as signed two's complement.
        // A byte below 0x80 would read the same either way and prove nothing.
        unsigned char byte = 0xFF;
        // The constructor takes an ODBC type code, while the rows hold TDW types. A one-byte
        // integer type is used for construction, and the next line sets the type that the row asks
        // for.
        CDataWrapper parameter(SQL_C_STINYINT);
        // Has to be done before the converter is created, because the factory is handed this
        // parameter to choose by.
        parameter.Metadata->m_tdwType = row.Source;
        // Points at the local byte, which is declared before the wrapper and so outlives it.
        parameter.Data = &byte;
        // The length in bytes of the single value behind Data.
        parameter.BufferLength = 1;
        // VARCHAR makes the signedness visible as characters, so the check needs no knowledge of
        // how a number would be stored in the column.
        AutoPtr<SqlTypeMetadata> metadata =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, 0);
        // With UTF-8, digits and the minus sign take one byte each, so the buffer can be read back
        // below as plain char. A wider encoding would not match the expected literals.
        metadata->m_encoding = ENC_UTF8;
        // Room for 16 characters where the longest expected text, 255, needs three, so the length
        // of the column cannot affect the result.
        metadata->m_lengthOrIntervalPrecision = 16;
        // The column is described by the metadata, so encoding and length are set beforehand.
        // Metadata is declared first and is therefore destroyed after the column.
        AutoPtr<SqlData> column = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());

        // Takes the full route, from the types of parameter and column to a converter object,
        // instead of just reading the table entry as the earlier tests do.
        AutoPtr<ICToSqlConverter> converter = m_factory.CreateCToSqlConverter(parameter, *column, nullptr);
        // Stops the test here, since the next line calls through the pointer.
        ASSERT_FALSE(converter.IsNull());
        // The returned result is put into an AutoPtr at once, so it is released on every path. A
        // null result means that there is neither an error nor a warning to report.
        AutoPtr<ConversionResult> result(converter->ConvertFromC(parameter, *column));
        EXPECT_TRUE(result.IsNull());
        // Built from pointer and length, with the column's tag as the number of bytes written, so
        // the test does not rely on a terminating zero in the buffer.
        const std::string text(static_cast<const char*>(column->GetBuffer()),
                               static_cast<size_t>(column->GetTag()));
        // One side is a std::string, so this compares the characters and not the addresses.
        EXPECT_EQ(row.Text, text);
    }
}

// A C bit is 0 or 1, whatever it is converted into: another byte is out of
// range (22003), never read as false or true.
TEST_F(CToSqlConverterTableTest, CBitOtherThanZeroOrOneIsOutOfRange)
{
    // The valid bytes come first as a control: 0 and 1 must pass, so a converter that rejects
    // everything fails too. Byte 2 is then tried against four kinds of target, because BIT,
    // integer, text and exact number targets are reached through different creators, and each
    // route has to make the check. Byte 255 adds the case with all bits set.
    const struct
    {
        // The raw content of the C buffer, which can hold any value from 0 to 255 although the
        // type allows two.
        unsigned char Byte;
        // An ODBC SQL type code, as MakeNewSqlTypeMetadata takes it, not a TDW type as in the
        // tests above.
        int16_t Target;
        // True if the conversion must return a result, false if it must return null.
        bool IsOutOfRange;
    } rows[] = {
        {0, SQL_BIT, false},     {1, SQL_BIT, false},      {2, SQL_BIT, true},       {255, SQL_BIT, true},
        {1, SQL_INTEGER, false}, {2, SQL_INTEGER, true},   {2, SQL_VARCHAR, true},   {2, SQL_DECIMAL, true},
    };
    for (const auto& row : rows)
    {
        // The cast makes the byte print as a number; an unsigned char would be streamed as a
        // character, and 0, 1 and 2 are not printable.
        SCOPED_TRACE(::testing::Message() << "byte " << static_cast<int>(row.Byte) << " target " << row.Target);
        // A copy is needed because the rows are const, and the address handed to Data must be that
        // of a modifiable byte.
        unsigned char byte = row.Byte;
        // The ODBC code already stands for the wanted source type, so the metadata needs no change
        // here, unlike in the TINYINT test.
        CDataWrapper parameter(SQL_C_BIT);
        parameter.Data = &byte;
        parameter.BufferLength = 1;
        AutoPtr<SqlTypeMetadata> metadata =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(row.Target, false, 0);
        // Set alike for every target. For VARCHAR it leaves ample room for a single digit, so an
        // error in that row cannot come from a column that is too short.
        metadata->m_lengthOrIntervalPrecision = 16;
        AutoPtr<SqlData> value = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());

        // The target type selects the class here, so the rows exercise several converters although
        // the source is C_BIT throughout.
        AutoPtr<ICToSqlConverter> converter = m_factory.CreateCToSqlConverter(parameter, *value, nullptr);
        ASSERT_FALSE(converter.IsNull());
        // The conversion reports a bad value through the returned object, which the AutoPtr then
        // owns; the valid rows must return null.
        AutoPtr<ConversionResult> result(converter->ConvertFromC(parameter, *value));
        // Checks both directions: a missing error for 2 or 255 fails, and so does an unexpected
        // one for 0 or 1.
        EXPECT_EQ(row.IsOutOfRange, !result.IsNull());
        // The check above does not stop the test, so result may still be null when an error was
        // expected. Without the second condition that case would dereference a null pointer
        // instead of ending as an ordinary failure.
        if (row.IsOutOfRange && !result.IsNull())
        {
            // A reference result is made just to read its code, which keeps the literal value out
            // of the test. Nothing but the code is compared, so any other error, such as a
            // truncation, would be told apart from out of range.
            EXPECT_EQ(ConversionResult::GetNumericValOutOfRange(0).ConversionResultCode,
                      result->ConversionResultCode);
        }
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
