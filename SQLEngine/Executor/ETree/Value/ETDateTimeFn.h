#pragma once

#include <vector>

#include "SQLEngine/Executor/ETree/Value/ETDateTimeFnOperations.h"
#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

// The date and time scalar functions. The current-time functions read the
// clock once per Open, so every row of one opening sees the same instant;
// the others take their date or time as a TIMESTAMP (the builder converts
// DATE, TIME and character arguments) and keep nothing between rows.

// The functions without arguments over the clock: Open takes the reading
// that every row until the next Open answers from.
class ETClockFn : public ETNullaryFn
{
public:
    void Open() override;

protected:
    ETClockFn() = default;

    ETClockReading m_reading = {};
};

// CURDATE and CURRENT_DATE: DATE.
class ETCurDateFn final : public ETClockFn
{
public:
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// CURTIME and CURRENT_TIME: TIME, fraction 0.
class ETCurTimeFn final : public ETClockFn
{
public:
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// CURRENT_TIMESTAMP and NOW: TIMESTAMP, fraction 0.
class ETCurTimestampFn final : public ETClockFn
{
public:
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

class ETNowFn final : public ETClockFn
{
public:
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// CURRENT_TIME(p) and CURRENT_TIMESTAMP(p): the fraction (whole
// milliseconds) cut to p digits, p clamped to [0, 9]; a NULL p gives NULL.
class ETCurrentTime1Fn final : public ETUnaryFnT<int>
{
public:
    ETCurrentTime1Fn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                     Support::AutoPtr<ETValueList> arguments);

    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    bool RetrieveData(ETDataRequest& request) override;

private:
    ETClockReading m_reading = {};
};

class ETCurTimestamp1Fn final : public ETUnaryFnT<int>
{
public:
    ETCurTimestamp1Fn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                      Support::AutoPtr<ETValueList> arguments);

    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    bool RetrieveData(ETDataRequest& request) override;

private:
    ETClockReading m_reading = {};
};

// The INTEGER parts of a timestamp: one evaluation, the part computed by the
// function each class names.
class ETTimestampPartFn : public ETUnaryFnT<Support::TDWTimestamp>
{
public:
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;

protected:
    using Part = int32_t (*)(const Support::TDWTimestamp&);

    ETTimestampPartFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                      Support::AutoPtr<ETValueList> arguments, Part part, const char16_t* logName);

private:
    Part m_part;
    const char16_t* m_logName;
};

#define ET_TIMESTAMP_PART_FN(Class)                                                                          \
    class Class final : public ETTimestampPartFn                                                             \
    {                                                                                                        \
    public:                                                                                                  \
        Class(const std::vector<Support::SqlTypeMetadata*>& metadata,                                        \
              Support::AutoPtr<ETValueList> arguments);                                                      \
    };

// DAYOFMONTH, DAYOFWEEK (1 Sunday .. 7 Saturday), DAYOFYEAR, HOUR, MINUTE,
// MONTH, QUARTER, SECOND, WEEK (Sunday weeks, week 1 holding January 1),
// WEEK_ISO and YEAR (negative before the common era).
ET_TIMESTAMP_PART_FN(ETDayOfMonthFn)
ET_TIMESTAMP_PART_FN(ETDayOfWeekFn)
ET_TIMESTAMP_PART_FN(ETDayOfYearFn)
ET_TIMESTAMP_PART_FN(ETHourFn)
ET_TIMESTAMP_PART_FN(ETMinuteFn)
ET_TIMESTAMP_PART_FN(ETMonthFn)
ET_TIMESTAMP_PART_FN(ETQuarterFn)
ET_TIMESTAMP_PART_FN(ETSecondFn)
ET_TIMESTAMP_PART_FN(ETWeekFn)
ET_TIMESTAMP_PART_FN(ETWeekIsoFn)
ET_TIMESTAMP_PART_FN(ETYearFn)

#undef ET_TIMESTAMP_PART_FN

// DAYNAME and MONTHNAME: the English name, written into the result's
// encoding.
class ETDayNameFn final : public ETUnaryFnT<Support::TDWTimestamp>
{
public:
    ETDayNameFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                Support::AutoPtr<ETValueList> arguments);

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

class ETMonthNameFn final : public ETUnaryFnT<Support::TDWTimestamp>
{
public:
    ETMonthNameFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                  Support::AutoPtr<ETValueList> arguments);

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

} // namespace SQLEngine
} // namespace Orvel
