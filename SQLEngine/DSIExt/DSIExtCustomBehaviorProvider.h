#pragma once

#include "SQLEngine/DSIExt/ICoercionHandler.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// Owns the objects through which a data store changes engine behaviour; the
// data-engine context owns the provider and fills it once. A data store
// overrides the Initialize operations whose defaults it wants to replace.
class DSIExtCustomBehaviorProvider
{
public:
    DSIExtCustomBehaviorProvider() = default;
    virtual ~DSIExtCustomBehaviorProvider();

    DSIExtCustomBehaviorProvider(const DSIExtCustomBehaviorProvider&) = delete;
    DSIExtCustomBehaviorProvider& operator=(const DSIExtCustomBehaviorProvider&) = delete;

    // Installs the default coercion handler (no rule of the data store's own).
    virtual void InitializeCoercionHandler();

    // Null until InitializeCoercionHandler has run; owned by the provider.
    ICoercionHandler* GetCoercionHandler() const noexcept { return m_coercionHandler.Get(); }

protected:
    // Replaces (and deletes) the handler held.
    void SetCoercionHandler(Support::AutoPtr<ICoercionHandler> handler)
    {
        m_coercionHandler = std::move(handler);
    }

private:
    Support::AutoPtr<ICoercionHandler> m_coercionHandler;
};

} // namespace SQLEngine
} // namespace Orvel
