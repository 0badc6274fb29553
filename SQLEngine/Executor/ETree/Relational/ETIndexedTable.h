#pragma once

#include "SQLEngine/Executor/ETBookmarkSource.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A table read row by row in the order of a bookmark source (the bookmarks
// of one or more index reads); bookmarks the table cannot position on are
// passed over. Forward only. Reset replays the source.
class ETIndexedTable : public ETTable
{
public:
    // Takes the source; "InvalidArgument" for an absent table or source.
    ETIndexedTable(Support::SharedPtr<DSIExtResultSet> table,
                   Support::AutoPtr<ETBookmarkSource> bookmarkSource, bool isOuterJoinOperand);
    ~ETIndexedTable() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INDEXED_TABLE; }
    // The bookmark source.
    uint64_t GetChildCount() const override { return 1; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    // Only forward-only (0); "InvalidArgument" otherwise.
    void Open(uint32_t cursorType) override;
    // Withdraws and closes the source, then closes the table's cursor.
    void Close() override;
    // "InvalidOperation": rows are appended through the table node.
    void AppendRow() override;
    int64_t GetRowCount() override { return -1; }
    bool IsBookmarkable() override { return false; }
    // Its rows are not the table's scan's: no peeking.
    bool SetPeek(uint64_t ahead) override { return 0 == ahead; }

protected:
    // The first move after opening opens the source and hands it to the
    // table. Only the next row (2); "InvalidArgument" otherwise.
    bool DoMove(const ETMoveRequest& request) override;

private:
    Support::AutoPtr<ETBookmarkSource> m_bookmarkSource;
    bool m_isStarted = false;
};

} // namespace SQLEngine
} // namespace Orvel
