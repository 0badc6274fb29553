#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

// The value list of an IN predicate (PS_NT_VALUE_LIST). Literals appended
// after its first NODES_BEFORE_TEXTS children may be held as texts instead
// of nodes, and so may signed numbers (a minus or a plus over a numeric
// literal): a list of a million values would otherwise take a node and a
// string each.
// The values are the children, then these literals, in order.
class PSValueListParseNode : public PSNonTerminalParseNode
{
public:
    static constexpr uint64_t NODES_BEFORE_TEXTS = 64;

    PSValueListParseNode();

    // Keeps the literal's kind and text, and the kind of the sign node over
    // it (PS_NT_UNARY_MINUS_SIGN or PS_NT_UNARY_PLUS_SIGN) if sign is one;
    // the nodes themselves may go.
    void AppendLiteral(const PSLiteralParseNode& literal, const PSParseNode* sign = nullptr);
    uint64_t GetLiteralCount() const noexcept { return m_ends.size(); }
    // A new node for literal i, as the one appended (without its minus);
    // the caller owns it.
    PSLiteralParseNode* MakeLiteralNode(uint64_t index) const;
    // Whether literal i was appended under a sign, a minus or a plus.
    bool IsSigned(uint64_t index) const { return 0 != (m_kinds[index] & (NEGATED | PLUS)); }
    // Whether literal i was appended under a minus.
    bool IsNegated(uint64_t index) const { return 0 != (m_kinds[index] & NEGATED); }
    void ClearLiterals();

    // "PS_NT_VALUE_LIST", and the number of literals held as texts.
    Support::orvel_wstring GetLogString() const override;
    PSParseNode* Clone() const override;

private:
    PSValueListParseNode(const PSValueListParseNode& other) = default;

    // The texts (the value between the quotes for a quoted literal).
    std::u16string m_texts;
    // End of literal i's text in m_texts.
    std::vector<uint32_t> m_ends;
    // Literal i's PSLiteralType, QUOTED added for a quoted literal, NEGATED
    // for one under a minus and PLUS for one under a plus.
    std::vector<uint8_t> m_kinds;
    static constexpr uint8_t QUOTED = 0x80;
    static constexpr uint8_t NEGATED = 0x40;
    static constexpr uint8_t PLUS = 0x20;
};

} // namespace SQLEngine
} // namespace Orvel
