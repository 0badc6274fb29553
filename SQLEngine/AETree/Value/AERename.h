#pragma once

#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// a AS name. Two renames of equal values are equal whatever their names.
class AERename : public AEUnaryValueExpr
{
public:
    // An empty name is "InvalidArgument".
    AERename(Support::SharedPtr<AEValueExpr> operand, const Support::orvel_wstring& name);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_RENAME; }
    // "AERename: " and the name.
    Support::orvel_wstring GetLogString() const override;

    // The name and label of the column; the column is named from now on.
    void SetName(const Support::orvel_wstring& name);

private:
    AERename(const AERename& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
