#pragma once

#include <vector>

#include "SQLEngine/Parser/PSParseNode.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The parse tree of one statement: its root (not owning) and the list of
// every node made while parsing it, in creation order, which owns them all.
class PSParseResult
{
public:
    PSParseResult();
    // Takes the root and the list that owns every node of the tree.
    PSParseResult(PSParseNode* root, Support::AutoPtr<std::vector<PSParseNode*>> nodes);
    // Deletes every node of the list, each with its own destructor only.
    ~PSParseResult();

    PSParseResult(const PSParseResult&) = delete;
    PSParseResult& operator=(const PSParseResult&) = delete;

    PSParseNode* GetRoot() const noexcept { return m_root; }
    void SetRoot(PSParseNode* root) noexcept { m_root = root; }

    // Takes the node over: it is deleted with the result.
    void AddNode(PSParseNode* node);
    const std::vector<PSParseNode*>& GetNodes() const { return *m_nodes; }

    // Deletes a tree whose nodes belong to no list (a Clone): every node
    // once, without recursion.
    static void DeleteTree(PSParseNode* root);

private:
    PSParseNode* m_root;
    Support::AutoPtr<std::vector<PSParseNode*>> m_nodes;
};

} // namespace SQLEngine
} // namespace Orvel
