/*
 * Ties each pair of a character source type and an interval target type to one shared conversion,
 * chosen at compile time. The SqlToSqlBody specialisations are empty: they inherit the flags and
 * both entry points from TextToIntervalBody and differ only in its two arguments, the text width
 * and the interval kind. An SQL value goes through Convert, an application's parameter through
 * ConvertFromC, and both end in an SqlData target.
 */
#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Interval text (the value only, as 5, -1 12:30:00.25 or 3-06) to the
// thirteen interval types: CHAR, VARCHAR and LONGVARCHAR values and C CHAR
// parameters (narrow classes), WCHAR, WVARCHAR and WLONGVARCHAR values and
// C WCHAR parameters (wide classes). KIND is the target's CIntervalType; the
// rules are those of ConversionUtilities::CharToSqlInterval.
template <bool WIDE, int32_t KIND> struct TextToIntervalBody : SqlToSqlBodyDefaults
{
    // Each flag goes with one entry point: FromSql with Convert, FromC with ConvertFromC. Change a
    // flag and its function together.
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    // Nothing is returned, so a caller learns of refused text through the listener. The template
    // only declares both functions; every WIDE and KIND pair in use needs an instantiated
    // definition, or the link fails.
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// The interval in the key and the KIND argument must name the same type. KIND is a plain int32_t,
// so a mismatched pair would still compile and convert the text as another interval.
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_YEAR> : TextToIntervalBody<false, C_IS_YEAR>
{};
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_MONTH> : TextToIntervalBody<false, C_IS_MONTH>
{};
// Two-field kind: 3-06 is three years and six months.
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH>
    : TextToIntervalBody<false, C_IS_YEAR_TO_MONTH>
{};
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_DAY> : TextToIntervalBody<false, C_IS_DAY>
{};
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_HOUR> : TextToIntervalBody<false, C_IS_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_MINUTE> : TextToIntervalBody<false, C_IS_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_SECOND> : TextToIntervalBody<false, C_IS_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_DAY_TO_HOUR> : TextToIntervalBody<false, C_IS_DAY_TO_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : TextToIntervalBody<false, C_IS_DAY_TO_MINUTE>
{};
// Widest of the day-time kinds: in -1 12:30:00.25 the sign covers the whole value, one day, 12
// hours, 30 minutes and 0.25 seconds.
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : TextToIntervalBody<false, C_IS_DAY_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : TextToIntervalBody<false, C_IS_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : TextToIntervalBody<false, C_IS_HOUR_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : TextToIntervalBody<false, C_IS_MINUTE_TO_SECOND>
{};

// Same thirteen targets as the narrow group, with WIDE true. A kind added to one group needs its
// twin in the other, or only one text width can be converted to it.
template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_YEAR> : TextToIntervalBody<true, C_IS_YEAR>
{};
template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_MONTH> : TextToIntervalBody<true, C_IS_MONTH>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH>
    : TextToIntervalBody<true, C_IS_YEAR_TO_MONTH>
{};
template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_DAY> : TextToIntervalBody<true, C_IS_DAY>
{};
template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_HOUR> : TextToIntervalBody<true, C_IS_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_MINUTE> : TextToIntervalBody<true, C_IS_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_SECOND> : TextToIntervalBody<true, C_IS_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_DAY_TO_HOUR> : TextToIntervalBody<true, C_IS_DAY_TO_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : TextToIntervalBody<true, C_IS_DAY_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : TextToIntervalBody<true, C_IS_DAY_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : TextToIntervalBody<true, C_IS_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : TextToIntervalBody<true, C_IS_HOUR_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : TextToIntervalBody<true, C_IS_MINUTE_TO_SECOND>
{};

} // namespace Support
} // namespace Orvel
