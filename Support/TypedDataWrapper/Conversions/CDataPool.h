#pragma once

#include <atomic>
#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/CriticalSection.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

namespace Orvel {
namespace Support {

// Keeps released C-data wrappers and hands them out again reset to the C type
// asked for, so that binding and fetching reuse wrappers and their metadata.
// Any thread may acquire and release; the lock guards only the stack and is
// never held while a wrapper is constructed, reset or deleted.
class CDataPool
{
public:
    CDataPool() = default;
    // Empties the process-wide holder when it holds this pool, then deletes
    // every pooled wrapper.
    ~CDataPool();

    CDataPool(const CDataPool&) = delete;
    CDataPool& operator=(const CDataPool&) = delete;

    // The most recently released wrapper reset to the ODBC C type code, or a
    // new one when the pool is empty. Owned by the caller.
    AutoPtr<CDataWrapper> Acquire(int16_t cType);

    // Takes the wrapper back and empties the caller's pointer; an empty
    // pointer is ignored.
    void Release(AutoPtr<CDataWrapper>& wrapper);

    // The process-wide pool; null until one is made.
    static CDataPool* GetInstance() noexcept { return s_instance.load(std::memory_order_acquire); }
    // Makes the process-wide pool when the holder is empty and returns the
    // one held. Start-up and the ODBC layer may both call it.
    static CDataPool* EnsureInstance();

private:
    CriticalSection m_lock;
    // Used as a stack; owns the wrappers it holds.
    AutoVector<CDataWrapper> m_wrappers;

    static std::atomic<CDataPool*> s_instance;
};

} // namespace Support
} // namespace Orvel
