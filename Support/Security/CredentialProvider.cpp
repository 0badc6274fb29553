/*
 * Hands out credential factories that share the provider's CredentialState, and with it the choice
 * of GSSAPI library. The usage count is separate bookkeeping under its own lock: reaching zero
 * releases nothing here.
 */
#include "Support/Security/CredentialProvider.h"

#include "Support/CriticalSectionLock.h"
#include "Support/Security/CredentialState.h"
#include "Support/Security/GssApi.h"
#include "Support/Security/OrvelCredentialFactory.h"

namespace Orvel {
namespace Support {

CredentialProvider::CredentialProvider() : CredentialProvider(GssApi::DEFAULT_LIBRARY_NAME) {}

CredentialProvider::CredentialProvider(const std::string& libraryName)
    : m_state(new CredentialState(libraryName)), m_usageCount(0)
{}

// Defaulted here, where CredentialState is a complete type; the header only forward-declares it.
CredentialProvider::~CredentialProvider() = default;

void CredentialProvider::IncrementUsage()
{
    CriticalSectionLock lock(m_lock);
    ++m_usageCount;
}

void CredentialProvider::DecrementUsage()
{
    CriticalSectionLock lock(m_lock);
    if (m_usageCount > 0)
    {
        --m_usageCount;
    }
}

int64_t CredentialProvider::GetUsageCount()
{
    CriticalSectionLock lock(m_lock);
    return m_usageCount;
}

AutoPtr<ICredentialFactory> CredentialProvider::CreateCredentialFactory(ILogger* log)
{
    return AutoPtr<ICredentialFactory>(new OrvelCredentialFactory(log, m_state));
}

} // namespace Support
} // namespace Orvel
