#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"

#include <string>

#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.cpp";
constexpr uint64_t BLOCK_QUOTA = 3;

DSI::MemoryManager* ManagerOrDefault(DSI::MemoryManager* memoryManager)
{
    return (nullptr != memoryManager) ? memoryManager : DSI::MemoryManager::GetInstance();
}

// Packed rows stay resident while the manager's limit allows (0: no count).
uint64_t ResidentLimit(DSI::MemoryManager* memoryManager, uint64_t residentLimit, bool isPacked)
{
    return isPacked ? 0 : ManagerOrDefault(memoryManager)->FilterByStrategy(residentLimit);
}

} // namespace

ETSortedTemporaryTable::ETSortedTemporaryTable(const std::vector<ETSortColumn>& sortColumns,
                                               ETTemporaryTableInfo* info, ETRelationalExpr* source,
                                               uint64_t blockSize, uint64_t residentLimit,
                                               const std::atomic<bool>* cancelFlag,
                                               DSIExtCustomBehaviorProvider* provider, uint32_t nullCollation,
                                               DSI::MemoryManager* memoryManager, bool isPacked)
    : ETTemporaryTable(info, source, blockSize, BLOCK_QUOTA,
                       new ETMSSwapAssistant(ResidentLimit(memoryManager, residentLimit, isPacked),
                                             ManagerOrDefault(memoryManager)),
                       ManagerOrDefault(memoryManager), isPacked),
      m_previousBlock(nullptr), m_moveMode(MOVE_MODE_FULL), m_mergeFanInLimit(residentLimit),
      m_cancelFlag(cancelFlag), m_isPositioned(false), m_isSorted(false)
{
    BuildSortKeySet(sortColumns, provider, nullCollation);
}

ETSortedTemporaryTable::~ETSortedTemporaryTable() {}

void ETSortedTemporaryTable::BuildSortKeySet(const std::vector<ETSortColumn>& sortColumns,
                                             DSIExtCustomBehaviorProvider* provider, uint32_t nullCollation)
{
    DSI::IColumns* columns = m_info->GetColumns();
    const DSI::RowBlockLayout& layout = m_store->GetLayout();
    std::vector<ETKeyColumnDefinition> definitions;
    definitions.reserve(sortColumns.size());
    for (const ETSortColumn& sortColumn : sortColumns)
    {
        if (sortColumn.m_column >= m_info->GetVisibleColumnCount())
        {
            throw SEInvalidArgumentException("ETSortedTemporaryTable", SOURCE_UNIT, __LINE__);
        }
        DSI::IColumn* column = columns->GetColumn(sortColumn.m_column);
        definitions.push_back(ETKeyColumnDefinition(layout.m_columnSlots[sortColumn.m_column].m_offset,
                                                    column->GetMetadata(), column->GetCollation(),
                                                    sortColumn.m_isAscending));
    }
    m_keySet.reset(new ETKeySet(definitions, provider, nullCollation));
}

void ETSortedTemporaryTable::ReleasePreviousBlock()
{
    if (nullptr != m_previousBlock)
    {
        m_store->ReleaseReadBlock(m_previousBlock);
        m_previousBlock = nullptr;
    }
}

void ETSortedTemporaryTable::Sort()
{
    ReleasePreviousBlock();
    m_currentBlock = nullptr;
    m_position = 0;
    m_isPositioned = false;
    // Read once per run of equal keys, the other rows of a run are not needed.
    SortRunMerger merger(*m_keySet, m_mergeFanInLimit, m_cancelFlag,
                         m_isDroppingDuplicates || (MOVE_MODE_DISTINCT == m_moveMode));
    merger.Run(m_store);
    m_isSorted = true;
}

void ETSortedTemporaryTable::CloseCursor()
{
    ReleasePreviousBlock();
    m_isPositioned = false;
    m_isSorted = false;
    TemporaryTable::CloseCursor();
}

bool ETSortedTemporaryTable::MoveFirstForward()
{
    ReleasePreviousBlock();
    m_position = 0;
    if (0 == m_store->GetRowCount())
    {
        m_currentBlock = nullptr;
        m_isPositioned = false;
        return false;
    }
    PositionOn(0);
    m_isPositioned = true;
    return true;
}

bool ETSortedTemporaryTable::MoveNextSorted()
{
    if (m_position + 1 >= m_store->GetRowCount())
    {
        return false;
    }
    if (m_previousBlock != m_currentBlock)
    {
        ReleasePreviousBlock();
        m_previousBlock = m_currentBlock;
    }
    ++m_position;
    if ((nullptr != m_currentBlock) &&
        (m_position >= static_cast<uint64_t>(m_currentBlock->GetFirstRowNumber()) + m_currentBlock->GetRowCount()))
    {
        // The next block is loaded while the previous one stays pinned.
        m_currentBlock = nullptr;
    }
    PositionOn(m_position);
    return true;
}

bool ETSortedTemporaryTable::MoveNextDistinct()
{
    for (;;)
    {
        // The row before the step stays pinned (as the current block, or as
        // the previous block) until the next step.
        const unsigned char* previousRow = m_currentBlock->GetDataArea() + m_currentBlock->GetCurrentRowOffset();
        if (!MoveNextSorted())
        {
            return false;
        }
        const unsigned char* row = m_currentBlock->GetDataArea() + m_currentBlock->GetCurrentRowOffset();
        if (!ETRowComparator::Equal(*m_keySet, previousRow, row))
        {
            return true;
        }
    }
}

bool ETSortedTemporaryTable::Move(int32_t direction, int64_t offset)
{
    if (MOVE_MODE_FULL == m_moveMode)
    {
        return TemporaryTable::Move(direction, offset);
    }
    if ((MOVE_MODE_DISTINCT != m_moveMode) && (MOVE_MODE_SORTED != m_moveMode))
    {
        throw SELogicErrorException(
            {Support::orvel_wstring::FromAscii(SOURCE_UNIT), Support::orvel_wstring::FromAscii(std::to_string(__LINE__))});
    }
    if (!m_isSorted)
    {
        throw SEInvalidOperationException("Move", SOURCE_UNIT, __LINE__);
    }
    if (DIRECTION_NEXT != direction)
    {
        throw SEInvalidArgumentException("Move", SOURCE_UNIT, __LINE__);
    }
    if (!m_isPositioned)
    {
        return MoveFirstForward();
    }
    return (MOVE_MODE_SORTED == m_moveMode) ? MoveNextSorted() : MoveNextDistinct();
}

} // namespace SQLEngine
} // namespace Orvel
