#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The NULL value: WCHAR of length 1, typed on first use.
class AENull : public AETerminalExprT<AEValueExpr>
{
public:
    AENull();

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_NULL; }
    Support::orvel_wstring GetLogString() const override;
    Support::SqlTypeMetadata* GetMetadata() override;

private:
    // The type is made afresh on demand.
    AENull(const AENull& other) : AETerminalExprT<AEValueExpr>(other) {}

    Support::AutoPtr<Support::SqlTypeMetadata> m_type;
};

} // namespace SQLEngine
} // namespace Orvel
