#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Numbers into single-field SQL intervals: the number is the value of the
// interval's one field and its sign the interval's (5 into DAY is five days,
// -2.5 into SECOND minus two and a half seconds). The target metadata gives
// the leading precision and, for SECOND, the fractional precision. Every
// class sets the data length to the record size (8, or 12 for SECOND)
// before it looks at the source, so a NULL source gets it too. The rules
// are ConversionUtilities' NumberToSqlInterval and its siblings.

// An integer, BIT, REAL or FLOAT/DOUBLE (SOURCE its value type) into YEAR,
// MONTH, DAY, HOUR or MINUTE, or, with SECOND, into SECOND.
template <typename SOURCE, bool SECOND> struct NumberToIntervalBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static constexpr bool OwnsNullHandling = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// NUMERIC/DECIMAL (engine casts) into the same targets.
template <bool SECOND> struct ExactToIntervalBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool OwnsNullHandling = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

// An application's C NUMERIC structure, read with its own sign and scale.
template <bool SECOND> struct CNumericToIntervalBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static constexpr bool OwnsNullHandling = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<uint8_t, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<uint8_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<int8_t, false>
{};
template <>
struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<int8_t, true>
{};
template <>
struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<int16_t, false>
{};
template <>
struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<int16_t, true>
{};
template <>
struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<uint16_t, false>
{};
template <>
struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<uint16_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<int32_t, false>
{};
template <>
struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<int32_t, true>
{};
template <>
struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<uint32_t, false>
{};
template <>
struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<uint32_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<int64_t, false>
{};
template <>
struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<int64_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<uint64_t, false>
{};
template <>
struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<uint64_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<float, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<float, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_DAY> : NumberToIntervalBody<double, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND> : NumberToIntervalBody<double, true>
{};

template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_INTERVAL_DAY> : ExactToIntervalBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_INTERVAL_HOUR> : ExactToIntervalBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_INTERVAL_MINUTE> : ExactToIntervalBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_INTERVAL_MONTH> : ExactToIntervalBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_INTERVAL_YEAR> : ExactToIntervalBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_INTERVAL_SECOND> : ExactToIntervalBody<true>
{};

template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_INTERVAL_DAY> : CNumericToIntervalBody<false>
{};
template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_INTERVAL_HOUR> : CNumericToIntervalBody<false>
{};
template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_INTERVAL_MINUTE> : CNumericToIntervalBody<false>
{};
template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_INTERVAL_MONTH> : CNumericToIntervalBody<false>
{};
template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_INTERVAL_YEAR> : CNumericToIntervalBody<false>
{};
template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_INTERVAL_SECOND> : CNumericToIntervalBody<true>
{};

// Every number, NULL or not, into any of the seven multi-field intervals:
// "IntervalFieldOverflow" (information 2) without reading the source or
// writing the target.
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY_TO_HOUR> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static constexpr bool OwnsNullHandling = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
