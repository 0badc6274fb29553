/*
 * Deletes the held GSSAPI context, if a token step created one, without requesting a final token.
 */
#include "Support/Security/SecurityContextHandle.h"

namespace Orvel {
namespace Support {

SecurityContextHandle::~SecurityContextHandle()
{
    if (GSS_C_NO_CONTEXT != m_context)
    {
        OM_uint32 minor = 0;
        m_api->m_deleteSecContext(&minor, &m_context, GSS_C_NO_BUFFER);
    }
}

} // namespace Support
} // namespace Orvel
