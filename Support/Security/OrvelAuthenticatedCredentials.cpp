/*
 * Represents a remote peer whose Kerberos context has already been accepted, and can do little
 * more than name it. The constructor keeps the context, and GetName asks GSSAPI for the initiator
 * recorded in it on each call, so no name is cached. The GetSecurityContext and
 * GetCredentialHandle overloads log their entry and then raise an invalid-operation exception,
 * while ExecuteAs fails with an impersonation error. The shared CredentialState supplies the
 * GSSAPI calls and status texts.
 */
#include "Support/Security/OrvelAuthenticatedCredentials.h"

#include <string>
#include <vector>

#include "Support/InvalidOperationException.h"
#include "Support/Security/SecurityLogging.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

namespace {

const char CLASS_NAME[] = "OrvelAuthenticatedCredentials";
const char SOURCE_UNIT[] = "Security/OrvelAuthenticatedCredentials";

// Being noreturn, this lets the methods below end without a return value. The caller passes its
// own __LINE__, so the exception points at the refusing method and not at this helper.
[[noreturn]] void RaiseNotSupported(const char* method, int line)
{
    RaiseInvalidOperation(method, SOURCE_UNIT, line);
}

} // namespace

OrvelAuthenticatedCredentials::OrvelAuthenticatedCredentials(ILogger* log,
                                                             const SharedPtr<CredentialState>& state,
                                                             SecurityContextHandle* context)
    : m_log(GetSecurityLog(log)), m_state(state), m_context(context)
{
    LogSecurityEntry(m_log, CLASS_NAME, CLASS_NAME);
}

// Members go in reverse order of declaration: the context is deleted first, while m_state still
// holds the CredentialState that supplied its GssApi.
OrvelAuthenticatedCredentials::~OrvelAuthenticatedCredentials() = default;

AutoPtr<ISecurityContext> OrvelAuthenticatedCredentials::GetSecurityContext(const orvel_wstring&,
                                                                            const orvel_wstring&)
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetSecurityContext");
    RaiseNotSupported("OrvelAuthenticatedCredentials::GetSecurityContext", __LINE__);
}

AutoPtr<ISecurityContext> OrvelAuthenticatedCredentials::GetSecurityContext(const orvel_wstring&)
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetSecurityContext(Default)");
    RaiseNotSupported("OrvelAuthenticatedCredentials::GetSecurityContext", __LINE__);
}

orvel_wstring OrvelAuthenticatedCredentials::GetName()
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetName");
    const GssApi& api = m_state->GetGssApi();

    GssName peer(api);
    OM_uint32 minor = 0;
    // Only the source name is requested. On an accepted context that is the initiator, hence the
    // peer; the null arguments skip the target, lifetime, mechanism, flags and state.
    OM_uint32 major = api.m_inquireContext(&minor, m_context->Get(), peer.GetAddress(), nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr);
    std::string text;
    if (!GSS_ERROR(major))
    {
        api.DisplayName(peer.Get(), text, major, minor);
    }
    // DisplayName reports through the same major and minor, so this one check covers both a failed
    // query and a failed conversion to text.
    if (GSS_ERROR(major))
    {
        const std::string statusText = api.GetStatusText(major, minor);
        m_log->LogError(SECURITY_LOG_NAMESPACE, CLASS_NAME, "GetName", "Failed to query context for name: %s",
                        statusText.c_str());
        throw SupportException(SupportError::FailedToGetUsername, {orvel_wstring::FromUtf8(statusText)});
    }
    m_log->LogInfo(SECURITY_LOG_NAMESPACE, CLASS_NAME, "GetName",
                   "Successfully queried credentials to get username: %s", text.c_str());
    return orvel_wstring::FromUtf8(text);
}

int32_t OrvelAuthenticatedCredentials::ExecuteAs(ICredentialsTask&)
{
    LogSecurityEntry(m_log, CLASS_NAME, "ExecuteAs");
    // A thread cannot take on a peer's identity through GSSAPI: the task is not run.
    const GssApi& api = m_state->GetGssApi();
    // No GSSAPI call has failed here, so the status is made up from GSS_S_UNAVAILABLE with minor
    // code 0 to give the log and the exception a readable reason.
    const std::string statusText = api.GetStatusText(GSS_S_UNAVAILABLE, 0);
    m_log->LogError(SECURITY_LOG_NAMESPACE, CLASS_NAME, "ExecuteAs",
                    "Failed to apply credential impersonation: %s", statusText.c_str());
    throw SupportException(SupportError::ThreadImpersonationFailed, {orvel_wstring::FromUtf8(statusText)});
}

CredentialHandle* OrvelAuthenticatedCredentials::GetCredentialHandle(const orvel_wstring&)
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetCredentialHandle");
    RaiseNotSupported("OrvelAuthenticatedCredentials::GetCredentialHandle", __LINE__);
}

CredentialHandle* OrvelAuthenticatedCredentials::GetCredentialHandle()
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetCredentialHandle(Default)");
    RaiseNotSupported("OrvelAuthenticatedCredentials::GetCredentialHandle", __LINE__);
}

} // namespace Support
} // namespace Orvel
