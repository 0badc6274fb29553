#pragma once

#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// A data store's own cell comparators for temporary-table sorts and indexes.
class ICellComparatorFactory
{
public:
    virtual ~ICellComparatorFactory() = default;

    // A comparator for values of the type, or null to use the engine's own.
    virtual Support::AutoPtr<ICellComparator> CreateCellComparator(const Support::SqlTypeMetadata& metadata) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
