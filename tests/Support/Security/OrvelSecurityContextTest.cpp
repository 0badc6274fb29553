/*
 * Drives complete security context exchanges between a client and a server in one process, using
 * the realm's real tickets and keys. The client side goes from factory to local credentials to a
 * security context, which produces tokens; the server side feeds those tokens to its own factory
 * until it returns the peer's credentials. Exchange carries the tokens between the two sides, and
 * separate loggers keep their records apart. The tests cover the request flags, the point at which
 * they become fixed, failed exchanges, and what the resulting peer credentials may be used for.
 */
#include "Support/Security/OrvelSecurityContext.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/InvalidOperationException.h"
#include "Support/Security/CredentialProvider.h"
#include "tests/Support/Security/KerberosRealm.h"
#include "tests/Support/Security/RecordingLogger.h"
#include "tests/Support/Security/SecurityTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::Test;

namespace {

// A task whose return value and run counter are checked separately: 42 shows that ExecuteAs passes
// the result through, and m_runs shows whether the task was started at all.
class CountingTask : public ICredentialsTask
{
public:
    int32_t Run() override
    {
        ++m_runs;
        return 42;
    }
    int m_runs = 0;
};

// Client and server in one process: the client with the user's ticket, the
// server with the service's keys, each through its own factory.
class OrvelSecurityContextTest : public KerberosRealmTest
{
protected:
    std::string Text(const orvel_wstring& text) { return text.ToUtf8String(); }

    // GetToken, then the server's and the client's steps until both are done;
    // returns the peer's credentials.
    AutoPtr<ICredentials> Exchange(ISecurityContext& client, ICredentialFactory& server, bool& serverAnswered)
    {
        // The client speaks first, so its opening token has to exist before the loop starts. From
        // then on toServer holds whatever the client still has to send.
        AutoByteArray toServer;
        client.GetToken(toServer);
        serverAnswered = false;
        // The bound turns an exchange that never settles into a test failure instead of a hang.
        for (int step = 0; step < 10; ++step)
        {
            EXPECT_NE(0u, toServer.GetLength());
            AutoByteArray toClient;
            // A null result means the server needs another token. A non-null one ends the
            // exchange, but toClient may still hold a last answer that the client has to process.
            AutoPtr<ICredentials> peer = server.GetAuthenticatedCredentials(toServer, toClient);
            EXPECT_EQ(0u, toServer.GetLength()); // consumed
            // This comes before the check of peer, because with mutual authentication the server
            // can finish and answer in the same step. Returning first would leave the client
            // without that answer and its context unfinished.
            if (0 != toClient.GetLength())
            {
                serverAnswered = true;
                // Reads toClient and writes the client's next token to toServer, which the server
                // call has just emptied. The argument order is output first, then input.
                client.UpdateToken(toServer, toClient);
                EXPECT_EQ(0u, toClient.GetLength()); // consumed
            }
            if (!peer.IsNull())
            {
                // Once the server is done there is nobody to take a further token, so the client
                // must not have produced one.
                EXPECT_EQ(0u, toServer.GetLength()) << "client not done when the server was";
                return peer;
            }
        }
        ADD_FAILURE() << "the exchange did not end";
        // ADD_FAILURE does not leave the function, so a null pointer is returned and the caller's
        // check on IsNull stops the test.
        return AutoPtr<ICredentials>();
    }

    CredentialProvider m_provider;
    RecordingLogger m_clientLog;
    RecordingLogger m_serverLog;
};

TEST_F(OrvelSecurityContextTest, ClientAndServerEstablishAContextAndNameTheUser)
{
    struct Case
    {
        bool mutual;
        bool delegation;
    };
    // The last row asks for delegation alone and still expects no answer from the server, so
    // delegation by itself must not turn mutual authentication on.
    const Case cases[] = {{false, false}, {true, false}, {true, true}, {false, true}};
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(std::string("mutual ") + (testCase.mutual ? "on" : "off") + ", delegation " +
                     (testCase.delegation ? "on" : "off"));
        // New factories are made in each pass because a server factory that has accepted a peer
        // refuses further tokens, as the end of the loop body checks. The provider is shared by
        // all passes.
        AutoPtr<ICredentialFactory> clientFactory = m_provider.CreateCredentialFactory(&m_clientLog);
        AutoPtr<ICredentialFactory> serverFactory = m_provider.CreateCredentialFactory(&m_serverLog);

        AutoPtr<ICredentials> local = clientFactory->GetLocalCredentials();
        EXPECT_EQ(s_realm->GetUser(), Text(local->GetName()));

        AutoPtr<ISecurityContext> context =
            local->GetSecurityContext(orvel_wstring::FromUtf8(s_realm->GetService()));
        // Both flags have to be set before Exchange calls GetToken, since a started exchange
        // rejects changes to them.
        context->SetRequestMutualAuthentication(testCase.mutual);
        context->SetRequestDelegation(testCase.delegation);
        EXPECT_EQ(testCase.mutual, context->GetRequestMutualAuthentication());
        EXPECT_EQ(testCase.delegation, context->GetRequestDelegation());

        bool serverAnswered = false;
        AutoPtr<ICredentials> peer = Exchange(*context, *serverFactory, serverAnswered);
        // A fatal check, because the next lines dereference peer.
        ASSERT_FALSE(peer.IsNull());
        // Only mutual authentication makes the server answer.
        EXPECT_EQ(testCase.mutual, serverAnswered);
        EXPECT_EQ(s_realm->GetUser(), Text(peer->GetName()));

        // One factory accepts one peer.
        AutoByteArray again = MakeToken("again");
        AutoByteArray reply;
        // The token's content does not matter for this check: the same error key is raised for
        // garbage on a fresh factory, so it is the completed exchange above that gives this call
        // its meaning.
        ExpectSupportErrorWithText("IntegratedSecurityAuthFailed",
                                   [&] { serverFactory->GetAuthenticatedCredentials(again, reply); });
    }
    // The loggers belong to the fixture and gather records from the four passes, so these checks
    // ask that a message occurred at least once, not once per pass.
    EXPECT_TRUE(m_serverLog.Has("INFO OrvelCredentialFactory.GetAuthenticatedCredentials: "
                                "Security context has been established."));
    EXPECT_TRUE(m_serverLog.Has("DEBUG OrvelCredentialFactory.GetAuthenticatedCredentials: "
                                "The size of received security token from client is : "));
    EXPECT_TRUE(
        m_serverLog.Has("TRACE OrvelCredentialFactory.GetAuthenticatedCredentials: enter Orvel::Support"));
    EXPECT_TRUE(m_clientLog.Has("DEBUG OrvelSecurityContext.UpdateToken: Output token size: "));
    EXPECT_TRUE(
        m_clientLog.Has("INFO OrvelSecurityContext.UpdateToken: Security context has been established."));
    EXPECT_TRUE(
        m_clientLog.Has("TRACE OrvelLocalCredentials.GetSecurityContext(Default): enter Orvel::Support"));
}

TEST_F(OrvelSecurityContextTest, RequestsAreFixedOnceTheExchangeHasStarted)
{
    AutoPtr<ICredentialFactory> factory = m_provider.CreateCredentialFactory(&m_clientLog);
    AutoPtr<ICredentials> local = factory->GetLocalCredentials();
    AutoPtr<ISecurityContext> context =
        local->GetSecurityContext(orvel_wstring::FromUtf8(s_realm->GetService()));
    EXPECT_FALSE(context->GetRequestMutualAuthentication());
    EXPECT_FALSE(context->GetRequestDelegation());

    AutoByteArray token;
    // The first token starts the exchange. From here on the setters must raise, and the getters
    // must keep the values from before.
    context->GetToken(token);
    EXPECT_NE(0u, token.GetLength());
    // ExpectSupportError returns the message parameters, so an empty result means that this error
    // carries none. The variant that returns a text would not fit, as it requires exactly one.
    EXPECT_TRUE(ExpectSupportError("SecurityContextInProgress", [&] {
                    context->SetRequestDelegation(true);
                }).empty());
    EXPECT_TRUE(ExpectSupportError("SecurityContextInProgress", [&] {
                    context->SetRequestMutualAuthentication(true);
                }).empty());
    // A setter that stored the value before raising would be caught here.
    EXPECT_FALSE(context->GetRequestDelegation());
    EXPECT_FALSE(context->GetRequestMutualAuthentication());
}

TEST_F(OrvelSecurityContextTest, BadTokensAndUnknownServicesFailTheExchange)
{
    AutoPtr<ICredentialFactory> factory = m_provider.CreateCredentialFactory(&m_serverLog);
    AutoByteArray garbage = MakeToken("not a Kerberos token");
    AutoByteArray reply;
    // The returned reason is reused below to check that the log and the exception carry the same
    // text.
    const std::string reason = ExpectSupportErrorWithText(
        "IntegratedSecurityAuthFailed", [&] { factory->GetAuthenticatedCredentials(garbage, reply); });
    EXPECT_EQ(0u, garbage.GetLength());
    EXPECT_TRUE(m_serverLog.Has("ERROR OrvelCredentialFactory.GetAuthenticatedCredentials: "
                                "Failed accepting security token: " +
                                reason));

    // The factory is a temporary that goes at the end of this statement, so the local credentials
    // must remain usable without the caller holding on to it.
    AutoPtr<ICredentials> local = m_provider.CreateCredentialFactory(&m_clientLog)->GetLocalCredentials();
    // Naming an unknown service raises nothing yet. The failure comes with GetToken, when a ticket
    // for that service is needed.
    AutoPtr<ISecurityContext> context = local->GetSecurityContext(u"nosuch@localhost");
    AutoByteArray token;
    const std::string unknown =
        ExpectSupportErrorWithText("IntegratedSecurityAuthFailed", [&] { context->GetToken(token); });
    // The service was given as "nosuch@localhost", and the error shows it as a Kerberos principal:
    // service, slash, host, then the realm.
    EXPECT_NE(std::string::npos, unknown.find("nosuch/localhost@ORVEL.TEST")) << unknown;
}

TEST_F(OrvelSecurityContextTest, PeerCredentialsNameThePeerButCannotActForIt)
{
    AutoPtr<ICredentials> local = m_provider.CreateCredentialFactory(&m_clientLog)->GetLocalCredentials();
    CountingTask task;
    EXPECT_EQ(42, local->ExecuteAs(task)); // the current user needs no impersonation
    // The counter stands at 1 from here on, which is the value the refused ExecuteAs below must
    // leave unchanged.
    EXPECT_EQ(1, task.m_runs);

    AutoPtr<ISecurityContext> context =
        local->GetSecurityContext(orvel_wstring::FromUtf8(s_realm->GetService()));
    AutoPtr<ICredentialFactory> serverFactory = m_provider.CreateCredentialFactory(&m_serverLog);
    bool serverAnswered = false;
    AutoPtr<ICredentials> peer = Exchange(*context, *serverFactory, serverAnswered);
    ASSERT_FALSE(peer.IsNull());

    const std::string reason =
        ExpectSupportErrorWithText("ThreadImpersonationFailed", [&] { peer->ExecuteAs(task); });
    EXPECT_EQ(1, task.m_runs); // not run
    EXPECT_TRUE(m_serverLog.Has("ERROR OrvelAuthenticatedCredentials.ExecuteAs: "
                                "Failed to apply credential impersonation: " +
                                reason));

    struct Case
    {
        const char* method;
        std::function<void()> call;
    };
    // Both overloads of each method are listed, with and without a principal name, and the two
    // must report the same method name.
    const Case cases[] = {
        {"OrvelAuthenticatedCredentials::GetCredentialHandle", [&] { peer->GetCredentialHandle(); }},
        {"OrvelAuthenticatedCredentials::GetCredentialHandle",
         [&] { peer->GetCredentialHandle(u"a@ORVEL.TEST"); }},
        {"OrvelAuthenticatedCredentials::GetSecurityContext",
         [&] { peer->GetSecurityContext(u"svc@localhost"); }},
        {"OrvelAuthenticatedCredentials::GetSecurityContext",
         [&] { peer->GetSecurityContext(u"a@ORVEL.TEST", u"svc@localhost"); }},
    };
    for (const Case& testCase : cases)
    {
        try
        {
            testCase.call();
            // Reached when the call returns normally. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << testCase.method << " did not raise";
        }
        catch (const InvalidOperationException& exception)
        {
            EXPECT_EQ("InvalidOperation", exception.GetMessageKey().ToUtf8String());
            // Fatal, because the lines below index into the parameters and a shorter list would be
            // read past its end.
            ASSERT_EQ(3u, exception.GetMessageParameters().size());
            EXPECT_EQ(testCase.method, exception.GetMessageParameters()[0].ToUtf8String());
            EXPECT_EQ("Security/OrvelAuthenticatedCredentials",
                      exception.GetMessageParameters()[1].ToUtf8String());
        }
    }
}

} // namespace
