#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Orvel {
namespace ODBC {

class StatementCalls;

// Who uses a connection. Statement calls share it and run side by side; the
// calls that connect, change or end it have it alone. Calls are admitted in
// arrival order (a ticket each): a call waits only for those that came before
// it and conflict with it, so an exclusive call that waits holds back the
// shared calls that came after it and is not starved. A thread that holds
// it in either way enters again at once (a disconnect closes its
// statements' cursors through their own calls).
class ConnectionUse
{
public:
    enum class Mode
    {
        SHARED,
        EXCLUSIVE
    };

    ConnectionUse() = default;
    ConnectionUse(const ConnectionUse&) = delete;
    ConnectionUse& operator=(const ConnectionUse&) = delete;

    // Holds the use for the life of the scope. isStatementCall: a statement
    // call an application thread makes itself (not an asynchronous task).
    class Scope
    {
    public:
        Scope(ConnectionUse& use, Mode mode, bool isStatementCall = false);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ConnectionUse& m_use;
        bool m_isEntered;
        bool m_isStatementCall;
        Mode m_mode;
    };

    // A statement call of an application thread, counted from its start to
    // its end whether it takes a part in the use or not (a fetch, SQLGetData,
    // a description): the Driver Manager must not free its statement under
    // it. A call that starts while a disconnect decides whether it may go on
    // waits for the decision (IsRefused, asked outside every lock), which it
    // turns into a refusal of the disconnect: it then runs as if no
    // disconnect had been tried. A call that starts once the disconnect goes
    // on is refused: it takes no part in the use and touches no more than
    // its statement, which is not freed before the call ends.
    // statementCalls: the statement's own count, when the call frame
    // counts the call on its statement too (see StatementCalls).
    class CountedCall
    {
    public:
        explicit CountedCall(ConnectionUse& use, StatementCalls* statementCalls = nullptr);
        ~CountedCall();
        CountedCall(const CountedCall&) = delete;
        CountedCall& operator=(const CountedCall&) = delete;

        // Asked before the call does anything (it may wait for a disconnect
        // or a free of its statement to decide); the same answer at every
        // asking.
        bool IsRefused();
        // Leaves the statement's count now, for a free that destroys the
        // statement under its own call.
        void LeaveStatement();

    private:
        ConnectionUse& m_use;
        StatementCalls* m_statementCalls;
        bool m_isDecided;
        bool m_isRefused;
    };

    // Marks the connection as closing, unless a statement call of an
    // application thread runs (false, nothing marked). From then on statement
    // calls of other threads wait until the close goes on (CommitClose: those
    // that start later are refused until EndClose) or is given up (EndClose:
    // they run).
    bool BeginClose();
    // The disconnect goes on, unless a statement call started since
    // BeginClose (false: the caller gives the close up with EndClose).
    bool CommitClose();
    void EndClose();
    // Waits until no counted call runs; once the statements left the handle
    // table, the calls still counted are refused ones, which end at once.
    void AwaitCountedCalls();

private:
    // False when this thread holds the use already (nothing to leave).
    bool Enter(Mode mode, bool isStatementCall);
    void Leave(Mode mode, bool isStatementCall);

    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_nextTicket = 0;
    // The ticket of the next call to admit.
    uint64_t m_admitted = 0;
    uint32_t m_sharedCount = 0;
    uint32_t m_statementCallCount = 0;
    bool m_isExclusive = false;
    std::atomic<uint32_t> m_countedCallCount{0};
    enum class Closing : uint8_t
    {
        NO,
        DECIDING,
        YES
    };
    // Read by every counted call after it counted itself; written after the
    // count is read (both sequentially consistent: one of the two sees the
    // other). Changed under m_lock, which the calls that wait for a decision
    // wait on.
    std::atomic<Closing> m_closing{Closing::NO};
    // The thread that closes: its own calls (closing its statements'
    // cursors) pass and never wait.
    std::atomic<std::thread::id> m_closingThread{};
};

} // namespace ODBC
} // namespace Orvel
