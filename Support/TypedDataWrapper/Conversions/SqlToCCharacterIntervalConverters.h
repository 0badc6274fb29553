/*
 * Registers the bodies that turn interval text into C interval structures, one per target type for
 * narrow and one for wide sources. Each SqlToCBody specialization inherits IsBuilt and Convert
 * from CharacterToCIntervalBody, and SqlToCConverter picks it up as its Body, handling NULL
 * sources before it calls Convert. The bodies offer no ConvertRecord, so their converters answer
 * false from TakesRecords.
 */
#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

namespace Orvel {
namespace Support {

// Character values into the thirteen C interval structures: the text of an
// interval value without keyword or qualifier ("5", "-1 12:30:00.25",
// "3-06"). Narrow classes serve CHAR, VARCHAR and LONGVARCHAR, wide classes
// WCHAR, WVARCHAR and WLONGVARCHAR.
template <TDWType TARGET, bool WIDE> struct CharacterToCIntervalBody
{
    // Inherited by the specializations below; it makes CreateWithSettings return a real converter
    // instead of an empty pointer.
    static constexpr bool IsBuilt = true;
    // Defined and explicitly instantiated in the .cpp, so a new target or width needs an
    // instantiation there too. It reads LeadingPrecision and FractionalPrecision from the
    // settings, and the wide classes also read SourceEncoding.
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// clang-format off
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_YEAR> : CharacterToCIntervalBody<TDW_C_INTERVAL_YEAR, false> {};
// The target is written twice and both must agree: the SqlToCBody argument decides which cell
// finds the body, the base's argument decides which parser runs. A mismatch would still compile
// and would parse the text as the wrong interval type.
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_MONTH> : CharacterToCIntervalBody<TDW_C_INTERVAL_MONTH, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_YEAR_TO_MONTH> : CharacterToCIntervalBody<TDW_C_INTERVAL_YEAR_TO_MONTH, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_DAY> : CharacterToCIntervalBody<TDW_C_INTERVAL_DAY, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_HOUR> : CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_MINUTE> : CharacterToCIntervalBody<TDW_C_INTERVAL_MINUTE, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_SECOND> : CharacterToCIntervalBody<TDW_C_INTERVAL_SECOND, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_DAY_TO_HOUR> : CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_DAY_TO_MINUTE> : CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_DAY_TO_SECOND> : CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_HOUR_TO_MINUTE> : CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_HOUR_TO_SECOND> : CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_INTERVAL_MINUTE_TO_SECOND> : CharacterToCIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, false> {};

// Only the leading wide row is declared. ClassOf sends the other two here: TDW_SQL_WVARCHAR into
// TDW_C_INTERVAL_DAY becomes TDW_SQL_WCHAR through LeadingRow, and SignedTarget leaves the target
// as it is. The true argument selects the path that narrows the text before parsing.
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_YEAR> : CharacterToCIntervalBody<TDW_C_INTERVAL_YEAR, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_MONTH> : CharacterToCIntervalBody<TDW_C_INTERVAL_MONTH, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_YEAR_TO_MONTH> : CharacterToCIntervalBody<TDW_C_INTERVAL_YEAR_TO_MONTH, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY> : CharacterToCIntervalBody<TDW_C_INTERVAL_DAY, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_HOUR> : CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_MINUTE> : CharacterToCIntervalBody<TDW_C_INTERVAL_MINUTE, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_SECOND> : CharacterToCIntervalBody<TDW_C_INTERVAL_SECOND, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY_TO_HOUR> : CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY_TO_MINUTE> : CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY_TO_SECOND> : CharacterToCIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_HOUR_TO_MINUTE> : CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_HOUR_TO_SECOND> : CharacterToCIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_INTERVAL_MINUTE_TO_SECOND> : CharacterToCIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, true> {};
// clang-format on

} // namespace Support
} // namespace Orvel
