#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"

namespace Orvel {
namespace SQLEngine {

namespace {

constexpr uint32_t VARIABLE_DATA_START = 8;
constexpr uint32_t FIXED_VALUE_START = 4;

// The key cell's value comparison: NULL cells are handled by the callers.
int32_t CompareCells(const ETKeyColumn& key, const unsigned char* left, const unsigned char* right)
{
    if (!key.m_isVariableLength)
    {
        return key.m_comparator->Compare(left + FIXED_VALUE_START, 0, right + FIXED_VALUE_START, 0);
    }
    int32_t leftLength = 0;
    int32_t rightLength = 0;
    std::memcpy(&leftLength, left + 4, sizeof(leftLength));
    std::memcpy(&rightLength, right + 4, sizeof(rightLength));
    return key.m_comparator->Compare(left + VARIABLE_DATA_START, leftLength, right + VARIABLE_DATA_START,
                                     rightLength);
}

} // namespace

bool ETRowComparator::Compare(const ETKeySet& keySet, const unsigned char* left, const unsigned char* right)
{
    if (left == right)
    {
        return false;
    }
    for (const ETKeyColumn& key : keySet.GetKeyColumns())
    {
        const unsigned char* leftCell = left + key.m_offset;
        const unsigned char* rightCell = right + key.m_offset;
        const bool leftIsNull = (0 == leftCell[0]);
        const bool rightIsNull = (0 == rightCell[0]);
        if (leftIsNull || rightIsNull)
        {
            if (leftIsNull && rightIsNull)
            {
                continue;
            }
            return leftIsNull ? key.m_isNullsFirst : !key.m_isNullsFirst;
        }
        const int32_t order = CompareCells(key, leftCell, rightCell);
        if (0 != order)
        {
            return key.m_isAscending ? (order < 0) : (order > 0);
        }
    }
    return false;
}

bool ETRowComparator::Equal(const ETKeySet& keySet, const unsigned char* left, const unsigned char* right)
{
    for (const ETKeyColumn& key : keySet.GetKeyColumns())
    {
        const unsigned char* leftCell = left + key.m_offset;
        const unsigned char* rightCell = right + key.m_offset;
        const bool leftIsNull = (0 == leftCell[0]);
        const bool rightIsNull = (0 == rightCell[0]);
        if (leftIsNull != rightIsNull)
        {
            return false;
        }
        if (!leftIsNull && (0 != CompareCells(key, leftCell, rightCell)))
        {
            return false;
        }
    }
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
