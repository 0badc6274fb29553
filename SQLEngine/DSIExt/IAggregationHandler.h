#pragma once

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEAggregate;

// A data store's aggregation over one table.
class IAggregationHandler
{
public:
    virtual ~IAggregationHandler() = default;

    // The table of the aggregated rows; null when the aggregate is not taken.
    virtual Support::SharedPtr<DSIExtResultSet> Passdown(AEAggregate* aggregate) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
