#pragma once

#include <type_traits>

namespace Orvel {
namespace Support {

// Shared owner of an object that carries its own reference count
// (SharedObject, UnsafeSharedObject or UnsafeSharedObjectT). While not null it
// holds one reference.
template <typename T> class SharedPtr
{
public:
    SharedPtr() noexcept = default;

    explicit SharedPtr(T* object) : m_ptr(object)
    {
        if (nullptr != m_ptr)
        {
            m_ptr->Retain();
        }
    }

    SharedPtr(const SharedPtr& other) : SharedPtr(other.m_ptr) {}

    template <typename U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    SharedPtr(const SharedPtr<U>& other) : SharedPtr(other.Get())
    {}

    ~SharedPtr()
    {
        if (nullptr != m_ptr)
        {
            m_ptr->Release();
        }
    }

    // Retains the new object before releasing the old one, so assigning an
    // object to itself never deletes it.
    SharedPtr& operator=(const SharedPtr& other)
    {
        Assign(other.m_ptr);
        return *this;
    }

    SharedPtr& operator=(T* object)
    {
        Assign(object);
        return *this;
    }

    T* Get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    bool IsNull() const noexcept { return nullptr == m_ptr; }

private:
    void Assign(T* object)
    {
        if (nullptr != object)
        {
            object->Retain();
        }
        T* previous = m_ptr;
        m_ptr = object;
        if (nullptr != previous)
        {
            previous->Release();
        }
    }

    T* m_ptr = nullptr;
};

} // namespace Support
} // namespace Orvel
