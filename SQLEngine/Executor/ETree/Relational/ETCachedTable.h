#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.h"
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A table that cannot be repositioned, read from the data store once: the
// first reading copies the needed columns of each row into a temporary table
// as it goes (a Reset in the middle replays the copied rows and continues
// from the source), and every later reading replays the copy. Without a
// needed column the rows are only counted. The read-once notice turns the
// caching off for good, except on a table whose caches are retained (opened
// again after each Close).
class ETCachedTable : public ETTable
{
public:
    ETCachedTable(Support::SharedPtr<DSIExtResultSet> table, bool isOuterJoinOperand);
    ~ETCachedTable() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_CACHED_TABLE; }
    // "Cached " and the table's string while caching.
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Open(uint32_t cursorType) override;
    // Only a reading of the source asks for its rows, never a replay.
    void StartReading() override;
    void Close() override;
    void Reset() override;
    // Opened again after every Close: caches even where told that it is
    // read once.
    void RetainCaches() override;
    // The complete copy's rows (replays only read them); null before.
    RowBlockStore* GetMemoryDonor() override;
    bool IsBookmarkable() override;
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    // Its rows are not the table's scan's: no peeking.
    bool SetPeek(uint64_t ahead) override { return 0 == ahead; }
    // While caching a bookmark is the 8-byte row number of the copy.
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* bookmark) override;
    bool GotoBookmark(const unsigned char* bookmark) override;

    bool IsCaching() const noexcept { return m_isCaching; }

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    void SetUpCache();
    void DiscardCache();
    // Moves the source and copies its row; false at its end.
    bool ReadSource(const ETMoveRequest& request);

    Support::AutoPtr<ETTemporaryTable> m_cacheTable;
    std::unique_ptr<ETTable> m_longDataSource;
    std::unique_ptr<ColumnSubsetView> m_cachedColumns;
    std::vector<ETDataRequest> m_columnRequests;
    // Table column to cache column, in table-column order.
    std::map<uint16_t, uint16_t> m_columnMap;
    int64_t m_currentRow = -1;
    int64_t m_cachedRowCount = 0;
    bool m_isCountOnly = false;
    bool m_isCaching;
    bool m_isSourceExhausted = false;
};

} // namespace SQLEngine
} // namespace Orvel
