/*
 * Ties each row of a temporary table to the place its long values can be read from again. Writing
 * stores a key in the row's hidden column, either a bookmark of the source or one into the
 * long-data cache; retrieving moves the source back to the bookmark and requests the value there.
 * Both directions translate table columns to source columns through the same map.
 */
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"

#include "DSI/RowBlock.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETLongDataCacheTable.h"

namespace Orvel {
namespace SQLEngine {

ETTemporaryTable::ETTemporaryTable(ETTemporaryTableInfo* info, ETRelationalExpr* source, uint64_t blockSize,
                                   uint64_t blockQuota, ISwapAssistant* swapAssistant,
                                   DSI::MemoryManager* memoryManager, bool isPacked)
    : TemporaryTable(info, blockSize, blockQuota, swapAssistant, memoryManager, isPacked), m_source(source)
{}

ETTemporaryTable::~ETTemporaryTable() {}

// With table column 2 mapped to 5, column 2 gives 5, while an unmapped column gives whatever
// fallback the caller passed.
uint16_t ETTemporaryTable::MapColumn(uint16_t column, uint16_t otherwise) const
{
    const auto found = m_columnMap.find(column);
    return (m_columnMap.end() == found) ? otherwise : found->second;
}

void ETTemporaryTable::WriteLongData(uint16_t column, uint16_t sourceColumn, Support::SqlData* data, int64_t offset)
{
    Support::SqlData* key = m_info->GetKeyHolder();
    if ((nullptr == m_source) || (nullptr == key))
    {
        return;
    }
    // The cache is the same object as the info's: it is an ETLongDataCacheTable
    // whenever this table made it.
    ETLongDataCacheTable* cache =
        m_info->IsLongDataCached() ? static_cast<ETLongDataCacheTable*>(m_info->ObtainLongDataCache()) : nullptr;
    if (nullptr != cache)
    {
        KeyRowInCache(*cache);
    }
    else if (m_keyedPosition != static_cast<int64_t>(m_position))
    {
        // One bookmark serves all long columns of a row, so the position last keyed is remembered
        // and further columns or pieces of that row skip this step.
        key->SetNull(false);
        key->SetLength(m_info->GetHiddenKeyLength());
        m_source->GetBookmark(static_cast<unsigned char*>(key->GetBuffer()));
        m_currentBlock->SetDataFromSqlData(m_info->GetKeyColumnIndex(), key, 0);
        m_keyedPosition = static_cast<int64_t>(m_position);
    }
    // The first piece already brings the whole value into the cache, so a piece at a later offset
    // has nothing left to store.
    if ((nullptr == cache) || (0 != offset))
    {
        return;
    }
    cache->StoreLongValue(column, MapColumn(column, sourceColumn), data);
}

bool ETTemporaryTable::RetrieveLongData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize)
{
    if (nullptr == m_source)
    {
        data->SetNull(true);
        return false;
    }
    if (m_source->IsRetainCachesMarked() && !m_source->IsOpen())
    {
        m_source->Open(DSI::CURSOR_TYPE_FORWARD_ONLY);
    }
    // The bookmark comes from the info's key holder, not from the row's block, so the holder must
    // already contain this row's key.
    if (!m_source->GotoBookmark(static_cast<const unsigned char*>(m_info->GetKeyHolder()->GetBuffer())))
    {
        return false; // the source row is gone: only the prefix is known
    }
    ETDataRequest request;
    request.SetData(data);
    request.SetOffset(offset);
    request.SetMaxSize(maxSize);
    return m_source->RetrieveData(MapColumn(column, column), request);
}

} // namespace SQLEngine
} // namespace Orvel
