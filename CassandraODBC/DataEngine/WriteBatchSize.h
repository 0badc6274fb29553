#pragma once

#include <cstdint>
#include <vector>

#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

// Cassandra refuses a batch over several partitions whose mutations exceed
// batch_size_fail_threshold (50 KiB by default); write batches are cut so
// that the sizes below stay under this limit.
constexpr uint64_t WRITE_BATCH_BYTES_LIMIT = 46 * 1024;

// What a bound value of a write is to Cassandra.
enum class BoundKind : uint8_t
{
    // A primary key column: only a clustering value is counted, as its bytes.
    KEY,
    // A cell: its bytes, its timestamp, time to live and deletion time.
    CELL,
    // A list, set or map: a cell, and a cell with its path per element (the
    // wire encoding starts with the element count).
    COLLECTION
};

// At least what Cassandra counts of the bound write against that threshold,
// from the bytes bound and the row's and partition's own liveness and
// deletion. kinds gives the kind of each bound index, in order.
uint64_t BoundWriteSize(const CassStatement* statement, const std::vector<BoundKind>& kinds);

// The kind of a column's value: a key, or by its type.
BoundKind KindOfColumn(bool isKey, int32_t valueType) noexcept;

} // namespace CassandraODBC
} // namespace Orvel
