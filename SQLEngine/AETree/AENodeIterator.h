#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

class AENode;

// Steps through the children of one node, in child order. The child count is
// asked again on every step.
class AENodeIterator
{
public:
    // A null node is refused.
    explicit AENodeIterator(AENode* node);

    bool HasMore() const;
    // The next child (null where an operand slot has been emptied); raises
    // "InvalidOperation" ("GetNext") when every child was returned.
    AENode* GetNext();

    AENode* GetNode() const noexcept { return m_node; }
    uint64_t GetIndex() const noexcept { return m_index; }

private:
    uint64_t m_index;
    AENode* m_node;
};

} // namespace SQLEngine
} // namespace Orvel
