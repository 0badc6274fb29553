/*
 * Swaps row blocks out to a file and back, giving each block a fixed place at its index times the
 * block size. A block goes out either as a compact image of its rows or as its offset table
 * followed by its rows; the image size remembered per block, zero for the second form, tells the
 * reader which one to expect. Row counts are not in the file but come from the store's first-row
 * numbers. For images, the starts of rows may also be kept in memory, charged to the memory
 * manager, so that a single row can be read without its whole block.
 */
#include "SQLEngine/Executor/TemporaryTable/FileSwapStore.h"

#include <algorithm>
#include <cstring>

#include "DSI/DSIErrors.h"
#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockImage.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// Counts capacity and not size, since that is the memory the vectors really occupy; charging and
// releasing both use this figure and so cancel out.
uint64_t GetHeldBytes(const std::vector<uint32_t>& stretches, const std::vector<uint16_t>& rows)
{
    return stretches.capacity() * sizeof(uint32_t) + rows.capacity() * sizeof(uint16_t);
}

} // namespace

FileSwapStore::FileSwapStore(RowBlockStore& store, const DSI::RowBlockLayout& layout, SwapFile* file)
    : m_store(store), m_layout(layout), m_file(file), m_memoryManager(store.GetMemoryManager())
{}

FileSwapStore::~FileSwapStore()
{
    ReleaseStarts();
}

uint64_t FileSwapStore::GetPlace(uint64_t blockIndex) const
{
    // The product is taken in 128 bits because a 64-bit one could wrap to a small, plausible
    // position: index 2^48 with blocks of 2^16 bytes would come out as 0.
    const unsigned __int128 position = static_cast<unsigned __int128>(blockIndex) * m_layout.m_blockSize;
    if (position > INT64_MAX)
    {
        DSI::RaiseSwapSeekError();
    }
    return static_cast<uint64_t>(position);
}

void FileSwapStore::SeekToBlock(uint64_t blockIndex)
{
    const int64_t position = static_cast<int64_t>(GetPlace(blockIndex));
    if (position != m_file->Seek(position, Support::SEEK_ORIGIN_START))
    {
        DSI::RaiseSwapSeekError();
    }
}

// The block's swap tag is its index in the file, so writing a block again replaces its earlier
// bytes in place. Returns the bytes written, which can be fewer than a block.
uint64_t FileSwapStore::WriteBlock(DSI::RowBlock* block)
{
    const uint64_t index = block->GetSwapTag();
    SeekToBlock(index);
    if (index >= m_imageSizes.size())
    {
        m_imageSizes.resize(index + 1, 0);
    }
    // What an earlier write of this block left is dropped before anything is written, so neither a
    // failed write nor the table-and-rows form below can be taken for the old image.
    m_imageSizes[index] = 0;
    KeepStarts(index, 0, false);
    if (RowBlockImage::IsExact(*block))
    {
        // Rows that lie one after another go out as their image.
        m_image.clear();
        m_allStarts.clear();
        RowBlockImage::Append(*block, m_image, m_isRowStartsKept ? &m_allStarts : nullptr);
        const uint64_t imageSize = m_image.size();
        if ((m_image.size() > UINT32_MAX) ||
            (m_image.size() != m_file->Write(m_image.data(), static_cast<uint32_t>(m_image.size()))))
        {
            DSI::RaiseSwapWriteError();
        }
        // The size is recorded only once the whole image is in the file, and before the starts,
        // whose vectors may fail to allocate.
        m_imageSizes[index] = imageSize;
        KeepStarts(index, imageSize, m_isRowStartsKept);
        return imageSize;
    }
    // The offset table's entries for the block's rows, then the rows: the
    // table's room for rows the block did not take is not written.
    const uint64_t tableBytes = block->GetRowCount() * sizeof(int64_t);
    // In the file the rows follow the table's used entries directly: 3 rows take 24 bytes of
    // table, and the row bytes begin at byte 24 of the block's place. The offsets in the table
    // still count from the start of the block in memory, so reading has to put the rows back at
    // the layout's rows start.
    const uint64_t rowBytes = block->GetUsedSize() - m_layout.m_rowsStart;
    const unsigned char* data = block->GetDataArea();
    if ((tableBytes > m_layout.m_rowsStart) || (rowBytes > UINT32_MAX) ||
        (tableBytes != m_file->Write(data, static_cast<uint32_t>(tableBytes))) ||
        (rowBytes != m_file->Write(data + m_layout.m_rowsStart, static_cast<uint32_t>(rowBytes))))
    {
        DSI::RaiseSwapWriteError();
    }
    return tableBytes + rowBytes;
}

// Rebuilds the block in whichever form it was last written. The store must already know the first
// row of the following block, as the row count is the difference between the two.
void FileSwapStore::ReadBlock(uint64_t blockIndex, DSI::RowBlock* block)
{
    if (m_layout.m_blockSize > UINT32_MAX)
    {
        DSI::RaiseSwapReadError();
    }
    const uint64_t firstRow = m_store.GetBlockFirstRow(blockIndex);
    const uint64_t rowCount = m_store.GetBlockFirstRow(blockIndex + 1) - firstRow;
    // The table's entries for the rows, then the rows, which go after the
    // table's room.
    const uint64_t tableBytes = rowCount * sizeof(int64_t);
    unsigned char* data = block->GetDataArea();
    const uint64_t imageSize = (blockIndex < m_imageSizes.size()) ? m_imageSizes[blockIndex] : 0;
    if (0 != imageSize)
    {
        if (imageSize > m_layout.m_blockSize)
        {
            DSI::RaiseSwapReadError();
        }
        m_image.resize(imageSize);
        ReadAt(GetPlace(blockIndex), m_image.data(), imageSize);
        block->Reset(blockIndex);
        const uint64_t used = RowBlockImage::Load(m_image.data(), imageSize, rowCount, m_layout, data);
        // Table entries past the last row are zeroed so that none from the block's previous use
        // remain.
        std::memset(data + tableBytes, 0, m_layout.m_rowsStart - tableBytes);
        block->SetRows(rowCount, static_cast<int64_t>(firstRow), used);
        return;
    }
    SeekToBlock(blockIndex);
    if ((0 == rowCount) || (tableBytes > m_layout.m_rowsStart) ||
        (tableBytes != m_file->Read(data, static_cast<uint32_t>(tableBytes))))
    {
        DSI::RaiseSwapReadError();
    }
    std::memset(data + tableBytes, 0, m_layout.m_rowsStart - tableBytes);
    // Asks for all the bytes a block's rows could fill, as the written length is not recorded for
    // this form. A short read is accepted here, since the last block in the file may end early,
    // and is judged by the checks that follow.
    const uint64_t read =
        m_layout.m_rowsStart +
        m_file->Read(data + m_layout.m_rowsStart, static_cast<uint32_t>(m_layout.m_blockSize - m_layout.m_rowsStart));
    m_bytesRead += tableBytes + (read - m_layout.m_rowsStart);
    // The bytes after a block's rows may be a later block's or none: rows of
    // a fixed width fill a known count of bytes, packed rows end where the
    // farthest one ends.
    const uint64_t fixedBytes = m_layout.m_rowsStart + rowCount * m_layout.m_rowSize;
    // With rows starting at 800 and 10 rows of at least 20 bytes, fewer than 1000 bytes cannot
    // hold the block.
    if ((0 == rowCount) || (read < fixedBytes))
    {
        DSI::RaiseSwapReadError();
    }
    block->Reset(blockIndex);
    block->SetRows(rowCount, static_cast<int64_t>(firstRow), fixedBytes);
    if (m_layout.m_isPacked)
    {
        uint64_t used = m_layout.m_rowsStart;
        const unsigned char* table = block->GetDataArea();
        for (uint64_t i = 0; i < rowCount; ++i)
        {
            int64_t offset = 0;
            std::memcpy(&offset, table + i * sizeof(offset), sizeof(offset));
            // The offset is checked before the row's length is asked for, so that at least the
            // row's minimum size lies within the bytes read.
            if ((offset < static_cast<int64_t>(m_layout.m_rowsStart)) ||
                (static_cast<uint64_t>(offset) + m_layout.m_rowSize > read))
            {
                DSI::RaiseSwapReadError();
            }
            // Takes the farthest end because rows need not lie in table order: a row at 900 of 50
            // bytes and a later entry at 800 of 100 bytes give 950.
            used = std::max(used, static_cast<uint64_t>(offset) + block->GetRowLength(offset));
        }
        if (used > read)
        {
            DSI::RaiseSwapReadError();
        }
        block->SetRows(rowCount, static_cast<int64_t>(firstRow), used);
    }
}

void FileSwapStore::ReadAt(uint64_t position, unsigned char* bytes, uint64_t size)
{
    if ((size > UINT32_MAX) || (position > INT64_MAX - size) ||
        (size != m_file->ReadAt(static_cast<int64_t>(position), bytes, static_cast<uint32_t>(size))))
    {
        DSI::RaiseSwapReadError();
    }
    m_bytesRead += size;
}

// Replaces what is kept about the row starts of one block, reading the new ones from m_allStarts;
// when isKept is false it only drops the old ones. The most compact description that fits is
// chosen: one common length, else the start of every ROW_START_STEP-th row, with each row's
// distance from that start added where it pays.
void FileSwapStore::KeepStarts(uint64_t blockIndex, uint64_t imageSize, bool isKept)
{
    if (!isKept && (blockIndex >= m_rowStarts.size()))
    {
        return;
    }
    if (blockIndex >= m_rowStarts.size())
    {
        m_rowStarts.resize(blockIndex + 1);
    }
    RowStarts& starts = m_rowStarts[blockIndex];
    // The old vectors' bytes go back to the manager before the vectors are replaced, while their
    // capacity can still be measured.
    const uint64_t held = GetHeldBytes(starts.m_stretches, starts.m_rows);
    if (0 != held)
    {
        m_memoryManager.ReleaseHeld(held);
        m_startsHeld -= held;
    }
    starts = RowStarts();
    const size_t rowCount = m_allStarts.size();
    if (!isKept || (0 == rowCount))
    {
        return;
    }
    // Starts 0, 40 and 80 in an image of 120 bytes give a common length of 40, and no vectors are
    // needed. With 121 bytes the division leaves a remainder and the starts are kept instead.
    const uint64_t rowLength = imageSize / rowCount;
    bool isOneLength = (rowLength * rowCount == imageSize) && (rowLength <= UINT32_MAX);
    for (size_t i = 0; isOneLength && (i < rowCount); ++i)
    {
        isOneLength = (m_allStarts[i] == i * rowLength);
    }
    if (isOneLength)
    {
        starts.m_rowLength = static_cast<uint32_t>(rowLength);
        return;
    }
    try
    {
        starts.m_stretches.reserve((rowCount + ROW_START_STEP - 1) / ROW_START_STEP);
        // Rows alone where their starts cost little beside their bytes and
        // each lies close enough to its stretch's start.
        bool isAlone = (imageSize >= rowCount * ROW_ALONE_BYTES);
        for (size_t i = 0; i < rowCount; ++i)
        {
            if (0 == i % ROW_START_STEP)
            {
                starts.m_stretches.push_back(m_allStarts[i]);
            }
            // Distances are stored in 16 bits, so a single row more than 65535 bytes past its
            // stretch's start rules them out for the whole block.
            isAlone = isAlone && (m_allStarts[i] - starts.m_stretches.back() <= UINT16_MAX);
        }
        if (isAlone)
        {
            starts.m_rows.reserve(rowCount);
            for (size_t i = 0; i < rowCount; ++i)
            {
                starts.m_rows.push_back(
                    static_cast<uint16_t>(m_allStarts[i] - starts.m_stretches[i / ROW_START_STEP]));
            }
        }
    }
    catch (...)
    {
        // Nothing has been charged yet, so partly filled vectors must not stay: a later release
        // would give back bytes the manager never counted.
        starts = RowStarts();
        throw;
    }
    m_memoryManager.ChargeHeld(GetHeldBytes(starts.m_stretches, starts.m_rows));
    m_startsHeld += GetHeldBytes(starts.m_stretches, starts.m_rows);
}

void FileSwapStore::ReleaseStarts() noexcept
{
    if (0 != m_startsHeld)
    {
        m_memoryManager.ReleaseHeld(m_startsHeld);
        m_startsHeld = 0;
    }
}

// Loads one row into the block, or returns false when no starts are kept for it, leaving the block
// untouched so the caller can read it another way. A row number outside the block raises the read
// error.
bool FileSwapStore::ReadRow(uint64_t blockIndex, uint64_t rowNumber, DSI::RowBlock* block)
{
    if (blockIndex >= m_rowStarts.size())
    {
        return false;
    }
    const RowStarts& starts = m_rowStarts[blockIndex];
    const std::vector<uint32_t>& stretches = starts.m_stretches;
    const std::vector<uint16_t>& rows = starts.m_rows;
    if ((0 == starts.m_rowLength) && stretches.empty())
    {
        return false;
    }
    const uint64_t firstRow = m_store.GetBlockFirstRow(blockIndex);
    const uint64_t rowCount = m_store.GetBlockFirstRow(blockIndex + 1) - firstRow;
    const uint64_t imageSize = m_imageSizes[blockIndex];
    if ((rowNumber < firstRow) || (rowNumber - firstRow >= rowCount))
    {
        DSI::RaiseSwapReadError();
    }
    const uint64_t slot = rowNumber - firstRow;
    // The row alone where its start and end are known, else its stretch:
    // from the start kept before it to the next one kept, which the image's
    // end stands for after the last.
    const bool isAlone = (0 != starts.m_rowLength) || !rows.empty();
    // For rows of one length the place follows from the slot alone: slot 2 at length 40 is bytes
    // 80 to 120. Setting skipped to the slot means no rows are stepped over later.
    uint64_t begin = slot * starts.m_rowLength;
    uint64_t end = begin + starts.m_rowLength;
    uint64_t skipped = slot;
    if (0 == starts.m_rowLength)
    {
        const uint64_t stretch = slot / ROW_START_STEP;
        if ((stretches.size() != (rowCount + ROW_START_STEP - 1) / ROW_START_STEP) ||
            (!rows.empty() && (rows.size() != rowCount)))
        {
            DSI::RaiseSwapReadError();
        }
        // If the step were 4, slot 6 would lie in stretch 1. With that stretch at 300 and
        // distances 90 and 150 for slots 6 and 7, the row is bytes 390 to 450; without distances,
        // reading starts at 300 and slots 4 and 5 are stepped over.
        begin = stretches[stretch];
        end = (stretch + 1 < stretches.size()) ? stretches[stretch + 1] : imageSize;
        skipped = stretch * ROW_START_STEP;
        if (!rows.empty())
        {
            // Up to the next row's start within the stretch.
            if ((slot + 1 < rowCount) && (0 != (slot + 1) % ROW_START_STEP))
            {
                end = begin + rows[slot + 1];
            }
            begin += rows[slot];
            skipped = slot;
        }
    }
    // Must come before the buffer is sized, because end - begin is unsigned and would wrap.
    if ((begin >= end) || (end > imageSize))
    {
        DSI::RaiseSwapReadError();
    }
    m_image.resize(end - begin);
    ReadAt(GetPlace(blockIndex) + begin, m_image.data(), m_image.size());
    const unsigned char* row = m_image.data();
    const unsigned char* const imageEnd = m_image.data() + m_image.size();
    // Each row's length can only be learned from the row itself, so the rows before the wanted one
    // are walked in order, with the bytes left passed as the bound.
    for (; skipped < slot; ++skipped)
    {
        row += RowBlockImage::GetRowLength(row, static_cast<uint64_t>(imageEnd - row), m_layout);
    }
    const uint64_t length = RowBlockImage::GetRowLength(row, static_cast<uint64_t>(imageEnd - row), m_layout);
    // A row read alone must fill its range exactly; a stretch may have further rows after it.
    if (isAlone && (length != m_image.size()))
    {
        DSI::RaiseSwapReadError();
    }
    // The block keeps its own swap tag, unlike in ReadBlock, and then holds one row under its
    // table-wide number.
    block->Reset(block->GetSwapTag());
    const uint64_t used = RowBlockImage::Load(row, length, 1, m_layout, block->GetDataArea());
    block->SetRows(1, static_cast<int64_t>(rowNumber), used);
    return true;
}

// Image sizes and starts describe bytes in the file, so they are emptied along with it; the total
// charged for starts is then released in one step.
void FileSwapStore::Clear()
{
    m_file->Clear();
    m_imageSizes.clear();
    m_rowStarts.clear();
    ReleaseStarts();
}

} // namespace SQLEngine
} // namespace Orvel
