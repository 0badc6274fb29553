#pragma once

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

// The mark of an operand whose value a node keeps across rows (one the same
// for every row: literals, parameters, functions over them). Held, the value
// is fetched at its first need after each Open and again only once the
// listener, registered with whatever the value depends on, is invalidated;
// not held, it is fetched every time.
class ETHeldOperand
{
public:
    // Holds the value from now on; the listener is the one to register.
    ETCacheInvalidationListener* Hold() noexcept
    {
        m_isHeld = true;
        return &m_listener;
    }
    bool IsHeld() const noexcept { return m_isHeld; }

    // At Open: the next need fetches.
    void Invalidate() noexcept { m_listener.SetInvalidated(true); }
    // Whether the value in the holder serves this row.
    bool IsStanding() const noexcept { return m_isHeld && !m_listener.IsInvalidated(); }
    // After a successful fetch (a failed one has left by exception, and the
    // next row retries it).
    void MarkFetched() noexcept { m_listener.SetInvalidated(false); }

private:
    bool m_isHeld = false;
    ETCacheInvalidationListener m_listener;
};

} // namespace SQLEngine
} // namespace Orvel
