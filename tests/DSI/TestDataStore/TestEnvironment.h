/*
 * An environment that differs from its base only in the kind of connection it creates.
 */
#pragma once

#include "DSI/DSIEnvironment.h"

namespace Orvel {
namespace DSI {
namespace Test {

class TestEnvironment : public DSIEnvironment
{
public:
    explicit TestEnvironment(IDriver* driver) : DSIEnvironment(driver) {}

    Support::AutoPtr<IConnection> CreateConnection() override;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
