#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Approximate numbers into BIT and REAL, and BIT into NUMERIC and DECIMAL.
// The data length is the size of the target value.

// REAL and C FLOAT into BIT: 0 and 1 exactly; other values below 2 cut to
// their bit with "FractionalTrunc" 1; below 0, from 2 up and NaN
// "NumericValOutOfRange", nothing stored.
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_BIT> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// FLOAT, DOUBLE and C DOUBLE into BIT, by the same rules.
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_BIT> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// FLOAT, DOUBLE and C DOUBLE into REAL: the nearest single value; beyond the
// single range an infinity of that sign is stored with "NumericValOutOfRange"
// by side; NaN stays NaN.
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_REAL> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// BIT and C BIT into NUMERIC and DECIMAL: 1 for any byte that is not 0.
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_NUMERIC> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
