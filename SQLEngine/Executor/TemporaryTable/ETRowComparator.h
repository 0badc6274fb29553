#pragma once

#include <cstdint>
#include <cstring>

#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"

namespace Orvel {
namespace SQLEngine {

// Orders stored rows by a key set. A row is the address of its first byte
// (a block's data plus the row's offset); cells are compared in place.
class ETRowComparator
{
public:
    // Whether left sorts strictly before right.
    static bool Compare(const ETKeySet& keySet, const unsigned char* left, const unsigned char* right);
    // Whether every key cell is NULL in both rows or compares equal.
    static bool Equal(const ETKeySet& keySet, const unsigned char* left, const unsigned char* right);
};

} // namespace SQLEngine
} // namespace Orvel
