/*
 * Fetches the two operands of a comparison into holders that live as long as the node, then has a
 * functor judge them; derived nodes put their own judgement in its place. Open drops the held
 * values and opens the operands before rows are evaluated. For each row Fetch reuses a held value
 * that still stands, reads in place where it can, or else retrieves through RetrieveComparedValue,
 * which can name the other side's column in an error.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// The column an operand reads, converted or not (exactly into a floating
// type too), or through the cache of a simple CASE; null for any other
// operand.
DSI::IColumn* ComparedColumn(ETValueExpr& operand)
{
    // The wrappers are peeled in one fixed order, each at most once: exact floating, conversion,
    // cache. A conversion inside a cache is therefore not followed and gives null.
    ETValueExpr* value = &operand;
    if (ET_NT_EXACT_FLOATING == value->GetNodeType())
    {
        value = static_cast<ETValueExpr*>(value->GetChild(0));
    }
    if (ET_NT_CONVERT == value->GetNodeType())
    {
        value = static_cast<ETConvert*>(value)->GetOperand();
    }
    if (ET_NT_CACHED_VALUE_EXPR == value->GetNodeType())
    {
        value = static_cast<ETValueExpr*>(value->GetChild(0));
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
    // The holder is reused row after row, so a NULL flag or length left by the last row must not
    // show through.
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
        // Rethrows the caught exception itself, with its own type, when the other operand is no
        // column or the helper above returns.
        throw;
    }
}

ETComparison::ETComparison(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                           Support::SharedPtr<ETValueExpr> left, Support::SharedPtr<ETValueExpr> right,
                           Support::AutoPtr<IComparisonFunctor> functor, Support::SqlTypeMetadata* leftType,
                           Support::SqlTypeMetadata* rightType)
    : ETBinaryExprT(std::move(left), std::move(right)),
      m_leftRequest((nullptr == leftType) ? metadata : leftType, true),
      m_rightRequest((nullptr == rightType) ? metadata : rightType, true), m_operator(comparisonOperator),
      m_customComparator(std::move(functor))
{
    m_leftRequest.SetMaxSize(-1);
    m_rightRequest.SetMaxSize(-1);
    if (!m_customComparator.IsNull())
    {
        // The functor takes no arguments in Evaluate; these pointers are how it reaches the values
        // fetched for the row.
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
    return (isLeft ? m_leftHold : m_rightHold).Hold();
}

void ETComparison::Open()
{
    // Values held from an earlier run must not serve this one, since a parameter may have changed
    // in between.
    m_leftHold.Invalidate();
    m_rightHold.Invalidate();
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

void ETComparison::Fetch(ETValueExpr* operand, ETDataRequest& request, ETHeldOperand& hold,
                         ETInPlaceOperand& inPlace, ETValueExpr* other)
{
    // Tested before anything clears the holder, which still contains the value to reuse.
    if (hold.IsStanding())
    {
        return;
    }
    if (!inPlace.Read(*request.GetData()))
    {
        RetrieveComparedValue(*operand, request, *other);
        inPlace.Decide(*operand, *request.GetData());
    }
    // Marked last: when the retrieval throws, the hold stays unmarked by this fetch and a
    // half-filled holder is not taken for a value.
    hold.MarkFetched();
}

bool ETComparison::FetchOperands()
{
    Fetch(GetLeftOperand(), m_leftRequest, m_leftHold, m_leftInPlace, GetRightOperand());
    if (m_leftRequest.GetData()->IsNull())
    {
        // The right operand is not fetched, so its holder may still contain an earlier row's
        // value; after false a caller must not read it.
        return false;
    }
    Fetch(GetRightOperand(), m_rightRequest, m_rightHold, m_rightInPlace, GetLeftOperand());
    return !m_rightRequest.GetData()->IsNull();
}

void ETComparison::FetchBothOperands()
{
    Fetch(GetLeftOperand(), m_leftRequest, m_leftHold, m_leftInPlace, GetRightOperand());
    Fetch(GetRightOperand(), m_rightRequest, m_rightHold, m_rightInPlace, GetLeftOperand());
}

ETBoolean ETComparison::Evaluate()
{
    if (m_customComparator.IsNull())
    {
        // Only the derived nodes are built without a functor.
        RaiseInvalidOperation("Evaluate", "SQLEngine/Executor/ETree/Boolean/ETComparison.cpp", __LINE__);
    }
    // A NULL on the left does not end the work here, because the functor decides what NULL means.
    FetchBothOperands();
    return m_customComparator->Evaluate();
}

} // namespace SQLEngine
} // namespace Orvel
