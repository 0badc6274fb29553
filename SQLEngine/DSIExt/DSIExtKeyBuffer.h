#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtKeySegment.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {

// Holds one key value of an index seek and publishes it as a key segment.
// Fixed-length types embed a copy of the value; variable-length values are
// copied into storage of the buffer's own or only pointed at.
class DSIExtKeyBuffer
{
public:
    virtual ~DSIExtKeyBuffer() = default;

    DSIExtKeyBuffer(const DSIExtKeyBuffer&) = delete;
    DSIExtKeyBuffer& operator=(const DSIExtKeyBuffer&) = delete;

    // The buffer for a key column of the type, holding NULL. Character,
    // binary and custom types get a copying buffer when copy is true, else
    // one that points at the caller's bytes; fixed-length types embed the
    // value whatever copy says. SupportException "SQLTypeNotSupported" for
    // any other type.
    static Support::AutoPtr<DSIExtKeyBuffer> MakeNewKeyBuffer(Support::SqlTypeMetadata* columnType,
                                                              bool copy);

    // A new buffer holding the same value in bytes of its own.
    virtual Support::AutoPtr<DSIExtKeyBuffer> Clone() const = 0;
    // Makes the segment the buffer's value (null data: NULL).
    virtual void SetData(const DSIExtKeySegment& segment) = 0;

    // The current value; data null and length 0 for NULL.
    DSIExtKeySegment GetSegment() const noexcept { return DSIExtKeySegment{m_data, m_length}; }
    // Whether the bytes published belong to the buffer.
    bool OwnsBytes() const noexcept { return m_ownsBytes; }

protected:
    explicit DSIExtKeyBuffer(bool ownsBytes) : m_ownsBytes(ownsBytes) {}

    void Publish(const void* data, uint32_t length) noexcept
    {
        m_data = data;
        m_length = (nullptr == data) ? 0 : length;
    }

    // Copies a fixed-length value of width bytes into the storage and
    // answers the storage; null for NULL. "InvalidArgument" for a value of
    // another length, which is never read.
    static const void* CopyFixedLengthValue(const DSIExtKeySegment& segment, void* storage, uint32_t width);

private:
    const void* m_data = nullptr;
    uint32_t m_length = 0;
    bool m_ownsBytes;
};

} // namespace SQLEngine
} // namespace Orvel
