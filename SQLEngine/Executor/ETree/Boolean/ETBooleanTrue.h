#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"

namespace Orvel {
namespace SQLEngine {

// The condition that always holds (a searched UPDATE or DELETE whose
// condition went elsewhere).
class ETBooleanTrue : public ETBooleanExpr
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_BOOLEAN_TRUE; }
    uint64_t GetChildCount() const override { return 0; }
    // No children: "InvalidOperation" ("GetChild").
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;
    void Open() override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
    ETBoolean Evaluate() override { return ET_TRUE; }
};

} // namespace SQLEngine
} // namespace Orvel
