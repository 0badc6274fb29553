#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Character text into BIT, REAL and FLOAT/DOUBLE. The byte classes serve
// CHAR, VARCHAR, LONGVARCHAR and C CHAR; the wide ones WCHAR, WVARCHAR,
// WLONGVARCHAR and C WCHAR, whose text is read one byte per character. The
// data length is the size of the target value, also when the text is refused.

// "0" and "1", or a number from 0 to below 2 (a cut fraction is
// "FractionalTrunc"); blank text and the infinity words are out of range.
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_BIT> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_BIT> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// A decimal number, or "INFINITY", "-INFINITY", "NaN" and their prefixes,
// rounded to the target's precision; beyond its range "NumericValOutOfRange"
// by the text's sign, below its smallest normal magnitude 0.
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_REAL> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// FLOAT and DOUBLE.
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_FLOAT> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_REAL> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_FLOAT> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
