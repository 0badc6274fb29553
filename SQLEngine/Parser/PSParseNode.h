#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "SQLEngine/Parser/PSFlagValue.h"
#include "SQLEngine/Parser/PSIntervalKind.h"
#include "SQLEngine/Parser/PSLiteralType.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "SQLEngine/Parser/PSParseNodeType.h"
#include "Support/BlockCache.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class IParseTreeVisitor;
class PSNonTerminalParseNode;

// The base of every parse-tree node: a non-terminal (a grammar construct with
// children) or one of eight leaves that carry the tokens. The nodes of one
// statement belong to its PSParseResult; links between nodes do not own.
//
// Each node records its height (1 for a leaf): a non-terminal refuses a child
// that would put it beyond SE_MAX_TREE_DEPTH, so the recursive Clone stays
// within a bounded stack.
// Node memory comes from the per-thread cache of freed blocks: a
// statement makes and frees dozens of small nodes.
class PSParseNode : public Support::BlockCached
{
public:
    virtual ~PSParseNode() = default;

    virtual PSParseNodeType GetNodeType() const = 0;
    virtual void Accept(IParseTreeVisitor* visitor) = 0;
    // Only a non-terminal has children: the defaults refuse.
    virtual void AddChild(PSParseNode* child);
    virtual uint64_t GetChildCount() const;
    virtual PSParseNode* GetChild(uint64_t index) const;
    virtual void SetChild(uint64_t index, PSParseNode* child);
    // No class supports taking a child out.
    virtual PSParseNode* TakeChild(uint64_t index);
    virtual PSFlagValue GetFlagValue() const;
    virtual PSIntervalKind GetIntervalDataType() const;
    virtual PSLiteralType GetLiteralType() const;
    // The node's line in the parse-tree log; empty here.
    virtual Support::orvel_wstring GetLogString() const;
    virtual PSNonTerminalType GetNonTerminalType() const;
    // The token text (literals, identifiers, interval literals) or the type
    // text (interval data types).
    virtual const Support::orvel_wstring& GetStringValue() const;
    virtual void SetStringValue(const Support::orvel_wstring& value);
    virtual PSNonTerminalParseNode* GetAsNonTerminalParseNode();
    // A deep copy owned by the caller (in no node list).
    virtual PSParseNode* Clone() const = 0;

    uint32_t GetHeight() const noexcept { return m_height; }

protected:
    PSParseNode() = default;
    PSParseNode(const PSParseNode& other) = default;
    PSParseNode& operator=(const PSParseNode&) = delete;

    void SetHeight(uint32_t height) noexcept { m_height = height; }
    // SetStringValue for a text the node may keep without a copy.
    void TakeStringValue(Support::orvel_wstring&& value) noexcept
    {
        m_stringValue = std::move(value);
        m_hasStringValue = true;
    }

private:
    // Left NULL until set: most nodes never carry a text, and GetStringValue
    // answers the empty text for them without a text object per node.
    Support::orvel_wstring m_stringValue;
    uint32_t m_height = 1;
    bool m_hasStringValue = false;
};

} // namespace SQLEngine
} // namespace Orvel
