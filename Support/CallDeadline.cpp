#include "Support/CallDeadline.h"

#include <algorithm>

#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace Support {

CallDeadline::Scope::Scope(uint64_t seconds, const std::atomic<bool>* cancelFlag) noexcept
{
    if ((0 == seconds) && (nullptr == cancelFlag))
    {
        return;
    }
    m_isActive = true;
    m_outerIsSet = s_isSet;
    m_outerDeadline = s_deadline;
    m_outerSeconds = s_seconds;
    m_outerCancelFlag = s_cancelFlag;
    if (nullptr != cancelFlag)
    {
        s_cancelFlag = cancelFlag;
    }
    if (0 == seconds)
    {
        return;
    }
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
        s_cancelFlag = m_outerCancelFlag;
    }
}

void CallDeadline::Check()
{
    if ((nullptr != s_cancelFlag) && s_cancelFlag->load(std::memory_order_relaxed))
    {
        throw ErrorException(DIAG_HY008, COMPONENT_ID_SUPPORT, orvel_wstring(u"OperationCanceled"));
    }
    if (s_isSet && (Clock::now() >= s_deadline))
    {
        throw ErrorException(DIAG_HYT00, COMPONENT_ID_SUPPORT, orvel_wstring(u"QueryTimeoutExpired"),
                             {NumberConverter::ConvertUInt64ToWString(s_seconds)});
    }
}

} // namespace Support
} // namespace Orvel
