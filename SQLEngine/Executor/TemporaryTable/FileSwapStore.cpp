#include "SQLEngine/Executor/TemporaryTable/FileSwapStore.h"

#include <algorithm>
#include <cstring>

#include "DSI/DSIErrors.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockImage.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

namespace Orvel {
namespace SQLEngine {

FileSwapStore::FileSwapStore(RowBlockStore& store, const DSI::RowBlockLayout& layout, SwapFile* file)
    : m_store(store), m_layout(layout), m_file(file)
{}

FileSwapStore::~FileSwapStore() {}

uint64_t FileSwapStore::GetPlace(uint64_t blockIndex) const
{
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

uint64_t FileSwapStore::WriteBlock(DSI::RowBlock* block)
{
    const uint64_t index = block->GetSwapTag();
    SeekToBlock(index);
    if (index >= m_imageSizes.size())
    {
        m_imageSizes.resize(index + 1, 0);
    }
    m_imageSizes[index] = 0;
    if (m_isRowStartsKept && (index >= m_rowStarts.size()))
    {
        m_rowStarts.resize(index + 1);
    }
    if (index < m_rowStarts.size())
    {
        m_rowStarts[index].clear();
        m_rowStarts[index].shrink_to_fit();
    }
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
        m_imageSizes[index] = imageSize;
        if (m_isRowStartsKept)
        {
            std::vector<uint32_t>& starts = m_rowStarts[index];
            starts.reserve((m_allStarts.size() + ROW_START_STEP - 1) / ROW_START_STEP);
            for (size_t i = 0; i < m_allStarts.size(); i += ROW_START_STEP)
            {
                starts.push_back(m_allStarts[i]);
            }
        }
        return m_image.size();
    }
    // The offset table's entries for the block's rows, then the rows: the
    // table's room for rows the block did not take is not written.
    const uint64_t tableBytes = block->GetRowCount() * sizeof(int64_t);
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
    const uint64_t read =
        m_layout.m_rowsStart +
        m_file->Read(data + m_layout.m_rowsStart, static_cast<uint32_t>(m_layout.m_blockSize - m_layout.m_rowsStart));
    m_bytesRead += tableBytes + (read - m_layout.m_rowsStart);
    // The bytes after a block's rows may be a later block's or none: rows of
    // a fixed width fill a known count of bytes, packed rows end where the
    // farthest one ends.
    const uint64_t fixedBytes = m_layout.m_rowsStart + rowCount * m_layout.m_rowSize;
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
            if ((offset < static_cast<int64_t>(m_layout.m_rowsStart)) ||
                (static_cast<uint64_t>(offset) + m_layout.m_rowSize > read))
            {
                DSI::RaiseSwapReadError();
            }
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

bool FileSwapStore::ReadRow(uint64_t blockIndex, uint64_t rowNumber, DSI::RowBlock* block)
{
    if ((blockIndex >= m_rowStarts.size()) || m_rowStarts[blockIndex].empty())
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
    // The row's stretch: from the start kept before it to the next one kept,
    // which the image's end stands for after the last.
    const std::vector<uint32_t>& starts = m_rowStarts[blockIndex];
    const uint64_t stretch = slot / ROW_START_STEP;
    const uint64_t begin = starts[stretch];
    const uint64_t end = (stretch + 1 < starts.size()) ? starts[stretch + 1] : imageSize;
    if ((begin >= end) || (end > imageSize))
    {
        DSI::RaiseSwapReadError();
    }
    m_image.resize(end - begin);
    ReadAt(GetPlace(blockIndex) + begin, m_image.data(), m_image.size());
    const unsigned char* row = m_image.data();
    const unsigned char* const imageEnd = m_image.data() + m_image.size();
    for (uint64_t skipped = stretch * ROW_START_STEP; skipped < slot; ++skipped)
    {
        row += RowBlockImage::GetRowLength(row, static_cast<uint64_t>(imageEnd - row), m_layout);
    }
    const uint64_t length = RowBlockImage::GetRowLength(row, static_cast<uint64_t>(imageEnd - row), m_layout);
    block->Reset(block->GetSwapTag());
    const uint64_t used = RowBlockImage::Load(row, length, 1, m_layout, block->GetDataArea());
    block->SetRows(1, static_cast<int64_t>(rowNumber), used);
    return true;
}

void FileSwapStore::Clear()
{
    m_file->Clear();
    m_imageSizes.clear();
    m_rowStarts.clear();
}

} // namespace SQLEngine
} // namespace Orvel
