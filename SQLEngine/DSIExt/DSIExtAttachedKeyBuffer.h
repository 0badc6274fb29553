#pragma once

#include "SQLEngine/DSIExt/DSIExtKeyBuffer.h"

namespace Orvel {
namespace SQLEngine {

// Points at the caller's bytes of a variable-length key value: nothing is
// copied, and the value stays valid only while the caller's bytes do.
class DSIExtAttachedKeyBuffer : public DSIExtKeyBuffer
{
public:
    DSIExtAttachedKeyBuffer() : DSIExtKeyBuffer(false) {}

    // A copying buffer holding the bytes pointed at.
    Support::AutoPtr<DSIExtKeyBuffer> Clone() const override;
    void SetData(const DSIExtKeySegment& segment) override { Publish(segment.m_data, segment.m_length); }
};

} // namespace SQLEngine
} // namespace Orvel
