/*
 * A listener for tests that appends each posted warning to a public vector in posting order, for a
 * test to inspect afterwards.
 */
#pragma once

#include <vector>

#include "Support/IWarningListener.h"

namespace Orvel {
namespace ODBC {
namespace Test {

// Keeps the warnings posted to it.
class RecordingWarningListener : public Support::IWarningListener
{
public:
    struct Warning
    {
        Support::DiagState m_diagState;
        int32_t m_componentId;
        Support::orvel_wstring m_messageKey;
    };

    // The two unnamed trailing numbers are dropped, so tests cannot check them here.
    void PostWarning(Support::DiagState diagState, int32_t componentId,
                     const Support::orvel_wstring& messageKey, int64_t, int32_t) override
    {
        m_warnings.push_back(Warning{diagState, componentId, messageKey});
    }

    std::vector<Warning> m_warnings;
};

} // namespace Test
} // namespace ODBC
} // namespace Orvel
