/*
 * Orders an operand's rows by a list of column keys and shows either all operand columns or just
 * the leading ones. Keys refer to operand columns, whereas GetColumn accepts only the shown ones,
 * so a sort key may be a column that callers cannot reach through this node. Keys are checked
 * once, on construction, and copies take them over as they are.
 */
#include "SQLEngine/AETree/Relational/AESort.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AESort.cpp";
} // namespace

AESort::AESort(AutoPtr<AERelationalExpr> operand, AutoPtr<std::vector<AESortSpec>> sortSpecs,
               uint16_t selectListColumnCount)
    : AEUnaryRelationalExpr(std::move(operand)), m_sortSpecs(std::move(sortSpecs)),
      m_selectListColumnCount(selectListColumnCount)
{
    // A missing list becomes an empty one, so the other methods can dereference m_sortSpecs
    // without a test.
    if (m_sortSpecs.IsNull())
    {
        m_sortSpecs.Reset(new std::vector<AESortSpec>());
    }
    // The limit is the operand's width, not the select list's. With five operand columns and three
    // shown, key 4 is accepted and key 5 raises.
    const uint16_t operandColumns = GetOperand()->GetColumnCount();
    for (const AESortSpec& sortKey : *m_sortSpecs)
    {
        if (sortKey.m_column >= operandColumns)
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(OrderByPositionNumberOutOfRange), {});
        }
    }
}

AESort::AESort(const AESort& other)
    : AEUnaryRelationalExpr(other), m_sortSpecs(new std::vector<AESortSpec>(*other.m_sortSpecs)),
      m_selectListColumnCount(other.m_selectListColumnCount)
{}

void AESort::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSort(this);
}

AENode* AESort::Clone() const
{
    return new AESort(*this);
}

orvel_wstring AESort::GetLogString() const
{
    return orvel_wstring(u"AESort");
}

bool AESort::IsNodeEqual(const AENode* other) const
{
    if (!AENode::IsNodeEqual(other))
    {
        return false;
    }
    const AESort* sort = other->GetAsQueryOperation()->GetAsSort();
    // The stored counts are compared as they are: 0 and 3 differ even over an operand with exactly
    // three columns.
    return (*m_sortSpecs == *sort->m_sortSpecs) && (m_selectListColumnCount == sort->m_selectListColumnCount);
}

uint16_t AESort::GetColumnCount() const
{
    if (0 != m_selectListColumnCount)
    {
        return m_selectListColumnCount;
    }
    if (nullptr == GetOperand())
    {
        throw AEInvalidAetException(MakeSourcePositionParameters("GetColumnCount", SOURCE_UNIT, __LINE__));
    }
    return GetOperand()->GetColumnCount();
}

DSI::IColumn* AESort::GetColumn(uint16_t columnNumber)
{
    if (columnNumber >= GetColumnCount())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    // Still needed after the range check, because a nonzero select list count lets GetColumnCount
    // answer without looking at the operand.
    if (nullptr == GetOperand())
    {
        throw AEInvalidAetException(MakeSourcePositionParameters("GetColumn", SOURCE_UNIT, __LINE__));
    }
    return GetOperand()->GetColumn(columnNumber);
}

} // namespace SQLEngine
} // namespace Orvel
