#pragma once

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// TOP n [PERCENT] without ORDER BY. The row limit's parent is the TOP, but it
// is not a child: walkers and child iteration see only the operand.
class AETop : public AEUnaryRelationalExpr
{
public:
    // A null operand or row limit is refused.
    AETop(Support::AutoPtr<AERelationalExpr> operand, Support::SharedPtr<AEValueExpr> rowLimit,
          bool isPercent);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_TOP; }
    Support::orvel_wstring GetLogString() const override;
    // Two TOPs mean the same only with equal row limits and percent flags.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AETop, GetAsTop)

    // A TOP has exactly its operand's result columns.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;

    AEValueExpr* GetRowLimit() const noexcept { return m_rowLimit.Get(); }
    bool IsPercent() const noexcept { return m_isPercent; }
    // Puts a new row limit in place and hands back the old one.
    Support::SharedPtr<AEValueExpr> ReplaceRowLimit(Support::SharedPtr<AEValueExpr> rowLimit);

protected:
    AETop(const AETop& other);

private:
    Support::SharedPtr<AEValueExpr> m_rowLimit;
    bool m_isPercent;
};

} // namespace SQLEngine
} // namespace Orvel
