#pragma once

#include <atomic>

#include "SQLEngine/Executor/ETree/Relational/ETRowListener.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEProxyColumn;
class AEQueryScope;
class ETHashGroups;
class AEValueExpr;
class AEValueList;

// Calls Update on every value of a list, in list order, for each input row of
// a group.
class ETDuplicatedRowListener : public ETRowListener
{
public:
    // The list (not owned) outlives the listener.
    explicit ETDuplicatedRowListener(ETValueList* values) : m_values(values) {}

    void OnRow() override;

private:
    ETValueList* m_values;
};

// An aggregate query: one output row per group with GROUP BY, exactly one
// without (also over no rows). The output values are aggregate functions,
// which accumulate the rows of a group (Reset, Update per row, RetrieveData),
// and grouping expressions, which other values ignore Update for.
//
// Grouped, the input is a distinct move over the input sorted on the
// grouping expressions, whose row listener must be this node's: it reports
// every row of a run while standing on it. With hash groups below the sort
// (which fold the rows of the groups they hold and pass on the others), the
// groups of the sort come first, then the held ones.
class ETAggregation : public ETBinaryLeftRelationalExprT<ETValueList>
{
public:
    // Absent operands or an absent algebraic list raise "InvalidArgument".
    // The algebraic list (not owned) outlives the node; the cancel flag may
    // be null.
    ETAggregation(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETValueList> values,
                  AEValueList* aeOutputList, const std::atomic<bool>* cancelFlag, bool isGrouped);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_AGGREGATION; }
    Support::orvel_wstring GetLogString() const override;
    // Opens the input forward only.
    void Open(uint32_t cursorType) override;
    void Close() override;
    bool IsOpen() const override { return GetLeftOperand()->IsOpen(); }
    // The groups start again.
    void Reset() override;
    // "InvalidArgument" for a column the aggregation does not have.
    DSI::IColumn* GetColumn(uint16_t column) override;
    uint16_t GetColumnCount() override { return static_cast<uint16_t>(GetRightOperand()->GetChildCount()); }
    bool IsDataNeeded(uint16_t) override { return true; }
    int64_t GetRowCount() override { return -1; }
    // "InvalidArgument" for a column the aggregation does not have.
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    bool IsBookmarkable() override { return GetLeftOperand()->IsBookmarkable(); }
    uint32_t GetBookmarkSize() override { return GetLeftOperand()->GetBookmarkSize(); }
    void GetBookmark(unsigned char* bookmark) override { GetLeftOperand()->GetBookmark(bookmark); }
    bool GotoBookmark(const unsigned char* bookmark) override
    {
        return GetLeftOperand()->GotoBookmark(bookmark);
    }

    // The listener the grouping input reports each row of a group to.
    ETRowListener* GetRowListener() noexcept { return &m_rowListener; }
    bool IsGrouped() const noexcept { return m_isGrouped; }
    // The hash groups in the input (not owned; null for none).
    void SetHashGroups(ETHashGroups* groups) noexcept { m_hashGroups = groups; }

protected:
    // "OperationCanceled" before each group and, without GROUP BY, before
    // each input row.
    bool DoMove(const ETMoveRequest& request) override;

private:
    void CheckCanceled() const;

    AEValueList* m_aeOutputList;
    ETDuplicatedRowListener m_rowListener;
    bool m_isGrouped;
    const std::atomic<bool>* m_cancelFlag;
    bool m_isDone = false;
    ETHashGroups* m_hashGroups = nullptr;
};

// The projection under a grouped aggregation: a new list holding, in output
// order, the grouping expressions and the arguments of the aggregates that
// read columns. In the output list every grouping expression is replaced by a
// proxy column of its entry in the new list, and every such aggregate takes a
// proxy of its argument's entry as its argument; aggregates over constants
// and COUNT(*) stay as they are.
Support::AutoPtr<AEValueList> BuildGroupingProjection(AEValueList* outputList, AEQueryScope* scope);

// Appends the expression to the list and returns a proxy column of the
// scope standing for that entry.
Support::SharedPtr<AEProxyColumn>
AppendProxyColumn(AEValueList* list, Support::SharedPtr<AEValueExpr> expression, AEQueryScope* scope);

} // namespace SQLEngine
} // namespace Orvel
