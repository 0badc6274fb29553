/*
 * A table's rows are kept in memory blocks of one layout, and blocks move to a swap file and back
 * when memory runs short. A row number leads to a block index and then, through the block's offset
 * table, to the row's bytes; a location holds the block index in its high 32 bits and the byte
 * offset in its low 32 bits and skips both steps. The swap assistant tracks resident and pinned
 * blocks, while m_usedBlocks and m_freeBlocks list the blocks to hand back. Appends and reads pin
 * the block they work on, and a read order pins the whole table.
 */
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

#include <algorithm>
#include <cstring>

#include "DSI/DSIErrors.h"
#include "DSI/IColumns.h"
#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/Executor/TemporaryTable/FileSwapStore.h"
#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"
#include "Support/EncodingRegistry.h"

namespace Orvel {
namespace SQLEngine {

using Support::SqlTypeMetadata;

namespace {

// Bytes a variable-length cell takes beside its data; they are subtracted when counting how far a
// packed row can grow.
constexpr uint32_t VARIABLE_HEADER = 8;
// A packed block has room for this many of its longest rows, or for one and
// this many more bytes, whichever is less.
constexpr uint64_t PACKED_ROWS_PER_LONGEST = 4;
constexpr uint64_t PACKED_EXTRA_ROOM = 4 << 20;
// No cell is made wider than this: a wider one could not be allocated anyway,
// and the 32-bit width must not wrap.
constexpr uint64_t MAX_CELL_WIDTH = 0x7FFFFFF0;
// Blocks a store is granted past the memory limit when it has none to swap
// out: an append block, a read block and a caller's cursor or two.
constexpr size_t WORKING_BLOCKS = 4;
// Rows ahead of the one read whose bytes a reading order fetches early.
constexpr uint64_t ORDER_PREFETCH_DISTANCE = 8;
// A row sought by location loads ahead the lines a short row spans.
constexpr size_t ROW_PREFETCH_LINES = 4;
constexpr size_t CACHE_LINE = 64;

// The constructor applies this to its argument, so the layout's size cap does not depend on
// m_memoryManager being set first.
DSI::MemoryManager* ManagerOrInstance(DSI::MemoryManager* manager)
{
    return (nullptr != manager) ? manager : DSI::MemoryManager::GetInstance();
}

uint64_t RoundUpTo8(uint64_t value)
{
    // 13 becomes 16, while 16 stays 16.
    return (value + 7) & ~static_cast<uint64_t>(7);
}

// A variable-length cell has room for at least a reference to a value kept
// elsewhere (DSI::CELL_REFERENCED_VALUE), and for no more than limit bytes
// of data beside.
uint32_t VariableWidth(uint64_t dataBytes, uint64_t limit)
{
    // The limit is applied before the minimum, so a limit smaller than a reference still leaves
    // room for the reference.
    dataBytes = std::max<uint64_t>(std::min(dataBytes, limit), DSI::VARIABLE_CELL_REFERENCE_SIZE);
    return static_cast<uint32_t>(std::min<uint64_t>(VARIABLE_HEADER + std::min(dataBytes, MAX_CELL_WIDTH),
                                                    MAX_CELL_WIDTH));
}

uint32_t IntervalDataBytes(int16_t sqlType)
{
    // The sizes fit four bytes per field plus four, and four more where the type ends in seconds:
    // DAY TO SECOND has four fields, so 16 + 4 + 4 = 24.
    switch (sqlType)
    {
        case 107: // YEAR TO MONTH
        case 108: // DAY TO HOUR
        case 111: // HOUR TO MINUTE
        case 106: // SECOND
            return 12;
        case 109: // DAY TO MINUTE
        case 113: // MINUTE TO SECOND
            return 16;
        case 112: // HOUR TO SECOND
            return 20;
        case 110: // DAY TO SECOND
            return 24;
        default: // YEAR, MONTH, DAY, HOUR, MINUTE
            return 8;
    }
}

} // namespace

uint32_t RowBlockStore::GetCellWidth(DSI::IColumn* column, uint32_t longDataInlineSize, uint32_t cellLimit)
{
    const SqlTypeMetadata& metadata = *column->GetMetadata();
    const bool isText = metadata.m_isCharacter || metadata.m_isWideCharacter;
    // Tested first, so a long text or binary column gets the inline size whatever length it
    // declares.
    if (metadata.m_isLong && (isText || metadata.m_isBinary))
    {
        return VariableWidth(longDataInlineSize, longDataInlineSize);
    }
    const uint64_t columnSize = column->GetColumnSize();
    if (metadata.m_isWideCharacter)
    {
        // A WVARCHAR(n) holds n UTF-16 code units: n units of a 16- or 32-bit
        // encoding, but up to n whole characters in a byte encoding (UTF-8,
        // the database encoding of wide data where a driver chooses it).
        const int32_t unitWidth = Support::EncodingRegistry::GetCodeUnitWidth(metadata.m_encoding);
        const uint64_t bytesPerUnit = static_cast<uint64_t>(
            (1 == unitWidth) ? Support::EncodingRegistry::GetMaxBytesPerChar(metadata.m_encoding) : unitWidth);
        // The column size is capped before the multiplication so that a huge declared length
        // cannot wrap the product. For n = 100, a 16-bit encoding needs 200 bytes, and a byte
        // encoding with up to 4 bytes per character needs 400.
        return VariableWidth(std::min(columnSize, MAX_CELL_WIDTH) * bytesPerUnit, cellLimit);
    }
    if (metadata.m_isCharacter)
    {
        // A VARCHAR(n) cell holds n whole characters of its encoding.
        const uint64_t charWidth = static_cast<uint64_t>(Support::EncodingRegistry::GetMaxBytesPerChar(metadata.m_encoding));
        return VariableWidth(std::min(columnSize, MAX_CELL_WIDTH) * charWidth, cellLimit);
    }
    if (metadata.m_isBinary)
    {
        return VariableWidth(columnSize, cellLimit);
    }
    if (metadata.m_isInterval)
    {
        return FIXED_CELL_HEADER + IntervalDataBytes(metadata.m_sqlType);
    }
    // These types are settled before the exact numeric test below, so a BIGINT takes 8 data bytes
    // instead of 38.
    switch (metadata.m_sqlType)
    {
        case -5: // BIGINT
            return FIXED_CELL_HEADER + 8;
        case -11: // GUID
            return FIXED_CELL_HEADER + 20;
        case 10: // TIME
        case 92:
            return FIXED_CELL_HEADER + 12;
        default:
            break;
    }
    if (metadata.m_isExactNumeric)
    {
        return FIXED_CELL_HEADER + 38;
    }
    // A length of zero or less counts as 0 and leaves a cell of just the header.
    const uint64_t octets = (metadata.m_octetLength > 0) ? static_cast<uint64_t>(metadata.m_octetLength) : 0;
    return static_cast<uint32_t>(FIXED_CELL_HEADER + std::min(octets, MAX_CELL_WIDTH));
}

DSI::RowBlockLayout RowBlockStore::MakeLayout(uint64_t blockSize, DSI::IColumns* columns,
                                              DSI::IColumn* extraColumn, uint32_t longDataInlineSize, bool isPacked,
                                              uint64_t blockSizeCap, uint32_t cellLimit)
{
    blockSize = std::min(blockSize, blockSizeCap);
    DSI::RowBlockLayout layout;
    layout.m_isPacked = isPacked;
    uint64_t offset = isPacked ? DSI::RowBlockLayout::PACKED_ROW_HEADER : 0;
    uint64_t variableBytes = 0;
    const uint16_t count = (nullptr == columns) ? 0 : columns->GetColumnCount();
    // One step past the last column handles the extra one, so its slot comes last. The 32-bit
    // counter lets the loop end even with 65535 columns.
    for (uint32_t i = 0; i <= count; ++i)
    {
        DSI::IColumn* column = (i < count) ? columns->GetColumn(static_cast<uint16_t>(i)) : extraColumn;
        if (nullptr == column)
        {
            continue;
        }
        // The extra column (a hidden bookmark) is never cut.
        const uint32_t width = GetCellWidth(column, longDataInlineSize, (i < count) ? cellLimit : NO_CELL_LIMIT);
        const SqlTypeMetadata& metadata = *column->GetMetadata();
        const bool isVariable = metadata.m_isCharacter || metadata.m_isWideCharacter || metadata.m_isBinary;
        layout.m_columnSlots.push_back(DSI::RowBlockColumnSlot{offset, width, isVariable});
        // Padding to 8 bytes makes the next cell start at a multiple of 8 within the row.
        offset += RoundUpTo8(layout.GetInRowWidth(layout.m_columnSlots.back()));
        // Sums the data that a packed row may add to its fixed part; for unpacked rows it stays 0.
        variableBytes += (isPacked && isVariable) ? width - VARIABLE_HEADER : 0;
    }
    // A row of no columns still takes a word, so that rows can be counted
    // from the bytes of a block.
    layout.m_rowSize = std::max<uint64_t>(RoundUpTo8(offset), 8);
    layout.m_maxRowSize = layout.m_rowSize + variableBytes;
    if (isPacked && ((0 == variableBytes) || (layout.m_maxRowSize >= DSI::RowBlockLayout::PACKED_DATA_LIMIT)))
    {
        // Without variable-length data, packing gains nothing; data this far
        // from its cell cannot be addressed: rows keep every value's width.
        return MakeLayout(blockSize, columns, extraColumn, longDataInlineSize, false, blockSizeCap, cellLimit);
    }
    // A row costs its size plus an 8-byte table entry. Rows of 24 bytes in 16384 give 512 rows, a
    // table of 4096 bytes and 12288 bytes of rows. A row larger than the block size still gets a
    // block of its own, which then exceeds that size.
    layout.m_rowsPerBlock = std::max<uint64_t>(blockSize / (layout.m_rowSize + 8), 1);
    layout.m_rowsStart = layout.m_rowsPerBlock * 8;
    layout.m_blockSize = layout.m_rowsPerBlock * layout.m_rowSize + layout.m_rowsStart;
    if (isPacked)
    {
        // A block takes rows until fewer than the longest row's bytes are
        // left: room for a few of those keeps most of a block in use. Its
        // offset table has an entry for every row that fits when rows are
        // shortest, so that rows, not the table, fill the block.
        const uint64_t rowRoom = std::min({PACKED_ROWS_PER_LONGEST * layout.m_maxRowSize,
                                           layout.m_maxRowSize + PACKED_EXTRA_ROOM,
                                           std::max(layout.m_maxRowSize, blockSizeCap)});
        const uint64_t rowBytes = std::max(layout.m_blockSize - layout.m_rowsStart, rowRoom);
        // Counts how many shortest rows fit while the longest still has room. With 14528 row
        // bytes, rows of 64 and a longest row of 1064, this is 13464 / 64 + 1 = 211: after 210
        // rows 1088 bytes are left, after 211 only 1024.
        layout.m_rowsPerBlock = (rowBytes - layout.m_maxRowSize) / layout.m_rowSize + 1;
        layout.m_rowsStart = layout.m_rowsPerBlock * 8;
        layout.m_blockSize = layout.m_rowsStart + rowBytes;
    }
    else
    {
        layout.m_maxRowSize = layout.m_rowSize;
    }
    return layout;
}

void RowBlockStore::PositionOnRow(DSI::RowBlock* block, uint64_t rowNumber, uint64_t location)
{
    // A given location must belong to this block, as its block index is not checked here.
    if (UINT64_MAX != location)
    {
        block->SetCurrentRowOffset(static_cast<int64_t>(location & UINT32_MAX));
        return;
    }
    // For a block whose first row is 200, row 205 is slot 5 and its offset lies at byte 40 of the
    // data area.
    const uint64_t slot = rowNumber - static_cast<uint64_t>(block->GetFirstRowNumber());
    int64_t offset = 0;
    std::memcpy(&offset, block->GetDataArea() + slot * sizeof(int64_t), sizeof(offset));
    block->SetCurrentRowOffset(offset);
}

RowBlockStore::RowBlockStore(uint64_t blockSize, DSI::IColumns* columns, DSI::IColumn* extraColumn,
                             uint32_t longDataInlineSize, uint64_t blockQuota, ISwapAssistant* swapAssistant,
                             DSI::MemoryManager* memoryManager, bool isPacked, bool isSizeExact,
                             uint32_t cellLimit)
    : m_rowCount(0), m_blockCount(0), m_isLastBlockClosed(false), m_swapAssistant(swapAssistant),
      m_appendBlock(nullptr), m_readBlock(nullptr),
      m_layout(MakeLayout(blockSize, columns, extraColumn, longDataInlineSize, isPacked,
                          isSizeExact ? UINT64_MAX : ManagerOrInstance(memoryManager)->GetBlockSizeCap(),
                          cellLimit)),
      m_blockQuota(blockQuota), m_memoryManager(ManagerOrInstance(memoryManager)),
      m_swapBytesWritten(0), m_isReadOnly(false), m_readOrder(nullptr), m_orderRowCount(0), m_donor(nullptr)
{
    // The free list stays empty here; GetFreeBlock or PrepareBlocks fills it on first need.
    m_memoryManager->ReserveBlocks(this, blockQuota, m_layout);
}

// Makes an empty store with the source's layout and a clone of its assistant; no rows are copied.
// It needs one block to start with and tries the manager, then the source, then an allocation past
// the limit where swapping is allowed.
RowBlockStore::RowBlockStore(RowBlockStore& source)
    : m_rowCount(0), m_blockCount(0), m_isLastBlockClosed(false),
      m_swapAssistant(source.m_swapAssistant->Clone()), m_appendBlock(nullptr), m_readBlock(nullptr),
      m_layout(source.m_layout), m_blockQuota(1), m_memoryManager(source.m_memoryManager), m_swapBytesWritten(0),
      m_isReadOnly(false), m_readOrder(nullptr), m_orderRowCount(0), m_donor(nullptr)
{
    if (!m_memoryManager->AllocateBlocks(1, m_layout, m_freeBlocks, nullptr) && m_freeBlocks.empty() &&
        !source.GiveBlocks(*this, 1))
    {
        DSI::RowBlock* block =
            m_memoryManager->IsSwapAllowed() ? m_memoryManager->AllocateBlockPastLimit(0, m_layout) : nullptr;
        if (nullptr == block)
        {
            // A constructor that throws gets no destructor call, so the cleanup happens here.
            ReleaseAllBlocks();
            DSI::RaiseTemporaryMemoryExhausted();
        }
        m_freeBlocks.push_back(block);
    }
}

RowBlockStore::~RowBlockStore()
{
    ReleaseAllBlocks();
    m_memoryManager->ReleaseReservation(this);
}

// Answers the block pinned, reading it back from swap if needed. Without a swap store no block was
// ever written out, so an absent one is an error.
DSI::RowBlock* RowBlockStore::FetchBlock(uint64_t blockIndex)
{
    DSI::RowBlock* block = m_swapAssistant->GetBlock(blockIndex);
    if (nullptr != block)
    {
        return block;
    }
    if (nullptr == m_swapStore)
    {
        DSI::RaiseSwapReadError();
    }
    // This may swap out another block to make room, so pointers into unpinned blocks do not
    // outlast the call.
    block = GetFreeBlock(blockIndex);
    m_swapStore->ReadBlock(blockIndex, block);
    m_swapAssistant->AddBlock(block);
    if (m_isReadOnly || m_isAppendOnly)
    {
        // Freshly read, the block equals its copy in the file. Noting this lets SwapOut drop it
        // later without writing.
        m_isSwapCopyCurrent.resize(m_blockCount, false);
        m_isSwapCopyCurrent[blockIndex] = true;
    }
    return block;
}

void RowBlockStore::SetReadOnly(bool isReadOnly)
{
    m_isReadOnly = isReadOnly;
    // In append-only mode earlier blocks do not change, so just the last block's mark is dropped.
    // Otherwise writes may have touched any block, and the marks go together.
    if (m_isAppendOnly)
    {
        ForgetLastBlockCopy();
    }
    else
    {
        m_isSwapCopyCurrent.clear();
    }
    ForgetSingleRow();
}

void RowBlockStore::ForgetLastBlockCopy() noexcept
{
    // The marks grow when a block is read back, so there may be none for the last block yet.
    if ((0 != m_blockCount) && (m_blockCount <= m_isSwapCopyCurrent.size()))
    {
        m_isSwapCopyCurrent[m_blockCount - 1] = false;
    }
}

void RowBlockStore::ForgetSingleRow() noexcept
{
    if (nullptr != m_rowBlock)
    {
        // Empties the single-row block, so that GetSingleRow does not take an old copy for the row
        // asked for.
        m_rowBlock->Reset(UINT64_MAX);
    }
}

void RowBlockStore::KeepRowStarts()
{
    // Remembered because the swap store may not exist yet; EnsureSwapStore passes the wish on when
    // it makes one.
    m_isRowStartsKept = true;
    if (nullptr != m_swapStore)
    {
        m_swapStore->KeepRowStarts();
    }
}

// Serves scattered reads by loading one row from the swap file into m_rowBlock instead of bringing
// back a whole block. It falls back to GetRow when the store is writable, has no swap store or
// follows a read order. True tells the caller that the cursor's content changed.
bool RowBlockStore::GetSingleRow(DSI::RowBlock*& cursor, uint64_t rowNumber, uint64_t location)
{
    if (!m_isReadOnly || (nullptr == m_swapStore) || (nullptr != m_readOrder) || (rowNumber >= GetRowCount()))
    {
        return GetRow(cursor, rowNumber, location);
    }

    if ((nullptr != cursor) && (cursor == m_rowBlock))
    {
        if ((1 == cursor->GetRowCount()) && (static_cast<int64_t>(rowNumber) == cursor->GetFirstRowNumber()))
        {
            return false;
        }
        // The single-row block is not known to the swap assistant, so it must not reach the
        // unpinning below or in GetRow.
        cursor = nullptr;
    }
    const uint64_t blockIndex = (UINT64_MAX != location) ? (location >> 32) : GetBlockIndex(rowNumber);
    // Reads that stay in one block bring it back whole.
    m_singleRowRun = (blockIndex == m_singleRowBlockIndex) ? m_singleRowRun + 1 : 1;
    // Reads in blocks 5, 5 and 7 give runs of 1, 2 and 1; at SINGLE_ROW_RUN the whole block is
    // fetched.
    m_singleRowBlockIndex = blockIndex;
    // A resident block (now pinned, as GetRow would pin it) serves as it is.
    if ((m_singleRowRun >= SINGLE_ROW_RUN) || (nullptr != m_swapAssistant->GetBlock(blockIndex)))
    {
        return GetRow(cursor, rowNumber, location);
    }
    if (nullptr == m_rowBlock)
    {
        // One block beside the store's, charged past the limit if need be.
        m_rowBlock = m_memoryManager->AllocateBlock(UINT64_MAX, m_layout);
        if (nullptr == m_rowBlock)
        {
            m_rowBlock = m_memoryManager->AllocateBlockPastLimit(UINT64_MAX, m_layout);
        }
        if (nullptr == m_rowBlock)
        {
            return GetRow(cursor, rowNumber);
        }
        m_rowBlock->Reset(UINT64_MAX);
    }
    if (!m_swapStore->ReadRow(blockIndex, rowNumber, m_rowBlock))
    {
        // The failed read may have left something in the block, so it is emptied before GetRow
        // takes over.
        m_rowBlock->Reset(UINT64_MAX);
        return GetRow(cursor, rowNumber);
    }
    // The cursor leaves its former block, so that pin and the append block's are dropped, as
    // GetRow would do.
    m_swapAssistant->UnpinAppendBlock(m_appendBlock);
    m_appendBlock = nullptr;
    if (nullptr != cursor)
    {
        m_swapAssistant->UnpinReadBlock(cursor);
        if (cursor == m_readBlock)
        {
            m_readBlock = nullptr;
        }
    }
    cursor = m_rowBlock;
    // Positioned by row number on purpose: a location's offset applies to the full block, not to
    // this one, where the row is alone.
    PositionOnRow(m_rowBlock, rowNumber);
    return true;
}

bool RowBlockStore::HasRoomForRow()
{
    if (0 == m_blockCount)
    {
        return true;
    }
    // With 512 rows per block and 1000 rows, 1000 % 512 = 488, so the last block is partly filled
    // and takes more.
    if (!m_isLastBlockClosed && !m_layout.m_isPacked && (0 != (m_rowCount % m_layout.m_rowsPerBlock)))
    {
        return true;
    }
    if (!m_isLastBlockClosed && m_layout.m_isPacked && (nullptr == m_readOrder))
    {
        if (nullptr == m_appendBlock)
        {
            // A last block in swap is not read back just to answer this. If it is resident it
            // stays pinned, and AppendRow goes on with it.
            m_appendBlock = m_swapAssistant->GetBlock(m_blockCount - 1);
        }
        // As RowBlock::AppendRow: an empty packed row needs room for all it
        // may grow to, and an entry in the offset table.
        const DSI::RowBlock* last = m_appendBlock;
        if ((nullptr != last) && (last->GetRowCount() < m_layout.m_rowsPerBlock) &&
            ((last->GetRowCount() + 1) * sizeof(int64_t) <= m_layout.m_rowsStart) &&
            (last->GetUsedSize() + m_layout.m_maxRowSize <= m_layout.m_blockSize))
        {
            return true;
        }
    }
    return !m_freeBlocks.empty() || CanAddBlock();
}

bool RowBlockStore::CanAddBlock()
{
    // Asked a second time because making room may have changed the answer.
    return m_swapAssistant->CanAddBlock(m_layout) ||
           (MakeRoom(m_layout.m_blockSize + DSI::MemoryManager::BLOCK_OVERHEAD) &&
            m_swapAssistant->CanAddBlock(m_layout));
}

bool RowBlockStore::MakeRoom(uint64_t size)
{
    // The donor is asked to give up blocks once the manager has no room left for the size.
    return m_memoryManager->CanAllocate(size) || ((nullptr != m_donor) && m_donor->GiveUpBlocksFor(size));
}

bool RowBlockStore::GiveUpBlocksFor(uint64_t size)
{
    // Each round gives something back or fails, so the loop ends. What was given up before a
    // failure is not taken back.
    while (!m_memoryManager->CanAllocate(size))
    {
        if (!GiveUpBlock())
        {
            return false;
        }
    }
    return true;
}

bool RowBlockStore::IsResident()
{
    // This must hold before SetReadOrder, which raises for a block that is not in memory.
    return m_swapAssistant->GetResidentBlockCount() == m_blockCount;
}

// From here on row r is found through entry r of the buffer, an 8-byte location. The store takes
// the buffer over and DropReadOrder hands it back to the memory manager.
void RowBlockStore::SetReadOrder(DSI::MemoryBuffer* order, uint64_t rowCount)
{
    DropReadOrder();
    ReleaseAppendAndReadBlocks();
    m_readOrder = order;
    m_orderRowCount = std::min(rowCount, m_rowCount);
    try
    {
        m_orderBlocks.resize(m_blockCount, nullptr);
        for (uint64_t block = 0; block < m_blockCount; ++block)
        {
            // GetBlock pins the block, so it stays in place while entries of the order refer to
            // its bytes.
            m_orderBlocks[block] = m_swapAssistant->GetBlock(block);
            if (nullptr == m_orderBlocks[block])
            {
                DSI::RaiseSwapReadError(); // the caller saw every block resident
            }
        }
    }
    catch (...)
    {
        // Undoes the pins made so far and releases the buffer too, so the caller must not use it
        // after a failure.
        DropReadOrder();
        throw;
    }
}

void RowBlockStore::DropReadOrder() noexcept
{
    if (nullptr == m_readOrder)
    {
        return;
    }
    for (DSI::RowBlock* block : m_orderBlocks)
    {
        m_swapAssistant->UnpinReadBlock(block);
    }
    m_orderBlocks.clear();
    m_memoryManager->ReleaseBuffer(m_readOrder);
    m_readOrder = nullptr;
}

// Appends an empty row when row is null, else a copy of its length bytes. The block returned stays
// pinned as the append block until a later read, release or new block lets it go.
DSI::RowBlock* RowBlockStore::AppendRow(const unsigned char* row, uint64_t length)
{
    // The order covers a fixed set of rows and pins their blocks, so it ends before the table
    // grows.
    DropReadOrder();
    if (m_isReadOnly)
    {
        SetReadOnly(false);
    }
    // Unpinned first, so that the read block can be swapped out if the append needs another block.
    m_swapAssistant->UnpinReadBlock(m_readBlock);
    m_readBlock = nullptr;
    const auto append = [this, row, length](DSI::RowBlock* block) {
        return (nullptr == row) ? block->AppendRow(m_rowCount) : block->AppendRowCopy(m_rowCount, row, length);
    };
    // A packed block is full when a row no longer fits, not at a row count.
    if ((0 != m_blockCount) && !m_isLastBlockClosed &&
        (m_layout.m_isPacked || (0 != (m_rowCount % m_layout.m_rowsPerBlock))))
    {
        if (nullptr == m_appendBlock)
        {
            m_appendBlock = FetchBlock(m_blockCount - 1);
        }
        ForgetLastBlockCopy(); // its rows change
        // A refusal means that a packed block is full; the row then goes into a new block below.
        if (append(m_appendBlock))
        {
            ++m_rowCount;
            return m_appendBlock;
        }
    }
    m_swapAssistant->UnpinAppendBlock(m_appendBlock);
    m_appendBlock = nullptr;
    // Recorded before the block is obtained: if this fails nothing needs undoing, and if
    // GetFreeBlock fails the entry is taken off again. The list thus keeps one entry per block.
    m_blockFirstRows.push_back(m_rowCount);
    DSI::RowBlock* block = nullptr;
    try
    {
        block = GetFreeBlock(m_blockCount);
    }
    catch (...)
    {
        m_blockFirstRows.pop_back();
        throw;
    }
    ++m_blockCount;
    m_isLastBlockClosed = false;
    m_appendBlock = block;
    m_swapAssistant->AddBlock(block);
    if (!append(block))
    {
        DSI::RaiseSwapInvalidRowNumber(); // a row longer than the layout allows
    }
    ++m_rowCount;
    return block;
}

uint64_t RowBlockStore::GetLastRowLocation() const
{
    if ((0 == m_rowCount) || (nullptr != m_readOrder))
    {
        return UINT64_MAX;
    }
    const DSI::RowBlock* block = m_swapAssistant->PeekBlock(m_blockCount - 1);
    // The block must end exactly at the table's last row; otherwise the location is reported as
    // unknown, UINT64_MAX.
    if ((nullptr == block) || (0 == block->GetRowCount()) ||
        (static_cast<uint64_t>(block->GetFirstRowNumber()) + block->GetRowCount() != m_rowCount))
    {
        return UINT64_MAX;
    }
    int64_t offset = 0;
    std::memcpy(&offset, block->GetDataArea() + (block->GetRowCount() - 1) * sizeof(int64_t), sizeof(offset));
    return MakeRowLocation(m_blockCount - 1, offset);
}

// Looks in memory and does not read from swap. False means that the caller has to fetch the row
// the usual way.
bool RowBlockStore::GetResidentValue(uint64_t location, uint16_t column, const unsigned char*& bytes,
                                     uint32_t& length) const
{
    bytes = nullptr;
    length = 0;
    const DSI::RowBlock* block = m_swapAssistant->PeekBlock(location >> 32);
    return (nullptr != block) && GetValueInRow(*block, static_cast<int64_t>(location & UINT32_MAX), column, bytes,
                                               length);
}

bool RowBlockStore::GetValueInRow(const DSI::RowBlock& block, int64_t rowOffset, uint16_t column,
                                  const unsigned char*& bytes, uint32_t& length)
{
    // True with null bytes stands for a NULL cell. For other cell kinds the row alone does not
    // give the value, so the answer is false.
    switch (block.GetValueAt(rowOffset, column, bytes, length))
    {
    case DSI::CELL_NULL:
        bytes = nullptr;
        return true;
    case DSI::CELL_VALUE:
        return true;
    default:
        return false;
    }
}

void RowBlockStore::PrefetchRow(uint64_t location) const
{
    // The block's object is loaded beside the row: its reads follow.
    const unsigned char* data = m_swapAssistant->PrefetchBlock(location >> 32);
    if (nullptr != data)
    {
        const unsigned char* row = data + (location & UINT32_MAX);
        // Covers 4 * 64 = 256 bytes. A prefetch is a hint and does not fault, so the lines may run
        // past a short row.
        for (size_t i = 0; i < ROW_PREFETCH_LINES; ++i)
        {
            __builtin_prefetch(row + i * CACHE_LINE);
        }
    }
}

uint64_t RowBlockStore::GetBlockIndex(uint64_t rowNumber) const
{
    if (!m_layout.m_isPacked)
    {
        return rowNumber / m_layout.m_rowsPerBlock;
    }
    // Finds the first block starting after the row and steps back one. With first rows 0, 211 and
    // 400, row 211 gives 2 - 1 = 1. The first entry is 0, so the result cannot go below zero.
    const auto next = std::upper_bound(m_blockFirstRows.begin(), m_blockFirstRows.end(), rowNumber);
    return static_cast<uint64_t>(next - m_blockFirstRows.begin()) - 1;
}

uint64_t RowBlockStore::GetBlockFirstRow(uint64_t blockIndex) const
{
    // One past the last block answers the row count, so a block's rows run from its own first row
    // up to the next block's.
    return (blockIndex < m_blockFirstRows.size()) ? m_blockFirstRows[blockIndex] : m_rowCount;
}

// Moves the cursor to the row and answers whether its block changed, in which case pointers into
// the former block must be taken anew. The cursor's block stays pinned as m_readBlock, or by the
// read order.
bool RowBlockStore::GetRow(DSI::RowBlock*& cursor, uint64_t rowNumber, uint64_t location)
{
    if (rowNumber >= GetRowCount())
    {
        DSI::RaiseSwapInvalidRowNumber();
    }
    // A known location spares the search of the block and its offset table.
    const bool isLocated = (UINT64_MAX != location) && (nullptr == m_readOrder);
    if (nullptr != m_readOrder)
    {
        uint64_t entry = 0;
        // The high half of the entry picks the pinned block and the low half is the row's offset
        // in it.
        std::memcpy(&entry, m_readOrder->m_bytes.data() + rowNumber * sizeof(entry), sizeof(entry));
        DSI::RowBlock* block = m_orderBlocks[entry >> 32];
        block->SetCurrentRowOffset(static_cast<int64_t>(entry & UINT32_MAX));
        // Rows are mostly read in order: the row a few ahead is fetched early,
        // as it lies anywhere in memory.
        if (rowNumber + ORDER_PREFETCH_DISTANCE < m_orderRowCount)
        {
            uint64_t ahead = 0;
            std::memcpy(&ahead, m_readOrder->m_bytes.data() + (rowNumber + ORDER_PREFETCH_DISTANCE) * sizeof(ahead),
                        sizeof(ahead));
            __builtin_prefetch(m_orderBlocks[ahead >> 32]->GetDataArea() + (ahead & UINT32_MAX));
        }
        const bool isMoved = (block != cursor);
        cursor = block;
        return isMoved;
    }
    // Kept for the comparison below: if the cursor stands on the append block, its pin is dropped
    // by the next call and must be taken again.
    DSI::RowBlock* const appendBlock = m_appendBlock;
    m_swapAssistant->UnpinAppendBlock(m_appendBlock);
    m_appendBlock = nullptr;
    if (nullptr != cursor)
    {
        const uint64_t first = static_cast<uint64_t>(cursor->GetFirstRowNumber());
        // The cursor's block serves only while it is resident as itself
        // (which pins it again); a released block may have been reused. The
        // read block is still pinned unless it was the append block.
        const bool isPinnedReadBlock = (cursor == m_readBlock) && (cursor != appendBlock);
        if ((first <= rowNumber) && (rowNumber < first + cursor->GetRowCount()) &&
            (isPinnedReadBlock || (cursor == m_swapAssistant->GetBlock(cursor->GetSwapTag()))))
        {
            PositionOnRow(cursor, rowNumber, isLocated ? location : UINT64_MAX);
            m_readBlock = cursor;
            return false;
        }
        m_swapAssistant->UnpinReadBlock(cursor);
    }
    // Cleared before the fetch, which may throw, so that the caller is not left with a block that
    // is no longer pinned.
    cursor = nullptr;
    DSI::RowBlock* block = FetchBlock(isLocated ? (location >> 32) : GetBlockIndex(rowNumber));
    cursor = block;
    PositionOnRow(block, rowNumber, isLocated ? location : UINT64_MAX);
    m_readBlock = block;
    return true;
}

void RowBlockStore::ReleaseReadBlock(DSI::RowBlock* block)
{
    // Under a read order the pins belong to the order and last until DropReadOrder.
    if (nullptr != m_readOrder)
    {
        return;
    }
    if ((nullptr != block) && (block != m_readBlock))
    {
        m_swapAssistant->UnpinReadBlock(block);
        return;
    }
    // Null stands for the store's own read block; other blocks were unpinned above without
    // touching m_readBlock.
    m_swapAssistant->UnpinReadBlock(m_readBlock);
    m_readBlock = nullptr;
}

void RowBlockStore::ReleaseAppendAndReadBlocks()
{
    m_swapAssistant->UnpinAppendBlock(m_appendBlock);
    m_appendBlock = nullptr;
    m_swapAssistant->UnpinReadBlock(m_readBlock);
    m_readBlock = nullptr;
}

void RowBlockStore::SwapOut(DSI::RowBlock* victim)
{
    const uint64_t index = victim->GetSwapTag();
    if ((m_isReadOnly || m_isAppendOnly) && (index < m_isSwapCopyCurrent.size()) && m_isSwapCopyCurrent[index])
    {
        return; // the file holds these very bytes
    }
    try
    {
        m_swapBytesWritten += m_swapStore->WriteBlock(victim);
    }
    catch (...)
    {
        // The victim holds the sole valid copy of its rows, so it goes back to the assistant,
        // unpinned, before the error travels on.
        m_swapAssistant->AddBlock(victim);
        m_swapAssistant->UnpinReadBlock(victim);
        throw;
    }
}

void RowBlockStore::RemoveFromUsed(DSI::RowBlock* block)
{
    // The last entry fills the gap, so the list's order changes and must not be relied on.
    const auto found = std::find(m_usedBlocks.begin(), m_usedBlocks.end(), block);
    if (m_usedBlocks.end() != found)
    {
        *found = m_usedBlocks.back();
        m_usedBlocks.pop_back();
    }
}

// Tries in turn the quota on first use, the free list, a new block, a swapped-out victim and an
// allocation past the limit. The block returned is listed in m_usedBlocks and is reset to
// blockIndex.
DSI::RowBlock* RowBlockStore::GetFreeBlock(uint64_t blockIndex)
{
    if (m_freeBlocks.empty() && m_usedBlocks.empty() && (0 != m_blockQuota))
    {
        m_memoryManager->AllocateBlocks(m_blockQuota, m_layout, m_freeBlocks, this);
    }
    if (!m_freeBlocks.empty())
    {
        DSI::RowBlock* block = m_freeBlocks.back();
        // Added to the used list before it leaves the free list, so a failing push does not lose
        // the block.
        m_usedBlocks.push_back(block);
        m_freeBlocks.pop_back();
        block->Reset(blockIndex);
        return block;
    }
    DSI::RowBlock* block = CanAddBlock() ? m_memoryManager->AllocateBlock(blockIndex, m_layout) : nullptr;
    // Where swapping is not allowed, rows cannot be moved out, so the store gives up at once.
    if ((nullptr == block) && !m_memoryManager->IsSwapAllowed())
    {
        DSI::RaiseTemporaryMemoryExhausted();
    }
    if ((nullptr == block) && !m_usedBlocks.empty())
    {
        EnsureSwapStore();
        DSI::RowBlock* victim = m_swapAssistant->ReleaseBlock(blockIndex);
        if (nullptr != victim)
        {
            SwapOut(victim);
            victim->Reset(blockIndex);
            // The victim is already in m_usedBlocks and must not be added twice.
            return victim;
        }
    }
    if (nullptr == block)
    {
        // Nothing to swap out: the limit is taken by other tables, or every
        // block is in use. The few blocks a table works with are granted.
        if (m_usedBlocks.size() < WORKING_BLOCKS)
        {
            block = m_memoryManager->AllocateBlockPastLimit(blockIndex, m_layout);
        }
        if (nullptr == block)
        {
            DSI::RaiseTemporaryMemoryExhausted();
        }
    }
    try
    {
        m_usedBlocks.push_back(block);
    }
    catch (...)
    {
        // The block is in neither list yet, so it would leak without this.
        m_memoryManager->ReleaseBlock(block);
        throw;
    }
    block->Reset(blockIndex);
    return block;
}

// Gives away a block held beyond the quota, or null. Free blocks go first because they need no
// write.
DSI::RowBlock* RowBlockStore::TakeBlock()
{
    if (GetHeldBlockCount() <= m_blockQuota)
    {
        return nullptr;
    }
    if (!m_freeBlocks.empty())
    {
        DSI::RowBlock* block = m_freeBlocks.back();
        m_freeBlocks.pop_back();
        return block;
    }
    if (m_usedBlocks.empty() || !m_memoryManager->IsSwapAllowed())
    {
        return nullptr;
    }
    EnsureSwapStore();
    // The block count is passed as an index that no block of this table has yet.
    DSI::RowBlock* block = m_swapAssistant->ReleaseBlock(m_blockCount);
    if (nullptr == block)
    {
        return nullptr;
    }
    SwapOut(block);
    // Removed after the write succeeded: if SwapOut throws, the block is still listed and its rows
    // remain reachable.
    RemoveFromUsed(block);
    return block;
}

bool RowBlockStore::TransferBlockTo(RowBlockStore& other)
{
    DropReadOrder();
    // Reserved first, so that the push below cannot fail while the block belongs to neither store.
    other.m_freeBlocks.reserve(other.m_freeBlocks.size() + 1);
    DSI::RowBlock* block = TakeBlock();
    if (nullptr == block)
    {
        return false;
    }
    other.m_freeBlocks.push_back(block);
    block->Reset(0);
    // The two stores may arrange their rows differently, so the block takes the receiver's layout.
    block->SetLayout(other.m_layout);
    return true;
}

bool RowBlockStore::GiveUpBlock()
{
    // A spare costs less than a block with rows, so its holder is asked first.
    if ((nullptr != m_spareHolder) && m_spareHolder->GiveUpSpare())
    {
        return true;
    }
    // Entries of a read order point into the blocks, so none is taken while one is set.
    DSI::RowBlock* block = (nullptr == m_readOrder) ? TakeBlock() : nullptr;
    if (nullptr == block)
    {
        return false;
    }
    m_memoryManager->ReleaseBlock(block);
    return true;
}

bool RowBlockStore::GiveBlocks(RowBlockStore& other, uint64_t count)
{
    // The count is the total the other store should hold: with 1 held and a count of 3, two blocks
    // move. Blocks already moved stay there even when the answer is false.
    while (other.GetHeldBlockCount() < count)
    {
        if (!TransferBlockTo(other))
        {
            return false;
        }
    }
    return true;
}

bool RowBlockStore::PrepareBlocks()
{
    if (m_usedBlocks.empty() && m_freeBlocks.empty() && (0 != m_blockQuota))
    {
        m_memoryManager->AllocateBlocks(m_blockQuota, m_layout, m_freeBlocks, this);
    }
    while (GetHeldBlockCount() < m_blockQuota)
    {
        // Asks the assistant directly instead of CanAddBlock, so preparing does not make a donor
        // give up blocks. After a false answer the blocks obtained so far stay in the free list.
        if (!m_swapAssistant->CanAddBlock(m_layout))
        {
            return false;
        }
        DSI::RowBlock* block = m_memoryManager->AllocateBlock(0, m_layout);
        if (nullptr == block)
        {
            return false;
        }
        try
        {
            m_freeBlocks.push_back(block);
        }
        catch (...)
        {
            m_memoryManager->ReleaseBlock(block);
            throw;
        }
    }
    return true;
}

void RowBlockStore::TrimFreeBlocks()
{
    // Used blocks are left alone, so the store may still hold more than its quota afterwards.
    while ((GetHeldBlockCount() > m_blockQuota) && !m_freeBlocks.empty())
    {
        m_memoryManager->ReleaseBlock(m_freeBlocks.back());
        m_freeBlocks.pop_back();
    }
}

void RowBlockStore::EnsureSwapStore()
{
    // Repeated calls are harmless, and under a strategy without swapping m_swapStore stays null.
    if ((nullptr != m_swapStore) || !m_memoryManager->IsSwapAllowed())
    {
        return;
    }
    m_swapStore.reset(new FileSwapStore(*this, m_layout, SwapFile::MakeInSwapDirectory()));
    if (m_isRowStartsKept)
    {
        m_swapStore->KeepRowStarts();
    }
}

// Empties the table but keeps its memory: used blocks return to the free list for the next rows.
void RowBlockStore::Clear()
{
    DropReadOrder();
    SetReadOnly(false);
    // In append-only mode SetReadOnly drops just the last mark, and the others would wrongly match
    // the new blocks with the same indexes.
    m_isSwapCopyCurrent.clear();
    if (nullptr != m_swapStore)
    {
        m_swapStore->Clear();
    }
    m_rowCount = 0;
    m_blockCount = 0;
    m_blockFirstRows.clear();
    m_isLastBlockClosed = false;
    ReleaseAppendAndReadBlocks();
    m_swapAssistant->ReleaseAllBlocks();
    // With room reserved, the pushes below cannot fail halfway and leave a block in both lists.
    m_freeBlocks.reserve(m_freeBlocks.size() + m_usedBlocks.size());
    for (DSI::RowBlock* block : m_usedBlocks)
    {
        block->Reset(0);
        m_freeBlocks.push_back(block);
    }
    m_usedBlocks.clear();
}

void RowBlockStore::ReleaseAllBlocks()
{
    // Done while the blocks still exist, because dropping the order unpins them.
    DropReadOrder();
    m_appendBlock = nullptr;
    m_readBlock = nullptr;
    // The assistant lets go of its blocks before their memory is returned below.
    m_swapAssistant->ReleaseAllBlocks();
    for (DSI::RowBlock* block : m_usedBlocks)
    {
        m_memoryManager->ReleaseBlock(block);
    }
    m_usedBlocks.clear();
    for (DSI::RowBlock* block : m_freeBlocks)
    {
        m_memoryManager->ReleaseBlock(block);
    }
    m_freeBlocks.clear();
    // The single-row block is in neither list, so it is released separately.
    if (nullptr != m_rowBlock)
    {
        m_memoryManager->ReleaseBlock(m_rowBlock);
        m_rowBlock = nullptr;
    }
}

} // namespace SQLEngine
} // namespace Orvel
