#pragma once

#include "DSI/DSIConnection.h"

namespace Orvel {
namespace DSI {
namespace Test {

// Connects without a server: Connect keeps the settings and needs only the
// "Host" setting, which UpdateConnectionSettings asks for.
class TestConnection : public DSIConnection
{
public:
    explicit TestConnection(IEnvironment* environment, bool loadDefaults = true)
        : DSIConnection(environment, loadDefaults), m_isConnected(false)
    {}

    void Connect(const DSIConnSettingsMap& settings) override;
    Support::AutoPtr<IStatement> CreateStatement() override;
    void Disconnect() override { m_isConnected = false; }
    bool PromptDialog(DSIConnSettingsMap&, void*, int32_t, bool) override { return false; }
    void UpdateConnectionSettings(const DSIConnSettingsMap& input, DSIConnSettingRequestMap& needed) override;

    bool IsConnected() const noexcept { return m_isConnected; }
    // The catalogs this connection refuses as its current catalog.
    void RejectCatalog(const Support::orvel_wstring& catalog) { m_rejectedCatalog = catalog; }
    bool IsValidCatalog(const Support::orvel_wstring& catalog) override
    {
        return m_rejectedCatalog.IsNull() || (catalog != m_rejectedCatalog);
    }

private:
    bool m_isConnected;
    Support::orvel_wstring m_rejectedCatalog;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
