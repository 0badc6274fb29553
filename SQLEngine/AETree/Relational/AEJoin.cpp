/*
 * Implements two join nodes, one with a join type and a condition and one with neither. Both pass
 * column counting, column lookup and data-needed marks to the joined-column helpers of their
 * binary base, so they number and resolve columns alike. The conditional join treats its condition
 * as a third child and may exist without it for a while, but semantic validation fails until it is
 * set. Each node can also mark the operand that is scanned repeatedly.
 */
#include "SQLEngine/AETree/Relational/AEJoin.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEJoin.cpp";
} // namespace

AEJoin::AEJoin(AEJoinType joinType, Support::AutoPtr<AERelationalExpr> left,
               Support::AutoPtr<AERelationalExpr> right)
    : AEBinaryRelationalExpr(std::move(left), std::move(right)), m_joinType(joinType)
{
    if ((joinType < AE_INNER_JOIN) || (joinType > AE_FULL_OUTER_JOIN))
    {
        RaiseInvalidArgument("AEJoin", SOURCE_UNIT, __LINE__);
    }
}

AEJoin::AEJoin(Support::AutoPtr<AERelationalExpr> left, Support::AutoPtr<AERelationalExpr> right,
               Support::AutoPtr<AEBooleanExpr> condition)
    : AEBinaryRelationalExpr(std::move(left), std::move(right)), m_joinType(AE_INNER_JOIN)
{
    // Going through the setter refuses a null condition and adopts the new child in one place.
    SetJoinCond(std::move(condition));
}

AEJoin::AEJoin(const AEJoin& other)
    : AEBinaryRelationalExpr(other), m_joinType(other.m_joinType),
      m_condition(AEOperandPtr::CloneOf(other.m_condition))
{
    // The cloned condition has a new parent and needs its own adoption. A join copied before its
    // condition was set stays without one.
    if (!m_condition.IsNull())
    {
        Adopt(m_condition.Get());
    }
}

void AEJoin::Accept(AENodeVisitor* visitor)
{
    visitor->VisitJoin(this);
}

AENode* AEJoin::Clone() const
{
    return new AEJoin(*this);
}

Support::orvel_wstring AEJoin::GetLogString() const
{
    return Support::orvel_wstring(u"AEJoin: ") + JoinTypeToString(m_joinType);
}

bool AEJoin::IsNodeEqual(const AENode* other) const
{
    // The base comparison must stay first: when it fails, the downcast chain on the right, which
    // is dereferenced without a null test, is not evaluated.
    return AENode::IsNodeEqual(other) &&
           (m_joinType == const_cast<AENode*>(other)->GetAsRelationalExpr()->GetAsJoin()->m_joinType);
}

void AEJoin::ValidateSemantics()
{
    // These parts are tested before the base validation, so a half-built join is reported as an
    // invalid tree first.
    if ((nullptr == GetLeftOperand()) || (nullptr == GetRightOperand()) || m_condition.IsNull())
    {
        throw AEInvalidAetException(
            Support::MakeSourcePositionParameters("ValidateSemantics", SOURCE_UNIT, __LINE__));
    }
    AENode::ValidateSemantics();
}

const AENode* AEJoin::GetChild(uint64_t index) const
{
    return const_cast<AEJoin*>(this)->GetChild(index);
}

AENode* AEJoin::GetChild(uint64_t index)
{
    // Index 2 answers null while the condition is missing, so code walking the children must
    // expect that. Other indexes, including those out of range, are left to the base.
    if (2 == index)
    {
        return m_condition.Get();
    }
    return AEBinaryRelationalExpr::GetChild(index);
}

uint16_t AEJoin::GetColumnCount() const
{
    return GetJoinedColumnCount();
}

DSI::IColumn* AEJoin::GetColumn(uint16_t columnNumber)
{
    return GetJoinedColumn(columnNumber);
}

bool AEJoin::FindQColumn(const AEColumnName& name, bool caseSensitive, AEColumnInfo& columnInfo)
{
    return FindJoinedQColumn(name, caseSensitive, columnInfo);
}

void AEJoin::SetDataNeeded(uint16_t columnNumber, bool isNeeded)
{
    SetJoinedDataNeeded(columnNumber, isNeeded);
}

void AEJoin::MarkRepeatedScans()
{
    AERelationalExpr* rescanned = (AE_RIGHT_OUTER_JOIN == m_joinType) ? GetLeftOperand() : GetRightOperand();
    // A missing operand is skipped rather than reported, so marking also works on an incomplete
    // join.
    if (nullptr != rescanned)
    {
        rescanned->SetRepeatedlyScanned(true);
    }
}

void AEJoin::SetJoinCond(Support::AutoPtr<AEBooleanExpr> condition)
{
    if (condition.IsNull())
    {
        RaiseInvalidArgument("SetJoinCond", SOURCE_UNIT, __LINE__);
    }
    // An existing condition is not overwritten; it has to be removed with TakeJoinCond before
    // another can be set.
    if (!m_condition.IsNull())
    {
        RaiseInvalidOperation("SetJoinCond", SOURCE_UNIT, __LINE__);
    }
    // Checked before the move: if this raises, m_condition is still null and the join is
    // unchanged.
    CheckRoomFor(condition.Get());
    m_condition = std::move(condition);
    Adopt(m_condition.Get());
}

Support::AutoPtr<AEBooleanExpr> AEJoin::TakeJoinCond()
{
    if (m_condition.IsNull())
    {
        RaiseInvalidOperation("TakeJoinCond", SOURCE_UNIT, __LINE__);
    }
    return AEOperandPtr::Take(m_condition);
}

Support::orvel_wstring AEJoin::JoinTypeToString(int32_t joinType)
{
    // The order must follow the enum values, since the type is the array index: 2 picks
    // AE_RIGHT_OUTER_JOIN. A new join type needs an entry here and a wider range test.
    static const char16_t* const s_names[] = {u"AE_INNER_JOIN", u"AE_LEFT_OUTER_JOIN", u"AE_RIGHT_OUTER_JOIN",
                                              u"AE_FULL_OUTER_JOIN"};
    if ((joinType < AE_INNER_JOIN) || (joinType > AE_FULL_OUTER_JOIN))
    {
        RaiseInvalidArgument("JoinTypeToString", SOURCE_UNIT, __LINE__);
    }
    return Support::orvel_wstring(s_names[joinType]);
}

AECrossJoin::AECrossJoin(Support::AutoPtr<AERelationalExpr> left, Support::AutoPtr<AERelationalExpr> right)
    : AEBinaryRelationalExpr(std::move(left), std::move(right))
{}

void AECrossJoin::Accept(AENodeVisitor* visitor)
{
    visitor->VisitCrossJoin(this);
}

AENode* AECrossJoin::Clone() const
{
    return new AECrossJoin(*this);
}

Support::orvel_wstring AECrossJoin::GetLogString() const
{
    return Support::orvel_wstring(u"AECrossJoin");
}

uint16_t AECrossJoin::GetColumnCount() const
{
    return GetJoinedColumnCount();
}

DSI::IColumn* AECrossJoin::GetColumn(uint16_t columnNumber)
{
    return GetJoinedColumn(columnNumber);
}

bool AECrossJoin::FindQColumn(const AEColumnName& name, bool caseSensitive, AEColumnInfo& columnInfo)
{
    return FindJoinedQColumn(name, caseSensitive, columnInfo);
}

void AECrossJoin::SetDataNeeded(uint16_t columnNumber, bool isNeeded)
{
    SetJoinedDataNeeded(columnNumber, isNeeded);
}

void AECrossJoin::MarkRepeatedScans()
{
    // There is no join type to consult here, so the choice never shifts to the left operand.
    if (nullptr != GetRightOperand())
    {
        GetRightOperand()->SetRepeatedlyScanned(true);
    }
}

} // namespace SQLEngine
} // namespace Orvel
