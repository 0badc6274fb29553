/*
 * Releases the held GSSAPI credentials through the bound function table, skipping a handle never
 * filled.
 */
#include "Support/Security/CredentialHandle.h"

namespace Orvel {
namespace Support {

CredentialHandle::~CredentialHandle()
{
    if (GSS_C_NO_CREDENTIAL != m_credential)
    {
        OM_uint32 minor = 0;
        m_api->m_releaseCred(&minor, &m_credential);
    }
}

} // namespace Support
} // namespace Orvel
