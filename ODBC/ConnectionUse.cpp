/*
 * Decides who may work on a connection at one moment and whether it may be closed. A scope takes a
 * ticket and waits under m_lock until its turn comes and no conflicting holder is left; a
 * per-thread list lets the holding thread enter again without waiting. Counted calls run beside
 * this without the lock, through an atomic count and the closing mark. A close goes through
 * BeginClose, then CommitClose, then EndClose, which is needed to lift the mark a successful
 * BeginClose set.
 */
#include "ODBC/ConnectionUse.h"

#include "ODBC/StatementCalls.h"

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

// A nested scope leaves m_isEntered false whatever its mode, so the mode of the thread's first
// scope stays in force.
ConnectionUse::Scope::Scope(ConnectionUse& use, Mode mode, bool isStatementCall)
    : m_use(use), m_isEntered(false), m_isStatementCall(isStatementCall), m_mode(mode)
{
    m_isEntered = m_use.Enter(mode, isStatementCall);
}

ConnectionUse::Scope::~Scope()
{
    // Scopes must end on the thread that made them, because the list searched here is
    // thread-local.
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

ConnectionUse::CountedCall::CountedCall(ConnectionUse& use, StatementCalls* statementCalls)
    : m_use(use), m_statementCalls(statementCalls), m_isDecided(false), m_isRefused(false)
{
    // Only counted here: the lookup that finds the statement counts the call
    // under a lock the disconnect's removal takes, so nothing here waits.
    m_use.m_countedCallCount.fetch_add(1, std::memory_order_seq_cst);
    if (nullptr != m_statementCalls)
    {
        m_statementCalls->Enter();
    }
}

ConnectionUse::CountedCall::~CountedCall()
{
    // The statement may go once its count is left; the connection's count,
    // left last, keeps a disconnect from freeing either before.
    LeaveStatement();
    m_use.m_countedCallCount.fetch_sub(1, std::memory_order_release);
}

void ConnectionUse::CountedCall::LeaveStatement()
{
    if (nullptr != m_statementCalls)
    {
        m_statementCalls->Leave();
        // Clearing the pointer keeps the destructor from leaving the same count twice after an
        // early call.
        m_statementCalls = nullptr;
    }
}

bool ConnectionUse::CountedCall::IsRefused()
{
    if (m_isDecided)
    {
        return m_isRefused;
    }
    m_isDecided = true;
    if ((nullptr != m_statementCalls) && m_statementCalls->IsFreed())
    {
        m_isRefused = true;
        return true;
    }
    Closing closing = m_use.m_closing.load(std::memory_order_seq_cst);
    if (Closing::NO == closing)
    {
        return false;
    }
    // The closing thread's own calls (closing its statements' cursors) pass.
    if ((std::this_thread::get_id() == m_use.m_closingThread.load(std::memory_order_relaxed)) ||
        (t_held.end() != FindHeld(&m_use)))
    {
        return false;
    }
    if (Closing::DECIDING == closing)
    {
        std::unique_lock<std::mutex> lock(m_use.m_lock);
        m_use.m_changed.wait(lock, [this] {
            return Closing::DECIDING != m_use.m_closing.load(std::memory_order_relaxed);
        });
        closing = m_use.m_closing.load(std::memory_order_relaxed);
    }
    m_isRefused = (Closing::YES == closing);
    return m_isRefused;
}

bool ConnectionUse::BeginClose()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Stored before the mark, so a call that sees DECIDING also sees whose close it is.
    m_closingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_closing.store(Closing::DECIDING, std::memory_order_seq_cst);
    if ((0 != m_countedCallCount.load(std::memory_order_seq_cst)) || (0 != m_statementCallCount))
    {
        // Nothing waits for this decision: a call that saw the mark waits
        // for the lock held here.
        m_closing.store(Closing::NO, std::memory_order_seq_cst);
        return false;
    }
    return true;
}

bool ConnectionUse::CommitClose()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if ((0 != m_countedCallCount.load(std::memory_order_seq_cst)) || (0 != m_statementCallCount))
    {
        // The mark stays at DECIDING here, so calls waiting for the decision sleep on until
        // EndClose.
        return false;
    }
    // No wake-up is needed: the count was zero, and a call counted since then must take m_lock
    // before it tests the mark in its wait, so it finds YES.
    m_closing.store(Closing::YES, std::memory_order_seq_cst);
    return true;
}

void ConnectionUse::EndClose()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_closing.store(Closing::NO, std::memory_order_seq_cst);
    m_closingThread.store(std::thread::id(), std::memory_order_relaxed);
    m_changed.notify_all();
}

void ConnectionUse::AwaitCountedCalls()
{
    // Pairs with the release in the destructor: what the counted calls wrote is visible before the
    // caller goes on.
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
        // Example: ticket 0 shares, 1 wants it alone, 2 shares. Ticket 2 waits although only a
        // sharer is inside, since m_admitted stays at 1 until ticket 1 gets in.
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
    // Wakes all waiters, as they share one condition variable with different predicates and
    // notify_one could pick one that cannot go on.
    m_changed.notify_all();
}

} // namespace ODBC
} // namespace Orvel
