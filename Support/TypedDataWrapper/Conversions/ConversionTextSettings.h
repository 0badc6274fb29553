#pragma once

#include <atomic>

namespace Orvel {
namespace Support {

// The five process-wide switches that shape the text forms of converted
// values. The ODBC driver object sets them once from data-store driver
// properties 17, 21, 25, 26 and 27; converters only read them. Atomics,
// because converters on other threads read what initialisation wrote.
class ConversionTextSettings
{
public:
    // Property 21: pad an interval's leading field with zeros to its leading precision.
    static bool IntervalLeadingFieldPadding() { return s_intervalLeadingFieldPadding.load(std::memory_order_relaxed); }
    static void SetIntervalLeadingFieldPadding(bool on) { s_intervalLeadingFieldPadding.store(on); }

    // Property 25: timestamp text keeps a zero fraction.
    static bool ShowTimestampFraction() { return s_showTimestampFraction.load(std::memory_order_relaxed); }
    static void SetShowTimestampFraction(bool on) { s_showTimestampFraction.store(on); }

    // Property 26: time text keeps a zero fraction.
    static bool ShowTimeFraction() { return s_showTimeFraction.load(std::memory_order_relaxed); }
    static void SetShowTimeFraction(bool on) { s_showTimeFraction.store(on); }

    // Property 17: exact numbers below 1 are written with a leading "0".
    static bool ExactNumericLeadingZero() { return s_exactNumericLeadingZero.load(std::memory_order_relaxed); }
    static void SetExactNumericLeadingZero(bool on) { s_exactNumericLeadingZero.store(on); }

    // Property 27: an exact zero is written with its digit "0" before any
    // point, keeping its scale ("0", "0.000").
    static bool ExactNumericLoneZero() { return s_exactNumericLoneZero.load(std::memory_order_relaxed); }
    static void SetExactNumericLoneZero(bool on) { s_exactNumericLoneZero.store(on); }

    // Back to the defaults: all off but the lone zero.
    static void ResetToDefaults()
    {
        SetIntervalLeadingFieldPadding(false);
        SetShowTimestampFraction(false);
        SetShowTimeFraction(false);
        SetExactNumericLeadingZero(false);
        SetExactNumericLoneZero(true);
    }

private:
    static inline std::atomic<bool> s_intervalLeadingFieldPadding{false};
    static inline std::atomic<bool> s_showTimestampFraction{false};
    static inline std::atomic<bool> s_showTimeFraction{false};
    static inline std::atomic<bool> s_exactNumericLeadingZero{false};
    static inline std::atomic<bool> s_exactNumericLoneZero{true};
};

} // namespace Support
} // namespace Orvel
