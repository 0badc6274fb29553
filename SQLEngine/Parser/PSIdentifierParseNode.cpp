/*
 * Builds an identifier node from its text and quoted mark, and presents it to visitors and logs.
 */
#include "SQLEngine/Parser/PSIdentifierParseNode.h"

#include <utility>

#include "SQLEngine/Parser/IParseTreeVisitor.h"

namespace Orvel {
namespace SQLEngine {

PSIdentifierParseNode::PSIdentifierParseNode(Support::orvel_wstring text, int32_t quotedMark)
    : m_quotedMark(quotedMark)
{
    TakeStringValue(std::move(text));
}

void PSIdentifierParseNode::Accept(IParseTreeVisitor* visitor)
{
    visitor->VisitIdentifierParseNode(this);
}

Support::orvel_wstring PSIdentifierParseNode::GetLogString() const
{
    // The mark is not shown: ORDERS logs as "PS_DT_IDENTIFIER: ORDERS" with either mark.
    return Support::orvel_wstring(u"PS_DT_IDENTIFIER: ") + GetStringValue();
}

} // namespace SQLEngine
} // namespace Orvel
