#pragma once

#include <cstdint>
#include <vector>

#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

// Cassandra refuses a batch over several partitions whose mutations exceed
// batch_size_fail_threshold (50 KiB by default); write batches are cut so
// that the sizes below stay under this limit. The sizes count as Cassandra
// does, so the margin only covers a row's liveness with a time to live.
constexpr uint64_t WRITE_BATCH_BYTES_LIMIT = 48 * 1024;

// What a bound value of a write is to Cassandra.
enum class BoundKind : uint8_t
{
    // A primary key column: counted as its bytes (a clustering value is; a
    // partition key is not, which errs on the safe side).
    KEY,
    // A cell: its bytes, its timestamp, time to live and deletion time.
    CELL,
    // A counter cell: its amount becomes a counter context of one shard.
    COUNTER,
    // A list, set or map: a deletion of the old collection, and a cell per
    // element (the wire encoding starts with the element count) whose path
    // is a time UUID, the element, or the key.
    LIST,
    SET,
    MAP
};

// What Cassandra counts of the bound write against that threshold: the
// serialized size of its partition and row (liveness, deletion) and of each
// cell, from the bytes bound. kinds gives the kind of each bound index, in
// order.
uint64_t BoundWriteSize(const CassStatement* statement, const std::vector<BoundKind>& kinds);

// The kind of a column's value: a key, or by its type.
BoundKind KindOfColumn(bool isKey, int32_t valueType) noexcept;

} // namespace CassandraODBC
} // namespace Orvel
