#pragma once

#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace SQLEngine {

class ICoercionHandler;

// CASE operand WHEN value THEN result ... [ELSE result] END. When built (and
// when its operand or ELSE is set again) it fixes, for every WHEN clause, the
// type under which the operand is compared with the WHEN value, and for
// itself the result type of all branches. NULL branches are dropped before
// the branches are united: a CASE with a NULL branch or without ELSE is
// nullable.
class AESimpleCase : public AEValueExpr
{
public:
    // The operand and the WHEN list must be given; the ELSE may be null.
    // "IncompatibleCaseResultTypes" ("(T1, T2 ...)") for branches without a
    // common type.
    AESimpleCase(Support::SharedPtr<AEValueExpr> operand, Support::AutoPtr<AEValueList> whenList,
                 Support::SharedPtr<AEValueExpr> elseClause, ICoercionHandler* handler);
    ~AESimpleCase() override;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SIMPLE_CASE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESimpleCase, GetAsSimpleCase)

    // 0 the operand, 1 the WHEN list, 2 the ELSE when there is one.
    uint64_t GetNumChildren() const override;
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    AEValueExpr* GetCaseOperand() const;
    void SetCaseOperand(Support::SharedPtr<AEValueExpr> operand);
    Support::SharedPtr<AEValueExpr> TakeCaseOperand();
    AEValueExpr* GetElseClause() const;
    void SetElseClause(Support::SharedPtr<AEValueExpr> elseClause);
    Support::SharedPtr<AEValueExpr> TakeElseClause();
    AEValueList* GetWhenList() const noexcept { return m_whenList.Get(); }

    // The clauses' own types combined under the comparison rules; computed
    // once and kept by the node.
    Support::SqlTypeMetadata* GetWhenComparisonMetadata();
    // Per WHEN clause, the column attributes (the collation) under which the
    // operand is compared with that clause's value.
    const Support::AutoVector<DSI::DSIColumnMetadata>& GetWhenComparisonColumns() const noexcept
    {
        return m_whenComparisonColumns;
    }

protected:
    // Clones of the children and metadata computed afresh.
    AESimpleCase(const AESimpleCase& other);

private:
    void ComputeMetadata();
    void ComputeWhenComparison(size_t index, AEValueExpr* whenValue);

    Support::SharedPtr<AEValueExpr> m_operand;
    Support::AutoPtr<AEValueList> m_whenList;
    Support::SharedPtr<AEValueExpr> m_else;
    ICoercionHandler* m_handler;
    Support::AutoVector<Support::SqlTypeMetadata> m_whenComparisonTypes;
    Support::AutoVector<DSI::DSIColumnMetadata> m_whenComparisonColumns;
    Support::AutoPtr<Support::SqlTypeMetadata> m_whenComparisonCache;
};

} // namespace SQLEngine
} // namespace Orvel
