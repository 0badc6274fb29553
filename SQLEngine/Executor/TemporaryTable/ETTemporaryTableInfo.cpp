#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTableInfo.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETLongDataCacheTable.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"

namespace Orvel {
namespace SQLEngine {

namespace {


// A column of the same type and attributes.
DSI::IColumn* CopyColumn(DSI::IColumn* column)
{
    Support::AutoPtr<Support::SqlTypeMetadata> metadata(new Support::SqlTypeMetadata(*column->GetMetadata()));
    DSI::DSIColumnMetadata* source = column->GetColumnMetadata();
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(
        (nullptr != source) ? new DSI::DSIColumnMetadata(*source) : new DSI::DSIColumnMetadata(column->GetCollation()));
    if (nullptr == source)
    {
        columnMetadata->m_columnLength = static_cast<uint32_t>(column->GetColumnSize());
    }
    return new DSI::DSIColumn(std::move(metadata), std::move(columnMetadata));
}

} // namespace

ETTemporaryTableInfo::ETTemporaryTableInfo(DSI::IColumns* columns, ETRelationalExpr* source, bool forceCache,
                                           DSI::MemoryManager* memoryManager)
    : TemporaryTableInfo(columns)
{
    const uint16_t count = columns->GetColumnCount();
    m_longDataFlags.assign(count, 0);
    bool isFirst = true;
    for (uint16_t i = 0; i < count; ++i)
    {
        if (!columns->GetColumn(i)->GetMetadata()->m_isLong)
        {
            continue;
        }
        m_longDataFlags[i] = 1;
        if (!isFirst || (nullptr == source))
        {
            continue;
        }
        isFirst = false;
        uint32_t keyLength = source->GetBookmarkSize();
        if (forceCache || (0 == keyLength))
        {
            MakeLongDataCache(source, memoryManager);
            keyLength = m_longDataCache->GetBookmarkSize();
        }
        MakeHiddenKeyColumn(static_cast<uint16_t>(keyLength));
    }
}

ETTemporaryTableInfo::~ETTemporaryTableInfo() {}

void ETTemporaryTableInfo::MakeLongDataCache(ETRelationalExpr* source, DSI::MemoryManager* memoryManager)
{
    std::unique_ptr<DSI::DSIResultSetColumns> cacheColumns(new DSI::DSIResultSetColumns());
    std::map<uint16_t, uint16_t> columnMap;
    const uint16_t count = m_columns->GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        DSI::IColumn* column = m_columns->GetColumn(i);
        if (column->GetMetadata()->m_isLong)
        {
            columnMap[i] = cacheColumns->GetColumnCount();
            cacheColumns->AddColumn(CopyColumn(column));
        }
    }
    DSI::MemoryManager* manager = (nullptr != memoryManager) ? memoryManager : DSI::MemoryManager::GetInstance();
    // Long values stay in memory while the manager allows, as the rows do.
    std::unique_ptr<ISwapAssistant> assistant(new ETMSSwapAssistant(0, manager));
    TemporaryTableInfo* cacheInfo = new TemporaryTableInfo(cacheColumns.get());
    // The cache owns the columns, the info and the assistant from the call on.
    m_longDataCache.reset(new ETLongDataCacheTable(std::move(cacheColumns), columnMap, cacheInfo, source,
                                                   assistant.release(), manager));
}

} // namespace SQLEngine
} // namespace Orvel
