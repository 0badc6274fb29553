#pragma once

#include <atomic>

#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {

// The process-wide instance of one type service: the object that start-up
// set, or else a built-in default made on first use and never destroyed
// (callers may still run during process exit).
template <typename T> class ServiceInstance
{
public:
    static T* Get()
    {
        T* instance = s_instance.load(std::memory_order_acquire);
        if (nullptr != instance)
        {
            return instance;
        }
        static T* const s_default = new T();
        return s_default;
    }

    // Replaces (and deletes) the instance set before; null returns to the
    // default. Called only by start-up and shutdown.
    static void Set(AutoPtr<T> instance)
    {
        delete s_instance.exchange(instance.Detach(), std::memory_order_acq_rel);
    }

private:
    static inline std::atomic<T*> s_instance{nullptr};
};

} // namespace Support
} // namespace Orvel
