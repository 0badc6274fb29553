#pragma once

#include "DSI/DSIStatement.h"
#include "DSI/IDataEngine.h"

namespace Orvel {
namespace DSI {
namespace Test {

// A statement without a data engine yet.
class TestStatement : public DSIStatement
{
public:
    explicit TestStatement(IConnection* connection, bool loadDefaults = true)
        : DSIStatement(connection, loadDefaults)
    {}

    Support::AutoPtr<IDataEngine> CreateDataEngine() override { return Support::AutoPtr<IDataEngine>(); }
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
