/*
 * Keeps a literal either as its full text or, for a quoted string, as the bare value from which
 * GetStringValue builds the text on first request.
 */
#include "SQLEngine/Parser/PSLiteralParseNode.h"

#include <utility>

#include "SQLEngine/Parser/IParseTreeVisitor.h"

namespace Orvel {
namespace SQLEngine {

PSLiteralParseNode::PSLiteralParseNode(Support::orvel_wstring text, PSLiteralType literalType)
    : m_literalType(literalType)
{
    TakeStringValue(std::move(text));
}

PSLiteralParseNode* PSLiteralParseNode::FromQuotedValue(Support::orvel_wstring value,
                                                        PSLiteralType literalType)
{
    PSLiteralParseNode* node = new PSLiteralParseNode(Support::orvel_wstring(), literalType);
    node->m_quotedValue = std::move(value);
    node->m_isQuoted = true;
    return node;
}

const Support::orvel_wstring& PSLiteralParseNode::GetStringValue() const
{
    if (m_isQuoted && !m_isTextMade)
    {
        // Made once, on the first request: the node is the parse's own.
        const Support::orvel_wstring quote(u"'");
        // The value abc becomes 'abc'. The quoted value stays in place, so GetQuotedValue works
        // after this too; this class's own SetStringValue would clear it.
        const_cast<PSLiteralParseNode*>(this)->TakeStringValue(quote + m_quotedValue + quote);
        m_isTextMade = true;
    }
    return PSParseNode::GetStringValue();
}

void PSLiteralParseNode::SetStringValue(const Support::orvel_wstring& value)
{
    m_quotedValue.Clear();
    // With the mark cleared, GetStringValue returns the new text instead of building one from the
    // old value, and GetQuotedValue gives null.
    m_isQuoted = false;
    PSParseNode::SetStringValue(value);
}

void PSLiteralParseNode::Accept(IParseTreeVisitor* visitor)
{
    visitor->VisitLiteralParseNode(this);
}

Support::orvel_wstring PSLiteralParseNode::GetLogString() const
{
    return Support::orvel_wstring(u"PS_DT_LITERAL: ") + GetStringValue();
}

} // namespace SQLEngine
} // namespace Orvel
