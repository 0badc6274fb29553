#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/IMessageSource.h"
#include "Support/PathUtilities.h"
#include "Support/SharedPtr.h"
#include "Support/ThreadPool.h"

namespace Orvel {
namespace Support {
class AttributeData;
class ICredentialFactory;
class ILogger;
class TypeUtilitiesFactory;
} // namespace Support

namespace DSI {

class IEnvironment;

// The root object of a data store: one per process, made by the data
// store's driver factory at the first start-up and owned by the start-up.
class IDriver
{
public:
    virtual ~IDriver() {}

    // Owned by the caller.
    virtual Support::AutoPtr<IEnvironment> CreateEnvironment() = 0;
    // Owned by the driver.
    virtual Support::ILogger* GetDriverLog() = 0;
    // Called by every thread-pool worker when it starts and ends; null for none.
    virtual Support::ThreadEventCallback GetEventHandler() = 0;
    virtual Support::ModuleHandle GetModuleHandle() = 0;
    // The process's one message source, with a reference for the caller.
    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;
    // Owned by the driver; throws "DSIDriverPropNotFound" for an id it lacks.
    virtual Support::AttributeData* GetProperty(int32_t propertyId) = 0;
    virtual bool IsShutdownMarked() = 0;
    virtual void MarkShutdown() = 0;
    virtual void SetModuleHandle(Support::ModuleHandle module) = 0;
    virtual Support::AutoPtr<Support::TypeUtilitiesFactory> CreateTypeUtilitiesFactory() = 0;
    virtual Support::AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() = 0;
    // The library's directory with its trailing separator: where the message
    // files are looked for.
    virtual Support::orvel_wstring GetModulePath() = 0;
};

} // namespace DSI
} // namespace Orvel
