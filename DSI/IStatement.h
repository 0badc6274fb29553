#pragma once

#include <cstdint>
#include <map>

#include "Support/AutoPtr.h"
#include "Support/IMessageSource.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {
class AttributeData;
class ILogger;
class IWarningListener;
} // namespace Support

namespace DSI {

class IConnection;
class IDataEngine;

// The data-store object behind one ODBC statement handle. The ODBC layer
// serialises the calls on one statement.
class IStatement
{
public:
    virtual ~IStatement() {}

    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;
    virtual Support::IWarningListener* GetWarningListener() = 0;
    virtual void RegisterWarningListener(Support::IWarningListener* listener) = 0;
    virtual void CloneProperties(std::map<int32_t, Support::AttributeData*>& properties) = 0;
    virtual Support::AutoPtr<IDataEngine> CreateDataEngine() = 0;
    virtual Support::AttributeData* GetCustomProperty(int32_t propertyId) = 0;
    virtual int32_t GetCustomPropertyType(int32_t propertyId) = 0;
    virtual Support::ILogger* GetLog() = 0;
    // A valid value near the proposed one (owned by the caller), or null.
    virtual Support::AutoPtr<Support::AttributeData>
    GetNearestValidPropertyValue(int32_t propertyId, const Support::AttributeData& proposed) = 0;
    virtual IConnection* GetParentConnection() = 0;
    // A copy of the value: the connection's thread may set the property
    // meanwhile. Throws "DSIStmtPropNotFound" for an id the statement lacks.
    virtual Support::AutoPtr<Support::AttributeData> GetProperty(int32_t propertyId) = 0;
    virtual bool IsCustomProperty(int32_t propertyId) = 0;
    virtual bool IsValidPropertyValue(int32_t propertyId, const Support::AttributeData& proposed) = 0;
    virtual void SetCursorName(const Support::orvel_wstring& name) = 0;
    virtual void SetCustomProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) = 0;
    virtual void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) = 0;
    virtual void OnCancel() = 0;
    virtual void ClearCancel() = 0;
};

} // namespace DSI
} // namespace Orvel
