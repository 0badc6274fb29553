#pragma once

#include <cstdint>
#include <map>

#include "Support/AutoPtr.h"
#include "Support/ILogger.h"
#include "Support/Security/CredentialHandle.h"
#include "Support/Security/CredentialState.h"
#include "Support/Security/ICredentials.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {

// The current user's Kerberos credentials, for initiating contexts (inbound
// 0) or for accepting them (inbound 1). Handles are acquired on first use and
// kept by principal name, letter case ignored; the default handle is also
// kept under the user's name.
class OrvelLocalCredentials : public ICredentials
{
public:
    OrvelLocalCredentials(ILogger* log, const SharedPtr<CredentialState>& state, int32_t inbound);
    ~OrvelLocalCredentials() override;

    AutoPtr<ISecurityContext> GetSecurityContext(const orvel_wstring& principal,
                                                 const orvel_wstring& targetName) override;
    AutoPtr<ISecurityContext> GetSecurityContext(const orvel_wstring& targetName) override;
    orvel_wstring GetName() override;
    int32_t ExecuteAs(ICredentialsTask& task) override;
    CredentialHandle* GetCredentialHandle(const orvel_wstring& principal) override;
    CredentialHandle* GetCredentialHandle() override;

    // The principal name of a handle's credentials; empty for acceptor
    // credentials that are not tied to one name.
    virtual orvel_wstring GetName(CredentialHandle* handle);

private:
    // Acquires the credentials of a principal, or of the default principal
    // when it is NULL, and stores the handle.
    CredentialHandle* DelayAcquireCredentials(const orvel_wstring& principal);

    ILogger* m_log;
    SharedPtr<CredentialState> m_state;
    int32_t m_inbound;
    CredentialHandle* m_defaultHandle;
    std::map<orvel_wstring, AutoPtr<CredentialHandle>, CaseInsensitiveComparator> m_handles;
};

} // namespace Support
} // namespace Orvel
