#pragma once

#include <cstdint>

#include <sqlext.h>

#include "ODBC/Connection.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "tests/DSI/TestDataStore/TestDriver.h"

namespace Orvel {
namespace ODBC {
namespace Test {

// A Driver over the test data store with one ODBC 3.x environment and one
// connection on it, released with the object.
class TestHandles
{
public:
    TestHandles()
    {
        DSI::Test::InstallTestDataStore();
        m_driver.EnsureInitialized();
        SQLHANDLE environment = nullptr;
        m_driver.CreateEnvironment(&environment);
        m_environment = m_driver.GetEnvironment(reinterpret_cast<uintptr_t>(environment));
        m_environment->SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLHANDLE connection = nullptr;
        m_environment->SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
        m_connection = m_driver.GetConnection(reinterpret_cast<uintptr_t>(connection));
    }

    Driver m_driver;
    Environment* m_environment = nullptr;
    Connection* m_connection = nullptr;
};

} // namespace Test
} // namespace ODBC
} // namespace Orvel
