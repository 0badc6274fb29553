#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {
namespace SqlToCCells {

// The cells of the SQL-to-C tables and the class serving each: the row
// converters' table and the block converters' table are filled from it.

// Which cells exist. Sets of C target ids are bit masks (C ids are 0 to 37).
constexpr uint64_t CTypes(std::initializer_list<TDWType> ids)
{
    uint64_t mask = 0;
    for (TDWType id : ids)
    {
        mask |= uint64_t{1} << id;
    }
    return mask;
}

constexpr bool Contains(uint64_t mask, TDWType id)
{
    return (0 <= id) && (id <= TDW_LAST_C_TYPE) && (0 != (mask & (uint64_t{1} << id)));
}

constexpr uint64_t C_TEXT_AND_BINARY = CTypes({TDW_C_CHAR, TDW_C_WCHAR, TDW_C_BINARY});
constexpr uint64_t C_INTEGERS =
    CTypes({TDW_C_STINYINT, TDW_C_UTINYINT, TDW_C_TINYINT, TDW_C_SBIGINT, TDW_C_UBIGINT, TDW_C_SSHORT,
            TDW_C_USHORT, TDW_C_SHORT, TDW_C_SLONG, TDW_C_ULONG, TDW_C_LONG});
constexpr uint64_t C_NUMBERS = CTypes({TDW_C_BIT, TDW_C_NUMERIC, TDW_C_FLOAT, TDW_C_DOUBLE}) | C_INTEGERS;
constexpr uint64_t C_DATE_TIMES = CTypes({TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP});
constexpr uint64_t C_DAY_TIME_INTERVALS =
    CTypes({TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_MINUTE,
            TDW_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR_TO_MINUTE,
            TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE_TO_SECOND,
            TDW_C_INTERVAL_SECOND});
constexpr uint64_t C_YEAR_MONTH_INTERVALS =
    CTypes({TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR_TO_MONTH});
constexpr uint64_t C_INTERVALS = C_DAY_TIME_INTERVALS | C_YEAR_MONTH_INTERVALS;
constexpr uint64_t C_MULTI_FIELD_INTERVALS =
    CTypes({TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_SECOND,
            TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND,
            TDW_C_INTERVAL_YEAR_TO_MONTH});

constexpr uint64_t CHARACTER_ROW_TARGETS =
    C_TEXT_AND_BINARY | C_NUMBERS | C_DATE_TIMES | C_INTERVALS | CTypes({TDW_C_GUID});
constexpr uint64_t NUMERIC_ROW_TARGETS = C_TEXT_AND_BINARY | C_NUMBERS | C_INTERVALS;
constexpr uint64_t SINGLE_FIELD_INTERVAL_ROW_TARGETS =
    C_TEXT_AND_BINARY | CTypes({TDW_C_NUMERIC}) | C_INTEGERS;

// The C targets of each SQL source row. The C types that the C metadata
// never produces from an ODBC code (C_TINYINT, C_SHORT, C_LONG stand for
// the ODBC 2 codes, which map to signed ids) are missing from a few rows, as
// is SQL_SINTEGER into C_INTERVAL_MINUTE_TO_SECOND; those lookups are refused.
constexpr uint64_t TargetsOf(TDWType source)
{
    switch (source)
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_LONGVARCHAR:
        return CHARACTER_ROW_TARGETS;
    case TDW_SQL_VARCHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
        return CHARACTER_ROW_TARGETS & ~CTypes({TDW_C_LONG});
    case TDW_SQL_BIT:
    case TDW_SQL_REAL:
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        // Only exact numbers go into the interval C types.
        return NUMERIC_ROW_TARGETS & ~C_INTERVALS;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
    case TDW_SQL_SSMALLINT:
    case TDW_SQL_USMALLINT:
    case TDW_SQL_UINTEGER:
    case TDW_SQL_SBIGINT:
    case TDW_SQL_UBIGINT:
        return NUMERIC_ROW_TARGETS;
    case TDW_SQL_SINTEGER:
        return NUMERIC_ROW_TARGETS & ~CTypes({TDW_C_INTERVAL_MINUTE_TO_SECOND});
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        return C_TEXT_AND_BINARY;
    case TDW_SQL_TYPE_DATE:
        return C_TEXT_AND_BINARY | CTypes({TDW_C_TYPE_DATE, TDW_C_TYPE_TIMESTAMP});
    case TDW_SQL_TYPE_TIME:
        return C_TEXT_AND_BINARY | CTypes({TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP});
    case TDW_SQL_TYPE_TIMESTAMP:
        return C_TEXT_AND_BINARY | C_DATE_TIMES;
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_SECOND:
        return SINGLE_FIELD_INTERVAL_ROW_TARGETS | C_DAY_TIME_INTERVALS;
    case TDW_SQL_INTERVAL_MINUTE:
        return (SINGLE_FIELD_INTERVAL_ROW_TARGETS | C_DAY_TIME_INTERVALS) & ~CTypes({TDW_C_TINYINT});
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return C_TEXT_AND_BINARY | C_DAY_TIME_INTERVALS;
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
        return SINGLE_FIELD_INTERVAL_ROW_TARGETS | C_YEAR_MONTH_INTERVALS;
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return C_TEXT_AND_BINARY | C_YEAR_MONTH_INTERVALS;
    case TDW_SQL_GUID:
        return C_TEXT_AND_BINARY | CTypes({TDW_C_GUID});
    default:
        return 0;
    }
}

// Which class serves a cell: the class named after the cell's own pair, with
// these rules applied in order.
struct ConverterClass
{
    TDWType Source = TDW_SQL_NOTYPE;
    TDWType Target = TDW_SQL_NOTYPE;
};

// Rule 1: the character rows into C CHAR and C WCHAR belong to the
// character family, whose creator chooses the class.
constexpr bool IsCharacterFamilyCell(TDWType source, TDWType target)
{
    return (TDW_SQL_CHAR <= source) && (source <= TDW_SQL_WLONGVARCHAR) &&
           ((TDW_C_CHAR == target) || (TDW_C_WCHAR == target));
}

// Rule 2: rows that share their classes, target by target, with a leading row.
constexpr TDWType LeadingRow(TDWType source)
{
    switch (source)
    {
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
        return TDW_SQL_CHAR;
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
        return TDW_SQL_WCHAR;
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        return TDW_SQL_BINARY;
    case TDW_SQL_DECIMAL:
        return TDW_SQL_NUMERIC;
    case TDW_SQL_DOUBLE:
        return TDW_SQL_FLOAT;
    default:
        return source;
    }
}

// Rule 3: C_TINYINT, C_SHORT and C_LONG take the class of their signed twin
// in the same row.
constexpr TDWType SignedTarget(TDWType target)
{
    switch (target)
    {
    case TDW_C_TINYINT:
        return TDW_C_STINYINT;
    case TDW_C_SHORT:
        return TDW_C_SSHORT;
    case TDW_C_LONG:
        return TDW_C_SLONG;
    default:
        return target;
    }
}

// Rule 4: classes that serve further cells, where the conversion is the same
// (the same bytes copied, the same text written); these cells leave rules 2
// and 3. Two groups are patterns (see ClassOf); the others are listed.
constexpr bool IsNumericRow(TDWType source)
{
    return (TDW_SQL_BIT == source) || ((TDW_SQL_NUMERIC <= source) && (source <= TDW_SQL_DOUBLE));
}

// The single-field interval rows that share the classes of SQL_INTERVAL_DAY
// into text, C NUMERIC and the integer C types (their values are one field).
constexpr bool SharesIntervalDayClasses(TDWType source)
{
    return (TDW_SQL_INTERVAL_HOUR == source) || (TDW_SQL_INTERVAL_MINUTE == source) ||
           (TDW_SQL_INTERVAL_MONTH == source) || (TDW_SQL_INTERVAL_YEAR == source);
}

constexpr uint64_t INTERVAL_DAY_SHARED_TARGETS =
    CTypes({TDW_C_CHAR, TDW_C_WCHAR, TDW_C_NUMERIC}) | C_INTEGERS;

struct SharedCell
{
    TDWType Source;
    TDWType Target;
    ConverterClass Class;
};

// clang-format off
inline constexpr SharedCell SHARED_CELLS[] = {
    // One-byte copies.
    { TDW_SQL_STINYINT, TDW_C_STINYINT, { TDW_SQL_BIT, TDW_C_BIT } },
    { TDW_SQL_UTINYINT, TDW_C_UTINYINT, { TDW_SQL_BIT, TDW_C_BIT } },
    { TDW_SQL_UTINYINT, TDW_C_TINYINT, { TDW_SQL_BIT, TDW_C_BIT } },
    { TDW_SQL_BIT, TDW_C_STINYINT, { TDW_SQL_BIT, TDW_C_BINARY } },
    { TDW_SQL_BIT, TDW_C_UTINYINT, { TDW_SQL_BIT, TDW_C_BINARY } },
    { TDW_SQL_BIT, TDW_C_TINYINT, { TDW_SQL_BIT, TDW_C_BINARY } },
    // A bit widened to an integer of either sign.
    { TDW_SQL_BIT, TDW_C_UBIGINT, { TDW_SQL_BIT, TDW_C_SBIGINT } },
    { TDW_SQL_BIT, TDW_C_USHORT, { TDW_SQL_BIT, TDW_C_SSHORT } },
    { TDW_SQL_BIT, TDW_C_ULONG, { TDW_SQL_BIT, TDW_C_SLONG } },
    // Not SQL_BIT into C_BIT, unlike the other tiny-integer copies; kept apart
    // from rule 3 too.
    { TDW_SQL_STINYINT, TDW_C_TINYINT, { TDW_SQL_STINYINT, TDW_C_TINYINT } },
    // Byte images into C_BINARY, by the size of the value.
    { TDW_SQL_WCHAR, TDW_C_BINARY, { TDW_SQL_CHAR, TDW_C_BINARY } },
    { TDW_SQL_WVARCHAR, TDW_C_BINARY, { TDW_SQL_CHAR, TDW_C_BINARY } },
    { TDW_SQL_WLONGVARCHAR, TDW_C_BINARY, { TDW_SQL_CHAR, TDW_C_BINARY } },
    { TDW_SQL_BINARY, TDW_C_BINARY, { TDW_SQL_CHAR, TDW_C_BINARY } },
    { TDW_SQL_VARBINARY, TDW_C_BINARY, { TDW_SQL_CHAR, TDW_C_BINARY } },
    { TDW_SQL_LONGVARBINARY, TDW_C_BINARY, { TDW_SQL_CHAR, TDW_C_BINARY } },
    { TDW_SQL_UTINYINT, TDW_C_BINARY, { TDW_SQL_STINYINT, TDW_C_BINARY } },
    { TDW_SQL_USMALLINT, TDW_C_BINARY, { TDW_SQL_SSMALLINT, TDW_C_BINARY } },
    { TDW_SQL_UINTEGER, TDW_C_BINARY, { TDW_SQL_SINTEGER, TDW_C_BINARY } },
    { TDW_SQL_REAL, TDW_C_BINARY, { TDW_SQL_SINTEGER, TDW_C_BINARY } },
    { TDW_SQL_UBIGINT, TDW_C_BINARY, { TDW_SQL_SBIGINT, TDW_C_BINARY } },
    { TDW_SQL_FLOAT, TDW_C_BINARY, { TDW_SQL_SBIGINT, TDW_C_BINARY } },
    { TDW_SQL_DOUBLE, TDW_C_BINARY, { TDW_SQL_SBIGINT, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_DAY, TDW_C_BINARY, { TDW_SQL_SBIGINT, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_HOUR, TDW_C_BINARY, { TDW_SQL_SBIGINT, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_MINUTE, TDW_C_BINARY, { TDW_SQL_SBIGINT, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_MONTH, TDW_C_BINARY, { TDW_SQL_SBIGINT, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_YEAR, TDW_C_BINARY, { TDW_SQL_SBIGINT, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_C_BINARY, { TDW_SQL_TYPE_TIMESTAMP, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_C_BINARY, { TDW_SQL_TYPE_TIMESTAMP, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_C_BINARY, { TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_SECOND, TDW_C_BINARY, { TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_BINARY } },
    { TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_BINARY, { TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_BINARY } },
    { TDW_SQL_GUID, TDW_C_BINARY, { TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_C_BINARY } },
    // Same-size copies of numbers.
    { TDW_SQL_UBIGINT, TDW_C_UBIGINT, { TDW_SQL_SBIGINT, TDW_C_SBIGINT } },
    { TDW_SQL_FLOAT, TDW_C_DOUBLE, { TDW_SQL_SBIGINT, TDW_C_SBIGINT } },
    { TDW_SQL_DOUBLE, TDW_C_DOUBLE, { TDW_SQL_SBIGINT, TDW_C_SBIGINT } },
    { TDW_SQL_UINTEGER, TDW_C_ULONG, { TDW_SQL_SINTEGER, TDW_C_SLONG } },
    { TDW_SQL_REAL, TDW_C_FLOAT, { TDW_SQL_SINTEGER, TDW_C_SLONG } },
    { TDW_SQL_USMALLINT, TDW_C_USHORT, { TDW_SQL_SSMALLINT, TDW_C_SSHORT } },
    // An unsigned value widened to an integer of either sign.
    { TDW_SQL_UTINYINT, TDW_C_UBIGINT, { TDW_SQL_UTINYINT, TDW_C_SBIGINT } },
    { TDW_SQL_USMALLINT, TDW_C_UBIGINT, { TDW_SQL_USMALLINT, TDW_C_SBIGINT } },
    { TDW_SQL_UINTEGER, TDW_C_UBIGINT, { TDW_SQL_UINTEGER, TDW_C_SBIGINT } },
    { TDW_SQL_UTINYINT, TDW_C_USHORT, { TDW_SQL_UTINYINT, TDW_C_SSHORT } },
    { TDW_SQL_UTINYINT, TDW_C_ULONG, { TDW_SQL_UTINYINT, TDW_C_SLONG } },
    { TDW_SQL_USMALLINT, TDW_C_ULONG, { TDW_SQL_USMALLINT, TDW_C_SLONG } },
};
// clang-format on

constexpr ConverterClass ClassOf(TDWType source, TDWType target)
{
    // Every numeric row into the multi-field interval C types reports the
    // same overflow.
    if (IsNumericRow(source) && Contains(C_MULTI_FIELD_INTERVALS, target))
    {
        return {TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR};
    }
    if (SharesIntervalDayClasses(source) && Contains(INTERVAL_DAY_SHARED_TARGETS, target))
    {
        return {TDW_SQL_INTERVAL_DAY, SignedTarget(target)};
    }
    for (const SharedCell& cell : SHARED_CELLS)
    {
        if ((cell.Source == source) && (cell.Target == target))
        {
            return cell.Class;
        }
    }
    return {LeadingRow(source), SignedTarget(target)};
}

// The filled cells in index order, each with the class that serves it.
struct FilledCell
{
    int32_t Index = 0;
    bool IsCharacterFamily = false;
    ConverterClass Class;
};

constexpr int32_t CountFilledCells()
{
    int32_t count = 0;
    for (int32_t source = TDW_FIRST_SQL_TYPE; source <= TDW_LAST_SQL_TYPE; ++source)
    {
        for (int32_t target = TDW_FIRST_C_TYPE; target <= TDW_LAST_C_TYPE; ++target)
        {
            count += Contains(TargetsOf(static_cast<TDWType>(source)), static_cast<TDWType>(target)) ? 1 : 0;
        }
    }
    return count;
}

constexpr int32_t FILLED_CELL_COUNT = CountFilledCells();
static_assert(835 == FILLED_CELL_COUNT, "the SQL-to-C table has 835 cells");

constexpr std::array<FilledCell, FILLED_CELL_COUNT> ListFilledCells()
{
    std::array<FilledCell, FILLED_CELL_COUNT> cells{};
    int32_t next = 0;
    for (int32_t sourceId = TDW_FIRST_SQL_TYPE; sourceId <= TDW_LAST_SQL_TYPE; ++sourceId)
    {
        const TDWType source = static_cast<TDWType>(sourceId);
        for (int32_t targetId = TDW_FIRST_C_TYPE; targetId <= TDW_LAST_C_TYPE; ++targetId)
        {
            const TDWType target = static_cast<TDWType>(targetId);
            if (!Contains(TargetsOf(source), target))
            {
                continue;
            }
            FilledCell& cell = cells[next++];
            cell.Index = source * TDW_TYPE_COUNT + target;
            cell.IsCharacterFamily = IsCharacterFamilyCell(source, target);
            // The family's cells share one creator, whatever their pair.
            cell.Class =
                cell.IsCharacterFamily ? ConverterClass{TDW_SQL_CHAR, TDW_C_CHAR} : ClassOf(source, target);
        }
    }
    return cells;
}

inline constexpr std::array<FilledCell, FILLED_CELL_COUNT> FILLED_CELLS = ListFilledCells();

} // namespace SqlToCCells
} // namespace Support
} // namespace Orvel
