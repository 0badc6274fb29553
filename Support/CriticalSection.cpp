#include "Support/CriticalSection.h"

namespace Orvel {
namespace Support {

CriticalSection::CriticalSection() = default;

CriticalSection::~CriticalSection() = default;

void CriticalSection::Enter()
{
    m_mutex.lock();
}

bool CriticalSection::TryEnter()
{
    return m_mutex.try_lock();
}

void CriticalSection::Leave()
{
    m_mutex.unlock();
}

} // namespace Support
} // namespace Orvel
