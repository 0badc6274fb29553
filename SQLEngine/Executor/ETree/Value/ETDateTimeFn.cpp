/*
 * Evaluates the date and time scalar functions as nodes, leaving the calendar arithmetic to
 * ETDateTimeFnOperations. The current-time nodes take a clock reading in Open and build their
 * results from it, so Open must come before the first retrieval. The other nodes fetch their
 * timestamp argument at each retrieval and compute from it. Fixed-size results are set whole and
 * return false, as nothing remains to be read, while names may leave in pieces.
 */
#include "SQLEngine/Executor/ETree/Value/ETDateTimeFn.h"

#include <string>

#include "DSI/DSITypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;
using Ops = ETDateTimeFnOperations;

namespace {

bool WriteName(const char16_t* name, ETDataRequest& request)
{
    // The length is in bytes without the terminator, two for each UTF-16 unit: "Monday" gives 12.
    // The return value tells whether part of the name remains after this piece.
    return DSI::DSITypeUtilities::OutputWCharData(
        name, static_cast<uint32_t>(std::char_traits<char16_t>::length(name) * 2), ENC_UTF16_LE,
        request.GetData(), request.GetOffset(), request.GetMaxSize());
}

} // namespace

// ---- Current date and time ---------------------------------------------------

void ETClockFn::Open()
{
    // Each node reads the clock for itself, so two nodes in one statement can hold slightly
    // different instants. Before the first Open the reading is all zeros, which MakeDate would
    // turn into year 1900, month 1, day 0.
    m_reading = Ops::ReadClock();
}

orvel_wstring ETCurDateFn::GetLogString() const
{
    return orvel_wstring(u"ETCurDateFn");
}

bool ETCurDateFn::RetrieveData(ETDataRequest& request)
{
    SetResult(request, Ops::MakeDate(m_reading));
    return false;
}

orvel_wstring ETCurTimeFn::GetLogString() const
{
    return orvel_wstring(u"ETCurTimeFn");
}

bool ETCurTimeFn::RetrieveData(ETDataRequest& request)
{
    // With the fraction switched off the precision is ignored, so the 0 has no effect.
    SetResult(request, Ops::MakeTime(m_reading, false, 0));
    return false;
}

orvel_wstring ETCurTimestampFn::GetLogString() const
{
    return orvel_wstring(u"ETCurTimestampFn");
}

bool ETCurTimestampFn::RetrieveData(ETDataRequest& request)
{
    SetResult(request, Ops::MakeTimestamp(m_reading, false, 0));
    return false;
}

orvel_wstring ETNowFn::GetLogString() const
{
    return orvel_wstring(u"ETNowFn");
}

bool ETNowFn::RetrieveData(ETDataRequest& request)
{
    SetResult(request, Ops::MakeTimestamp(m_reading, false, 0));
    return false;
}

ETCurrentTime1Fn::ETCurrentTime1Fn(const std::vector<SqlTypeMetadata*>& metadata,
                                   AutoPtr<ETValueList> arguments)
    : ETUnaryFnT<int>(metadata, std::move(arguments))
{}

orvel_wstring ETCurrentTime1Fn::GetLogString() const
{
    return orvel_wstring(u"ETCurrentTime1Fn");
}

void ETCurrentTime1Fn::Open()
{
    // This override replaces the base's Open, which must still run for the argument; the clock is
    // read after it.
    ETUnaryFnT<int>::Open();
    m_reading = Ops::ReadClock();
}

bool ETCurrentTime1Fn::RetrieveData(ETDataRequest& request)
{
    // m_value1 is read only when FetchArguments returns false. On true, the case of a NULL
    // precision, the result is left as FetchArguments set it.
    if (!FetchArguments(request))
    {
        SetResult(request, Ops::MakeTime(m_reading, true, *m_value1));
    }
    return false;
}

ETCurTimestamp1Fn::ETCurTimestamp1Fn(const std::vector<SqlTypeMetadata*>& metadata,
                                     AutoPtr<ETValueList> arguments)
    : ETUnaryFnT<int>(metadata, std::move(arguments))
{}

orvel_wstring ETCurTimestamp1Fn::GetLogString() const
{
    return orvel_wstring(u"ETCurTimestamp1Fn");
}

void ETCurTimestamp1Fn::Open()
{
    ETUnaryFnT<int>::Open();
    m_reading = Ops::ReadClock();
}

bool ETCurTimestamp1Fn::RetrieveData(ETDataRequest& request)
{
    if (!FetchArguments(request))
    {
        // The reading holds whole milliseconds, so a precision above 3 gives the same fraction as
        // 3.
        SetResult(request, Ops::MakeTimestamp(m_reading, true, *m_value1));
    }
    return false;
}

// ---- Parts of a timestamp ----------------------------------------------------

ETTimestampPartFn::ETTimestampPartFn(const std::vector<SqlTypeMetadata*>& metadata,
                                     AutoPtr<ETValueList> arguments, Part part, const char16_t* logName)
    : ETUnaryFnT<TDWTimestamp>(metadata, std::move(arguments)), m_part(part), m_logName(logName)
{}

orvel_wstring ETTimestampPartFn::GetLogString() const
{
    return orvel_wstring(m_logName);
}

bool ETTimestampPartFn::RetrieveData(ETDataRequest& request)
{
    if (!FetchArguments(request))
    {
        SetResult(request, m_part(*m_value1));
    }
    return false;
}

// The lambda captures nothing, so it converts to the plain function pointer the base stores, and
// the expression must use the parameter name t. The last argument turns the class name into a
// UTF-16 literal; the base keeps only the pointer, which a literal's lifetime allows.
#define ET_TIMESTAMP_PART_FN(Class, expression)                                                              \
    Class::Class(const std::vector<SqlTypeMetadata*>& metadata, AutoPtr<ETValueList> arguments)              \
        : ETTimestampPartFn(                                                                                 \
              metadata, std::move(arguments), [](const TDWTimestamp& t) -> int32_t { return (expression); }, \
              u## #Class)                                                                                    \
    {}

// Ops::Weekday counts from 0 for Sunday, so ETDayOfWeekFn adds 1: a Saturday gives 6 + 1 = 7.
ET_TIMESTAMP_PART_FN(ETDayOfMonthFn, t.Day)
ET_TIMESTAMP_PART_FN(ETDayOfWeekFn, Ops::Weekday(t) + 1)
ET_TIMESTAMP_PART_FN(ETDayOfYearFn, Ops::DayOfYear(t))
ET_TIMESTAMP_PART_FN(ETHourFn, t.Hour)
ET_TIMESTAMP_PART_FN(ETMinuteFn, t.Minute)
ET_TIMESTAMP_PART_FN(ETMonthFn, t.Month)
ET_TIMESTAMP_PART_FN(ETQuarterFn, Ops::Quarter(t))
ET_TIMESTAMP_PART_FN(ETSecondFn, t.Second)
ET_TIMESTAMP_PART_FN(ETWeekFn, Ops::Week(t))
ET_TIMESTAMP_PART_FN(ETWeekIsoFn, Ops::WeekIso(t))
ET_TIMESTAMP_PART_FN(ETYearFn, t.Year)

#undef ET_TIMESTAMP_PART_FN

// ---- Names -------------------------------------------------------------------

ETDayNameFn::ETDayNameFn(const std::vector<SqlTypeMetadata*>& metadata, AutoPtr<ETValueList> arguments)
    : ETUnaryFnT<TDWTimestamp>(metadata, std::move(arguments))
{}

orvel_wstring ETDayNameFn::GetLogString() const
{
    return orvel_wstring(u"ETDayNameFn");
}

bool ETDayNameFn::RetrieveData(ETDataRequest& request)
{
    // When FetchArguments returns true no name is written and the result is false, nothing more to
    // read. A name read in pieces fetches its argument again for each piece, and the request's
    // offset picks up where the last one ended.
    return !FetchArguments(request) && WriteName(Ops::DayName(*m_value1), request);
}

ETMonthNameFn::ETMonthNameFn(const std::vector<SqlTypeMetadata*>& metadata, AutoPtr<ETValueList> arguments)
    : ETUnaryFnT<TDWTimestamp>(metadata, std::move(arguments))
{}

orvel_wstring ETMonthNameFn::GetLogString() const
{
    return orvel_wstring(u"ETMonthNameFn");
}

bool ETMonthNameFn::RetrieveData(ETDataRequest& request)
{
    return !FetchArguments(request) && WriteName(Ops::MonthName(*m_value1), request);
}

} // namespace SQLEngine
} // namespace Orvel
