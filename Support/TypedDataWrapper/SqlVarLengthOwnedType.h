#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace Support {

// Holds character, wide-character or binary data in a buffer of its own.
// The buffer starts at no more than 256 bytes whatever the declared length,
// grows by doubling below 64 KiB and to the exact size from 64 KiB up, and
// never shrinks, so a holder reused row after row reallocates only when a
// longer value arrives.
class SqlVarLengthOwnedType : public SqlData
{
public:
    // Largest buffer allocated at creation, in bytes.
    static constexpr uint64_t INITIAL_CAPACITY_LIMIT = 256;
    // From this length up the buffer grows to the exact length.
    static constexpr uint32_t EXACT_GROWTH_LENGTH = 65536;

    // Capacity: the metadata's length, at most 256 bytes; length 0.
    explicit SqlVarLengthOwnedType(SqlTypeMetadata* metadata);
    ~SqlVarLengthOwnedType() override;

    void* GetBuffer() override { return m_buffer; }

    // Makes room for at least length bytes and sets the length. A new buffer
    // does not keep the old bytes: the caller writes the value after this.
    // When the allocation fails the holder keeps its buffer, capacity and length.
    void SetLength(uint32_t length) override;

    // Throws InvalidOperationException "InvalidOperation" ("AttachBuffer").
    void AttachBuffer(void* buffer, uint32_t length) override;

    uint64_t GetCapacity() const noexcept { return m_capacity; }

private:
    uint64_t m_capacity;
    unsigned char* m_buffer;
};

} // namespace Support
} // namespace Orvel
