#pragma once

#include "SQLEngine/Executor/ETree/Value/ETDistinctAggregateFn.h"

namespace Orvel {
namespace SQLEngine {

// COUNT(DISTINCT x) over any comparable type: the number of distinct
// non-NULL values, 0 for an empty group. The values are never read back.
class ETCountDistinctAggrFn final : public ETDistinctAggregateFn<uint64_t, uint64_t>
{
public:
    // "InvalidSqlDataType" (HY004) for a type the temporary tables cannot
    // compare. Text compares under the collation (null: the default one).
    ETCountDistinctAggrFn(
        Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
        uint32_t operandColumnSize, const std::atomic<bool>* cancelFlag, DSIExtDataEngineContext* context,
        Support::SharedPtr<DSI::ICollation> collation = Support::SharedPtr<DSI::ICollation>());

    Support::orvel_wstring GetLogString() const override;

protected:
    bool ComputeResult(uint64_t* out) override;
};

} // namespace SQLEngine
} // namespace Orvel
