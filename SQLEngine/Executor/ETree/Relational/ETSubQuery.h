#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

// A sub-query used as a relation: a derived table of a FROM clause, or one
// that must be evaluated again for each outer row (correlated, or with
// filters pushed into it). A correlated one is closed at each Reset and
// opened again when it is next read, once the outer row it reads stands (a
// nested loop resets its inner side, conditions included, before the outer
// side is on a row); as an outer-join operand without a row it reads NULLs.
class ETSubQuery : public ETUnaryRelationalExpr
{
public:
    // An absent input raises "InvalidArgument". A correlated sub-query marks
    // its input to keep its caches over each re-evaluation. The columns are
    // the input's first columnCount: the input may carry more (sort keys the
    // sub-query does not select), which no one reads through it.
    ETSubQuery(Support::AutoPtr<ETRelationalExpr> input, bool isCorrelated, bool isOuterJoinOperand,
               bool isDerivedTable, uint16_t columnCount);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SUB_QUERY; }
    Support::orvel_wstring GetLogString() const override;
    void Open(uint32_t cursorType) override;
    void Close() override;
    bool IsOpen() const override { return m_isCorrelated || GetOperand()->IsOpen(); }
    void Reset() override;
    DSI::IColumn* GetColumn(uint16_t column) override { return GetOperand()->GetColumn(column); }
    uint16_t GetColumnCount() override { return m_columnCount; }
    bool IsDataNeeded(uint16_t column) override { return GetOperand()->IsDataNeeded(column); }
    int64_t GetRowCount() override;
    // As an outer-join operand without a row: NULL, and "InvalidArgument"
    // for a column the sub-query does not have.
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    bool IsBookmarkable() override { return false; }

    bool IsCorrelated() const noexcept { return m_isCorrelated; }
    bool IsOuterJoinOperand() const noexcept { return m_isOuterJoinOperand; }
    bool IsDerivedTable() const noexcept { return m_isDerivedTable; }

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    int32_t m_cursorType = 0;
    uint16_t m_columnCount;
    bool m_isCorrelated;
    bool m_isOuterJoinOperand;
    bool m_isDerivedTable;
    bool m_hasRow = false;
    // Correlated: the input is opened when next read.
    bool m_isOpenPending = false;

    void OpenIfPending();
};

} // namespace SQLEngine
} // namespace Orvel
