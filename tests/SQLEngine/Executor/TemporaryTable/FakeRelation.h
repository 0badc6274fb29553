/*
 * Serves rows held in memory through the relational node interface, so that executor tests can
 * control the data and observe how it is read. A test fills the rows first and then picks one by
 * index, by bookmark or by Reset, because DoMove returns false without changing position. These
 * routes all set the same current row index, which RetrieveData and GetBookmark then use. Public
 * counters and settable fields let the test check calls and choose what the node reports.
 */
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// A relational node over rows of text cells (a missing cell is NULL), with
// 8-byte bookmarks (the row index) or none.
class FakeRelation : public ETRelationalExpr
{
public:
    struct Cell
    {
        bool m_isNull;
        std::string m_bytes;
    };
    typedef std::vector<Cell> Row;

    explicit FakeRelation(uint32_t bookmarkSize) : m_bookmarkSize(bookmarkSize) {}

    void AddRow(const Row& row) { m_rows.push_back(row); }
    void SetCurrentRow(size_t row) { m_current = row; }
    // The reference allows a cell to be edited in place, but a later AddRow may reallocate the
    // rows and leave it dangling. The index is not range-checked.
    Row& GetRow(size_t row) { return m_rows[row]; }

    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override { RaiseInvalidOperation("GetChild", "FakeRelation.h", __LINE__); }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"FakeRelation"); }
    void Reset() override { m_current = 0; }
    uint16_t GetColumnCount() override
    {
        // The first row fixes the width, so the count is 0 until a row is added.
        return m_rows.empty() ? 0 : static_cast<uint16_t>(m_rows[0].size());
    }
    int64_t GetRowCount() override { return static_cast<int64_t>(m_rows.size()); }
    bool IsBookmarkable() override { return 0 != m_bookmarkSize; }
    bool DoMove(const ETMoveRequest&) override { return false; }

    void Close() override { m_isOpen = false; }
    bool IsOpen() const override { return m_isOpen; }
    void Open(uint32_t) override
    {
        m_isOpen = true;
        ++m_openCount;
    }
    uint32_t GetBookmarkSize() override { return m_bookmarkSize; }
    // Writes 8 bytes whatever m_bookmarkSize says, so the buffer must have room for them.
    void GetBookmark(unsigned char* bookmark) override
    {
        const uint64_t row = m_current;
        std::memcpy(bookmark, &row, sizeof(row));
    }
    bool GotoBookmark(const unsigned char* bookmark) override
    {
        uint64_t row = 0;
        std::memcpy(&row, bookmark, sizeof(row));
        // The position changes even when the result is false: with 3 rows, bookmark 3 leaves
        // m_current at 3, and a following RetrieveData throws from at().
        m_current = static_cast<size_t>(row);
        return m_current < m_rows.size();
    }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override
    {
        // Counted before the lookup, so NULL cells and reads that throw are included.
        ++m_retrieveCount;
        const Cell& cell = m_rows.at(m_current).at(column);
        if (cell.m_isNull)
        {
            request.GetData()->SetNull(true);
            return false;
        }
        // Clears any NULL flag left in the caller's data object by an earlier cell.
        request.GetData()->SetNull(false);
        return DSI::DSITypeUtilities::OutputBinaryData(
            cell.m_bytes.data(), static_cast<uint32_t>(cell.m_bytes.size()), request.GetData(),
            request.GetOffset(), request.GetMaxSize());
    }

    RowBlockStore* GetMemoryDonor() override { return m_memoryDonor; }
    bool IsJoin() const override { return m_isJoin; }

    int m_retrieveCount = 0;
    int m_openCount = 0;
    // Held as a plain pointer that this class never deletes.
    RowBlockStore* m_memoryDonor = nullptr;
    bool m_isJoin = false;

private:
    uint32_t m_bookmarkSize;
    std::vector<Row> m_rows;
    size_t m_current = 0;
    // Starts true, so m_openCount stays 0 until Open is called explicitly; reads do not check this
    // flag.
    bool m_isOpen = true;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
