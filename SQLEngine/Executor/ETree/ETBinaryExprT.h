/*
 * Supplies the operand storage and child access of two-operand nodes. The constructor takes over
 * both holders and refuses absent operands, so GetChild and the typed getters can return their
 * pointers without a null test. Ownership stays with the holders.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

// A node of family Base with two required operands: child 0 the left, child
// 1 the right.
template <typename Base, typename Left, typename Right, typename LeftHolder, typename RightHolder>
class ETBinaryExprT : public Base
{
public:
    uint64_t GetChildCount() const override { return 2; }

    ETNode* GetChild(uint64_t index) override
    {
        switch (index)
        {
        case 0:
            return m_left.Get();
        case 1:
            return m_right.Get();
        default:
            // Reached for index 2 and above; the call does not return.
            ETNode::RaiseInvalidArgument("GetChild", TEMPLATE_UNIT, __LINE__);
        }
    }

    Left* GetLeftOperand() const noexcept { return m_left.Get(); }
    Right* GetRightOperand() const noexcept { return m_right.Get(); }

protected:
    // Absent operands raise "InvalidArgument".
    ETBinaryExprT(LeftHolder left, RightHolder right) : m_left(std::move(left)), m_right(std::move(right))
    {
        // Tests the members, not the parameters, which have already been moved from.
        if (m_left.IsNull() || m_right.IsNull())
        {
            ETNode::RaiseInvalidArgument("ETBinaryExprT", TEMPLATE_UNIT, __LINE__);
        }
    }

private:
    static constexpr const char* TEMPLATE_UNIT = "SQLEngine/Executor/ETree/ETBinaryExprT.h";

    LeftHolder m_left;
    RightHolder m_right;
};

} // namespace SQLEngine
} // namespace Orvel
