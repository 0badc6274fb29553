/*
 * Counts the distinct values of a group by stepping through them with MoveToNextValue, which the
 * base class provides, until it returns false. The values themselves are not looked at here.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETCountDistinctAggrFn.h"

#include <utility>

namespace Orvel {
namespace SQLEngine {

ETCountDistinctAggrFn::ETCountDistinctAggrFn(Support::SharedPtr<ETValueExpr> operand,
                                             Support::SqlTypeMetadata* operandMetadata,
                                             uint32_t operandColumnSize, const std::atomic<bool>* cancelFlag,
                                             DSIExtDataEngineContext* context,
                                             Support::SharedPtr<DSI::ICollation> collation)
    : ETDistinctAggregateFn<uint64_t, uint64_t>(std::move(operand), operandMetadata, operandColumnSize,
                                                SE_FUNCT_COUNT, cancelFlag, context, std::move(collation))
{
    // Values are only told apart, never computed with: a number too long for
    // its record counts as itself.
    GetOperandRequest().GetData()->AcceptLongNumbers();
}

Support::orvel_wstring ETCountDistinctAggrFn::GetLogString() const
{
    return Support::orvel_wstring(u"ETCountDistinctAggrFn");
}

bool ETCountDistinctAggrFn::ComputeResult(uint64_t* out)
{
    // An empty group ends the loop at once and leaves 0. For the values 3, 5 and 3 the loop body
    // runs twice. The steps use up the walk, so the count is taken in a single pass.
    uint64_t count = 0;
    while (MoveToNextValue())
    {
        ++count;
    }
    *out = count;
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
