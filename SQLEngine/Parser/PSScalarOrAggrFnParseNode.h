#pragma once

#include <utility>

#include "SQLEngine/Parser/PSParseNode.h"

namespace Orvel {
namespace SQLEngine {

// The name of a scalar or aggregate function as written.
class PSScalarOrAggrFnParseNode : public PSParseNode
{
public:
    explicit PSScalarOrAggrFnParseNode(Support::orvel_wstring name) : m_name(std::move(name)) {}

    PSParseNodeType GetNodeType() const override { return PS_DT_SCALARORAGGRFN; }
    void Accept(IParseTreeVisitor* visitor) override;
    const Support::orvel_wstring& GetStringValue() const override { return m_name; }
    // "PS_DT_SCALARORAGGRFN: " and the name.
    Support::orvel_wstring GetLogString() const override;
    PSParseNode* Clone() const override { return new PSScalarOrAggrFnParseNode(*this); }

private:
    PSScalarOrAggrFnParseNode(const PSScalarOrAggrFnParseNode& other) = default;

    Support::orvel_wstring m_name;
};

} // namespace SQLEngine
} // namespace Orvel
