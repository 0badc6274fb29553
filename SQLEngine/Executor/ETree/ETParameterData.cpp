/*
 * Keeps its own copy of one parameter's bytes beside a NULL flag and a DEFAULT flag, and writes
 * the value into a data request when asked. DEFAULT wins over the stored bytes: reading raises
 * until the flag is cleared. SetInputData and SetDefault notify the registered listeners only when
 * the state really changes.
 */
#include "SQLEngine/Executor/ETree/ETParameterData.h"

#include <cstring>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/ETParameterData.cpp";
} // namespace

ETParameterData::ETParameterData(const void* inputBytes, uint32_t inputLength, bool isDefault,
                                 Support::SqlData* outputTarget)
    : m_inputLength((nullptr == inputBytes) ? 0 : inputLength), m_isNull(nullptr == inputBytes),
      m_outputTarget(outputTarget), m_isDefault(isDefault)
{
    if (nullptr != inputBytes)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(inputBytes);
        m_inputBytes.assign(bytes, bytes + inputLength);
    }
}

bool ETParameterData::RetrieveData(ETDataRequest& request) const
{
    if (m_isDefault)
    {
        ETNode::RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    Support::SqlData* data = request.GetData();
    // Set on both paths, so a flag left from an earlier NULL is cleared when a value follows.
    data->SetNull(m_isNull);
    if (m_isNull)
    {
        return false;
    }
    // An empty value still needs an address: no address means NULL.
    static const uint8_t s_empty = 0;
    return request.WriteValue(m_inputBytes.empty() ? &s_empty : m_inputBytes.data(), m_inputLength);
}

void ETParameterData::SetInputData(const void* bytes, uint32_t length)
{
    const bool isNull = (nullptr == bytes);
    // Two NULLs match whatever length was passed. Length 0 skips memcmp, since an empty vector's
    // data() may be null.
    if (!m_isDefault && (isNull == m_isNull) &&
        (isNull || ((length == m_inputLength) &&
                    (0 == length || 0 == std::memcmp(bytes, m_inputBytes.data(), length)))))
    {
        return;
    }
    // The length follows the bytes, so a value of another length is read
    // whole.
    if (isNull)
    {
        m_inputBytes.clear();
        m_inputLength = 0;
    }
    else
    {
        const uint8_t* first = static_cast<const uint8_t*>(bytes);
        m_inputBytes.assign(first, first + length);
        m_inputLength = length;
    }
    m_isNull = isNull;
    m_isDefault = false;
    // Comes after every field is set, so whoever reacts sees the new value.
    m_listeners.InvalidateAll();
}

// The stored bytes and NULL flag stay, so clearing DEFAULT brings the former value back.
void ETParameterData::SetDefault(bool isDefault)
{
    if (isDefault != m_isDefault)
    {
        m_isDefault = isDefault;
        m_listeners.InvalidateAll();
    }
}

} // namespace SQLEngine
} // namespace Orvel
