/*
 * Maps pairs of an SQL interval source and a target type to the body that converts them. A
 * specialization inherits one of two bases: SqlIntervalBody hands its compile-time pair to
 * ConvertSqlInterval, which picks interval, number, text or binary handling by the target, while
 * MultiFieldIntervalToNumberBody refuses the value whatever it holds. The specializations add no
 * members, so a pair's behaviour follows from its base and template arguments alone. Those
 * arguments must match the pair being specialized, since they decide which record layout is read
 * and written. Values pass through the SqlData holders, and results go to the listener.
 */
#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// SQL interval values cast to other SQL types: to another interval kind of
// the same family (day-time or year-month), to the integers and NUMERIC
// (single-field kinds and SECOND), to narrow and wide text, and as their
// value record to BINARY. A class is named after the first cell that
// reaches it and applies its own pair's rules to every record of the same
// shape it is given: the DAY classes serve HOUR, MINUTE, MONTH and YEAR, the
// DAY TO HOUR binary class every 12-byte record.
//
// Interval targets take the leading precision and the fractional precision
// of the target metadata; text takes the source's. Every target's data
// length is the byte length of the value written (the record size for
// fixed-size targets).

// The conversion of every class of the family but the refusing ones, chosen
// by the class's own pair.
void ConvertSqlInterval(TDWType source, TDWType target, SqlData& value, SqlData& result,
                        IConversionListener& listener);

// Multi-field intervals are no numbers: every value, NULL or not, is refused
// with "InvalidMultiFieldIntervalConversion"; only the data length (the
// target's record size) is set.
void RefuseMultiFieldIntervalAsNumber(TDWType target, SqlData& result, IConversionListener& listener);

// Turns the pair known at compile time into run-time arguments, so that all interval classes share
// one compiled conversion. Only the SQL side is offered; an application's interval does not come
// through this base.
template <TDWType SOURCE, TDWType TARGET> struct SqlIntervalBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;

    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener)
    {
        ConvertSqlInterval(SOURCE, TARGET, source, target, listener);
    }
};

// Takes the target type alone, because the refusal does not depend on the source kind or its
// fields. The target is still needed for the record size that becomes the data length.
template <TDWType TARGET> struct MultiFieldIntervalToNumberBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    // Claims NULL for this body, so that a NULL interval is refused like any other value.
    static constexpr bool OwnsNullHandling = true;

    // The source parameter is unnamed because its record is never read; a short or invalid record
    // gets the same refusal.
    static void Convert(SqlData&, SqlData& target, IConversionListener& listener)
    {
        RefuseMultiFieldIntervalAsNumber(TARGET, target, listener);
    }
    static void ConvertFromC(CDataWrapper&, SqlData& target, IConversionListener& listener)
    {
        RefuseMultiFieldIntervalAsNumber(TARGET, target, listener);
    }
};

// Interval to interval. A non-zero part below the target's last field is
// dropped with "IntervalFieldOverflow" (2); fractions are rescaled to the
// target's fractional precision ("FractionalTrunc" when non-zero digits go);
// a leading field with more digits than the target's leading precision is
// "IntervalFieldOverflow" by sign.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>
{};
// Both kinds lead with days, so the count is copied without a factor and the hour field stays
// zero: 5 days become 5 days 0 hours.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
// The source has no fraction, so zero is written for it at any fractional precision. Only the
// leading precision can make this pair fail.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
// Each day counts 86400 / 3600 = 24 hours. 5 days become 120, which is "IntervalFieldOverflow" for
// a target with a leading precision of 2.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>
{};
// The hours lead the target and are not wrapped at 24: 2 days become 48 hours 0 minutes.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
// The factor is 1440, so 7 days become 10080 minutes and need a leading precision of 5.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
// The factor is 86400 and the leading precision is capped at 9 digits. 11574 days give 999993600
// seconds and can fit; 11575 give 1000080000 and fit no target.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND>
{};
// Hours have no place in the target. 3 days 5 hours store 3 and post "IntervalFieldOverflow"; 3
// days 0 hours store 3 and post nothing.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
// Days and hours keep their fields and the minutes are zero, so nothing can be dropped.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
// Both source fields are at least as coarse as the target's unit and add up: 1 day 2 hours give 24
// + 2 = 26.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
// Both fields are scaled and summed in the one target field: 1 day 2 hours give 1440 + 120 = 1560
// minutes.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY>
{};
// The minutes are dropped, never rounded into the hours: 1 day 2 hours 30 minutes store 1 and 2,
// and the 30 is reported.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
// Days and hours are summed, then non-zero minutes are reported as dropped; 1 day 2 hours 3
// minutes store 26.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
// No source field is finer than the target's unit, so the sum is exact: 1440 + 120 + 3 = 1563 for
// 1 day 2 hours 3 minutes.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>
{};
// Hours, minutes, seconds and the fraction are all finer than the target. However many of them are
// non-zero, a single "IntervalFieldOverflow" is posted.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
// A fraction is lost here even when the seconds are zero. That is "IntervalFieldOverflow", not
// "FractionalTrunc", because the target has no fraction field at all.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
// The whole fields are copied and only the fraction is rescaled. From precision 6 to 3, 123456 is
// divided by 1000: 123 is stored and the remainder 456 causes "FractionalTrunc".
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
{};
// Three things happen in one pass: 1 day 2 hours 3 minutes 4 seconds sum to 26 hours, keep 3
// minutes, and report the 4 seconds as dropped.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
{};
// Days, hours and minutes sum into the leading field while the seconds keep their own: 1 day 2
// hours 3 minutes 4 seconds become 1563 minutes 4 seconds.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
// Every whole field is scaled to seconds: 86400 + 7200 + 180 + 4 = 93784 for 1 day 2 hours 3
// minutes 4 seconds. The fraction is carried beside the sum.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
{};
// A finer source unit is divided down: 49 hours give 2 days, and the remaining hour is reported as
// dropped.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>
{};
// The target ends in the source's own unit, so the division leaves no remainder: 49 hours become 2
// days 1 hour.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
// The hours are spread over days and hours only; the finer minute and second fields stay zero.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND>
{};
// 48 hours 0 minutes fit exactly as 2 days. 48 hours 30 minutes also store 2 days, but post
// "IntervalFieldOverflow".
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
// Only the leading hours are divided; the minutes go straight to their own field. 26 hours 30
// minutes become 1 day 2 hours 30 minutes.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
// 26 hours 30 minutes give 26 * 60 + 30 = 1590, which needs a leading precision of 4.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
// Minutes and seconds are copied as they stand, without a carry: a record with 75 minutes would
// keep 75 rather than add an hour.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
// 2 hours 3 minutes 4 seconds give 7200 + 180 + 4 = 7384. The fraction is rescaled separately and
// never carries into this sum.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
{};
// The divisor is 1440: 2880 minutes are exactly 2 days, while 2881 store 2 and report the lost
// minute.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
// The remainder moves from field to field: 1563 minutes give 1 day, the 123 left give 2 hours, and
// 3 stay as minutes.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY>
{};
// The minutes are divided over days and hours, and the seconds are tested apart from that. 1500
// minutes 0 seconds become 1 day 1 hour with nothing reported.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
// 2 minutes 5.25 seconds become 125.25: the fields are summed and the fraction is kept as far as
// the target's precision allows.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
{};
// 25 months store 2 years and post "IntervalFieldOverflow" for the month left over.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR>
{};
// The year-month counterpart of the exact spread: 27 months become 2 years 3 months.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>
{};
// The seconds reach every field: 93784 leaves 7384 after 1 day, 184 after 2 hours, 4 after 3
// minutes.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>
{};
// 120.5 seconds are 2 whole minutes, yet the non-zero fraction still counts as a dropped part and
// is reported.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>
{};
// Raising the fractional precision is exact: from 3 to 6 digits, 500 is multiplied by 1000 to
// 500000, the same half second.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>
{};
// The result can need more digits than the source had: 9 years are 108 months and overflow a
// leading precision of 2.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH>
    : SqlIntervalBody<TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH>
{};
// 2 years 3 months give 24 + 3 = 27. If the sum exceeds the leading precision, the stored fields
// are zeroed and only the sign remains.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_MONTH>
    : SqlIntervalBody<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_MONTH>
{};

// Single-field kinds (the DAY classes) and SECOND to the integers: the
// value with the interval's sign, "NumericValOutOfRange" by sign outside
// the target type (every negative interval for the unsigned ones), then a
// dropped SECOND fraction as "FractionalTrunc".
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_STINYINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_STINYINT>
{};
// 256 leaves a zero byte in the target, since the low byte is written before the range test posts
// "NumericValOutOfRange". A zero carrying the negative sign is refused too.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_UTINYINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_UTINYINT>
{};
// The negative side reaches one further than the positive: -32768 is accepted, 32768 is not.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_SSMALLINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_SSMALLINT>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_USMALLINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_USMALLINT>
{};
// The source field is an unsigned 32-bit number, so a value such as 3000000000 can still exceed
// this type's 2147483647.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_SINTEGER>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_SINTEGER>
{};
// Every non-negative field fits, as both sides have 32 unsigned bits; only the sign can cause a
// refusal.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_UINTEGER>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_UINTEGER>
{};
// No range error is possible here. A negative value is negated in 64 bits first, so that its upper
// bytes are filled correctly.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_SBIGINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_SBIGINT>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_UBIGINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_UBIGINT>
{};
// The range is tested before the fraction and one result is posted: 5.25 stores 5 with
// "FractionalTrunc", 200.5 reports only "NumericValOutOfRange".
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_STINYINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_STINYINT>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_UTINYINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_UTINYINT>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SSMALLINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SSMALLINT>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_USMALLINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_USMALLINT>
{};
// The fraction is cut towards zero for both signs, because sign and magnitude are held apart:
// -5.75 stores -5.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SINTEGER>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SINTEGER>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_UINTEGER>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_UINTEGER>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SBIGINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_SBIGINT>
{};
// -0.5 seconds are refused for their sign, although the whole part is zero.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_UBIGINT>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_UBIGINT>
{};

// The same kinds to NUMERIC and DECIMAL: the whole value at exponent 0, or
// the seconds at the target's scale; "NumericValOutOfRange" by sign when the
// whole part has more digits than the target's precision less its scale.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_NUMERIC>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_NUMERIC>
{};
// 12.345 seconds at precision 3 are built as 12345 with exponent -3. A target scale of 1 keeps
// 12.3 and posts "FractionalTrunc" because 45 is lost; 12.300 would post nothing. The sign is
// applied last.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_NUMERIC>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_NUMERIC>
{};

// The seven multi-field kinds, SQL and C, to the integers, NUMERIC and DECIMAL.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_STINYINT>
    : MultiFieldIntervalToNumberBody<TDW_SQL_STINYINT>
{};
// The source kind in the specialization only selects the class; the base is told the target alone.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SSMALLINT>
    : MultiFieldIntervalToNumberBody<TDW_SQL_SSMALLINT>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SINTEGER>
    : MultiFieldIntervalToNumberBody<TDW_SQL_SINTEGER>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_SBIGINT>
    : MultiFieldIntervalToNumberBody<TDW_SQL_SBIGINT>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_NUMERIC>
    : MultiFieldIntervalToNumberBody<TDW_SQL_NUMERIC>
{};

// Text in the source's leading and fractional precision (narrow classes:
// CHAR, VARCHAR, LONGVARCHAR, bytes as they are; wide classes: WCHAR,
// WVARCHAR, WLONGVARCHAR, code units of the target's encoding), no
// terminator. A field out of its range is "IntervalFieldOverflow" (2), a
// leading field wider than the leading precision "InvalidLeadingPrecision".
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR> : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_CHAR>
{};
// A single-field record is checked against the leading precision only, so a count of 75 is no
// field overflow by itself.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_WCHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY, TDW_SQL_WCHAR>
{};
// The hours must be below 86400 / 3600 = 24. A record with 24 hours is refused rather than carried
// into the days.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_CHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_CHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_WCHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_WCHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_CHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_CHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_WCHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_WCHAR>
{};
// A short target may lose fraction digits. With 14 characters at precision 3, the whole part is 14
// - 4 = 10: room for 12 keeps one digit, room for 11 drops the point too, and room for 9 stores
// nothing.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_CHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_CHAR>
{};
// The room is counted in code units, not bytes: 20 bytes of UTF-16 hold 10 characters. The final
// data length is in bytes again.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR>
{};
// This pair needs its own class: the limit for its second field is 60, and the DAY TO HOUR class
// would refuse minutes from 24 up.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_CHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_CHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_WCHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_WCHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_CHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_CHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_WCHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_WCHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_CHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_CHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_WCHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_WCHAR>
{};
// At fractional precision 0 the text has no point, so there is nothing to shorten: a target that
// is too small is refused.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_CHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_CHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_WCHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_SECOND, TDW_SQL_WCHAR>
{};
// The second field's limit is 12 here; the 24 of the DAY TO HOUR class would let months 12 to 23
// through.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_CHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_CHAR>
{};
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_WCHAR>
    : SqlIntervalBody<TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_WCHAR>
{};

// The value record's bytes into BINARY, VARBINARY and LONGVARBINARY: 12
// bytes (DAY TO HOUR, HOUR TO MINUTE, SECOND, YEAR TO MONTH), 24 (DAY TO
// SECOND) or 20 (HOUR TO SECOND).
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_BINARY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_BINARY>
{};
// The size is four whole fields and the fraction at 4 bytes each, then the sign byte and 3 filler
// bytes: 20 + 4 = 24.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_BINARY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_BINARY>
{};
// One whole field fewer than DAY TO SECOND gives 20 bytes. A source holder shorter than its record
// is refused before anything is copied.
template <>
struct SqlToSqlBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_BINARY>
    : SqlIntervalBody<TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_BINARY>
{};

} // namespace Support
} // namespace Orvel
