#pragma once

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// Whether DeliverExactFloating takes values of the type: BIGINT, NUMERIC
// and DECIMAL.
bool IsDeliveredExactFloating(const Support::SqlTypeMetadata& type);

// Delivers the number (a BIGINT, unsigned as its type says, a NUMERIC or
// DECIMAL, or NULL) into the holder of a floating type (REAL, FLOAT,
// DOUBLE) as it compares with that type: a whole number as NaN where that
// type does not hold it exactly, a decimal with a fraction as its nearest
// value. False, delivering nothing, for a holder of any other type.
bool DeliverExactFloating(const Support::SqlData& integer, Support::SqlData& target);

// A number (read as BIGINT, signed or not, or as NUMERIC) delivered as the
// floating type of the caller's holder (REAL, FLOAT or DOUBLE) as
// DeliverExactFloating gives it: a whole number only where that type holds
// it exactly, any other as NaN, which equals nothing. A set of floating
// values probed with it, or holding it, so answers equality as the exact
// comparison does: an integer a double cannot hold (2^53 + 1) equals no
// double, though it rounds to one. A holder of the number's own type gets
// the number (an exact comparison reads it so, the index of a join in the
// floating type through the same node). Visitors see the operand.
class ETExactFloating final : public ETValueExpr
{
public:
    // The number's own type: BIGINT, unsigned or not, or NUMERIC.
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
