#pragma once

#include "Support/Security/GssApi.h"

namespace Orvel {
namespace Support {

// Owner of one set of GSSAPI credentials; releases them when it goes.
class CredentialHandle
{
public:
    explicit CredentialHandle(const GssApi& api) : m_api(&api) {}
    ~CredentialHandle();
    CredentialHandle(const CredentialHandle&) = delete;
    CredentialHandle& operator=(const CredentialHandle&) = delete;

    gss_cred_id_t Get() const noexcept { return m_credential; }
    // Where the library writes newly acquired credentials.
    gss_cred_id_t* GetAddress() noexcept { return &m_credential; }

private:
    const GssApi* m_api;
    gss_cred_id_t m_credential = GSS_C_NO_CREDENTIAL;
};

} // namespace Support
} // namespace Orvel
