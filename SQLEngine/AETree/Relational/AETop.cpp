/*
 * Limits the rows of an operand while passing its columns through unchanged. The row limit is held
 * beside the operand, so construction, copying, comparison and replacement each have to handle it
 * explicitly.
 */
#include "SQLEngine/AETree/Relational/AETop.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AETop.cpp";
} // namespace

AETop::AETop(AutoPtr<AERelationalExpr> operand, SharedPtr<AEValueExpr> rowLimit, bool isPercent)
    : AEUnaryRelationalExpr(std::move(operand)), m_rowLimit(rowLimit), m_isPercent(isPercent)
{
    if (m_rowLimit.IsNull())
    {
        RaiseInvalidArgument("AETop", SOURCE_UNIT, __LINE__);
    }
    // Not a child, but cloned and released with the node: it counts for the
    // height all the same.
    CheckRoomFor(m_rowLimit.Get());
    Adopt(m_rowLimit.Get());
}

AETop::AETop(const AETop& other)
    : AEUnaryRelationalExpr(other), m_rowLimit(AEOperandPtr::CloneOf(other.m_rowLimit)),
      m_isPercent(other.m_isPercent)
{
    // The limit was cloned, not shared, because an expression has one parent; the clone's parent
    // becomes this copy.
    Adopt(m_rowLimit.Get());
}

void AETop::Accept(AENodeVisitor* visitor)
{
    visitor->VisitTop(this);
}

AENode* AETop::Clone() const
{
    return new AETop(*this);
}

orvel_wstring AETop::GetLogString() const
{
    return orvel_wstring(u"AETop");
}

bool AETop::IsNodeEqual(const AENode* other) const
{
    // The downcast below relies on this check having settled that the other node is a TOP as well.
    if (!AENode::IsNodeEqual(other))
    {
        return false;
    }
    const AETop* top = other->GetAsRelationalExpr()->GetAsTop();
    return (m_isPercent == top->m_isPercent) && m_rowLimit->IsEqual(top->m_rowLimit.Get());
}

uint16_t AETop::GetColumnCount() const
{
    return GetOperand()->GetColumnCount();
}

DSI::IColumn* AETop::GetColumn(uint16_t columnNumber)
{
    return GetOperand()->GetColumn(columnNumber);
}

SharedPtr<AEValueExpr> AETop::ReplaceRowLimit(SharedPtr<AEValueExpr> rowLimit)
{
    if (rowLimit.IsNull())
    {
        RaiseInvalidArgument("ReplaceRowLimit", SOURCE_UNIT, __LINE__);
    }
    // Checked before the swap, so a refused limit leaves the old one in place.
    CheckRoomFor(rowLimit.Get());
    // This reference keeps the old limit alive once the member is overwritten, so that it can be
    // returned.
    SharedPtr<AEValueExpr> previous = m_rowLimit;
    m_rowLimit = rowLimit;
    Adopt(m_rowLimit.Get());
    return previous;
}

} // namespace SQLEngine
} // namespace Orvel
