#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SQLEngine/Executor/ETree/ETBoolean.h"
#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// The distinct values of an IN's right side, of one SQL type, ordered by a
// cell comparator whose order holds equal exactly the values the type's
// equality does: a lookup answers "value IN (...)" with one binary search.
// Signed integers are held as numbers, in their own order. A NULL is only
// noted; a NaN, equal to nothing, is dropped.
class ETValueSet
{
public:
    // A null comparator raises "InvalidArgument".
    ETValueSet(const Support::SqlTypeMetadata& type, Support::AutoPtr<ICellComparator> comparator);

    // Empties the set for a new round of Add calls, which Seal closes.
    void Clear();
    // Room for count values, each as long as the first non-NULL one added
    // (fixed-length types), so that a long list is not held twice while
    // the storage grows.
    void Reserve(uint64_t count);
    void Add(const Support::SqlData& value);
    void Seal();
    // Frees the memory held.
    void Release();

    // Whether a value (NULL included) was added since Clear.
    bool HasValues() const noexcept { return m_hasValues; }
    // For a non-NULL value: TRUE when in the set, else UNKNOWN when a NULL
    // was added, else FALSE.
    ETBoolean Find(const Support::SqlData& value);

private:
    struct Entry
    {
        size_t m_offset;
        uint32_t m_length;
    };

    bool IsNaN(const Support::SqlData& value) const;
    int32_t Compare(const Entry& entry, const void* bytes, uint32_t length);
    int64_t NumberOf(const Support::SqlData& value) const;

    int16_t m_sqlType;
    Support::AutoPtr<ICellComparator> m_comparator;
    // Signed integers go to m_numbers, other values to m_bytes and
    // m_entries.
    bool m_isSignedInteger;
    std::vector<int64_t> m_numbers;
    std::string m_bytes;
    std::vector<Entry> m_entries;
    bool m_hasNull = false;
    bool m_hasValues = false;
    uint64_t m_expectedCount = 0;
};

} // namespace SQLEngine
} // namespace Orvel
