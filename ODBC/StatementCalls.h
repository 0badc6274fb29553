#pragma once

#include <atomic>
#include <cstdint>

namespace Orvel {
namespace ODBC {

// The calls of application threads on one statement, each counted from the
// lookup that finds the statement to its end, and the statement's free.
// unixODBC frees its own record of a statement once the driver's free
// succeeds, under any call still running on it: a free while another call
// runs is refused. A call that starts while a free decides waits for the
// decision, which it turns into a refusal of the free; a call that starts
// once the free goes on is refused, and the free waits for it to leave
// before the statement goes.
class StatementCalls
{
public:
    StatementCalls() = default;
    StatementCalls(const StatementCalls&) = delete;
    StatementCalls& operator=(const StatementCalls&) = delete;

    // In the lookup's own step, under the lock the removal of the handle's
    // value takes.
    void Enter() { m_count.fetch_add(1, std::memory_order_seq_cst); }
    // The call's last touch of the statement.
    void Leave() { m_count.fetch_sub(1, std::memory_order_release); }
    // Asked once by a counted call before it touches the statement: whether
    // its statement is being freed.
    bool IsFreed();

    // By the free, counted itself: marks the statement as being freed
    // unless another call runs (false, nothing marked).
    bool BeginFree();
    // The free goes on (true) unless a call started since BeginFree; false
    // gives the free up, as EndFree does.
    bool CommitFree();
    void EndFree();
    // Once the handle's value left the table and the free's own call left
    // the count: waits until no call is counted (refused ones, which end at
    // once).
    void AwaitCalls();

private:
    enum class Freeing : uint8_t
    {
        NO,
        DECIDING,
        YES
    };

    std::atomic<uint32_t> m_count{0};
    // Written after the count is read, read by every counted call after it
    // counted itself (both sequentially consistent: one sees the other).
    std::atomic<Freeing> m_freeing{Freeing::NO};
};

} // namespace ODBC
} // namespace Orvel
