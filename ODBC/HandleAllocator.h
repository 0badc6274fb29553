#pragma once

#include <cstdint>
#include <deque>

#include "Support/CriticalSection.h"

namespace Orvel {
namespace ODBC {

// The one source of handle values for every kind of handle, so that a value
// in use is unique across environments, connections, statements and
// descriptors. Values are small integers handed to the application as its
// SQLHANDLE, never addresses: freed values are reused first, oldest first,
// and 0 is never given out.
class HandleAllocator
{
public:
    // The first value never given out; tests start near the end of the range.
    explicit HandleAllocator(uintptr_t firstValue = 1);

    HandleAllocator(const HandleAllocator&) = delete;
    HandleAllocator& operator=(const HandleAllocator&) = delete;

    // Raises HY014 "TooManyHandles" when every value is in use.
    uintptr_t GetNextHandle();

    // Gives a value back for reuse after the freed values before it.
    void ReleaseHandle(uintptr_t handle);

private:
    Support::CriticalSection m_lock;
    std::deque<uintptr_t> m_freeHandles;
    uintptr_t m_nextHandle;
};

} // namespace ODBC
} // namespace Orvel
