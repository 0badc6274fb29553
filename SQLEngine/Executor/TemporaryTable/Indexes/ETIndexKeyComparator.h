#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKey.h"

namespace Orvel {
namespace SQLEngine {

// Orders index keys column by column with one cell comparator per key column
// (owned): a NULL cell sorts before any value and equals another NULL; the
// first difference decides.
class ETIndexKeyComparator
{
public:
    // Takes the comparators, unless told they stay their owner's.
    explicit ETIndexKeyComparator(const std::vector<ICellComparator*>& comparators,
                                  bool ownsComparators = true);
    ~ETIndexKeyComparator();

    ETIndexKeyComparator(const ETIndexKeyComparator&) = delete;
    ETIndexKeyComparator& operator=(const ETIndexKeyComparator&) = delete;

    // Negative, 0 or positive; over the columns of the left key, at most
    // columnCount of them.
    int32_t Compare(const ETIndexKey& left, const ETIndexKey& right, size_t columnCount = SIZE_MAX) const;

    size_t GetColumnCount() const noexcept { return m_comparators.size(); }
    ICellComparator* GetComparator(size_t column) const noexcept { return m_comparators[column]; }

private:
    std::vector<ICellComparator*> m_comparators;
    bool m_ownsComparators;
};

} // namespace SQLEngine
} // namespace Orvel
