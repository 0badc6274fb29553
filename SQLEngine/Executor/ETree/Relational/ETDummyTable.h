/*
 * Gives relations that yield a single row, for queries that need a row source without a table. The
 * template holds the one piece of cursor state, a flag that the first move sets and Rewind clears,
 * and refuses bookmarks. The derived classes supply the columns and must call Rewind from both
 * Close and Reset, or the row would not come back on a second pass.
 */
#pragma once

#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A relation of exactly one row, then none until Reset or Close; no
// bookmarks.
template <typename Base> class ETOneRowRelationT : public Base
{
public:
    // Stays 1 even after the row has been consumed; it is the size of the relation, not what is
    // left.
    int64_t GetRowCount() override { return 1; }
    bool IsBookmarkable() override { return false; }
    uint32_t GetBookmarkSize() override { return 0; }
    // "InvalidOperation".
    void GetBookmark(unsigned char*) override
    {
        ETNode::RaiseInvalidOperation("GetBookmark", TEMPLATE_UNIT, __LINE__);
    }
    bool GotoBookmark(const unsigned char*) override
    {
        ETNode::RaiseInvalidOperation("GotoBookmark", TEMPLATE_UNIT, __LINE__);
    }

protected:
    using Base::Base;

    bool DoMove(const ETMoveRequest&) override
    {
        // The first move sets the flag and returns true; later ones return false until Rewind.
        if (m_moved)
        {
            return false;
        }
        m_moved = true;
        return true;
    }
    // Touches the flag alone, so a class with operands has to reset or close them itself.
    void Rewind() noexcept { m_moved = false; }

private:
    // Errors raised in the template pair this path with __LINE__, which counts lines of this
    // header.
    static constexpr const char* TEMPLATE_UNIT = "SQLEngine/Executor/ETree/Relational/ETDummyTable.h";

    bool m_moved = false;
};

// One row without columns (a query without FROM); any column reads NULL.
class ETDummyTable : public ETOneRowRelationT<ETRelationalExpr>
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_DUMMY_TABLE; }
    uint64_t GetChildCount() const override { return 0; }
    // No children: "InvalidOperation" ("GetChild").
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;
    // Nothing to acquire, and no rewind either: a second pass relies on Close or Reset having
    // cleared the flag.
    void Open(uint32_t) override {}
    void Close() override { Rewind(); }
    bool IsOpen() const override { return true; }
    void Reset() override { Rewind(); }
    DSI::IColumn* GetColumn(uint16_t) override { return nullptr; }
    DSI::IColumns* GetColumns() override { return nullptr; }
    uint16_t GetColumnCount() override { return 0; }
    bool IsDataNeeded(uint16_t) override { return false; }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
};

// One row whose column i is value i of a list.
class ETTableConstructor
    : public ETOneRowRelationT<ETUnaryExprT<ETRelationalExpr, ETValueList, Support::AutoPtr<ETValueList>>>
{
public:
    // Takes over the list; the caller's pointer is moved from.
    explicit ETTableConstructor(Support::AutoPtr<ETValueList> values) : ETOneRowRelationT(std::move(values))
    {}

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_TABLE_CONSTRUCTOR; }
    Support::orvel_wstring GetLogString() const override;
    // Opens the values.
    void Open(uint32_t) override { GetOperand()->OpenElements(); }
    void Close() override;
    // The values hold the open state, so no separate flag can disagree with them.
    bool IsOpen() const override { return GetOperand()->AreElementsOpen(); }
    void Reset() override;
    // "InvalidOperation".
    DSI::IColumn* GetColumn(uint16_t column) override;
    uint16_t GetColumnCount() override { return static_cast<uint16_t>(GetOperand()->GetChildCount()); }
    bool IsDataNeeded(uint16_t) override { return true; }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
};

} // namespace SQLEngine
} // namespace Orvel
