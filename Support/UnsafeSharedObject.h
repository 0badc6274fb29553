#pragma once

#include <cstdint>
#include <utility>

namespace Orvel {
namespace Support {

// Reference-counted base without a lock: objects of derived classes are used
// by one thread at a time.
class UnsafeSharedObject
{
public:
    UnsafeSharedObject() = default;
    virtual ~UnsafeSharedObject() = default;

    UnsafeSharedObject(const UnsafeSharedObject&) = delete;
    UnsafeSharedObject& operator=(const UnsafeSharedObject&) = delete;

    void Retain() { ++m_refCount; }

    // Deletes the object when this was the last reference; the count never
    // goes below zero.
    void Release()
    {
        if (m_refCount > 0 && 0 == --m_refCount)
        {
            delete this;
        }
    }

    int64_t GetRefCount() const { return m_refCount; }

private:
    int64_t m_refCount = 0;
};

// Adds an unlocked reference count after T's members.
template <typename T> class UnsafeSharedObjectT : public T
{
public:
    template <typename... Args> explicit UnsafeSharedObjectT(Args&&... args) : T(std::forward<Args>(args)...)
    {}

    virtual ~UnsafeSharedObjectT() = default;

    UnsafeSharedObjectT(const UnsafeSharedObjectT&) = delete;
    UnsafeSharedObjectT& operator=(const UnsafeSharedObjectT&) = delete;

    void Retain() { ++m_refCount; }

    void Release()
    {
        if (m_refCount > 0 && 0 == --m_refCount)
        {
            delete this;
        }
    }

    int64_t GetRefCount() const { return m_refCount; }

private:
    int64_t m_refCount = 0;
};

} // namespace Support
} // namespace Orvel
