#pragma once

#include <cstdint>

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// An INTERVAL data type: its kind and precisions, and the type text built from
// them ("INTERVAL DAY(9) TO SECOND(6)").
class PSIntervalDataTypeParseNode : public PSParseNode
{
public:
    // A kind outside the thirteen is refused ("InvalidArgument").
    PSIntervalDataTypeParseNode(PSIntervalKind kind, int32_t leadingPrecision, int32_t fractionalPrecision);

    PSParseNodeType GetNodeType() const override { return PS_DT_INTERVAL_DATATYPE; }
    void Accept(IParseTreeVisitor* visitor) override;
    PSIntervalKind GetIntervalDataType() const override { return m_kind; }
    // "PS_DT_INTERVAL_DATATYPE: ", the type text and "; ".
    Support::orvel_wstring GetLogString() const override;
    PSParseNode* Clone() const override { return new PSIntervalDataTypeParseNode(*this); }

    // The ODBC SQL interval type code (101 year ... 113 minute to second).
    int16_t GetSqlType() const;
    int32_t GetLeadingPrecision() const noexcept { return m_leadingPrecision; }
    int32_t GetFractionalPrecision() const noexcept { return m_fractionalPrecision; }

private:
    PSIntervalDataTypeParseNode(const PSIntervalDataTypeParseNode& other) = default;

    PSIntervalKind m_kind;
    int32_t m_leadingPrecision;
    int32_t m_fractionalPrecision;
};

} // namespace SQLEngine
} // namespace Orvel
