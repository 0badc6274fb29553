/*
 * Evaluates unary minus in two steps: the operand is read into the node's own request, then the
 * functor computes from there into the caller's request.
 */
#include "SQLEngine/Executor/ETree/Value/ETUnaryArithmeticExpr.h"

#include <utility>

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETUnaryArithmeticExpr.cpp";
} // namespace

ETUnaryArithmeticExpr::ETUnaryArithmeticExpr(Support::SqlTypeMetadata* metadata,
                                             Support::SharedPtr<ETValueExpr> operand,
                                             Support::AutoPtr<IUnaryArithmeticFunctor> functor)
    : ETUnaryValueExpr(std::move(operand)), m_request(metadata, true), m_functor(std::move(functor))
{
    m_request.SetMaxSize(-1);
    if (!m_functor.IsNull())
    {
        // The functor holds a plain pointer to this member, so the node must keep its address for
        // as long as the functor is used.
        m_functor->m_request = &m_request;
    }
}

void ETUnaryArithmeticExpr::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitUnaryArithmeticExpr(this);
}

Support::orvel_wstring ETUnaryArithmeticExpr::GetLogString() const
{
    return Support::orvel_wstring(u"ETUnaryArithmeticExpr - (unary)");
}

void ETUnaryArithmeticExpr::RetrieveOperand()
{
    // The holder is reused for every evaluation, so the NULL flag and length left by the previous
    // one are cleared before the operand writes.
    m_request.GetData()->SetNull(false);
    m_request.GetData()->SetLength(0);
    GetOperand()->RetrieveData(m_request);
}

bool ETUnaryArithmeticExpr::RetrieveData(ETDataRequest& request)
{
    if (m_functor.IsNull())
    {
        RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    RetrieveOperand();
    if (m_request.GetData()->IsNull())
    {
        request.GetData()->SetNull(true);
        return false;
    }
    return (*m_functor)(request);
}

} // namespace SQLEngine
} // namespace Orvel
