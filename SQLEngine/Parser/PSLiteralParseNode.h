#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// A literal: its type and its text as the scanner gave it.
//
// A character string literal may keep only its value, the text between its
// enclosing quotes: its text as written is then made when first asked for.
// The statement tree takes the value itself, so that a long literal is not
// held a second time without its quotes.
class PSLiteralParseNode : public PSParseNode
{
public:
    PSLiteralParseNode(Support::orvel_wstring text, PSLiteralType literalType);
    // A literal written in single quotes, from its value (doubled quotes
    // already made one).
    static PSLiteralParseNode* FromQuotedValue(Support::orvel_wstring value, PSLiteralType literalType);

    PSParseNodeType GetNodeType() const override { return PS_DT_LITERAL; }
    void Accept(IParseTreeVisitor* visitor) override;
    PSLiteralType GetLiteralType() const override { return m_literalType; }
    void SetLiteralType(PSLiteralType literalType) noexcept { m_literalType = literalType; }
    // The text as written, quotes included.
    const Support::orvel_wstring& GetStringValue() const override;
    void SetStringValue(const Support::orvel_wstring& value) override;
    // The value between the quotes of a literal made FromQuotedValue; null
    // for any other.
    const Support::orvel_wstring* GetQuotedValue() const noexcept
    {
        return m_isQuoted ? &m_quotedValue : nullptr;
    }
    // "PS_DT_LITERAL: " and the text.
    Support::orvel_wstring GetLogString() const override;
    PSParseNode* Clone() const override { return new PSLiteralParseNode(*this); }

private:
    PSLiteralParseNode(const PSLiteralParseNode& other) = default;

    PSLiteralType m_literalType;
    Support::orvel_wstring m_quotedValue;
    bool m_isQuoted = false;
    // The text as written has been made from the quoted value.
    mutable bool m_isTextMade = false;
};

} // namespace SQLEngine
} // namespace Orvel
