#pragma once

#include <cstdint>

#include "DSI/DSIDriver.h"
#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

// The Cassandra data store's driver: opens the driver log, registers the
// driver's message file, publishes the driver's name, version and database
// encodings, and routes the client library's log records into the driver
// log for as long as it exists.
class CODriver : public DSI::DSIDriver
{
public:
    CODriver();
    ~CODriver() override;

    Support::AutoPtr<DSI::IEnvironment> CreateEnvironment() override;
    Support::ILogger* GetDriverLog() override { return m_driverLog.Get(); }

    // The logger's level when it is 1 to 6, else 0 (the client library's
    // levels share the numbers).
    static int32_t ToClientLogLevel(Support::ILogger* logger);

private:
    void SetDriverProperties();

    Support::AutoPtr<Support::ILogger> m_driverLog;
};

// The client library's log callback; data is the driver log. Runs on the
// library's threads and never throws.
extern "C" void CassandraLoggingCallback(const CassLogMessage* message, void* data);

} // namespace CassandraODBC
} // namespace Orvel
