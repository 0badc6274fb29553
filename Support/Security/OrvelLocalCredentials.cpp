/*
 * Acquires, caches and names the current user's Kerberos credentials, and makes initiating
 * contexts from them. Requests for a handle look in the cache first and reach
 * DelayAcquireCredentials only on a miss, so the first use of a principal can throw. m_handles
 * owns the handles, while m_defaultHandle merely points at one of its entries. Callers and the
 * contexts made here receive raw pointers into that map, so this object has to outlive their use.
 */
#include "Support/Security/OrvelLocalCredentials.h"

#include <string>
#include <utility>

#include "Support/Security/OrvelSecurityContext.h"
#include "Support/Security/SecurityLogging.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

namespace {

const char CLASS_NAME[] = "OrvelLocalCredentials";

} // namespace

OrvelLocalCredentials::OrvelLocalCredentials(ILogger* log, const SharedPtr<CredentialState>& state,
                                             int32_t inbound)
    : m_log(GetSecurityLog(log)), m_state(state), m_inbound(inbound), m_defaultHandle(nullptr)
{
    LogSecurityEntry(m_log, CLASS_NAME, CLASS_NAME);
}

// The handles in m_handles are released before m_state lets go of the CredentialState that
// supplied their GssApi.
OrvelLocalCredentials::~OrvelLocalCredentials() = default;

AutoPtr<ISecurityContext> OrvelLocalCredentials::GetSecurityContext(const orvel_wstring& principal,
                                                                    const orvel_wstring& targetName)
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetSecurityContext");
    CredentialHandle* handle = GetCredentialHandle(principal);
    return AutoPtr<ISecurityContext>(new OrvelSecurityContext(m_log, m_state, handle, targetName));
}

AutoPtr<ISecurityContext> OrvelLocalCredentials::GetSecurityContext(const orvel_wstring& targetName)
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetSecurityContext(Default)");
    CredentialHandle* handle = GetCredentialHandle();
    return AutoPtr<ISecurityContext>(new OrvelSecurityContext(m_log, m_state, handle, targetName));
}

orvel_wstring OrvelLocalCredentials::GetName()
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetName");
    // Acquires the default credentials if nothing has done so yet, so asking for the name can fail
    // with an acquisition error as well.
    return GetName(GetCredentialHandle());
}

int32_t OrvelLocalCredentials::ExecuteAs(ICredentialsTask& task)
{
    LogSecurityEntry(m_log, CLASS_NAME, "ExecuteAs");
    // The calling thread already runs as the current user.
    return task.Run();
}

CredentialHandle* OrvelLocalCredentials::GetCredentialHandle(const orvel_wstring& principal)
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetCredentialHandle");
    // A null principal means the default one and must not reach the map as a key.
    if (principal.IsNull())
    {
        return GetCredentialHandle();
    }
    auto found = m_handles.find(principal);
    if (found != m_handles.end())
    {
        return found->second.Get();
    }
    return DelayAcquireCredentials(principal);
}

CredentialHandle* OrvelLocalCredentials::GetCredentialHandle()
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetCredentialHandle(Default)");
    // Null until the first default acquisition succeeds; a failed attempt leaves it null, so the
    // next call tries again.
    if (nullptr == m_defaultHandle)
    {
        return DelayAcquireCredentials(orvel_wstring());
    }
    return m_defaultHandle;
}

// Works on a handle that is not in the cache yet, which lets DelayAcquireCredentials check the
// name before it stores anything.
orvel_wstring OrvelLocalCredentials::GetName(CredentialHandle* handle)
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetName");
    const GssApi& api = m_state->GetGssApi();

    GssName name(api);
    OM_uint32 minor = 0;
    OM_uint32 major = api.m_inquireCred(&minor, handle->Get(), name.GetAddress(), nullptr, nullptr, nullptr);
    std::string text;
    // The query can succeed without giving a name, as with acceptor credentials not bound to one
    // principal. DisplayName is then skipped and the text stays empty, which is not an error.
    if (!GSS_ERROR(major) && (GSS_C_NO_NAME != name.Get()))
    {
        api.DisplayName(name.Get(), text, major, minor);
    }
    if (GSS_ERROR(major))
    {
        const std::string statusText = api.GetStatusText(major, minor);
        m_log->LogError(SECURITY_LOG_NAMESPACE, CLASS_NAME, "GetName", "Failed to get name: %s",
                        statusText.c_str());
        throw SupportException(SupportError::FailedToGetUsername, {orvel_wstring::FromUtf8(statusText)});
    }
    // Kerberos names are already in the user principal form ("user@REALM").
    m_log->LogInfo(SECURITY_LOG_NAMESPACE, CLASS_NAME, "GetName",
                   "Successfully queried credentials to get username: %s", text.c_str());
    return orvel_wstring::FromUtf8(text);
}

// Must be called after a cache miss: the principal branch assigns to the map without looking, and
// replacing an entry would free a handle that callers still point to. Until it is stored, the
// handle belongs to the local AutoPtr, so every throw releases it.
CredentialHandle* OrvelLocalCredentials::DelayAcquireCredentials(const orvel_wstring& principal)
{
    const GssApi& api = m_state->GetGssApi();
    AutoPtr<CredentialHandle> handle(new CredentialHandle(api));

    // Principal names travel as UTF-8, the form Kerberos names take.
    OM_uint32 minor = 0;
    OM_uint32 major = GSS_S_COMPLETE;
    GssName desiredName(api);
    // Without a principal nothing is imported, and the acquisition below asks for the default
    // identity.
    if (!principal.IsNull())
    {
        std::string principalText = principal.ToUtf8String();
        gss_buffer_desc nameBuffer = {principalText.size(), &principalText[0]};
        major = api.m_importName(&minor, &nameBuffer, api.m_principalNameType, desiredName.GetAddress());
    }
    if (!GSS_ERROR(major))
    {
        // Limits the acquisition to the Kerberos mechanism, a set of one.
        gss_OID_set_desc mechanisms = {1, api.m_mechKrb5};
        major = api.m_acquireCred(&minor, desiredName.Get(), GSS_C_INDEFINITE, &mechanisms,
                                  (0 == m_inbound) ? GSS_C_INITIATE : GSS_C_ACCEPT, handle->GetAddress(),
                                  nullptr, nullptr);
    }
    if (GSS_ERROR(major))
    {
        const std::string statusText = api.GetStatusText(major, minor);
        m_log->LogError(SECURITY_LOG_NAMESPACE, CLASS_NAME, "DelayAcquireCredentials",
                        "Failed to acquire credentials: %s", statusText.c_str());
        throw SupportException(SupportError::FailedToAcquireCredentials,
                               {orvel_wstring::FromUtf8(statusText)});
    }

    // The name is read back from the new credentials to confirm what was acquired. A request for
    // "user@REALM" that yields another name, or none, is refused and the principal goes into the
    // exception. For the default credentials any name is accepted, an empty one included.
    orvel_wstring name = GetName(handle.Get());
    if (!principal.IsNull() && (name.IsEmpty() || !name.IsEqual(principal, false)))
    {
        const std::string principalText = principal.ToUtf8String();
        m_log->LogError(SECURITY_LOG_NAMESPACE, CLASS_NAME, "DelayAcquireCredentials",
                        "Failed to acquire credentials: %s", principalText.c_str());
        throw SupportException(SupportError::FailedToAcquireCredentials, {principal});
    }
    m_log->LogInfo(SECURITY_LOG_NAMESPACE, CLASS_NAME, "DelayAcquireCredentials",
                   "Successfully acquired credentials for current user.");

    if (!principal.IsNull())
    {
        // The pointer is read before the move, which empties the local owner. The key is the
        // principal as the caller spelled it.
        CredentialHandle* acquired = handle.Get();
        m_handles[principal] = std::move(handle);
        return acquired;
    }
    // If "user@REALM" was requested by name earlier, the default acquisition finds that entry and
    // points m_defaultHandle at it, so pointers already given out stay valid and both routes
    // return the same handle.
    auto found = m_handles.find(name);
    if (found != m_handles.end())
    {
        // Already held under the user's name: the new handle is released.
        m_defaultHandle = found->second.Get();
        return m_defaultHandle;
    }
    m_defaultHandle = handle.Get();
    m_handles[name] = std::move(handle);
    return m_defaultHandle;
}

} // namespace Support
} // namespace Orvel
