/*
 * Clone returns a DSIExtVarLengthKeyBuffer instead of another attached buffer, so the clone does
 * not depend on the caller's bytes staying alive.
 */
#include "SQLEngine/DSIExt/DSIExtAttachedKeyBuffer.h"

#include "SQLEngine/DSIExt/DSIExtVarLengthKeyBuffer.h"

namespace Orvel {
namespace SQLEngine {

Support::AutoPtr<DSIExtKeyBuffer> DSIExtAttachedKeyBuffer::Clone() const
{
    const DSIExtKeySegment value = GetSegment();
    return Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtVarLengthKeyBuffer(value.m_data, value.m_length));
}

} // namespace SQLEngine
} // namespace Orvel
