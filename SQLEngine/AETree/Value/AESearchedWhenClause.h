#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// WHEN condition THEN result of a searched CASE: a value whose type is its
// THEN value's.
class AESearchedWhenClause
    : public AEBinaryExprT<AEValueExpr, AEBooleanExpr, AEValueExpr, Support::AutoPtr<AEBooleanExpr>,
                           Support::SharedPtr<AEValueExpr>>
{
public:
    AESearchedWhenClause(Support::AutoPtr<AEBooleanExpr> condition, Support::SharedPtr<AEValueExpr> thenValue)
        : Template(std::move(condition), std::move(thenValue))
    {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SEARCHED_WHEN_CLAUSE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESearchedWhenClause, GetAsSearchedWhenClause)

    // The THEN value's; "InvalidOperation" while the THEN slot is empty.
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;

private:
    using Template = AEBinaryExprT<AEValueExpr, AEBooleanExpr, AEValueExpr, Support::AutoPtr<AEBooleanExpr>,
                                   Support::SharedPtr<AEValueExpr>>;

    AESearchedWhenClause(const AESearchedWhenClause& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
