#pragma once

#include "DSI/DSIStatement.h"
#include "tests/DSI/TestDataStore/TestDataEngine.h"

namespace Orvel {
namespace DSI {
namespace Test {

// A statement whose data engine is a TestDataEngine without catalog rows.
class TestStatement : public DSIStatement
{
public:
    explicit TestStatement(IConnection* connection, bool loadDefaults = true)
        : DSIStatement(connection, loadDefaults)
    {}

    Support::AutoPtr<IDataEngine> CreateDataEngine() override
    {
        return Support::AutoPtr<IDataEngine>(new TestDataEngine(this));
    }
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
