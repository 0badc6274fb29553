#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// A keyword qualifying a construct, with the non-terminal type of that
// construct.
class PSFlagParseNode : public PSParseNode
{
public:
    PSFlagParseNode(PSNonTerminalType context, PSFlagValue flag);

    PSParseNodeType GetNodeType() const override { return PS_DT_FLAG; }
    void Accept(IParseTreeVisitor* visitor) override;
    PSFlagValue GetFlagValue() const override { return m_flag; }
    PSNonTerminalType GetNonTerminalType() const override { return m_context; }
    // The flag's keyword text; a flag without text (CASCADE, RESTRICT,
    // PUBLIC, USAGE, ALL PRIVILEGES, unassigned values) raises
    // "InvalidArgument".
    const Support::orvel_wstring& GetStringValue() const override;
    // "PS_DT_FLAG: " and the keyword text, or the enumerator name for a flag
    // without text: logging a tree never fails where parsing it succeeded.
    Support::orvel_wstring GetLogString() const override;
    PSParseNode* Clone() const override { return new PSFlagParseNode(*this); }

private:
    PSFlagParseNode(const PSFlagParseNode& other) = default;

    PSFlagValue m_flag;
    PSNonTerminalType m_context;
};

} // namespace SQLEngine
} // namespace Orvel
