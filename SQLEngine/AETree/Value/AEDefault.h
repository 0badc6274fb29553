#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// DEFAULT as an inserted or assigned value: it has the type of the column
// that receives it, borrowed from that column once known.
class AEDefault : public AETerminalExprT<AEValueExpr>
{
public:
    AEDefault() = default;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_DEFAULT; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEDefault, GetAsDefault)

    // "InvalidOperation" ("GetMetadata") before SetMetadata.
    Support::SqlTypeMetadata* GetMetadata() override;
    // Not owned: the target column's type outlives the tree.
    virtual void SetMetadata(Support::SqlTypeMetadata* metadata) { m_targetType = metadata; }

private:
    AEDefault(const AEDefault& other) = default;

    Support::SqlTypeMetadata* m_targetType = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
