/*
 * Creates the test connections, each tied to this environment and handed to the caller as its
 * owner.
 */
#include "tests/DSI/TestDataStore/TestEnvironment.h"

#include "tests/DSI/TestDataStore/TestConnection.h"

namespace Orvel {
namespace DSI {
namespace Test {

Support::AutoPtr<IConnection> TestEnvironment::CreateConnection()
{
    return Support::AutoPtr<IConnection>(new TestConnection(this));
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
