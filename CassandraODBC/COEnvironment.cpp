/*
 * Makes connections that belong to whoever asked for them, and logs the entry to its constructor
 * and to that call.
 */
#include "CassandraODBC/COEnvironment.h"

#include "CassandraODBC/COConnection.h"
#include "CassandraODBC/DriverLogging.h"

namespace Orvel {
namespace CassandraODBC {

COEnvironment::COEnvironment(DSI::IDriver* driver) : DSI::DSIEnvironment(driver)
{
    LogEntry(GetLog(), "COEnvironment", "COEnvironment");
}

COEnvironment::~COEnvironment() = default;

Support::AutoPtr<DSI::IConnection> COEnvironment::CreateConnection()
{
    LogEntry(GetLog(), "COEnvironment", "CreateConnection");
    // The non-throwing new gives null when memory runs out, so the returned pointer can be empty.
    return Support::AutoPtr<DSI::IConnection>(new (std::nothrow) COConnection(this));
}

} // namespace CassandraODBC
} // namespace Orvel
