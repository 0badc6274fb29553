/*
 * Builds the grouping node and presents its aggregation list as the result columns. Besides the
 * operand held by the unary base, the node owns the aggregation list, which must exist, and a
 * grouping list, which may be null or empty. Both constructors adopt the lists they hold, and
 * GetNumChildren decides whether the grouping list can be reached as a child. Clones get their own
 * lists but share the query scope pointer.
 */
#include "SQLEngine/AETree/Relational/AEAggregate.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"
#include "SQLEngine/AETree/AESemantics.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEAggregate.cpp";
} // namespace

AEAggregate::AEAggregate(Support::AutoPtr<AERelationalExpr> operand,
                         Support::AutoPtr<AEValueList> groupingList,
                         const std::map<uint64_t, uint64_t>& groupingPositions,
                         Support::AutoPtr<AEValueList> aggregationList, AEQueryScope* queryScope)
    : AEUnaryRelationalExpr(std::move(operand)), m_groupingList(std::move(groupingList)),
      m_groupingPositions(groupingPositions), m_aggregationList(std::move(aggregationList)),
      m_queryScope(queryScope)
{
    // Refused at once because the column and child methods use this list without a null test.
    if (m_aggregationList.IsNull())
    {
        RaiseInvalidArgument("AEAggregate", SOURCE_UNIT, __LINE__);
    }
    CheckRoomFor(m_aggregationList.Get());
    Adopt(m_aggregationList.Get());
    if (!m_groupingList.IsNull())
    {
        CheckRoomFor(m_groupingList.Get());
        Adopt(m_groupingList.Get());
    }
    // Runs last because it receives the whole node and so needs both lists in place.
    AESemantics::CheckGroupByParameters(this);
}

AEAggregate::AEAggregate(const AEAggregate& other)
    : AEUnaryRelationalExpr(other), m_groupingList(AEOperandPtr::CloneOf(other.m_groupingList)),
      m_groupingPositions(other.m_groupingPositions),
      m_aggregationList(AEOperandPtr::CloneOf(other.m_aggregationList)), m_queryScope(other.m_queryScope)
{
    // The clones are new nodes that must be adopted by this copy. No null test is needed, as the
    // public constructor refuses a missing aggregation list.
    Adopt(m_aggregationList.Get());
    if (!m_groupingList.IsNull())
    {
        Adopt(m_groupingList.Get());
    }
}

void AEAggregate::Accept(AENodeVisitor* visitor)
{
    visitor->VisitAggregate(this);
}

AENode* AEAggregate::Clone() const
{
    return new AEAggregate(*this);
}

Support::orvel_wstring AEAggregate::GetLogString() const
{
    return Support::orvel_wstring(u"AEAggregate");
}

uint64_t AEAggregate::GetNumChildren() const
{
    // Counts lists, not their entries: two grouping expressions give 3, while a null or an empty
    // grouping list gives 2.
    return (!m_groupingList.IsNull() && (m_groupingList->GetNumChildren() > 0)) ? 3 : 2;
}

const AENode* AEAggregate::GetChild(uint64_t index) const
{
    return const_cast<AEAggregate*>(this)->GetChild(index);
}

AENode* AEAggregate::GetChild(uint64_t index)
{
    if (1 == index)
    {
        return m_aggregationList.Get();
    }
    if (2 == index)
    {
        // Asks for the count rather than the pointer, so that an empty grouping list is refused
        // too.
        if (3 != GetNumChildren())
        {
            RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
        }
        return m_groupingList.Get();
    }
    return AEUnaryRelationalExpr::GetChild(index);
}

uint16_t AEAggregate::GetColumnCount() const
{
    return static_cast<uint16_t>(m_aggregationList->GetNumChildren());
}

DSI::IColumn* AEAggregate::GetColumn(uint16_t columnNumber)
{
    if (columnNumber >= GetColumnCount())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    // The expression itself serves as the column and stays owned by the list.
    return m_aggregationList->GetChild(columnNumber)->GetAsValueExpr();
}

} // namespace SQLEngine
} // namespace Orvel
