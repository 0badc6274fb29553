#pragma once

#include <cstdint>
#include <cstring>

#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"

namespace Orvel {
namespace SQLEngine {

// Orders stored rows by a key set. A row is the address of its first byte
// (a block's data plus the row's offset); cells are compared in place, those
// of the built-in comparators' plain orders (ETKeyValueKind) without a call.
class ETRowComparator
{
public:
    // A row's place by its first key cell alone, as a sort keeps it next to
    // the row: prefixes order as their rows do, but not strictly (equal
    // prefixes may stand for different keys unless the key set says they
    // cannot).
    struct Prefix
    {
        // The value as an unsigned number in key order (descending keys
        // inverted); text and bytes by their first eight bytes, exact
        // numerics by their order prefix.
        uint64_t m_value;
        // 0: a NULL that sorts first, 1: a value, 2: a NULL that sorts last.
        uint32_t m_rank;
    };

    // Whether left sorts strictly before right.
    static bool Compare(const ETKeySet& keySet, const unsigned char* left, const unsigned char* right);
    // Whether every key cell is NULL in both rows or compares equal.
    static bool Equal(const ETKeySet& keySet, const unsigned char* left, const unsigned char* right);

    static Prefix MakePrefix(const ETKeySet& keySet, const unsigned char* row);

    // Compare, deciding on the rows' prefixes where they differ.
    static bool Compare(const ETKeySet& keySet, const Prefix& leftPrefix, const unsigned char* left,
                        const Prefix& rightPrefix, const unsigned char* right)
    {
        if (leftPrefix.m_rank != rightPrefix.m_rank)
        {
            return leftPrefix.m_rank < rightPrefix.m_rank;
        }
        if (leftPrefix.m_value != rightPrefix.m_value)
        {
            return leftPrefix.m_value < rightPrefix.m_value;
        }
        return !keySet.IsPrefixExact() && Compare(keySet, left, right);
    }
};

} // namespace SQLEngine
} // namespace Orvel
