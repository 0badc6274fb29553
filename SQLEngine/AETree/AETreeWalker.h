#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/AETree/AENodeIterator.h"

namespace Orvel {
namespace SQLEngine {

class AENode;

// Walks a subtree in pre-order (a node before its children, children in
// child order) without recursion: one iterator per level. It reports the depth
// of the next node and can skip the subtree below the node just returned.
// Emptied operand slots are passed over. The tree must outlive the walk.
class AETreeWalker
{
public:
    // A null root is refused.
    explicit AETreeWalker(AENode* root);

    bool HasMore() const noexcept { return nullptr != m_next; }
    // The depth of the node GetNext returns next (0 for the root).
    uint64_t GetNextLevel() const;
    AENode* GetNext();
    // The descendants of the node last returned are not returned.
    void SkipCurSubTree();

private:
    void Advance();

    // A vector reserved once: a deque allocates two blocks as soon as it is
    // made, and walkers are made many times per statement.
    std::vector<AENodeIterator> m_stack;
    AENode* m_current;
    AENode* m_next;
};

} // namespace SQLEngine
} // namespace Orvel
