#include "SQLEngine/Executor/ETree/Value/ETExactFloating.h"

#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETExactFloating.cpp";

// The integer as F, or NaN when F does not hold it exactly (long double
// holds every 64-bit integer and every F).
template <typename F, typename I> F ExactOrNaN(I integer)
{
    const F floating = static_cast<F>(integer);
    return (static_cast<long double>(floating) == static_cast<long double>(integer))
               ? floating
               : std::numeric_limits<F>::quiet_NaN();
}

bool IsFloating(const Support::SqlData& holder)
{
    const int16_t type = holder.GetMetadata()->GetSqlType();
    return (7 == type) || (6 == type) || (8 == type); // REAL, FLOAT, DOUBLE
}

template <typename F> void Deliver(F value, Support::SqlData& target)
{
    std::memcpy(target.GetBuffer(), &value, sizeof(value));
    target.SetLength(sizeof(value));
}

// A decimal as F the way it compares with F (see ETEquals): a whole number
// only where F holds it exactly, else NaN; one with a fraction as F's
// nearest value.
template <typename F> F AsFloating(const Support::TDWExactNumericType& value)
{
    const F nearest = std::is_same<F, float>::value ? static_cast<F>(value.GetSingle(nullptr))
                                                    : static_cast<F>(value.GetDouble(nullptr));
    if (value.HasFraction() || (2 == Support::TDWExactNumericType::CompareExactly(value, nearest)))
    {
        return nearest;
    }
    return std::numeric_limits<F>::quiet_NaN();
}

} // namespace

bool IsDeliveredExactFloating(const Support::SqlTypeMetadata& type)
{
    const int16_t sqlType = type.GetSqlType();
    return (-5 == sqlType) || (2 == sqlType) || (3 == sqlType); // BIGINT, NUMERIC, DECIMAL
}

bool DeliverExactFloating(const Support::SqlData& integer, Support::SqlData& target)
{
    if (!IsFloating(target))
    {
        return false;
    }
    const bool isReal = (7 == target.GetMetadata()->GetSqlType());
    target.SetNull(integer.IsNull());
    if (integer.IsNull())
    {
        return true;
    }
    if (-5 != integer.GetMetadata()->GetSqlType()) // NUMERIC, DECIMAL
    {
        Support::TDWExactNumericType value;
        std::memcpy(&value, integer.GetBuffer(), sizeof(value));
        isReal ? Deliver(AsFloating<float>(value), target) : Deliver(AsFloating<double>(value), target);
        return true;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, integer.GetBuffer(), sizeof(bits));
    if (integer.GetMetadata()->m_isUnsigned)
    {
        isReal ? Deliver(ExactOrNaN<float>(bits), target) : Deliver(ExactOrNaN<double>(bits), target);
    }
    else
    {
        const int64_t number = static_cast<int64_t>(bits);
        isReal ? Deliver(ExactOrNaN<float>(number), target) : Deliver(ExactOrNaN<double>(number), target);
    }
    return true;
}

ETExactFloating::ETExactFloating(Support::SqlTypeMetadata* integerType, Support::SharedPtr<ETValueExpr> operand)
    : m_request(integerType, true), m_operand(std::move(operand))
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
    m_request.GetData()->SetNull(false);
    m_operand->RetrieveData(m_request);
    DeliverExactFloating(*m_request.GetData(), *request.GetData());
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
