#include "SQLEngine/Executor/TemporaryTable/FileSwapStore.h"

#include "DSI/DSIErrors.h"
#include "DSI/RowBlock.h"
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

void FileSwapStore::WriteBlock(DSI::RowBlock* block)
{
    SeekToBlock(block->GetSwapTag());
    const uint64_t used = m_layout.m_rowsStart + block->GetRowCount() * m_layout.m_rowSize;
    if ((used > UINT32_MAX) || (used != m_file->Write(block->GetDataArea(), static_cast<uint32_t>(used))))
    {
        DSI::RaiseSwapWriteError();
    }
}

void FileSwapStore::ReadBlock(uint64_t blockIndex, DSI::RowBlock* block)
{
    SeekToBlock(blockIndex);
    if (m_layout.m_blockSize > UINT32_MAX)
    {
        DSI::RaiseSwapReadError();
    }
    const uint64_t read = m_file->Read(block->GetDataArea(), static_cast<uint32_t>(m_layout.m_blockSize));
    const bool isLast = (blockIndex + 1) >= m_store.GetBlockCount();
    if (((read < m_layout.m_blockSize) && !isLast) || (read <= m_layout.m_rowsStart) ||
        (0 != (read - m_layout.m_rowsStart) % m_layout.m_rowSize))
    {
        DSI::RaiseSwapReadError();
    }
    block->Reset(blockIndex);
    block->SetRows((read - m_layout.m_rowsStart) / m_layout.m_rowSize,
                   static_cast<int64_t>(blockIndex * m_layout.m_rowsPerBlock));
}

void FileSwapStore::Clear()
{
    m_file->Clear();
}

} // namespace SQLEngine
} // namespace Orvel
