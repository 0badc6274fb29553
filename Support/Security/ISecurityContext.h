#pragma once

#include "Support/AutoByteArray.h"

namespace Orvel {
namespace Support {

// The initiating side of one Kerberos token exchange with a server: GetToken,
// then UpdateToken with each token of the server until the output is empty.
class ISecurityContext
{
public:
    virtual ~ISecurityContext() = default;

    // The first token of the exchange (UpdateToken with no input).
    virtual void GetToken(AutoByteArray& outToken) = 0;

    // One step: consumes inToken (its buffer is freed) and fills outToken with
    // the token to send; an empty outToken means the context is established.
    virtual void UpdateToken(AutoByteArray& outToken, AutoByteArray& inToken) = 0;

    // The requests can be changed only before the first token step
    // ("SecurityContextInProgress" afterwards). Both are off by default.
    virtual void SetRequestMutualAuthentication(bool request) = 0;
    virtual bool GetRequestMutualAuthentication() const = 0;
    virtual void SetRequestDelegation(bool request) = 0;
    virtual bool GetRequestDelegation() const = 0;
};

} // namespace Support
} // namespace Orvel
