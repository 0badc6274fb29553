#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <sys/wait.h>

#include "tests/Support/Security/KerberosEnvironment.h"
#include "tests/Support/TestDirectory.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace Support {
namespace Test {

// A throw-away Kerberos realm (ORVEL.TEST) with its own KDC on a loopback
// port, made by kdc/kdc.sh in a temporary directory: a user principal whose
// ticket is in a private cache, and the service "svc@localhost" whose keys are
// in a private keytab. While the object lives, the process environment points
// the Kerberos library at them; the machine's own configuration is never read.
class KerberosRealm
{
public:
    KerberosRealm()
    {
        const std::string script = Orvel::Test::SourcePath("tests/Support/Security/kdc/kdc.sh");
        const std::string command = "bash '" + script + "' start '" + m_directory.Path() + "'";
        const int status = std::system(command.c_str());
        const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (77 == exitCode)
        {
            m_skipReason =
                "the Kerberos KDC tools (krb5-kdc, krb5-admin-server, krb5-user) are not installed";
            return;
        }
        if (0 != exitCode)
        {
            m_failure = "kdc.sh start failed (" + std::to_string(exitCode) +
                        "): " + TestDirectory::ReadFile(m_directory / "setup.log") +
                        TestDirectory::ReadFile(m_directory / "kdc.log");
            return;
        }
        std::ifstream env(m_directory / "env");
        std::string line;
        while (std::getline(env, line))
        {
            const size_t equals = line.find('=');
            if (std::string::npos != equals)
            {
                m_values[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        m_environment.reset(
            new KerberosEnvironment({{"KRB5_CONFIG", m_values["KRB5_CONFIG"]},
                                     {"KRB5CCNAME", m_values["KRB5CCNAME"]},
                                     {"KRB5_KTNAME", m_values["KRB5_KTNAME"]},
                                     {"KRB5RCACHEDIR", m_values["KRB5RCACHEDIR"]},
                                     {"KRB5_CLIENT_KTNAME", "FILE:" + (m_directory / "none")}}));
    }

    ~KerberosRealm()
    {
        m_environment.reset();
        const std::string script = Orvel::Test::SourcePath("tests/Support/Security/kdc/kdc.sh");
        const std::string command = "bash '" + script + "' stop '" + m_directory.Path() + "'";
        if (0 != std::system(command.c_str()))
        {
            // Nothing more to do: the directory goes anyway.
        }
    }

    KerberosRealm(const KerberosRealm&) = delete;
    KerberosRealm& operator=(const KerberosRealm&) = delete;

    bool IsRunning() const { return nullptr != m_environment; }
    const std::string& GetSkipReason() const { return m_skipReason; }
    const std::string& GetFailure() const { return m_failure; }

    std::string GetUser() { return m_values["ORVEL_TEST_USER"]; }
    std::string GetService() { return m_values["ORVEL_TEST_SERVICE"]; }
    std::string GetServicePrincipal() { return m_values["ORVEL_TEST_SERVICE_PRINCIPAL"]; }

private:
    TestDirectory m_directory;
    std::map<std::string, std::string> m_values;
    std::string m_skipReason;
    std::string m_failure;
    std::unique_ptr<KerberosEnvironment> m_environment;
};

} // namespace Test
} // namespace Support
} // namespace Orvel

#include <gtest/gtest.h>

namespace Orvel {
namespace Support {
namespace Test {

// Tests that need the realm: one KDC per test program run (ctest runs each
// test in its own process, so each gets a fresh realm).
class KerberosRealmTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_realm = new KerberosRealm; }
    static void TearDownTestSuite()
    {
        delete s_realm;
        s_realm = nullptr;
    }

    void SetUp() override
    {
        if (!s_realm->GetSkipReason().empty())
        {
            // scripts/setup installs the Kerberos tools: in CI their absence
            // is a broken machine, not a reason to pass.
            if (nullptr != getenv("CI"))
            {
                FAIL() << s_realm->GetSkipReason();
            }
            GTEST_SKIP() << s_realm->GetSkipReason();
        }
        ASSERT_TRUE(s_realm->IsRunning()) << s_realm->GetFailure();
    }

    static inline KerberosRealm* s_realm = nullptr;
};

} // namespace Test
} // namespace Support
} // namespace Orvel
