#include "Support/CallDeadline.h"

#include <algorithm>

#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace Support {

namespace {

thread_local bool t_isSet = false;
thread_local CallDeadline::Clock::time_point t_deadline;
thread_local uint64_t t_seconds = 0;

} // namespace

thread_local uint32_t CallDeadline::s_calls = 0;

CallDeadline::Scope::Scope(uint64_t seconds) noexcept
{
    if (0 == seconds)
    {
        return;
    }
    m_isActive = true;
    m_outerIsSet = t_isSet;
    m_outerDeadline = t_deadline;
    m_outerSeconds = t_seconds;
    // Capped at a century: the deadline must not overflow the clock.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(std::min<uint64_t>(seconds, 3155760000u));
    // Within an enclosing limit the earlier end holds.
    if (!t_isSet || (deadline < t_deadline))
    {
        t_deadline = deadline;
        t_seconds = seconds;
    }
    t_isSet = true;
}

CallDeadline::Scope::~Scope()
{
    if (m_isActive)
    {
        t_isSet = m_outerIsSet;
        t_deadline = m_outerDeadline;
        t_seconds = m_outerSeconds;
    }
}

bool CallDeadline::IsSet() noexcept
{
    return t_isSet;
}

CallDeadline::Clock::time_point CallDeadline::GetDeadline() noexcept
{
    return t_deadline;
}

uint64_t CallDeadline::GetSeconds() noexcept
{
    return t_seconds;
}

void CallDeadline::Check()
{
    if (t_isSet && (Clock::now() >= t_deadline))
    {
        throw ErrorException(DIAG_HYT00, COMPONENT_ID_SUPPORT, orvel_wstring(u"QueryTimeoutExpired"),
                             {NumberConverter::ConvertUInt64ToWString(t_seconds)});
    }
}

} // namespace Support
} // namespace Orvel
