#pragma once

#include "Support/CriticalSection.h"

namespace Orvel {
namespace Support {

// Holds a CriticalSection for the life of the scope, so that an exception
// always releases it.
class CriticalSectionLock
{
public:
    __attribute__((always_inline)) explicit CriticalSectionLock(CriticalSection& section) : m_section(&section)
    {
        m_section->Enter();
    }
    __attribute__((always_inline)) ~CriticalSectionLock() { m_section->Leave(); }

    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* m_section;
};

} // namespace Support
} // namespace Orvel
