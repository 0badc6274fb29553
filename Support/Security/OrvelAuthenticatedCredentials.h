#pragma once

#include "Support/AutoPtr.h"
#include "Support/ILogger.h"
#include "Support/Security/CredentialState.h"
#include "Support/Security/ICredentials.h"
#include "Support/Security/SecurityContextHandle.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {

// The credentials of a peer authenticated by an accepted context. They name
// the peer only: they make no contexts of their own, and GSSAPI offers no
// impersonation, so ExecuteAs fails.
class OrvelAuthenticatedCredentials : public ICredentials
{
public:
    // Takes ownership of the established context.
    OrvelAuthenticatedCredentials(ILogger* log, const SharedPtr<CredentialState>& state,
                                  SecurityContextHandle* context);
    ~OrvelAuthenticatedCredentials() override;

    AutoPtr<ISecurityContext> GetSecurityContext(const orvel_wstring& principal,
                                                 const orvel_wstring& targetName) override;
    AutoPtr<ISecurityContext> GetSecurityContext(const orvel_wstring& targetName) override;
    orvel_wstring GetName() override;
    int32_t ExecuteAs(ICredentialsTask& task) override;
    CredentialHandle* GetCredentialHandle(const orvel_wstring& principal) override;
    CredentialHandle* GetCredentialHandle() override;

private:
    ILogger* m_log;
    SharedPtr<CredentialState> m_state;
    AutoPtr<SecurityContextHandle> m_context;
};

} // namespace Support
} // namespace Orvel
