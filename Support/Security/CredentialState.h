#pragma once

#include <string>

#include "Support/Security/GssApi.h"
#include "Support/SharedObject.h"

namespace Orvel {
namespace Support {

// What the credential provider hands to every factory, credentials object and
// context it leads to: the GSSAPI library they use, bound on first use.
// Shared, so that objects handed out may outlive the provider.
class CredentialState : public SharedObject
{
public:
    explicit CredentialState(const std::string& libraryName) : m_libraryName(libraryName) {}

    // Raises "GSSAPILoadFailed" when the library cannot be bound.
    const GssApi& GetGssApi() const { return GssApi::Load(m_libraryName); }

private:
    const std::string m_libraryName;
};

} // namespace Support
} // namespace Orvel
