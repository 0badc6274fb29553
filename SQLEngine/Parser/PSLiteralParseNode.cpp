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
