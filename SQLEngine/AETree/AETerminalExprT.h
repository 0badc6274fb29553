#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AENode.h"

namespace Orvel {
namespace SQLEngine {

// A leaf over any node base: no children, and GetChild fails for every index.
template <typename Base> class AETerminalExprT : public Base
{
public:
    uint64_t GetNumChildren() const override { return 0; }

    const AENode* GetChild(uint64_t) const override
    {
        AENode::RaiseInvalidArgument("GetChild", "SQLEngine/AETree/AETerminalExprT.h", __LINE__);
    }

    AENode* GetChild(uint64_t) override
    {
        AENode::RaiseInvalidArgument("GetChild", "SQLEngine/AETree/AETerminalExprT.h", __LINE__);
    }

protected:
    AETerminalExprT() = default;
    AETerminalExprT(const AETerminalExprT& other) : Base(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
