#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Conversions between the date/time types, from SQL values and from the
// application's date, time and timestamp structures. SQL values lose time
// parts and fraction digits with a warning; application structures are
// validated and refused where a part would be lost. TIME and TIMESTAMP
// targets keep the fraction to their precision.

// DATE to DATE; an invalid application date is refused.
template <> struct SqlToSqlBody<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_DATE> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// DATE to TIMESTAMP at midnight; an invalid application date is refused.
template <> struct SqlToSqlBody<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// TIME to TIME; an application time out of range is refused.
template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIME> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// TIME to TIMESTAMP on today's local date.
template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIME> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// TIMESTAMP to text written byte for byte: CHAR, VARCHAR, LONGVARCHAR, and
// every character type whose encoding is byte-oriented for application
// timestamps.
template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_CHAR> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// TIMESTAMP to text in code units of the target's encoding.
template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_WCHAR> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
