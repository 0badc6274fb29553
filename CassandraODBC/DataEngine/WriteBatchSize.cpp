#include "CassandraODBC/DataEngine/WriteBatchSize.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

// Cassandra's data size of one partition's update: the partition's deletion
// time (8) and its static row, empty or not (its liveness 8 and deletion 13
// beside its cells).
constexpr uint64_t PARTITION_BYTES = 8 + 8 + 13;
// A row: its liveness (a timestamp, and a time to live and expiry when the
// table has a default one: counted always) and its deletion.
constexpr uint64_t ROW_BYTES = (8 + 4 + 8) + 13;
// A cell beside its value and path: timestamp, time to live, deletion time.
constexpr uint64_t CELL_BYTES = 8 + 4 + 8;
// A collection's deletion of its old elements.
constexpr uint64_t COLLECTION_BYTES = 12;
// A counter amount as a context: a header of one shard (4) and the shard
// (counter id 16, clock 8, count 8).
constexpr uint64_t COUNTER_CONTEXT_BYTES = 4 + 32;
// A list element's path: a time UUID.
constexpr uint64_t LIST_PATH_BYTES = 16;

// Per element of a collection, what Cassandra counts beyond the element's
// encoded bytes (which carry a 4-byte length per value, a map element two).
uint64_t ElementOverhead(BoundKind kind)
{
    switch (kind)
    {
    case BoundKind::LIST:
        return CELL_BYTES + LIST_PATH_BYTES - 4;
    case BoundKind::SET:
        return CELL_BYTES - 4;
    default:
        return CELL_BYTES - 8;
    }
}

} // namespace

uint64_t BoundWriteSize(const CassStatement* statement, const std::vector<BoundKind>& kinds)
{
    uint64_t bytes = PARTITION_BYTES + ROW_BYTES;
    for (size_t index = 0; index < kinds.size(); ++index)
    {
        const cass_byte_t* value = nullptr;
        cass_int32_t size = -2;
        if (CASS_OK != cass_statement_get_bound_bytes(statement, index, &value, &size))
        {
            continue;
        }
        // -1 is NULL (a tombstone cell, or the old collection's deletion),
        // -2 unset (nothing written).
        const BoundKind kind = kinds[index];
        const uint64_t length = (size > 0) ? static_cast<uint64_t>(size) : 0;
        switch (kind)
        {
        case BoundKind::KEY:
            bytes += length;
            break;
        case BoundKind::CELL:
            bytes += (-2 == size) ? 0 : CELL_BYTES + length;
            break;
        case BoundKind::COUNTER:
            bytes += (-2 == size) ? 0 : CELL_BYTES + COUNTER_CONTEXT_BYTES;
            break;
        default:
            if (-2 == size)
            {
                break;
            }
            bytes += COLLECTION_BYTES;
            if (size >= 4)
            {
                const uint32_t count = (static_cast<uint32_t>(value[0]) << 24) |
                                       (static_cast<uint32_t>(value[1]) << 16) |
                                       (static_cast<uint32_t>(value[2]) << 8) | static_cast<uint32_t>(value[3]);
                bytes += (length - 4) + ElementOverhead(kind) * count;
            }
            break;
        }
    }
    return bytes;
}

BoundKind KindOfColumn(bool isKey, int32_t valueType) noexcept
{
    if (isKey)
    {
        return BoundKind::KEY;
    }
    switch (valueType)
    {
    case CASS_VALUE_TYPE_COUNTER:
        return BoundKind::COUNTER;
    case CASS_VALUE_TYPE_LIST:
        return BoundKind::LIST;
    case CASS_VALUE_TYPE_SET:
        return BoundKind::SET;
    case CASS_VALUE_TYPE_MAP:
        return BoundKind::MAP;
    default:
        return BoundKind::CELL;
    }
}

} // namespace CassandraODBC
} // namespace Orvel
