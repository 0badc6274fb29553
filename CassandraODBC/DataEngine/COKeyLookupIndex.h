#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CassandraODBC/CQLQueryContext.h"

#include "SQLEngine/DSIExt/DSIExtIndex.h"
#include "SQLEngine/DSIExt/DSIExtKeySegment.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.h"
#include "SQLEngine/Executor/TemporaryTable/ETIndexedTemporaryTable.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace CassandraODBC {

class COTable;

// A table's partition key as an index that holds every column of the table
// (as the engine numbers them): the engine seeks it with the whole key, and
// each seek is one prepared CQL SELECT of the key's partition.
class COKeyLookupIndexMetadata : public SQLEngine::DSIExtIndexMetadata
{
public:
    // The engine's column numbers of the key columns, in key order, of a
    // table of columnCount engine columns; the table must outlive it.
    COKeyLookupIndexMetadata(DSI::IColumns* columns, const std::vector<uint16_t>& keyColumns);

    Support::orvel_wstring GetName() override { return Support::orvel_wstring(u"PRIMARY"); }
    const Support::AutoVector<SQLEngine::DSIExtIndexColumn>& GetColumns() override { return m_columns; }
    bool IsPrimaryKey() override { return true; }
    const std::map<uint16_t, uint16_t>& GetColumnMap() override { return m_columnMap; }
    const std::vector<uint16_t>& GetKeyColumns() const noexcept { return m_keyColumns; }
    DSI::IColumns* GetKeyColumnList() { return &m_keyColumnList; }
    DSI::IColumns* GetTableColumns() const noexcept { return m_tableColumns; }

private:
    DSI::IColumns* m_tableColumns;
    std::vector<uint16_t> m_keyColumns;
    Support::AutoVector<SQLEngine::DSIExtIndexColumn> m_columns;
    SQLEngine::ColumnSubsetView m_keyColumnList;
    std::map<uint16_t, uint16_t> m_columnMap;
};

// The opened index: a seek turns the key values into the lookup's bound values
// and sends it (or takes the answer of the lookup sent when the seek was
// announced); the rows are then the table's own, read as a scan reads them. A
// lookup costs a round trip, a row of a whole read far less, and a read costs
// a start however few its rows. The size estimate is asked when the index is
// made. At the opening, beside the outer side's read, go the lookup's PREPARE
// and the early read of the table's first SMALL_TABLE_ROWS rows and one more,
// unless the estimate puts the table past them: where the seeks are more than
// LOOKUPS_IN_FLIGHT and it holds fewer, it is the whole table, read by the
// time the outer rows arrive (where a read started at the first seek would
// follow them); otherwise it is dropped at the first seek, unwaited for
// where the estimate (waited for first) puts the table past it. The seeks left
// (the outer rows counted before the first seek, else as many again as were
// made) at what a lookup costs (the wall time from one lookup's end to the
// next's, measured once more than a round of them went, LOOKUP_NANOS before)
// are weighed against the least the read costs: READ_START_NANOS beside the
// partitions Cassandra estimates at READ_NANOS_PER_ROW. At most
// LOOKUPS_IN_FLIGHT seeks counted never read; seeks not counted, of a table
// without an estimate, read past LOOKUPS_BEFORE_READING. Once the lookups
// would cost more the table is read whole as well, a page at a time. The
// first page is waited for where the estimate puts the whole table in it, the
// seeks were not counted, or the lookups since the read began cost
// READ_START_NANOS and those left still cost the least the read can (the
// lookups go on meanwhile). From then on the rest of the read, at the rate it
// went, is weighed against the lookups left: the rows left are those the
// share of the token ring read implies (the read goes in token order; its
// rows carry their tokens, which the node hashes for each row, only where
// there is no estimate), else the partitions estimated, else as many again
// as were read; the next page is waited for unless the rest costs more than
// DROP_FACTOR times the lookups left, the read dropped then. Once it is read
// every seek finds its rows among the rows read. Seeks the table expects few
// (COTable::IsFewSeeks) stay lookups, and so do those of a table written (an
// UPDATE or DELETE by key), whose writes are keyed by the row a lookup read.
// The pages kept are held memory of the process's memory manager. Past what
// it holds, the rows read go into the engine's indexed temporary table
// (spilling to disk within the manager's limit), the pages kept first, and
// seeks are answered from it; where that table cannot take the rows (a long
// column, swapping not allowed) the read is dropped and the seeks stay
// lookups.
class COKeyLookupIndex : public SQLEngine::DSIExtIndex
{
public:
    // Neither is owned; both outlive the index.
    COKeyLookupIndex(COTable* table, COKeyLookupIndexMetadata* metadata);
    ~COKeyLookupIndex() override;

    DSI::IColumns* GetKeyColumns() override { return m_metadata->GetKeyColumnList(); }
    bool IsPartialKeySeekSupported() override { return false; }
    // The last key column may be IN a set of values.
    bool IsColumnConditionSupported(SQLEngine::DSIExtColumnConditionType type, uint16_t column) override
    {
        return (SQLEngine::DSIEXT_COLUMN_IN_SET == type) && (column + 1u == m_keyValues.size());
    }
    // A NULL key value, or a key no partition can have (COTable::
    // IsHoldableKey), finds nothing without a query; a seek without a
    // condition is refused (a lookup never scans the table). A seek of a
    // set looks up each key of it (up to LOOKUPS_IN_FLIGHT in flight
    // together), never from the rows read.
    void Seek(const SQLEngine::DSIExtSeekCondition* condition) override;
    // Sends the lookup of a key the engine will likely seek soon (after
    // those it announced before), so that up to LOOKUPS_IN_FLIGHT lookups
    // are in flight together; a seek of another key drops the lookups
    // announced before it. Nothing, and false, once the rows read answer
    // the seeks.
    bool ExpectSeek(const SQLEngine::DSIExtSeekCondition* condition) override;
    // The outer rows counted before the first seek.
    void ExpectSeekCount(uint64_t least, uint64_t most) override;
    void ExpectOuterAnswer(std::function<bool()> isAnswerIn) override
    {
        m_isOuterAnswerIn = std::move(isAnswerIn);
    }
    // Sends the early read, beside the outer side's read (see the class
    // comment).
    void Open() override;
    // Drops the rows read: the next execution reads the table afresh.
    void Close() override;
    SQLEngine::DSIExtIndexMetadata* GetMetadata() override { return m_metadata; }
    bool MoveNext() override;
    // Sends the last lookup again (or steps back to the first row found).
    void Rewind() override;
    bool RetrieveData(uint16_t indexColumn, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // Writes go to the table, keyed by the row the last lookup read (a
    // table written is only ever looked up).
    void DeleteRow() override;
    bool WriteData(uint16_t indexColumn, Support::SqlData* data, int64_t offset, bool isDefault) override;
    void OnStartDMLBatch(int32_t dmlKind, int64_t rowEstimate) override;
    void OnFinishDMLBatch() override;
    void OnStartRowUpdate() override;
    void OnFinishRowUpdate() override;

    static constexpr uint64_t LOOKUPS_BEFORE_READING = 64;
    // The early read's rows but one: what the node reads in about the time
    // of a few lookups, wasted where the join then looks up. The estimate is
    // waited for at the opening ESTIMATE_WAIT_MICROS at most, and past that
    // while the outer side's read is out, where that side tells it (up to
    // ESTIMATE_WAIT_BESIDE_OUTER_MICROS).
    static constexpr uint64_t SMALL_TABLE_ROWS = 2048;
    static constexpr cass_duration_t ESTIMATE_WAIT_MICROS = 2000;
    static constexpr cass_duration_t ESTIMATE_WAIT_BESIDE_OUTER_MICROS = 50000;
    // How often the opening looks at the outer side's read, and the first
    // seek at the early read, while they wait for the estimate.
    static constexpr cass_duration_t ESTIMATE_POLL_MICROS = 200;
    static constexpr size_t LOOKUPS_IN_FLIGHT = 32;
    static constexpr size_t MOST_EXPECTED = 2 * LOOKUPS_IN_FLIGHT;
    // The least a read costs: its start, and a row at the quickest.
    static constexpr uint64_t READ_START_NANOS = 20000000;
    static constexpr uint64_t READ_NANOS_PER_ROW = 5000;
    // What a lookup costs among others in flight, before they are measured.
    static constexpr uint64_t LOOKUP_NANOS = 100000;
    // A read begun is dropped once the rest of it would cost that many times
    // the lookups left: the rate of its first pages, its start among them,
    // is a rough one, and what it read is lost.
    static constexpr double DROP_FACTOR = 2.0;
    // What a kept cell costs beside its bytes (its record in the page, its
    // length there, its place in m_cells), and a row beside its cells (its
    // key and place in m_rowsByKey).
    static constexpr uint64_t HELD_BYTES_PER_CELL = 48;
    static constexpr uint64_t HELD_BYTES_PER_ROW = 64;

private:
    // The key values as one string: each value's length and bytes.
    static void AppendKey(std::string& key, const Support::SqlData& value);
    // Copies the condition's values into the holders (one per key column)
    // and lists them; false at a NULL value and one far past the longest
    // key.
    static bool CopyKey(const std::vector<SQLEngine::DSIExtKeySegment>& segments,
                        std::vector<Support::AutoPtr<Support::SqlData>>& holders,
                        std::vector<Support::SqlData*>& values);
    struct ExpectedSeek
    {
        std::string m_key;
        std::vector<Support::AutoPtr<Support::SqlData>> m_values;
        // Its lookup, once sent.
        std::unique_ptr<CQLQueryContext> m_lookup;
    };
    // Sends the lookup of the key; false where it cannot be sent.
    bool SendLookupOf(ExpectedSeek& expected);
    // A seek of the last key column IN a set: the keys a partition can
    // have, looked up in turn.
    void SeekSet(const SQLEngine::DSIExtSeekCondition& condition);
    void StartSet();
    // Makes the next key's lookup the lookup's rows; false after the last.
    bool TakeSetKey();
    // Sends the lookups of the seeks expected up to LOOKUPS_IN_FLIGHT.
    void SendExpected();
    // Makes the answer of the key's expected lookup the lookup's rows,
    // dropping the seeks expected before it; false when none expects it.
    bool TakeExpected(const std::string& key);
    void DropExpected();
    // Starts the whole read, or takes its pages as far as they are answered
    // or paid for.
    void ReadOn();
    // Keeps the page the read's context holds: the read is then Read after
    // its last page, else its statement is set for the next one (not asked
    // for yet), or the read is dropped where it cannot be kept.
    void KeepAnswer();
    // At the first seek of an execution, the early read: kept where the
    // seeks may read and it holds the whole table, else dropped.
    void JudgeEarlyRead(bool mayRead);
    // Whether the table may be read whole: read-only, and not expected to
    // be sought few times.
    bool MayRead() const;
    // The memory keeping the page takes (HELD_BYTES_PER_CELL, _ROW).
    uint64_t HeldBytesOf(const CassResult* page) const;
    // Reads the key of a row read into the values; false where SQL cannot
    // read it (no seek asks for such a key: the row is left out).
    bool ReadRowKey(const CassValue* const* cells, std::vector<Support::AutoPtr<Support::SqlData>>& values);
    void KeepPage(const CassResult* page);
    // Makes the store and moves the pages kept into it, giving their memory
    // back; false (nothing made) where the store cannot take the rows.
    bool MoveToStore();
    void StorePage(const CassResult* page);
    // Positions the store on the first row of the last seek's key.
    void FindInStore();
    // Moves the store on (from the seek's row when isFirst) to a row of the
    // last seek's key: a store spilled by hash interleaves other keys.
    bool MoveInStore(bool isFirst);
    enum class ReadState
    {
        NotStarted,
        Reading,
        Read,
        Dropped,
    };
    void DropRead(ReadState state);
    // Finds the rows of the last seek's key among the rows read.
    void FindInRead(const std::string& key);

    COTable* m_table;
    COKeyLookupIndexMetadata* m_metadata;
    // The last seek's key values, in key order.
    std::vector<Support::AutoPtr<Support::SqlData>> m_keyValues;
    bool m_isSought = false;
    bool m_findsNothing = false;
    // The last seek was of a set: its keys, and the next one to take.
    bool m_isSetSeek = false;
    std::vector<ExpectedSeek> m_setKeys;
    size_t m_setNext = 0;
    uint64_t m_seekCount = 0;
    // The seeks told ahead (ExpectSeekCount), and the lookups waited for.
    uint64_t m_leastSeeks = 0;
    uint64_t m_mostSeeks = UINT64_MAX;
    uint64_t m_lookups = 0;
    // The wall time the lookups cost (each from the previous one's end, the
    // read's time left out), that at the read's start, the last one's end.
    uint64_t m_lookupNanos = 0;
    uint64_t m_lookupNanosAtRead = 0;
    std::chrono::steady_clock::time_point m_lastLookupEnded;
    std::chrono::steady_clock::time_point m_readStarted;
    // The table's partitions as Cassandra estimates them (asked at the first
    // opening that may lead to a read; -1: none), kept for later executions.
    enum class EstimateState
    {
        NotAsked,
        Asked,
        Known,
    };
    EstimateState m_estimateState = EstimateState::NotAsked;
    CQLQueryContext m_estimateContext;
    int64_t m_estimatedRows = -1;
    // Asks for the estimate, or takes it once answered.
    void EstimateOn();
    // Whether the whole read is to start: the lookups left would cost the
    // least the read can.
    bool IsReadDue() const;
    // The seeks left, this one among them: those counted ahead, else as many
    // again as were made.
    uint64_t SeeksLeft() const;
    // What a lookup costs: measured once more than a round of them went.
    uint64_t LookupNanos() const;
    enum class ReadWorth
    {
        Wait,
        GoOn,
        Drop,
    };
    // The rest of the read at its measured rate against the lookups left:
    // waited for unless past DROP_FACTOR times dearer, then dropped (before
    // its first page, the lookups go on).
    ReadWorth WeighRead() const;
    // The whole read: its context (the next page asked for), its pages, the
    // rows of each key.
    ReadState m_readState = ReadState::NotStarted;
    // The early read (of m_earlyLimit rows at most) was sent at the opening
    // and not judged yet; the openings send it at the first execution and
    // after one whose seeks read the table.
    bool m_isReadEarly = false;
    bool m_readsEarly = true;
    // Whether the outer side's first rows have come (ExpectOuterAnswer).
    std::function<bool()> m_isOuterAnswerIn;
    uint64_t m_earlyLimit = 0;
    CQLQueryContext m_readContext;
    std::vector<ResultHolder> m_pages;
    // Each row's cells, in result order, one after the other.
    std::vector<const CassValue*> m_cells;
    size_t m_cellsPerRow = 0;
    uint64_t m_rowsRead = 0;
    // The share of the token ring the rows read cover.
    double m_ringShareRead = 0;
    // Charged to the memory manager for the pages kept.
    uint64_t m_heldBytes = 0;
    // Where each row's cells start in m_cells.
    std::unordered_map<std::string, std::vector<size_t>> m_rowsByKey;
    // Key values of a row read.
    std::vector<Support::AutoPtr<Support::SqlData>> m_rowKeyValues;
    // The last seek's rows when found among the rows read (else the lookup's).
    const std::vector<size_t>* m_foundRows = nullptr;
    bool m_isFoundInRead = false;
    size_t m_nextFound = 0;
    const CassValue* const* m_foundCells = nullptr;
    // Past memory: the read columns of the rows read (engine column to store
    // column, NOT_STORED for a column not read), indexed by the key.
    static constexpr uint16_t NOT_STORED = UINT16_MAX;
    Support::AutoPtr<SQLEngine::ETIndexedTemporaryTable> m_store;
    std::unique_ptr<SQLEngine::ColumnSubsetView> m_storeColumns;
    std::vector<uint16_t> m_storedColumns;
    std::vector<uint16_t> m_storeColumnOf;
    std::vector<uint16_t> m_storeKeyColumns;
    std::vector<Support::AutoPtr<Support::SqlData>> m_storeValues;
    // Key values the store's index reads at its rows.
    std::vector<Support::AutoPtr<Support::SqlData>> m_storeKeyValues;
    SQLEngine::ETIndexKey m_storeKey;
    bool m_isStoreOnRow = false;
    bool m_isStoreSeekFresh = false;
    // Seeks announced, in order; the first m_sentExpected have their lookup
    // in flight.
    std::deque<ExpectedSeek> m_expected;
    size_t m_sentExpected = 0;
};

} // namespace CassandraODBC
} // namespace Orvel
