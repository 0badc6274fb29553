#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {

// An owned byte buffer with its length in bytes. Not synchronised.
class AutoByteArray
{
public:
    AutoByteArray() noexcept = default;
    explicit AutoByteArray(uint64_t length) : m_length(length), m_data(new uint8_t[length]) {}

    AutoByteArray(AutoByteArray&& other) noexcept : m_length(other.m_length), m_data(other.m_data)
    {
        other.m_length = 0;
        other.m_data = nullptr;
    }

    // Takes the source's buffer and length and leaves the source empty.
    AutoByteArray& operator=(AutoByteArray&& other) noexcept
    {
        uint8_t* taken = other.m_data;
        const uint64_t length = other.m_length;
        other.m_data = nullptr;
        other.m_length = 0;
        if (taken != m_data)
        {
            delete[] m_data;
        }
        m_data = taken;
        m_length = length;
        return *this;
    }

    AutoByteArray(const AutoByteArray&) = delete;
    AutoByteArray& operator=(const AutoByteArray&) = delete;

    ~AutoByteArray() { delete[] m_data; }

    // Keeps the buffer (and its contents) when the length is unchanged;
    // otherwise allocates a new buffer whose contents are undefined.
    void Resize(uint64_t length)
    {
        if (length == m_length && nullptr != m_data)
        {
            return;
        }
        uint8_t* data = new uint8_t[length];
        delete[] m_data;
        m_data = data;
        m_length = length;
    }

    uint8_t* Get() noexcept { return m_data; }
    const uint8_t* Get() const noexcept { return m_data; }
    uint64_t GetLength() const noexcept { return m_length; }

private:
    uint64_t m_length = 0;
    uint8_t* m_data = nullptr;
};

} // namespace Support
} // namespace Orvel
