#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// Base of the nested-loop joins. Child 0 is the outer operand, read once;
// child 1 the inner operand, read again for every outer row; the condition,
// owned too, is no child. The right outer joins hold their written
// operands exchanged (the written right one is the outer loop) but show the
// written left operand's columns first.
class ETJoin : public ETBinaryRelationalExpr
{
public:
    ~ETJoin() override;

    bool IsJoin() const override { return true; }
    ETJoin* GetAsJoin() override { return this; }
    // Null for a cross join.
    ETBooleanExpr* GetCondition() const noexcept { return m_condition.Get(); }

    // Column i in written order; "InvalidArgument" at or past the count.
    DSI::IColumn* GetColumn(uint16_t column) override;
    uint16_t GetColumnCount() override;
    bool IsDataNeeded(uint16_t column) override;
    // The value of the side the column belongs to, or NULL (false) while
    // that side is NULL-extended (by this join or one enclosing it).
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    int64_t GetRowCount() override { return -1; }

    // Both operands bookmarkable; a bookmark is the outer operand's followed
    // by the inner operand's.
    bool IsBookmarkable() override;
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* bookmark) override;
    bool GotoBookmark(const unsigned char* bookmark) override;

    // The read-once notice reaches the outer operand only.
    void Open() override;
    void Open(uint32_t cursorType) override;
    void Close() override;
    // Rewinds the outer operand; the inner one is reset at the next outer
    // row. Both end a NULL extension.
    void Reset() override;
    bool IsOpen() const override;
    Support::orvel_wstring GetLogString() const override;

protected:
    // Takes the operands and the condition; a join kind with a condition
    // refuses an absent one ("InvalidArgument").
    ETJoin(Support::AutoPtr<ETRelationalExpr> outer, Support::AutoPtr<ETRelationalExpr> inner,
           Support::AutoPtr<ETBooleanExpr> condition, bool isConditionRequired, bool isExchanged,
           const char16_t* logName);

    ETRelationalExpr* GetOuter() const noexcept { return GetLeftOperand(); }
    ETRelationalExpr* GetInner() const noexcept { return GetRightOperand(); }
    // Only TRUE matches.
    bool IsConditionTrue() { return ET_TRUE == m_condition->Evaluate(); }

    // Back to the state in which an outer row is needed.
    virtual void ResetLoopState() = 0;
    // After both operands have opened.
    virtual void OnOpened() {}
    // From now the operand (the outer or the inner one) is NULL-extended,
    // until the next call; null: neither.
    void SetNullSide(ETRelationalExpr* side);

private:
    // The operand of a written column and its number there.
    ETRelationalExpr* MapColumn(uint16_t column, uint16_t& operandColumn, bool& isOuter);
    void ReadBookmarkSizes();

    Support::AutoPtr<ETBooleanExpr> m_condition;
    ETRelationalExpr* m_nullSide = nullptr;
    const char16_t* m_logName;
    bool m_isExchanged;
    bool m_bookmarkSizesKnown = false;
    uint16_t m_outerBookmarkSize = 0;
    uint16_t m_innerBookmarkSize = 0;
};

} // namespace SQLEngine
} // namespace Orvel
