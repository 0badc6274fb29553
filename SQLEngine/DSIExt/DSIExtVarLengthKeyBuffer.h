#pragma once

#include <cstdint>
#include <memory>

#include "SQLEngine/DSIExt/DSIExtKeyBuffer.h"

namespace Orvel {
namespace SQLEngine {

// Copies a variable-length key value (character, binary or custom data) into
// storage of its own, which grows only: a seek repeated with values that fit
// allocates nothing.
class DSIExtVarLengthKeyBuffer : public DSIExtKeyBuffer
{
public:
    // Holds NULL, without storage.
    DSIExtVarLengthKeyBuffer() : DSIExtKeyBuffer(true) {}
    // Holds a copy of exactly length bytes; NULL without storage for null
    // data.
    DSIExtVarLengthKeyBuffer(const void* data, uint32_t length);

    Support::AutoPtr<DSIExtKeyBuffer> Clone() const override;
    // A non-null segment of length 0 is an empty value, not NULL.
    void SetData(const DSIExtKeySegment& segment) override;

    uint32_t GetCapacity() const noexcept { return m_capacity; }

private:
    std::unique_ptr<uint8_t[]> m_storage;
    uint32_t m_capacity = 0;
};

} // namespace SQLEngine
} // namespace Orvel
