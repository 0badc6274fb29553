#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// A value's record copied byte for byte into BINARY, VARBINARY and
// LONGVARBINARY: SIZE bytes, whatever the declared length of the target.
template <uint32_t SIZE> struct ValueImageToBinaryBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_BINARY> : ValueImageToBinaryBody<1>
{};
// Also UTINYINT.
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_BINARY> : ValueImageToBinaryBody<1>
{};
// Also USMALLINT.
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_BINARY> : ValueImageToBinaryBody<2>
{};
// Also UINTEGER and REAL.
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_BINARY> : ValueImageToBinaryBody<4>
{};
// Also UBIGINT, FLOAT, DOUBLE and the single-field intervals.
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_BINARY> : ValueImageToBinaryBody<8>
{};
// Also DECIMAL.
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_BINARY> : ValueImageToBinaryBody<38>
{};
template <> struct SqlToSqlBody<TDW_SQL_TYPE_DATE, TDW_SQL_BINARY> : ValueImageToBinaryBody<6>
{};
// Also INTERVAL_DAY_TO_MINUTE and INTERVAL_MINUTE_TO_SECOND.
template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_BINARY> : ValueImageToBinaryBody<16>
{};

// Hour, minute and second, then the fraction: 10 bytes, without the
// record's filler.
template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_BINARY> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

// GUID to GUID: the value and its validity flag. Application GUIDs have a
// class of their own.
template <> struct SqlToSqlBody<TDW_SQL_GUID, TDW_SQL_GUID> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
