/*
 * Filters an operand's rows by a condition, passing the operand's columns and index metadata
 * through unchanged. The condition is owned here and can be moved out with TakeSelectCond and
 * returned with SetSelectCond. In between, the node stays in the tree with a null child 1, so code
 * that walks or copies it must cope with that.
 */
#include "SQLEngine/AETree/Relational/AESelect.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AESelect.cpp";
} // namespace

AESelect::AESelect(Support::AutoPtr<AERelationalExpr> operand, Support::AutoPtr<AEBooleanExpr> condition)
    : AEUnaryRelationalExpr(std::move(operand)), m_condition(std::move(condition))
{
    if (m_condition.IsNull())
    {
        RaiseInvalidArgument("AESelect", SOURCE_UNIT, __LINE__);
    }
    CheckRoomFor(m_condition.Get());
    Adopt(m_condition.Get());
}

AESelect::AESelect(const AESelect& other)
    : AEUnaryRelationalExpr(other), m_condition(AEOperandPtr::CloneOf(other.m_condition))
{
    // The source may be copied while its condition is taken away; the copy then has none either,
    // and there is nothing to adopt.
    if (!m_condition.IsNull())
    {
        Adopt(m_condition.Get());
    }
}

void AESelect::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSelect(this);
}

AENode* AESelect::Clone() const
{
    return new AESelect(*this);
}

Support::orvel_wstring AESelect::GetLogString() const
{
    return Support::orvel_wstring(u"AESelect");
}

const AENode* AESelect::GetChild(uint64_t index) const
{
    return const_cast<AESelect*>(this)->GetChild(index);
}

AENode* AESelect::GetChild(uint64_t index)
{
    if (1 == index)
    {
        return m_condition.Get();
    }
    return AEUnaryRelationalExpr::GetChild(index);
}

uint16_t AESelect::GetColumnCount() const
{
    // The operand is tested on each call, so a node without one raises an exception here instead
    // of dereferencing null.
    if (nullptr == GetOperand())
    {
        throw AEInvalidAetException(
            Support::MakeSourcePositionParameters("GetColumnCount", SOURCE_UNIT, __LINE__));
    }
    return GetOperand()->GetColumnCount();
}

DSI::IColumn* AESelect::GetColumn(uint16_t columnNumber)
{
    if (nullptr == GetOperand())
    {
        throw AEInvalidAetException(
            Support::MakeSourcePositionParameters("GetColumn", SOURCE_UNIT, __LINE__));
    }
    return GetOperand()->GetColumn(columnNumber);
}

IIndexMetadataList* AESelect::GetIndexMetadataList()
{
    return GetOperand()->GetIndexMetadataList();
}

Support::AutoPtr<AEBooleanExpr> AESelect::TakeSelectCond()
{
    if (m_condition.IsNull())
    {
        RaiseInvalidOperation("TakeSelectCond", SOURCE_UNIT, __LINE__);
    }
    return AEOperandPtr::Take(m_condition);
}

void AESelect::SetSelectCond(Support::AutoPtr<AEBooleanExpr> condition)
{
    if (condition.IsNull())
    {
        RaiseInvalidArgument("SetSelectCond", SOURCE_UNIT, __LINE__);
    }
    // A held condition is never silently replaced: to exchange it, call TakeSelectCond first and
    // then this method.
    if (!m_condition.IsNull())
    {
        RaiseInvalidOperation("SetSelectCond", SOURCE_UNIT, __LINE__);
    }
    // Checked before the move, so that if it throws, m_condition is still null and the node is as
    // it was before the call.
    CheckRoomFor(condition.Get());
    m_condition = std::move(condition);
    // Uses m_condition because the move has already emptied the parameter.
    Adopt(m_condition.Get());
}

} // namespace SQLEngine
} // namespace Orvel
