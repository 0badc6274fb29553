#pragma once

namespace Orvel {
namespace SQLEngine {

// True when the flag is clear; SESqlEngineException "OperationCanceled"
// (HY008) when it is set. Callers pass a cancel flag that another thread may
// raise, read once (an atomic load) at the call.
bool CheckOperationCanceled(bool cancelFlag);

} // namespace SQLEngine
} // namespace Orvel
