#include "Support/TypedDataWrapper/SqlVarLengthOwnedType.h"

#include <string>
#include <vector>

#include "Support/InvalidOperationException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace Support {

namespace {

const char* const SOURCE_UNIT = "TypedDataWrapper/SqlVarLengthOwnedType";

} // namespace

SqlVarLengthOwnedType::SqlVarLengthOwnedType(SqlTypeMetadata* metadata)
    : SqlData(metadata, 0), m_capacity(0), m_buffer(nullptr)
{
    // Compared unsigned: a negative length counts as huge and gets the limit.
    const uint64_t declared = static_cast<uint64_t>(metadata->m_lengthOrIntervalPrecision);
    m_capacity = (declared <= INITIAL_CAPACITY_LIMIT) ? declared : INITIAL_CAPACITY_LIMIT;
    m_buffer = new unsigned char[m_capacity];
}

SqlVarLengthOwnedType::~SqlVarLengthOwnedType()
{
    delete[] m_buffer;
}

void SqlVarLengthOwnedType::SetLength(uint32_t length)
{
    if ((nullptr != m_buffer) && (m_capacity >= length))
    {
        m_length = length;
        return;
    }

    uint64_t capacity = length;
    if (length < EXACT_GROWTH_LENGTH)
    {
        capacity = (0 == m_capacity) ? 1 : m_capacity;
        while (capacity < length)
        {
            capacity *= 2;
        }
    }
    // Allocate before letting go of the old buffer, so that a failure leaves
    // the holder as it was.
    unsigned char* buffer = new unsigned char[capacity];
    delete[] m_buffer;
    m_buffer = buffer;
    m_capacity = capacity;
    m_length = length;
}

void SqlVarLengthOwnedType::AttachBuffer(void*, uint32_t)
{
    RaiseInvalidOperation("AttachBuffer", SOURCE_UNIT, __LINE__);
}

} // namespace Support
} // namespace Orvel
