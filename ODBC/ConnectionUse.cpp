#include "ODBC/ConnectionUse.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace Orvel {
namespace ODBC {

namespace {

// The uses this thread holds, each with its depth of entries.
thread_local std::vector<std::pair<const ConnectionUse*, uint32_t>> t_held;

std::vector<std::pair<const ConnectionUse*, uint32_t>>::iterator FindHeld(const ConnectionUse* use)
{
    return std::find_if(
        t_held.begin(), t_held.end(),
        [use](const std::pair<const ConnectionUse*, uint32_t>& held) { return held.first == use; });
}

} // namespace

ConnectionUse::Scope::Scope(ConnectionUse& use, Mode mode, bool isStatementCall)
    : m_use(use), m_isEntered(false), m_isStatementCall(isStatementCall), m_mode(mode)
{
    m_isEntered = m_use.Enter(mode, isStatementCall);
}

ConnectionUse::Scope::~Scope()
{
    const auto held = FindHeld(&m_use);
    if (1 < held->second)
    {
        --held->second;
        return;
    }
    t_held.erase(held);
    if (m_isEntered)
    {
        m_use.Leave(m_mode, m_isStatementCall);
    }
}

ConnectionUse::CountedCall::CountedCall(ConnectionUse& use) : m_use(use), m_isRefused(false)
{
    m_use.m_countedCallCount.fetch_add(1, std::memory_order_seq_cst);
    // The closing thread's own calls (closing its statements' cursors) pass.
    m_isRefused = m_use.m_isClosing.load(std::memory_order_seq_cst) && (t_held.end() == FindHeld(&m_use));
}

ConnectionUse::CountedCall::~CountedCall()
{
    m_use.m_countedCallCount.fetch_sub(1, std::memory_order_release);
}

bool ConnectionUse::BeginClose()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_isClosing.store(true, std::memory_order_seq_cst);
    if ((0 != m_countedCallCount.load(std::memory_order_seq_cst)) || (0 != m_statementCallCount))
    {
        m_isClosing.store(false, std::memory_order_seq_cst);
        return false;
    }
    return true;
}

void ConnectionUse::EndClose()
{
    m_isClosing.store(false, std::memory_order_seq_cst);
}

void ConnectionUse::AwaitCountedCalls()
{
    while (0 != m_countedCallCount.load(std::memory_order_acquire))
    {
        std::this_thread::yield();
    }
}

bool ConnectionUse::Enter(Mode mode, bool isStatementCall)
{
    const auto held = FindHeld(this);
    if (t_held.end() != held)
    {
        ++held->second;
        return false;
    }
    t_held.emplace_back(this, 1);
    std::unique_lock<std::mutex> lock(m_lock);
    const uint64_t ticket = m_nextTicket++;
    if (Mode::SHARED == mode)
    {
        m_changed.wait(lock, [&] { return (ticket == m_admitted) && !m_isExclusive; });
        ++m_sharedCount;
        if (isStatementCall)
        {
            ++m_statementCallCount;
        }
    }
    else
    {
        m_changed.wait(lock,
                       [&] { return (ticket == m_admitted) && !m_isExclusive && (0 == m_sharedCount); });
        m_isExclusive = true;
    }
    ++m_admitted;
    // The next ticket may be admitted beside this one.
    m_changed.notify_all();
    return true;
}

void ConnectionUse::Leave(Mode mode, bool isStatementCall)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (Mode::SHARED == mode)
    {
        --m_sharedCount;
        if (isStatementCall)
        {
            --m_statementCallCount;
        }
    }
    else
    {
        m_isExclusive = false;
    }
    m_changed.notify_all();
}

} // namespace ODBC
} // namespace Orvel
