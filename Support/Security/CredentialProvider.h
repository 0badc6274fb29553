#pragma once

#include <cstdint>
#include <string>

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/ILogger.h"
#include "Support/Security/ICredentialFactory.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {

class CredentialState;

// The process-wide source of integrated-security (Kerberos) credential
// factories. Creating it loads nothing: the GSSAPI library is bound when
// credentials are first used.
class CredentialProvider
{
public:
    // Binds MIT Kerberos' GSSAPI library, or the named one.
    CredentialProvider();
    explicit CredentialProvider(const std::string& libraryName);
    ~CredentialProvider();
    CredentialProvider(const CredentialProvider&) = delete;
    CredentialProvider& operator=(const CredentialProvider&) = delete;

    // Counts the environments that use the provider; never below zero.
    void IncrementUsage();
    void DecrementUsage();
    int64_t GetUsageCount();

    // A new factory logging through log (not owned).
    AutoPtr<ICredentialFactory> CreateCredentialFactory(ILogger* log);

private:
    SharedPtr<CredentialState> m_state;
    int64_t m_usageCount;
    CriticalSection m_lock;
};

} // namespace Support
} // namespace Orvel
