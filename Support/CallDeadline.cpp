#include "Support/CallDeadline.h"

#include <algorithm>

#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace Support {

CallDeadline::Scope::Scope(uint64_t seconds) noexcept
{
    if (0 == seconds)
    {
        return;
    }
    m_isActive = true;
    m_outerIsSet = s_isSet;
    m_outerDeadline = s_deadline;
    m_outerSeconds = s_seconds;
    // Capped at a century: the deadline must not overflow the clock.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(std::min<uint64_t>(seconds, 3155760000u));
    // Within an enclosing limit the earlier end holds.
    if (!s_isSet || (deadline < s_deadline))
    {
        s_deadline = deadline;
        s_seconds = seconds;
    }
    s_isSet = true;
}

CallDeadline::Scope::~Scope()
{
    if (m_isActive)
    {
        s_isSet = m_outerIsSet;
        s_deadline = m_outerDeadline;
        s_seconds = m_outerSeconds;
    }
}

void CallDeadline::Check()
{
    if (s_isSet && (Clock::now() >= s_deadline))
    {
        throw ErrorException(DIAG_HYT00, COMPONENT_ID_SUPPORT, orvel_wstring(u"QueryTimeoutExpired"),
                             {NumberConverter::ConvertUInt64ToWString(s_seconds)});
    }
}

} // namespace Support
} // namespace Orvel
