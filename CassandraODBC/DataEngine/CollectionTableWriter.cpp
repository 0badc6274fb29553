/*
 * Buffers edits to collection columns in memory and writes each touched base row back as one
 * whole-collection INSERT. Insert, update, delete and move calls go through Load, which reads the
 * row's collection on first use and keeps it in a map under the key's bytes, so later edits to the
 * same row see the earlier ones. Flush applies the recorded moves, binds every held collection and
 * sends the statements in size-limited batches. The held collections survive a Flush and go only
 * with Reset, so a second Flush without Reset writes them again.
 */
#include "CassandraODBC/DataEngine/CollectionTableWriter.h"

#include <algorithm>
#include <cstring>

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/ClientObjectHolder.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "CassandraODBC/DataEngine/WriteBatchSize.h"
#include "Support/AutoVector.h"
#include "Support/CallDeadline.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Orvel {
namespace CassandraODBC {

using Support::AutoPtr;
using Support::SqlData;

namespace {

// Copies each key value's raw buffer with its explicit length, so zero bytes inside a value are
// kept. The pointers are dereferenced unchecked and must not be null.
std::vector<std::string> KeyBytes(const std::vector<SqlData*>& baseKey)
{
    std::vector<std::string> bytes;
    bytes.reserve(baseKey.size());
    for (const SqlData* value : baseKey)
    {
        bytes.emplace_back(static_cast<const char*>(value->GetBuffer()), value->GetLength());
    }
    return bytes;
}

// True for indexes 0 to length - 1: with a length of 3, index 2 passes while 3 and -1 do not.
// Callers treat a failed check as "append" or "ignore", not as an error.
bool IsWithin(int32_t index, size_t length)
{
    return (index >= 0) && (static_cast<size_t>(index) < length);
}

} // namespace

// Compares sizes before contents, so memcmp never reads past the shorter value. The order is not
// alphabetical: "b" sorts before "aa" because 1 byte is less than 2. It serves only to find equal
// keys and to fix the order in which Flush writes.
bool CollectionTableWriter::KeyOrder::operator()(const std::vector<std::string>& left,
                                                 const std::vector<std::string>& right) const
{
    for (size_t i = 0; (i < left.size()) && (i < right.size()); ++i)
    {
        if (left[i].size() != right[i].size())
        {
            return left[i].size() < right[i].size();
        }
        const int order = std::memcmp(left[i].data(), right[i].data(), left[i].size());
        if (0 != order)
        {
            return order < 0;
        }
    }
    return left.size() < right.size();
}

CollectionTableWriter::CollectionTableWriter(CassandraClient* client, const CassandraTableRecord& tableRecord,
                                             const std::vector<CassandraColumnRecord>& columns,
                                             int32_t collectionKind,
                                             Support::SqlTypeMetadata* firstType,
                                             Support::SqlTypeMetadata* secondType)
    : m_readContext(client->GetSession()), m_writeContext(client->GetSession()), m_client(client),
      m_tableRecord(tableRecord), m_columns(columns), m_collectionKind(collectionKind),
      m_firstType(firstType), m_secondType(secondType)
{
    // Names from the schema are exact: quoted as they are.
    const std::string table = CassandraClient::QuoteIdentifier(m_tableRecord.GetKeyspace(), true) + "." +
                              CassandraClient::QuoteIdentifier(m_tableRecord.GetBaseTableName(), true);
    // For keys id and day and a map m, the loop yields the conditions "id" = ? AND "day" = ?,
    // three names and three markers. Markers follow column order, so every baseKey passed in later
    // must list its values in that same order.
    std::string conditions;
    std::string names;
    std::string markers;
    for (size_t column = 0; column < m_columns.size(); ++column)
    {
        const CassandraColumnRecord& record = m_columns[column];
        const std::string name = CassandraClient::QuoteIdentifier(record.m_cqlName, true);
        // A list's index column exists only in the virtual table, so it may appear neither in the
        // conditions nor among the written names.
        if (record.IsKey() && (COLUMN_KIND_LIST_INDEX != record.m_kind))
        {
            conditions += (conditions.empty() ? "" : " AND ") + name + " = ?";
        }
        // The collection is written once: a map's value column is left out.
        if ((COLUMN_KIND_LIST_INDEX != record.m_kind) && !(IsMap() && (column + 1 == m_columns.size())))
        {
            names += (names.empty() ? "" : ", ") + name;
            markers += markers.empty() ? "?" : ", ?";
        }
    }
    // The last visible column carries the CQL name of the collection itself, so this selects the
    // whole collection as the single result column, which Load then reads as column 0.
    m_readText = "SELECT " + CassandraClient::QuoteIdentifier(m_columns.back().m_cqlName, true) +
                 " FROM " + table + " WHERE " + conditions + " ALLOW FILTERING";
    m_writeText = "INSERT INTO " + table + " (" + names + ") VALUES (" + markers + ")";
}

CollectionTableWriter::~CollectionTableWriter() = default;

// Returns the held collection for a base row, reading it from Cassandra the first time. The
// reference stays valid while other rows are loaded, since std::map does not move its nodes; only
// Reset ends it.
CollectionTableWriter::Collection& CollectionTableWriter::Load(const std::vector<SqlData*>& baseKey)
{
    std::vector<std::string> bytes = KeyBytes(baseKey);
    auto found = m_collections.find(bytes);
    if (m_collections.end() != found)
    {
        return found->second;
    }
    Collection& collection = m_collections[bytes];
    // The key is copied because Flush binds it again later, when the caller's values may be gone.
    for (const SqlData* value : baseKey)
    {
        collection.m_key.push_back(CassandraValueConverter::CopyValue(*value));
    }
    // The SELECT is prepared on first need and then reused, with a new statement bound for each
    // base row.
    if (m_readContext.m_prepared.IsNull())
    {
        m_client->PrepareKept(m_readText, m_readContext);
    }
    m_readContext.m_statement.Reset(cass_prepared_bind(m_readContext.m_prepared.Get()));
    for (size_t i = 0; i < collection.m_key.size(); ++i)
    {
        CassandraValueConverter::BindValue(collection.m_key[i].Get(), &m_readContext, i, nullptr);
    }
    m_client->ExecuteBound(m_readContext, false);
    // When no row comes back the slots stay empty, so an insert then starts a new collection and
    // the later INSERT creates the row.
    if (CollectionVirtualTables::FetchNextRow(m_readContext, m_client->GetSettings()->m_enablePaging))
    {
        Support::AutoVector<SqlData> keys;
        Support::AutoVector<SqlData> values;
        CassandraClient::ReadCollection(IsMap(), m_firstType, keys, m_secondType, values, m_readContext, 0);
        for (size_t i = 0; i < keys.size(); ++i)
        {
            // Ownership passes to the slot. Clearing the vector's entry keeps AutoVector from
            // deleting the same value a second time.
            collection.m_slots.emplace_back(keys[i]);
            keys[i] = nullptr;
            if (IsMap())
            {
                collection.m_slots.emplace_back(values[i]);
                values[i] = nullptr;
            }
        }
    }
    // The iterators point into the result, so they are dropped before it is released. The context
    // is then ready for the next base row's read.
    m_readContext.m_elementIterator.Reset();
    m_readContext.m_rowIterator.Reset();
    m_readContext.ReleaseResult();
    m_readContext.m_elementIndex = -1;
    return collection;
}

void CollectionTableWriter::InsertElement(const std::vector<SqlData*>& baseKey, SqlData* first, SqlData* second,
                                          int32_t position)
{
    // Checked before Load, so a rejected insert neither reads the row nor leaves it to be written
    // by Flush.
    if ((nullptr == first) || first->IsNull() || (IsMap() && ((nullptr == second) || second->IsNull())))
    {
        ThrowCassandraError(u"COInsertNullPrimaryKeyError", {});
    }
    Collection& collection = Load(baseKey);
    if (IsMap())
    {
        collection.m_slots.push_back(CassandraValueConverter::CopyValue(*first));
        collection.m_slots.push_back(CassandraValueConverter::CopyValue(*second));
        return;
    }
    // The new element goes in front of the one now at the position: with 3 slots, position 1
    // pushes the old slot 1 to 2, while 3 or -1 appends. Slots emptied by a delete still count as
    // positions.
    const auto at = IsWithin(position, collection.m_slots.size()) ? collection.m_slots.begin() + position
                                                                    : collection.m_slots.end();
    collection.m_slots.insert(at, CassandraValueConverter::CopyValue(*first));
}

void CollectionTableWriter::UpdateElement(const std::vector<SqlData*>& baseKey, int32_t index, SqlData* first,
                                          SqlData* second)
{
    Collection& collection = Load(baseKey);
    std::vector<AutoPtr<SqlData>>& slots = collection.m_slots;
    if (IsMap())
    {
        // Entry i of a map occupies slots 2i and 2i + 1, so index 2 needs slots 4 and 5 and at
        // least 6 slots in all. An empty key slot marks an entry deleted earlier, which must not
        // come back half filled.
        if ((index < 0) || (2 * static_cast<size_t>(index) + 1 >= slots.size()) || slots[2 * index].IsNull())
        {
            return;
        }
        // Key and value are replaced independently; one that is missing or null leaves the stored
        // one as it is.
        if ((nullptr != first) && !first->IsNull())
        {
            slots[2 * index] = CassandraValueConverter::CopyValue(*first);
        }
        if ((nullptr != second) && !second->IsNull())
        {
            slots[2 * index + 1] = CassandraValueConverter::CopyValue(*second);
        }
        return;
    }
    if (IsWithin(index, slots.size()) && !slots[index].IsNull() && (nullptr != first) && !first->IsNull())
    {
        slots[index] = CassandraValueConverter::CopyValue(*first);
    }
}

// Empties slots instead of erasing them, so indexes still to come keep their meaning. Deleting 0
// and then 1 from [a, b, c] leaves only c; with erasing, the second call would hit c instead of b.
void CollectionTableWriter::DeleteElement(const std::vector<SqlData*>& baseKey, int32_t index)
{
    Collection& collection = Load(baseKey);
    std::vector<AutoPtr<SqlData>>& slots = collection.m_slots;
    if (IsMap())
    {
        if ((index >= 0) && (2 * static_cast<size_t>(index) + 1 < slots.size()))
        {
            slots[2 * index].Reset();
            slots[2 * index + 1].Reset();
        }
        return;
    }
    if (IsWithin(index, slots.size()))
    {
        slots[index].Reset();
    }
}

void CollectionTableWriter::RecordMove(const std::vector<SqlData*>& baseKey, int32_t from, int32_t to)
{
    Load(baseKey).m_moves.emplace_back(from, to);
}

// Takes all moved elements out first and then puts them back, so every source index refers to the
// order before any move. With [a, b, c, d] and the move 0 to 2, a is taken out, [b, c, d] remains,
// and inserting at 2 gives [b, c, a, d].
void CollectionTableWriter::ApplyMoves(Collection& collection)
{
    if (collection.m_moves.empty())
    {
        return;
    }
    std::vector<AutoPtr<SqlData>>& slots = collection.m_slots;
    std::vector<std::pair<int32_t, AutoPtr<SqlData>>> moved;
    for (const auto& move : collection.m_moves)
    {
        // A source outside the collection, or one whose slot is already empty, is skipped without
        // an error.
        if (IsWithin(move.first, slots.size()) && !slots[move.first].IsNull())
        {
            moved.emplace_back(move.second, std::move(slots[move.first]));
        }
    }
    // A moved element must end at the index written for it: the slots it
    // left are closed first, and the elements go in by rising target so that
    // no later insertion shifts an earlier one. Only an UPDATE records moves,
    // so no slot emptied by a DELETE is pending here.
    slots.erase(std::remove_if(slots.begin(), slots.end(),
                               [](const AutoPtr<SqlData>& slot) { return slot.IsNull(); }),
                slots.end());
    std::stable_sort(moved.begin(), moved.end(),
                     [](const std::pair<int32_t, AutoPtr<SqlData>>& left,
                        const std::pair<int32_t, AutoPtr<SqlData>>& right) { return left.first < right.first; });
    for (auto& element : moved)
    {
        const int32_t to = element.first;
        slots.insert(IsWithin(to, slots.size()) ? slots.begin() + to : slots.end(), std::move(element.second));
    }
    // Cleared so that a repeated Flush does not move the elements again.
    collection.m_moves.clear();
}

void CollectionTableWriter::Flush()
{
    if (m_collections.empty())
    {
        return;
    }
    if (m_writeContext.m_prepared.IsNull())
    {
        m_client->PrepareKept(m_writeText, m_writeContext);
    }
    m_client->ResetBatch(m_writeContext);
    m_isPartlyWritten = false;
    // Keeps every driver collection alive until the batches that use it have been sent.
    std::vector<CollectionHolder> built;
    uint64_t batchedBytes = 0;
    for (auto& entry : m_collections)
    {
        Collection& collection = entry.second;
        ApplyMoves(collection);
        m_writeContext.m_statement.Reset(cass_prepared_bind(m_writeContext.m_prepared.Get()));
        for (size_t i = 0; i < collection.m_key.size(); ++i)
        {
            CassandraValueConverter::BindValue(collection.m_key[i].Get(), &m_writeContext, i, nullptr);
        }
        built.emplace_back(cass_collection_new(static_cast<CassCollectionType>(m_collectionKind),
                                               collection.m_slots.size()));
        // Deleted elements are simply not appended. As an INSERT of a whole collection replaces
        // the stored one, that is what removes them. A map's keys and values go in alternately,
        // the order the driver expects.
        for (const AutoPtr<SqlData>& slot : collection.m_slots)
        {
            if (!slot.IsNull())
            {
                CassandraValueConverter::BindValue(slot.Get(), nullptr, 0, built.back().Get());
            }
        }
        // The collection's marker follows the key's: with two key columns, the key takes markers 0
        // and 1 and the collection 2.
        cass_statement_bind_collection(m_writeContext.m_statement.Get(), collection.m_key.size(), built.back().Get());
        // Cut as the base table's writes are. The bound values: the base
        // row's key, then the collection.
        std::vector<BoundKind> kinds(collection.m_key.size() + 1, BoundKind::KEY);
        kinds.back() = KindOfColumn(false, m_collectionKind);
        const uint64_t bytes = BoundWriteSize(m_writeContext.m_statement.Get(), kinds);
        // The size is tested before the statement is added, so a statement larger than the limit
        // still goes, alone in its batch. With sizes of 40, 50 and 30 percent of the limit, the
        // first two are sent together and the third opens a new batch.
        if (!m_writeContext.m_batchedStatements.empty() && (batchedBytes + bytes > WRITE_BATCH_BYTES_LIMIT))
        {
            SendBatch();
            m_client->ResetBatch(m_writeContext);
            // Set only once SendBatch has returned, so if a later batch throws, the flag tells the
            // caller that earlier rows are already stored.
            m_isPartlyWritten = true;
            batchedBytes = 0;
        }
        m_client->AddToBatch(m_writeContext);
        batchedBytes += bytes;
    }
    // At least one statement is always open here, because the loop adds each one after any cut.
    SendBatch();
    m_writeContext.DropBatch();
}

void CollectionTableWriter::SendBatch()
{
    // A batch's answer outlasts a cancel and the time-out: no later batch of
    // the flush is sent after either.
    if (m_isPartlyWritten)
    {
        // The first batch skips this check, since nothing of the flush has been written before it.
        Support::CallDeadline::Check();
    }
    m_client->ExecuteBatch(m_writeContext);
}

// Takes the session from the client anew for both contexts, so the next statement uses the
// client's current one. The partly-written flag is left alone and can still be asked for
// afterwards; the next Flush that has something to write clears it.
void CollectionTableWriter::Reset()
{
    m_collections.clear();
    m_readContext.Reset();
    m_readContext.m_session = m_client->GetSession();
    m_writeContext.DropBatch();
    m_writeContext.m_session = m_client->GetSession();
}

} // namespace CassandraODBC
} // namespace Orvel
