#pragma once

#include <cstdint>
#include <vector>

#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

// Cassandra refuses a batch over several partitions whose mutations exceed
// batch_size_fail_threshold (50 KiB by default); write batches are cut so
// that the sizes below stay under this limit.
constexpr uint64_t WRITE_BATCH_BYTES_LIMIT = 40 * 1024;

// At least what Cassandra counts of the bound write against that threshold,
// from the bytes bound: every value as a cell (its bytes, its timestamp,
// time to live and deletion time), every element of a collection as a cell
// with its path, and the row's and partition's own liveness and deletion.
// isCollection tells, per bound index, a list, set or map value (its wire
// encoding starts with the element count); the statement's bound values
// are those indexes.
uint64_t BoundWriteSize(const CassStatement* statement, const std::vector<bool>& isCollection);

// Whether the type is a list, set or map.
bool IsCollectionType(int32_t valueType) noexcept;

} // namespace CassandraODBC
} // namespace Orvel
