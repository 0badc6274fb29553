#include "tests/DSI/TestDataStore/TestConnection.h"

#include "tests/DSI/TestDataStore/TestStatement.h"

namespace Orvel {
namespace DSI {
namespace Test {

void TestConnection::Connect(const DSIConnSettingsMap& settings)
{
    m_connectionSettings = settings;
    GetRequiredSetting(Support::orvel_wstring(u"Host"), m_connectionSettings);
    m_isConnected = true;
}

Support::AutoPtr<IStatement> TestConnection::CreateStatement()
{
    return Support::AutoPtr<IStatement>(new TestStatement(this));
}

void TestConnection::UpdateConnectionSettings(const DSIConnSettingsMap& input,
                                              DSIConnSettingRequestMap& needed)
{
    VerifyRequiredSetting(Support::orvel_wstring(u"Host"), input, needed);
    VerifyOptionalSetting(Support::orvel_wstring(u"LOCALE"), input, needed);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
