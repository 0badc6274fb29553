/*
 * Converts exact numbers to floating point without losing on which side of the nearest floating
 * value they lie. The node reads its operand into a holder of the exact type, finds the nearest
 * value and the number's order against it, and lets the rounding mode choose that value, a
 * neighbour or NaN. When the requested target is not floating, the operand answers the request
 * directly.
 */
#include "SQLEngine/Executor/ETree/Value/ETExactFloating.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETExactFloating.cpp";

bool IsFloating(const Support::SqlData& holder)
{
    const int16_t type = holder.GetMetadata()->GetSqlType();
    return (7 == type) || (6 == type) || (8 == type); // REAL, FLOAT, DOUBLE
}

// The target's buffer must be as wide as F: 4 bytes for REAL, 8 for FLOAT and DOUBLE.
template <typename F> void Deliver(F value, Support::SqlData& target)
{
    std::memcpy(target.GetBuffer(), &value, sizeof(value));
    target.SetLength(sizeof(value));
}

// The F a number is delivered as, from F's value nearest to it and the
// order of the number against that value (-1 below it, 0 equal, 1 above).
template <typename F> F Rounded(F nearest, int32_t order, ETFloatingRounding rounding)
{
    const F up = std::nextafter(nearest, std::numeric_limits<F>::infinity());
    const F down = std::nextafter(nearest, -std::numeric_limits<F>::infinity());
    // BIGINT 16777217 as float has the nearest value 16777216 and order 1. Both upward modes give
    // 16777218, both downward modes 16777216. For 16777216 itself the order is 0, so only the two
    // strict modes leave it for a neighbour.
    switch (rounding)
    {
    case ET_FR_ABOVE:
        return (order < 0) ? nearest : up;
    case ET_FR_AT_OR_ABOVE:
        return (order <= 0) ? nearest : up;
    case ET_FR_BELOW:
        return (order > 0) ? nearest : down;
    case ET_FR_AT_OR_BELOW:
        return (order >= 0) ? nearest : down;
    default:
        // A number F cannot hold becomes NaN, which compares equal to nothing, so an equality test
        // on it fails as it would on the exact number.
        return (0 == order) ? nearest : std::numeric_limits<F>::quiet_NaN();
    }
}

// An integer as F (long double holds every 64-bit integer and every F).
template <typename F, typename I> F IntegerAs(I integer, ETFloatingRounding rounding)
{
    const F nearest = static_cast<F>(integer);
    // Both sides are widened before comparing; comparing in F would round the integer again and
    // always report equality.
    const long double exact = static_cast<long double>(integer);
    const long double held = static_cast<long double>(nearest);
    return Rounded(nearest, (exact < held) ? -1 : ((exact == held) ? 0 : 1), rounding);
}

// A decimal as F the way it compares with F (see ETEquals): a whole number
// by its exact order against F's nearest value, one with a fraction as that
// value itself.
template <typename F> F DecimalAs(const Support::TDWExactNumericType& value, ETFloatingRounding rounding)
{
    const F nearest = std::is_same<F, float>::value ? static_cast<F>(value.GetSingle(nullptr))
                                                    : static_cast<F>(value.GetDouble(nullptr));
    if (value.HasFraction())
    {
        // Order 0 makes a fraction count as exactly held: 0.1 in the default mode gives the double
        // nearest to it and not NaN.
        return Rounded(nearest, 0, rounding);
    }
    // The comparison yields 1, 2 or 3 for below, equal or above, so subtracting 2 gives the order
    // expected here.
    return Rounded(nearest, Support::TDWExactNumericType::CompareExactly(value, nearest) - 2, rounding);
}

template <typename F>
void DeliverAs(const Support::SqlData& number, ETFloatingRounding rounding, Support::SqlData& target)
{
    // Any type other than BIGINT is read as an exact numeric record, so callers must pass only the
    // types accepted by IsDeliveredExactFloating.
    if (-5 != number.GetMetadata()->GetSqlType()) // NUMERIC, DECIMAL
    {
        Support::TDWExactNumericType value;
        std::memcpy(&value, number.GetBuffer(), sizeof(value));
        Deliver(DecimalAs<F>(value, rounding), target);
        return;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, number.GetBuffer(), sizeof(bits));
    // The same 64 bits mean different numbers by signedness: all ones is -1 when signed and
    // 18446744073709551615 when unsigned.
    Deliver(number.GetMetadata()->m_isUnsigned ? IntegerAs<F>(bits, rounding)
                                               : IntegerAs<F>(static_cast<int64_t>(bits), rounding),
            target);
}

} // namespace

bool IsDeliveredExactFloating(const Support::SqlTypeMetadata& type)
{
    const int16_t sqlType = type.GetSqlType();
    return (-5 == sqlType) || (2 == sqlType) || (3 == sqlType); // BIGINT, NUMERIC, DECIMAL
}

// Returns false with the target untouched when it is not floating; true means the target was
// written, possibly as NULL.
bool DeliverExactFloating(const Support::SqlData& number, Support::SqlData& target, ETFloatingRounding rounding)
{
    if (!IsFloating(target))
    {
        return false;
    }
    target.SetNull(number.IsNull());
    if (number.IsNull())
    {
        return true;
    }
    if (7 == target.GetMetadata()->GetSqlType()) // REAL
    {
        DeliverAs<float>(number, rounding, target);
    }
    else
    {
        DeliverAs<double>(number, rounding, target);
    }
    return true;
}

ETExactFloating::ETExactFloating(Support::SqlTypeMetadata* integerType, Support::SharedPtr<ETValueExpr> operand,
                                 ETFloatingRounding rounding)
    : m_request(integerType, true), m_operand(std::move(operand)), m_rounding(rounding)
{}

ETNode* ETExactFloating::GetChild(uint64_t index)
{
    if (0 != index)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_operand.Get();
}

Support::orvel_wstring ETExactFloating::GetLogString() const
{
    return Support::orvel_wstring(u"ETExactFloating");
}

bool ETExactFloating::RetrieveData(ETDataRequest& request)
{
    if (!IsFloating(*request.GetData()))
    {
        return m_operand->RetrieveData(request);
    }
    // The holder is reused for every call, so a NULL left by the previous row is cleared before
    // the operand writes.
    m_request.GetData()->SetNull(false);
    m_operand->RetrieveData(m_request);
    DeliverExactFloating(*m_request.GetData(), *request.GetData(), m_rounding);
    // A floating value is always delivered whole, so there is never more data to report.
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
