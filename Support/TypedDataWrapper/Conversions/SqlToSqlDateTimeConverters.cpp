/*
 * Converts date, time and timestamp values into SQL targets, with two entry points for each pair
 * of types. Convert copies a record out of the source SqlData; ConvertFromC fills one from the
 * application's buffer and, for date and time targets, checks its fields first. Both then build
 * the target's record and hand it to Store, or pass the timestamp to a formatting function when
 * the target is text. Nothing is returned to the caller: refusals and lost digits go to the
 * listener. No state is kept between calls, but TIME to TIMESTAMP also depends on the system clock
 * and the local time zone.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlDateTimeConverters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {

namespace {

// ReadC copies an application's timestamp straight into a TDWTimestamp, so both types need the
// same layout. Only the total size and the offset of Fraction are compared here; a change to the
// order of the other members must be made in both types.
static_assert((sizeof(TDWTimestamp) == sizeof(CTimestampStruct)) &&
                  (offsetof(TDWTimestamp, Fraction) == offsetof(CTimestampStruct, Fraction)),
              "application timestamps are read in place as timestamp records");

// Indexed by exponent, so POWERS_OF_TEN[n] is 10 to the power n. The last entry, 1000000000, still
// fits in 32 bits.
constexpr uint32_t POWERS_OF_TEN[10] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};

// Copies the bytes instead of casting the buffer pointer, so the buffer needs no particular
// alignment. The caller picks Record to match the source's SQL type, and the buffer must hold a
// whole one.
template <typename Record> Record ReadSql(const SqlData& source)
{
    Record record;
    std::memcpy(&record, source.GetBuffer(), sizeof(record));
    return record;
}

// An application's structure; a parameter without a buffer posts "ConvInvalidData".
template <typename Record>
bool ReadC(const CDataWrapper& source, Record& record, IConversionListener& listener)
{
    // The size passed is that of the caller's record type, so Record must be the application's
    // structure or one with the same layout.
    return ConversionUtilities::ReadCValue(source, &record, sizeof(record), listener);
}

// For the TIME and TIMESTAMP targets this is used as the number of fraction digits to keep.
int16_t TargetPrecision(const SqlData& target)
{
    return target.GetMetadata()->m_precision;
}

// The nanoseconds that one unit of the last fraction digit of a precision
// (0..9) stands for.
uint32_t FractionUnit(int16_t precision)
{
    // Precision 3 gives 10^(9-3) = 1000000 ns, precision 9 gives 1 and precision 0 gives a whole
    // second. The clamp keeps the index inside the table: a precision of 12 counts as 9 and a
    // negative one as 0.
    return POWERS_OF_TEN[9 - std::clamp<int16_t>(precision, 0, 9)];
}

// The record's type sets the number of bytes stored, so it must be the record of the target's SQL
// type, not of the source's.
template <typename Record> void Store(SqlData& target, const Record& record)
{
    ConversionUtilities::StoreRecord(target, &record, sizeof(record));
}

// Only the date parts are assigned; midnight relies on a default-constructed TDWTimestamp having
// zero time parts and a zero fraction.
TDWTimestamp AtMidnight(int16_t year, uint16_t month, uint16_t day)
{
    TDWTimestamp timestamp;
    timestamp.Year = year;
    timestamp.Month = month;
    timestamp.Day = day;
    return timestamp;
}

// The time of day on today's local date, read at each conversion.
TDWTimestamp Today(uint16_t hour, uint16_t minute, uint16_t second, uint32_t fraction)
{
    // Values converted before and after local midnight get different dates, even within one run.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so conversions on several threads do not share a
    // result buffer as they would with localtime.
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 5 March 2024 arrives as 124, 2, 5 and becomes
    // 2024, 3, 5.
    TDWTimestamp timestamp =
        AtMidnight(static_cast<int16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                   static_cast<uint16_t>(local.tm_mday));
    timestamp.Hour = hour;
    timestamp.Minute = minute;
    timestamp.Second = second;
    timestamp.Fraction = fraction;
    return timestamp;
}

// The fraction is in nanoseconds and is stored as given, so callers cut or check it against the
// target's precision beforehand.
TDWTime TimeOfDay(uint16_t hour, uint16_t minute, uint16_t second, uint32_t fraction)
{
    TDWTime time;
    time.Hour = hour;
    time.Minute = minute;
    time.Second = second;
    time.Fraction = fraction;
    return time;
}

// An application's date, refused unless it is a valid calendar date.
bool ReadValidCDate(const CDataWrapper& source, CDateStruct& date, IConversionListener& listener)
{
    // ReadC is given the listener and reports its own failure, so no second result is posted here.
    if (!ReadC(source, date, listener))
    {
        return false;
    }
    if (!TDWDate::IsValid(date.Year, date.Month, date.Day))
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
        return false;
    }
    return true;
}

// An application's time, refused unless hour, minute and second are in range
// (two leap seconds allowed).
bool ReadValidCTime(const CDataWrapper& source, CTimeStruct& time, IConversionListener& listener)
{
    if (!ReadC(source, time, listener))
    {
        return false;
    }
    // 23:59:61 passes and 23:59:62 is refused.
    if ((time.Hour > 23) || (time.Minute > 59) || (time.Second > 61))
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
        return false;
    }
    return true;
}

// An application's timestamp, refused unless it is a valid date and time
// with a fraction below one second. The record has the layout of the C
// structure.
bool ReadValidCTimestamp(const CDataWrapper& source, TDWTimestamp& timestamp, IConversionListener& listener)
{
    if (!ReadC(source, timestamp, listener))
    {
        return false;
    }
    if (!timestamp.IsValid())
    {
        // Posts a different result from the date and time checks above, which report a field
        // overflow.
        listener.PostResult(ConversionResult::GetInvalidDatetimeValue());
        return false;
    }
    return true;
}

} // namespace

void SqlToSqlBody<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_DATE>::Convert(SqlData& source, SqlData& target,
                                                                 IConversionListener&)
{
    // Source and target share one record type and no part can be lost, so the listener is not
    // used.
    Store(target, ReadSql<TDWDate>(source));
}

void SqlToSqlBody<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_DATE>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                      IConversionListener& listener)
{
    CDateStruct date;
    // On refusal the result is already posted and the target gets no Store.
    if (ReadValidCDate(source, date, listener))
    {
        Store(target, TDWDate(date.Year, date.Month, date.Day));
    }
}

void SqlToSqlBody<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>::Convert(SqlData& source, SqlData& target,
                                                                      IConversionListener&)
{
    const TDWDate date = ReadSql<TDWDate>(source);
    Store(target, AtMidnight(date.Year, date.Month, date.Day));
}

void SqlToSqlBody<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>::ConvertFromC(CDataWrapper& source,
                                                                           SqlData& target,
                                                                           IConversionListener& listener)
{
    CDateStruct date;
    if (ReadValidCDate(source, date, listener))
    {
        Store(target, AtMidnight(date.Year, date.Month, date.Day));
    }
}

void SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIME>::Convert(SqlData& source, SqlData& target,
                                                                 IConversionListener& listener)
{
    const TDWTime time = ReadSql<TDWTime>(source);
    // The target's precision decides how many digits stay, not the source's; the listener is
    // passed along so that a loss can be reported.
    const uint32_t fraction =
        ConversionUtilities::CutFraction(time.Fraction, TargetPrecision(target), listener);
    Store(target, TimeOfDay(time.Hour, time.Minute, time.Second, fraction));
}

void SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIME>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                      IConversionListener& listener)
{
    CTimeStruct time;
    if (ReadValidCTime(source, time, listener))
    {
        // The fraction is always 0 here, so there is nothing to cut to the target's precision.
        Store(target, TimeOfDay(time.Hour, time.Minute, time.Second, 0));
    }
}

void SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>::Convert(SqlData& source, SqlData& target,
                                                                      IConversionListener& listener)
{
    const TDWTime time = ReadSql<TDWTime>(source);
    const uint32_t fraction =
        ConversionUtilities::CutFraction(time.Fraction, TargetPrecision(target), listener);
    // Only the fraction can lose digits; the date is added by Today and does not come from the
    // source.
    Store(target, Today(time.Hour, time.Minute, time.Second, fraction));
}

void SqlToSqlBody<TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>::ConvertFromC(CDataWrapper& source,
                                                                           SqlData& target,
                                                                           IConversionListener& listener)
{
    CTimeStruct time;
    if (ReadValidCTime(source, time, listener))
    {
        Store(target, Today(time.Hour, time.Minute, time.Second, 0));
    }
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE>::Convert(SqlData& source, SqlData& target,
                                                                      IConversionListener& listener)
{
    const TDWTimestamp timestamp = ReadSql<TDWTimestamp>(source);
    TDWDate date;
    date.Year = timestamp.Year;
    date.Month = timestamp.Month;
    date.Day = timestamp.Day;
    // The date is stored before the time parts are looked at, so the warning below accompanies a
    // value that is already in place: 2024-03-05 13:00:00 gives 2024-03-05 and a truncation
    // result.
    Store(target, date);
    if ((0 != timestamp.Hour) || (0 != timestamp.Minute) || (0 != timestamp.Second) ||
        (0 != timestamp.Fraction))
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(CONV_FRACTION_NON_NEGATIVE));
    }
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE>::ConvertFromC(CDataWrapper& source,
                                                                           SqlData& target,
                                                                           IConversionListener& listener)
{
    // Set before anything can fail, so the target carries the size of a date even on the paths
    // that return without Store.
    target.SetTag(sizeof(TDWDate));
    TDWTimestamp timestamp;
    if (!ReadValidCTimestamp(source, timestamp, listener))
    {
        return;
    }
    // Stricter than Convert above: a single nonzero time part, even one nanosecond, refuses the
    // value and no date is stored.
    if ((0 != timestamp.Hour) || (0 != timestamp.Minute) || (0 != timestamp.Second) ||
        (0 != timestamp.Fraction))
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
        return;
    }
    Store(target, TDWDate(timestamp.Year, timestamp.Month, timestamp.Day));
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIME>::Convert(SqlData& source, SqlData& target,
                                                                      IConversionListener& listener)
{
    const TDWTimestamp timestamp = ReadSql<TDWTimestamp>(source);
    // The date part is dropped without a result; only cut fraction digits can be reported.
    const uint32_t fraction =
        ConversionUtilities::CutFraction(timestamp.Fraction, TargetPrecision(target), listener);
    Store(target, TimeOfDay(timestamp.Hour, timestamp.Minute, timestamp.Second, fraction));
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIME>::ConvertFromC(CDataWrapper& source,
                                                                           SqlData& target,
                                                                           IConversionListener& listener)
{
    target.SetTag(sizeof(TDWTime));
    TDWTimestamp timestamp;
    if (!ReadValidCTimestamp(source, timestamp, listener))
    {
        return;
    }
    // The remainder is nonzero when digits exist below the target's precision. At precision 3 the
    // unit is 1000000: a fraction of 123000000 leaves 0 and passes, while 123456789 leaves 456789
    // and is refused before Store.
    if (0 != timestamp.Fraction % FractionUnit(TargetPrecision(target)))
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
        return;
    }
    // The fraction can go in unchanged, because the check above has shown that it fits the
    // precision.
    Store(target, TimeOfDay(timestamp.Hour, timestamp.Minute, timestamp.Second, timestamp.Fraction));
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP>::Convert(SqlData& source, SqlData& target,
                                                                           IConversionListener& listener)
{
    TDWTimestamp timestamp = ReadSql<TDWTimestamp>(source);
    // Only the fraction is replaced; date and time of day pass through as read.
    timestamp.Fraction =
        ConversionUtilities::CutFraction(timestamp.Fraction, TargetPrecision(target), listener);
    Store(target, timestamp);
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP>::ConvertFromC(CDataWrapper& source,
                                                                                SqlData& target,
                                                                                IConversionListener& listener)
{
    target.SetTag(sizeof(TDWTimestamp));
    TDWTimestamp timestamp;
    if (!ReadValidCTimestamp(source, timestamp, listener))
    {
        return;
    }
    // A parameter never loses fraction digits silently: the value is stored
    // and the conversion fails.
    Store(target, timestamp);
    // Unlike the TIME target, this check comes after Store, so the target holds the uncut fraction
    // when the failure is posted. At precision 6 the unit is 1000: 123456789 leaves 789 and fails,
    // 123456000 leaves 0.
    if (0 != timestamp.Fraction % FractionUnit(TargetPrecision(target)))
    {
        listener.PostResult(ConversionResult::GetDatetimeFieldOverflow());
    }
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_CHAR>::Convert(SqlData& source, SqlData& target,
                                                                 IConversionListener& listener)
{
    // The source's precision is passed here, not the target's, since a text target has no fraction
    // precision of its own to apply.
    ConversionUtilities::TimestampToSqlChar(ReadSql<TDWTimestamp>(source), source.GetMetadata()->m_precision,
                                            target, listener);
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_CHAR>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                      IConversionListener& listener)
{
    TDWTimestamp timestamp;
    // Uses ReadC and not ReadValidCTimestamp, so the fields reach the formatting function as the
    // application gave them.
    if (ReadC(source, timestamp, listener))
    {
        ConversionUtilities::CTimestampToSqlChar(timestamp, source.Metadata->m_precision, target, listener);
    }
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_WCHAR>::Convert(SqlData& source, SqlData& target,
                                                                  IConversionListener& listener)
{
    ConversionUtilities::TimestampToSqlWChar(ReadSql<TDWTimestamp>(source), source.GetMetadata()->m_precision,
                                             target, listener);
}

void SqlToSqlBody<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_WCHAR>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                       IConversionListener& listener)
{
    TDWTimestamp timestamp;
    if (ReadC(source, timestamp, listener))
    {
        // Takes no source precision, unlike the byte-oriented counterpart above.
        ConversionUtilities::CTimestampToSqlWChar(timestamp, target, listener);
    }
}

} // namespace Support
} // namespace Orvel
