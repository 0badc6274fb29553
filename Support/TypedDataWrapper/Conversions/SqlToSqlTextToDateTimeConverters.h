#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

struct TDWDate;
struct TDWTime;
struct TDWTimestamp;

// Date, time and timestamp text, plain or in its escape form ({d '...'},
// {t '...'}, {ts '...'}), to TYPE_DATE, TYPE_TIME and TYPE_TIMESTAMP: CHAR,
// VARCHAR and LONGVARCHAR values and C CHAR parameters (narrow classes),
// WCHAR, WVARCHAR and WLONGVARCHAR values and C WCHAR parameters (wide
// classes). The text parsers of ConversionUtilities decide; a parameter is
// parsed strictly (a lost time part or fraction digit is an error), a cast
// leniently (a warning). Times and timestamps keep the fraction to the
// target's precision. The data length is the record's size whatever the
// outcome.
template <bool WIDE, typename RECORD> struct TextToDateTimeBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_TYPE_DATE> : TextToDateTimeBody<false, TDWDate>
{};
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_TYPE_TIME> : TextToDateTimeBody<false, TDWTime>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_TYPE_TIMESTAMP> : TextToDateTimeBody<false, TDWTimestamp>
{};
template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_TYPE_DATE> : TextToDateTimeBody<true, TDWDate>
{};
template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_TYPE_TIME> : TextToDateTimeBody<true, TDWTime>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_TYPE_TIMESTAMP> : TextToDateTimeBody<true, TDWTimestamp>
{};

} // namespace Support
} // namespace Orvel
