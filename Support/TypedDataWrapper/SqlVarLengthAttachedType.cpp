/*
 * Lets a value holder refer to caller-owned bytes by pointer and length, refusing any resize.
 */
#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"

#include <string>
#include <vector>

#include "Support/InvalidOperationException.h"

namespace Orvel {
namespace Support {

namespace {

const char* const SOURCE_UNIT = "TypedDataWrapper/SqlVarLengthAttachedType";

} // namespace

SqlVarLengthAttachedType::~SqlVarLengthAttachedType() = default;

void SqlVarLengthAttachedType::SetLength(uint32_t)
{
    RaiseInvalidOperation("SetLength", SOURCE_UNIT, __LINE__);
}

void SqlVarLengthAttachedType::AttachBuffer(void* buffer, uint32_t length)
{
    // The previous pointer is overwritten without a delete, since its owner still frees it.
    m_buffer = buffer;
    m_length = length;
}

} // namespace Support
} // namespace Orvel
