/*
 * Settles the race between a statement's free and its other calls through two atomics: the free
 * marks itself before it reads the count, so a call counted too late to be seen there sees the
 * mark.
 */
#include "ODBC/StatementCalls.h"

#include <thread>

namespace Orvel {
namespace ODBC {

bool StatementCalls::IsFreed()
{
    Freeing freeing = m_freeing.load(std::memory_order_seq_cst);
    // The decision is a few steps of the freeing thread, a try of the
    // statement's lock at most.
    while (Freeing::DECIDING == freeing)
    {
        std::this_thread::yield();
        freeing = m_freeing.load(std::memory_order_seq_cst);
    }
    return Freeing::YES == freeing;
}

bool StatementCalls::BeginFree()
{
    m_freeing.store(Freeing::DECIDING, std::memory_order_seq_cst);
    // The free counts itself: 1 is the free alone, 2 means another call runs.
    if (1 < m_count.load(std::memory_order_seq_cst))
    {
        m_freeing.store(Freeing::NO, std::memory_order_seq_cst);
        return false;
    }
    return true;
}

bool StatementCalls::CommitFree()
{
    if (1 < m_count.load(std::memory_order_seq_cst))
    {
        EndFree();
        return false;
    }
    m_freeing.store(Freeing::YES, std::memory_order_seq_cst);
    return true;
}

void StatementCalls::EndFree()
{
    m_freeing.store(Freeing::NO, std::memory_order_seq_cst);
}

void StatementCalls::AwaitCalls()
{
    // Acquire pairs with the release in Leave.
    while (0 != m_count.load(std::memory_order_acquire))
    {
        std::this_thread::yield();
    }
}

} // namespace ODBC
} // namespace Orvel
