#pragma once

#include <cstdint>
#include <deque>

namespace Orvel {
namespace SQLEngine {

class ETNode;

// Steps through the children of one node, in child order.
class ETNodeIterator
{
public:
    // A null node raises "InvalidArgument".
    explicit ETNodeIterator(ETNode* node);

    bool HasMore() const;
    // Raises "InvalidOperation" ("GetNext") when every child was returned.
    ETNode* GetNext();

private:
    uint64_t m_index;
    ETNode* m_node;
};

// Walks a tree in pre-order (parents before children, children in child
// order) without recursion, one iterator per level. A walk: while HasMore,
// GetNextLevel then GetNext. The tree must outlive the walk.
class ETTreeWalker
{
public:
    // A null root raises "InvalidArgument".
    explicit ETTreeWalker(ETNode* root);

    bool HasMore() const noexcept { return nullptr != m_pending; }
    // The depth of the node GetNext returns next (the root is 0); raises
    // "InvalidOperation" ("GetNextLevel") after the walk.
    uint64_t GetNextLevel() const;
    // Raises "InvalidOperation" ("GetNext") after the walk.
    ETNode* GetNext();

private:
    std::deque<ETNodeIterator> m_stack;
    ETNode* m_pending;
};

} // namespace SQLEngine
} // namespace Orvel
