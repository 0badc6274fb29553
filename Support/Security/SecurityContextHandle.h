#pragma once

#include "Support/Security/GssApi.h"

namespace Orvel {
namespace Support {

// Owner of one GSSAPI security context (empty until the first token step);
// deletes it when it goes.
class SecurityContextHandle
{
public:
    explicit SecurityContextHandle(const GssApi& api) : m_api(&api) {}
    ~SecurityContextHandle();
    SecurityContextHandle(const SecurityContextHandle&) = delete;
    SecurityContextHandle& operator=(const SecurityContextHandle&) = delete;

    gss_ctx_id_t Get() const noexcept { return m_context; }
    // The library creates the context on the first step and updates it on later ones.
    gss_ctx_id_t* GetAddress() noexcept { return &m_context; }

private:
    const GssApi* m_api;
    gss_ctx_id_t m_context = GSS_C_NO_CONTEXT;
};

} // namespace Support
} // namespace Orvel
