#pragma once

#include <atomic>
#include <cstdint>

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

    // Ends the current wait (and any later one) until cleared.
    void Cancel() noexcept { m_isCancelled.store(true); }
    void ClearCancel() noexcept { m_isCancelled.store(false); }
    bool IsCancelled() const noexcept { return m_isCancelled.load(); }

private:
    std::atomic<uint64_t> m_timeoutSeconds{0};
    std::atomic<bool> m_isCancelled{false};
};

} // namespace CassandraODBC
} // namespace Orvel
