#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

// What bounds the waits of one statement's requests: the statement's query
// time-out and a cancel raised from another thread. The statement owns it;
// the query contexts of its executions point at it. Every member may be
// read and written from any thread.
class RequestControl
{
public:
    // Seconds per request; 0 for no limit.
    void SetTimeout(uint64_t seconds) noexcept { m_timeoutSeconds.store(seconds); }
    uint64_t GetTimeout() const noexcept { return m_timeoutSeconds.load(); }

    // Ends the current wait (and any later one) until cleared: raises the
    // flag, then wakes the future being waited on.
    void Cancel() noexcept;
    void ClearCancel() noexcept { m_isCancelled.store(false); }
    bool IsCancelled() const noexcept { return m_isCancelled.load(); }

    // A wait on a future that a cancel wakes, from construction to
    // destruction; the future must outlive it. A cancel raised before the
    // flag is read after construction is seen by that read; one raised
    // later wakes the wait.
    class Wait
    {
    public:
        Wait(const RequestControl& control, CassFuture* future);
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

    private:
        const RequestControl& m_control;
        CassFuture* m_outer = nullptr; // the wait this one is within, if any
    };

    // Names the control of the statement whose work runs on this thread for
    // the scope's life: requests made without a control of their own (the
    // schema and index reads of planning) obey its cancel. Scopes nest.
    class Current
    {
    public:
        explicit Current(const RequestControl* control) noexcept;
        ~Current();
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

    private:
        const RequestControl* m_outer;
    };
    // The control a Current scope names on this thread, else NULL.
    static const RequestControl* GetCurrent() noexcept;

private:
    std::atomic<uint64_t> m_timeoutSeconds{0};
    std::atomic<bool> m_isCancelled{false};
    // The future waited on now, if any: guarded by m_waitLock. A wait does
    // not change the control's settings, hence mutable.
    mutable std::mutex m_waitLock;
    mutable CassFuture* m_waited = nullptr;
};

} // namespace CassandraODBC
} // namespace Orvel
