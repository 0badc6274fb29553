#include "CassandraODBC/DataEngine/COKeyLookupIndex.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "CassandraODBC/DataEngine/COTable.h"
#include "DSI/DSIDefaultCollation.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtColumnInSetCondition.h"
#include "SQLEngine/DSIExt/DSIExtSeekCondition.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

const char* const SOURCE_UNIT = "CassandraODBC/DataEngine/COKeyLookupIndex.cpp";

} // namespace

COKeyLookupIndexMetadata::COKeyLookupIndexMetadata(DSI::IColumns* columns,
                                                   const std::vector<uint16_t>& keyColumns)
    : m_tableColumns(columns), m_keyColumns(keyColumns), m_keyColumnList(keyColumns, columns)
{
    for (uint16_t column : keyColumns)
    {
        m_columns.push_back(new SQLEngine::DSIExtIndexColumn(columns->GetColumn(column),
                                                             SQLEngine::INDEX_COLUMN_NO_ORDER));
    }
    const uint16_t count = columns->GetColumnCount();
    for (uint16_t column = 0; column < count; ++column)
    {
        m_columnMap[column] = column;
    }
}

COKeyLookupIndex::COKeyLookupIndex(COTable* table, COKeyLookupIndexMetadata* metadata)
    : m_table(table), m_metadata(metadata)
{
    if ((nullptr == table) || (nullptr == metadata))
    {
        throw SQLEngine::SEInvalidArgumentException("COKeyLookupIndex", SOURCE_UNIT, __LINE__);
    }
    DSI::IColumns* keys = metadata->GetKeyColumnList();
    for (uint16_t position = 0; position < keys->GetColumnCount(); ++position)
    {
        m_keyValues.push_back(
            Support::SqlDataFactory::GetInstance()->MakeNewSqlData(keys->GetColumn(position)->GetMetadata()));
        m_rowKeyValues.push_back(
            Support::SqlDataFactory::GetInstance()->MakeNewSqlData(keys->GetColumn(position)->GetMetadata()));
        m_storeKeyValues.push_back(
            Support::SqlDataFactory::GetInstance()->MakeNewSqlData(keys->GetColumn(position)->GetMetadata()));
    }
    // Answered, most likely, by the time the join opens.
    if (MayRead())
    {
        EstimateOn();
    }
}

COKeyLookupIndex::~COKeyLookupIndex()
{
    DropRead(ReadState::NotStarted);
}

bool COKeyLookupIndex::MayRead() const
{
    return !m_table->IsFewSeeks() && m_table->IsReadOnly();
}

void COKeyLookupIndex::Open()
{
    // The outer side's read was sent just before. Beside it go the lookup's
    // PREPARE (of a table only read), and the early read of the table's
    // first SMALL_TABLE_ROWS rows and one more, which is the whole table
    // where it holds fewer: at the first execution and after one whose
    // seeks made a read worth it, unless the estimate (asked before the
    // outer side's read) puts the table past them. The estimate is waited
    // for a short while, and longer while the outer side's read is out,
    // where that side tells it: the wait then holds nothing back.
    if (m_table->IsReadOnly())
    {
        m_table->SendLookupPrepare();
    }
    if (!MayRead() || !m_readsEarly || (ReadState::NotStarted != m_readState))
    {
        return;
    }
    CassFuture* const estimate = m_estimateContext.m_pendingScan.Get();
    if ((EstimateState::Asked == m_estimateState) && (nullptr != estimate))
    {
        const auto started = std::chrono::steady_clock::now();
        const auto isWaited = [this, started]() {
            const auto waited = std::chrono::steady_clock::now() - started;
            return (waited >= std::chrono::microseconds(ESTIMATE_WAIT_MICROS)) &&
                   (!m_isOuterAnswerIn || m_isOuterAnswerIn() ||
                    (waited >= std::chrono::microseconds(ESTIMATE_WAIT_BESIDE_OUTER_MICROS)));
        };
        while (!cass_future_wait_timed(estimate, ESTIMATE_POLL_MICROS) && !isWaited())
        {
        }
    }
    EstimateOn();
    // A page holds the rows, so that those of a small table are all of its
    // first answer.
    m_earlyLimit = std::min(SMALL_TABLE_ROWS, m_table->GetRowsPerPage() - 1) + 1;
    if ((m_estimatedRows <= static_cast<int64_t>(SMALL_TABLE_ROWS)) &&
        m_table->SendWholeRead(m_readContext, m_earlyLimit, false))
    {
        m_readState = ReadState::Reading;
        m_readStarted = std::chrono::steady_clock::now();
        m_isReadEarly = true;
    }
}

void COKeyLookupIndex::Close()
{
    m_readsEarly = (ReadState::Read == m_readState) && (m_seekCount > LOOKUPS_IN_FLIGHT);
    m_isReadEarly = false;
    m_seekCount = 0;
    m_leastSeeks = 0;
    m_mostSeeks = UINT64_MAX;
    m_lookups = 0;
    m_lookupNanos = 0;
    m_lastLookupEnded = {};
    m_lookupNanosAtRead = 0;
    // An estimate answered is kept; one not answered is asked again.
    if (EstimateState::Asked == m_estimateState)
    {
        EstimateOn();
    }
    if (EstimateState::Asked == m_estimateState)
    {
        m_estimateContext.Reset();
        m_estimateState = EstimateState::NotAsked;
    }
    DropExpected();
    m_setKeys.clear();
    m_isSetSeek = false;
    DropRead(ReadState::NotStarted);
}

void COKeyLookupIndex::DropRead(ReadState state)
{
    m_readState = state;
    m_readContext.Reset();
    std::unordered_map<std::string, std::vector<size_t>>().swap(m_rowsByKey);
    std::vector<const CassValue*>().swap(m_cells);
    m_pages.clear();
    m_store.Reset();
    m_rowsRead = 0;
    m_ringShareRead = 0;
    if (0 != m_heldBytes)
    {
        DSI::MemoryManager::GetInstance()->ReleaseHeld(m_heldBytes);
        m_heldBytes = 0;
    }
    m_isFoundInRead = false;
    m_foundRows = nullptr;
    m_foundCells = nullptr;
    m_isStoreOnRow = false;
    m_isStoreSeekFresh = false;
}

void COKeyLookupIndex::AppendKey(std::string& key, const Support::SqlData& value)
{
    const uint32_t length = value.GetLength();
    key.append(reinterpret_cast<const char*>(&length), sizeof(length));
    key.append(static_cast<const char*>(const_cast<Support::SqlData&>(value).GetBuffer()), length);
}

void COKeyLookupIndex::ReadOn()
{
    if (ReadState::NotStarted == m_readState)
    {
        // Without an estimate, how far the read is comes from the tokens of
        // its rows, which cost the node a hash per row.
        const bool withTokens = m_estimatedRows <= 0;
        m_readState = m_table->SendWholeRead(m_readContext, UINT64_MAX, withTokens) ? ReadState::Reading
                                                                                   : ReadState::Dropped;
        m_readStarted = std::chrono::steady_clock::now();
        m_lookupNanosAtRead = m_lookupNanos;
    }
    // A page already answered costs nothing to wait for; one not answered
    // yet is waited for or the read dropped as WeighRead judges.
    for (;;)
    {
        if (ReadState::Reading != m_readState)
        {
            return;
        }
        const bool isAnswered =
            !m_readContext.m_pendingScan.IsNull() && cass_future_wait_timed(m_readContext.m_pendingScan.Get(), 0);
        if (!isAnswered)
        {
            const ReadWorth worth = WeighRead();
            if (ReadWorth::Drop == worth)
            {
                DropRead(ReadState::Dropped);
                return;
            }
            if (ReadWorth::Wait != worth)
            {
                return;
            }
        }
        m_table->AwaitWholeRead(m_readContext);
        KeepAnswer();
        if (ReadState::Reading == m_readState)
        {
            // The node reads the next page while the seeks go on.
            m_readContext.m_pendingScan.Reset(
                cass_session_execute(m_readContext.m_session, m_readContext.m_statement.Get()));
        }
    }
}

void COKeyLookupIndex::KeepAnswer()
{
    // Freed once stored, unless kept.
    ResultHolder answered(m_readContext.m_result.Detach());
    const CassResult* page = answered.Get();
    if (m_store.IsNull())
    {
        // The rows read share the process's memory with its temporary
        // tables: past what it holds they go into a table that spills.
        const uint64_t held = HeldBytesOf(page);
        DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
        if ((0 == held) || manager->CanHold(held))
        {
            manager->ChargeHeld(held);
            m_heldBytes += held;
            m_pages.push_back(std::move(answered));
            KeepPage(page);
        }
        else if (!MoveToStore())
        {
            DropRead(ReadState::Dropped);
            return;
        }
    }
    if (!m_store.IsNull())
    {
        StorePage(page);
    }
    m_ringShareRead = m_table->GetRingShareRead(page);
    if (!cass_result_has_more_pages(page))
    {
        if (!m_store.IsNull())
        {
            m_store->InsertPendingKey();
        }
        m_readState = ReadState::Read;
        m_readContext.Reset();
        return;
    }
    if (CASS_OK != cass_statement_set_paging_state(m_readContext.m_statement.Get(), page))
    {
        throw SQLEngine::SEInvalidOperationException("KeepAnswer", SOURCE_UNIT, __LINE__);
    }
}

void COKeyLookupIndex::JudgeEarlyRead(bool mayRead)
{
    m_isReadEarly = false;
    // Few seeks stay lookups. Otherwise the early read is waited for unless
    // the estimate puts the table past it, and serves where it holds the
    // whole table; else it is dropped, and a read of the whole table, where
    // one is due, starts anew. The estimate, a read of one row asked before
    // the outer side's, is waited for while the early read is not answered
    // (under a loaded node that read of many rows may take far longer).
    if (EstimateState::Asked == m_estimateState)
    {
        EstimateOn();
    }
    CassFuture* const estimate = m_estimateContext.m_pendingScan.Get();
    while (mayRead && (EstimateState::Asked == m_estimateState) && (nullptr != estimate) &&
           !cass_future_wait_timed(m_readContext.m_pendingScan.Get(), 0))
    {
        cass_future_wait_timed(estimate, ESTIMATE_POLL_MICROS);
        EstimateOn();
    }
    if (mayRead && (m_estimatedRows <= static_cast<int64_t>(SMALL_TABLE_ROWS)))
    {
        m_table->AwaitWholeRead(m_readContext);
        const CassResult* answer = m_readContext.m_result.Get();
        if ((cass_result_row_count(answer) < m_earlyLimit) && !cass_result_has_more_pages(answer))
        {
            KeepAnswer();
            return;
        }
    }
    DropRead(ReadState::NotStarted);
}

uint64_t COKeyLookupIndex::SeeksLeft() const
{
    // Uncounted, as many again as were sought.
    if (0 == m_leastSeeks)
    {
        return m_seekCount;
    }
    return (m_leastSeeks >= m_seekCount) ? m_leastSeeks - m_seekCount + 1 : 0;
}

uint64_t COKeyLookupIndex::LookupNanos() const
{
    // The first lookups wait alone, before those announced ahead go out.
    return (m_lookups > LOOKUPS_IN_FLIGHT) ? std::max<uint64_t>(m_lookupNanos / m_lookups, 1) : LOOKUP_NANOS;
}

COKeyLookupIndex::ReadWorth COKeyLookupIndex::WeighRead() const
{
    if (0 == m_rowsRead)
    {
        // The first page gives the read's rate: waited for where the
        // estimate puts the whole table in it, the seeks were not counted,
        // or the lookups since the read began cost what its start does and
        // those left, as they are measured now, still cost the least the
        // read can; till then the lookups go on.
        const bool isWholeInPage =
            (m_estimatedRows > 0) && (static_cast<uint64_t>(m_estimatedRows) <= m_table->GetRowsPerPage());
        const bool isStartPaid = m_lookupNanos - m_lookupNanosAtRead >= READ_START_NANOS;
        return (isWholeInPage || (0 == m_leastSeeks) || (isStartPaid && IsReadDue())) ? ReadWorth::Wait
                                                                                      : ReadWorth::GoOn;
    }
    const uint64_t readNanos = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_readStarted)
            .count());
    // The rows left: as many as the share of the ring read says, else the
    // partitions estimated, else as many again as were read.
    const double read = static_cast<double>(m_rowsRead);
    const double estimated = static_cast<double>(std::max<int64_t>(m_estimatedRows, 0));
    const double rowsLeft = (m_ringShareRead > 0) ? read / m_ringShareRead - read
                            : (estimated > read) ? estimated - read
                                                 : read;
    const double readLeft = rowsLeft * static_cast<double>(readNanos) / read;
    const double lookupsLeft = static_cast<double>(SeeksLeft()) * static_cast<double>(LookupNanos());
    return (readLeft <= DROP_FACTOR * lookupsLeft) ? ReadWorth::Wait : ReadWorth::Drop;
}

uint64_t COKeyLookupIndex::HeldBytesOf(const CassResult* page) const
{
    const size_t cellsPerRow = cass_result_column_count(page);
    uint64_t held = 0;
    IteratorHolder rows(cass_iterator_from_result(page));
    while (cass_iterator_next(rows.Get()))
    {
        const CassRow* row = cass_iterator_get_row(rows.Get());
        held += HELD_BYTES_PER_ROW + HELD_BYTES_PER_CELL * cellsPerRow;
        for (size_t cell = 0; cell < cellsPerRow; ++cell)
        {
            CassValueType type = CASS_VALUE_TYPE_UNKNOWN;
            const cass_byte_t* bytes = nullptr;
            cass_int32_t size = -1;
            cass_row_get_column_bytes(row, cell, &type, &bytes, &size);
            held += (size > 0) ? static_cast<uint64_t>(size) : 0;
        }
    }
    return held;
}

bool COKeyLookupIndex::ReadRowKey(const CassValue* const* cells,
                                  std::vector<Support::AutoPtr<Support::SqlData>>& values)
{
    const std::vector<uint16_t>& keyColumns = m_metadata->GetKeyColumns();
    for (size_t position = 0; position < keyColumns.size(); ++position)
    {
        try
        {
            m_table->RetrieveRowData(cells, keyColumns[position], values[position].Get(), 0, -1);
        }
        catch (const Support::ErrorException&)
        {
            // A key SQL cannot read (a timestamp past year 9999) is no key
            // a seek asks for.
            return false;
        }
    }
    return true;
}

void COKeyLookupIndex::KeepPage(const CassResult* page)
{
    m_cellsPerRow = cass_result_column_count(page);
    IteratorHolder rows(cass_iterator_from_result(page));
    std::string key;
    while (cass_iterator_next(rows.Get()))
    {
        const CassRow* row = cass_iterator_get_row(rows.Get());
        const size_t start = m_cells.size();
        for (size_t cell = 0; cell < m_cellsPerRow; ++cell)
        {
            m_cells.push_back(cass_row_get_column(row, cell));
        }
        key.clear();
        if (!ReadRowKey(&m_cells[start], m_rowKeyValues))
        {
            m_cells.resize(start);
            continue;
        }
        for (Support::AutoPtr<Support::SqlData>& value : m_rowKeyValues)
        {
            AppendKey(key, *value);
        }
        m_rowsByKey[key].push_back(start);
        ++m_rowsRead;
    }
}

bool COKeyLookupIndex::MoveToStore()
{
    DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
    if (!manager->IsSwapAllowed())
    {
        return false;
    }
    DSI::IColumns* columns = m_metadata->GetTableColumns();
    const uint16_t count = columns->GetColumnCount();
    std::vector<uint16_t> stored;
    std::vector<uint16_t> storeColumnOf(count, NOT_STORED);
    for (uint16_t column = 0; column < count; ++column)
    {
        if (!m_table->IsColumnRead(column))
        {
            continue;
        }
        // A long value is read again from its source, which a read of pages
        // does not keep.
        if (columns->GetColumn(column)->GetMetadata()->m_isLong)
        {
            return false;
        }
        storeColumnOf[column] = static_cast<uint16_t>(stored.size());
        stored.push_back(column);
    }
    std::vector<uint16_t> keyColumns;
    std::vector<const Support::SqlTypeMetadata*> keyTypes;
    std::vector<Support::SharedPtr<DSI::ICollation>> collations;
    for (uint16_t column : m_metadata->GetKeyColumns())
    {
        if (NOT_STORED == storeColumnOf[column])
        {
            return false;
        }
        keyColumns.push_back(storeColumnOf[column]);
        keyTypes.push_back(columns->GetColumn(column)->GetMetadata());
        Support::SharedPtr<DSI::ICollation> collation = columns->GetColumn(column)->GetCollation();
        collations.push_back(collation.IsNull() ? DSI::GetDefaultCollation() : collation);
    }
    m_storedColumns.swap(stored);
    m_storeColumnOf.swap(storeColumnOf);
    m_storeKeyColumns.swap(keyColumns);
    m_storeColumns.reset(new SQLEngine::ColumnSubsetView(m_storedColumns, columns));
    m_storeValues.clear();
    for (uint16_t column : m_storedColumns)
    {
        Support::SqlTypeMetadata* metadata = columns->GetColumn(column)->GetMetadata();
        m_storeValues.push_back(Support::SqlDataFactory::GetInstance()->MakeNewSqlData(metadata));
    }
    m_store = SQLEngine::ETIndexUtils::MakeIndexedTemporaryTable(m_storeColumns.get(), nullptr, false);
    // Keys are only ever sought equal: past memory the index spills by their
    // hash, and its entries are made again from the rows' key cells.
    m_store->CreateIndex(keyTypes, collations, nullptr, static_cast<uint16_t>(keyTypes.size()));
    m_store->SetKeyReader([this](SQLEngine::ETIndexKey& key) {
        for (size_t position = 0; position < m_storeKeyColumns.size(); ++position)
        {
            Support::SqlData* value = m_storeKeyValues[position].Get();
            value->SetNull(false);
            m_store->RetrieveData(m_storeKeyColumns[position], value, 0, -1);
            SQLEngine::ETIndexedTemporaryTable::CopyKeyCell(value, key[position]);
        }
    });
    m_store->SetKeyColumns(m_storeKeyColumns);
    m_storeKey.resize(m_storeKeyColumns.size());
    // The pages kept go first, each giving its memory back once stored.
    std::unordered_map<std::string, std::vector<size_t>>().swap(m_rowsByKey);
    std::vector<const CassValue*>().swap(m_cells);
    for (ResultHolder& kept : m_pages)
    {
        StorePage(kept.Get());
        const uint64_t held = std::min(m_heldBytes, HeldBytesOf(kept.Get()));
        kept.Reset();
        manager->ReleaseHeld(held);
        m_heldBytes -= held;
    }
    m_pages.clear();
    return true;
}

void COKeyLookupIndex::StorePage(const CassResult* page)
{
    const size_t cellsPerRow = cass_result_column_count(page);
    std::vector<const CassValue*> cells(cellsPerRow);
    IteratorHolder rows(cass_iterator_from_result(page));
    while (cass_iterator_next(rows.Get()))
    {
        const CassRow* row = cass_iterator_get_row(rows.Get());
        for (size_t cell = 0; cell < cellsPerRow; ++cell)
        {
            cells[cell] = cass_row_get_column(row, cell);
        }
        if (!ReadRowKey(cells.data(), m_rowKeyValues))
        {
            continue;
        }
        m_store->AppendRow(true);
        for (size_t position = 0; position < m_storedColumns.size(); ++position)
        {
            Support::SqlData* value = m_storeValues[position].Get();
            value->SetNull(false);
            m_table->RetrieveRowData(cells.data(), m_storedColumns[position], value, 0, -1);
            m_store->WriteData(static_cast<uint16_t>(position), value, 0);
        }
        for (size_t position = 0; position < m_storeKeyColumns.size(); ++position)
        {
            m_store->SetKeyValue(static_cast<uint16_t>(position),
                                 m_storeValues[m_storeKeyColumns[position]].Get());
        }
        ++m_rowsRead;
    }
}

void COKeyLookupIndex::FindInStore()
{
    for (size_t position = 0; position < m_keyValues.size(); ++position)
    {
        SQLEngine::ETIndexedTemporaryTable::CopyKeyCell(m_keyValues[position].Get(), m_storeKey[position]);
    }
    m_isFoundInRead = true;
    m_isStoreOnRow = m_store->Seek(m_storeKey, SQLEngine::ITemporaryIndex::SEEK_EQUAL);
    m_isStoreSeekFresh = true;
}

bool COKeyLookupIndex::MoveInStore(bool isFirst)
{
    bool isOnRow = isFirst ? m_isStoreOnRow : (m_isStoreOnRow && m_store->MoveWithinKey());
    // Keys compare by their bytes, as the rows kept in memory do.
    const auto isSought = [this]() {
        for (size_t position = 0; position < m_storeKeyColumns.size(); ++position)
        {
            Support::SqlData* value = m_storeKeyValues[position].Get();
            value->SetNull(false);
            m_store->RetrieveData(m_storeKeyColumns[position], value, 0, -1);
            const SQLEngine::ETIndexKeyCell& sought = m_storeKey[position];
            if (value->IsNull() || (value->GetLength() != sought.m_bytes.size()) ||
                (0 != std::memcmp(value->GetBuffer(), sought.m_bytes.data(), sought.m_bytes.size())))
            {
                return false;
            }
        }
        return true;
    };
    while (isOnRow && !isSought())
    {
        isOnRow = m_store->MoveWithinKey();
    }
    m_isStoreOnRow = isOnRow;
    return isOnRow;
}

void COKeyLookupIndex::FindInRead(const std::string& key)
{
    if (!m_store.IsNull())
    {
        FindInStore();
        return;
    }
    const auto found = m_rowsByKey.find(key);
    m_foundRows = (m_rowsByKey.end() == found) ? nullptr : &found->second;
    m_isFoundInRead = true;
    m_nextFound = 0;
    m_foundCells = nullptr;
}

void COKeyLookupIndex::Seek(const SQLEngine::DSIExtSeekCondition* condition)
{
    if (nullptr == condition)
    {
        throw SQLEngine::SEInvalidArgumentException("Seek", SOURCE_UNIT, __LINE__);
    }
    m_isSought = true;
    m_isFoundInRead = false;
    m_setKeys.clear();
    m_isSetSeek = condition->HasLastColumnCondition();
    if (m_isSetSeek)
    {
        SeekSet(*condition);
        return;
    }
    if (condition->GetSegmentCount() != m_keyValues.size())
    {
        throw SQLEngine::SEInvalidArgumentException("Seek", SOURCE_UNIT, __LINE__);
    }
    std::vector<Support::SqlData*> values;
    // = NULL holds for no row, nor does a key no partition can have.
    m_findsNothing =
        !CopyKey(condition->GetSegments(), m_keyValues, values) || !m_table->IsHoldableKey(values);
    if (m_findsNothing)
    {
        return;
    }
    std::string key;
    for (Support::SqlData* value : values)
    {
        AppendKey(key, *value);
    }
    ++m_seekCount;
    // Lookups that all go out together cost less than any read.
    const bool mayRead = MayRead() && (m_mostSeeks > LOOKUPS_IN_FLIGHT);
    if (m_isReadEarly)
    {
        JudgeEarlyRead(mayRead);
    }
    if (mayRead && (ReadState::NotStarted == m_readState))
    {
        EstimateOn();
    }
    // The read starts once the estimate is answered.
    const auto readOnStarted = std::chrono::steady_clock::now();
    if (mayRead && (((ReadState::NotStarted == m_readState) && (EstimateState::Asked != m_estimateState) &&
                     IsReadDue()) ||
                    (ReadState::Reading == m_readState)))
    {
        ReadOn();
    }
    if (ReadState::Read == m_readState)
    {
        DropExpected();
        FindInRead(key);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    if (!TakeExpected(key))
    {
        m_table->LookUpKey(values);
    }
    // A lookup costs the wall time from the previous one's end (the work
    // for its outer row, sending the lookups announced, the wait), without
    // the time the read took meanwhile.
    const auto ended = std::chrono::steady_clock::now();
    const auto since = (0 == m_lookups) ? (ended - started) : ((ended - m_lastLookupEnded) - (started - readOnStarted));
    m_lastLookupEnded = ended;
    ++m_lookups;
    m_lookupNanos += static_cast<uint64_t>(
        std::max<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count(), 0));
}

void COKeyLookupIndex::EstimateOn()
{
    if (EstimateState::NotAsked == m_estimateState)
    {
        m_table->SendSizeEstimate(m_estimateContext);
        m_estimateState = EstimateState::Asked;
    }
    else if ((EstimateState::Asked == m_estimateState) && !m_estimateContext.m_pendingScan.IsNull() &&
             cass_future_wait_timed(m_estimateContext.m_pendingScan.Get(), 0))
    {
        m_estimatedRows = m_table->ReadSizeEstimate(m_estimateContext);
        m_estimateState = EstimateState::Known;
    }
}

void COKeyLookupIndex::ExpectSeekCount(uint64_t least, uint64_t most)
{
    m_leastSeeks = least;
    m_mostSeeks = most;
}

bool COKeyLookupIndex::IsReadDue() const
{
    // The least a read costs: its start, and the partitions estimated at
    // the quickest rate a read goes (no partition counted is no estimate:
    // the node counts only what it flushed).
    const uint64_t estimated = static_cast<uint64_t>(std::max<int64_t>(m_estimatedRows, 0));
    const double leastRead = static_cast<double>(READ_START_NANOS) +
                             static_cast<double>(estimated) * static_cast<double>(READ_NANOS_PER_ROW);
    // Seeks not counted, of a table not estimated, read past
    // LOOKUPS_BEFORE_READING.
    if ((0 == m_leastSeeks) && (0 == estimated))
    {
        return m_seekCount > LOOKUPS_BEFORE_READING;
    }
    return static_cast<double>(SeeksLeft()) * static_cast<double>(LookupNanos()) >= leastRead;
}

bool COKeyLookupIndex::CopyKey(const std::vector<SQLEngine::DSIExtKeySegment>& segments,
                               std::vector<Support::AutoPtr<Support::SqlData>>& holders,
                               std::vector<Support::SqlData*>& values)
{
    for (size_t position = 0; position < holders.size(); ++position)
    {
        const SQLEngine::DSIExtKeySegment& segment = segments[position];
        // Past four bytes a character of the longest key in any encoding,
        // a value is no key: it is not copied.
        if ((nullptr == segment.m_data) || (segment.m_length > 4 * COTable::LONGEST_KEY_BYTES))
        {
            return false;
        }
        // The segment is the value record of the column's type (or its text
        // or bytes), as the holder keeps it.
        Support::SqlData& value = *holders[position];
        value.SetNull(false);
        value.SetLength(segment.m_length);
        std::memcpy(value.GetBuffer(), segment.m_data, std::min(segment.m_length, value.GetLength()));
        values.push_back(&value);
    }
    return true;
}

bool COKeyLookupIndex::ExpectSeek(const SQLEngine::DSIExtSeekCondition* condition)
{
    if (ReadState::Read == m_readState)
    {
        return false;
    }
    if ((nullptr == condition) || (condition->GetSegmentCount() != m_keyValues.size()) ||
        condition->HasLastColumnCondition() || (m_expected.size() >= MOST_EXPECTED))
    {
        return true;
    }
    ExpectedSeek expected;
    DSI::IColumns* keys = m_metadata->GetKeyColumnList();
    for (uint16_t position = 0; position < keys->GetColumnCount(); ++position)
    {
        expected.m_values.push_back(
            Support::SqlDataFactory::GetInstance()->MakeNewSqlData(keys->GetColumn(position)->GetMetadata()));
    }
    std::vector<Support::SqlData*> values;
    if (!CopyKey(condition->GetSegments(), expected.m_values, values) || !m_table->IsHoldableKey(values))
    {
        return true;
    }
    for (Support::SqlData* value : values)
    {
        AppendKey(expected.m_key, *value);
    }
    m_expected.push_back(std::move(expected));
    SendExpected();
    return true;
}

void COKeyLookupIndex::SendExpected()
{
    while ((m_sentExpected < m_expected.size()) && (m_sentExpected < LOOKUPS_IN_FLIGHT))
    {
        if (SendLookupOf(m_expected[m_sentExpected]))
        {
            ++m_sentExpected;
        }
        else
        {
            // A key that cannot be sent fails at its own seek.
            m_expected.erase(m_expected.begin() + static_cast<std::ptrdiff_t>(m_sentExpected));
        }
    }
}

bool COKeyLookupIndex::SendLookupOf(ExpectedSeek& expected)
{
    std::vector<Support::SqlData*> values;
    for (Support::AutoPtr<Support::SqlData>& value : expected.m_values)
    {
        values.push_back(value.Get());
    }
    try
    {
        std::unique_ptr<CQLQueryContext> lookup(new CQLQueryContext());
        m_table->SendLookup(values, *lookup);
        expected.m_lookup = std::move(lookup);
        return true;
    }
    catch (const Support::ErrorException&)
    {
        return false;
    }
}

void COKeyLookupIndex::SeekSet(const SQLEngine::DSIExtSeekCondition& condition)
{
    const SQLEngine::DSIExtColumnInSetCondition* set = condition.GetLastColumnCondition()->GetAsColumnInSet();
    if ((nullptr == set) || (static_cast<size_t>(condition.GetSegmentCount()) + 1 != m_keyValues.size()))
    {
        throw SQLEngine::SEInvalidArgumentException("Seek", SOURCE_UNIT, __LINE__);
    }
    // The set's values come sorted and without repeats: each key holdable
    // is one lookup, all sent before the first is waited for.
    std::vector<SQLEngine::DSIExtKeySegment> segments = condition.GetSegments();
    segments.push_back(SQLEngine::DSIExtKeySegment());
    DSI::IColumns* keys = m_metadata->GetKeyColumnList();
    for (const SQLEngine::DSIExtKeySegment& value : set->GetValues())
    {
        segments.back() = value;
        ExpectedSeek key;
        Support::SqlDataFactory* factory = Support::SqlDataFactory::GetInstance();
        for (uint16_t position = 0; position < keys->GetColumnCount(); ++position)
        {
            key.m_values.push_back(factory->MakeNewSqlData(keys->GetColumn(position)->GetMetadata()));
        }
        std::vector<Support::SqlData*> values;
        if (CopyKey(segments, key.m_values, values) && m_table->IsHoldableKey(values))
        {
            m_setKeys.push_back(std::move(key));
        }
    }
    StartSet();
}

void COKeyLookupIndex::StartSet()
{
    DropExpected();
    m_setNext = 0;
    for (size_t position = 0; (position < m_setKeys.size()) && (position < LOOKUPS_IN_FLIGHT); ++position)
    {
        SendLookupOf(m_setKeys[position]);
    }
    m_findsNothing = !TakeSetKey();
}

bool COKeyLookupIndex::TakeSetKey()
{
    if (m_setNext >= m_setKeys.size())
    {
        return false;
    }
    ExpectedSeek& key = m_setKeys[m_setNext];
    if (m_setNext + LOOKUPS_IN_FLIGHT < m_setKeys.size())
    {
        SendLookupOf(m_setKeys[m_setNext + LOOKUPS_IN_FLIGHT]);
    }
    ++m_setNext;
    if (nullptr != key.m_lookup)
    {
        std::unique_ptr<CQLQueryContext> lookup = std::move(key.m_lookup);
        m_table->TakeLookup(*lookup);
        return true;
    }
    // A key whose lookup could not be sent fails here, as its own seek.
    std::vector<Support::SqlData*> values;
    for (Support::AutoPtr<Support::SqlData>& value : key.m_values)
    {
        values.push_back(value.Get());
    }
    m_table->LookUpKey(values);
    return true;
}

bool COKeyLookupIndex::TakeExpected(const std::string& key)
{
    size_t found = 0;
    while ((found < m_sentExpected) && (m_expected[found].m_key != key))
    {
        ++found;
    }
    if (found == m_sentExpected)
    {
        return false;
    }
    std::unique_ptr<CQLQueryContext> lookup = std::move(m_expected[found].m_lookup);
    m_expected.erase(m_expected.begin(), m_expected.begin() + static_cast<std::ptrdiff_t>(found) + 1);
    m_sentExpected -= found + 1;
    SendExpected();
    m_table->TakeLookup(*lookup);
    return true;
}

void COKeyLookupIndex::DropExpected()
{
    m_expected.clear();
    m_sentExpected = 0;
}

bool COKeyLookupIndex::MoveNext()
{
    if (!m_isSought)
    {
        throw SQLEngine::SEInvalidOperationException("MoveNext", SOURCE_UNIT, __LINE__);
    }
    if (m_findsNothing)
    {
        return false;
    }
    if (m_isSetSeek)
    {
        while (!m_table->MoveToNextLookupRow())
        {
            if (!TakeSetKey())
            {
                return false;
            }
        }
        return true;
    }
    if (!m_isFoundInRead)
    {
        return m_table->MoveToNextLookupRow();
    }
    if (!m_store.IsNull())
    {
        const bool isFirst = m_isStoreSeekFresh;
        m_isStoreSeekFresh = false;
        return MoveInStore(isFirst);
    }
    if ((nullptr == m_foundRows) || (m_nextFound >= m_foundRows->size()))
    {
        m_foundCells = nullptr;
        return false;
    }
    m_foundCells = &m_cells[(*m_foundRows)[m_nextFound++]];
    return true;
}

void COKeyLookupIndex::Rewind()
{
    if (m_isSetSeek)
    {
        StartSet();
        return;
    }
    if (!m_isSought || m_findsNothing)
    {
        return;
    }
    if (m_isFoundInRead)
    {
        if (!m_store.IsNull())
        {
            FindInStore();
            return;
        }
        m_nextFound = 0;
        m_foundCells = nullptr;
        return;
    }
    std::vector<Support::SqlData*> values;
    for (Support::AutoPtr<Support::SqlData>& value : m_keyValues)
    {
        values.push_back(value.Get());
    }
    m_table->LookUpKey(values);
}

bool COKeyLookupIndex::RetrieveData(uint16_t indexColumn, Support::SqlData* data, int64_t offset,
                                    int64_t maxSize)
{
    // The index holds every column under its table number.
    if (m_isFoundInRead && !m_store.IsNull())
    {
        if ((indexColumn >= m_storeColumnOf.size()) || (NOT_STORED == m_storeColumnOf[indexColumn]) ||
            !m_isStoreOnRow)
        {
            throw SQLEngine::SEInvalidOperationException("RetrieveData", SOURCE_UNIT, __LINE__);
        }
        return m_store->RetrieveData(m_storeColumnOf[indexColumn], data, offset, maxSize);
    }
    if (m_isFoundInRead)
    {
        return m_table->RetrieveRowData(m_foundCells, indexColumn, data, offset, maxSize);
    }
    return m_table->RetrieveData(indexColumn, data, offset, maxSize);
}

void COKeyLookupIndex::DeleteRow()
{
    m_table->DeleteRow();
}

bool COKeyLookupIndex::WriteData(uint16_t indexColumn, Support::SqlData* data, int64_t offset, bool isDefault)
{
    return m_table->WriteData(indexColumn, data, offset, isDefault);
}

void COKeyLookupIndex::OnStartDMLBatch(int32_t dmlKind, int64_t rowEstimate)
{
    m_table->OnStartDMLBatch(dmlKind, rowEstimate);
}

void COKeyLookupIndex::OnFinishDMLBatch()
{
    m_table->OnFinishDMLBatch();
}

void COKeyLookupIndex::OnStartRowUpdate()
{
    m_table->OnStartRowUpdate();
}

void COKeyLookupIndex::OnFinishRowUpdate()
{
    m_table->OnFinishRowUpdate();
}

} // namespace CassandraODBC
} // namespace Orvel
