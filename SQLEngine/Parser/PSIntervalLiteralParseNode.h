#pragma once

#include <cstdint>

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// An interval literal: its interval literal type (10 to 22), its value text
// (without quotes, with the sign written), leading precision (1 to 9) and
// fractional seconds precision (0 to 9); the tree builder checks the ranges.
class PSIntervalLiteralParseNode : public PSParseNode
{
public:
    PSIntervalLiteralParseNode(PSLiteralType literalType, const Support::orvel_wstring& value,
                               int32_t leadingPrecision, int32_t fractionalPrecision);

    PSParseNodeType GetNodeType() const override { return PS_DT_INTERVAL_LITERAL; }
    void Accept(IParseTreeVisitor* visitor) override;
    PSLiteralType GetLiteralType() const override { return m_literalType; }
    // "PS_DT_INTERVAL_LITERAL: ", the value, "; " and the type's label
    // ("Day-Second Interval"; none for another type).
    Support::orvel_wstring GetLogString() const override;
    PSParseNode* Clone() const override { return new PSIntervalLiteralParseNode(*this); }

    int32_t GetLeadingPrecision() const noexcept { return m_leadingPrecision; }
    int32_t GetFractionalPrecision() const noexcept { return m_fractionalPrecision; }

private:
    PSIntervalLiteralParseNode(const PSIntervalLiteralParseNode& other) = default;

    PSLiteralType m_literalType;
    int32_t m_leadingPrecision;
    int32_t m_fractionalPrecision;
};

} // namespace SQLEngine
} // namespace Orvel
