/*
 * Visits a tree in pre-order with an explicit stack of child iterators. The walker always holds
 * the next node ready, so HasMore is a null test and GetNext returns the held node after finding
 * its successor.
 */
#include "SQLEngine/Executor/ETree/ETTreeWalker.h"

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/ETTreeWalker.cpp";
} // namespace

ETNodeIterator::ETNodeIterator(ETNode* node) : m_index(0), m_node(node)
{
    if (nullptr == node)
    {
        ETNode::RaiseInvalidArgument("ETNodeIterator", SOURCE_UNIT, __LINE__);
    }
}

bool ETNodeIterator::HasMore() const
{
    return m_index < m_node->GetChildCount();
}

ETNode* ETNodeIterator::GetNext()
{
    if (!HasMore())
    {
        ETNode::RaiseInvalidOperation("GetNext", SOURCE_UNIT, __LINE__);
    }
    return m_node->GetChild(m_index++);
}

ETTreeWalker::ETTreeWalker(ETNode* root) : m_pending(root)
{
    if (nullptr == root)
    {
        ETNode::RaiseInvalidArgument("ETTreeWalker", SOURCE_UNIT, __LINE__);
    }
}

uint64_t ETTreeWalker::GetNextLevel() const
{
    if (nullptr == m_pending)
    {
        ETNode::RaiseInvalidOperation("GetNextLevel", SOURCE_UNIT, __LINE__);
    }
    // The stack has one iterator per ancestor of the pending node: a grandchild of the root finds
    // two, hence level 2.
    return m_stack.size();
}

ETNode* ETTreeWalker::GetNext()
{
    if (nullptr == m_pending)
    {
        ETNode::RaiseInvalidOperation("GetNext", SOURCE_UNIT, __LINE__);
    }
    ETNode* result = m_pending;
    if (0 != result->GetChildCount())
    {
        m_stack.emplace_back(result);
    }
    m_pending = nullptr;
    // Used-up iterators stay until now because their last child was still pending and counted them
    // for its level. For root(A(A1), B), returning A1 drops A's iterator, and the root's then
    // yields B at level 1.
    while (!m_stack.empty() && !m_stack.back().HasMore())
    {
        m_stack.pop_back();
    }
    if (!m_stack.empty())
    {
        m_pending = m_stack.back().GetNext();
    }
    return result;
}

} // namespace SQLEngine
} // namespace Orvel
