#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Exact numbers and text into NUMERIC and DECIMAL: the value is brought to
// the target's scale and checked against its precision. The data length is
// the size of the exact-number record.

// NUMERIC and DECIMAL into NUMERIC and DECIMAL.
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_NUMERIC> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

// CHAR, VARCHAR, LONGVARCHAR and C CHAR. An application's text keeps its own
// scale up to the declared one; more fraction digits are rounded
// ("FractionalTrunc"), whole digits that do not fit "NumericValOutOfRange".
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_NUMERIC> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// WCHAR, WVARCHAR, WLONGVARCHAR and C WCHAR, read one byte per character.
template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_NUMERIC> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
