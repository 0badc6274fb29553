#pragma once

#include <cstdint>
#include <utility>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AEOperandPtr.h"

namespace Orvel {
namespace SQLEngine {

// A node with a left (child 0) and a right (child 1) operand over any node
// base; each operand is held by its own pointer kind (AutoPtr or SharedPtr).
// A slot is empty only between its Take and the next Set.
template <typename Base, typename Left, typename Right, typename LeftPtr, typename RightPtr>
class AEBinaryExprT : public Base
{
public:
    uint64_t GetNumChildren() const override { return 2; }

    const AENode* GetChild(uint64_t index) const override
    {
        return const_cast<AEBinaryExprT*>(this)->GetChild(index);
    }

    AENode* GetChild(uint64_t index) override
    {
        if (0 == index)
        {
            return m_left.Get();
        }
        if (1 == index)
        {
            return m_right.Get();
        }
        AENode::RaiseInvalidArgument("GetChild", TEMPLATE_UNIT, __LINE__);
    }

    const Left* GetLeftOperand() const { return m_left.Get(); }
    Left* GetLeftOperand() { return m_left.Get(); }
    const Right* GetRightOperand() const { return m_right.Get(); }
    Right* GetRightOperand() { return m_right.Get(); }

    // Each Set fills its empty slot; an occupied slot is refused and the
    // offered operand released (an AutoPtr's operand is deleted).
    void SetLeftOperand(LeftPtr operand)
    {
        if (operand.IsNull())
        {
            AENode::RaiseInvalidArgument("SetLeftOperand", TEMPLATE_UNIT, __LINE__);
        }
        if (!m_left.IsNull())
        {
            AENode::RaiseInvalidOperation("SetLeftOperand", TEMPLATE_UNIT, __LINE__);
        }
        AENode::CheckRoomFor(operand.Get());
        AEOperandPtr::Store(m_left, operand);
        this->Adopt(m_left.Get());
    }

    void SetRightOperand(RightPtr operand)
    {
        if (operand.IsNull())
        {
            AENode::RaiseInvalidArgument("SetRightOperand", TEMPLATE_UNIT, __LINE__);
        }
        if (!m_right.IsNull())
        {
            AENode::RaiseInvalidOperation("SetRightOperand", TEMPLATE_UNIT, __LINE__);
        }
        AENode::CheckRoomFor(operand.Get());
        AEOperandPtr::Store(m_right, operand);
        this->Adopt(m_right.Get());
    }

    // Each Take empties its slot; the operand keeps its parent link.
    LeftPtr TakeLeftOperand()
    {
        if (m_left.IsNull())
        {
            AENode::RaiseInvalidOperation("TakeLeftOperand", TEMPLATE_UNIT, __LINE__);
        }
        return AEOperandPtr::Take(m_left);
    }

    RightPtr TakeRightOperand()
    {
        if (m_right.IsNull())
        {
            AENode::RaiseInvalidOperation("TakeRightOperand", TEMPLATE_UNIT, __LINE__);
        }
        return AEOperandPtr::Take(m_right);
    }

protected:
    // Takes both operands over (AutoPtr sources are emptied) before checking
    // them: a missing one is refused and both are released.
    AEBinaryExprT(LeftPtr left, RightPtr right) : m_left(std::move(left)), m_right(std::move(right))
    {
        if (m_left.IsNull() || m_right.IsNull())
        {
            AENode::RaiseInvalidArgument("AEBinaryExprT", TEMPLATE_UNIT, __LINE__);
        }
        AENode::CheckRoomFor(m_left.Get());
        AENode::CheckRoomFor(m_right.Get());
        this->Adopt(m_left.Get());
        this->Adopt(m_right.Get());
    }

    // Base part as the base copies it, and clones of both operands: an
    // operand shared by both slots gives two separate clones.
    AEBinaryExprT(const AEBinaryExprT& other)
        : Base(other), m_left(AEOperandPtr::CloneOf(other.m_left)),
          m_right(AEOperandPtr::CloneOf(other.m_right))
    {
        if (!m_left.IsNull())
        {
            this->Adopt(m_left.Get());
        }
        if (!m_right.IsNull())
        {
            this->Adopt(m_right.Get());
        }
    }

private:
    static constexpr const char* TEMPLATE_UNIT = "SQLEngine/AETree/AEBinaryExprT.h";

    LeftPtr m_left;
    RightPtr m_right;
};

} // namespace SQLEngine
} // namespace Orvel
