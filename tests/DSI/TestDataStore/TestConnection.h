#pragma once

#include <functional>

#include "DSI/DSIConnection.h"

namespace Orvel {
namespace DSI {
namespace Test {

// Connects without a server: Connect keeps the settings and needs the "Host"
// setting, which UpdateConnectionSettings asks for, with "LOCALE" as an
// optional one. A test can also make it require "UID" and "PWD", supply a
// "PORT" of its own, and run transactions, counting each call. Two values
// fail the connection: "Host=unreachable" (08001) and "PWD=wrong" (28000);
// "Transactions=1" gives the connection transactions.
class TestConnection : public DSIConnection
{
public:
    explicit TestConnection(IEnvironment* environment, bool loadDefaults = true)
        : DSIConnection(environment, loadDefaults)
    {}

    void Connect(const DSIConnSettingsMap& settings) override;
    Support::AutoPtr<IStatement> CreateStatement() override;
    void Disconnect() override
    {
        m_isConnected = false;
        ++m_disconnectCount;
    }
    // The test's dialog, when it gives one (counted); without one the
    // settings stay as they are.
    bool PromptDialog(DSIConnSettingsMap& settings, void*, int32_t, bool isRequiredOnly) override
    {
        ++m_promptCount;
        m_wasRequiredOnly = isRequiredOnly;
        return m_dialog ? m_dialog(settings) : true;
    }
    void OnCancel() override { ++m_cancelCount; }
    void UpdateConnectionSettings(const DSIConnSettingsMap& input, DSIConnSettingRequestMap& needed) override;

    // Transactions, when SQL_TXN_CAPABLE (property 136) says the connection
    // has them; otherwise the base refuses them.
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;

    bool IsConnected() const noexcept { return m_isConnected; }
    // The catalogs this connection refuses as its current catalog.
    void RejectCatalog(const Support::orvel_wstring& catalog) { m_rejectedCatalog = catalog; }
    bool IsValidCatalog(const Support::orvel_wstring& catalog) override
    {
        return m_rejectedCatalog.IsNull() || (catalog != m_rejectedCatalog);
    }

    void RequireCredentials(bool isRequired) { m_areCredentialsRequired = isRequired; }
    void SupplyPort(bool isSupplied) { m_isPortSupplied = isSupplied; }
    // The next BeginTransaction fails.
    void FailNextBegin() { m_failNextBegin = true; }
    // The next statement runs out of memory when it is told its cursor name.
    void FailNextStatement() { m_failNextStatement = true; }
    // The data store's own report of a transaction it began or ended.
    ITransactionStateListener* GetListener() const { return GetTransactionStateListener(); }
    const DSIConnSettingsMap& GetConnectSettings() const { return m_connectionSettings; }

    std::function<bool(DSIConnSettingsMap&)> m_dialog;
    int32_t m_promptCount = 0;
    bool m_wasRequiredOnly = false;
    int32_t m_connectCount = 0;
    int32_t m_disconnectCount = 0;
    int32_t m_beginCount = 0;
    int32_t m_commitCount = 0;
    int32_t m_rollbackCount = 0;
    int32_t m_cancelCount = 0;

private:
    bool HasTransactions();

    bool m_isConnected = false;
    bool m_areCredentialsRequired = false;
    bool m_isPortSupplied = false;
    bool m_failNextBegin = false;
    bool m_failNextStatement = false;
    Support::orvel_wstring m_rejectedCatalog;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
