#include "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.h"

#include "DSI/DSIErrors.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.cpp";
}

ETIndexedTemporaryTable::ETIndexedTemporaryTable(ETTemporaryTableInfo* info, ETRelationalExpr* source,
                                                 ISwapAssistant* swapAssistant, DSI::MemoryManager* memoryManager)
    : ETTemporaryTable(info, source, BLOCK_SIZE, 1, swapAssistant, memoryManager, true), m_keyColumnCount(0)
{}

ETIndexedTemporaryTable::~ETIndexedTemporaryTable() {}

ETIndexKeyComparator* ETIndexedTemporaryTable::CreateIndex(
    const std::vector<const Support::SqlTypeMetadata*>& keyMetadata,
    const std::vector<Support::SharedPtr<DSI::ICollation>>& collations, DSIExtCustomBehaviorProvider* provider)
{
    std::unique_ptr<ETBPlusTreeIndex> index(new ETBPlusTreeIndex());
    index->SetComparators(MakeIndexCellComparators(keyMetadata, collations, provider));
    ETIndexKeyComparator* comparator = index->GetKeyComparator();
    m_keyColumnCount = static_cast<uint16_t>(keyMetadata.size());
    m_index = std::move(index);
    m_currentKey.reset();
    return comparator;
}

void ETIndexedTemporaryTable::SetKeyValue(uint16_t keyPosition, Support::SqlData* data)
{
    if (nullptr == m_currentKey)
    {
        throw SEInvalidOperationException("SetKeyValue", SOURCE_UNIT, __LINE__);
    }
    if (keyPosition >= m_currentKey->size())
    {
        throw SEInvalidArgumentException("SetKeyValue", SOURCE_UNIT, __LINE__);
    }
    ETIndexKeyCell& cell = (*m_currentKey)[keyPosition];
    cell.m_isNull = data->IsNull();
    if (cell.m_isNull)
    {
        cell.m_bytes.clear();
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data->GetBuffer());
    cell.m_bytes.assign(bytes, bytes + data->GetLength());
}

void ETIndexedTemporaryTable::InsertPendingKey()
{
    if ((nullptr != m_index) && (nullptr != m_currentKey) && (0 != m_store->GetRowCount()))
    {
        m_index->Insert(m_currentKey.release(), static_cast<int64_t>(m_store->GetRowCount()) - 1);
    }
    m_currentKey.reset();
}

void ETIndexedTemporaryTable::AppendRow(bool moveTo)
{
    if (nullptr != m_index)
    {
        InsertPendingKey();
        m_currentKey.reset(new ETIndexKey(m_keyColumnCount));
    }
    TemporaryTable::AppendRow(moveTo);
}

bool ETIndexedTemporaryTable::Seek(const ETIndexKey& key, uint32_t mode)
{
    int64_t rowNumber = -1;
    if ((nullptr == m_index) || !m_index->Seek(key, mode, rowNumber))
    {
        return false;
    }
    if (rowNumber < 0)
    {
        DSI::RaiseTempTableTraverseDirNotSupported();
    }
    return TemporaryTable::Move(DIRECTION_ABSOLUTE, rowNumber);
}

bool ETIndexedTemporaryTable::Move(int32_t direction, int64_t offset)
{
    if (nullptr == m_index)
    {
        return TemporaryTable::Move(direction, offset);
    }
    int64_t rowNumber = -1;
    if (!m_index->MoveNext(rowNumber))
    {
        return false;
    }
    if (rowNumber < 0)
    {
        DSI::RaiseTempTableTraverseDirNotSupported();
    }
    return TemporaryTable::Move(DIRECTION_ABSOLUTE, rowNumber);
}

} // namespace SQLEngine
} // namespace Orvel
