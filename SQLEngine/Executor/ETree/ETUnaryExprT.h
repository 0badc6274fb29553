#pragma once

#include <cstdint>
#include <utility>

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

// A node of family Base with one required operand, held by Holder (AutoPtr
// for boolean, relational and statement operands, SharedPtr for values).
template <typename Base, typename Operand, typename Holder> class ETUnaryExprT : public Base
{
public:
    uint64_t GetChildCount() const override { return 1; }

    ETNode* GetChild(uint64_t index) override
    {
        if (0 != index)
        {
            ETNode::RaiseInvalidArgument("GetChild", TEMPLATE_UNIT, __LINE__);
        }
        return m_operand.Get();
    }

    Operand* GetOperand() const noexcept { return m_operand.Get(); }

protected:
    // An absent operand raises "InvalidArgument".
    explicit ETUnaryExprT(Holder operand) : m_operand(std::move(operand))
    {
        if (m_operand.IsNull())
        {
            ETNode::RaiseInvalidArgument("ETUnaryExprT", TEMPLATE_UNIT, __LINE__);
        }
    }

private:
    static constexpr const char* TEMPLATE_UNIT = "SQLEngine/Executor/ETree/ETUnaryExprT.h";

    Holder m_operand;
};

} // namespace SQLEngine
} // namespace Orvel
