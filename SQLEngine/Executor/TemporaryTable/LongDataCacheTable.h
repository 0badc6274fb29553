#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "DSI/IBookmarkable.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"
#include "Support/IFile.h"

namespace Orvel {
namespace SQLEngine {

// The companion of a temporary table whose long values cannot be read again
// from their source, or whose values overflowed their cells: a row per table
// row that keeps long values (appended when the row first does) and a row per
// overflowing value, one cell per long-data or overflow column, each cell the
// pair {total length, file offset} of the whole value in a cache file where
// values lie end to end (made when the first value is stored). Its bookmark
// is the 8-byte row number. Made and owned by the table's description.
class LongDataCacheTable : public TemporaryTable, public DSI::IBookmarkable
{
public:
    static constexpr uint64_t BLOCK_SIZE = 16384;
    static constexpr uint32_t BOOKMARK_SIZE = 8;
    static constexpr int32_t DEFAULT_CHUNK_SIZE = 1048576;

    // Takes the cache columns, the info (over those columns) and the
    // assistant; columnMap maps the owning table's columns to cache columns.
    LongDataCacheTable(std::unique_ptr<DSI::IColumns> cacheColumns, const std::map<uint16_t, uint16_t>& columnMap,
                       TemporaryTableInfo* info, ISwapAssistant* swapAssistant,
                       DSI::MemoryManager* memoryManager = nullptr);
    ~LongDataCacheTable() override;

    uint32_t GetBookmarkSize() override { return BOOKMARK_SIZE; }
    // The current row's number; right after a moving append, the new row's.
    void GetBookmark(unsigned char* bookmark) override;
    bool GotoBookmark(const unsigned char* bookmark) override;

    // The long value of owning-table column j in the current cache row, from
    // offset, at most maxSize bytes (-1: all); true when more remains.
    // InvalidArgumentException for a column without a cache column, or a
    // failed seek or short read.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // Whether the current cache row keeps a value of owning-table column j.
    bool HasStoredValue(uint16_t column);
    // Stores the whole value for owning-table column j in the current cache
    // row: the holder's bytes, or length bytes.
    void StoreValue(uint16_t column, const Support::SqlData& value);
    void StoreValue(uint16_t column, const void* bytes, uint32_t length);

    // The cache file: a memory file under the memory-only strategy, else a
    // swap file in the swap directory.
    static Support::IFile* MakeLongDataCacheFile(DSI::MemoryManager& memoryManager);

protected:
    // Storing one value: the file offset where it starts (the end of the
    // file), its pieces appended in order, then its pair recorded in the
    // current row's cell of owning-table column j.
    int64_t StartValue();
    void WritePiece(const Support::SqlData& piece) { WritePiece(piece.GetBuffer(), piece.GetLength()); }
    void WritePiece(const void* bytes, uint32_t length);
    void FinishValue(uint16_t column, uint64_t totalLength, int64_t start);
    // The cache column of owning-table column j; InvalidArgumentException
    // when it has none.
    uint16_t GetCacheColumn(uint16_t column) const;

    int32_t GetChunkSize() const noexcept { return m_chunkSize; }

private:
    std::unique_ptr<DSI::IColumns> m_cacheColumns;
    std::map<uint16_t, uint16_t> m_columnMap;
    Support::AutoPtr<Support::SqlTypeMetadata> m_pairMetadata;
    Support::AutoPtr<Support::SqlData> m_pairHolder;
    std::unique_ptr<Support::IFile> m_cacheFile;
    int32_t m_chunkSize;
};

} // namespace SQLEngine
} // namespace Orvel
