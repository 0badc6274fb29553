#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtKeyBuffer.h"

namespace Orvel {
namespace SQLEngine {

// Copies the value of a fixed-length key column (its value record, T) into
// the buffer. Only the width of T matters; the instances the factory gives
// out are made in the unit of this class.
template <typename T> class DSIExtFixedLengthKeyBuffer : public DSIExtKeyBuffer
{
public:
    DSIExtFixedLengthKeyBuffer() : DSIExtKeyBuffer(true) {}

    Support::AutoPtr<DSIExtKeyBuffer> Clone() const override;
    // A value of another width than T's is "InvalidArgument": the segment is
    // never read past its length.
    void SetData(const DSIExtKeySegment& segment) override;

private:
    // The bytes of a T (the record is copied as bytes, never constructed).
    alignas(T) uint8_t m_value[sizeof(T)];
};

} // namespace SQLEngine
} // namespace Orvel
