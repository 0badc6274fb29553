#pragma once

#include <map>
#include <mutex>
#include <string>

#include "DSI/DSIPropertyTable.h"
#include "DSI/IConnection.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {

constexpr int32_t DSI_CONN_CURRENT_CATALOG = 22;

// The base of a data store's connection: the settings of the last connect,
// the property table whose defaults answer every SQLGetInfo item, the locale
// and data-source name taken from the settings once, the block-converter
// factory made on first request, and defaults for every optional operation.
// The ODBC layer lets statement calls run side by side with each other and
// with reads of the connection only: connecting and changes have it alone.
// The property table is the exception: connection-handle calls set
// properties while statements read them, so the table takes its own lock
// and readers get copies. The block-converter factory, made at a
// statement's first need, takes its own lock.
class DSIConnection : public IConnection
{
public:
    DSIConnection(IEnvironment* parentEnvironment, bool loadDefaults = true);
    ~DSIConnection() override;

    DSIConnection(const DSIConnection&) = delete;
    DSIConnection& operator=(const DSIConnection&) = delete;

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override { return m_warningListener; }
    void RegisterWarningListener(Support::IWarningListener* listener) override
    {
        m_warningListener = listener;
    }
    void BeginTransaction() override;
    void CloneProperties(std::map<int32_t, Support::AttributeData*>& properties) override;
    void Commit() override;
    Support::AttributeData* GetCustomProperty(int32_t propertyId) override;
    int32_t GetCustomPropertyType(int32_t propertyId) override;
    Support::orvel_wstring GetDataSourceName() override;
    std::string GetLocale() override;
    Support::ILogger* GetLog() override;
    IEnvironment* GetParentEnvironment() override { return m_parentEnvironment; }
    Support::AutoPtr<Support::AttributeData> GetProperty(int32_t propertyId) override;
    Support::SqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() override;
    bool IsCustomProperty(int32_t) override { return false; }
    void RegisterTransactionStateListener(ITransactionStateListener* listener) override
    {
        m_transactionStateListener = listener;
    }
    void Rollback() override;
    void SetCustomProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) override;
    // The current catalog (22) is checked with IsValidCatalog first.
    void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) override;
    void ToNativeSQL(const Support::orvel_wstring& input, Support::orvel_wstring& output) override;
    void OnCancel() override {}
    void ClearCancel() override {}
    DSIConnSettingsMap& GetConnectionSettingMap() override { return m_settingMap; }
    bool IsValidCatalog(const Support::orvel_wstring&) override { return true; }

    // Helpers for data stores over a settings map.
    static bool FindSetting(const Support::orvel_wstring& key, const DSIConnSettingsMap& settings,
                            const Support::Variant*& value);
    // Throws "DSIReqSettingNotFound" (28000) naming the key when it is absent.
    static const Support::Variant& GetRequiredSetting(const Support::orvel_wstring& key,
                                                      const DSIConnSettingsMap& settings);
    // When the key is absent from the input, asks for it with the one value "?".
    static void VerifyRequiredSetting(const Support::orvel_wstring& key, const DSIConnSettingsMap& input,
                                      DSIConnSettingRequestMap& needed);
    static void VerifyOptionalSetting(const Support::orvel_wstring& key, const DSIConnSettingsMap& input,
                                      DSIConnSettingRequestMap& needed);

protected:
    // The settings of the last connect; the data store copies its input in.
    DSIConnSettingsMap m_connectionSettings;
    ITransactionStateListener* GetTransactionStateListener() const noexcept
    {
        return m_transactionStateListener;
    }

private:
    void SetDefaultProperties();
    static void VerifySetting(const Support::orvel_wstring& key, const DSIConnSettingsMap& input,
                              DSIConnSettingRequestMap& needed, int32_t kind);

    std::mutex m_propertiesLock;
    DSIPropertyTable m_properties;
    IEnvironment* m_parentEnvironment;
    ITransactionStateListener* m_transactionStateListener;
    std::string m_locale;
    bool m_isLocaleTaken;
    DSIConnSettingsMap m_settingMap;
    std::mutex m_bulkConverterFactoryLock;
    Support::AutoPtr<Support::SqlToCBulkConverterFactory> m_bulkConverterFactory;
    Support::IWarningListener* m_warningListener;
    Support::orvel_wstring m_dataSourceName;
    bool m_isDataSourceNameTaken;
};

} // namespace DSI
} // namespace Orvel
