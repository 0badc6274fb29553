#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/Security/ICredentialsTask.h"
#include "Support/Security/ISecurityContext.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

class CredentialHandle;

// A set of Kerberos credentials: the current user's (to initiate or to
// accept) or an authenticated peer's.
class ICredentials
{
public:
    virtual ~ICredentials() = default;

    // A new context toward a service ("svc@host"), with the credentials of a
    // principal or of the default principal.
    virtual AutoPtr<ISecurityContext> GetSecurityContext(const orvel_wstring& principal,
                                                         const orvel_wstring& targetName) = 0;
    virtual AutoPtr<ISecurityContext> GetSecurityContext(const orvel_wstring& targetName) = 0;

    // The principal name of the credentials ("user@REALM").
    virtual orvel_wstring GetName() = 0;

    // Runs the task under these credentials on the calling thread and returns its result.
    virtual int32_t ExecuteAs(ICredentialsTask& task) = 0;

    // The handle of a principal's credentials or of the default principal's;
    // owned by this object.
    virtual CredentialHandle* GetCredentialHandle(const orvel_wstring& principal) = 0;
    virtual CredentialHandle* GetCredentialHandle() = 0;
};

} // namespace Support
} // namespace Orvel
