#pragma once

#include <cstdint>

#include "Support/CriticalSection.h"

namespace Orvel {
namespace Support {

// Base of objects shared between threads through SharedPtr. The count is
// guarded by the object's own lock; the Release that brings it to 0 deletes
// the object. An object never retained is owned by its creator.
class SharedObject
{
public:
    SharedObject();
    virtual ~SharedObject();

    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    void Retain();

    // Deletes the object when this was the last reference. A Release without
    // a matching Retain is ignored: the count never goes below zero.
    void Release();

    int64_t GetRefCount();

private:
    CriticalSection m_lock;
    int64_t m_refCount;
};

} // namespace Support
} // namespace Orvel
