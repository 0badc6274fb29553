#pragma once

#include <cstdint>

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// A "?" of the statement text, numbered from 1 in order of appearance; an
// argument left out of a procedure call is number 65535 with the default mark.
class PSParameterParseNode : public PSParseNode
{
public:
    PSParameterParseNode(uint16_t parameterNumber, bool isDefault)
        : m_parameterNumber(parameterNumber), m_isDefault(isDefault)
    {}

    PSParseNodeType GetNodeType() const override { return PS_DT_PARAMETER; }
    void Accept(IParseTreeVisitor* visitor) override;
    // "?".
    const Support::orvel_wstring& GetStringValue() const override;
    // "PS_DT_PARAMETER: " and the number.
    Support::orvel_wstring GetLogString() const override;
    PSParseNode* Clone() const override { return new PSParameterParseNode(*this); }

    virtual uint16_t GetParameterNumber() const { return m_parameterNumber; }
    virtual bool IsDefaultParameter() const { return m_isDefault; }

private:
    PSParameterParseNode(const PSParameterParseNode& other) = default;

    uint16_t m_parameterNumber;
    bool m_isDefault;
};

} // namespace SQLEngine
} // namespace Orvel
