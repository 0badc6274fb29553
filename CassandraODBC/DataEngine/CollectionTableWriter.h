#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/DataEngine/CassandraColumnRecord.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
}
namespace CassandraODBC {

class CassandraClient;

// Writes the changes made to a collection virtual table back to Cassandra.
// The current collection of every touched base row is read once, changed in
// memory (inserts, updates, deletes and list moves) and written back whole
// by Flush: one INSERT of the key and the collection per base row, in as
// few batches as Cassandra accepts. Concurrent changes by others between the read and the flush are
// overwritten.
class CollectionTableWriter
{
public:
    // The table record is the virtual table's and the columns its visible
    // records; the types describe a map's keys and values, or a list's or
    // set's elements (both then the same). Nothing is owned but copies.
    CollectionTableWriter(CassandraClient* client, const CassandraTableRecord& tableRecord,
                          const std::vector<CassandraColumnRecord>& columns, int32_t collectionKind,
                          Support::SqlTypeMetadata* firstType, Support::SqlTypeMetadata* secondType);
    ~CollectionTableWriter();

    CollectionTableWriter(const CollectionTableWriter&) = delete;
    CollectionTableWriter& operator=(const CollectionTableWriter&) = delete;

    // The element (a map's key, with the entry's value as second) goes in at
    // the position when it lies within the collection, else at the end. A
    // missing element is "COInsertNullPrimaryKeyError".
    void InsertElement(const std::vector<Support::SqlData*>& baseKey, Support::SqlData* first,
                       Support::SqlData* second, int32_t position);
    // Replaces what is given of the element at the index; an index outside
    // the collection, or an element deleted before, changes nothing.
    void UpdateElement(const std::vector<Support::SqlData*>& baseKey, int32_t index, Support::SqlData* first,
                       Support::SqlData* second);
    void DeleteElement(const std::vector<Support::SqlData*>& baseKey, int32_t index);
    // A list element moved from one position to another, applied at Flush.
    void RecordMove(const std::vector<Support::SqlData*>& baseKey, int32_t from, int32_t to);

    // Writes every loaded collection back; nothing without any. The writes
    // go in batches cut to what Cassandra accepts; once the statement is
    // canceled or timed out no further batch goes (HY008, HYT00).
    void Flush();
    // After Flush failed: whether a batch of it was written before.
    bool IsPartlyWritten() const noexcept { return m_isPartlyWritten; }
    // Forgets every loaded collection and move.
    void Reset();

private:
    struct Collection
    {
        std::vector<Support::AutoPtr<Support::SqlData>> m_key;
        // A map's key and value alternate; an empty slot is a deleted element.
        std::vector<Support::AutoPtr<Support::SqlData>> m_slots;
        std::vector<std::pair<int32_t, int32_t>> m_moves;
    };
    // Ordered by the key values' bytes: a shorter value first, then the
    // first differing byte.
    struct KeyOrder
    {
        bool operator()(const std::vector<std::string>& left, const std::vector<std::string>& right) const;
    };

    Collection& Load(const std::vector<Support::SqlData*>& baseKey);
    static void ApplyMoves(Collection& collection);
    // Sends the open batch, unless one went before and the statement stopped.
    void SendBatch();
    bool IsMap() const noexcept { return COLLECTION_KIND_MAP == m_collectionKind; }

    CQLQueryContext m_readContext;
    CQLQueryContext m_writeContext;
    CassandraClient* m_client;
    CassandraTableRecord m_tableRecord;
    std::vector<CassandraColumnRecord> m_columns;
    std::map<std::vector<std::string>, Collection, KeyOrder> m_collections;
    int32_t m_collectionKind;
    Support::SqlTypeMetadata* m_firstType;
    Support::SqlTypeMetadata* m_secondType;
    std::string m_readText;
    std::string m_writeText;
    bool m_isPartlyWritten = false;
};

} // namespace CassandraODBC
} // namespace Orvel
