/*
 * Whole long values go end to end into one file, while a table cell holds a 16-byte pair of length
 * and file offset for each. Storing has a fixed order: StartValue gives the offset, WritePiece
 * appends bytes, and FinishValue writes the pair into the current row, so a failed write leaves no
 * pair behind. Reading gets the pair through the base table, reads the wanted part and puts the
 * file position back, because the next value starts there. Both directions share m_pairHolder as
 * scratch, so its content lasts until the next call.
 */
#include "SQLEngine/Executor/TemporaryTable/LongDataCacheTable.h"

#include <cstring>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/MemoryFile.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"
#include "Support/InvalidArgumentException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using Support::SqlData;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/LongDataCacheTable.cpp";
constexpr uint32_t PAIR_LENGTH = 16;

[[noreturn]] void RaiseInvalidArgument(int line)
{
    Support::RaiseInvalidArgument("LongDataCacheTable", SOURCE_UNIT, line);
}

} // namespace

LongDataCacheTable::LongDataCacheTable(std::unique_ptr<DSI::IColumns> cacheColumns, const std::map<uint16_t, uint16_t>& columnMap,
                                       TemporaryTableInfo* info, ISwapAssistant* swapAssistant,
                                       DSI::MemoryManager* memoryManager)
    : TemporaryTable(info, BLOCK_SIZE, 1, swapAssistant, memoryManager), m_cacheColumns(std::move(cacheColumns)),
      m_columnMap(columnMap),
      m_pairMetadata(Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(-3, false, 0)),
      m_chunkSize(DSI::DSIDriverSingleton::GetLongDataSize())
{
    m_pairMetadata->SetLengthOrIntervalPrecision(PAIR_LENGTH);
    m_pairHolder = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_pairMetadata.Get());
    m_pairHolder->SetLength(PAIR_LENGTH);
    m_pairHolder->SetNull(false);
    // A configured size of zero or less falls back to the default, so GetChunkSize answers at
    // least 1.
    if (m_chunkSize < 1)
    {
        m_chunkSize = DEFAULT_CHUNK_SIZE;
    }
}

LongDataCacheTable::~LongDataCacheTable() {}

Support::IFile* LongDataCacheTable::MakeLongDataCacheFile(DSI::MemoryManager& memoryManager)
{
    if (DSI::MEMORY_STRATEGY_MEMORY_ONLY == memoryManager.GetStrategy())
    {
        return new DSI::MemoryFile(memoryManager);
    }
    return SwapFile::MakeInSwapDirectory();
}

void LongDataCacheTable::GetBookmark(unsigned char* bookmark)
{
    // The base position runs one ahead of the row number: position 5 is saved as row 4, which
    // GotoBookmark hands to Move as it is.
    const int64_t row = static_cast<int64_t>(GetPosition()) - 1;
    std::memcpy(bookmark, &row, sizeof(row));
}

bool LongDataCacheTable::GotoBookmark(const unsigned char* bookmark)
{
    int64_t row = 0;
    std::memcpy(&row, bookmark, sizeof(row));
    // Reads between writes (a sort's comparisons of whole values) leave the
    // rows as they are: a block read back from swap is evicted again without
    // being written. The next append or write ends that.
    RowBlockStore& store = GetStore();
    // The state is tested first because SetReadOnly drops records of current swap copies even when
    // the mode stays the same.
    if (!store.IsReadOnly())
    {
        store.SetReadOnly(true);
    }
    return Move(DIRECTION_ABSOLUTE, row);
}

uint16_t LongDataCacheTable::GetCacheColumn(uint16_t column) const
{
    const auto found = m_columnMap.find(column);
    if (m_columnMap.end() == found)
    {
        RaiseInvalidArgument(__LINE__);
    }
    return found->second;
}

int64_t LongDataCacheTable::StartValue()
{
    if (!m_cacheFile)
    {
        m_cacheFile.reset(MakeLongDataCacheFile(GetStore().GetMemoryManager()));
    }
    // The current position counts as the end of the stored values, which holds because
    // RetrieveData restores it after reading.
    const int64_t start = m_cacheFile->GetPosition();
    if ((start < 0) || (start != m_cacheFile->Seek(start, Support::SEEK_ORIGIN_START)))
    {
        RaiseInvalidArgument(__LINE__);
    }
    return start;
}

void LongDataCacheTable::WritePiece(const void* bytes, uint32_t length)
{
    // An empty piece is skipped, so an empty value still gets a pair, with length 0. A short write
    // raises before FinishValue can record it.
    if ((0 != length) && (length != m_cacheFile->Write(bytes, length)))
    {
        RaiseInvalidArgument(__LINE__);
    }
}

void LongDataCacheTable::FinishValue(uint16_t column, uint64_t totalLength, int64_t start)
{
    // Bytes 0 to 7 hold the length and bytes 8 to 15 the offset, in native byte order. A value of
    // 300 bytes stored at 1000 gives {300, 1000}.
    unsigned char* pair = static_cast<unsigned char*>(m_pairHolder->GetBuffer());
    std::memcpy(pair, &totalLength, sizeof(totalLength));
    std::memcpy(pair + sizeof(totalLength), &start, sizeof(start));
    // Reading a cell without a value may have left the shared holder null.
    m_pairHolder->SetNull(false);
    // The pair lies in the cache's own column, where RetrieveData reads it.
    TemporaryTable::WriteData(GetCacheColumn(column), m_pairHolder.Get(), 0);
}

void LongDataCacheTable::StoreValue(uint16_t column, const SqlData& value)
{
    StoreValue(column, value.GetBuffer(), value.GetLength());
}

void LongDataCacheTable::StoreValue(uint16_t column, const void* bytes, uint32_t length)
{
    // Called for its exception: a column without a cache column fails here, before bytes are added
    // to the file.
    GetCacheColumn(column);
    const int64_t start = StartValue();
    WritePiece(bytes, length);
    FinishValue(column, length, start);
}

bool LongDataCacheTable::HasStoredValue(uint16_t column)
{
    TemporaryTable::RetrieveData(GetCacheColumn(column), m_pairHolder.Get(), 0, -1);
    return !m_pairHolder->IsNull() && (PAIR_LENGTH == m_pairHolder->GetLength());
}

// With 1000 bytes stored, offset 900 and maxSize 50 read 50 bytes and answer true, since 950 is
// below 1000. With maxSize -1 the last 100 are read and the answer is false.
bool LongDataCacheTable::RetrieveData(uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    const uint16_t cacheColumn = GetCacheColumn(column);
    TemporaryTable::RetrieveData(cacheColumn, m_pairHolder.Get(), 0, -1);
    // Even a missing value comes back as not null; HasStoredValue tells it from a stored empty
    // one.
    data->SetNull(false);
    if (m_pairHolder->IsNull() || (PAIR_LENGTH != m_pairHolder->GetLength()) || (offset < 0) || !m_cacheFile)
    {
        // No value was stored from its start: an empty one.
        data->SetLength(0);
        return false;
    }
    uint64_t totalLength = 0;
    int64_t start = 0;
    const unsigned char* pair = static_cast<const unsigned char*>(m_pairHolder->GetBuffer());
    std::memcpy(&totalLength, pair, sizeof(totalLength));
    std::memcpy(&start, pair + sizeof(totalLength), sizeof(start));
    if (static_cast<uint64_t>(offset) >= totalLength)
    {
        data->SetLength(0);
        return false;
    }
    uint64_t count = totalLength - static_cast<uint64_t>(offset);
    // Other negative sizes act like -1 and set no limit.
    if ((-1 != maxSize) && (maxSize >= 0) && (count > static_cast<uint64_t>(maxSize)))
    {
        count = static_cast<uint64_t>(maxSize);
    }
    if (count > UINT32_MAX)
    {
        count = UINT32_MAX; // a holder takes at most this much at once
    }
    const int64_t saved = m_cacheFile->GetPosition();
    const int64_t position = start + offset;
    if (position != m_cacheFile->Seek(position, Support::SEEK_ORIGIN_START))
    {
        RaiseInvalidArgument(__LINE__);
    }
    data->SetLength(static_cast<uint32_t>(count));
    if ((0 != count) && (count != m_cacheFile->Read(data->GetBuffer(), static_cast<uint32_t>(count))))
    {
        RaiseInvalidArgument(__LINE__);
    }
    // Left where the read ended, the position would make the next stored value overwrite older
    // ones.
    if (saved != m_cacheFile->Seek(saved, Support::SEEK_ORIGIN_START))
    {
        RaiseInvalidArgument(__LINE__);
    }
    return static_cast<uint64_t>(offset) + count < totalLength;
}

} // namespace SQLEngine
} // namespace Orvel
