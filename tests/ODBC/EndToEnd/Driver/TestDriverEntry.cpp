// The entry of the test driver library: the driver's own layers with the
// test data store behind the start-up, so that the Driver Manager can load
// it without a Cassandra server.

#include "DSI/DSIDriverSingleton.h"
#include "tests/DSI/TestDataStore/TestDataEngine.h"
#include "tests/DSI/TestDataStore/TestDriver.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad()
{
    Orvel::DSI::Test::TestDataEngine::SetCannedCatalog(true);
    Orvel::DSI::DSIDriverSingleton::SetDriverFactory(&Orvel::DSI::Test::TestDriverFactory);
}

} // namespace
