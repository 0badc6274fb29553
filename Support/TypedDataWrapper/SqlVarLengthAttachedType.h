#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace Support {

// Holds character, wide-character or binary data in a buffer that belongs to
// someone else and is attached to the holder; the holder never copies or
// frees it. The owner keeps the buffer alive while it is attached.
class SqlVarLengthAttachedType : public SqlData
{
public:
    // No buffer and length 0 until one is attached.
    explicit SqlVarLengthAttachedType(SqlTypeMetadata* metadata) noexcept
        : SqlData(metadata, 0), m_buffer(nullptr)
    {}
    ~SqlVarLengthAttachedType() override;

    void* GetBuffer() override { return m_buffer; }

    // Throws InvalidOperationException "InvalidOperation" ("SetLength"): the
    // holder cannot make room in a buffer it does not own.
    void SetLength(uint32_t length) override;

    // Refers to the caller's bytes; they are not copied.
    void AttachBuffer(void* buffer, uint32_t length) override;

private:
    void* m_buffer;
};

} // namespace Support
} // namespace Orvel
