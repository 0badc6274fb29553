/*
 * Gives a data store's handler factory its defaults: every creation method ignores its arguments
 * and returns an empty pointer, which means that there is no handler for the operation. A data
 * store overrides just the methods for the operations it can take over, and the others keep
 * declining.
 */
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

// Each creation releases its table references on return.

AutoPtr<IAggregationHandler>
DSIExtOperationHandlerFactory::CreateAggregationHandler(SharedPtr<DSIExtResultSet>)
{
    // An empty pointer, not an exception, is the way to decline, so callers must test the result
    // before using it.
    return AutoPtr<IAggregationHandler>();
}

AutoPtr<IBooleanExprHandler> DSIExtOperationHandlerFactory::CreateFilterHandler(SharedPtr<DSIExtResultSet>)
{
    return AutoPtr<IBooleanExprHandler>();
}

// Inner and outer joins are declined alike, so the join type is not looked at.
AutoPtr<IJoinHandler> DSIExtOperationHandlerFactory::CreateJoinHandler(SharedPtr<DSIExtResultSet>,
                                                                       SharedPtr<DSIExtResultSet>, int32_t)
{
    return AutoPtr<IJoinHandler>();
}

AutoPtr<IUnionHandler> DSIExtOperationHandlerFactory::CreateUnionHandler(SharedPtr<DSIExtResultSet>,
                                                                         SharedPtr<DSIExtResultSet>)
{
    return AutoPtr<IUnionHandler>();
}

AutoPtr<IProjectionHandler> DSIExtOperationHandlerFactory::CreateProjectionHandler(SharedPtr<DSIExtResultSet>)
{
    return AutoPtr<IProjectionHandler>();
}

AutoPtr<IDistinctHandler> DSIExtOperationHandlerFactory::CreateDistinctHandler(SharedPtr<DSIExtResultSet>)
{
    return AutoPtr<IDistinctHandler>();
}

AutoPtr<ITopHandler> DSIExtOperationHandlerFactory::CreateTopHandler(SharedPtr<DSIExtResultSet>)
{
    return AutoPtr<ITopHandler>();
}

AutoPtr<ISortHandler> DSIExtOperationHandlerFactory::CreateSortHandler(SharedPtr<DSIExtResultSet>)
{
    return AutoPtr<ISortHandler>();
}

} // namespace SQLEngine
} // namespace Orvel
