#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTableInfo.h"

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETLongDataCacheTable.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// Cells of a cache row: the pair {total length, file offset} of a value.
constexpr uint16_t PAIR_LENGTH = 16;

bool IsVariableLength(const Support::SqlTypeMetadata& metadata)
{
    return metadata.m_isCharacter || metadata.m_isWideCharacter || metadata.m_isBinary;
}

} // namespace

ETTemporaryTableInfo::ETTemporaryTableInfo(DSI::IColumns* columns, ETRelationalExpr* source, bool forceCache,
                                           DSI::MemoryManager* memoryManager)
    : TemporaryTableInfo(columns), m_source(source), m_memoryManager(memoryManager)
{
    const uint16_t count = columns->GetColumnCount();
    m_columnKinds.assign(count, PLAIN_COLUMN);
    bool hasLongData = false;
    bool canOverflow = false;
    for (uint16_t i = 0; i < count; ++i)
    {
        const Support::SqlTypeMetadata& metadata = *columns->GetColumn(i)->GetMetadata();
        if (metadata.m_isLong)
        {
            m_columnKinds[i] = LONG_DATA_COLUMN;
            hasLongData = true;
        }
        else if (IsVariableLength(metadata))
        {
            // The declared length does not bound the values a source gives.
            m_columnKinds[i] = OVERFLOW_COLUMN;
            canOverflow = true;
        }
        else if (metadata.m_isExactNumeric)
        {
            m_columnKinds[i] = LONG_NUMBER_COLUMN;
            m_hasLongNumberColumns = true;
        }
    }
    // Overflowing values come from the written data, not the source: they
    // always go to the cache, made when a value first needs it (most tables
    // never do).
    m_hasLongDataCache = canOverflow;
    if (!hasLongData || (nullptr == source))
    {
        return;
    }
    uint32_t keyLength = source->GetBookmarkSize();
    if (forceCache || (0 == keyLength))
    {
        m_hasLongDataCache = true;
        m_isLongDataCached = true;
        keyLength = LongDataCacheTable::BOOKMARK_SIZE;
    }
    MakeHiddenKeyColumn(static_cast<uint16_t>(keyLength));
}

ETTemporaryTableInfo::~ETTemporaryTableInfo() {}

LongDataCacheTable* ETTemporaryTableInfo::MakeLongDataCache()
{
    std::unique_ptr<DSI::DSIResultSetColumns> cacheColumns(new DSI::DSIResultSetColumns());
    std::map<uint16_t, uint16_t> columnMap;
    const uint16_t count = m_columns->GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        if (PLAIN_COLUMN != GetColumnKind(i))
        {
            columnMap[i] = cacheColumns->GetColumnCount();
            cacheColumns->AddColumn(MakeBinaryColumn(PAIR_LENGTH));
        }
    }
    DSI::MemoryManager* manager =
        (nullptr != m_memoryManager) ? m_memoryManager : DSI::MemoryManager::GetInstance();
    // Long values stay in memory while the manager allows, as the rows do.
    std::unique_ptr<ISwapAssistant> assistant(new ETMSSwapAssistant(0, manager));
    TemporaryTableInfo* cacheInfo = new TemporaryTableInfo(cacheColumns.get());
    // The cache owns the columns, the info and the assistant from the call on.
    return new ETLongDataCacheTable(std::move(cacheColumns), columnMap, cacheInfo, m_source, assistant.release(),
                                    manager);
}

} // namespace SQLEngine
} // namespace Orvel
