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

void FileSwapStore::SeekToBlock(uint64_t blockIndex)
{
    unsigned __int128 position = static_cast<unsigned __int128>(blockIndex) * m_layout.m_blockSize;
    if ((position > INT64_MAX) ||
        (static_cast<int64_t>(position) !=
         m_file->Seek(static_cast<int64_t>(position), Support::SEEK_ORIGIN_START)))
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
    if (RowBlockImage::IsExact(*block))
    {
        // Rows that lie one after another go out as their image.
        m_image.clear();
        RowBlockImage::Append(*block, m_image);
        if ((m_image.size() > UINT32_MAX) ||
            (m_image.size() != m_file->Write(m_image.data(), static_cast<uint32_t>(m_image.size()))))
        {
            DSI::RaiseSwapWriteError();
        }
        m_imageSizes[index] = m_image.size();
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
    SeekToBlock(blockIndex);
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
        m_image.resize(imageSize);
        if ((imageSize > m_layout.m_blockSize) ||
            (imageSize != m_file->Read(m_image.data(), static_cast<uint32_t>(imageSize))))
        {
            DSI::RaiseSwapReadError();
        }
        block->Reset(blockIndex);
        const uint64_t used = RowBlockImage::Load(m_image.data(), imageSize, rowCount, m_layout, data);
        std::memset(data + tableBytes, 0, m_layout.m_rowsStart - tableBytes);
        block->SetRows(rowCount, static_cast<int64_t>(firstRow), used);
        return;
    }
    if ((0 == rowCount) || (tableBytes > m_layout.m_rowsStart) ||
        (tableBytes != m_file->Read(data, static_cast<uint32_t>(tableBytes))))
    {
        DSI::RaiseSwapReadError();
    }
    std::memset(data + tableBytes, 0, m_layout.m_rowsStart - tableBytes);
    const uint64_t read =
        m_layout.m_rowsStart +
        m_file->Read(data + m_layout.m_rowsStart, static_cast<uint32_t>(m_layout.m_blockSize - m_layout.m_rowsStart));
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

void FileSwapStore::Clear()
{
    m_file->Clear();
    m_imageSizes.clear();
}

} // namespace SQLEngine
} // namespace Orvel
