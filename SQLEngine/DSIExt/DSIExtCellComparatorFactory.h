#pragma once

#include "SQLEngine/DSIExt/ICellComparatorFactory.h"

namespace Orvel {
namespace SQLEngine {

// The default factory: no type gets a comparator of its own, so the engine's
// built-in comparators are used everywhere.
class DSIExtCellComparatorFactory : public ICellComparatorFactory
{
public:
    Support::AutoPtr<ICellComparator> CreateCellComparator(const Support::SqlTypeMetadata&) override
    {
        return Support::AutoPtr<ICellComparator>();
    }
};

} // namespace SQLEngine
} // namespace Orvel
