#pragma once

#include "Support/AutoPtr.h"
#include "Support/ILogger.h"
#include "Support/Security/CredentialState.h"
#include "Support/Security/ICredentialFactory.h"
#include "Support/Security/OrvelLocalCredentials.h"
#include "Support/Security/SecurityContextHandle.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {

// Kerberos credentials of the current user and, accepting with the service's
// keys, of one authenticated peer per factory.
class OrvelCredentialFactory : public ICredentialFactory
{
public:
    OrvelCredentialFactory(ILogger* log, const SharedPtr<CredentialState>& state);
    ~OrvelCredentialFactory() override;

    AutoPtr<ICredentials> GetLocalCredentials() override;
    AutoPtr<ICredentials> GetAuthenticatedCredentials(AutoByteArray& inToken,
                                                      AutoByteArray& outToken) override;

private:
    ILogger* m_log;
    SharedPtr<CredentialState> m_state;
    // The acceptor's credentials, made on first use.
    AutoPtr<OrvelLocalCredentials> m_serverCredentials;
    // The context of the exchange in progress; null once handed to the peer's credentials.
    AutoPtr<SecurityContextHandle> m_pendingContext;
};

} // namespace Support
} // namespace Orvel
