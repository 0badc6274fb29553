#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKey.h"

namespace Orvel {
namespace SQLEngine {

// An index over the rows of a temporary table: each distinct key with the
// numbers of the rows that carry it, walked in key order.
class ITemporaryIndex
{
public:
    // Seek modes.
    static constexpr uint32_t SEEK_FIRST = 0;
    static constexpr uint32_t SEEK_FIRST_NOT_NULL = 1;
    static constexpr uint32_t SEEK_LAST = 2;
    static constexpr uint32_t SEEK_EQUAL = 3;
    static constexpr uint32_t SEEK_GREATER = 4;
    static constexpr uint32_t SEEK_GREATER_OR_EQUAL = 5;

    virtual ~ITemporaryIndex() = default;

    // Takes the key.
    virtual void Insert(ETIndexKey* key, int64_t rowNumber) = 0;
    // The next row of the scan, in key order; false at its end.
    virtual bool MoveNext(int64_t& rowNumber) = 0;
    // The next row of the key the scan delivered last; false after its last
    // row (the scan then stays there) or when none was delivered.
    virtual bool MoveNextInKey(int64_t& rowNumber) = 0;
    // Positions the scan by the mode; false when nothing is found.
    virtual bool Seek(const ETIndexKey& key, uint32_t mode, int64_t& rowNumber) = 0;
    // The key of the row the scan delivered last; null when there is none.
    virtual const ETIndexKey* GetCurrentKey() const = 0;
    // Takes the comparators, one per key column.
    virtual void SetComparators(const std::vector<ICellComparator*>& comparators) = 0;
    // Whether seeks by the mode can be looked ahead (PrefetchKey), now or
    // once the index is built; false by default.
    virtual bool CanPrefetch(uint32_t /*mode*/) const { return false; }
    // Look-ahead of a seek of the key by the mode: starts loading what the
    // seek reads first and sets the hash it seeks by, for PrefetchEntries;
    // false where nothing is loaded ahead (by default). Changes no position.
    virtual bool PrefetchKey(const ETIndexKey& /*key*/, uint32_t /*mode*/, uint64_t& /*hash*/) { return false; }
    // The step after PrefetchKey, once its load is done: starts loading the
    // entries the hash leads to.
    virtual void PrefetchEntries(uint64_t /*hash*/) {}
};

} // namespace SQLEngine
} // namespace Orvel
