#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// An application's raw bytes (C BINARY) taken as the image of the target's
// value record: exactly SIZE bytes, checked against what the target type
// allows (bits 0 or 1, exact numbers of 2 to 16 words ending in a sign word,
// valid dates, times and timestamps, interval fields within their limits,
// flags 0 or 1) before they are stored. Anything else is refused with
// "NumericValOutOfRange" (info 2) and the target's value is not touched.
template <uint32_t SIZE> struct BinaryImageToRecordBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// Also STINYINT and UTINYINT.
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_BIT> : BinaryImageToRecordBody<1>
{};
// Also USMALLINT.
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_SSMALLINT> : BinaryImageToRecordBody<2>
{};
// Also UINTEGER and REAL.
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_SINTEGER> : BinaryImageToRecordBody<4>
{};
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_TYPE_DATE> : BinaryImageToRecordBody<6>
{};
// Also UBIGINT, FLOAT, DOUBLE and the single-field intervals.
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_SBIGINT> : BinaryImageToRecordBody<8>
{};
// Also INTERVAL_HOUR_TO_MINUTE, INTERVAL_SECOND and INTERVAL_YEAR_TO_MONTH.
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_INTERVAL_DAY_TO_HOUR> : BinaryImageToRecordBody<12>
{};
// Also INTERVAL_DAY_TO_MINUTE and INTERVAL_MINUTE_TO_SECOND.
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_TYPE_TIMESTAMP> : BinaryImageToRecordBody<16>
{};
// Also GUID.
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_INTERVAL_HOUR_TO_SECOND> : BinaryImageToRecordBody<20>
{};
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_INTERVAL_DAY_TO_SECOND> : BinaryImageToRecordBody<24>
{};
// Also DECIMAL.
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_NUMERIC> : BinaryImageToRecordBody<38>
{};

// The packed 10-byte time image (hour, minute, second, then the fraction)
// spread into the time record.
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_TYPE_TIME> : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// Raw bytes into any of the six character types, unconverted and without a
// terminator, cut to the length the target was given ("StrRightTrunc").
template <> struct CToSqlBody<TDW_C_BINARY, TDW_SQL_CHAR> : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// An application GUID into a valid GUID record.
template <> struct CToSqlBody<TDW_C_GUID, TDW_SQL_GUID> : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

} // namespace Support
} // namespace Orvel
