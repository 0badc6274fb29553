#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

class TDWExactNumericType;

// The value records of the thirteen SQL interval types. Each is a run of
// unsigned 32-bit fields, most significant first, then the sign flag and
// three filler bytes (always zero: the bytes reach key buffers and
// temporary-table cells). The magnitude is in the fields, the sign only in
// IsNegative. Invariants kept by construction and parsing:
// - the leading field holds at most nine digits (999999999);
// - each lower field holds the remainder below the next field up (12 months,
//   24 hours, 60 minutes, 60 seconds);
// - a zero value is not negative.
//
// Fraction counts units of 10^-p second, p being the fractional precision
// (0..9) of the value's type; the record does not store p, so every
// operation that reads or writes Fraction takes it, and values are combined
// only under one p. Nor do the records store the leading precision (the
// digits the leading field may have in a type): only parsing checks it.
//
// Text constructors and Parse read the SQL interval literal body: an
// optional sign, then the fields with their separators (nothing trimmed).
// Every failure raises SupportException: the record's own key ("Invalid...IntervalValue")
// for a wrong separator count, a field that is not a number or a field out of
// range (parameter: the text without its sign), "LeadingPrecisionExceeded"
// (parameter: the leading precision) and "FractionalPrecisionExceeded"
// (parameter: the fractional precision). A failed Parse leaves the record
// unchanged.
//
// Arithmetic works on the magnitude as one count of the record's smallest
// whole unit (its total), with the sign apart, in 128-bit intermediates:
// - sums: a leading field above 999999999 raises the record's key with the
//   sum's text;
// - products: a leading field above 999999999 raises "IntervalArithOverflow"
//   with "*"; the sign is this value's, inverted for a negative multiplier,
//   even when the product is zero;
// - quotients: no range test for integer divisors (the quotient cannot grow);
//   double and exact divisors whose quotient's leading field would pass
//   999999999 (or a NaN divisor) raise "IntervalArithOverflow" with "/";
//   callers refuse zero divisors (a zero integer divisor raises the same);
// - double and exact quotients, and exact products, are taken once in units
//   of Fraction and truncated toward zero (1 s / 0.1 is 10 s exactly);
// - every overflow is "IntervalArithOverflow", whatever the other operand's
//   form, never the exact numeric's own range error.
// The records with Fraction take the fractional precision as an argument, so
// their operations are named methods (Add, Multiply, Divide) instead of
// operators. Operands are never changed, except by operator+=.

// YEAR TO MONTH: total in months.
struct TDWYearMonthInterval
{
    uint32_t Year;  // 0..999999999
    uint32_t Month; // 0..11
    bool IsNegative;
    uint8_t Filler[3];

    TDWYearMonthInterval() noexcept;
    // Raises "InvalidYearMonthIntervalValue" with the text form when a field is out of range.
    TDWYearMonthInterval(uint32_t year, uint32_t month, bool isNegative);
    // [sign]Y-M
    TDWYearMonthInterval(const orvel_wstring& text, int64_t leadingPrecision);
    void Parse(const char* text, size_t length, int64_t leadingPrecision);
    // [-]Y-MM
    std::string ToString() const;

    TDWYearMonthInterval operator+(const TDWYearMonthInterval& other) const;
    // In place, without range checks; a zero sum of opposite signs takes
    // other's sign. A leading field beyond 32 bits raises
    // "IntervalArithOverflow" with "+".
    TDWYearMonthInterval& operator+=(const TDWYearMonthInterval& other);
    TDWYearMonthInterval operator*(int64_t multiplier) const;
    TDWYearMonthInterval operator*(uint64_t multiplier) const;
    TDWYearMonthInterval operator*(double multiplier) const;
    TDWYearMonthInterval operator*(const TDWExactNumericType& multiplier) const;
    TDWYearMonthInterval operator/(double divisor) const;
    TDWYearMonthInterval operator/(const TDWExactNumericType& divisor) const;
    TDWYearMonthInterval operator/(int64_t divisor) const;
    TDWYearMonthInterval operator/(uint64_t divisor) const;
    bool operator<(const TDWYearMonthInterval& other) const noexcept;
    bool operator>(const TDWYearMonthInterval& other) const noexcept;
};

// DAY TO HOUR: total in hours.
struct TDWDayHourInterval
{
    uint32_t Day;  // 0..999999999
    uint32_t Hour; // 0..23
    bool IsNegative;
    uint8_t Filler[3];

    TDWDayHourInterval() noexcept;
    TDWDayHourInterval(uint32_t day, uint32_t hour, bool isNegative);
    // [sign]D H
    TDWDayHourInterval(const orvel_wstring& text, int64_t leadingPrecision);
    void Parse(const char* text, size_t length, int64_t leadingPrecision);
    // [-]D HH
    std::string ToString() const;

    TDWDayHourInterval operator+(const TDWDayHourInterval& other) const;
    TDWDayHourInterval& operator+=(const TDWDayHourInterval& other);
    TDWDayHourInterval operator*(int64_t multiplier) const;
    TDWDayHourInterval operator*(uint64_t multiplier) const;
    TDWDayHourInterval operator*(double multiplier) const;
    TDWDayHourInterval operator*(const TDWExactNumericType& multiplier) const;
    TDWDayHourInterval operator/(double divisor) const;
    TDWDayHourInterval operator/(const TDWExactNumericType& divisor) const;
    TDWDayHourInterval operator/(int64_t divisor) const;
    TDWDayHourInterval operator/(uint64_t divisor) const;
    bool operator<(const TDWDayHourInterval& other) const noexcept;
    bool operator>(const TDWDayHourInterval& other) const noexcept;
};

// DAY TO MINUTE: total in minutes.
struct TDWDayMinuteInterval
{
    uint32_t Day;    // 0..999999999
    uint32_t Hour;   // 0..23
    uint32_t Minute; // 0..59
    bool IsNegative;
    uint8_t Filler[3];

    TDWDayMinuteInterval() noexcept;
    TDWDayMinuteInterval(uint32_t day, uint32_t hour, uint32_t minute, bool isNegative);
    // [sign]D H:M
    TDWDayMinuteInterval(const orvel_wstring& text, int64_t leadingPrecision);
    void Parse(const char* text, size_t length, int64_t leadingPrecision);
    // [-]D HH:MM
    std::string ToString() const;

    TDWDayMinuteInterval operator+(const TDWDayMinuteInterval& other) const;
    TDWDayMinuteInterval& operator+=(const TDWDayMinuteInterval& other);
    TDWDayMinuteInterval operator*(int64_t multiplier) const;
    TDWDayMinuteInterval operator*(uint64_t multiplier) const;
    TDWDayMinuteInterval operator*(double multiplier) const;
    TDWDayMinuteInterval operator*(const TDWExactNumericType& multiplier) const;
    TDWDayMinuteInterval operator/(int64_t divisor) const;
    TDWDayMinuteInterval operator/(uint64_t divisor) const;
    TDWDayMinuteInterval operator/(double divisor) const;
    TDWDayMinuteInterval operator/(const TDWExactNumericType& divisor) const;
    bool operator<(const TDWDayMinuteInterval& other) const noexcept;
    bool operator>(const TDWDayMinuteInterval& other) const noexcept;
};

// DAY TO SECOND: total in seconds, plus Fraction.
struct TDWDaySecondInterval
{
    uint32_t Day;      // 0..999999999
    uint32_t Hour;     // 0..23
    uint32_t Minute;   // 0..59
    uint32_t Second;   // 0..59
    uint32_t Fraction; // units of 10^-p second; not range-checked
    bool IsNegative;
    uint8_t Filler[3];

    TDWDaySecondInterval() noexcept;
    TDWDaySecondInterval(uint32_t day, uint32_t hour, uint32_t minute, uint32_t second, uint32_t fraction,
                         bool isNegative);
    // [sign]D H:M:S[.F]; F is scaled to fractionalPrecision digits.
    TDWDaySecondInterval(const orvel_wstring& text, int64_t leadingPrecision, int16_t fractionalPrecision);
    void Parse(const char* text, size_t length, int64_t leadingPrecision, int16_t fractionalPrecision);
    // [-]D HH:MM:SS[.F], F written with exactly fractionalPrecision digits
    // when Fraction is not 0.
    std::string ToString(uint16_t fractionalPrecision) const;
    // The same with as many fraction digits as Fraction has.
    std::string ToString() const;

    TDWDaySecondInterval Add(const TDWDaySecondInterval& other, int16_t fractionalPrecision) const;
    TDWDaySecondInterval Multiply(int64_t multiplier, int16_t fractionalPrecision) const;
    TDWDaySecondInterval Multiply(uint64_t multiplier, int16_t fractionalPrecision) const;
    TDWDaySecondInterval Multiply(double multiplier, int16_t fractionalPrecision) const;
    TDWDaySecondInterval Multiply(const TDWExactNumericType& multiplier, int16_t fractionalPrecision) const;
    TDWDaySecondInterval Divide(int64_t divisor, int16_t fractionalPrecision) const;
    TDWDaySecondInterval Divide(uint64_t divisor, int16_t fractionalPrecision) const;
    TDWDaySecondInterval Divide(double divisor, int16_t fractionalPrecision) const;
    TDWDaySecondInterval Divide(const TDWExactNumericType& divisor, int16_t fractionalPrecision) const;
    bool operator<(const TDWDaySecondInterval& other) const noexcept;
    bool operator>(const TDWDaySecondInterval& other) const noexcept;
};

// HOUR TO MINUTE: total in minutes.
struct TDWHourMinuteInterval
{
    uint32_t Hour;   // 0..999999999
    uint32_t Minute; // 0..59
    bool IsNegative;
    uint8_t Filler[3];

    TDWHourMinuteInterval() noexcept;
    TDWHourMinuteInterval(uint32_t hour, uint32_t minute, bool isNegative);
    // [sign]H:M
    TDWHourMinuteInterval(const orvel_wstring& text, int64_t leadingPrecision);
    void Parse(const char* text, size_t length, int64_t leadingPrecision);
    // [-]H:MM
    std::string ToString() const;

    TDWHourMinuteInterval& operator+=(const TDWHourMinuteInterval& other);
    TDWHourMinuteInterval operator+(const TDWHourMinuteInterval& other) const;
    TDWHourMinuteInterval operator*(int64_t multiplier) const;
    TDWHourMinuteInterval operator*(uint64_t multiplier) const;
    TDWHourMinuteInterval operator*(double multiplier) const;
    TDWHourMinuteInterval operator*(const TDWExactNumericType& multiplier) const;
    TDWHourMinuteInterval operator/(double divisor) const;
    TDWHourMinuteInterval operator/(const TDWExactNumericType& divisor) const;
    TDWHourMinuteInterval operator/(int64_t divisor) const;
    TDWHourMinuteInterval operator/(uint64_t divisor) const;
    bool operator<(const TDWHourMinuteInterval& other) const noexcept;
    bool operator>(const TDWHourMinuteInterval& other) const noexcept;
};

// HOUR TO SECOND: total in seconds, plus Fraction.
struct TDWHourSecondInterval
{
    uint32_t Hour;     // 0..999999999
    uint32_t Minute;   // 0..59
    uint32_t Second;   // 0..59
    uint32_t Fraction; // units of 10^-p second; not range-checked
    bool IsNegative;
    uint8_t Filler[3];

    TDWHourSecondInterval() noexcept;
    TDWHourSecondInterval(uint32_t hour, uint32_t minute, uint32_t second, uint32_t fraction,
                          bool isNegative);
    // [sign]H:M:S[.F]
    TDWHourSecondInterval(const orvel_wstring& text, int64_t leadingPrecision, int16_t fractionalPrecision);
    void Parse(const char* text, size_t length, int64_t leadingPrecision, int16_t fractionalPrecision);
    // [-]H:MM:SS[.F]
    std::string ToString(uint16_t fractionalPrecision) const;
    std::string ToString() const;

    TDWHourSecondInterval Add(const TDWHourSecondInterval& other, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Multiply(int32_t multiplier, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Multiply(uint32_t multiplier, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Multiply(int64_t multiplier, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Multiply(uint64_t multiplier, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Multiply(double multiplier, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Multiply(const TDWExactNumericType& multiplier, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Divide(int64_t divisor, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Divide(uint64_t divisor, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Divide(double divisor, int16_t fractionalPrecision) const;
    TDWHourSecondInterval Divide(const TDWExactNumericType& divisor, int16_t fractionalPrecision) const;
    bool operator<(const TDWHourSecondInterval& other) const noexcept;
    bool operator>(const TDWHourSecondInterval& other) const noexcept;
};

// MINUTE TO SECOND: total in seconds, plus Fraction.
struct TDWMinuteSecondInterval
{
    uint32_t Minute;   // 0..999999999
    uint32_t Second;   // 0..59
    uint32_t Fraction; // units of 10^-p second; not range-checked
    bool IsNegative;
    uint8_t Filler[3];

    TDWMinuteSecondInterval() noexcept;
    TDWMinuteSecondInterval(uint32_t minute, uint32_t second, uint32_t fraction, bool isNegative);
    // [sign]M:S[.F]
    TDWMinuteSecondInterval(const orvel_wstring& text, int64_t leadingPrecision, int16_t fractionalPrecision);
    void Parse(const char* text, size_t length, int64_t leadingPrecision, int16_t fractionalPrecision);
    // [-]M:SS[.F]
    std::string ToString(uint16_t fractionalPrecision) const;
    std::string ToString() const;

    TDWMinuteSecondInterval Add(const TDWMinuteSecondInterval& other, int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Multiply(int32_t multiplier, int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Multiply(uint32_t multiplier, int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Multiply(int64_t multiplier, int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Multiply(uint64_t multiplier, int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Multiply(double multiplier, int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Multiply(const TDWExactNumericType& multiplier,
                                     int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Divide(int64_t divisor, int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Divide(uint64_t divisor, int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Divide(double divisor, int16_t fractionalPrecision) const;
    TDWMinuteSecondInterval Divide(const TDWExactNumericType& divisor, int16_t fractionalPrecision) const;
    bool operator<(const TDWMinuteSecondInterval& other) const noexcept;
    bool operator>(const TDWMinuteSecondInterval& other) const noexcept;
};

// SECOND: total in seconds, plus Fraction.
struct TDWSecondInterval
{
    uint32_t Second;   // 0..999999999
    uint32_t Fraction; // units of 10^-p second; not range-checked
    bool IsNegative;
    uint8_t Filler[3];

    TDWSecondInterval() noexcept;
    TDWSecondInterval(uint32_t second, uint32_t fraction, bool isNegative);
    // [sign]S[.F]
    TDWSecondInterval(const orvel_wstring& text, int64_t leadingPrecision, int16_t fractionalPrecision);
    void Parse(const char* text, size_t length, int64_t leadingPrecision, int16_t fractionalPrecision);
    // [-]S[.F]
    std::string ToString(uint16_t fractionalPrecision) const;
    std::string ToString() const;

    TDWSecondInterval Add(const TDWSecondInterval& other, int16_t fractionalPrecision) const;
    TDWSecondInterval Multiply(int32_t multiplier, int16_t fractionalPrecision) const;
    TDWSecondInterval Multiply(uint32_t multiplier, int16_t fractionalPrecision) const;
    TDWSecondInterval Multiply(int64_t multiplier, int16_t fractionalPrecision) const;
    TDWSecondInterval Multiply(uint64_t multiplier, int16_t fractionalPrecision) const;
    TDWSecondInterval Multiply(double multiplier, int16_t fractionalPrecision) const;
    TDWSecondInterval Multiply(const TDWExactNumericType& multiplier, int16_t fractionalPrecision) const;
    TDWSecondInterval Divide(double divisor, int16_t fractionalPrecision) const;
    TDWSecondInterval Divide(int64_t divisor, int16_t fractionalPrecision) const;
    TDWSecondInterval Divide(uint64_t divisor, int16_t fractionalPrecision) const;
    TDWSecondInterval Divide(const TDWExactNumericType& divisor, int16_t fractionalPrecision) const;
    bool operator<(const TDWSecondInterval& other) const noexcept;
    bool operator>(const TDWSecondInterval& other) const noexcept;
};

// YEAR, MONTH, DAY, HOUR or MINUTE: the unit is known only from the SQL type
// that goes with the value.
struct TDWSingleFieldInterval
{
    uint32_t Value; // 0..999999999
    bool IsNegative;
    uint8_t Filler[3];

    TDWSingleFieldInterval() noexcept;
    TDWSingleFieldInterval(uint32_t value, bool isNegative);
    // [sign]V
    TDWSingleFieldInterval(const orvel_wstring& text, int64_t leadingPrecision);
    void Parse(const char* text, size_t length, int64_t leadingPrecision);
    // [-]V
    std::string ToString() const;

    // Like the other records' sums: a leading field above 999999999 raises
    // "InvalidSingleFieldIntervalValue".
    TDWSingleFieldInterval operator+(const TDWSingleFieldInterval& other) const;
    TDWSingleFieldInterval operator*(int64_t multiplier) const;
    TDWSingleFieldInterval operator*(uint64_t multiplier) const;
    // The sign is inverted only when the product is below zero.
    TDWSingleFieldInterval operator*(double multiplier) const;
    TDWSingleFieldInterval operator*(const TDWExactNumericType& multiplier) const;
    TDWSingleFieldInterval operator/(const TDWExactNumericType& divisor) const;
    TDWSingleFieldInterval operator/(int64_t divisor) const;
    TDWSingleFieldInterval operator/(uint64_t divisor) const;
    TDWSingleFieldInterval operator/(double divisor) const;
};

static_assert(sizeof(TDWYearMonthInterval) == 12, "interval record size");
static_assert(sizeof(TDWDayHourInterval) == 12, "interval record size");
static_assert(sizeof(TDWDayMinuteInterval) == 16, "interval record size");
static_assert(sizeof(TDWDaySecondInterval) == 24, "interval record size");
static_assert(sizeof(TDWHourMinuteInterval) == 12, "interval record size");
static_assert(sizeof(TDWHourSecondInterval) == 20, "interval record size");
static_assert(sizeof(TDWMinuteSecondInterval) == 16, "interval record size");
static_assert(sizeof(TDWSecondInterval) == 12, "interval record size");
static_assert(sizeof(TDWSingleFieldInterval) == 8, "interval record size");

} // namespace Support
} // namespace Orvel
