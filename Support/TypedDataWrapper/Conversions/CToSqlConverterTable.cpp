#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterCreators.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterFamilies.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterTable.h"

namespace Orvel {
namespace Support {
namespace {

constexpr bool IsCInterval(TDWType source)
{
    return (TDW_C_INTERVAL_DAY <= source) && (source <= TDW_C_INTERVAL_YEAR_TO_MONTH);
}

constexpr bool IsCYearMonthInterval(TDWType source)
{
    return (TDW_C_INTERVAL_MONTH == source) || (TDW_C_INTERVAL_YEAR == source) ||
           (TDW_C_INTERVAL_YEAR_TO_MONTH == source);
}

// The SQL interval type of a C interval type.
constexpr TDWType SqlIntervalOf(TDWType source)
{
    return static_cast<TDWType>(source + (TDW_SQL_INTERVAL_DAY - TDW_C_INTERVAL_DAY));
}

// The SQL type whose classes a C type takes for the targets other than
// text; none for C BINARY, C NUMERIC and the C intervals, which have classes
// of their own. The plain C TINYINT is read as unsigned, SHORT and LONG as
// signed.
constexpr TDWType SqlCounterpart(TDWType source)
{
    switch (source)
    {
    case TDW_C_CHAR:
        return TDW_SQL_CHAR;
    case TDW_C_WCHAR:
        return TDW_SQL_WCHAR;
    case TDW_C_BIT:
        return TDW_SQL_BIT;
    case TDW_C_STINYINT:
        return TDW_SQL_STINYINT;
    case TDW_C_UTINYINT:
    case TDW_C_TINYINT:
        return TDW_SQL_UTINYINT;
    case TDW_C_SBIGINT:
        return TDW_SQL_SBIGINT;
    case TDW_C_UBIGINT:
        return TDW_SQL_UBIGINT;
    case TDW_C_SSHORT:
    case TDW_C_SHORT:
        return TDW_SQL_SSMALLINT;
    case TDW_C_USHORT:
        return TDW_SQL_USMALLINT;
    case TDW_C_SLONG:
    case TDW_C_LONG:
        return TDW_SQL_SINTEGER;
    case TDW_C_ULONG:
        return TDW_SQL_UINTEGER;
    case TDW_C_FLOAT:
        return TDW_SQL_REAL;
    case TDW_C_DOUBLE:
        return TDW_SQL_FLOAT;
    case TDW_C_TYPE_DATE:
        return TDW_SQL_TYPE_DATE;
    case TDW_C_TYPE_TIME:
        return TDW_SQL_TYPE_TIME;
    case TDW_C_TYPE_TIMESTAMP:
        return TDW_SQL_TYPE_TIMESTAMP;
    case TDW_C_GUID:
        return TDW_SQL_GUID;
    default:
        return TDW_SQL_NOTYPE;
    }
}

// The SQL targets of a C source: those of its SQL counterpart (for C NUMERIC
// and the C intervals, of the SQL type of the same name), but a bound number,
// date/time, interval or GUID never goes into a binary type. The C text and
// binary types reach every SQL type.
constexpr uint64_t CToSqlTargetsOf(TDWType source)
{
    if ((TDW_C_CHAR == source) || (TDW_C_WCHAR == source) || (TDW_C_BINARY == source))
    {
        return SQL_ALL_TYPES;
    }
    if (TDW_C_NUMERIC == source)
    {
        return SqlToSqlTargetsOf(TDW_SQL_NUMERIC) & ~SQL_BINARY_TYPES;
    }
    if (IsCInterval(source))
    {
        return SqlToSqlTargetsOf(SqlIntervalOf(source)) & ~SQL_BINARY_TYPES;
    }
    const TDWType counterpart = SqlCounterpart(source);
    if (TDW_SQL_NOTYPE == counterpart)
    {
        return 0;
    }
    // Only exact numbers go into the interval types: not a bit, a float or a double.
    const bool inexact = (TDW_C_BIT == source) || (TDW_C_FLOAT == source) || (TDW_C_DOUBLE == source);
    return SqlToSqlTargetsOf(counterpart) & ~SQL_BINARY_TYPES & ~(inexact ? SQL_INTERVAL_TYPES : 0);
}

constexpr TableCellClass CToSqlClass(TDWType source, TDWType target)
{
    return {TableCellKind::CToSqlClass, source, target};
}

constexpr TableCellClass SqlToSqlClass(TDWType source, TDWType target)
{
    return {TableCellKind::SqlToSqlClass, source, target};
}

// Raw bytes into a value record: one class per shape of record, named after
// the first SQL type of that shape.
constexpr TDWType BinaryRecordTarget(TDWType leading)
{
    switch (leading)
    {
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
        return TDW_SQL_BIT;
    case TDW_SQL_GUID:
        return TDW_SQL_INTERVAL_HOUR_TO_SECOND;
    default:
        return BinaryImageSource(leading);
    }
}

struct SharedCIntervalCast
{
    TDWType Source;
    TDWType Target;
    TableCellClass Class;
};

// Year-month C intervals into year-month intervals of the same shape take
// the class of the day-time pair that keeps the fields where they are (year in
// the day's place, month in the hour's). The other year-month pairs have
// classes of their own.
// clang-format off
constexpr SharedCIntervalCast SHARED_C_INTERVAL_CASTS[] = {
    { TDW_C_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR, { TableCellKind::CToSqlClass,
      TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY } },
    { TDW_C_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH, { TableCellKind::CToSqlClass,
      TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR } },
    { TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH, { TableCellKind::CToSqlClass,
      TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR } },
    { TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR, { TableCellKind::CToSqlClass,
      TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY } },
    { TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH, { TableCellKind::CToSqlClass,
      TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR } },
};
// clang-format on

// The class of a filled C-to-SQL cell, by these rules in order.
constexpr TableCellClass CToSqlCellClass(TDWType source, TDWType targetId)
{
    const TDWType target = LeadingSqlType(targetId);
    // 1. Text targets: C text is copied or transcoded by its encoding, raw
    // bytes are copied, every other C type is written as its text.
    if ((TDW_SQL_CHAR == target) || (TDW_SQL_WCHAR == target))
    {
        if ((TDW_C_CHAR == source) || (TDW_C_WCHAR == source))
        {
            return {TableCellKind::CCharToSqlCharChooser, TDW_SQL_CHAR, TDW_SQL_CHAR};
        }
        if (TDW_C_BINARY == source)
        {
            return CToSqlClass(TDW_C_BINARY, TDW_SQL_CHAR);
        }
        return {TableCellKind::CToSqlCharChooser, TDW_SQL_CHAR, TDW_SQL_CHAR};
    }
    // 2. The application's GUID structure is not the GUID record.
    if ((TDW_C_GUID == source) && (TDW_SQL_GUID == target))
    {
        return CToSqlClass(TDW_C_GUID, TDW_SQL_GUID);
    }
    // 3. A C type with an SQL counterpart converts as that SQL type does.
    const TDWType counterpart = SqlCounterpart(source);
    if (TDW_SQL_NOTYPE != counterpart)
    {
        return SqlToSqlCellClass(counterpart, targetId);
    }
    // 4. Raw bytes: copied into binary, else checked against the size of the
    // target's record and copied.
    if (TDW_C_BINARY == source)
    {
        return (TDW_SQL_BINARY == target) ? SqlToSqlClass(TDW_SQL_BINARY, TDW_SQL_BINARY)
                                          : CToSqlClass(TDW_C_BINARY, BinaryRecordTarget(target));
    }
    // 5. The numeric structure: a class per target, but a multi-field
    // interval target fails as for the SQL numbers.
    if (TDW_C_NUMERIC == source)
    {
        return InSqlTypeSet(SQL_MULTI_FIELD_INTERVAL_TYPES, target)
                   ? SqlToSqlClass(TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY_TO_HOUR)
                   : CToSqlClass(TDW_C_NUMERIC, target);
    }
    // 6. C intervals into numbers: a multi-field interval refuses as the SQL
    // ones do; a year is read as a day and a month as an hour (the structure
    // keeps them in those fields).
    if (InSqlTypeSet(SQL_EXACT_TYPES | SQL_INTEGER_TYPES, target))
    {
        if (InSqlTypeSet(SQL_MULTI_FIELD_INTERVAL_TYPES, SqlIntervalOf(source)))
        {
            return SqlToSqlClass(TDW_SQL_INTERVAL_DAY_TO_HOUR, SignedIntegerTwin(target));
        }
        switch (source)
        {
        case TDW_C_INTERVAL_YEAR:
            return CToSqlClass(TDW_C_INTERVAL_DAY, target);
        case TDW_C_INTERVAL_MONTH:
            return CToSqlClass(TDW_C_INTERVAL_HOUR, target);
        default:
            return CToSqlClass(source, target);
        }
    }
    // 7. C intervals into intervals: a class per pair, but for the year-month
    // pairs that share one.
    if (IsCYearMonthInterval(source))
    {
        for (const SharedCIntervalCast& cast : SHARED_C_INTERVAL_CASTS)
        {
            if ((cast.Source == source) && (cast.Target == target))
            {
                return cast.Class;
            }
        }
    }
    return CToSqlClass(source, target);
}

struct CToSqlTableRules
{
    // The rows of C_DEFAULT, C_XML and the custom C type stay empty: a
    // default type is looked up as the target's default C type.
    static constexpr int32_t FIRST_SOURCE = TDW_C_CHAR;
    static constexpr int32_t LAST_SOURCE = TDW_C_GUID;
    static constexpr uint64_t TargetsOf(TDWType source) { return CToSqlTargetsOf(source); }
    static constexpr TableCellClass ClassOf(TDWType source, TDWType target)
    {
        return CToSqlCellClass(source, target);
    }
};

constexpr int32_t FILLED_CELL_COUNT = CountTableCells<CToSqlTableRules>();
static_assert(925 == FILLED_CELL_COUNT, "the C-to-SQL table has 925 cells");

constexpr std::array<TableCell, FILLED_CELL_COUNT> FILLED_CELLS =
    ListTableCells<CToSqlTableRules, FILLED_CELL_COUNT>();

template <TableCellKind KIND, TDWType SOURCE, TDWType TARGET> struct CreatorOf
{
    static_assert(TableCellKind::SqlToSqlClass == KIND, "a class named after an SQL pair");
    static constexpr CToSqlConverterCreator Value = &SqlToSqlConverter<SOURCE, TARGET>::Create;
};

template <TDWType SOURCE, TDWType TARGET> struct CreatorOf<TableCellKind::CToSqlClass, SOURCE, TARGET>
{
    static constexpr CToSqlConverterCreator Value = &CToSqlConverter<SOURCE, TARGET>::Create;
};

template <TDWType SOURCE, TDWType TARGET>
struct CreatorOf<TableCellKind::CCharToSqlCharChooser, SOURCE, TARGET>
{
    static constexpr CToSqlConverterCreator Value = &CreateCCharToSqlCharConverter;
};

template <TDWType SOURCE, TDWType TARGET> struct CreatorOf<TableCellKind::CToSqlCharChooser, SOURCE, TARGET>
{
    static constexpr CToSqlConverterCreator Value = &CreateCToSqlCharConverter;
};

constexpr std::array<CToSqlConverterCreator, FILLED_CELL_COUNT> CREATORS =
    ListCellCreators<CToSqlConverterCreator, CreatorOf, FILLED_CELLS>(
        std::make_index_sequence<FILLED_CELL_COUNT>());

constexpr CreatorCellIndex CELL_INDEX = IndexCreatorCells(FILLED_CELLS);

} // namespace

void SqlConverterFactory::InitCToSqlTable(CToSqlCreatorTable& table)
{
    table = CToSqlCreatorTable(CELL_INDEX, CREATORS.data());
}

} // namespace Support
} // namespace Orvel
