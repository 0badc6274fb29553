#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// TOP n and TOP n PERCENT: the first rows of the input, as many as the limit
// computed at Open allows. TOP n stops reading its input after n rows.
class ETTop : public ETUnaryRelationalExpr
{
public:
    // An absent input or count raises "InvalidArgument".
    ETTop(Support::AutoPtr<ETRelationalExpr> input, Support::SharedPtr<ETValueExpr> count, bool isPercent);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_TOP; }
    Support::orvel_wstring GetLogString() const override;
    uint64_t GetChildCount() const override { return 2; }
    // Child 0 the input, child 1 the count.
    ETNode* GetChild(uint64_t index) override;
    // Reads the count once: "InvalidValueForTopN" or "InvalidValueForTopPercent"
    // (42000) for a count that cannot be read, is NULL, or (PERCENT) lies
    // outside 0 to 100; "TopPercentCantComputeRowCount" (HY000) for PERCENT
    // over an input whose row count is unknown.
    void Open(uint32_t cursorType) override;
    void Close() override;
    bool IsOpen() const override { return GetOperand()->IsOpen() && m_count->IsOpen(); }
    // Restarts the position; the count is not read again.
    void Reset() override;
    DSI::IColumn* GetColumn(uint16_t column) override { return GetOperand()->GetColumn(column); }
    uint16_t GetColumnCount() override { return GetOperand()->GetColumnCount(); }
    bool IsDataNeeded(uint16_t column) override { return GetOperand()->IsDataNeeded(column); }
    int64_t GetRowCount() override;
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        return GetOperand()->RetrieveData(column, request);
    }

    bool IsPercent() const noexcept { return m_isPercent; }
    int64_t GetLimit() const noexcept { return m_limit; }
    ETValueExpr* GetCount() const noexcept { return m_count.Get(); }

protected:
    // First, next, prior, absolute and relative within the limit; another
    // direction raises "InvalidArgument".
    bool DoMove(const ETMoveRequest& request) override;

private:
    void ComputeLimit();
    [[noreturn]] void RaiseInvalidCount(const Support::orvel_wstring& shown) const;
    // The count as text for a message: its value when it reads as text, else
    // its log string.
    Support::orvel_wstring DescribeCount();

    Support::SharedPtr<ETValueExpr> m_count;
    int64_t m_position = 0;
    bool m_isPercent;
    int64_t m_limit = 0;
    double m_percent = 0.0;
};

} // namespace SQLEngine
} // namespace Orvel
