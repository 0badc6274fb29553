#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// A grammar construct: its non-terminal type, its name and SQL text from the
// non-terminal maps, and its children in grammar order (not owned).
class PSNonTerminalParseNode : public PSParseNode
{
public:
    // A type in neither map (123, PS_NT_UPDATE_SOURCE) is refused.
    explicit PSNonTerminalParseNode(PSNonTerminalType type);

    PSParseNodeType GetNodeType() const override { return PS_DT_NONTERMINAL; }
    void Accept(IParseTreeVisitor* visitor) override;
    // Appends; a null child is refused, as is one that would make the tree
    // deeper than the bound ("ParsingFailure", "memory exhausted").
    void AddChild(PSParseNode* child) override;
    uint64_t GetChildCount() const override { return m_childCount; }
    PSParseNode* GetChild(uint64_t index) const override;
    // Replaces the pointer at an existing index; the node replaced stays in
    // its result's list. A null child is refused like in AddChild.
    void SetChild(uint64_t index, PSParseNode* child) override;
    // The enumerator name ("PS_NT_OUTER_JOIN").
    Support::orvel_wstring GetLogString() const override { return *m_name; }
    PSNonTerminalType GetNonTerminalType() const override { return m_type; }
    // The SQL text ("RIGHT OUTER JOIN").
    const Support::orvel_wstring& GetStringValue() const override { return *m_text; }
    PSNonTerminalParseNode* GetAsNonTerminalParseNode() override { return this; }
    // Clones every child too; the caller releases the copy with
    // PSParseResult::DeleteTree.
    PSParseNode* Clone() const override;

protected:
    // The same type, name and texts, no children.
    PSNonTerminalParseNode(const PSNonTerminalParseNode& other);
    // Gives the copy a clone of each child; the copy is deleted with its
    // children if one fails.
    PSParseNode* AddChildClones(PSNonTerminalParseNode* copy) const;

private:
    void CheckChild(const char* method, const PSParseNode* child, int32_t line) const;
    // The slot of an existing child.
    PSParseNode*& ChildSlot(uint64_t index);
    PSParseNode* ChildAt(uint64_t index) const;

    PSNonTerminalType m_type;
    // The first INLINE_CHILDREN children are held in the node itself (most
    // constructs have no more), the others in m_moreChildren.
    static constexpr uint32_t INLINE_CHILDREN = 4;
    PSParseNode* m_inlineChildren[INLINE_CHILDREN] = {};
    std::vector<PSParseNode*> m_moreChildren;
    uint64_t m_childCount = 0;
    // Entries of the non-terminal maps, which are built once and never
    // change or go: no copy of the texts per node.
    const Support::orvel_wstring* m_name;
    const Support::orvel_wstring* m_text;
};

} // namespace SQLEngine
} // namespace Orvel
