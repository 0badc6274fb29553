/*
 * Supplies the answers a node class gives for whatever it does not override. Requests that make no
 * sense for the node throw, while the child count, the log string and the string value have
 * harmless defaults, so a tree walk can ask any node for its child count without knowing its
 * class.
 */
#include "SQLEngine/Parser/PSParseNode.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Parser/PSParseNode.cpp";
} // namespace

void PSParseNode::AddChild(PSParseNode*)
{
    throw SEInvalidOperationException("AddChild", SOURCE_UNIT, __LINE__);
}

uint64_t PSParseNode::GetChildCount() const
{
    return 0;
}

PSParseNode* PSParseNode::GetChild(uint64_t) const
{
    // With a child count of 0 every index is out of range, hence an argument error where the other
    // refusals report an invalid operation.
    throw SEInvalidArgumentException("GetChild", SOURCE_UNIT, __LINE__);
}

void PSParseNode::SetChild(uint64_t, PSParseNode*)
{
    throw SEInvalidOperationException("SetChild", SOURCE_UNIT, __LINE__);
}

PSParseNode* PSParseNode::TakeChild(uint64_t)
{
    throw SEInvalidOperationException("TakeChild", SOURCE_UNIT, __LINE__);
}

PSFlagValue PSParseNode::GetFlagValue() const
{
    throw SEInvalidOperationException("GetFlagValue", SOURCE_UNIT, __LINE__);
}

PSIntervalKind PSParseNode::GetIntervalDataType() const
{
    throw SEInvalidOperationException("GetIntervalDataType", SOURCE_UNIT, __LINE__);
}

PSLiteralType PSParseNode::GetLiteralType() const
{
    throw SEInvalidOperationException("GetLiteralType", SOURCE_UNIT, __LINE__);
}

Support::orvel_wstring PSParseNode::GetLogString() const
{
    return Support::orvel_wstring(u"");
}

PSNonTerminalType PSParseNode::GetNonTerminalType() const
{
    throw SEInvalidOperationException("GetNonTerminalType", SOURCE_UNIT, __LINE__);
}

const Support::orvel_wstring& PSParseNode::GetStringValue() const
{
    // The flag decides, not the content: a text that was set to empty is still answered from the
    // member.
    if (m_hasStringValue)
    {
        return m_stringValue;
    }
    // Never destroyed: parses may run on other threads at process exit.
    static const Support::orvel_wstring* const s_empty = new Support::orvel_wstring(u"");
    return *s_empty;
}

void PSParseNode::SetStringValue(const Support::orvel_wstring& value)
{
    m_stringValue = value;
    // Raised after the assignment, so if the copy throws on a node without a text, the node goes
    // on answering the shared empty one.
    m_hasStringValue = true;
}

PSNonTerminalParseNode* PSParseNode::GetAsNonTerminalParseNode()
{
    throw SEInvalidOperationException("GetAsNonTerminalParseNode", SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
