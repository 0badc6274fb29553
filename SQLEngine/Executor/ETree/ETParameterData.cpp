#include "SQLEngine/Executor/ETree/ETParameterData.h"

namespace Orvel {
namespace SQLEngine {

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

} // namespace SQLEngine
} // namespace Orvel
