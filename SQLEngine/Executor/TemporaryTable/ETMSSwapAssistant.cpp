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
    explicit ETMSBlockIterator(ResidentMap& blocks) : m_current(blocks.begin()), m_end(blocks.end()) {}

    bool HasMore() override { return m_current != m_end; }

    DSI::RowBlock* Next() override
    {
        if (m_current == m_end)
        {
            Support::RaiseInvalidOperation("Next", SOURCE_UNIT, __LINE__);
        }
        DSI::RowBlock* block = m_current->second.m_block;
        ++m_current;
        return block;
    }

private:
    ResidentMap::iterator m_current;
    ResidentMap::iterator m_end;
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
    m_residentBlocks[block->GetSwapTag()] = ResidentBlock{block, false};
}

bool ETMSSwapAssistant::CanAddBlock(const DSI::RowBlockLayout& layout)
{
    if (!m_memoryManager->CanAllocate(layout.m_blockSize + DSI::MemoryManager::BLOCK_OVERHEAD))
    {
        return false;
    }
    return (0 == m_residentLimit) || (m_residentBlocks.size() < m_residentLimit);
}

ISwapAssistant* ETMSSwapAssistant::Clone()
{
    return new ETMSSwapAssistant(m_residentLimit, m_memoryManager);
}

IResidentBlockIterator* ETMSSwapAssistant::GetResidentBlockIterator()
{
    return new ETMSBlockIterator(m_residentBlocks);
}

DSI::RowBlock* ETMSSwapAssistant::GetBlock(uint64_t blockIndex)
{
    const auto found = m_residentBlocks.find(blockIndex);
    if (m_residentBlocks.end() == found)
    {
        return nullptr;
    }
    found->second.m_isUnpinned = false;
    if (static_cast<int64_t>(blockIndex) == m_mostRecentlyUnpinned)
    {
        m_mostRecentlyUnpinned = -1;
    }
    return found->second.m_block;
}

void ETMSSwapAssistant::Unpin(DSI::RowBlock* block)
{
    if (nullptr == block)
    {
        return;
    }
    const auto found = m_residentBlocks.find(block->GetSwapTag());
    if ((m_residentBlocks.end() != found) && (found->second.m_block == block) && !found->second.m_isUnpinned)
    {
        found->second.m_isUnpinned = true;
        m_mostRecentlyUnpinned = static_cast<int64_t>(found->first);
    }
}

DSI::RowBlock* ETMSSwapAssistant::ReleaseBlock(uint64_t blockIndex)
{
    if (m_residentBlocks.end() != m_residentBlocks.find(blockIndex))
    {
        throw SEInvalidOperationException("ReleaseBlock", SOURCE_UNIT, __LINE__);
    }
    ResidentMap::iterator victim = m_residentBlocks.end();
    if (-1 != m_mostRecentlyUnpinned)
    {
        victim = m_residentBlocks.find(static_cast<uint64_t>(m_mostRecentlyUnpinned));
    }
    if ((m_residentBlocks.end() == victim) || !victim->second.m_isUnpinned)
    {
        victim = m_residentBlocks.begin();
        while ((m_residentBlocks.end() != victim) && !victim->second.m_isUnpinned)
        {
            ++victim;
        }
    }
    m_mostRecentlyUnpinned = -1;
    if (m_residentBlocks.end() == victim)
    {
        return nullptr;
    }
    DSI::RowBlock* block = victim->second.m_block;
    m_residentBlocks.erase(victim);
    return block;
}

void ETMSSwapAssistant::ReleaseAllBlocks()
{
    m_residentBlocks.clear();
    m_mostRecentlyUnpinned = -1;
}

} // namespace SQLEngine
} // namespace Orvel
