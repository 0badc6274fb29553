/*
 * Wraps std::vector<T*> and adds the deletion that the plain vector lacks. Destruction, move
 * assignment, DeleteClear and a shrinking Resize go through DeleteElements; the other operations
 * forward to the wrapped vector and delete nothing. A pointer stored here is deleted by the
 * container unless it is erased, popped or overwritten first.
 */
#pragma once

#include <cstddef>
#include <vector>

namespace Orvel {
namespace Support {

// A vector of T* that owns every non-null element. Null elements are allowed.
// Erasing or popping an element gives it up without deleting it.
template <typename T> class AutoVector
{
public:
    using value_type = T*;
    using size_type = std::size_t;
    using iterator = typename std::vector<T*>::iterator;
    using const_iterator = typename std::vector<T*>::const_iterator;

    AutoVector() = default;
    // Makes count null slots and no T objects; the caller fills them through operator[] or at.
    explicit AutoVector(size_type count) : m_elements(count, nullptr) {}

    AutoVector(AutoVector&& other) noexcept : m_elements(std::move(other.m_elements))
    {
        // Leaves the source with no pointers, so its destructor cannot delete what this vector now
        // owns.
        other.m_elements.clear();
    }

    AutoVector& operator=(AutoVector&& other) noexcept
    {
        // Without this test a self-move would delete the vector's own elements.
        if (this != &other)
        {
            DeleteClear();
            // This vector is empty by now, so the swap hands other an empty vector and not the old
            // pointers.
            m_elements.swap(other.m_elements);
        }
        return *this;
    }

    // A copy would hold the same pointers, and both destructors would delete them.
    AutoVector(const AutoVector&) = delete;
    AutoVector& operator=(const AutoVector&) = delete;

    ~AutoVector() { DeleteElements(0); }

    // Deletes every non-null element, first to last; the capacity stays.
    void DeleteClear()
    {
        DeleteElements(0);
        m_elements.clear();
    }

    // Deletes the elements at count and beyond, first to last, then resizes;
    // new positions hold null.
    void Resize(size_type count)
    {
        if (count < m_elements.size())
        {
            // Must come before the resize, which drops pointers without deleting them: from 5
            // elements to 2, indexes 2, 3 and 4 are deleted here.
            DeleteElements(count);
        }
        m_elements.resize(count, nullptr);
    }

    void push_back(T* element) { m_elements.push_back(element); }
    void pop_back() { m_elements.pop_back(); }
    iterator insert(const_iterator position, T* element) { return m_elements.insert(position, element); }
    iterator erase(const_iterator position) { return m_elements.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return m_elements.erase(first, last); }
    void reserve(size_type capacity) { m_elements.reserve(capacity); }
    void swap(AutoVector& other) noexcept { m_elements.swap(other.m_elements); }

    // Assigning through the reference does not delete the pointer that was in the slot.
    T*& operator[](size_type index) { return m_elements[index]; }
    T* operator[](size_type index) const { return m_elements[index]; }
    T*& at(size_type index) { return m_elements.at(index); }
    T* at(size_type index) const { return m_elements.at(index); }
    T*& front() { return m_elements.front(); }
    T* front() const { return m_elements.front(); }
    T*& back() { return m_elements.back(); }
    T* back() const { return m_elements.back(); }

    size_type size() const noexcept { return m_elements.size(); }
    size_type capacity() const noexcept { return m_elements.capacity(); }
    bool empty() const noexcept { return m_elements.empty(); }

    iterator begin() noexcept { return m_elements.begin(); }
    iterator end() noexcept { return m_elements.end(); }
    const_iterator begin() const noexcept { return m_elements.begin(); }
    const_iterator end() const noexcept { return m_elements.end(); }

private:
    void DeleteElements(size_type first)
    {
        for (size_type i = first; i < m_elements.size(); ++i)
        {
            T* element = m_elements[i];
            // The slot is cleared before the delete, so a destructor that looks back into this
            // vector finds null and not a dying object.
            m_elements[i] = nullptr;
            delete element;
        }
    }

    std::vector<T*> m_elements;
};

} // namespace Support
} // namespace Orvel
