#pragma once

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// Whether DeliverExactFloating takes values of the type: BIGINT, NUMERIC
// and DECIMAL.
bool IsDeliveredExactFloating(const Support::SqlTypeMetadata& type);

// How a number is delivered as a floating type F. A whole number is taken
// exactly, a decimal with a fraction as F's nearest value (as it compares).
// EXACT: the number where F holds it, else NaN, which equals nothing (for
// sets and equality indexes). The others for a range sought in an index of
// F: the least F above the number (ABOVE), or at or above it, the greatest
// F below it (BELOW), or at or below it; an F key is greater than the
// number exactly when it is at or above the ABOVE value, and so on.
enum ETFloatingRounding : int32_t
{
    ET_FR_EXACT,
    ET_FR_ABOVE,
    ET_FR_AT_OR_ABOVE,
    ET_FR_BELOW,
    ET_FR_AT_OR_BELOW,
};

// Delivers the number (a BIGINT, unsigned as its type says, a NUMERIC or
// DECIMAL, or NULL) into the holder of a floating type (REAL, FLOAT,
// DOUBLE) as the rounding says. False, delivering nothing, for a holder of
// any other type.
bool DeliverExactFloating(const Support::SqlData& number, Support::SqlData& target,
                          ETFloatingRounding rounding = ET_FR_EXACT);

// A number (read as BIGINT, signed or not, or as NUMERIC) delivered as the
// floating type of the caller's holder (REAL, FLOAT or DOUBLE) as
// DeliverExactFloating gives it under the node's rounding (EXACT unless
// given): a whole number only where that type holds it exactly, any other
// as NaN, which equals nothing. A set of floating
// values probed with it, or holding it, so answers equality as the exact
// comparison does: an integer a double cannot hold (2^53 + 1) equals no
// double, though it rounds to one. A holder of the number's own type gets
// the number (an exact comparison reads it so, the index of a join in the
// floating type through the same node). Visitors see the operand.
class ETExactFloating final : public ETValueExpr
{
public:
    // The number's own type: BIGINT, unsigned or not, or NUMERIC.
    ETExactFloating(Support::SqlTypeMetadata* integerType, Support::SharedPtr<ETValueExpr> operand,
                    ETFloatingRounding rounding = ET_FR_EXACT);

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
    ETFloatingRounding m_rounding;
};

} // namespace SQLEngine
} // namespace Orvel
