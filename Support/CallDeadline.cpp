/*
 * Turns a limit in seconds into an end point on the steady clock, and throws from Check once that
 * point is reached or the cancel flag is raised; the flag is tested first, so a cancel wins over
 * an expired limit.
 */
#include "Support/CallDeadline.h"

#include <algorithm>

#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace Support {

void CallDeadline::State::SetLimit(uint64_t seconds) noexcept
{
    // Capped at a century: the deadline must not overflow the clock.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(std::min<uint64_t>(seconds, 3155760000u));
    // Both fields change together, so the reported seconds match the deadline in force: with 10
    // seconds left, a new limit of 30 changes neither.
    if (!m_isSet || (deadline < m_deadline))
    {
        m_deadline = deadline;
        m_seconds = seconds;
    }
    m_isSet = true;
}

void CallDeadline::ThrowCanceled()
{
    throw ErrorException(DIAG_HY008, COMPONENT_ID_SUPPORT, orvel_wstring(u"OperationCanceled"));
}

void CallDeadline::Check()
{
    const State* state = s_state;
    if (nullptr == state)
    {
        return;
    }
    if ((nullptr != state->m_cancelFlag) && state->m_cancelFlag->load(std::memory_order_relaxed))
    {
        ThrowCanceled();
    }
    if (state->m_isSet && (Clock::now() >= state->m_deadline))
    {
        throw ErrorException(DIAG_HYT00, COMPONENT_ID_SUPPORT, orvel_wstring(u"QueryTimeoutExpired"),
                             {NumberConverter::ConvertUInt64ToWString(state->m_seconds)});
    }
}

} // namespace Support
} // namespace Orvel
