/*
 * Runs local credentials against a live test realm, both for the current user and for the
 * accepting service. Each test builds its own credentials object over the fixture's state and
 * logger, then compares handle addresses to tell a reused handle from a newly acquired one.
 * Acquisition happens on the first call that needs a handle, and the handle can then be found
 * again by its principal name. The realm comes from the KerberosRealmTest base, which skips or
 * fails the test when no KDC is running.
 */
#include "Support/Security/OrvelLocalCredentials.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "Support/Security/GssApi.h"
#include "tests/Support/Security/KerberosRealm.h"
#include "tests/Support/Security/RecordingLogger.h"
#include "tests/Support/Security/SecurityTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::Test;

namespace {

class OrvelLocalCredentialsTest : public KerberosRealmTest
{
protected:
    // GoogleTest builds a new fixture for each test, so handles acquired in one test cannot
    // satisfy a lookup in another.
    SharedPtr<CredentialState> m_state{new CredentialState(GssApi::DEFAULT_LIBRARY_NAME)};
    RecordingLogger m_log;
};

TEST_F(OrvelLocalCredentialsTest, DefaultHandleIsAcquiredOnceAndKeptUnderTheUserName)
{
    OrvelLocalCredentials credentials(&m_log, m_state, 0);
    CredentialHandle* handle = credentials.GetCredentialHandle();
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(handle, credentials.GetCredentialHandle());

    std::string user = s_realm->GetUser();
    std::string shouted = user;
    std::transform(shouted.begin(), shouted.end(), shouted.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    EXPECT_EQ(handle, credentials.GetCredentialHandle(orvel_wstring::FromUtf8(user)));
    EXPECT_EQ(handle, credentials.GetCredentialHandle(orvel_wstring::FromUtf8(shouted)));
    EXPECT_EQ(user, credentials.GetName().ToUtf8String());

    // std::count compares whole records, so this text must match to the last character. A second
    // acquisition behind the four handle requests or GetName would make the count 2.
    const auto acquired = std::count(m_log.m_records.begin(), m_log.m_records.end(),
                                     "INFO OrvelLocalCredentials.DelayAcquireCredentials: "
                                     "Successfully acquired credentials for current user.");
    EXPECT_EQ(1, acquired);
    EXPECT_TRUE(m_log.Has(
        "INFO OrvelLocalCredentials.GetName: Successfully queried credentials to get username: " + user));
}

TEST_F(OrvelLocalCredentialsTest, PrincipalOtherThanTheUserRaisesFailedToAcquireCredentials)
{
    OrvelLocalCredentials credentials(&m_log, m_state, 0);
    const orvel_wstring other = orvel_wstring::FromUtf8(s_realm->GetServicePrincipal());
    const std::string reason = ExpectSupportErrorWithText("FailedToAcquireCredentials",
                                                          [&] { credentials.GetCredentialHandle(other); });
    EXPECT_NE(std::string::npos, reason.find(s_realm->GetServicePrincipal())) << reason;
    // The reason is left off because Has matches the start of a record.
    EXPECT_TRUE(
        m_log.Has("ERROR OrvelLocalCredentials.DelayAcquireCredentials: Failed to acquire credentials: "));
    ExpectSupportErrorWithText("FailedToAcquireCredentials",
                               [&] { credentials.GetSecurityContext(other, u"svc@localhost"); });
    // The user's own credentials are unaffected.
    EXPECT_EQ(s_realm->GetUser(), credentials.GetName().ToUtf8String());
}

TEST_F(OrvelLocalCredentialsTest, AcceptingCredentialsComeFromTheServiceKeys)
{
    // The default acceptor credentials carry the keytab's service principal,
    // so asking for that principal by name finds the same handle.
    OrvelLocalCredentials accepting(&m_log, m_state, 1);
    CredentialHandle* handle = accepting.GetCredentialHandle();
    ASSERT_NE(nullptr, handle);
    // With the last constructor argument 1 the name is that of the service, whereas the tests
    // above pass 0 and get the user.
    EXPECT_EQ(s_realm->GetServicePrincipal(), accepting.GetName().ToUtf8String());
    EXPECT_EQ(handle, accepting.GetCredentialHandle(orvel_wstring::FromUtf8(s_realm->GetServicePrincipal())));
}

} // namespace
