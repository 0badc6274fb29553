#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Integers, dates, times, bits and numbers as text in a character SqlData.
// The narrow classes (CHAR, VARCHAR, LONGVARCHAR targets, and C sources bound
// to a column whose encoding stores text in single bytes) write one byte per
// character; the wide classes write one code unit of the target's encoding per
// character. A zero unit follows the text; the target's length counts it on
// the C side (an application's value) and not on the SQL side, the data
// length never. Defined in SqlToSqlToTextConverters.cpp.

// Decimal text of an integer of the class's width.
template <typename INTEGER, bool WIDE> struct IntegerToTextBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_CHAR> : IntegerToTextBody<int8_t, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_WCHAR> : IntegerToTextBody<int8_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_CHAR> : IntegerToTextBody<uint8_t, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_WCHAR> : IntegerToTextBody<uint8_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_CHAR> : IntegerToTextBody<int16_t, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_WCHAR> : IntegerToTextBody<int16_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_CHAR> : IntegerToTextBody<uint16_t, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_WCHAR> : IntegerToTextBody<uint16_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_CHAR> : IntegerToTextBody<int32_t, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_WCHAR> : IntegerToTextBody<int32_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_CHAR> : IntegerToTextBody<uint32_t, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_WCHAR> : IntegerToTextBody<uint32_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_CHAR> : IntegerToTextBody<int64_t, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_WCHAR> : IntegerToTextBody<int64_t, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_CHAR> : IntegerToTextBody<uint64_t, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_WCHAR> : IntegerToTextBody<uint64_t, true>
{};

// YYYY-MM-DD ("-" before a negative year); an invalid date is refused.
template <bool WIDE> struct DateToTextBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_TYPE_DATE, TDW_SQL_CHAR> : DateToTextBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_TYPE_DATE, TDW_SQL_WCHAR> : DateToTextBody<true>
{};

// hh:mm:ss and the fraction to the precision of the source's type.
template <bool WIDE> struct TimeToTextBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_CHAR> : TimeToTextBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_WCHAR> : TimeToTextBody<true>
{};

// REAL (and C FLOAT) with 7 significant digits, FLOAT and DOUBLE (and C
// DOUBLE) with 15; NaN and the infinities as "NaN", "INFINITY", "-INFINITY".
template <typename FLOATING, bool WIDE> struct ApproximateToTextBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_CHAR> : ApproximateToTextBody<float, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_WCHAR> : ApproximateToTextBody<float, true>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_CHAR> : ApproximateToTextBody<double, false>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_WCHAR> : ApproximateToTextBody<double, true>
{};

// "1" for a non-zero bit, else "0".
template <bool WIDE> struct BitToTextBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_CHAR> : BitToTextBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_WCHAR> : BitToTextBody<true>
{};

// Decimal text of an exact number, shaped by the lone-zero and leading-zero
// switches. The narrow class fits the text into 128 characters, the wide one
// into the target type's declared length: fraction digits that do not fit are
// cut ("StrRightTrunc"), a longer integer part is "NumericValOutOfRange".
template <bool WIDE> struct ExactToTextBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_CHAR> : ExactToTextBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_WCHAR> : ExactToTextBody<true>
{};

} // namespace Support
} // namespace Orvel
