/*
 * Checks how credentials are obtained through a provider: which call raises an error and what text
 * the error carries. The tests follow the chain from CredentialProvider to a factory and on to
 * local credentials, and expect that chain to be built even when the GSSAPI library or the tickets
 * are unusable; the error comes from the first call that needs them. Expected errors go through
 * ExpectSupportErrorWithText, which returns the single parameter so that a test can look for the
 * library, function or path it names. No KDC is used here.
 */
#include "Support/Security/CredentialProvider.h"

#include <string>

#include <gtest/gtest.h>

#include "Support/Security/GssApi.h"
#include "tests/Support/Security/KerberosEnvironment.h"
#include "tests/Support/Security/RecordingLogger.h"
#include "tests/Support/Security/SecurityTestSupport.h"
#include "tests/Support/TestDirectory.h"

using namespace Orvel::Support;
using Orvel::Support::Test::ExpectSupportErrorWithText;
using Orvel::Support::Test::KerberosEnvironment;
using Orvel::Support::Test::MakeToken;
using Orvel::Support::Test::RecordingLogger;
using Orvel::Support::Test::TestDirectory;

TEST(CredentialProviderTest, UsageCountNeverGoesBelowZero)
{
    CredentialProvider provider;
    EXPECT_EQ(0, provider.GetUsageCount());
    // A decrement at zero must leave no debt behind: if the count went to -1 here, the two
    // increments and one decrement below would end at 0 instead of 1.
    provider.DecrementUsage();
    EXPECT_EQ(0, provider.GetUsageCount());
    provider.IncrementUsage();
    provider.IncrementUsage();
    provider.DecrementUsage();
    EXPECT_EQ(1, provider.GetUsageCount());
}

TEST(CredentialProviderTest, UnusableLibraryFailsOnFirstUseNotBefore)
{
    struct Case
    {
        const char* library;
        const char* reasonNames; // what the loader's text must name
    };
    // The rows fail at different stages. The first library cannot be opened, so the text names the
    // file; libc opens but has no GSSAPI entry points, so the text names the missing function.
    const Case cases[] = {
        {"libgssapi_orvel_missing.so.2", "libgssapi_orvel_missing.so.2"}, // not installed
        {"libc.so.6", "gss_acquire_cred"},                                // not a GSSAPI library
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.library);
        // Creating the provider, a factory and credentials touches no library.
        CredentialProvider provider(testCase.library);
        RecordingLogger log;
        AutoPtr<ICredentialFactory> factory = provider.CreateCredentialFactory(&log);
        AutoPtr<ICredentials> local = factory->GetLocalCredentials();

        std::string reason = ExpectSupportErrorWithText("GSSAPILoadFailed", [&] { local->GetName(); });
        EXPECT_NE(std::string::npos, reason.find(testCase.reasonNames)) << reason;
        ExpectSupportErrorWithText("GSSAPILoadFailed", [&] { local->GetSecurityContext(u"svc@localhost"); });

        AutoByteArray input = MakeToken("token");
        AutoByteArray output;
        ExpectSupportErrorWithText("GSSAPILoadFailed",
                                   [&] { factory->GetAuthenticatedCredentials(input, output); });
        EXPECT_EQ(0u, input.GetLength()); // consumed on failure too
    }
}

TEST(CredentialProviderTest, NoTicketAndNoKeysRaiseFailedToAcquireCredentials)
{
    // A private realm configuration with an empty ticket cache and no keytab.
    TestDirectory directory;
    TestDirectory::WriteFile(directory / "krb5.conf", "[libdefaults]\n  default_realm = ORVEL.TEST\n"
                                                      "  dns_lookup_kdc = false\n");
    // The cache and keytab files named here are not created by this test, so the library finds
    // neither tickets nor keys. This object is declared after the directory and is therefore
    // destroyed first, which restores the variables before the directory object goes.
    KerberosEnvironment environment({{"KRB5_CONFIG", directory / "krb5.conf"},
                                     {"KRB5CCNAME", "FILE:" + (directory / "ccache")},
                                     {"KRB5_KTNAME", "FILE:" + (directory / "service.keytab")},
                                     {"KRB5_CLIENT_KTNAME", "FILE:" + (directory / "client.keytab")}});

    CredentialProvider provider;
    RecordingLogger log;
    AutoPtr<ICredentialFactory> factory = provider.CreateCredentialFactory(&log);
    AutoPtr<ICredentials> local = factory->GetLocalCredentials();

    std::string reason = ExpectSupportErrorWithText("FailedToAcquireCredentials", [&] { local->GetName(); });
    EXPECT_NE(std::string::npos, reason.find(directory / "ccache")) << reason;
    EXPECT_TRUE(log.Has(
        "ERROR OrvelLocalCredentials.DelayAcquireCredentials: Failed to acquire credentials: " + reason));
    // Nothing was kept: the next call tries again.
    ExpectSupportErrorWithText("FailedToAcquireCredentials", [&] { local->GetCredentialHandle(); });

    AutoByteArray input = MakeToken("token");
    AutoByteArray output;
    // Accepting a peer needs the service's keys rather than a user ticket, so this error names the
    // service keytab where the one above named the ticket cache.
    reason = ExpectSupportErrorWithText("FailedToAcquireCredentials",
                                        [&] { factory->GetAuthenticatedCredentials(input, output); });
    EXPECT_NE(std::string::npos, reason.find(directory / "service.keytab")) << reason;
}

TEST(CredentialProviderTest, StatusTextComesFromTheLibraryOrNamesTheStatus)
{
    const GssApi& api = GssApi::Load(GssApi::DEFAULT_LIBRARY_NAME);
    // Comparing addresses shows that a repeated load hands back the same object, not an equal
    // copy.
    EXPECT_EQ(&api, &GssApi::Load(GssApi::DEFAULT_LIBRARY_NAME)); // bound once

    const std::string noCredentials = api.GetStatusText(GSS_S_NO_CRED, 0);
    EXPECT_EQ(std::string::npos, noCredentials.find("Status Code")) << noCredentials;
    EXPECT_FALSE(noCredentials.empty());

    // MIT's library has a text even for a status it does not know, so the
    // "Status Code: " form is left for libraries without one.
    const std::string unknown = api.GetStatusText(0xFF000000u, 0);
    EXPECT_FALSE(unknown.empty());
    EXPECT_NE(noCredentials, unknown);
}
