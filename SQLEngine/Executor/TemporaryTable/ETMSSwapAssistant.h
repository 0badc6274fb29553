#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ISwapAssistant.h"

namespace Orvel {
namespace DSI {
class MemoryManager;
}
namespace SQLEngine {

// The swap assistant over the memory manager: a block may become resident
// while the manager allows one more block and, with a resident limit, fewer
// than that many blocks of the store are resident.
class ETMSSwapAssistant : public ISwapAssistant
{
public:
    // residentLimit 0: no limit by count; 1 raises SEInvalidArgumentException
    // (a store needs an append block and a read block). Callers pass the limit
    // through MemoryManager::FilterByStrategy. The manager is the process's
    // unless one is given (it must outlive the assistant).
    explicit ETMSSwapAssistant(uint64_t residentLimit, DSI::MemoryManager* memoryManager = nullptr);
    ~ETMSSwapAssistant() override;

    void AddBlock(DSI::RowBlock* block) override;
    bool CanAddBlock(const DSI::RowBlockLayout& layout) override;
    ISwapAssistant* Clone() override;
    uint64_t GetResidentBlockCount() override { return m_residentIndexes.size(); }
    IResidentBlockIterator* GetResidentBlockIterator() override;
    DSI::RowBlock* GetBlock(uint64_t blockIndex) override;
    const DSI::RowBlock* PeekBlock(uint64_t blockIndex) const override
    {
        return (blockIndex < m_blocks.size()) ? m_blocks[blockIndex].m_block : nullptr;
    }
    const unsigned char* PrefetchBlock(uint64_t blockIndex) const override
    {
        if ((blockIndex >= m_blocks.size()) || (nullptr == m_blocks[blockIndex].m_block))
        {
            return nullptr;
        }
        __builtin_prefetch(m_blocks[blockIndex].m_block);
        return m_blocks[blockIndex].m_data;
    }
    void UnpinAppendBlock(DSI::RowBlock* block) override { Unpin(block); }
    void UnpinReadBlock(DSI::RowBlock* block) override { Unpin(block); }
    DSI::RowBlock* ReleaseBlock(uint64_t blockIndex) override;
    void ReleaseAllBlocks() override;

private:
    struct ResidentBlock
    {
        DSI::RowBlock* m_block;
        // The block's data area, read without loading the block.
        const unsigned char* m_data;
        bool m_isUnpinned;
    };
    class ETMSBlockIterator;

    // Null when the block is not resident.
    ResidentBlock* Find(uint64_t blockIndex)
    {
        return ((blockIndex < m_blocks.size()) && (nullptr != m_blocks[blockIndex].m_block)) ? &m_blocks[blockIndex]
                                                                                            : nullptr;
    }

    // Only the entry that holds this very block is unpinned: a cursor may
    // still point at a block that has since been reused under another index.
    void Unpin(DSI::RowBlock* block);

    uint64_t m_residentLimit;
    // Block indexes are the store's positions, dense from 0: a read finds
    // its block by position; the ordered set gives the eviction order.
    std::vector<ResidentBlock> m_blocks;
    std::set<uint64_t> m_residentIndexes;
    int64_t m_mostRecentlyUnpinned;
    DSI::MemoryManager* m_memoryManager;
};

} // namespace SQLEngine
} // namespace Orvel
