#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/RowBlockLayout.h"
#include "SQLEngine/Executor/TemporaryTable/ISwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/SwapStore.h"

namespace Orvel {
namespace DSI {
class IColumn;
class IColumns;
class MemoryManager;
class RowBlock;
struct MemoryBuffer;
} // namespace DSI
namespace SQLEngine {

// An append-only sequence of rows in equally sized blocks from the memory
// manager. Only some blocks stay resident; when memory or the assistant's
// resident limit runs out, an unpinned block goes to the swap file and its
// buffer is reused. Rows of a fixed width lie rows-per-block to a block;
// rows of a packed layout as many as fit.
//
// A block is pinned while it is the append block, the read block, or held by
// a caller's cursor; only unpinned blocks are evicted. One thread at a time.
class RowBlockStore
{
public:
    // Memory a reader of the store holds beside its blocks (an index's
    // records kept for probes), which the store gives up before its blocks.
    class SpareHolder
    {
    public:
        // Gives the memory back to the manager; false when none is held.
        virtual bool GiveUpSpare() noexcept = 0;

    protected:
        ~SpareHolder() = default;
    };

    // Computes the layout from the columns and the optional extra column
    // (cells in column order; packed: values by their real size; blocks no
    // larger than the manager's block size cap allows, unless the size is
    // exact), reserves up to blockQuota blocks with the memory manager (as
    // many as the limit allows) and takes the assistant. The manager is the
    // process's unless one is given. Variable-length cells of the columns
    // (not the extra one) that are not long hold at most cellLimit bytes of
    // data, whatever the declared length (for owners that keep longer
    // values elsewhere).
    RowBlockStore(uint64_t blockSize, DSI::IColumns* columns, DSI::IColumn* extraColumn,
                  uint32_t longDataInlineSize, uint64_t blockQuota, ISwapAssistant* swapAssistant,
                  DSI::MemoryManager* memoryManager = nullptr, bool isPacked = false, bool isSizeExact = false,
                  uint32_t cellLimit = NO_CELL_LIMIT);
    // An empty store of the source's layout with block quota 1, a clone of
    // its assistant, and one block: a new one, else one the source gives up,
    // else one past the limit. DSIException "DSIMemAllocErr" (HY013) when
    // none can be had.
    explicit RowBlockStore(RowBlockStore& source);
    ~RowBlockStore();

    RowBlockStore(const RowBlockStore&) = delete;
    RowBlockStore& operator=(const RowBlockStore&) = delete;

    // The block positioned on a new row: every cell NULL, or a copy of a row
    // of this layout of length bytes. Drops the reading order.
    DSI::RowBlock* AppendRow(const unsigned char* row = nullptr, uint64_t length = 0);
    // Whether a new empty row can be appended without swapping a block out:
    // the last block has room for it, or another block can be had.
    bool HasRoomForRow();
    // The next row starts a block of its own, so that the rows appended so
    // far and those after never share a block. Rows of a fixed width keep
    // filling blocks (row r stays in block r / rows per block).
    void CloseLastBlock() noexcept { m_isLastBlockClosed = m_layout.m_isPacked; }
    // Positions the caller's cursor on the row (through the reading order
    // when there is one); true when the cursor moved to another block.
    // DSIException "SwapInvalidRowNum" past the last row.
    // A location (GetLastRowLocation; UINT64_MAX: none) spares the search
    // of the row's block and its offset.
    bool GetRow(DSI::RowBlock*& cursor, uint64_t rowNumber, uint64_t location = UINT64_MAX);
    // As GetRow, but a read-only store reads a row of a swapped-out block
    // alone (where its rows' starts were kept) into a block of its own, not
    // resident: for reads that land anywhere, where the rest of the block
    // would go unread. The fourth read in a row within one block brings the
    // block back whole.
    bool GetSingleRow(DSI::RowBlock*& cursor, uint64_t rowNumber, uint64_t location = UINT64_MAX);
    // Blocks swapped out from now on keep where their rows start.
    void KeepRowStarts();
    // Unpins a caller-held block, or (null, or the read block) the store's
    // read block, which is then forgotten. Nothing while a reading order
    // holds every block.
    void ReleaseReadBlock(DSI::RowBlock* block);

    // Row n is read as the order's entry n (a uint64: block index << 32 |
    // the row's offset in its block) until rows are appended or the store is
    // cleared. Takes the buffer (from this store's memory manager); every
    // block must be resident, and stays so (pinned) while the order holds.
    // The order may hold fewer rows than the store (the rows read, and
    // counted, while it holds); appending brings back the others.
    void SetReadOrder(DSI::MemoryBuffer* order, uint64_t rowCount);
    bool HasReadOrder() const noexcept { return nullptr != m_readOrder; }
    // A read-only store's blocks change no more (until rows are appended, the
    // store is cleared or SetReadOnly(false)): a block read back from swap is
    // evicted again without being written.
    void SetReadOnly(bool isReadOnly);
    bool IsReadOnly() const noexcept { return m_isReadOnly; }
    // Rows change no more once appended, but for the cells of the row
    // appended last: a block read back from swap is evicted again without
    // being written, also while rows are appended, until rows go into it.
    void SetAppendOnly() noexcept { m_isAppendOnly = true; }
    // Whether every block is in memory.
    bool IsResident();
    // Unpins and forgets the append and read blocks.
    void ReleaseAppendAndReadBlocks();

    // Empties the store; its blocks stay allocated in the free pool.
    void Clear();
    // Makes sure the store holds blockQuota blocks; false when it cannot.
    bool PrepareBlocks();
    // Returns free blocks beyond the quota to the memory manager.
    void TrimFreeBlocks();
    // Moves one block (free, else swapped out) into the other store's free
    // pool; false while this store holds no more than its quota, or when no
    // block can be had.
    bool TransferBlockTo(RowBlockStore& other);
    // Transfers until the other store holds n blocks; false when refused.
    bool GiveBlocks(RowBlockStore& other, uint64_t n);
    // Gives one block back to the memory manager (free, else swapped out),
    // the spare holder's memory first; false while the store holds no more
    // than its quota, while a reading order holds its blocks, or when no
    // block can go.
    bool GiveUpBlock();
    // The holder (not owned; null for none) gives up its memory first.
    void SetSpareHolder(SpareHolder* holder) noexcept { m_spareHolder = holder; }
    // Where the manager refuses this store memory, the donor (not owned; it
    // outlives this store, or is unset) gives up blocks for it first: this
    // store's rows stay in memory in place of the donor's.
    void SetDonor(RowBlockStore* donor) noexcept { m_donor = donor; }
    // Whether the manager accepts a charge of n bytes, once the donor gave up
    // blocks while it did not.
    bool MakeRoom(uint64_t size);
    // Gives up blocks while the manager refuses a charge of n bytes; whether
    // it accepts it then.
    bool GiveUpBlocksFor(uint64_t size);
    // An empty block for block index k: from the free pool, a new one, an
    // evicted one, or (while the store holds fewer than a few blocks) one
    // past the memory limit. DSIException "DSIMemAllocErr" (HY013) when none
    // can be had, or the limit is reached where swapping is not allowed.
    DSI::RowBlock* GetFreeBlock(uint64_t blockIndex);
    // Makes the swap file's store unless the memory manager forbids swapping.
    void EnsureSwapStore();
    // Gives every block back to the memory manager.
    void ReleaseAllBlocks();

    uint64_t GetRowCount() const noexcept { return (nullptr != m_readOrder) ? m_orderRowCount : m_rowCount; }
    uint64_t GetBlockCount() const noexcept { return m_blockCount; }
    // The block that holds the row (which exists).
    uint64_t GetBlockIndex(uint64_t rowNumber) const;
    // Where the row appended last lies while its block stays resident: its
    // block index << 32 | its offset in the block; UINT64_MAX when unknown.
    // Rows keep their place in their block, also through the swap file.
    uint64_t GetLastRowLocation() const;
    // The location of the row at the offset in block blockIndex; UINT64_MAX
    // where either does not fit it.
    static uint64_t MakeRowLocation(uint64_t blockIndex, int64_t offset) noexcept
    {
        return ((blockIndex > UINT32_MAX) || (offset < 0) || (offset > UINT32_MAX))
                   ? UINT64_MAX
                   : ((blockIndex << 32) | static_cast<uint64_t>(offset));
    }
    // The value of the column in the row at a location, read in place (null
    // bytes for NULL; they serve until the store next changes its blocks);
    // false when the row's block is not resident or the cell references its
    // value elsewhere.
    bool GetResidentValue(uint64_t location, uint16_t column, const unsigned char*& bytes, uint32_t& length) const;
    // As GetResidentValue, of the row at that offset of the block.
    static bool GetValueInRow(const DSI::RowBlock& block, int64_t rowOffset, uint16_t column,
                              const unsigned char*& bytes, uint32_t& length);
    // Starts loading the row at a location when its block is resident.
    void PrefetchRow(uint64_t location) const;
    // The block's first row; the row count past the last block.
    uint64_t GetBlockFirstRow(uint64_t blockIndex) const;
    const DSI::RowBlockLayout& GetLayout() const noexcept { return m_layout; }
    uint64_t GetBlockQuota() const noexcept { return m_blockQuota; }
    void SetBlockQuota(uint64_t blockQuota) noexcept { m_blockQuota = blockQuota; }
    // Blocks the store holds, resident or free.
    uint64_t GetHeldBlockCount() const noexcept { return m_usedBlocks.size() + m_freeBlocks.size(); }
    bool HasSwapStore() const noexcept { return nullptr != m_swapStore; }
    // Bytes written to the swap file so far.
    uint64_t GetSwapBytesWritten() const noexcept { return m_swapBytesWritten; }
    // Bytes read back from the swap file so far.
    uint64_t GetSwapBytesRead() const noexcept { return (nullptr != m_swapStore) ? m_swapStore->GetBytesRead() : 0; }
    DSI::MemoryManager& GetMemoryManager() const noexcept { return *m_memoryManager; }

    // Points the block at row r, which it holds, through its offset table.
    static void PositionOnRow(DSI::RowBlock* block, uint64_t rowNumber, uint64_t location = UINT64_MAX);

    // The layout of rows of these columns in blocks of about blockSize bytes
    // (at most blockSizeCap, unless one row needs more). A packed layout
    // without variable-length columns, or whose longest row is too long to
    // address, falls back to full-width rows.
    static DSI::RowBlockLayout MakeLayout(uint64_t blockSize, DSI::IColumns* columns, DSI::IColumn* extraColumn,
                                          uint32_t longDataInlineSize, bool isPacked = false,
                                          uint64_t blockSizeCap = UINT64_MAX, uint32_t cellLimit = NO_CELL_LIMIT);
    // Bytes of one column's cell, header included; a variable-length cell of
    // a column that is not long holds at most cellLimit bytes of data.
    static uint32_t GetCellWidth(DSI::IColumn* column, uint32_t longDataInlineSize,
                                 uint32_t cellLimit = NO_CELL_LIMIT);
    static constexpr uint32_t NO_CELL_LIMIT = UINT32_MAX;
    // The header of a fixed-width cell; its value follows.
    static constexpr uint32_t FIXED_CELL_HEADER = 4;

private:
    // The resident block of index k, loaded from swap when it is not.
    DSI::RowBlock* FetchBlock(uint64_t blockIndex);
    // Writes the victim out; on failure it is made resident again (unpinned)
    // so that no row is lost.
    void SwapOut(DSI::RowBlock* victim);
    void RemoveFromUsed(DSI::RowBlock* block);
    // A block taken out of the store (free, else swapped out), or null
    // while the store holds no more than its quota or none can go.
    DSI::RowBlock* TakeBlock();
    // Whether a block can be added, once the donor gave up blocks for it.
    bool CanAddBlock();
    // The last block's swap copy may be out of date (rows go into it).
    void ForgetLastBlockCopy() noexcept;
    // The single row's block holds no row.
    void ForgetSingleRow() noexcept;
    // Unpins the blocks the reading order holds and gives its buffer back.
    void DropReadOrder() noexcept;

    std::unique_ptr<SwapStore> m_swapStore;
    uint64_t m_rowCount;
    uint64_t m_blockCount;
    // Each block's first row.
    std::vector<uint64_t> m_blockFirstRows;
    bool m_isLastBlockClosed;
    std::unique_ptr<ISwapAssistant> m_swapAssistant;
    DSI::RowBlock* m_appendBlock;
    DSI::RowBlock* m_readBlock;
    DSI::RowBlockLayout m_layout;
    std::vector<DSI::RowBlock*> m_usedBlocks;
    std::vector<DSI::RowBlock*> m_freeBlocks;
    uint64_t m_blockQuota;
    DSI::MemoryManager* m_memoryManager;
    uint64_t m_swapBytesWritten;
    bool m_isReadOnly;
    // By block index: the swap file's copy is the resident block's bytes.
    std::vector<bool> m_isSwapCopyCurrent;
    DSI::MemoryBuffer* m_readOrder;
    uint64_t m_orderRowCount;
    // The blocks by index while a reading order holds them.
    std::vector<DSI::RowBlock*> m_orderBlocks;
    RowBlockStore* m_donor;
    SpareHolder* m_spareHolder = nullptr;
    bool m_isRowStartsKept = false;
    bool m_isAppendOnly = false;
    // The block GetSingleRow reads a row into; it holds no row after any
    // change of the store.
    DSI::RowBlock* m_rowBlock = nullptr;
    // The block of the last GetSingleRow, and how many reads in a row it took.
    static constexpr uint32_t SINGLE_ROW_RUN = 4;
    uint64_t m_singleRowBlockIndex = UINT64_MAX;
    uint32_t m_singleRowRun = 0;
};

} // namespace SQLEngine
} // namespace Orvel
