#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETHeldOperand.h"
#include "SQLEngine/Executor/ETree/ETInPlaceOperand.h"
#include "SQLEngine/Executor/ETree/Value/ETBinaryValueExpr.h"
#include "SQLEngine/Executor/ETree/Value/IBinaryArithmeticFunctor.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// Binary arithmetic: the operator (0 +, 1 -, 2 *, 3 /) and one request per
// operand, made for the operand's type as the operand delivers it (the node
// converts nothing). Used as it is, it evaluates through a data store's
// functor; the ETBinaryArithmeticExprT instances evaluate through their own.
class ETBinaryArithmeticExpr : public ETBinaryValueExpr
{
public:
    // The functor (may be null) is taken over and pointed at the node's two
    // requests. Empty operands or metadata raise "InvalidArgument".
    ETBinaryArithmeticExpr(int32_t op, Support::SqlTypeMetadata* leftMetadata,
                           Support::SharedPtr<ETValueExpr> left, Support::SqlTypeMetadata* rightMetadata,
                           Support::SharedPtr<ETValueExpr> right,
                           Support::AutoPtr<IBinaryArithmeticFunctor> functor);

    void Accept(ETNodeVisitor* visitor) override;
    // By operator: 15, 38, 27, 23; another operator raises "InvalidArgument".
    ETNodeType GetNodeType() const override;
    Support::orvel_wstring GetLogString() const override;
    // Both operands are evaluated, the left first; NULL handling is the
    // functor's. Without a functor raises "InvalidOperation".
    bool RetrieveData(ETDataRequest& request) override;

    int32_t GetOperator() const noexcept { return m_op; }
    // Whether the functor only reads the operand holders, never writes them.
    virtual bool CanHoldOperands() const noexcept { return false; }
    // Holds the left (or right) operand's value across rows (see
    // ETHeldOperand); the listener is the one to register. Only where
    // CanHoldOperands.
    ETCacheInvalidationListener* HoldOperand(bool isLeft) noexcept;
    bool IsOperandHeld(bool isLeft) const noexcept { return (isLeft ? m_leftHold : m_rightHold).IsHeld(); }
    // Whether the left (or right) operand, a column of a join's inner rows,
    // is read straight from the row (see ETInPlaceOperand).
    bool IsOperandReadInPlace(bool isLeft) const noexcept
    {
        return (isLeft ? m_leftInPlace : m_rightInPlace).IsInPlace();
    }
    // Fetches held operands again.
    void Open() override;

protected:
    // Clears both operand holders and evaluates the left, then the right
    // operand into them (whole values; more-data answers are ignored); a
    // held operand's standing value stays; an operand read in place once it
    // can be.
    void RetrieveOperands();

    ETDataRequest& GetLeftRequest() noexcept { return m_leftRequest; }
    ETDataRequest& GetRightRequest() noexcept { return m_rightRequest; }

private:
    ETDataRequest m_leftRequest;
    ETDataRequest m_rightRequest;
    ETHeldOperand m_leftHold;
    ETHeldOperand m_rightHold;
    ETInPlaceOperand m_leftInPlace;
    ETInPlaceOperand m_rightInPlace;
    Support::AutoPtr<IBinaryArithmeticFunctor> m_functor;
    int32_t m_op;
};

} // namespace SQLEngine
} // namespace Orvel
