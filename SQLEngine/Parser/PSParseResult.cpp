/*
 * Keeps the nodes of a parse in one flat list and deletes them from it without following child
 * links, while DeleteTree follows the links instead. A node must therefore be in a list or in a
 * tree given to DeleteTree, not both, or it is deleted twice.
 */
#include "SQLEngine/Parser/PSParseResult.h"

#include <utility>

namespace Orvel {
namespace SQLEngine {

PSParseResult::PSParseResult() : m_root(nullptr), m_nodes(new std::vector<PSParseNode*>()) {}

PSParseResult::PSParseResult(PSParseNode* root, Support::AutoPtr<std::vector<PSParseNode*>> nodes)
    : m_root(root), m_nodes(std::move(nodes))
{}

PSParseResult::~PSParseResult()
{
    m_root = nullptr;
    for (PSParseNode* node : *m_nodes)
    {
        delete node;
    }
}

void PSParseResult::AddNode(PSParseNode* node)
{
    try
    {
        m_nodes->push_back(node);
    }
    catch (...)
    {
        // The caller has already handed the node over, so a failed push_back must free it here.
        delete node;
        throw;
    }
}

void PSParseResult::DeleteTree(PSParseNode* root)
{
    std::vector<PSParseNode*> pending;
    if (nullptr != root)
    {
        pending.push_back(root);
    }
    while (!pending.empty())
    {
        PSParseNode* node = pending.back();
        pending.pop_back();
        for (uint64_t i = 0; i < node->GetChildCount(); ++i)
        {
            // The children are collected before the node goes, since its links go with it.
            pending.push_back(node->GetChild(i));
        }
        delete node;
    }
}

} // namespace SQLEngine
} // namespace Orvel
