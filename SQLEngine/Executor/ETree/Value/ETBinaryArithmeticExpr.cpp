/*
 * Evaluates a binary arithmetic node: RetrieveOperands fills one request per operand, left then
 * right, and the functor computes the result from those two requests. The functor keeps pointers
 * to them, so operands must be retrieved before it is called. Held operands skip retrieval while
 * their value stands, until Open or their listener invalidates it.
 */
#include "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExpr.h"

#include <utility>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExpr.cpp";

// Clears the holder and evaluates the operand into it whole, unless it is
// read in place.
void RetrieveOperand(ETValueExpr& operand, ETDataRequest& request, ETInPlaceOperand& inPlace)
{
    // A successful in-place read must return before the clearing below, which would wipe the value
    // just obtained.
    if (inPlace.Read(*request.GetData()))
    {
        return;
    }
    // The holder is reused from row to row, so the previous row's NULL flag and length have to go
    // first.
    request.GetData()->SetNull(false);
    request.GetData()->SetLength(0);
    operand.RetrieveData(request);
    // Decided only after a normal retrieval, so the first value comes through the operand itself
    // and later calls may read in place.
    inPlace.Decide(operand, *request.GetData());
}

} // namespace

ETBinaryArithmeticExpr::ETBinaryArithmeticExpr(int32_t op, Support::SqlTypeMetadata* leftMetadata,
                                               Support::SharedPtr<ETValueExpr> left,
                                               Support::SqlTypeMetadata* rightMetadata,
                                               Support::SharedPtr<ETValueExpr> right,
                                               Support::AutoPtr<IBinaryArithmeticFunctor> functor)
    : ETBinaryValueExpr(std::move(left), std::move(right)), m_leftRequest(leftMetadata, true),
      m_rightRequest(rightMetadata, true), m_functor(std::move(functor)), m_op(op)
{
    // A negative maximum size asks for the whole value rather than a piece.
    m_leftRequest.SetMaxSize(-1);
    m_rightRequest.SetMaxSize(-1);
    // The functor is null for the typed instances, which bind their own. The operator is not
    // checked here; an unknown one raises when the node type or log string is asked for.
    if (!m_functor.IsNull())
    {
        m_functor->m_leftRequest = &m_leftRequest;
        m_functor->m_rightRequest = &m_rightRequest;
    }
}

void ETBinaryArithmeticExpr::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitBinaryArithmeticExpr(this);
}

ETNodeType ETBinaryArithmeticExpr::GetNodeType() const
{
    switch (m_op)
    {
    case SE_ARITH_ADDITION:
        return ET_NT_ADD;
    case SE_ARITH_SUBTRACTION:
        return ET_NT_SUBTRACT;
    case SE_ARITH_MULTIPLICATION:
        return ET_NT_MULTIPLY;
    case SE_ARITH_DIVISION:
        return ET_NT_DIVIDE;
    default:
        RaiseInvalidArgument("GetNodeType", SOURCE_UNIT, __LINE__);
    }
}

Support::orvel_wstring ETBinaryArithmeticExpr::GetLogString() const
{
    switch (m_op)
    {
    case SE_ARITH_ADDITION:
        return Support::orvel_wstring(u"ETBinaryArithmeticExpr +");
    case SE_ARITH_SUBTRACTION:
        return Support::orvel_wstring(u"ETBinaryArithmeticExpr -");
    case SE_ARITH_MULTIPLICATION:
        return Support::orvel_wstring(u"ETBinaryArithmeticExpr *");
    case SE_ARITH_DIVISION:
        // The tree log has always shown division with a backslash.
        return Support::orvel_wstring(u"ETBinaryArithmeticExpr \\");
    default:
        RaiseInvalidArgument("GetLogString", SOURCE_UNIT, __LINE__);
    }
}

ETCacheInvalidationListener* ETBinaryArithmeticExpr::HoldOperand(bool isLeft) noexcept
{
    return (isLeft ? m_leftHold : m_rightHold).Hold();
}

void ETBinaryArithmeticExpr::Open()
{
    // Invalidated before the operands open, so the next retrieval fetches again instead of reusing
    // a value from before.
    m_leftHold.Invalidate();
    m_rightHold.Invalidate();
    ETBinaryValueExpr::Open();
}

void ETBinaryArithmeticExpr::RetrieveOperands()
{
    if (!m_leftHold.IsStanding())
    {
        RetrieveOperand(*GetLeftOperand(), m_leftRequest, m_leftInPlace);
        // Marked only after retrieval returns; if it throws, the operand is not taken as fetched.
        m_leftHold.MarkFetched();
    }
    if (!m_rightHold.IsStanding())
    {
        RetrieveOperand(*GetRightOperand(), m_rightRequest, m_rightInPlace);
        m_rightHold.MarkFetched();
    }
}

bool ETBinaryArithmeticExpr::RetrieveData(ETDataRequest& request)
{
    // Checked first, so a node without a functor raises before any operand is evaluated.
    if (m_functor.IsNull())
    {
        RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    RetrieveOperands();
    return (*m_functor)(request);
}

} // namespace SQLEngine
} // namespace Orvel
