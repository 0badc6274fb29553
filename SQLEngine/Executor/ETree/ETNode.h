#pragma once

#include <cstdint>
#include <vector>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class ETNodeVisitor;

// The node-type code of each execution-tree node class: numbered by family,
// one code for every instance of a template family. Codes 0, 2, 14, 24, 25,
// 31, 34, 35, 66 and 68 belong to no class.
enum ETNodeType : int32_t
{
    ET_NT_AND = 1,
    ET_NT_BOOLEAN_TRUE = 3,
    ET_NT_CHAR_QUANTIFIED_COMPARISON = 4,
    ET_NT_COMPARISON = 5,
    ET_NT_EXISTS_PREDICATE = 6,
    ET_NT_IN_SQ_PREDICATE = 7,
    ET_NT_IN_VL_PREDICATE = 8,
    ET_NT_LIKE_PREDICATE = 9,
    ET_NT_NOT = 10,
    ET_NT_NULL_PREDICATE = 11,
    ET_NT_OR = 12,
    ET_NT_QUANTIFIED_COMPARISON = 13,
    ET_NT_ADD = 15,
    ET_NT_AGGREGATE_FN = 16,
    ET_NT_CACHED_VALUE_EXPR = 17,
    ET_NT_COLUMN_REF = 18,
    ET_NT_CONVERT = 19,
    ET_NT_COUNT_STAR_AGGR_FN = 20,
    ET_NT_DEFAULT = 21,
    ET_NT_DISTINCT_AGGREGATE_FN = 22,
    ET_NT_DIVIDE = 23,
    ET_NT_LITERAL = 26,
    ET_NT_MULTIPLY = 27,
    ET_NT_NEGATE = 28,
    ET_NT_NULL = 29,
    ET_NT_PARAMETER = 30,
    ET_NT_SCALAR_FN = 32,
    ET_NT_SEARCHED_CASE = 33,
    ET_NT_SIMPLE_WHEN_CLAUSE = 36,
    ET_NT_VALUE_SUB_QUERY = 37,
    ET_NT_SUBTRACT = 38,
    ET_NT_VALUE_LIST = 39,
    ET_NT_AGGREGATION = 40,
    ET_NT_RELATIONAL_CACHE = 41,
    ET_NT_CACHED_TABLE = 42,
    ET_NT_RELATIONAL_CONVERT = 43,
    ET_NT_CROSS_JOIN = 44,
    ET_NT_DISTINCT_MOVE = 45,
    ET_NT_DUMMY_TABLE = 46,
    ET_NT_FULL_OUTER_JOIN = 47,
    ET_NT_INDEX = 48,
    ET_NT_INDEXED_INNER_JOIN = 49,
    ET_NT_INDEXED_LEFT_OUTER_JOIN = 50,
    ET_NT_INDEXED_RESULT = 51,
    ET_NT_INDEXED_TABLE = 52,
    ET_NT_INDEXED_RIGHT_OUTER_JOIN = 53,
    ET_NT_INNER_JOIN = 54,
    ET_NT_LEFT_OUTER_JOIN = 55,
    ET_NT_PROCEDURE = 56,
    ET_NT_PROJECT = 57,
    ET_NT_RIGHT_OUTER_JOIN = 58,
    ET_NT_SELECT = 59,
    ET_NT_SORT = 60,
    ET_NT_SUB_QUERY = 61,
    ET_NT_TABLE = 62,
    ET_NT_TABLE_CONSTRUCTOR = 63,
    ET_NT_TOP = 64,
    ET_NT_UNION_ALL = 65,
    ET_NT_BOOKMARK_SOURCE_INTERSECTION = 67,
    ET_NT_CACHED_BOOKMARK_SOURCE = 69,
    ET_NT_INDEX_BOOKMARK_SOURCE = 70,
    ET_NT_SEEK_CONDITION_GENERATOR = 71,
    ET_NT_SET_CLAUSE = 72,
    ET_NT_SET_CLAUSE_LIST = 73,
    ET_NT_SORTED_BOOKMARK_SOURCE = 74,
    ET_NT_CREATE_INDEX_STATEMENT = 75,
    ET_NT_CREATE_TABLE_STATEMENT = 76,
    ET_NT_DROP_INDEX_STATEMENT = 77,
    ET_NT_DROP_TABLE_STATEMENT = 78,
    ET_NT_INSERT = 79,
    ET_NT_INSERT_DEFAULTS = 80,
    ET_NT_PROCEDURE_CALL = 81,
    ET_NT_QUERY = 82,
    ET_NT_SEARCHED_DELETE = 83,
    ET_NT_SEARCHED_UPDATE = 84
};

// Every boolean evaluation's outcome; UNKNOWN is SQL's NULL.
enum ETBoolean : int32_t
{
    ET_TRUE = 0,
    ET_FALSE = 1,
    ET_UNKNOWN = 2
};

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
