#pragma once

#include <cstddef>
#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Casts between the numeric SQL types (BIT, the eight integers, REAL,
// FLOAT/DOUBLE, NUMERIC/DECIMAL), and parameters bound as C numbers into
// them. The two roads of a class differ only in where the value is read: a
// source SqlData's record, or the application's buffer at the C type's own
// size. Every entry that gets its value sets the data length to the target
// record's size; after an error nothing is stored.


// A fixed-size value into the target's record; the data length is its size.
void WriteSqlRecord(SqlData& target, const void* value, size_t size);

// Same representation on both sides: the bytes are copied unchecked (a C
// BIT byte 7 stays 7).
template <size_t WIDTH> struct NumericCopyBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// An integer (a BIT byte read as unsigned) into another width: stored when
// the target type holds it, else "NumericValOutOfRange" (0 above, 1 below).
// Classes that serve a signed and an unsigned target of one width name the
// unsigned one: the widening they do holds for both.
template <typename SOURCE, typename TARGET> struct IntegerToIntegerBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// 0 and 1 as the bit; above 1 "NumericValOutOfRange" 0, below 0 1.
template <typename SOURCE> struct IntegerToBitBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// The nearest float or double (ties to even; unsigned 64-bit values too are
// rounded once). Never a result.
template <typename SOURCE, typename NUMBER> struct IntegerToApproximateBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// The whole part is range-tested: 127.5 stores 127 in a signed byte, with
// "FractionalTrunc" by sign as every dropped fraction, on both roads; every
// negative value is below an unsigned type, and NaN is out of range
// (information 2). The fetch road's routines apply the same rule.
template <typename NUMBER, typename INTEGER> struct ApproximateToIntegerBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// The exact number truncated toward zero ("FractionalTrunc" by sign when a
// non-zero digit goes); "NumericValOutOfRange" by sign when the truncated
// value does not fit (for the unsigned types below 64 bits every negative
// value, -0.5 included). An invalid record raises the record's own error.
template <typename INTEGER> struct ExactToIntegerBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

// The nearest float or double; "NumericValOutOfRange" by sign when the
// magnitude is beyond the type's range. Lost digits are not reported.
template <typename NUMBER> struct ExactToApproximateBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

// The integer's exact value at exponent 0, whatever the target column's
// precision and scale. Never a result.
template <typename SOURCE> struct IntegerToExactBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// Copies.
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_BIT> : NumericCopyBody<1>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_SSMALLINT> : NumericCopyBody<2>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_SINTEGER> : NumericCopyBody<4>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_SBIGINT> : NumericCopyBody<8>
{};

// Widening: every source value fits.
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_STINYINT> : IntegerToIntegerBody<uint8_t, uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_SSMALLINT> : IntegerToIntegerBody<uint8_t, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_SINTEGER> : IntegerToIntegerBody<uint8_t, uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_SBIGINT> : IntegerToIntegerBody<uint8_t, uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT> : IntegerToIntegerBody<uint8_t, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_SINTEGER> : IntegerToIntegerBody<uint8_t, uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_SBIGINT> : IntegerToIntegerBody<uint8_t, uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_SSMALLINT> : IntegerToIntegerBody<int8_t, int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_SINTEGER> : IntegerToIntegerBody<int8_t, int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_SBIGINT> : IntegerToIntegerBody<int8_t, int64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_SINTEGER> : IntegerToIntegerBody<int16_t, int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_SBIGINT> : IntegerToIntegerBody<int16_t, int64_t>
{};
template <>
struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_SINTEGER> : IntegerToIntegerBody<uint16_t, uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_SBIGINT> : IntegerToIntegerBody<uint16_t, uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_SBIGINT> : IntegerToIntegerBody<int32_t, int64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_SBIGINT> : IntegerToIntegerBody<uint32_t, uint64_t>
{};

// Narrowing and changes of signedness: range-tested.
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_SINTEGER> : IntegerToIntegerBody<int64_t, int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_SSMALLINT> : IntegerToIntegerBody<int64_t, int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_STINYINT> : IntegerToIntegerBody<int64_t, int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_UBIGINT> : IntegerToIntegerBody<int64_t, uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_UINTEGER> : IntegerToIntegerBody<int64_t, uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_USMALLINT> : IntegerToIntegerBody<int64_t, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_UTINYINT> : IntegerToIntegerBody<int64_t, uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_SSMALLINT> : IntegerToIntegerBody<int32_t, int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_STINYINT> : IntegerToIntegerBody<int32_t, int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_UBIGINT> : IntegerToIntegerBody<int32_t, uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_UINTEGER> : IntegerToIntegerBody<int32_t, uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_USMALLINT> : IntegerToIntegerBody<int32_t, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_UTINYINT> : IntegerToIntegerBody<int32_t, uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_STINYINT> : IntegerToIntegerBody<int16_t, int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_UBIGINT> : IntegerToIntegerBody<int16_t, uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_UINTEGER> : IntegerToIntegerBody<int16_t, uint32_t>
{};
template <>
struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT> : IntegerToIntegerBody<int16_t, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_UTINYINT> : IntegerToIntegerBody<int16_t, uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_UBIGINT> : IntegerToIntegerBody<int8_t, uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_UINTEGER> : IntegerToIntegerBody<int8_t, uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_USMALLINT> : IntegerToIntegerBody<int8_t, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_UTINYINT> : IntegerToIntegerBody<int8_t, uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_SBIGINT> : IntegerToIntegerBody<uint64_t, int64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_SINTEGER> : IntegerToIntegerBody<uint64_t, int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_SSMALLINT> : IntegerToIntegerBody<uint64_t, int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_STINYINT> : IntegerToIntegerBody<uint64_t, int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_UINTEGER> : IntegerToIntegerBody<uint64_t, uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_USMALLINT> : IntegerToIntegerBody<uint64_t, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_UTINYINT> : IntegerToIntegerBody<uint64_t, uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_SINTEGER> : IntegerToIntegerBody<uint32_t, int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_SSMALLINT> : IntegerToIntegerBody<uint32_t, int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_STINYINT> : IntegerToIntegerBody<uint32_t, int8_t>
{};
template <>
struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_USMALLINT> : IntegerToIntegerBody<uint32_t, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_UTINYINT> : IntegerToIntegerBody<uint32_t, uint8_t>
{};
template <>
struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_SSMALLINT> : IntegerToIntegerBody<uint16_t, int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_STINYINT> : IntegerToIntegerBody<uint16_t, int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_UTINYINT> : IntegerToIntegerBody<uint16_t, uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_STINYINT> : IntegerToIntegerBody<uint8_t, int8_t>
{};

// Integers to BIT.
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_BIT> : IntegerToBitBody<int64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_BIT> : IntegerToBitBody<int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_BIT> : IntegerToBitBody<int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_BIT> : IntegerToBitBody<int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_BIT> : IntegerToBitBody<uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_BIT> : IntegerToBitBody<uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_BIT> : IntegerToBitBody<uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_BIT> : IntegerToBitBody<uint8_t>
{};

// Integers and BIT to REAL and FLOAT/DOUBLE.
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_FLOAT> : IntegerToApproximateBody<uint8_t, double>
{};
template <> struct SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_REAL> : IntegerToApproximateBody<uint8_t, float>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_FLOAT> : IntegerToApproximateBody<uint8_t, double>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_REAL> : IntegerToApproximateBody<uint8_t, float>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_FLOAT> : IntegerToApproximateBody<int8_t, double>
{};
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_REAL> : IntegerToApproximateBody<int8_t, float>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_FLOAT> : IntegerToApproximateBody<int16_t, double>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_REAL> : IntegerToApproximateBody<int16_t, float>
{};
template <> struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_FLOAT> : IntegerToApproximateBody<uint16_t, double>
{};
template <> struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_REAL> : IntegerToApproximateBody<uint16_t, float>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_FLOAT> : IntegerToApproximateBody<int32_t, double>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_REAL> : IntegerToApproximateBody<int32_t, float>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_FLOAT> : IntegerToApproximateBody<uint32_t, double>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_REAL> : IntegerToApproximateBody<uint32_t, float>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_FLOAT> : IntegerToApproximateBody<int64_t, double>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_REAL> : IntegerToApproximateBody<int64_t, float>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_FLOAT> : IntegerToApproximateBody<uint64_t, double>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_REAL> : IntegerToApproximateBody<uint64_t, float>
{};

// FLOAT/DOUBLE and REAL to integers.
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_SBIGINT> : ApproximateToIntegerBody<double, int64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_SINTEGER> : ApproximateToIntegerBody<double, int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_SSMALLINT> : ApproximateToIntegerBody<double, int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_STINYINT> : ApproximateToIntegerBody<double, int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_UBIGINT> : ApproximateToIntegerBody<double, uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_UINTEGER> : ApproximateToIntegerBody<double, uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_USMALLINT> : ApproximateToIntegerBody<double, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_UTINYINT> : ApproximateToIntegerBody<double, uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_SBIGINT> : ApproximateToIntegerBody<float, int64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_SINTEGER> : ApproximateToIntegerBody<float, int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_SSMALLINT> : ApproximateToIntegerBody<float, int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_STINYINT> : ApproximateToIntegerBody<float, int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_UBIGINT> : ApproximateToIntegerBody<float, uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_UINTEGER> : ApproximateToIntegerBody<float, uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_USMALLINT> : ApproximateToIntegerBody<float, uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_UTINYINT> : ApproximateToIntegerBody<float, uint8_t>
{};

// NUMERIC/DECIMAL to integers, REAL, FLOAT/DOUBLE and BIT (engine casts only).
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_SBIGINT> : ExactToIntegerBody<int64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_SINTEGER> : ExactToIntegerBody<int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_SSMALLINT> : ExactToIntegerBody<int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_STINYINT> : ExactToIntegerBody<int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_UBIGINT> : ExactToIntegerBody<uint64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_UINTEGER> : ExactToIntegerBody<uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_USMALLINT> : ExactToIntegerBody<uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_UTINYINT> : ExactToIntegerBody<uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_REAL> : ExactToApproximateBody<float>
{};
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_FLOAT> : ExactToApproximateBody<double>
{};
// 0 and 1 exactly; between 0 and 2 the truncated bit with "FractionalTrunc"
// (information the bit kept); below 0 or from 2 up "NumericValOutOfRange".
template <> struct SqlToSqlBody<TDW_SQL_NUMERIC, TDW_SQL_BIT> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};
// The same rule for an application's C NUMERIC structure, read with its own
// sign and scale; a structure with a sign byte other than 0 and 1 or a
// precision outside 1 to 38 is refused ("NumericValOutOfRange" 2).
template <> struct CToSqlBody<TDW_C_NUMERIC, TDW_SQL_BIT> : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// Integers to NUMERIC/DECIMAL.
template <> struct SqlToSqlBody<TDW_SQL_STINYINT, TDW_SQL_NUMERIC> : IntegerToExactBody<int8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UTINYINT, TDW_SQL_NUMERIC> : IntegerToExactBody<uint8_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SSMALLINT, TDW_SQL_NUMERIC> : IntegerToExactBody<int16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_USMALLINT, TDW_SQL_NUMERIC> : IntegerToExactBody<uint16_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SINTEGER, TDW_SQL_NUMERIC> : IntegerToExactBody<int32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UINTEGER, TDW_SQL_NUMERIC> : IntegerToExactBody<uint32_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_SBIGINT, TDW_SQL_NUMERIC> : IntegerToExactBody<int64_t>
{};
template <> struct SqlToSqlBody<TDW_SQL_UBIGINT, TDW_SQL_NUMERIC> : IntegerToExactBody<uint64_t>
{};

// An application's C NUMERIC structure as an exact number: the magnitude
// scaled by 10^-scale, negative for sign byte 0. False, after posting
// "NumericValOutOfRange" 2, for a sign byte other than 0 and 1 or a
// precision outside 1 to 38.
bool ReadCNumericSource(const CDataWrapper& source, class TDWExactNumericType& value,
                        IConversionListener& listener);

} // namespace Support
} // namespace Orvel
