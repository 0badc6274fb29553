#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {

// Which SQL types convert into which, and which class converts each pair: the
// rules of the SQL-to-SQL table, which the C-to-SQL table reuses for the C
// types that have an SQL counterpart.

// Sets of SQL type ids as bit masks, bit i standing for TDW_SQL_CHAR + i.
constexpr uint64_t SqlTypeSet(std::initializer_list<TDWType> ids)
{
    uint64_t set = 0;
    for (TDWType id : ids)
    {
        set |= uint64_t{1} << (id - TDW_FIRST_SQL_TYPE);
    }
    return set;
}

constexpr bool InSqlTypeSet(uint64_t set, int32_t id)
{
    return (TDW_FIRST_SQL_TYPE <= id) && (id <= TDW_LAST_SQL_TYPE) &&
           (0 != (set & (uint64_t{1} << (id - TDW_FIRST_SQL_TYPE))));
}

constexpr uint64_t SQL_CHARACTER_TYPES = SqlTypeSet({TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR});
constexpr uint64_t SQL_WIDE_CHARACTER_TYPES =
    SqlTypeSet({TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR});
constexpr uint64_t SQL_TEXT_TYPES = SQL_CHARACTER_TYPES | SQL_WIDE_CHARACTER_TYPES;
constexpr uint64_t SQL_BINARY_TYPES = SqlTypeSet({TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY});
constexpr uint64_t SQL_EXACT_TYPES = SqlTypeSet({TDW_SQL_NUMERIC, TDW_SQL_DECIMAL});
constexpr uint64_t SQL_INTEGER_TYPES =
    SqlTypeSet({TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT, TDW_SQL_SINTEGER,
                TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT});
constexpr uint64_t SQL_UNSIGNED_INTEGER_TYPES =
    SqlTypeSet({TDW_SQL_UTINYINT, TDW_SQL_USMALLINT, TDW_SQL_UINTEGER, TDW_SQL_UBIGINT});
constexpr uint64_t SQL_APPROXIMATE_TYPES = SqlTypeSet({TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE});
// BIT, exact, integer and approximate.
constexpr uint64_t SQL_NUMBER_TYPES =
    SqlTypeSet({TDW_SQL_BIT}) | SQL_EXACT_TYPES | SQL_INTEGER_TYPES | SQL_APPROXIMATE_TYPES;
constexpr uint64_t SQL_DATE_TIME_TYPES =
    SqlTypeSet({TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP});
constexpr uint64_t SQL_WHOLE_UNIT_INTERVAL_TYPES =
    SqlTypeSet({TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MONTH,
                TDW_SQL_INTERVAL_YEAR});
constexpr uint64_t SQL_MULTI_FIELD_INTERVAL_TYPES =
    SqlTypeSet({TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND,
                TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND,
                TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_YEAR_TO_MONTH});
constexpr uint64_t SQL_YEAR_MONTH_INTERVAL_TYPES =
    SqlTypeSet({TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH});
constexpr uint64_t SQL_INTERVAL_TYPES =
    SQL_WHOLE_UNIT_INTERVAL_TYPES | SQL_MULTI_FIELD_INTERVAL_TYPES | SqlTypeSet({TDW_SQL_INTERVAL_SECOND});
constexpr uint64_t SQL_DAY_TIME_INTERVAL_TYPES = SQL_INTERVAL_TYPES & ~SQL_YEAR_MONTH_INTERVAL_TYPES;
constexpr uint64_t SQL_GUID_TYPES = SqlTypeSet({TDW_SQL_GUID});
constexpr uint64_t SQL_ALL_TYPES = (uint64_t{1} << (TDW_LAST_SQL_TYPE - TDW_FIRST_SQL_TYPE + 1)) - 1;

// The targets of a number (BIT, exact, integer or approximate) source.
constexpr uint64_t SQL_NUMBER_TARGETS =
    SQL_TEXT_TYPES | SQL_BINARY_TYPES | SQL_NUMBER_TYPES | SQL_INTERVAL_TYPES;

// The SQL targets that an SQL source converts into.
constexpr uint64_t SqlToSqlTargetsOf(TDWType source)
{
    if (InSqlTypeSet(SQL_TEXT_TYPES, source))
    {
        return SQL_ALL_TYPES;
    }
    if (InSqlTypeSet(SQL_NUMBER_TYPES, source))
    {
        return SQL_NUMBER_TARGETS;
    }
    if (InSqlTypeSet(SQL_BINARY_TYPES, source))
    {
        return SQL_TEXT_TYPES | SQL_BINARY_TYPES;
    }
    if (InSqlTypeSet(SQL_INTERVAL_TYPES, source))
    {
        // No year-month interval converts into a day-time one or back.
        const uint64_t sameFamily = InSqlTypeSet(SQL_YEAR_MONTH_INTERVAL_TYPES, source)
                                        ? SQL_YEAR_MONTH_INTERVAL_TYPES
                                        : SQL_DAY_TIME_INTERVAL_TYPES;
        return SQL_TEXT_TYPES | SQL_BINARY_TYPES | SQL_EXACT_TYPES | SQL_INTEGER_TYPES | sameFamily;
    }
    switch (source)
    {
    // A date has no time to give and a time no date.
    case TDW_SQL_TYPE_DATE:
        return SQL_TEXT_TYPES | SQL_BINARY_TYPES | SqlTypeSet({TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP});
    case TDW_SQL_TYPE_TIME:
        return SQL_TEXT_TYPES | SQL_BINARY_TYPES | SqlTypeSet({TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP});
    case TDW_SQL_TYPE_TIMESTAMP:
        return SQL_TEXT_TYPES | SQL_BINARY_TYPES | SQL_DATE_TIME_TYPES;
    case TDW_SQL_GUID:
        return SQL_TEXT_TYPES | SQL_GUID_TYPES;
    default:
        return 0;
    }
}

// What a filled cell holds: the Create of one class (SqlToSqlConverter or
// CToSqlConverter<Source, Target>), or one of the creators that choose the
// class from the metadata.
enum class TableCellKind
{
    SqlToSqlClass,
    CToSqlClass,
    SqlCharToSqlCharChooser,
    CCharToSqlCharChooser,
    CToSqlCharChooser,
};

struct TableCellClass
{
    TableCellKind Kind = TableCellKind::SqlToSqlClass;
    TDWType Source = TDW_SQL_NOTYPE;
    TDWType Target = TDW_SQL_NOTYPE;
};

// A type shares every class, as a source and as a target, with the first
// type of its group: the character, wide character and binary groups, NUMERIC
// and DECIMAL, FLOAT and DOUBLE.
constexpr TDWType LeadingSqlType(TDWType id)
{
    if (InSqlTypeSet(SQL_CHARACTER_TYPES, id))
    {
        return TDW_SQL_CHAR;
    }
    if (InSqlTypeSet(SQL_WIDE_CHARACTER_TYPES, id))
    {
        return TDW_SQL_WCHAR;
    }
    if (InSqlTypeSet(SQL_BINARY_TYPES, id))
    {
        return TDW_SQL_BINARY;
    }
    switch (id)
    {
    case TDW_SQL_DECIMAL:
        return TDW_SQL_NUMERIC;
    case TDW_SQL_DOUBLE:
        return TDW_SQL_FLOAT;
    default:
        return id;
    }
}

constexpr TDWType SignedIntegerTwin(TDWType id)
{
    switch (id)
    {
    case TDW_SQL_UTINYINT:
        return TDW_SQL_STINYINT;
    case TDW_SQL_USMALLINT:
        return TDW_SQL_SSMALLINT;
    case TDW_SQL_UINTEGER:
        return TDW_SQL_SINTEGER;
    case TDW_SQL_UBIGINT:
        return TDW_SQL_SBIGINT;
    default:
        return id;
    }
}

// Bytes of a BIT, integer or approximate value.
constexpr int32_t NumberWidth(TDWType id)
{
    switch (id)
    {
    case TDW_SQL_BIT:
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
        return 1;
    case TDW_SQL_SSMALLINT:
    case TDW_SQL_USMALLINT:
        return 2;
    case TDW_SQL_SINTEGER:
    case TDW_SQL_UINTEGER:
    case TDW_SQL_REAL:
        return 4;
    default:
        return 8;
    }
}

// The class that copies a number into its own type: one per value width.
constexpr TDWType SameTypeCopySource(TDWType leading)
{
    switch (NumberWidth(leading))
    {
    case 1:
        return TDW_SQL_BIT;
    case 2:
        return TDW_SQL_SSMALLINT;
    case 4:
        return TDW_SQL_SINTEGER;
    default:
        return TDW_SQL_SBIGINT;
    }
}

// The class that writes a value's bytes into a binary type: one per shape of
// value record (REAL shares the four-byte class, FLOAT and the whole-unit
// intervals the eight-byte one).
constexpr TDWType BinaryImageSource(TDWType leading)
{
    switch (leading)
    {
    case TDW_SQL_UTINYINT:
        return TDW_SQL_STINYINT;
    case TDW_SQL_USMALLINT:
        return TDW_SQL_SSMALLINT;
    case TDW_SQL_UINTEGER:
    case TDW_SQL_REAL:
        return TDW_SQL_SINTEGER;
    case TDW_SQL_UBIGINT:
    case TDW_SQL_FLOAT:
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
        return TDW_SQL_SBIGINT;
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return TDW_SQL_TYPE_TIMESTAMP;
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
    case TDW_SQL_INTERVAL_SECOND:
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return TDW_SQL_INTERVAL_DAY_TO_HOUR;
    default:
        return leading;
    }
}

struct SharedIntervalCast
{
    TDWType Source;
    TDWType Target;
    TDWType ClassSource;
    TDWType ClassTarget;
};

// Interval casts between pairs of the same shape, named after the day-time
// pair: the leading field copied, a field added or dropped.
// clang-format off
constexpr SharedIntervalCast SHARED_INTERVAL_CASTS[] = {
    { TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY },
    { TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY },
    { TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY },
    { TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY },
    { TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR },
    { TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR },
    { TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
      TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_MINUTE },
    { TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY },
    { TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY },
    { TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
      TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR },
    { TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH,
      TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR },
    { TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE,
      TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY },
};
// clang-format on

// The class of a filled SQL-to-SQL cell: the class named after the pair of
// leading types, with these rules applied in order.
constexpr TableCellClass SqlToSqlCellClass(TDWType sourceId, TDWType targetId)
{
    TDWType source = LeadingSqlType(sourceId);
    TDWType target = LeadingSqlType(targetId);
    const bool textSource = (TDW_SQL_CHAR == source) || (TDW_SQL_WCHAR == source);
    const bool textTarget = (TDW_SQL_CHAR == target) || (TDW_SQL_WCHAR == target);
    // 1. Text to text: a copy or a transcoding, by the two encodings.
    if (textSource && textTarget)
    {
        return {TableCellKind::SqlCharToSqlCharChooser, TDW_SQL_CHAR, TDW_SQL_CHAR};
    }
    // 2. Text parsed into any other type: one class per target.
    if (textSource)
    {
        return {TableCellKind::SqlToSqlClass, source, target};
    }
    // 3. A value's bytes into binary: one class per shape of record.
    if (TDW_SQL_BINARY == target)
    {
        return {TableCellKind::SqlToSqlClass, BinaryImageSource(source), target};
    }
    const bool numberSource = InSqlTypeSet(SQL_NUMBER_TYPES, source);
    // 4. A number into a multi-field interval fails alike for every number.
    if (numberSource && InSqlTypeSet(SQL_MULTI_FIELD_INTERVAL_TYPES, target))
    {
        return {TableCellKind::SqlToSqlClass, TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY_TO_HOUR};
    }
    // 5. A number (not exact) into its own type: a copy of its width.
    if (numberSource && (source == target) && (TDW_SQL_NUMERIC != source))
    {
        const TDWType copy = SameTypeCopySource(source);
        return {TableCellKind::SqlToSqlClass, copy, copy};
    }
    const bool intervalTarget = InSqlTypeSet(SQL_INTERVAL_TYPES, target);
    if (numberSource && (TDW_SQL_NUMERIC != source) && intervalTarget)
    {
        // 6. BIT, integers and approximate numbers give the same whole-unit
        // interval whatever its unit; an unsigned tiny integer is read as BIT.
        if (InSqlTypeSet(SQL_WHOLE_UNIT_INTERVAL_TYPES, target))
        {
            target = TDW_SQL_INTERVAL_DAY;
        }
        if (TDW_SQL_UTINYINT == source)
        {
            source = TDW_SQL_BIT;
        }
        return {TableCellKind::SqlToSqlClass, source, target};
    }
    // 7. BIT or an unsigned integer widened into an unsigned integer: the
    // signed target of the same width holds every value alike.
    if (((TDW_SQL_BIT == source) ||
         (InSqlTypeSet(SQL_UNSIGNED_INTEGER_TYPES, source) && (NumberWidth(target) > NumberWidth(source)))) &&
        InSqlTypeSet(SQL_UNSIGNED_INTEGER_TYPES, target))
    {
        return {TableCellKind::SqlToSqlClass, source, SignedIntegerTwin(target)};
    }
    if (InSqlTypeSet(SQL_INTERVAL_TYPES, source))
    {
        // 8. A whole-unit interval's text and number are those of its one
        // field; every multi-field interval refuses to become a number.
        const bool numberTarget = InSqlTypeSet(SQL_EXACT_TYPES | SQL_INTEGER_TYPES, target);
        if (InSqlTypeSet(SQL_WHOLE_UNIT_INTERVAL_TYPES, source) && (textTarget || numberTarget))
        {
            return {TableCellKind::SqlToSqlClass, TDW_SQL_INTERVAL_DAY, target};
        }
        if (InSqlTypeSet(SQL_MULTI_FIELD_INTERVAL_TYPES, source) && numberTarget)
        {
            return {TableCellKind::SqlToSqlClass, TDW_SQL_INTERVAL_DAY_TO_HOUR, SignedIntegerTwin(target)};
        }
        // 9. Interval casts of the same shape.
        for (const SharedIntervalCast& cast : SHARED_INTERVAL_CASTS)
        {
            if ((cast.Source == source) && (cast.Target == target))
            {
                return {TableCellKind::SqlToSqlClass, cast.ClassSource, cast.ClassTarget};
            }
        }
    }
    return {TableCellKind::SqlToSqlClass, source, target};
}

// A filled cell of a table indexed by source id * 79 + target id.
struct TableCell
{
    int32_t Index = 0;
    TableCellClass Class;
};

// RULES gives the source ids (FIRST_SOURCE to LAST_SOURCE), the set of SQL
// targets of each (TargetsOf) and the class of each filled cell (ClassOf).
template <typename RULES> constexpr int32_t CountTableCells()
{
    int32_t count = 0;
    for (int32_t source = RULES::FIRST_SOURCE; source <= RULES::LAST_SOURCE; ++source)
    {
        for (int32_t target = TDW_FIRST_SQL_TYPE; target <= TDW_LAST_SQL_TYPE; ++target)
        {
            count += InSqlTypeSet(RULES::TargetsOf(static_cast<TDWType>(source)), target) ? 1 : 0;
        }
    }
    return count;
}

// The filled cells in index order, each with its class.
template <typename RULES, std::size_t COUNT> constexpr std::array<TableCell, COUNT> ListTableCells()
{
    std::array<TableCell, COUNT> cells{};
    std::size_t next = 0;
    for (int32_t sourceId = RULES::FIRST_SOURCE; sourceId <= RULES::LAST_SOURCE; ++sourceId)
    {
        const TDWType source = static_cast<TDWType>(sourceId);
        for (int32_t targetId = TDW_FIRST_SQL_TYPE; targetId <= TDW_LAST_SQL_TYPE; ++targetId)
        {
            const TDWType target = static_cast<TDWType>(targetId);
            if (InSqlTypeSet(RULES::TargetsOf(source), target))
            {
                cells[next].Index = source * TDW_TYPE_COUNT + target;
                cells[next].Class = RULES::ClassOf(source, target);
                ++next;
            }
        }
    }
    return cells;
}

// The creator of each cell of CELLS, in its order: CREATOR_OF<kind, source,
// target>::Value names the creator of a class.
template <typename CREATOR, template <TableCellKind, TDWType, TDWType> class CREATOR_OF, const auto& CELLS,
          std::size_t... I>
constexpr std::array<CREATOR, sizeof...(I)> ListCellCreators(std::index_sequence<I...>)
{
    return {{CREATOR_OF<CELLS[I].Class.Kind, CELLS[I].Class.Source, CELLS[I].Class.Target>::Value...}};
}

struct SqlToSqlTableRules
{
    static constexpr int32_t FIRST_SOURCE = TDW_FIRST_SQL_TYPE;
    static constexpr int32_t LAST_SOURCE = TDW_LAST_SQL_TYPE;
    static constexpr uint64_t TargetsOf(TDWType source) { return SqlToSqlTargetsOf(source); }
    static constexpr TableCellClass ClassOf(TDWType source, TDWType target)
    {
        return SqlToSqlCellClass(source, target);
    }
};

} // namespace Support
} // namespace Orvel
