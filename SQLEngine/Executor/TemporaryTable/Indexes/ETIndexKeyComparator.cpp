/*
 * Decides the order of two index keys at their first unequal cell, settling NULLs itself so that a
 * cell comparator is handed only two values.
 */
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKeyComparator.h"

#include <algorithm>

namespace Orvel {
namespace SQLEngine {

ETIndexKeyComparator::ETIndexKeyComparator(const std::vector<ICellComparator*>& comparators,
                                           bool ownsComparators)
    : m_comparators(comparators), m_ownsComparators(ownsComparators)
{}

ETIndexKeyComparator::~ETIndexKeyComparator()
{
    // Borrowed comparators are left alone; deleting them here would free them under their owner.
    if (!m_ownsComparators)
    {
        return;
    }
    for (ICellComparator* comparator : m_comparators)
    {
        delete comparator;
    }
}

int32_t ETIndexKeyComparator::Compare(const ETIndexKey& left, const ETIndexKey& right, size_t columnCount) const
{
    // The smallest of the four bounds the loop, so a shorter key equals any key that begins with
    // it: (5) against (5, 7) gives 0, as does an empty key against anything.
    const size_t count = std::min({left.size(), right.size(), m_comparators.size(), columnCount});
    for (size_t i = 0; i < count; ++i)
    {
        const ETIndexKeyCell& leftCell = left[i];
        const ETIndexKeyCell& rightCell = right[i];
        if (leftCell.m_isNull || rightCell.m_isNull)
        {
            if (leftCell.m_isNull && rightCell.m_isNull)
            {
                continue;
            }
            return leftCell.m_isNull ? -1 : 1;
        }
        const int32_t order = m_comparators[i]->Compare(leftCell.GetData(), leftCell.GetLength(),
                                                        rightCell.GetData(), rightCell.GetLength());
        if (0 != order)
        {
            return order;
        }
    }
    return 0;
}

} // namespace SQLEngine
} // namespace Orvel
