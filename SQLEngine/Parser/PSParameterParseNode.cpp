/*
 * Sends a parameter marker to its own visitor call and supplies its texts: the SQL text is the
 * same for every marker, and only the log line carries the number, as in "PS_DT_PARAMETER: 3".
 */
#include "SQLEngine/Parser/PSParameterParseNode.h"

#include <string>

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSSqlTokenText.h"

namespace Orvel {
namespace SQLEngine {

void PSParameterParseNode::Accept(IParseTreeVisitor* visitor)
{
    visitor->VisitParameterParseNode(this);
}

const Support::orvel_wstring& PSParameterParseNode::GetStringValue() const
{
    return PSSqlTokenText::QuestionMark();
}

Support::orvel_wstring PSParameterParseNode::GetLogString() const
{
    return Support::orvel_wstring(u"PS_DT_PARAMETER: ") +
           Support::orvel_wstring::FromAscii(std::to_string(m_parameterNumber));
}

} // namespace SQLEngine
} // namespace Orvel
