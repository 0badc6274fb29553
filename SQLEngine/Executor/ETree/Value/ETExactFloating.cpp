#include "SQLEngine/Executor/ETree/Value/ETExactFloating.h"

#include <cstring>
#include <limits>
#include <utility>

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

template <typename F> void Deliver(F value, Support::SqlData& target)
{
    std::memcpy(target.GetBuffer(), &value, sizeof(value));
    target.SetLength(sizeof(value));
}

template <typename I> void DeliverAs(I integer, Support::SqlData& target)
{
    if (7 == target.GetMetadata()->GetSqlType()) // REAL
    {
        Deliver(ExactOrNaN<float>(integer), target);
    }
    else
    {
        Deliver(ExactOrNaN<double>(integer), target);
    }
}

} // namespace

ETExactFloating::ETExactFloating(Support::SqlTypeMetadata* integerType, Support::SharedPtr<ETValueExpr> operand)
    : m_request(integerType, true), m_isUnsigned(integerType->m_isUnsigned), m_operand(std::move(operand))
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
    const int16_t targetType = request.GetData()->GetMetadata()->GetSqlType();
    if ((7 != targetType) && (6 != targetType) && (8 != targetType)) // REAL, FLOAT, DOUBLE
    {
        return m_operand->RetrieveData(request);
    }
    Support::SqlData& source = *m_request.GetData();
    source.SetNull(false);
    m_operand->RetrieveData(m_request);
    Support::SqlData& target = *request.GetData();
    target.SetNull(source.IsNull());
    if (source.IsNull())
    {
        return false;
    }
    if (m_isUnsigned)
    {
        uint64_t integer = 0;
        std::memcpy(&integer, source.GetBuffer(), sizeof(integer));
        DeliverAs(integer, target);
    }
    else
    {
        int64_t integer = 0;
        std::memcpy(&integer, source.GetBuffer(), sizeof(integer));
        DeliverAs(integer, target);
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
