#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void ClearRequest(ETDataRequest& request)
{
    Support::SqlData* data = request.GetData();
    data->SetNull(false);
    data->SetLength(0);
}

ETComparison::ETComparison(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                           Support::SharedPtr<ETValueExpr> left, Support::SharedPtr<ETValueExpr> right,
                           Support::AutoPtr<IComparisonFunctor> functor)
    : ETBinaryExprT(std::move(left), std::move(right)), m_leftRequest(metadata, true),
      m_rightRequest(metadata, true), m_operator(comparisonOperator), m_customComparator(std::move(functor))
{
    m_leftRequest.SetMaxSize(-1);
    m_rightRequest.SetMaxSize(-1);
    if (!m_customComparator.IsNull())
    {
        m_customComparator->m_leftRequest = &m_leftRequest;
        m_customComparator->m_rightRequest = &m_rightRequest;
    }
}

void ETComparison::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitComparison(this);
}

Support::orvel_wstring ETComparison::GetLogString() const
{
    return Support::orvel_wstring(u"ETComparison: ") + SEUtils::GetComparisonOperatorName(m_operator);
}

ETCacheInvalidationListener* ETComparison::HoldOperand(bool isLeft) noexcept
{
    (isLeft ? m_isLeftHeld : m_isRightHeld) = true;
    return isLeft ? &m_leftListener : &m_rightListener;
}

void ETComparison::Open()
{
    m_leftListener.SetInvalidated(true);
    m_rightListener.SetInvalidated(true);
    GetLeftOperand()->Open();
    GetRightOperand()->Open();
}

void ETComparison::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->Close();
}

void ETComparison::Reset()
{
    GetLeftOperand()->Reset();
    GetRightOperand()->Reset();
}

bool ETComparison::IsOpen() const
{
    return GetLeftOperand()->IsOpen() && GetRightOperand()->IsOpen();
}

void ETComparison::Fetch(ETValueExpr* operand, ETDataRequest& request, bool isHeld,
                         ETCacheInvalidationListener& listener)
{
    if (isHeld && !listener.IsInvalidated())
    {
        return;
    }
    ClearRequest(request);
    operand->RetrieveData(request);
    // A failed retrieval has left by exception: the next row retries it.
    listener.SetInvalidated(false);
}

bool ETComparison::FetchOperands()
{
    Fetch(GetLeftOperand(), m_leftRequest, m_isLeftHeld, m_leftListener);
    if (m_leftRequest.GetData()->IsNull())
    {
        return false;
    }
    Fetch(GetRightOperand(), m_rightRequest, m_isRightHeld, m_rightListener);
    return !m_rightRequest.GetData()->IsNull();
}

void ETComparison::FetchBothOperands()
{
    Fetch(GetLeftOperand(), m_leftRequest, m_isLeftHeld, m_leftListener);
    Fetch(GetRightOperand(), m_rightRequest, m_isRightHeld, m_rightListener);
}

ETBoolean ETComparison::Evaluate()
{
    if (m_customComparator.IsNull())
    {
        // Only the derived nodes are built without a functor.
        RaiseInvalidOperation("Evaluate", "SQLEngine/Executor/ETree/Boolean/ETComparison.cpp", __LINE__);
    }
    FetchBothOperands();
    return m_customComparator->Evaluate();
}

} // namespace SQLEngine
} // namespace Orvel
