#pragma once

#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// TOP n [PERCENT] with ORDER BY: a sort that keeps its first n rows.
class AETopNSort : public AESort
{
public:
    // The TOP value is required.
    AETopNSort(Support::AutoPtr<AERelationalExpr> operand, Support::SharedPtr<AEValueExpr> topValue,
               bool isPercent, Support::AutoPtr<std::vector<AESortSpec>> sortSpecs,
               uint16_t selectListColumnCount);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_TOP_N_SORT; }
    Support::orvel_wstring GetLogString() const override;
    // Also the TOP value and the percent flag.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AETopNSort, GetAsTopNSort)

    // 0 the operand, 1 the TOP value.
    uint64_t GetNumChildren() const override { return 2; }
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    Support::SharedPtr<AEValueExpr> GetTopValue() const { return m_topValue; }
    bool IsPercent() const noexcept { return m_isPercent; }

protected:
    AETopNSort(const AETopNSort& other);

private:
    Support::SharedPtr<AEValueExpr> m_topValue;
    bool m_isPercent;
};

} // namespace SQLEngine
} // namespace Orvel
