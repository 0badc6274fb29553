/*
 * Adds a row limit to a sort. The limit is exposed as child 1 next to the sort's operand, so code
 * that iterates over children meets it, while sort specifications and columns are left to the base
 * class.
 */
#include "SQLEngine/AETree/Relational/AETopNSort.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AETopNSort.cpp";
} // namespace

AETopNSort::AETopNSort(Support::AutoPtr<AERelationalExpr> operand, Support::SharedPtr<AEValueExpr> topValue,
                       bool isPercent, Support::AutoPtr<std::vector<AESortSpec>> sortSpecs,
                       uint16_t selectListColumnCount)
    : AESort(std::move(operand), std::move(sortSpecs), selectListColumnCount), m_topValue(topValue),
      m_isPercent(isPercent)
{
    if (m_topValue.IsNull())
    {
        RaiseInvalidArgument("AETopNSort", SOURCE_UNIT, __LINE__);
    }
    // The height check precedes adoption, so a limit that does not fit never gets this node as its
    // parent.
    CheckRoomFor(m_topValue.Get());
    Adopt(m_topValue.Get());
}

AETopNSort::AETopNSort(const AETopNSort& other)
    : AESort(other), m_topValue(AEOperandPtr::CloneOf(other.m_topValue)), m_isPercent(other.m_isPercent)
{
    // The copy has its own clone of the limit, which needs this node as parent, not the source's.
    Adopt(m_topValue.Get());
}

void AETopNSort::Accept(AENodeVisitor* visitor)
{
    visitor->VisitTopNSort(this);
}

AENode* AETopNSort::Clone() const
{
    return new AETopNSort(*this);
}

Support::orvel_wstring AETopNSort::GetLogString() const
{
    return Support::orvel_wstring(u"AETopNSort");
}

bool AETopNSort::IsNodeEqual(const AENode* other) const
{
    // The base comparison has to succeed before the other node may be downcast.
    if (!AESort::IsNodeEqual(other))
    {
        return false;
    }
    const AETopNSort* top = other->GetAsQueryOperation()->GetAsTopNSort();
    return (m_isPercent == top->m_isPercent) && m_topValue->IsEqual(top->m_topValue.Get());
}

const AENode* AETopNSort::GetChild(uint64_t index) const
{
    // Casting const away selects the other overload, so the index rule is kept in one place.
    return const_cast<AETopNSort*>(this)->GetChild(index);
}

AENode* AETopNSort::GetChild(uint64_t index)
{
    // Index 0 and numbers past 1 are left to the sort.
    if (1 == index)
    {
        return m_topValue.Get();
    }
    return AESort::GetChild(index);
}

} // namespace SQLEngine
} // namespace Orvel
