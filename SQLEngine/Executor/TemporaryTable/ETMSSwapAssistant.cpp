/*
 * Keeps track of which row blocks of a store are in memory and picks the one to give up when room
 * is needed. AddBlock registers a block as pinned, GetBlock pins it again, and Unpin makes it a
 * candidate for ReleaseBlock. The vector finds a block by its index while the ordered set lists
 * the resident indexes, so both must change together. Blocks are only referred to here, never
 * deleted.
 */
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"

#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.cpp";
}

class ETMSSwapAssistant::ETMSBlockIterator : public IResidentBlockIterator
{
public:
    // Walks the assistant's own index set, so the block about to be returned must not be released
    // during the walk; adding blocks leaves the iterators valid.
    explicit ETMSBlockIterator(ETMSSwapAssistant& assistant)
        : m_assistant(assistant), m_current(assistant.m_residentIndexes.begin()),
          m_end(assistant.m_residentIndexes.end())
    {}

    bool HasMore() override { return m_current != m_end; }

    DSI::RowBlock* Next() override
    {
        if (m_current == m_end)
        {
            Support::RaiseInvalidOperation("Next", SOURCE_UNIT, __LINE__);
        }
        DSI::RowBlock* block = m_assistant.m_blocks[*m_current].m_block;
        ++m_current;
        return block;
    }

private:
    ETMSSwapAssistant& m_assistant;
    std::set<uint64_t>::const_iterator m_current;
    std::set<uint64_t>::const_iterator m_end;
};

ETMSSwapAssistant::ETMSSwapAssistant(uint64_t residentLimit, DSI::MemoryManager* memoryManager)
    : m_residentLimit(residentLimit), m_mostRecentlyUnpinned(-1),
      m_memoryManager((nullptr != memoryManager) ? memoryManager : DSI::MemoryManager::GetInstance())
{
    if (1 == residentLimit)
    {
        throw SEInvalidArgumentException("ETMSSwapAssistant", SOURCE_UNIT, __LINE__);
    }
}

ETMSSwapAssistant::~ETMSSwapAssistant() {}

void ETMSSwapAssistant::AddBlock(DSI::RowBlock* block)
{
    if (nullptr != GetBlock(block->GetSwapTag()))
    {
        throw SEInvalidOperationException("AddBlock", SOURCE_UNIT, __LINE__);
    }
    const uint64_t index = block->GetSwapTag();
    if (index >= m_blocks.size())
    {
        // Fills any gap with empty entries, which Find treats as not resident: adding index 5 to a
        // vector of 2 leaves 2, 3 and 4 empty.
        m_blocks.resize(index + 1, ResidentBlock{nullptr, nullptr, false});
    }
    m_blocks[index] = ResidentBlock{block, block->GetDataArea(), false};
    m_residentIndexes.insert(index);
}

bool ETMSSwapAssistant::CanAddBlock(const DSI::RowBlockLayout& layout)
{
    if (!m_memoryManager->CanAllocate(layout.m_blockSize + DSI::MemoryManager::BLOCK_OVERHEAD))
    {
        return false;
    }
    return (0 == m_residentLimit) || (m_residentIndexes.size() < m_residentLimit);
}

ISwapAssistant* ETMSSwapAssistant::Clone()
{
    // The clone shares the limit and the manager but starts with no blocks.
    return new ETMSSwapAssistant(m_residentLimit, m_memoryManager);
}

IResidentBlockIterator* ETMSSwapAssistant::GetResidentBlockIterator()
{
    return new ETMSBlockIterator(*this);
}

DSI::RowBlock* ETMSSwapAssistant::GetBlock(uint64_t blockIndex)
{
    ResidentBlock* found = Find(blockIndex);
    if (nullptr == found)
    {
        return nullptr;
    }
    // The pin is a flag, not a count: after two GetBlock calls a single Unpin makes the block
    // releasable.
    found->m_isUnpinned = false;
    if (static_cast<int64_t>(blockIndex) == m_mostRecentlyUnpinned)
    {
        m_mostRecentlyUnpinned = -1;
    }
    return found->m_block;
}

void ETMSSwapAssistant::Unpin(DSI::RowBlock* block)
{
    if (nullptr == block)
    {
        return;
    }
    ResidentBlock* found = Find(block->GetSwapTag());
    if ((nullptr != found) && (found->m_block == block) && !found->m_isUnpinned)
    {
        found->m_isUnpinned = true;
        m_mostRecentlyUnpinned = static_cast<int64_t>(block->GetSwapTag());
    }
}

DSI::RowBlock* ETMSSwapAssistant::ReleaseBlock(uint64_t blockIndex)
{
    // blockIndex is the block that room is wanted for, not the one to release, so it must not be
    // resident yet.
    if (nullptr != Find(blockIndex))
    {
        throw SEInvalidOperationException("ReleaseBlock", SOURCE_UNIT, __LINE__);
    }
    uint64_t victim = UINT64_MAX;
    if ((-1 != m_mostRecentlyUnpinned) && (nullptr != Find(static_cast<uint64_t>(m_mostRecentlyUnpinned))) &&
        m_blocks[static_cast<uint64_t>(m_mostRecentlyUnpinned)].m_isUnpinned)
    {
        victim = static_cast<uint64_t>(m_mostRecentlyUnpinned);
    }
    // Without a usable most recent block, the lowest unpinned index goes. With 0, 1 and 4
    // resident, 0 pinned and 4 unpinned last, the first call releases 4, the next 1, and a third
    // returns null.
    for (auto index = m_residentIndexes.begin(); (UINT64_MAX == victim) && (m_residentIndexes.end() != index);
         ++index)
    {
        if (m_blocks[*index].m_isUnpinned)
        {
            victim = *index;
        }
    }
    m_mostRecentlyUnpinned = -1;
    if (UINT64_MAX == victim)
    {
        return nullptr;
    }
    // Read before the entry is cleared; the caller takes the block over from here.
    DSI::RowBlock* block = m_blocks[victim].m_block;
    m_blocks[victim] = ResidentBlock{nullptr, nullptr, false};
    m_residentIndexes.erase(victim);
    return block;
}

void ETMSSwapAssistant::ReleaseAllBlocks()
{
    m_blocks.clear();
    m_residentIndexes.clear();
    m_mostRecentlyUnpinned = -1;
}

} // namespace SQLEngine
} // namespace Orvel
