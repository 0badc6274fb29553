#include "SQLEngine/Executor/ETResultFactory.h"

#include "DSI/DSIErrors.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

AutoPtr<ETResultFactory> MakeResultFactory(AEStatement*, DSIExtExecutorContext*)
{
    // Refused while the statement is prepared, so that a data store that
    // falls back to its own language for what the engine cannot run still
    // does so.
    DSI::RaiseFuncNotSupported(DIAG_HYC00);
}

} // namespace SQLEngine
} // namespace Orvel
