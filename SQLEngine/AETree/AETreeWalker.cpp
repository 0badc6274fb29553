#include "SQLEngine/AETree/AETreeWalker.h"

#include "SQLEngine/AETree/AENode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/AETreeWalker.cpp";
} // namespace

AETreeWalker::AETreeWalker(AENode* root) : m_current(nullptr), m_next(root)
{
    if (nullptr == root)
    {
        AENode::RaiseInvalidArgument("AETreeWalker", SOURCE_UNIT, __LINE__);
    }
    // Deep enough for the usual statement: one allocation, no regrowth.
    m_stack.reserve(16);
}

uint64_t AETreeWalker::GetNextLevel() const
{
    if (nullptr == m_next)
    {
        AENode::RaiseInvalidOperation("GetNextLevel", SOURCE_UNIT, __LINE__);
    }
    return m_stack.size();
}

AENode* AETreeWalker::GetNext()
{
    if (nullptr == m_next)
    {
        AENode::RaiseInvalidOperation("GetNext", SOURCE_UNIT, __LINE__);
    }
    m_current = m_next;
    if (0 != m_current->GetNumChildren())
    {
        m_stack.push_back(Level{m_current, 0});
    }
    Advance();
    return m_current;
}

void AETreeWalker::SkipCurSubTree()
{
    if (nullptr == m_current)
    {
        AENode::RaiseInvalidOperation("SkipCurSubTree", SOURCE_UNIT, __LINE__);
    }
    // While the current node's iterator is on top, the pending node came
    // from it: drop the iterator and find the next node outside the subtree.
    // (Parent links are not consulted: a shared value expression's parent
    // link names only one of its parents.)
    if (!m_stack.empty() && (m_stack.back().m_node == m_current))
    {
        m_stack.pop_back();
        Advance();
    }
}

void AETreeWalker::Advance()
{
    m_next = nullptr;
    while (!m_stack.empty())
    {
        // The child count is asked again on every step: a walk's user may
        // reshape the node it has just been given.
        Level& top = m_stack.back();
        if (top.m_index >= top.m_node->GetNumChildren())
        {
            m_stack.pop_back();
            continue;
        }
        m_next = top.m_node->GetChild(top.m_index);
        ++top.m_index;
        if (nullptr != m_next)
        {
            return;
        }
        // An emptied operand slot: nothing below it is visited.
    }
}

} // namespace SQLEngine
} // namespace Orvel
