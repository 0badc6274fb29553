#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Orvel {
namespace ODBC {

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

    // A statement call of an application thread that takes no part in the
    // use (a fetch, SQLGetData, a description) but runs all the same: the
    // Driver Manager must not free its statement under it.
    class CountedCall
    {
    public:
        explicit CountedCall(ConnectionUse& use);
        ~CountedCall();
        CountedCall(const CountedCall&) = delete;
        CountedCall& operator=(const CountedCall&) = delete;

    private:
        ConnectionUse& m_use;
    };

    // Whether a statement call of an application thread runs now.
    bool HasStatementCall();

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
};

} // namespace ODBC
} // namespace Orvel
