#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/ETree/ETNode.h"
#include "Support/UnsafeSharedObject.h"

namespace Orvel {
namespace Support {
class SqlData;
}
namespace SQLEngine {

class ETDataRequest;

// The current value of one statement parameter, shared by every execution
// node of that parameter number, so a later parameter set's value reaches
// every place the parameter is used.
class ETParameterData : public Support::UnsafeSharedObject
{
public:
    // Copies the bytes; null bytes make a NULL value.
    ETParameterData(const void* inputBytes, uint32_t inputLength, bool isDefault,
                    Support::SqlData* outputTarget);

    // The value into the request, by the reader contract (character, wide
    // and binary types from the offset, at most the maximum size). A DEFAULT
    // parameter has no value: "InvalidOperation" ("RetrieveData").
    bool RetrieveData(ETDataRequest& request) const;
    // A new value (null bytes: NULL); clears DEFAULT. The same value again on
    // a parameter that is not DEFAULT changes nothing; any other change marks
    // the registered listeners invalidated.
    void SetInputData(const void* bytes, uint32_t length);
    // A null listener raises "InvalidArgument"; one already registered is not
    // added again.
    void AddCacheInvalidationListener(ETCacheInvalidationListener* listener) { m_listeners.Add(listener); }

    uint32_t GetInputLength() const noexcept { return m_inputLength; }
    const std::vector<uint8_t>& GetInputBytes() const noexcept { return m_inputBytes; }
    bool IsNull() const noexcept { return m_isNull; }
    bool IsDefault() const noexcept { return m_isDefault; }
    // A change marks the listeners invalidated.
    void SetDefault(bool isDefault);
    Support::SqlData* GetOutputTarget() const noexcept { return m_outputTarget; }
    void SetOutputTarget(Support::SqlData* outputTarget) noexcept { m_outputTarget = outputTarget; }

private:
    uint32_t m_inputLength;
    std::vector<uint8_t> m_inputBytes;
    bool m_isNull;
    Support::SqlData* m_outputTarget;
    bool m_isDefault;
    ETCacheInvalidationListenerList m_listeners;
};

} // namespace SQLEngine
} // namespace Orvel
