/*
 * Hands the node to the visitor method for its own type, and builds its log text from a fixed
 * prefix and the stored name.
 */
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void PSScalarOrAggrFnParseNode::Accept(IParseTreeVisitor* visitor)
{
    visitor->VisitScalarOrAggrFnParseNode(this);
}

Support::orvel_wstring PSScalarOrAggrFnParseNode::GetLogString() const
{
    return Support::orvel_wstring(u"PS_DT_SCALARORAGGRFN: ") + m_name;
}

} // namespace SQLEngine
} // namespace Orvel
