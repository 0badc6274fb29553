// The entry of the test driver library: the driver's own layers with the
// test data store behind the start-up, so that the Driver Manager can load
// it without a Cassandra server.

#include <cstdlib>

#include "DSI/DSIDriverSingleton.h"
#include "tests/DSI/TestDataStore/TestDataEngine.h"
#include "tests/DSI/TestDataStore/TestDriver.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad()
{
    Orvel::DSI::Test::TestDataEngine::SetCannedCatalog(true);
    // The in-memory log keeps every line: off unless asked for, so that long
    // runs neither grow nor pay for it.
    const char* level = std::getenv("ORVEL_TEST_LOG_LEVEL");
    Orvel::DSI::Test::TestDriver::SetInitialLogLevel((nullptr == level) ? 0 : std::atoi(level));
    Orvel::DSI::DSIDriverSingleton::SetDriverFactory(&Orvel::DSI::Test::TestDriverFactory);
}

} // namespace
