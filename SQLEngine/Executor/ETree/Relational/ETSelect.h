#pragma once

#include <memory>
#include <vector>

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedJoinProbe.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

// The rows of its input for which the condition is TRUE (WHERE, HAVING and
// ON conditions the data store did not take); FALSE and UNKNOWN drop a row.
// Over an indexed result the rows are those the probe values seek (equal
// keys, then a range), tested with the whole condition.
class ETSelect : public ETBinaryLeftRelationalExprT<ETBooleanExpr>
{
public:
    // Absent operands raise "InvalidArgument".
    ETSelect(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETBooleanExpr> condition);
    // The input must be an ETIndexedResult whose key pairs with the probes
    // (ETIndexedJoinProbe's arguments); every reading of the rows seeks
    // again with the probes' current values.
    ETSelect(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETBooleanExpr> condition,
             const std::vector<ETValueExpr*>& probes,
             const std::vector<Support::SqlTypeMetadata*>& probeTypes);
    // As above, with a range sought on the key column after the probes'.
    ETSelect(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETBooleanExpr> condition,
             const std::vector<ETValueExpr*>& probes,
             const std::vector<Support::SqlTypeMetadata*>& probeTypes, const ETIndexRange& range);
    ~ETSelect() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SELECT; }
    Support::orvel_wstring GetLogString() const override;
    void Open(uint32_t cursorType) override;
    void StartReading() override { GetLeftOperand()->StartReading(); }
    bool TellsAnswer() override { return GetLeftOperand()->TellsAnswer(); }
    bool IsAnswerIn() override { return GetLeftOperand()->IsAnswerIn(); }
    bool IsReadThroughJoin() const override { return GetLeftOperand()->IsReadThroughJoin(); }
    bool GetPartitionProgress(ETPartitionProgress& progress) const override
    {
        return GetLeftOperand()->GetPartitionProgress(progress);
    }
    void Close() override;
    bool IsOpen() const override { return GetLeftOperand()->IsOpen() && GetRightOperand()->IsOpen(); }
    void Reset() override;
    DSI::IColumn* GetColumn(uint16_t column) override { return GetLeftOperand()->GetColumn(column); }
    uint16_t GetColumnCount() override { return GetLeftOperand()->GetColumnCount(); }
    bool IsDataNeeded(uint16_t column) override { return GetLeftOperand()->IsDataNeeded(column); }
    // The rows that pass are not known before they are read.
    int64_t GetRowCount() override { return -1; }
    // At most the input's rows.
    void CountRowsAhead(uint64_t& least, uint64_t& most) override
    {
        GetLeftOperand()->CountRowsAhead(least, most);
        least = 0;
    }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        return GetLeftOperand()->RetrieveData(column, request);
    }
    bool IsBookmarkable() override { return GetLeftOperand()->IsBookmarkable(); }
    uint32_t GetBookmarkSize() override { return GetLeftOperand()->GetBookmarkSize(); }
    void GetBookmark(unsigned char* bookmark) override { GetLeftOperand()->GetBookmark(bookmark); }
    bool GotoBookmark(const unsigned char* bookmark) override
    {
        return GetLeftOperand()->GotoBookmark(bookmark);
    }

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    std::unique_ptr<ETIndexedJoinProbe> m_probe;
    // The next move seeks (after Open and Reset).
    bool m_isSeekPending = true;
};

} // namespace SQLEngine
} // namespace Orvel
