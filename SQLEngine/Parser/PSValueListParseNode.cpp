/*
 * Packs literals of a value list into one text buffer with an end offset and a kind byte for each.
 * AppendLiteral extends all three together, and MakeLiteralNode rebuilds a node from them by
 * index.
 */
#include "SQLEngine/Parser/PSValueListParseNode.h"

#include <string>

namespace Orvel {
namespace SQLEngine {

PSValueListParseNode::PSValueListParseNode() : PSNonTerminalParseNode(PS_NT_VALUE_LIST) {}

void PSValueListParseNode::AppendLiteral(const PSLiteralParseNode& literal, const PSParseNode* sign)
{
    uint8_t signKind = 0;
    if ((nullptr != sign) && (PS_DT_NONTERMINAL == sign->GetNodeType()))
    {
        const PSNonTerminalType type = sign->GetNonTerminalType();
        // Any other non-terminal leaves the literal unsigned.
        signKind = (PS_NT_UNARY_MINUS_SIGN == type) ? NEGATED : ((PS_NT_UNARY_PLUS_SIGN == type) ? PLUS : 0);
    }
    const Support::orvel_wstring* quoted = literal.GetQuotedValue();
    const Support::orvel_wstring& text = (nullptr != quoted) ? *quoted : literal.GetStringValue();
    m_texts.append(text.GetConstBuffer(), static_cast<size_t>(text.GetLength()));
    // Taken after the append: "12" and then "abc" give the ends 2 and 5.
    m_ends.push_back(static_cast<uint32_t>(m_texts.size()));
    m_kinds.push_back(static_cast<uint8_t>(literal.GetLiteralType() | ((nullptr != quoted) ? QUOTED : 0) |
                                           signKind));
}

PSLiteralParseNode* PSValueListParseNode::MakeLiteralNode(uint64_t index) const
{
    // A text begins where the one before it ends: with ends 2 and 5, literal 1 starts at 2 and has
    // 3 units. The index must be below GetLiteralCount.
    const uint32_t begin = (0 == index) ? 0 : m_ends[index - 1];
    Support::orvel_wstring text(m_texts.data() + begin, static_cast<int32_t>(m_ends[index] - begin));
    // Masking the three flags leaves the low five bits for the type.
    const PSLiteralType type = static_cast<PSLiteralType>(m_kinds[index] & ~(QUOTED | NEGATED | PLUS));
    return (0 != (m_kinds[index] & QUOTED)) ? PSLiteralParseNode::FromQuotedValue(std::move(text), type)
                                            : new PSLiteralParseNode(std::move(text), type);
}

void PSValueListParseNode::ClearLiterals()
{
    m_texts.clear();
    m_ends.clear();
    m_kinds.clear();
}

Support::orvel_wstring PSValueListParseNode::GetLogString() const
{
    if (m_ends.empty())
    {
        return PSNonTerminalParseNode::GetLogString();
    }
    return PSNonTerminalParseNode::GetLogString() + Support::orvel_wstring(u" + ") +
           Support::orvel_wstring::FromAscii(std::to_string(m_ends.size())) +
           Support::orvel_wstring(u" literals");
}

PSParseNode* PSValueListParseNode::Clone() const
{
    // The copy constructor brings the packed literals along; AddChildClones sees to the child
    // nodes.
    return AddChildClones(new PSValueListParseNode(*this));
}

} // namespace SQLEngine
} // namespace Orvel
