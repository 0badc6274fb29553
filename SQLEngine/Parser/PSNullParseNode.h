#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// An optional grammar element that is absent, or a placeholder where a
// construct has no value for a position.
class PSNullParseNode : public PSParseNode
{
public:
    PSNullParseNode() = default;

    PSParseNodeType GetNodeType() const override { return PS_DT_NULL; }
    void Accept(IParseTreeVisitor* visitor) override;
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"PS_DT_NULL"); }
    // "NULL".
    const Support::orvel_wstring& GetStringValue() const override;
    PSParseNode* Clone() const override { return new PSNullParseNode(*this); }

private:
    PSNullParseNode(const PSNullParseNode& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
