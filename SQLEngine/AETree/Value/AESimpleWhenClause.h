#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// WHEN value THEN result of a simple CASE: a value whose type is its THEN
// value's. The owning CASE gives it the type under which the CASE operand is
// compared with the WHEN value.
class AESimpleWhenClause
    : public AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>,
                           Support::SharedPtr<AEValueExpr>>
{
public:
    AESimpleWhenClause(Support::SharedPtr<AEValueExpr> whenValue, Support::SharedPtr<AEValueExpr> thenValue);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SIMPLE_WHEN_CLAUSE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESimpleWhenClause, GetAsSimpleWhenClause)

    // The THEN value's; "InvalidOperation" while the THEN slot is empty.
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;

    // Owned by the CASE; null until the CASE computed it.
    virtual Support::SqlTypeMetadata* GetComparisonMetadata() const { return m_comparisonMetadata; }
    void SetComparisonMetadata(Support::SqlTypeMetadata* metadata) noexcept
    {
        m_comparisonMetadata = metadata;
    }

protected:
    using Template = AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>,
                                   Support::SharedPtr<AEValueExpr>>;
    // Clones of both values; no comparison metadata.
    AESimpleWhenClause(const AESimpleWhenClause& other) : Template(other), m_comparisonMetadata(nullptr) {}

private:
    Support::SqlTypeMetadata* m_comparisonMetadata;
};

} // namespace SQLEngine
} // namespace Orvel
