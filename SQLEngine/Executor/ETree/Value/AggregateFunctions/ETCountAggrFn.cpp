#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETCountAggrFn.h"

#include <utility>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateResults.h"

namespace Orvel {
namespace SQLEngine {

ETCountAggrFn::ETCountAggrFn(Support::SharedPtr<ETValueExpr> operand,
                             Support::SqlTypeMetadata* operandMetadata)
    : ETAggregateFn(std::move(operand), operandMetadata, SE_FUNCT_COUNT, 0)
{
    // Only the null flag counts: a number too long for its record is kept
    // rather than refused.
    GetOperandRequest().GetData()->AcceptLongNumbers();
}

Support::orvel_wstring ETCountAggrFn::GetLogString() const
{
    return Support::orvel_wstring(u"ETCountAggrFn");
}

void ETCountAggrFn::Update()
{
    if (FetchOperand())
    {
        ++m_count;
    }
}

bool ETCountAggrFn::RetrieveData(ETDataRequest& request)
{
    const int64_t count = static_cast<int64_t>(m_count);
    return ETAggregateResult::Write(request, &count, sizeof(count));
}

} // namespace SQLEngine
} // namespace Orvel
