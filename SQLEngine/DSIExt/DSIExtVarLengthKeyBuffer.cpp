#include "SQLEngine/DSIExt/DSIExtVarLengthKeyBuffer.h"

#include <cstring>

namespace Orvel {
namespace SQLEngine {

DSIExtVarLengthKeyBuffer::DSIExtVarLengthKeyBuffer(const void* data, uint32_t length) : DSIExtKeyBuffer(true)
{
    SetData(DSIExtKeySegment{data, length});
}

Support::AutoPtr<DSIExtKeyBuffer> DSIExtVarLengthKeyBuffer::Clone() const
{
    const DSIExtKeySegment value = GetSegment();
    return Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtVarLengthKeyBuffer(value.m_data, value.m_length));
}

void DSIExtVarLengthKeyBuffer::SetData(const DSIExtKeySegment& segment)
{
    if (nullptr == segment.m_data)
    {
        Publish(nullptr, 0);
        return;
    }
    if ((nullptr == m_storage) || (m_capacity < segment.m_length))
    {
        // Exactly the value's length; a zero-length allocation still gives
        // an empty value an address, unlike NULL.
        std::unique_ptr<uint8_t[]> storage(new uint8_t[segment.m_length]);
        if (0 != segment.m_length)
        {
            std::memcpy(storage.get(), segment.m_data, segment.m_length);
        }
        m_storage = std::move(storage);
        m_capacity = segment.m_length;
    }
    else if (0 != segment.m_length)
    {
        // The value may be this buffer's own.
        std::memmove(m_storage.get(), segment.m_data, segment.m_length);
    }
    Publish(m_storage.get(), segment.m_length);
}

} // namespace SQLEngine
} // namespace Orvel
