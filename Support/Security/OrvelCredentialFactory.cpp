/*
 * Hands out credentials for the current user, and runs the accepting side of a Kerberos exchange
 * that ends in credentials for the peer. The caller passes each client token to
 * GetAuthenticatedCredentials and sends back the output token if there is one. A null result means
 * another client token is needed; a non-null result ends the exchange. The acceptor's credentials
 * and the half-built context live in the factory between calls, so one factory serves one
 * exchange.
 */
#include "Support/Security/OrvelCredentialFactory.h"

#include <cstring>
#include <string>
#include <utility>

#include "Support/Security/OrvelAuthenticatedCredentials.h"
#include "Support/Security/SecurityLogging.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace Support {

namespace {

const char CLASS_NAME[] = "OrvelCredentialFactory";

} // namespace

OrvelCredentialFactory::OrvelCredentialFactory(ILogger* log, const SharedPtr<CredentialState>& state)
    : m_log(GetSecurityLog(log)), m_state(state)
{
    LogSecurityEntry(m_log, CLASS_NAME, CLASS_NAME);
}

// The pending context is destroyed before the server credentials and m_state, the reverse of their
// declaration order.
OrvelCredentialFactory::~OrvelCredentialFactory() = default;

AutoPtr<ICredentials> OrvelCredentialFactory::GetLocalCredentials()
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetLocalCredentials");
    // Each call makes a new object with its own handle cache. The 0 selects initiating
    // credentials, separate from the accepting ones kept in m_serverCredentials.
    return AutoPtr<ICredentials>(new OrvelLocalCredentials(m_log, m_state, 0));
}

AutoPtr<ICredentials> OrvelCredentialFactory::GetAuthenticatedCredentials(AutoByteArray& inToken,
                                                                          AutoByteArray& outToken)
{
    LogSecurityEntry(m_log, CLASS_NAME, "GetAuthenticatedCredentials");
    // The input is consumed whatever the outcome.
    AutoByteArray input(std::move(inToken));
    const GssApi& api = m_state->GetGssApi();

    OM_uint32 minor = 0;
    OM_uint32 major = GSS_S_COMPLETE;
    // The two members are set together, so server credentials without a pending context can only
    // mean a finished exchange. Over two rounds, call 1 creates both and returns null, call 2
    // detaches the context into its result, and call 3 ends in the GSS_S_NO_CONTEXT error.
    if (m_serverCredentials.IsNull())
    {
        m_serverCredentials.Reset(new OrvelLocalCredentials(m_log, m_state, 1));
        m_pendingContext.Reset(new SecurityContextHandle(api));
    }
    else if (m_pendingContext.IsNull())
    {
        // This factory has handed out its peer: there is no context to continue.
        major = GSS_S_NO_CONTEXT;
    }

    m_log->LogDebug(SECURITY_LOG_NAMESPACE, CLASS_NAME, "GetAuthenticatedCredentials",
                    "The size of received security token from client is : %llu bytes",
                    static_cast<unsigned long long>(input.GetLength()));

    GssBuffer output(api);
    if (!GSS_ERROR(major))
    {
        // The first call acquires the acceptor handle and may throw; later rounds get the cached
        // one.
        CredentialHandle* serverHandle = m_serverCredentials->GetCredentialHandle();
        // The descriptor borrows the bytes of input, which must stay alive until the accept call
        // returns.
        gss_buffer_desc inputBuffer = {static_cast<size_t>(input.GetLength()), input.Get()};
        // The context is passed by address because the library creates it in round one and
        // continues it afterwards. The peer's name is not taken here; it is read from the context
        // later, by OrvelAuthenticatedCredentials::GetName.
        major = api.m_acceptSecContext(&minor, m_pendingContext->GetAddress(), serverHandle->Get(),
                                       &inputBuffer, GSS_C_NO_CHANNEL_BINDINGS, nullptr, nullptr,
                                       output.Get(), nullptr, nullptr, nullptr);
    }
    // GSS_ERROR looks at the error bits only, so GSS_S_CONTINUE_NEEDED passes. A throw here leaves
    // outToken as the caller passed it.
    if (GSS_ERROR(major))
    {
        const std::string statusText = api.GetStatusText(major, minor);
        m_log->LogError(SECURITY_LOG_NAMESPACE, CLASS_NAME, "GetAuthenticatedCredentials",
                        "Failed accepting security token: %s", statusText.c_str());
        throw SupportException(SupportError::IntegratedSecurityAuthFailed,
                               {orvel_wstring::FromUtf8(statusText)});
    }

    const bool continueNeeded = (0 != (major & GSS_S_CONTINUE_NEEDED));
    if (!continueNeeded)
    {
        m_log->LogInfo(SECURITY_LOG_NAMESPACE, CLASS_NAME, "GetAuthenticatedCredentials",
                       "Security context has been established.");
    }

    // Tested apart from continueNeeded, since the round that completes the context can also
    // produce a token, which the client still has to receive.
    if (0 != output.GetLength())
    {
        m_log->LogDebug(SECURITY_LOG_NAMESPACE, CLASS_NAME, "GetAuthenticatedCredentials",
                        "The generated security token to be sent is %llu bytes.",
                        static_cast<unsigned long long>(output.GetLength()));
        AutoByteArray token(output.GetLength());
        memcpy(token.Get(), output.GetData(), output.GetLength());
        outToken = std::move(token);
    }
    else
    {
        outToken = AutoByteArray();
    }

    if (continueNeeded)
    {
        return AutoPtr<ICredentials>();
    }
    // Detach empties m_pendingContext as ownership moves to the new credentials, and that null is
    // what makes a further call fail.
    return AutoPtr<ICredentials>(
        new OrvelAuthenticatedCredentials(m_log, m_state, m_pendingContext.Detach()));
}

} // namespace Support
} // namespace Orvel
