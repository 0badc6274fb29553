#pragma once

#include <cstdint>
#include <vector>

#include "Support/UnsafeSharedObject.h"

namespace Orvel {
namespace Support {
class SqlData;
}
namespace SQLEngine {

// The current value of one statement parameter, shared by every execution
// node of that parameter number.
//
// Interim form: the value is held as built; reading it into a data request
// and replacing it come with the execution tree.
class ETParameterData : public Support::UnsafeSharedObject
{
public:
    // Copies the bytes; null bytes make a NULL value.
    ETParameterData(const void* inputBytes, uint32_t inputLength, bool isDefault,
                    Support::SqlData* outputTarget);

    uint32_t GetInputLength() const noexcept { return m_inputLength; }
    const std::vector<uint8_t>& GetInputBytes() const noexcept { return m_inputBytes; }
    bool IsNull() const noexcept { return m_isNull; }
    bool IsDefault() const noexcept { return m_isDefault; }
    Support::SqlData* GetOutputTarget() const noexcept { return m_outputTarget; }

private:
    uint32_t m_inputLength;
    std::vector<uint8_t> m_inputBytes;
    bool m_isNull;
    Support::SqlData* m_outputTarget;
    bool m_isDefault;
};

} // namespace SQLEngine
} // namespace Orvel
