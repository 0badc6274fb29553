#pragma once

#include <cstdint>
#include <utility>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AEOperandPtr.h"

namespace Orvel {
namespace SQLEngine {

// A node with one operand over any node base. OperandPtr is AutoPtr<Operand>
// (owned alone) or SharedPtr<Operand> (value expressions). The operand is
// child 0 and its parent is the node; the slot is empty only between a
// TakeOperand and the next SetOperand.
template <typename Base, typename Operand, typename OperandPtr> class AEUnaryExprT : public Base
{
public:
    uint64_t GetNumChildren() const override { return 1; }

    const AENode* GetChild(uint64_t index) const override
    {
        CheckChildIndex(index);
        return m_operand.Get();
    }

    AENode* GetChild(uint64_t index) override
    {
        CheckChildIndex(index);
        return m_operand.Get();
    }

    const Operand* GetOperand() const { return m_operand.Get(); }
    Operand* GetOperand() { return m_operand.Get(); }

    // Fills the empty slot; an occupied slot is refused and the offered
    // operand released (an AutoPtr's operand is deleted).
    void SetOperand(OperandPtr operand)
    {
        if (operand.IsNull())
        {
            AENode::RaiseInvalidArgument("SetOperand", TEMPLATE_UNIT, __LINE__);
        }
        if (!m_operand.IsNull())
        {
            AENode::RaiseInvalidOperation("SetOperand", TEMPLATE_UNIT, __LINE__);
        }
        AENode::CheckRoomFor(operand.Get());
        AEOperandPtr::Store(m_operand, operand);
        this->Adopt(m_operand.Get());
    }

    // Empties the slot; the operand keeps its parent link.
    OperandPtr TakeOperand()
    {
        if (m_operand.IsNull())
        {
            AENode::RaiseInvalidOperation("TakeOperand", TEMPLATE_UNIT, __LINE__);
        }
        return AEOperandPtr::Take(m_operand);
    }

protected:
    // For nodes that receive their operand through SetOperand afterwards.
    AEUnaryExprT() = default;

    // Takes the operand over (an AutoPtr is emptied at the caller); a null
    // operand is refused and no node is left behind.
    explicit AEUnaryExprT(OperandPtr operand) : m_operand(std::move(operand))
    {
        if (m_operand.IsNull())
        {
            AENode::RaiseInvalidArgument("AEUnaryExprT", TEMPLATE_UNIT, __LINE__);
        }
        AENode::CheckRoomFor(m_operand.Get());
        this->Adopt(m_operand.Get());
    }

    // Base part as the base copies it, and a clone of the operand.
    AEUnaryExprT(const AEUnaryExprT& other) : Base(other), m_operand(AEOperandPtr::CloneOf(other.m_operand))
    {
        if (!m_operand.IsNull())
        {
            this->Adopt(m_operand.Get());
        }
    }

private:
    static constexpr const char* TEMPLATE_UNIT = "SQLEngine/AETree/AEUnaryExprT.h";

    static void CheckChildIndex(uint64_t index)
    {
        if (0 != index)
        {
            AENode::RaiseInvalidArgument("GetChild", TEMPLATE_UNIT, __LINE__);
        }
    }

    OperandPtr m_operand;
};

} // namespace SQLEngine
} // namespace Orvel
