#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

namespace Orvel {
namespace Support {

// Exact numbers (SQL NUMERIC and DECIMAL, which share every class) into C
// buffers. Each body reads the source record and hands it to one routine of
// ConversionUtilities; the families below are instantiated in
// SqlToCExactConverters.cpp only.

// The value truncated toward zero in a C integer; "NumericValOutOfRange" by
// sign, nothing stored, when it does not fit.
template <typename Integer> struct ExactNumericToCIntegerBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// The nearest float or double; "NumericValOutOfRange" by sign when infinite.
template <typename Floating> struct ExactNumericToCFloatingBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <CIntervalType KIND> struct ExactNumericToCIntervalBody
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// Classes of a body of their own.
struct ExactNumericToCSingleBody
{
    static constexpr bool IsBuilt = true;
};

// The 38 bytes of the record; "NumericValOutOfRange" 2 below 38 bytes.
template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_BINARY> : ExactNumericToCSingleBody
{
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_BIT> : ExactNumericToCSingleBody
{
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_CHAR> : ExactNumericToCSingleBody
{
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
    // Convert of a text that fits the target whole.
    static bool ConvertRecord(const SqlToCConverterSettings& settings, const void* record, void* target,
                              int64_t& length);
};

template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_WCHAR> : ExactNumericToCSingleBody
{
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
    // Convert of a text that fits the target whole.
    static bool ConvertRecord(const SqlToCConverterSettings& settings, const void* record, void* target,
                              int64_t& length);
};

template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_NUMERIC> : ExactNumericToCSingleBody
{
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_FLOAT> : ExactNumericToCFloatingBody<float> {};
template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_DOUBLE> : ExactNumericToCFloatingBody<double> {};

template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_STINYINT> : ExactNumericToCIntegerBody<int8_t> {};
template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_UTINYINT> : ExactNumericToCIntegerBody<uint8_t> {};
template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_SSHORT> : ExactNumericToCIntegerBody<int16_t> {};
template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_USHORT> : ExactNumericToCIntegerBody<uint16_t> {};
template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_SLONG> : ExactNumericToCIntegerBody<int32_t> {};
template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_ULONG> : ExactNumericToCIntegerBody<uint32_t> {};
template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_SBIGINT> : ExactNumericToCIntegerBody<int64_t> {};
template <> struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_UBIGINT> : ExactNumericToCIntegerBody<uint64_t> {};

template <>
struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_INTERVAL_YEAR>
    : ExactNumericToCIntervalBody<C_IS_YEAR>
{
};
template <>
struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_INTERVAL_MONTH>
    : ExactNumericToCIntervalBody<C_IS_MONTH>
{
};
template <>
struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_INTERVAL_DAY>
    : ExactNumericToCIntervalBody<C_IS_DAY>
{
};
template <>
struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_INTERVAL_HOUR>
    : ExactNumericToCIntervalBody<C_IS_HOUR>
{
};
template <>
struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_INTERVAL_MINUTE>
    : ExactNumericToCIntervalBody<C_IS_MINUTE>
{
};
// Also the fraction, in units of 10^-FractionalPrecision seconds.
template <>
struct SqlToCBody<TDW_SQL_NUMERIC, TDW_C_INTERVAL_SECOND>
    : ExactNumericToCIntervalBody<C_IS_SECOND>
{
};

} // namespace Support
} // namespace Orvel
