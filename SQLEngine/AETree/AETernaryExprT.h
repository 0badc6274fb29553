#pragma once

#include <cstdint>
#include <utility>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AEOperandPtr.h"

namespace Orvel {
namespace SQLEngine {

// A node with a first, second and third operand (children 0, 1, 2) over any
// node base, each held by its own pointer kind. Only the third operand can be
// taken out and set again.
template <typename Base, typename First, typename Second, typename Third, typename FirstPtr,
          typename SecondPtr, typename ThirdPtr>
class AETernaryExprT : public Base
{
public:
    uint64_t GetNumChildren() const override { return 3; }

    const AENode* GetChild(uint64_t index) const override
    {
        return const_cast<AETernaryExprT*>(this)->GetChild(index);
    }

    AENode* GetChild(uint64_t index) override
    {
        switch (index)
        {
        case 0:
            return m_first.Get();
        case 1:
            return m_second.Get();
        case 2:
            return m_third.Get();
        default:
            AENode::RaiseInvalidArgument("GetChild", TEMPLATE_UNIT, __LINE__);
        }
    }

    const First* GetFirstOperand() const { return m_first.Get(); }
    First* GetFirstOperand() { return m_first.Get(); }
    const Second* GetSecondOperand() const { return m_second.Get(); }
    Second* GetSecondOperand() { return m_second.Get(); }
    const Third* GetThirdOperand() const { return m_third.Get(); }
    Third* GetThirdOperand() { return m_third.Get(); }

    // Fills the empty third slot; an occupied slot is refused and the offered
    // operand released.
    void SetThirdOperand(ThirdPtr operand)
    {
        if (operand.IsNull())
        {
            AENode::RaiseInvalidArgument("SetThirdOperand", TEMPLATE_UNIT, __LINE__);
        }
        if (!m_third.IsNull())
        {
            AENode::RaiseInvalidOperation("SetThirdOperand", TEMPLATE_UNIT, __LINE__);
        }
        AENode::CheckRoomFor(operand.Get());
        AEOperandPtr::Store(m_third, operand);
        this->Adopt(m_third.Get());
    }

    ThirdPtr TakeThirdOperand()
    {
        if (m_third.IsNull())
        {
            AENode::RaiseInvalidOperation("TakeThirdOperand", TEMPLATE_UNIT, __LINE__);
        }
        return AEOperandPtr::Take(m_third);
    }

protected:
    // Takes the three operands over before checking them: a missing one is
    // refused and all are released.
    AETernaryExprT(FirstPtr first, SecondPtr second, ThirdPtr third)
        : m_first(std::move(first)), m_second(std::move(second)), m_third(std::move(third))
    {
        if (m_first.IsNull() || m_second.IsNull() || m_third.IsNull())
        {
            AENode::RaiseInvalidArgument("AETernaryExprT", TEMPLATE_UNIT, __LINE__);
        }
        AENode::CheckRoomFor(m_first.Get());
        AENode::CheckRoomFor(m_second.Get());
        AENode::CheckRoomFor(m_third.Get());
        this->Adopt(m_first.Get());
        this->Adopt(m_second.Get());
        this->Adopt(m_third.Get());
    }

    AETernaryExprT(const AETernaryExprT& other)
        : Base(other), m_first(AEOperandPtr::CloneOf(other.m_first)),
          m_second(AEOperandPtr::CloneOf(other.m_second)), m_third(AEOperandPtr::CloneOf(other.m_third))
    {
        AENode* operands[] = {m_first.Get(), m_second.Get(), m_third.Get()};
        for (AENode* operand : operands)
        {
            if (nullptr != operand)
            {
                this->Adopt(operand);
            }
        }
    }

private:
    static constexpr const char* TEMPLATE_UNIT = "SQLEngine/AETree/AETernaryExprT.h";

    FirstPtr m_first;
    SecondPtr m_second;
    ThirdPtr m_third;
};

} // namespace SQLEngine
} // namespace Orvel
