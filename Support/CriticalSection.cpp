#include "Support/CriticalSection.h"

namespace Orvel {
namespace Support {

CriticalSection::CriticalSection() = default;

CriticalSection::~CriticalSection() = default;

void CriticalSection::Enter()
{
    m_mutex.lock();
}

void CriticalSection::Leave()
{
    m_mutex.unlock();
}

} // namespace Support
} // namespace Orvel
