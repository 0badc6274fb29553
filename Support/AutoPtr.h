#pragma once

#include <type_traits>
#include <utility>

namespace Orvel {
namespace Support {

// Deletes a single object; a polymorphic T goes through its virtual destructor.
template <typename T> struct AutoPtr_DefaultDeallocator
{
    static void Deallocate(T* object) { delete object; }
};

// Single owner of one object. Ownership moves only by transfer (move) or Detach.
template <typename T, typename Deallocator = AutoPtr_DefaultDeallocator<T>> class AutoPtr
{
public:
    AutoPtr() noexcept = default;
    explicit AutoPtr(T* object) noexcept : m_ptr(object) {}

    AutoPtr(AutoPtr&& other) noexcept : m_ptr(other.Detach()) {}

    // Transfer from an owner of a derived type.
    template <typename U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    AutoPtr(AutoPtr<U>&& other) noexcept : m_ptr(other.Detach())
    {}

    AutoPtr(const AutoPtr&) = delete;
    AutoPtr& operator=(const AutoPtr&) = delete;

    ~AutoPtr() { Reset(nullptr); }

    // Takes the source's object and empties the source; the object held before
    // is deleted unless it is the one taken (self-transfer keeps it alive).
    AutoPtr& operator=(AutoPtr&& other) noexcept
    {
        Reset(other.Detach());
        return *this;
    }

    template <typename U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    AutoPtr& operator=(AutoPtr<U>&& other) noexcept
    {
        Reset(other.Detach());
        return *this;
    }

    T* Get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    bool IsNull() const noexcept { return nullptr == m_ptr; }

    // Gives up ownership: the caller now owns the returned object.
    T* Detach() noexcept
    {
        T* object = m_ptr;
        m_ptr = nullptr;
        return object;
    }

    // Holds object and deletes the previous one; resetting to the pointer
    // already held changes nothing.
    void Reset(T* object = nullptr) noexcept
    {
        if (object != m_ptr)
        {
            T* previous = m_ptr;
            m_ptr = object;
            if (nullptr != previous)
            {
                Deallocator::Deallocate(previous);
            }
        }
    }

private:
    T* m_ptr = nullptr;
};

} // namespace Support
} // namespace Orvel
