#pragma once

#include "Support/AutoByteArray.h"
#include "Support/AutoPtr.h"
#include "Support/Security/ICredentials.h"

namespace Orvel {
namespace Support {

// Source of the current user's credentials and, on the accepting side, of
// the credentials of an authenticated peer.
class ICredentialFactory
{
public:
    virtual ~ICredentialFactory() = default;

    // The current user's credentials, for initiating contexts.
    virtual AutoPtr<ICredentials> GetLocalCredentials() = 0;

    // One step of accepting a peer: consumes inToken and fills outToken with
    // the token to send back (empty when there is none). Null while the
    // exchange must continue; the peer's credentials once it is established.
    virtual AutoPtr<ICredentials> GetAuthenticatedCredentials(AutoByteArray& inToken,
                                                              AutoByteArray& outToken) = 0;
};

} // namespace Support
} // namespace Orvel
