/*
 * Binds the SQL approximate types, pair by pair, to the code that fills a C buffer from them. A
 * SqlToCBody specialization either inherits a family body, picking the number type and, for
 * integers, the routine, or declares a Convert of its own where no family fits. The bodies hold no
 * state: a static Convert and a constant that marks the pair as built. A pair added here from a
 * family needs a matching instantiation in the .cpp file unless that one is already there.
 */
#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

namespace Orvel {
namespace Support {

// Approximate numbers into C buffers: SQL FLOAT and DOUBLE (doubles, one
// class for both) and SQL REAL (floats), each checked and truncated in its
// own precision. Each body reads the source value and hands it to one
// routine of ConversionUtilities; the families are instantiated in
// SqlToCApproximateConverters.cpp only.

template <typename Number, typename Integer, void (*ROUTINE)(Number, Integer*, IConversionListener&)>
struct ApproximateToCIntegerBody
{
    // Inherited by the specializations below, so deriving from a body is enough to mark a pair as
    // built.
    static constexpr bool IsBuilt = true;
    // Returns the size of Integer. The settings are not read; they stay in the signature so that
    // the bodies can be called alike.
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// A float goes to FloatToBit and any other Number to DoubleToBit, so float and double are the
// types it suits. The result takes one byte.
template <typename Number> struct ApproximateToCBitBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// Takes precision and scale from the target side of the settings, since a binary floating-point
// number has no decimal scale to offer.
template <typename Number> struct ApproximateToCNumericBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// 15 significant digits for doubles, 7 for floats.
template <typename Number> struct ApproximateToCCharBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// Unlike the narrow text body, this one passes settings.TargetEncoding on, which decides the width
// of a character unit in the buffer.
template <typename Number> struct ApproximateToCWCharBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// ---- SQL FLOAT and DOUBLE ---------------------------------------------------

template <>
struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_STINYINT>
    : ApproximateToCIntegerBody<double, int8_t, &ConversionUtilities::DoubleToInt8>
{
};
// The integer type and the routine have to agree: DoubleToUInt8 takes a uint8_t pointer, and
// another Integer beside it does not compile.
template <>
struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_UTINYINT>
    : ApproximateToCIntegerBody<double, uint8_t, &ConversionUtilities::DoubleToUInt8>
{
};
template <>
struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_SSHORT>
    : ApproximateToCIntegerBody<double, int16_t, &ConversionUtilities::DoubleToInt16>
{
};
template <>
struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_USHORT>
    : ApproximateToCIntegerBody<double, uint16_t, &ConversionUtilities::DoubleToUInt16>
{
};
template <>
struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_SLONG>
    : ApproximateToCIntegerBody<double, int32_t, &ConversionUtilities::DoubleToInt32>
{
};
template <>
struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_ULONG>
    : ApproximateToCIntegerBody<double, uint32_t, &ConversionUtilities::DoubleToUInt32>
{
};
// From 2^53 up a double has no fraction, so for such values only the range of the integer can
// matter.
template <>
struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_SBIGINT>
    : ApproximateToCIntegerBody<double, int64_t, &ConversionUtilities::DoubleToInt64>
{
};
template <>
struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_UBIGINT>
    : ApproximateToCIntegerBody<double, uint64_t, &ConversionUtilities::DoubleToUInt64>
{
};
// From here on the body picks the routine itself, and the number type is the only argument.
template <> struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_BIT> : ApproximateToCBitBody<double> {};
template <> struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_NUMERIC> : ApproximateToCNumericBody<double> {};
template <> struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_CHAR> : ApproximateToCCharBody<double> {};
template <> struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_WCHAR> : ApproximateToCWCharBody<double> {};

// The nearest float; beyond the float range an infinity with "NumericValOutOfRange".
template <> struct SqlToCBody<TDW_SQL_FLOAT, TDW_C_FLOAT>
{
    // DoubleToFloat also takes a length to fill in, so the three-parameter routine form of the
    // integer body does not fit it.
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};


// ---- SQL REAL ---------------------------------------------------------------

template <>
struct SqlToCBody<TDW_SQL_REAL, TDW_C_STINYINT>
    : ApproximateToCIntegerBody<float, int8_t, &ConversionUtilities::FloatToInt8>
{
};
// The number type must be float for REAL: the double variant would compile and link as well, but
// would read 8 bytes where the holder has a 4-byte value.
template <>
struct SqlToCBody<TDW_SQL_REAL, TDW_C_UTINYINT>
    : ApproximateToCIntegerBody<float, uint8_t, &ConversionUtilities::FloatToUInt8>
{
};
template <>
struct SqlToCBody<TDW_SQL_REAL, TDW_C_SSHORT>
    : ApproximateToCIntegerBody<float, int16_t, &ConversionUtilities::FloatToInt16>
{
};
template <>
struct SqlToCBody<TDW_SQL_REAL, TDW_C_USHORT>
    : ApproximateToCIntegerBody<float, uint16_t, &ConversionUtilities::FloatToUInt16>
{
};
// Floats near the limit lie far apart: the largest one below 2^31 is 2147483520, so 2147483647
// cannot arrive as a REAL.
template <>
struct SqlToCBody<TDW_SQL_REAL, TDW_C_SLONG>
    : ApproximateToCIntegerBody<float, int32_t, &ConversionUtilities::FloatToInt32>
{
};
template <>
struct SqlToCBody<TDW_SQL_REAL, TDW_C_ULONG>
    : ApproximateToCIntegerBody<float, uint32_t, &ConversionUtilities::FloatToUInt32>
{
};
template <>
struct SqlToCBody<TDW_SQL_REAL, TDW_C_SBIGINT>
    : ApproximateToCIntegerBody<float, int64_t, &ConversionUtilities::FloatToInt64>
{
};
template <>
struct SqlToCBody<TDW_SQL_REAL, TDW_C_UBIGINT>
    : ApproximateToCIntegerBody<float, uint64_t, &ConversionUtilities::FloatToUInt64>
{
};
// The same four families as for FLOAT; the argument alone switches them to the float routines.
template <> struct SqlToCBody<TDW_SQL_REAL, TDW_C_BIT> : ApproximateToCBitBody<float> {};
template <> struct SqlToCBody<TDW_SQL_REAL, TDW_C_NUMERIC> : ApproximateToCNumericBody<float> {};
template <> struct SqlToCBody<TDW_SQL_REAL, TDW_C_CHAR> : ApproximateToCCharBody<float> {};
template <> struct SqlToCBody<TDW_SQL_REAL, TDW_C_WCHAR> : ApproximateToCWCharBody<float> {};

// The float widened to a double: exact, never a result.
template <> struct SqlToCBody<TDW_SQL_REAL, TDW_C_DOUBLE>
{
    // Needs no ConversionUtilities routine: Convert does the widening itself and uses neither
    // settings nor listener.
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};


} // namespace Support
} // namespace Orvel
