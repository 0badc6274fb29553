/*
 * Defines the arithmetic of nine interval record types by expanding one set of macros for each
 * record. Every sum, product and quotient ends in Normalized, which removes the sign of a zero,
 * and subtraction is addition of the negated right operand. Finite float and double operands are
 * first turned into an exact decimal and sent to the exact-numeric overload, so only NaN and
 * infinities reach a record's floating operation. The fractional precision comes from the context
 * and is used only by the records that carry a fraction.
 */
#include "SQLEngine/Executor/ETree/Value/ETIntervalArithmetic.h"

#include <charconv>
#include <cmath>

#include "Support/TypedDataWrapper/IntervalRecordSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmetic {

using namespace Orvel::Support;

namespace {

// The shortest decimal that reads back as value, exactly; false for NaN and
// infinities.
template <typename F> bool ToShortestDecimal(F value, TDWExactNumericType& exact)
{
    // NaN and infinities have no decimal digits to parse; exact is left untouched, and the caller
    // takes the floating form instead.
    if (!std::isfinite(value))
    {
        return false;
    }
    // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308,
    // so the buffer cannot run out and the error code needs no test.
    char text[64];
    // F must stay the operand's own type. The float 0.1f prints as 0.1, but widened to double
    // first it would print as 0.10000000149011612 and change the product.
    const std::to_chars_result written = std::to_chars(text, text + sizeof(text), value);
    // The exact-numeric parser takes "e-5" and "e5", not "e+5".
    size_t length = 0;
    // Removes the plus sign in place: 1e+20 becomes 1e20. The write position never passes the read
    // position, so no character is overwritten before it is read.
    for (const char* c = text; c != written.ptr; ++c)
    {
        // The test for length 0 comes before the look at the previous character, which would
        // otherwise lie in front of the buffer.
        if (('+' != *c) || (0 == length) || ('e' != text[length - 1]))
        {
            text[length++] = *c;
        }
    }
    // The text has no terminating zero, so the parser depends on the length, which is counted
    // after the plus sign is dropped.
    exact.Parse(text, length, true);
    return true;
}

template <typename I> I Normalized(I value) noexcept
{
    // Load and ShapeOf bring each record type to one common form, so a single zero test serves all
    // of them.
    if (IntervalRecordSupport::IsZero(IntervalRecordSupport::Load(value),
                                      IntervalRecordSupport::ShapeOf<I>()))
    {
        // Without this, a zero product of a negative interval could keep IsNegative set, and two
        // equal zeros would differ in their records.
        value.IsNegative = false;
    }
    return value;
}

// Takes the record by value, so the caller's operand keeps its sign. A zero becomes negative for a
// moment and Normalized sets it back, so negating zero gives plain zero.
template <typename I> I Negated(I value) noexcept
{
    value.IsNegative = !value.IsNegative;
    return Normalized(value);
}

} // namespace

// The record's result EXPR, at the left operand's fractional precision p,
// without the sign of a zero.
#define ORVEL_INTERVAL_RESULT(EXPR)                                                                          \
    {                                                                                                        \
        const int16_t p = context.m_fractionalPrecision;                                                     \
        (void)p;                                                                                             \
        return Normalized(EXPR);                                                                             \
    }

// NAME by a double or a float: a finite one through its shortest decimal,
// the others by the record's floating form EXPR of left and right.
#define ORVEL_APPROXIMATE_FORMS(I, NAME, EXPR)                                                               \
    I NAME(const I& left, double approximate, const ETArithmeticContext& context)                            \
    {                                                                                                        \
        TDWExactNumericType exact;                                                                           \
        if (ToShortestDecimal(approximate, exact))                                                           \
        {                                                                                                    \
            return NAME(left, exact, context);                                                               \
        }                                                                                                    \
        const double right = approximate;                                                                    \
        ORVEL_INTERVAL_RESULT(EXPR)                                                                          \
    }                                                                                                        \
    I NAME(const I& left, float approximate, const ETArithmeticContext& context)                             \
    {                                                                                                        \
        TDWExactNumericType exact;                                                                           \
        if (ToShortestDecimal(approximate, exact))                                                           \
        {                                                                                                    \
            return NAME(left, exact, context);                                                               \
        }                                                                                                    \
        return NAME(left, static_cast<double>(approximate), context);                                        \
    }

// SUM, MUL and DIV are the record's own sum, product and quotient of left by
// right at precision p: operators for the records without a fraction, named
// methods for those with one.
#define ORVEL_DEFINE_INTERVAL_ARITHMETIC(I, SUM, MUL, DIV)                                                   \
    I Add(const I& left, const I& right, const ETArithmeticContext& context) ORVEL_INTERVAL_RESULT(SUM) I    \
    Subtract(const I& left, const I& subtrahend, const ETArithmeticContext& context)                         \
    {                                                                                                        \
        return Add(left, Negated(subtrahend), context);                                                      \
    }                                                                                                        \
    I Negate(const I& value)                                                                                 \
    {                                                                                                        \
        return Negated(value);                                                                               \
    }                                                                                                        \
    uint32_t GetLeadingField(const I& value) noexcept                                                        \
    {                                                                                                        \
        return static_cast<uint32_t>(IntervalRecordSupport::Load(value).m_whole[0]);                         \
    }                                                                                                        \
    I MultiplyInterval(const I& left, const TDWExactNumericType& right, const ETArithmeticContext& context)  \
        ORVEL_INTERVAL_RESULT(MUL) I                                                                         \
        MultiplyInterval(const I& left, int64_t right, const ETArithmeticContext& context)                   \
            ORVEL_INTERVAL_RESULT(MUL) I                                                                     \
            MultiplyInterval(const I& left, uint64_t right, const ETArithmeticContext& context)              \
                ORVEL_INTERVAL_RESULT(MUL) ORVEL_APPROXIMATE_FORMS(I, MultiplyInterval, MUL) I               \
                DivideInterval(const I& left, const TDWExactNumericType& right,                              \
                               const ETArithmeticContext& context) ORVEL_INTERVAL_RESULT(DIV) I              \
                DivideInterval(const I& left, int64_t right, const ETArithmeticContext& context)             \
                    ORVEL_INTERVAL_RESULT(DIV) I                                                             \
                    DivideInterval(const I& left, uint64_t right, const ETArithmeticContext& context)        \
                        ORVEL_INTERVAL_RESULT(DIV) ORVEL_APPROXIMATE_FORMS(I, DivideInterval, DIV)

// The expressions are pasted into the function bodies and refer to the names left and right there,
// so those parameters, and the local right in the floating forms, must keep their names. The same
// text is compiled with right as an int64_t, a uint64_t, an exact numeric and a double, so the
// record needs a matching operator for each. The operators take no precision, which is why the
// result macro marks p as used.
#define ORVEL_INTERVAL_WITHOUT_FRACTION(I)                                                                   \
    ORVEL_DEFINE_INTERVAL_ARITHMETIC(I, left + right, left * right, left / right)
// Here p reaches the record's methods, because Fraction means nothing without its unit: 250 is a
// quarter of a second at p = 3 but 250 microseconds at p = 6. Subtract hands on the same context,
// so 5 s minus -3 s becomes Add of 5 s and 3 s at the left operand's precision.
#define ORVEL_INTERVAL_WITH_FRACTION(I)                                                                      \
    ORVEL_DEFINE_INTERVAL_ARITHMETIC(I, left.Add(right, p), left.Multiply(right, p), left.Divide(right, p))

// Each line defines fourteen functions, matching the declarations that the header makes for the
// same record. A record with a Fraction belongs in the second group, since the first would drop
// the precision. None of the DivideInterval functions tests for a zero divisor; the Divide
// template in the header raises that error before it calls them. A float that is not finite is
// widened and passed to the double overload, whose own conversion fails again and leads to the
// record's floating form.
ORVEL_INTERVAL_WITHOUT_FRACTION(TDWSingleFieldInterval)
ORVEL_INTERVAL_WITHOUT_FRACTION(TDWYearMonthInterval)
ORVEL_INTERVAL_WITHOUT_FRACTION(TDWDayHourInterval)
ORVEL_INTERVAL_WITHOUT_FRACTION(TDWDayMinuteInterval)
ORVEL_INTERVAL_WITHOUT_FRACTION(TDWHourMinuteInterval)
ORVEL_INTERVAL_WITH_FRACTION(TDWDaySecondInterval)
ORVEL_INTERVAL_WITH_FRACTION(TDWHourSecondInterval)
ORVEL_INTERVAL_WITH_FRACTION(TDWMinuteSecondInterval)
ORVEL_INTERVAL_WITH_FRACTION(TDWSecondInterval)

} // namespace ETArithmetic
} // namespace SQLEngine
} // namespace Orvel
