#pragma once

#include <cstdint>
#include <cstring>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

namespace Orvel {
namespace Support {

// Binary, date, time and GUID values (and the raw bytes of character values)
// into C buffers: byte copies, hexadecimal text, value images, the C date,
// time, timestamp and GUID structures, and their texts. Defined in
// SqlToCBinaryDateTimeConverters.cpp.

// The bytes as stored, whatever their encoding; also wide character and binary rows.
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_BINARY>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// Hexadecimal text.
template <> struct SqlToCBody<TDW_SQL_BINARY, TDW_C_CHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// Hexadecimal text in the driver manager's encoding.
template <> struct SqlToCBody<TDW_SQL_BINARY, TDW_C_WCHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// The 8-byte value record; also the other 8-byte numbers and single-field intervals.
template <> struct SqlToCBody<TDW_SQL_SBIGINT, TDW_C_BINARY>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// Year, month, day: 6 bytes.
template <> struct SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_BINARY>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// Hour, minute, second and fraction: 10 bytes, no alignment gap.
template <> struct SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_BINARY>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// Midnight of the date.
template <> struct SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIMESTAMP>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// The fraction is dropped.
template <> struct SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// Today's local date.
template <> struct SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// The time is dropped.
template <> struct SqlToCBody<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// The date and fraction are dropped.
template <> struct SqlToCBody<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIME>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// The fraction cut to the column's precision. Inline: the copy of every
// fetched timestamp is little more than the call that reaches it.
template <> struct SqlToCBody<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener)
    {
        // The record is the C structure field for field (checked where the
        // family is defined): copied whole, only the fraction cut.
        CTimestampStruct value;
        std::memcpy(&value, source.GetBuffer(), sizeof(value));
        value.Fraction = ConversionUtilities::CutFraction(value.Fraction, settings.SourcePrecision, listener);
        if (nullptr != target)
        {
            std::memcpy(target, &value, sizeof(value));
        }
        return sizeof(value);
    }
    // A fraction that would be cut needs Convert, which posts the cut.
    static bool ConvertRecord(const SqlToCConverterSettings& settings, const void* record, void* target,
                              int64_t& length)
    {
        CTimestampStruct value;
        std::memcpy(&value, record, sizeof(value));
        if (!ConversionUtilities::KeepsFraction(value.Fraction, settings.SourcePrecision))
        {
            return false;
        }
        if (nullptr != target)
        {
            std::memcpy(target, &value, sizeof(value));
        }
        length = sizeof(value);
        return true;
    }
};

template <> struct SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_CHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_TYPE_DATE, TDW_C_WCHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_CHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_TYPE_TIME, TDW_C_WCHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_GUID, TDW_C_GUID>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

template <> struct SqlToCBody<TDW_SQL_GUID, TDW_C_CHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
    // Convert of a text that fits the target whole.
    static bool ConvertRecord(const SqlToCConverterSettings& settings, const void* record, void* target,
                              int64_t& length);
};

// In the driver manager's encoding.
template <> struct SqlToCBody<TDW_SQL_GUID, TDW_C_WCHAR>
{
    static constexpr bool IsBuilt = true;
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
    // Convert of a text that fits the target whole.
    static bool ConvertRecord(const SqlToCConverterSettings& settings, const void* record, void* target,
                              int64_t& length);
};

} // namespace Support
} // namespace Orvel
