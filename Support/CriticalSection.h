#pragma once

#include <mutex>

namespace Orvel {
namespace Support {

// Recursive lock: the thread that holds it may enter again. Hold it across a
// scope only through CriticalSectionLock.
class CriticalSection
{
public:
    CriticalSection();
    virtual ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    // Enters when no other thread holds the lock; false otherwise, at once.
    bool TryEnter();
    void Leave();

protected:
    std::recursive_mutex m_mutex;
};

} // namespace Support
} // namespace Orvel
