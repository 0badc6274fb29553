#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

// UNION ALL: every row of the left operand, then every row of the right,
// duplicates kept. A bookmark is the side's own bookmark with a last byte
// naming the side (0 left, 1 right).
class ETUnionAll : public ETBinaryRelationalExpr
{
public:
    // Absent operands raise "InvalidArgument".
    ETUnionAll(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_UNION_ALL; }
    Support::orvel_wstring GetLogString() const override;
    void Open(uint32_t cursorType) override;
    void Close() override;
    bool IsOpen() const override { return GetLeftOperand()->IsOpen() && GetRightOperand()->IsOpen(); }
    void Reset() override;
    DSI::IColumn* GetColumn(uint16_t column) override { return CurrentSide()->GetColumn(column); }
    uint16_t GetColumnCount() override { return GetLeftOperand()->GetColumnCount(); }
    bool IsDataNeeded(uint16_t column) override { return GetLeftOperand()->IsDataNeeded(column); }
    // The sum of both sides, -1 when either is unknown.
    int64_t GetRowCount() override;
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        return CurrentSide()->RetrieveData(column, request);
    }
    bool IsBookmarkable() override
    {
        return GetLeftOperand()->IsBookmarkable() && GetRightOperand()->IsBookmarkable();
    }
    uint32_t GetBookmarkSize() override { return m_bookmarkSize; }
    // "InvalidOperation" when the union has no bookmarks.
    void GetBookmark(unsigned char* bookmark) override;
    bool GotoBookmark(const unsigned char* bookmark) override;

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    ETRelationalExpr* CurrentSide() const noexcept
    {
        return m_isReadingLeft ? GetLeftOperand() : GetRightOperand();
    }

    bool m_isReadingLeft = true;
    uint16_t m_bookmarkSize = 0;
};

} // namespace SQLEngine
} // namespace Orvel
