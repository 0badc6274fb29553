#pragma once

#include <cstdint>
#include <cstring>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateState.h"
#include "SQLEngine/Executor/ETree/Value/ETUnaryValueExpr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// An aggregate function over one operand. The aggregation node drives it per
// group: Reset, then Update once per input row (while the input is on the
// row), then RetrieveData as often as it likes for the group's result.
//
// Update reads the operand into a request of the operand's own type, built
// once, so fixed-size values can be read through an address taken at
// construction. NULL operand values are skipped. RetrieveData never changes
// the state; an empty group gives NULL (0 for COUNT).
class ETAggregateFn : public ETUnaryValueExpr, public ETAggregateState
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_AGGREGATE_FN; }
    // Closes the operand and empties the state.
    void Close() override;
    // Empties the state; the operand is not reset (the aggregation node
    // resets its input itself).
    void Reset() override = 0;

    // 0 for all values, 1 for DISTINCT.
    int32_t GetSetQuantifier() const noexcept { return m_setQuantifier; }
    // The SEAggrFunctionKind code.
    int32_t GetAggrFunctionType() const noexcept { return m_functionKind; }

protected:
    // The request copies the operand metadata. Long character and binary
    // operands are fetched up to their first 256 bytes only: the functions
    // that compare values ask for whole values with ReadWholeValues.
    ETAggregateFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
                  int32_t functionKind, int32_t setQuantifier);

    // Reads the current row's operand value; false when it is NULL.
    bool FetchOperand();
    void ReadWholeValues() noexcept { m_operandRequest.SetMaxSize(-1); }

    ETDataRequest& GetOperandRequest() noexcept { return m_operandRequest; }
    // The operand value of a fixed-size type: inline in the holder, so the
    // address stays valid for the node's life.
    const void* GetOperandValue() const noexcept { return m_operandRequest.GetData()->GetBuffer(); }
    // The operand value read as a record of type A (the holder's bytes need
    // not be aligned for A).
    template <typename A> A ReadOperand() const noexcept
    {
        A value;
        std::memcpy(static_cast<void*>(&value), GetOperandValue(), sizeof(A));
        return value;
    }
    // The operand's type as given at construction.
    const Support::SqlTypeMetadata& GetOperandMetadata() const noexcept
    {
        return *m_operandRequest.GetMetadata();
    }

private:
    ETDataRequest m_operandRequest;
    int32_t m_functionKind;
    int32_t m_setQuantifier;
};

} // namespace SQLEngine
} // namespace Orvel
