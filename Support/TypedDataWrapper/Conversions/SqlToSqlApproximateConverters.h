#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Approximate numbers widened to FLOAT and DOUBLE, or held exactly and cut
// to the scale of NUMERIC and DECIMAL targets. The C sources are the
// application's FLOAT (REAL classes) and DOUBLE (FLOAT classes).

// REAL to FLOAT and DOUBLE: exact.
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_FLOAT> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// REAL to NUMERIC and DECIMAL.
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_NUMERIC> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// FLOAT and DOUBLE to NUMERIC and DECIMAL.
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_NUMERIC> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
