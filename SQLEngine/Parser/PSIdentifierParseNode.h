#pragma once

#include <cstdint>

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// An identifier; its quoted mark is 1 for an identifier written in quotes and
// for the "*" of COUNT(*), 0 otherwise.
class PSIdentifierParseNode : public PSParseNode
{
public:
    PSIdentifierParseNode(Support::orvel_wstring text, int32_t quotedMark);

    PSParseNodeType GetNodeType() const override { return PS_DT_IDENTIFIER; }
    void Accept(IParseTreeVisitor* visitor) override;
    // "PS_DT_IDENTIFIER: " and the text.
    Support::orvel_wstring GetLogString() const override;
    PSParseNode* Clone() const override { return new PSIdentifierParseNode(*this); }

    int32_t GetQuotedMark() const noexcept { return m_quotedMark; }

private:
    PSIdentifierParseNode(const PSIdentifierParseNode& other) = default;

    int32_t m_quotedMark;
};

} // namespace SQLEngine
} // namespace Orvel
