#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/ETree/ETBoolean.h"
#include "SQLEngine/Executor/ETree/ETNodeType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class ETNodeVisitor;

// TRUE and FALSE swap, UNKNOWN stays; any other code raises
// "InvalidOperation" ("operator!").
ETBoolean operator!(ETBoolean value);

// The argument of a row step: a data-store move direction (the tree uses 2,
// the next row) and an offset passed through unchanged.
struct ETMoveRequest
{
    int32_t m_direction = 2;
    int64_t m_offset = 0;
};

// The invalidated mark of a cache derived from a relation's current row or a
// parameter's value. The owner registers it (never handing it over) and
// clears the mark after refreshing its cache; the relation or parameter sets
// it again when its row or value changes. Starts invalidated.
class ETCacheInvalidationListener
{
public:
    virtual ~ETCacheInvalidationListener() = default;

    bool IsInvalidated() const noexcept { return m_isInvalidated; }
    void SetInvalidated(bool isInvalidated) noexcept { m_isInvalidated = isInvalidated; }

private:
    bool m_isInvalidated = true;
};

// The listeners registered with one relation or parameter, in registration
// order; none is owned.
class ETCacheInvalidationListenerList
{
public:
    // A null listener raises "InvalidArgument"; one already registered is
    // not added again.
    void Add(ETCacheInvalidationListener* listener);
    // Marks every listener invalidated.
    void InvalidateAll() noexcept
    {
        for (ETCacheInvalidationListener* listener : m_listeners)
        {
            listener->SetInvalidated(true);
        }
    }

private:
    std::vector<ETCacheInvalidationListener*> m_listeners;
};

// Root of every execution-tree node. A node is built complete by the
// materializer and never changes its operands afterwards.
class ETNode
{
public:
    virtual ~ETNode() = default;

    ETNode(const ETNode&) = delete;
    ETNode& operator=(const ETNode&) = delete;

    // Calls the visitor's operation for the node's own class.
    virtual void Accept(ETNodeVisitor* visitor) = 0;
    virtual ETNodeType GetNodeType() const = 0;
    virtual uint64_t GetChildCount() const = 0;
    // Raises "InvalidArgument" for an index the node does not have, or
    // "InvalidOperation" ("GetChild") when it has no children.
    virtual ETNode* GetChild(uint64_t index) = 0;
    // The node's line in the tree log.
    virtual Support::orvel_wstring GetLogString() const = 0;
    virtual bool IsRelationalExpr() const { return false; }

    [[noreturn]] static void RaiseInvalidOperation(const char* operation, const char* sourceUnit,
                                                   int32_t line);
    [[noreturn]] static void RaiseInvalidArgument(const char* method, const char* sourceUnit, int32_t line);

protected:
    ETNode() = default;
};

// Base of the value, boolean and relational families.
class ETExpr : public ETNode
{
public:
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Reset() = 0;
    virtual void Open() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
