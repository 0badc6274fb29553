#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "DSI/ConnectionSettingRequest.h"
#include "Support/AutoPtr.h"
#include "Support/IMessageSource.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {
class AttributeData;
class ILogger;
class IWarningListener;
class SqlToCBulkConverterFactory;
} // namespace Support

namespace DSI {

class IEnvironment;
class IStatement;
class ITransactionStateListener;

// The data-store object behind one ODBC connection handle. The ODBC layer
// serialises the calls on one connection.
class IConnection
{
public:
    virtual ~IConnection() {}

    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;
    virtual Support::IWarningListener* GetWarningListener() = 0;
    virtual void RegisterWarningListener(Support::IWarningListener* listener) = 0;
    virtual void BeginTransaction() = 0;
    // Replaces the table's contents with copies of the connection's properties.
    virtual void CloneProperties(std::map<int32_t, Support::AttributeData*>& properties) = 0;
    virtual void Commit() = 0;
    virtual void Connect(const DSIConnSettingsMap& settings) = 0;
    virtual Support::AutoPtr<IStatement> CreateStatement() = 0;
    virtual void Disconnect() = 0;
    virtual Support::AttributeData* GetCustomProperty(int32_t propertyId) = 0;
    virtual int32_t GetCustomPropertyType(int32_t propertyId) = 0;
    virtual Support::orvel_wstring GetDataSourceName() = 0;
    virtual std::string GetLocale() = 0;
    virtual Support::ILogger* GetLog() = 0;
    virtual IEnvironment* GetParentEnvironment() = 0;
    // A copy of the value: another thread may set the property meanwhile.
    // Throws "DSIConnPropNotFound" for an id the connection lacks.
    virtual Support::AutoPtr<Support::AttributeData> GetProperty(int32_t propertyId) = 0;
    // Owned by the connection, made at the first request.
    virtual Support::SqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() = 0;
    virtual bool IsCustomProperty(int32_t propertyId) = 0;
    // True when the user confirmed the dialog; the settings then hold its
    // values. False when the user cancelled. A data store that shows no
    // dialog (none it can show, or none allowed) answers true and leaves the
    // settings as they are.
    virtual bool PromptDialog(DSIConnSettingsMap& settings, void* parentWindow, int32_t completionMode,
                              bool isRequiredOnly) = 0;
    virtual void RegisterTransactionStateListener(ITransactionStateListener* listener) = 0;
    virtual void Rollback() = 0;
    virtual void SetCustomProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) = 0;
    virtual void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) = 0;
    virtual void ToNativeSQL(const Support::orvel_wstring& input, Support::orvel_wstring& output) = 0;
    // The settings still needed before Connect can succeed.
    virtual void UpdateConnectionSettings(const DSIConnSettingsMap& input,
                                          DSIConnSettingRequestMap& needed) = 0;
    virtual void OnCancel() = 0;
    virtual void ClearCancel() = 0;
    virtual DSIConnSettingsMap& GetConnectionSettingMap() = 0;
    virtual bool IsValidCatalog(const Support::orvel_wstring& catalog) = 0;
};

} // namespace DSI
} // namespace Orvel
