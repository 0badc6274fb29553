/*
 * Default bodies for running a scalar function and for fetching its result: both refuse with HYC00
 * unless the data store's class overrides them.
 */
#include "SQLEngine/DSIExt/DSIExtCustomScalarFn.h"

#include "DSI/DSIErrors.h"

namespace Orvel {
namespace SQLEngine {

void DSIExtCustomScalarFn::Execute(std::vector<DSIExtInputParameterValue>& /*inputs*/)
{
    DSI::RaiseFuncNotSupported(Support::DIAG_HYC00);
}

bool DSIExtCustomScalarFn::RetrieveData(Support::SqlData* /*data*/, int64_t /*offset*/, int64_t /*maxSize*/)
{
    DSI::RaiseFuncNotSupported(Support::DIAG_HYC00);
}

} // namespace SQLEngine
} // namespace Orvel
