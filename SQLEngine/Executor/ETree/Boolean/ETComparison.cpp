#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// The column an operand reads, converted or not; null for any other operand.
DSI::IColumn* ComparedColumn(ETValueExpr& operand)
{
    ETValueExpr* value = &operand;
    if (ET_NT_CONVERT == value->GetNodeType())
    {
        value = static_cast<ETConvert*>(value)->GetOperand();
    }
    if (ET_NT_COLUMN_REF != value->GetNodeType())
    {
        return nullptr;
    }
    ETColumnRef* reference = value->GetAsColumnRef();
    return reference->GetRelation()->GetColumn(reference->GetColumnNumber());
}

} // namespace

void ClearRequest(ETDataRequest& request)
{
    Support::SqlData* data = request.GetData();
    data->SetNull(false);
    data->SetLength(0);
}

void RetrieveComparedValue(ETValueExpr& operand, ETDataRequest& request, ETValueExpr& other)
{
    ClearRequest(request);
    try
    {
        operand.RetrieveData(request);
    }
    catch (const Support::ErrorException& error)
    {
        DSI::IColumn* column = ComparedColumn(other);
        if (nullptr != column)
        {
            RethrowUnreadableNamingColumn(error, *column, u"InvalidTextComparedWithColumn",
                                          u"InvalidValueComparedWithColumn");
        }
        throw;
    }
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
                         ETCacheInvalidationListener& listener, ETValueExpr* other)
{
    if (isHeld && !listener.IsInvalidated())
    {
        return;
    }
    RetrieveComparedValue(*operand, request, *other);
    // A failed retrieval has left by exception: the next row retries it.
    listener.SetInvalidated(false);
}

bool ETComparison::FetchOperands()
{
    Fetch(GetLeftOperand(), m_leftRequest, m_isLeftHeld, m_leftListener, GetRightOperand());
    if (m_leftRequest.GetData()->IsNull())
    {
        return false;
    }
    Fetch(GetRightOperand(), m_rightRequest, m_isRightHeld, m_rightListener, GetLeftOperand());
    return !m_rightRequest.GetData()->IsNull();
}

void ETComparison::FetchBothOperands()
{
    Fetch(GetLeftOperand(), m_leftRequest, m_isLeftHeld, m_leftListener, GetRightOperand());
    Fetch(GetRightOperand(), m_rightRequest, m_isRightHeld, m_rightListener, GetLeftOperand());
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
