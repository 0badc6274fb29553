#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

// An application's C NUMERIC parameter into SQL numbers and text. The record
// becomes an exact number first (CNumericToExactNumeric of
// ConversionUtilities, which refuses damaged records). Number targets take
// the scale of the parameter's descriptor, text targets the record's own
// scale byte.

// NUMERIC and DECIMAL: fitted to the column's precision and scale; a lost
// fraction is out of range.
template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_NUMERIC> : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// The integer types, REAL, FLOAT and DOUBLE: the value read with GETTER, a
// fraction an integer drops told by "FractionalTrunc", "NumericValOutOfRange"
// by sign when it does not fit (nothing stored). The data length is
// sizeof(NUMBER).
template <typename NUMBER, NUMBER (TDWExactNumericType::*GETTER)(bool*) const>
struct CNumericToNumberBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_STINYINT>
    : CNumericToNumberBody<int8_t, &TDWExactNumericType::GetInt8>
{};
template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_UTINYINT>
    : CNumericToNumberBody<uint8_t, &TDWExactNumericType::GetUInt8>
{};
template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_SSMALLINT>
    : CNumericToNumberBody<int16_t, &TDWExactNumericType::GetInt16>
{};
template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_USMALLINT>
    : CNumericToNumberBody<uint16_t, &TDWExactNumericType::GetUInt16>
{};
template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_SINTEGER>
    : CNumericToNumberBody<int32_t, &TDWExactNumericType::GetInt32>
{};
template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_UINTEGER>
    : CNumericToNumberBody<uint32_t, &TDWExactNumericType::GetUInt32>
{};
template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_SBIGINT>
    : CNumericToNumberBody<int64_t, &TDWExactNumericType::GetInt64>
{};
template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_UBIGINT>
    : CNumericToNumberBody<uint64_t, &TDWExactNumericType::GetUInt64>
{};
template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_REAL> : CNumericToNumberBody<float, &TDWExactNumericType::GetSingle>
{};
// FLOAT and DOUBLE.
template <>
struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_FLOAT>
    : CNumericToNumberBody<double, &TDWExactNumericType::GetDouble>
{};

// CHAR, VARCHAR and LONGVARCHAR in a byte-oriented encoding: the decimal
// text written straight into the target, with a NUL counted in its length
// but not in the data length.
template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_CHAR> : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// Any character type in an encoding of wider code units: the same text, and
// its NUL, widened to the target's encoding.
template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_WCHAR> : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
