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
class IDriver;

// The data-store object behind one ODBC environment handle.
class IEnvironment
{
public:
    virtual ~IEnvironment() {}

    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;
    virtual Support::IWarningListener* GetWarningListener() = 0;
    // Not owned; replaces any listener registered before.
    virtual void RegisterWarningListener(Support::IWarningListener* listener) = 0;
    // Replaces the table's contents with copies of the environment's properties.
    virtual void CloneProperties(std::map<int32_t, Support::AttributeData*>& properties) = 0;
    virtual Support::AutoPtr<IConnection> CreateConnection() = 0;
    virtual Support::ILogger* GetLog() = 0;
    virtual IDriver* GetParentDriver() = 0;
    // Owned by the environment; throws "DSIEnvPropNotFound" for an id it lacks.
    virtual Support::AttributeData* GetProperty(int32_t propertyId) = 0;
    // Ownership passes to the environment, which stores or deletes the value.
    virtual void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) = 0;
};

} // namespace DSI
} // namespace Orvel
