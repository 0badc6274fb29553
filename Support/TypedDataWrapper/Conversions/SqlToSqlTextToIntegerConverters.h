#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Character text to the eight integer types: CHAR, VARCHAR and LONGVARCHAR
// values and C CHAR parameters (narrow classes), WCHAR, WVARCHAR and
// WLONGVARCHAR values and C WCHAR parameters (wide classes), read by the
// text parse of the target's width. Blanks around the number are ignored;
// the infinity and NaN words are out of range; a value is cut toward zero.
// A dropped non-zero fraction is a warning in a cast ("FractionalTrunc") and
// an error in a parameter ("StrRightTruncErr"). The data length is the
// integer's size whatever the outcome.
template <typename INTEGER>
using IntegerTextParse = void (*)(const char* text, uint64_t length, bool fractionIsError, INTEGER* target,
                                  IConversionListener& listener);

template <bool WIDE, typename INTEGER, IntegerTextParse<INTEGER> PARSE>
struct TextToIntegerBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_SBIGINT>
    : TextToIntegerBody<false, int64_t, &ConversionUtilities::CharToInt64>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_SINTEGER>
    : TextToIntegerBody<false, int32_t, &ConversionUtilities::CharToInt32>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_SSMALLINT>
    : TextToIntegerBody<false, int16_t, &ConversionUtilities::CharToInt16>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_STINYINT>
    : TextToIntegerBody<false, int8_t, &ConversionUtilities::CharToInt8>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_UBIGINT>
    : TextToIntegerBody<false, uint64_t, &ConversionUtilities::CharToUInt64>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_UINTEGER>
    : TextToIntegerBody<false, uint32_t, &ConversionUtilities::CharToUInt32>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_USMALLINT>
    : TextToIntegerBody<false, uint16_t, &ConversionUtilities::CharToUInt16>
{};
template <>
struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_UTINYINT>
    : TextToIntegerBody<false, uint8_t, &ConversionUtilities::CharToUInt8>
{};

template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_SBIGINT>
    : TextToIntegerBody<true, int64_t, &ConversionUtilities::CharToInt64>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_SINTEGER>
    : TextToIntegerBody<true, int32_t, &ConversionUtilities::CharToInt32>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_SSMALLINT>
    : TextToIntegerBody<true, int16_t, &ConversionUtilities::CharToInt16>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_STINYINT>
    : TextToIntegerBody<true, int8_t, &ConversionUtilities::CharToInt8>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_UBIGINT>
    : TextToIntegerBody<true, uint64_t, &ConversionUtilities::CharToUInt64>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_UINTEGER>
    : TextToIntegerBody<true, uint32_t, &ConversionUtilities::CharToUInt32>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_USMALLINT>
    : TextToIntegerBody<true, uint16_t, &ConversionUtilities::CharToUInt16>
{};
template <>
struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_UTINYINT>
    : TextToIntegerBody<true, uint8_t, &ConversionUtilities::CharToUInt8>
{};

} // namespace Support
} // namespace Orvel
