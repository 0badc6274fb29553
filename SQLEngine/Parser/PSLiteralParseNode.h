#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// A literal: its type and its text as the scanner gave it.
class PSLiteralParseNode : public PSParseNode
{
public:
    PSLiteralParseNode(Support::orvel_wstring text, PSLiteralType literalType);

    PSParseNodeType GetNodeType() const override { return PS_DT_LITERAL; }
    void Accept(IParseTreeVisitor* visitor) override;
    PSLiteralType GetLiteralType() const override { return m_literalType; }
    // "PS_DT_LITERAL: " and the text.
    Support::orvel_wstring GetLogString() const override;
    PSParseNode* Clone() const override { return new PSLiteralParseNode(*this); }

private:
    PSLiteralParseNode(const PSLiteralParseNode& other) = default;

    PSLiteralType m_literalType;
};

} // namespace SQLEngine
} // namespace Orvel
