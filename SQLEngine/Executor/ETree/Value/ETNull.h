#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateState.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// The NULL value.
class ETNull : public ETLeafValueExpr
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_NULL; }
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// DEFAULT: marks the request instead of writing a value; only the statements
// that write rows read the mark.
class ETDefault : public ETLeafValueExpr
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_DEFAULT; }
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// COUNT(*) of a group: Reset starts at 0, Update adds a row; the count is
// read as a 64-bit integer and is never NULL.
class ETCountStarAggrFn : public ETLeafValueExpr, public ETAggregateState
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_COUNT_STAR_AGGR_FN; }
    Support::orvel_wstring GetLogString() const override;
    void Reset() override { m_count = 0; }
    void Update() override { ++m_count; }
    bool RetrieveData(ETDataRequest& request) override;
    ORVEL_COUNT_STATE(m_count)

private:
    uint64_t m_count = 0;
};

} // namespace SQLEngine
} // namespace Orvel
