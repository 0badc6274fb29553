#pragma once

#include "Support/AutoPtr.h"
#include "Support/ILogger.h"
#include "Support/Security/CredentialHandle.h"
#include "Support/Security/CredentialState.h"
#include "Support/Security/ISecurityContext.h"
#include "Support/Security/SecurityContextHandle.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The initiating side of a Kerberos exchange with one service ("svc@host"),
// with the credentials that made it. One exchange per context.
class OrvelSecurityContext : public ISecurityContext
{
public:
    // The credential handle stays owned by the credentials that made the
    // context, which must outlive it.
    OrvelSecurityContext(ILogger* log, const SharedPtr<CredentialState>& state,
                         CredentialHandle* credentialHandle, const orvel_wstring& targetName);
    ~OrvelSecurityContext() override;

    void GetToken(AutoByteArray& outToken) override;
    void UpdateToken(AutoByteArray& outToken, AutoByteArray& inToken) override;
    void SetRequestMutualAuthentication(bool request) override;
    bool GetRequestMutualAuthentication() const override;
    void SetRequestDelegation(bool request) override;
    bool GetRequestDelegation() const override;

private:
    ILogger* m_log;
    SharedPtr<CredentialState> m_state;
    CredentialHandle* m_credentialHandle;
    orvel_wstring m_targetName;
    // Null until the first token step.
    AutoPtr<SecurityContextHandle> m_context;
    bool m_requestMutualAuthentication;
    bool m_requestDelegation;
};

} // namespace Support
} // namespace Orvel
