#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/IComparisonFunctor.h"
#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/ETHeldOperand.h"
#include "SQLEngine/Executor/ETree/ETInPlaceOperand.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// left op right over two value expressions. Both values are fetched into
// requests of the comparison's type, each with its own copy of the type and
// its own holder; the holders live as long as the node, so the typed
// comparisons may keep their addresses. An operand held (one whose value is
// the same for every row: literals, parameters and functions over them) is
// fetched at its first need after each Open and serves every later row until
// its listener is invalidated: a long literal is neither copied nor converted
// again per row. Built directly only over a data store's functor; the
// engine's own comparisons derive from it and differ in Evaluate alone, so
// visitors and the tree log see every one as ETComparison.
class ETComparison : public ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueExpr,
                                          Support::SharedPtr<ETValueExpr>, Support::SharedPtr<ETValueExpr>>
{
public:
    // The operator is an SEComparisonType code, kept for the log. The functor
    // may be null (the derived nodes compare themselves); its requests are
    // pointed at the node's. Absent operands or metadata raise
    // "InvalidArgument". A side's own type, when given, is the type its
    // value is fetched in instead of the comparison's (an integer compared
    // exactly with a floating value).
    ETComparison(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                 Support::SharedPtr<ETValueExpr> left, Support::SharedPtr<ETValueExpr> right,
                 Support::AutoPtr<IComparisonFunctor> functor, Support::SqlTypeMetadata* leftType = nullptr,
                 Support::SqlTypeMetadata* rightType = nullptr);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
    // "ETComparison: " and the operator's name.
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() const override;
    // Both operands fetched, whatever the left holds; the functor's answer
    // unchanged.
    ETBoolean Evaluate() override;

    int32_t GetOperator() const noexcept { return m_operator; }

    // Holds the left (or right) operand's value across rows; the listener
    // returned is to be registered with whatever the value depends on.
    ETCacheInvalidationListener* HoldOperand(bool isLeft) noexcept;
    bool IsOperandHeld(bool isLeft) const noexcept { return (isLeft ? m_leftHold : m_rightHold).IsHeld(); }
    // Whether the left (or right) operand, a column of a join's inner rows,
    // is read straight from the row (see ETInPlaceOperand).
    bool IsOperandReadInPlace(bool isLeft) const noexcept
    {
        return (isLeft ? m_leftInPlace : m_rightInPlace).IsInPlace();
    }

protected:
    // Clears both holders, then fetches the left operand and, when it is not
    // NULL, the right one; false when either is NULL.
    bool FetchOperands();
    // Clears both holders and fetches both operands.
    void FetchBothOperands();

    ETDataRequest m_leftRequest;
    ETDataRequest m_rightRequest;

private:
    // Clears the holder and fetches the operand, unless it is held and its
    // value still stands; in place once it can be. A value that cannot be read as the comparison's
    // type is reported naming the column it is compared with, when the other
    // operand is one.
    static void Fetch(ETValueExpr* operand, ETDataRequest& request, ETHeldOperand& hold, ETInPlaceOperand& inPlace,
                      ETValueExpr* other);

    int32_t m_operator;
    ETHeldOperand m_leftHold;
    ETHeldOperand m_rightHold;
    ETInPlaceOperand m_leftInPlace;
    ETInPlaceOperand m_rightInPlace;
    // Declared after the requests it points into, so it goes first.
    Support::AutoPtr<IComparisonFunctor> m_customComparator;
};

// The holder's NULL flag cleared and its length set to 0 (ignored by the
// fixed-length holders), as before every fetch of a comparison.
void ClearRequest(ETDataRequest& request);

// Reads the operand into the request, cleared first. A text the operand
// cannot read as the request's type (22018) is reported naming it and the
// column the other side reads, when it reads one.
void RetrieveComparedValue(ETValueExpr& operand, ETDataRequest& request, ETValueExpr& other);

} // namespace SQLEngine
} // namespace Orvel
