#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

// A WHERE or HAVING filter: the operand's rows for which the condition holds.
// The optimizer may take the condition away and give it back.
class AESelect : public AEUnaryRelationalExpr
{
public:
    // The condition is required.
    AESelect(Support::AutoPtr<AERelationalExpr> operand, Support::AutoPtr<AEBooleanExpr> condition);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SELECT; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESelect, GetAsSelect)

    // 0 the operand, 1 the condition (null while taken away).
    uint64_t GetNumChildren() const override { return 2; }
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    // The operand's; "InvalidAET" without one.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    IIndexMetadataList* GetIndexMetadataList() override;

    AEBooleanExpr* GetSelectCond() const noexcept { return m_condition.Get(); }
    // "InvalidOperation" without a condition.
    Support::AutoPtr<AEBooleanExpr> TakeSelectCond();
    // "InvalidArgument" for null, "InvalidOperation" over a held condition.
    void SetSelectCond(Support::AutoPtr<AEBooleanExpr> condition);

protected:
    AESelect(const AESelect& other);

private:
    Support::AutoPtr<AEBooleanExpr> m_condition;
};

} // namespace SQLEngine
} // namespace Orvel
