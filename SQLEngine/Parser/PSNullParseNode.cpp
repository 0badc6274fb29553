/*
 * Gives the placeholder node its own visitor call and, as its text, a reference to the NULL token
 * text.
 */
#include "SQLEngine/Parser/PSNullParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSSqlTokenText.h"

namespace Orvel {
namespace SQLEngine {

void PSNullParseNode::Accept(IParseTreeVisitor* visitor)
{
    visitor->VisitNullParseNode(this);
}

const Support::orvel_wstring& PSNullParseNode::GetStringValue() const
{
    return PSSqlTokenText::Null();
}

} // namespace SQLEngine
} // namespace Orvel
