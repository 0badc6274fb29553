#pragma once

#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"

namespace Orvel {
namespace SQLEngine {

// Unsigned bytes over the shorter length; a proper prefix sorts first.
class ETBinaryCellComparator : public ICellComparator
{
public:
    int32_t Compare(const void* left, int32_t leftLength, const void* right, int32_t rightLength) override;
};

} // namespace SQLEngine
} // namespace Orvel
