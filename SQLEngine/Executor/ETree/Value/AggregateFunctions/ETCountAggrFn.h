#pragma once

#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"

namespace Orvel {
namespace SQLEngine {

// COUNT(x): the non-NULL values of the group, as a 64-bit integer; 0 for an
// empty group.
class ETCountAggrFn final : public ETAggregateFn
{
public:
    ETCountAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata);

    Support::orvel_wstring GetLogString() const override;
    void Reset() override { m_count = 0; }
    void Update() override;
    bool RetrieveData(ETDataRequest& request) override;
    ORVEL_COUNT_STATE(m_count)

private:
    uint64_t m_count = 0;
};

} // namespace SQLEngine
} // namespace Orvel
