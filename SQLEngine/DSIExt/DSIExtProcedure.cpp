/*
 * Declines to run a procedure: the base Execute raises HYC00 without reading the values.
 */
#include "SQLEngine/DSIExt/DSIExtProcedure.h"

#include "DSI/DSIErrors.h"

namespace Orvel {
namespace SQLEngine {

void DSIExtProcedure::Execute(std::vector<DSIExtParameterValue>& /*values*/)
{
    DSI::RaiseFuncNotSupported(Support::DIAG_HYC00);
}

} // namespace SQLEngine
} // namespace Orvel
