/*
 * Drives the client side of a Kerberos exchange with one target service. GetToken is UpdateToken
 * without input, and UpdateToken does all the work: it takes over the server's token, imports the
 * target name, calls the GSSAPI initiate step and copies the result into an array for the caller.
 * The partly built context is kept in m_context from step to step, and its presence also locks the
 * request settings. The credential handle is borrowed from the credentials object that made this
 * context.
 */
#include "Support/Security/OrvelSecurityContext.h"

#include <cstring>
#include <string>
#include <utility>

#include "Support/Security/SecurityLogging.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

namespace {

const char CLASS_NAME[] = "OrvelSecurityContext";

} // namespace

OrvelSecurityContext::OrvelSecurityContext(ILogger* log, const SharedPtr<CredentialState>& state,
                                           CredentialHandle* credentialHandle,
                                           const orvel_wstring& targetName)
    : m_log(GetSecurityLog(log)), m_state(state), m_credentialHandle(credentialHandle),
      m_targetName(targetName), m_requestMutualAuthentication(false), m_requestDelegation(false)
{
    LogSecurityEntry(m_log, CLASS_NAME, CLASS_NAME);
}

OrvelSecurityContext::~OrvelSecurityContext() = default;

void OrvelSecurityContext::GetToken(AutoByteArray& outToken)
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetToken");
    // A zero-length input makes UpdateToken begin a new exchange, so calling GetToken again drops
    // the progress made so far.
    AutoByteArray noInput;
    UpdateToken(outToken, noInput);
}

void OrvelSecurityContext::UpdateToken(AutoByteArray& outToken, AutoByteArray& inToken)
{
    LogSecurityEntry(m_log, CLASS_NAME, "UpdateToken");
    // The input is consumed whatever the outcome.
    AutoByteArray input(std::move(inToken));
    const GssApi& api = m_state->GetGssApi();

    // No input starts the exchange over with a new context.
    if ((0 == input.GetLength()) || m_context.IsNull())
    {
        m_context.Reset(new SecurityContextHandle(api));
    }

    OM_uint32 minor = 0;
    // The name is imported again on every step, because the initiate call needs the target each
    // time and the imported form is local to this method.
    std::string target = m_targetName.ToUtf8String();
    gss_buffer_desc targetBuffer = {target.size(), &target[0]};
    GssName targetName(api);
    OM_uint32 major =
        api.m_importName(&minor, &targetBuffer, api.m_hostBasedServiceNameType, targetName.GetAddress());

    GssBuffer output(api);
    if (!GSS_ERROR(major))
    {
        gss_buffer_desc inputBuffer = {static_cast<size_t>(input.GetLength()), input.Get()};
        // Built afresh on each step from the two settings: none gives 0, and both give
        // GSS_C_MUTUAL_FLAG | GSS_C_DELEG_FLAG. The settings cannot change once a context exists,
        // so each step of an exchange asks for the same thing.
        OM_uint32 flags = 0;
        if (m_requestMutualAuthentication)
        {
            flags |= GSS_C_MUTUAL_FLAG;
        }
        if (m_requestDelegation)
        {
            flags |= GSS_C_DELEG_FLAG;
        }
        // The first step passes GSS_C_NO_BUFFER in place of an empty buffer, which is how GSSAPI
        // is told that no peer token exists yet. The 0 after the flags asks for the default
        // lifetime.
        major = api.m_initSecContext(&minor, m_credentialHandle->Get(), m_context->GetAddress(),
                                     targetName.Get(), api.m_mechKrb5, flags, 0, GSS_C_NO_CHANNEL_BINDINGS,
                                     (0 == input.GetLength()) ? GSS_C_NO_BUFFER : &inputBuffer, nullptr,
                                     output.Get(), nullptr, nullptr);
    }
    // Covers the name import and the initiate step alike. On a throw outToken keeps its old
    // content, but m_context remains set, so the settings stay locked even after a failed first
    // step.
    if (GSS_ERROR(major))
    {
        const std::string statusText = api.GetStatusText(major, minor);
        m_log->LogError(SECURITY_LOG_NAMESPACE, CLASS_NAME, "UpdateToken",
                        "Failed accepting security token: %s", statusText.c_str());
        throw SupportException(SupportError::IntegratedSecurityAuthFailed,
                               {orvel_wstring::FromUtf8(statusText)});
    }

    if (0 != output.GetLength())
    {
        m_log->LogDebug(SECURITY_LOG_NAMESPACE, CLASS_NAME, "UpdateToken", "Output token size: %llu",
                        static_cast<unsigned long long>(output.GetLength()));
        // The bytes are copied out because output belongs to this call, while the caller keeps the
        // token.
        AutoByteArray token(output.GetLength());
        memcpy(token.Get(), output.GetData(), output.GetLength());
        outToken = std::move(token);
    }
    else
    {
        m_log->LogInfo(SECURITY_LOG_NAMESPACE, CLASS_NAME, "UpdateToken",
                       "Security context has been established.");
        outToken = AutoByteArray();
    }
}

void OrvelSecurityContext::SetRequestMutualAuthentication(bool request)
{
    LogSecurityEntry(m_log, CLASS_NAME, "SetRequestMutualAuthentication");
    // m_context is set at the start of the first step and never returns to null, so this setting
    // is fixed for the rest of the object's life, even if GetToken starts over.
    if (!m_context.IsNull())
    {
        throw SupportException(SupportError::SecurityContextInProgress);
    }
    m_requestMutualAuthentication = request;
}

bool OrvelSecurityContext::GetRequestMutualAuthentication() const
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetRequestMutualAuthentication");
    return m_requestMutualAuthentication;
}

void OrvelSecurityContext::SetRequestDelegation(bool request)
{
    LogSecurityEntry(m_log, CLASS_NAME, "SetRequestDelegation");
    // Same rule as for mutual authentication: the flag has to be chosen before the first token is
    // made.
    if (!m_context.IsNull())
    {
        throw SupportException(SupportError::SecurityContextInProgress);
    }
    m_requestDelegation = request;
}

bool OrvelSecurityContext::GetRequestDelegation() const
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetRequestDelegation");
    return m_requestDelegation;
}

} // namespace Support
} // namespace Orvel
