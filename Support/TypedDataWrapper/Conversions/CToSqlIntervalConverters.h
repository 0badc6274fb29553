#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlIntervalConverters.h"

namespace Orvel {
namespace Support {

// An application's C interval structure (a bound parameter) into SQL
// intervals, interval text and numbers. The structure is read with memcpy
// (application buffers need not be aligned); an interval sign of 1 means
// negative, any other value positive. A parameter without a buffer is
// refused with "ConvInvalidData". The routines take the TDW ids of the
// class's cell.

// ---- Into SQL intervals ----------------------------------------------------

// The structure's value, moved onto the target's fields. The kinds come from
// the source's C type and the target's SQL type (a class also serves the
// year-month cells whose structure and record share its layout); a C
// default type is the target's own kind, and a pair of mismatched families
// falls back to the class's cell.
// - Fields below the leading one beyond their unit (hour 24, minute or
//   second 60, month 12) are refused with "IntervalFieldOverflow" (2), as
//   the text converters refuse them, so every record written keeps its
//   lower fields within their units.
// - The value is counted in 64 bits and split over the target's fields; a
//   non-zero part below the target's last field (or a fraction the target
//   cannot hold) is dropped with "IntervalFieldOverflow" (2).
// - A leading field with more digits than the target's leading precision,
//   or above 999999999, gives "IntervalFieldOverflow" by sign instead; the
//   record is still written when its leading field is within 999999999.
// - Seconds into seconds: the fraction is rescaled from the source's
//   fractional precision to the target's; "FractionalTrunc" by sign when a
//   non-zero digit goes or the fraction had more digits than its precision
//   (then its leading digits are kept).
void ConvertCIntervalToInterval(const CDataWrapper& source, SqlData& target, TDWType classSource,
                                TDWType classTarget, IConversionListener& listener);

template <TDWType C_SOURCE, TDWType SQL_TARGET> struct CIntervalToIntervalBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// Also C YEAR to SQL YEAR.
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>
{};
// Also C YEAR to SQL YEAR TO MONTH.
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>
{};

// Also C YEAR TO MONTH to SQL YEAR.
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>
{};
// Also C YEAR TO MONTH to SQL YEAR TO MONTH.
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_SECOND>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
// Also C MONTH to SQL MONTH.
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_SECOND>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>
{};

// The year-month cells with a class of their own.
template <>
struct CToSqlBody<TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_MONTH>
    : CIntervalToIntervalBody<TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_MONTH>
{};

// ---- Into interval text ----------------------------------------------------

// The interval literal's body ("-3 04:05:06.250") in a character target,
// one class per structure layout (C YEAR shares DAY's, C MONTH HOUR's). A
// leading field above 999999999 or a lower field beyond its unit (hour 23,
// minute and second 59, month 11) or a fraction above 999999999 gives
// "IntervalFieldOverflow" (2); a leading field with more digits than the
// source's leading precision "InvalidLeadingPrecision"; nothing is written
// then. The leading field is zero-padded to the leading precision (at most
// 9) while IntervalLeadingFieldPadding is on; the kinds with seconds show
// exactly p fraction digits (p the source's fractional precision taken
// within 0 to 9, none for 0), the fraction's leading p digits when it has
// more. The data length is the text's bytes; the target's length counts a
// terminator too. The narrow classes write bytes (a byte-oriented target
// encoding), the wide ones code units of the target's encoding. A target
// that cannot hold the text and its terminator gets nothing and
// "NumericValOutOfRange" (2).
void ConvertCIntervalToText(const CDataWrapper& source, SqlData& target, TDWType cType, bool wide,
                            IConversionListener& listener);

template <TDWType C_SOURCE, bool WIDE> struct CIntervalToTextBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// Also C YEAR.
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_CHAR> : CIntervalToTextBody<TDW_C_INTERVAL_DAY, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_WCHAR> : CIntervalToTextBody<TDW_C_INTERVAL_DAY, true>
{};
// Also C MONTH.
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_CHAR> : CIntervalToTextBody<TDW_C_INTERVAL_HOUR, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_WCHAR> : CIntervalToTextBody<TDW_C_INTERVAL_HOUR, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_CHAR> : CIntervalToTextBody<TDW_C_INTERVAL_MINUTE, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_WCHAR> : CIntervalToTextBody<TDW_C_INTERVAL_MINUTE, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_CHAR> : CIntervalToTextBody<TDW_C_INTERVAL_SECOND, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_WCHAR> : CIntervalToTextBody<TDW_C_INTERVAL_SECOND, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_CHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_YEAR_TO_MONTH, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_WCHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_YEAR_TO_MONTH, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_CHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_DAY_TO_HOUR, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_WCHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_DAY_TO_HOUR, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_CHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_DAY_TO_MINUTE, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_WCHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_DAY_TO_MINUTE, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_CHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_DAY_TO_SECOND, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_DAY_TO_SECOND, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_CHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_WCHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_HOUR_TO_MINUTE, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_CHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_HOUR_TO_SECOND, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_WCHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_HOUR_TO_SECOND, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_CHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_WCHAR>
    : CIntervalToTextBody<TDW_C_INTERVAL_MINUTE_TO_SECOND, true>
{};

// ---- Single-field intervals into numbers -------------------------------------

// The leading field with the structure's sign as an integer of width bytes
// (1, 2, 4 or 8), two's complement when signed. A value outside the type
// (every negative one, zero included, for the unsigned types) gives
// "NumericValOutOfRange" by sign and leaves the target's value as it was:
// a reduced value is never stored. The data length is the width. A C SECOND
// gives its whole seconds; its fraction is ignored.
void ConvertCIntervalToInteger(const CDataWrapper& source, SqlData& target, TDWType cType, uint32_t width,
                               bool isSigned, IConversionListener& listener);

// The leading field with the structure's sign as an exact number of
// exponent 0, whatever the target's precision and scale. C SECOND: second
// and fraction above 999999999 give "IntervalFieldOverflow" (2); more
// whole-second digits than precision - scale give "NumericValOutOfRange"
// by sign; more fraction digits than the scale "NumericValOutOfRange" (2);
// else second.fraction exactly at exponent -scale (fraction digits beyond
// the scale dropped), "NumericValOutOfRange" by sign when the record cannot
// hold that scale. Nothing is written on a failure; the data length is the
// record's size. Records are in their minimal word form.
void ConvertCIntervalToNumeric(const CDataWrapper& source, SqlData& target, TDWType cType,
                               IConversionListener& listener);

template <TDWType C_SOURCE, uint32_t WIDTH, bool SIGNED> struct CIntervalToIntegerBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <TDWType C_SOURCE> struct CIntervalToNumericBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromC = true;
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// C DAY, also C YEAR.
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_STINYINT> : CIntervalToIntegerBody<TDW_C_INTERVAL_DAY, 1, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_UTINYINT> : CIntervalToIntegerBody<TDW_C_INTERVAL_DAY, 1, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_SSMALLINT> : CIntervalToIntegerBody<TDW_C_INTERVAL_DAY, 2, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_USMALLINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_DAY, 2, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_SINTEGER> : CIntervalToIntegerBody<TDW_C_INTERVAL_DAY, 4, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_UINTEGER> : CIntervalToIntegerBody<TDW_C_INTERVAL_DAY, 4, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_SBIGINT> : CIntervalToIntegerBody<TDW_C_INTERVAL_DAY, 8, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_UBIGINT> : CIntervalToIntegerBody<TDW_C_INTERVAL_DAY, 8, false>
{};
// Also DECIMAL.
template <>
struct CToSqlBody<TDW_C_INTERVAL_DAY, TDW_SQL_NUMERIC> : CIntervalToNumericBody<TDW_C_INTERVAL_DAY>
{};

// C HOUR, also C MONTH.
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_STINYINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_HOUR, 1, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_UTINYINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_HOUR, 1, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_SSMALLINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_HOUR, 2, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_USMALLINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_HOUR, 2, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_SINTEGER>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_HOUR, 4, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_UINTEGER>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_HOUR, 4, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_SBIGINT> : CIntervalToIntegerBody<TDW_C_INTERVAL_HOUR, 8, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_UBIGINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_HOUR, 8, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_HOUR, TDW_SQL_NUMERIC> : CIntervalToNumericBody<TDW_C_INTERVAL_HOUR>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_STINYINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_MINUTE, 1, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_UTINYINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_MINUTE, 1, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_SSMALLINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_MINUTE, 2, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_USMALLINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_MINUTE, 2, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_SINTEGER>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_MINUTE, 4, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_UINTEGER>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_MINUTE, 4, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_SBIGINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_MINUTE, 8, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_UBIGINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_MINUTE, 8, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_MINUTE, TDW_SQL_NUMERIC> : CIntervalToNumericBody<TDW_C_INTERVAL_MINUTE>
{};

template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_STINYINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_SECOND, 1, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_UTINYINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_SECOND, 1, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_SSMALLINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_SECOND, 2, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_USMALLINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_SECOND, 2, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_SINTEGER>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_SECOND, 4, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_UINTEGER>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_SECOND, 4, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_SBIGINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_SECOND, 8, true>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_UBIGINT>
    : CIntervalToIntegerBody<TDW_C_INTERVAL_SECOND, 8, false>
{};
template <>
struct CToSqlBody<TDW_C_INTERVAL_SECOND, TDW_SQL_NUMERIC> : CIntervalToNumericBody<TDW_C_INTERVAL_SECOND>
{};

// The seven multi-field kinds into numbers are refused by the classes of the
// SQL interval family (SqlToSqlIntervalConverters.h), which serve both tables.

// The family templates' conversions: thin calls of the routines above.
template <TDWType C_SOURCE, TDWType SQL_TARGET>
void CIntervalToIntervalBody<C_SOURCE, SQL_TARGET>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                 IConversionListener& listener)
{
    ConvertCIntervalToInterval(source, target, C_SOURCE, SQL_TARGET, listener);
}

template <TDWType C_SOURCE, bool WIDE>
void CIntervalToTextBody<C_SOURCE, WIDE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                       IConversionListener& listener)
{
    ConvertCIntervalToText(source, target, C_SOURCE, WIDE, listener);
}

template <TDWType C_SOURCE, uint32_t WIDTH, bool SIGNED>
void CIntervalToIntegerBody<C_SOURCE, WIDTH, SIGNED>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                   IConversionListener& listener)
{
    ConvertCIntervalToInteger(source, target, C_SOURCE, WIDTH, SIGNED, listener);
}

template <TDWType C_SOURCE>
void CIntervalToNumericBody<C_SOURCE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                    IConversionListener& listener)
{
    ConvertCIntervalToNumeric(source, target, C_SOURCE, listener);
}

} // namespace Support
} // namespace Orvel
