#pragma once

#include "DSI/DSIEnvironment.h"

namespace Orvel {
namespace CassandraODBC {

// The driver's environment: it only makes connections.
class COEnvironment : public DSI::DSIEnvironment
{
public:
    explicit COEnvironment(DSI::IDriver* driver);
    ~COEnvironment() override;

    Support::AutoPtr<DSI::IConnection> CreateConnection() override;
};

} // namespace CassandraODBC
} // namespace Orvel
