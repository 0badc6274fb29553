#pragma once

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// Delivers the integer (a BIGINT, unsigned as its type says, or NULL) into
// the holder of a floating type (REAL, FLOAT, DOUBLE): as NaN where that type
// does not hold it exactly. False, delivering nothing, for a holder of any
// other type.
bool DeliverExactFloating(const Support::SqlData& integer, Support::SqlData& target);

// An integer (read as BIGINT, signed or not) delivered as the floating type
// of the caller's holder (REAL, FLOAT or DOUBLE) only where that type holds
// it exactly; any other integer is delivered as NaN, which equals nothing.
// A set of floating values probed with it, or holding it, so answers
// equality by the exact values: an integer a double cannot hold (2^53 + 1)
// equals no double, though it rounds to one. A holder of the integer's own
// type gets the integer (an exact comparison reads it so, the index of a
// join in the floating type through the same node). Visitors see the
// operand.
class ETExactFloating final : public ETValueExpr
{
public:
    // The integer's own type: BIGINT, unsigned or not.
    ETExactFloating(Support::SqlTypeMetadata* integerType, Support::SharedPtr<ETValueExpr> operand);

    void Accept(ETNodeVisitor* visitor) override { m_operand->Accept(visitor); }
    ETNodeType GetNodeType() const override { return ET_NT_EXACT_FLOATING; }
    uint64_t GetChildCount() const override { return 1; }
    // Index 0 only; another raises "InvalidArgument".
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;
    void Close() override { m_operand->Close(); }
    bool IsOpen() const override { return m_operand->IsOpen(); }
    void Reset() override { m_operand->Reset(); }
    void Open() override { m_operand->Open(); }
    bool RetrieveData(ETDataRequest& request) override;

private:
    ETDataRequest m_request;
    Support::SharedPtr<ETValueExpr> m_operand;
};

} // namespace SQLEngine
} // namespace Orvel
