/*
 * Walks a parse tree by keeping the next node ready and a stack of iterators over the open levels.
 * GetNext returns the node found earlier and looks up its successor before returning.
 */
#include "SQLEngine/Parser/PSTreeWalker.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Parser/PSTreeWalker.cpp";
} // namespace

PSTreeWalker::PSTreeWalker(PSParseNode* root) : m_next(root)
{
    if (nullptr == root)
    {
        throw SEInvalidArgumentException("PSTreeWalker", SOURCE_UNIT, __LINE__);
    }
    // Deep enough for the usual statement: one block, no regrowth.
    m_stack.reserve(16);
}

PSParseNode* PSTreeWalker::GetNext()
{
    if (nullptr == m_next)
    {
        throw SEInvalidOperationException("GetNext", SOURCE_UNIT, __LINE__);
    }
    PSParseNode* result = m_next;
    // Leaves get no iterator. Pushing before the search makes a node's children come ahead of its
    // siblings.
    if (0 != result->GetChildCount())
    {
        m_stack.emplace_back(result);
    }
    m_next = nullptr;
    while (!m_stack.empty())
    {
        if (m_stack.back().HasMore())
        {
            m_next = m_stack.back().GetNext();
            break;
        }
        // This level is used up, so the search resumes in the parent's.
        m_stack.pop_back();
    }
    return result;
}

} // namespace SQLEngine
} // namespace Orvel
