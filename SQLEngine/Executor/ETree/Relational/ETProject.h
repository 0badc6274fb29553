#pragma once

#include <vector>

#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"

namespace Orvel {
namespace SQLEngine {

class AEValueList;
class ETCachedValueExpr;

// The output columns computed as value expressions over the input's current
// row; the algebraic list of the projection describes them. A column the
// materializer hands in cached (one drawn with RAND) is computed once per
// row: the copy is dropped at each move.
class ETProject : public ETBinaryLeftRelationalExprT<ETValueList>
{
public:
    // Absent operands or an absent algebraic list raise "InvalidArgument".
    // The algebraic list (not owned) outlives the node.
    ETProject(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETValueList> values,
              AEValueList* aeValues);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_PROJECT; }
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
    bool IsOpen() const override { return GetLeftOperand()->IsOpen(); }
    void Reset() override;
    // "InvalidArgument" for a column the projection does not have.
    DSI::IColumn* GetColumn(uint16_t column) override;
    uint16_t GetColumnCount() override { return static_cast<uint16_t>(GetRightOperand()->GetChildCount()); }
    bool IsDataNeeded(uint16_t) override { return true; }
    void CountRowsAhead(uint64_t& least, uint64_t& most) override
    {
        GetLeftOperand()->CountRowsAhead(least, most);
    }
    int64_t GetRowCount() override { return GetLeftOperand()->GetRowCount(); }
    // "InvalidArgument" for a column the projection does not have.
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    bool IsBookmarkable() override { return GetLeftOperand()->IsBookmarkable(); }
    uint32_t GetBookmarkSize() override { return GetLeftOperand()->GetBookmarkSize(); }
    void GetBookmark(unsigned char* bookmark) override { GetLeftOperand()->GetBookmark(bookmark); }
    bool GotoBookmark(const unsigned char* bookmark) override;

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    // The next row's cached columns are computed anew.
    void ForgetRow();

    AEValueList* m_aeValues;
    // The cached columns among the values (owned by them).
    std::vector<ETCachedValueExpr*> m_cached;
};

} // namespace SQLEngine
} // namespace Orvel
