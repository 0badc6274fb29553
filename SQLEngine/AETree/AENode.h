#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AENodeType.h"
#include "Support/BlockCache.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AENodeVisitor;
class AEBooleanExpr;
class AEQueryOperation;
class AERelationalExpr;
class AESetClause;
class AESetClauseList;
class AEStatement;
class AEValueExpr;
class AELiteralList;
class AEValueList;

// Declares a checked down-cast pair: a form on a read-only node and one on a
// modifiable node. The defaults raise "InvalidOperation" naming the cast.
#define AE_DECLARE_DOWNCAST(Target, Name)                                                                    \
    virtual const Target* Name() const;                                                                      \
    virtual Target* Name();

// Defines the raising defaults of a down-cast pair in a base's source.
#define AE_DEFINE_DEFAULT_DOWNCAST(Class, Target, Name, SourceUnit)                                          \
    const Target* Class::Name() const                                                                        \
    {                                                                                                        \
        AENode::RaiseInvalidOperation(#Name, SourceUnit, __LINE__);                                          \
    }                                                                                                        \
    Target* Class::Name()                                                                                    \
    {                                                                                                        \
        AENode::RaiseInvalidOperation(#Name, SourceUnit, __LINE__);                                          \
    }

// Overrides a down-cast pair with the node itself, in a class declaration.
#define AE_ANSWER_DOWNCAST(Target, Name)                                                                     \
    const Target* Name() const override                                                                      \
    {                                                                                                        \
        return this;                                                                                         \
    }                                                                                                        \
    Target* Name() override                                                                                  \
    {                                                                                                        \
        return this;                                                                                         \
    }

// The base of every node of the algebraic expression tree.
//
// A node owns its children and knows its parent (not owned). Every node class
// lists its node base first, so that the AENode part of any node starts at the
// node's own address (the visitor's defaults rely on it).
//
// Each node also records its height (1 for a leaf): the templates refuse to
// build a node higher than SE_MAX_TREE_DEPTH, so the recursive Clone, IsEqual
// and destructors stay within a bounded stack. The height is exact for trees
// built bottom-up; taking an operand out leaves it as an upper bound.
// Node memory comes from the per-thread cache of freed blocks: every
// prepare builds, clones and frees dozens of nodes.
class AENode : public Support::BlockCached
{
public:
    virtual ~AENode() = default;

    virtual void Accept(AENodeVisitor* visitor) = 0;
    // A deep copy without parent, owned by the caller.
    virtual AENode* Clone() const = 0;
    virtual AENodeType GetNodeType() const = 0;
    virtual Support::orvel_wstring GetLogString() const = 0;
    virtual uint64_t GetNumChildren() const = 0;
    // The child at an index below GetNumChildren; null only for an operand
    // slot emptied by a Take operation.
    virtual const AENode* GetChild(uint64_t index) const = 0;
    virtual AENode* GetChild(uint64_t index) = 0;

    // Validates every child in child order.
    virtual void ValidateSemantics();
    // Node-equal, the same number of children and the children pairwise equal.
    virtual bool IsEqual(const AENode* other) const;

    virtual bool IsBooleanExpr() const;
    virtual bool IsQueryOperation() const;
    virtual bool IsRelationalExpr() const;
    virtual bool IsStatement() const;
    virtual bool IsValueExpr() const;

    AE_DECLARE_DOWNCAST(AEBooleanExpr, GetAsBooleanExpr)
    AE_DECLARE_DOWNCAST(AEQueryOperation, GetAsQueryOperation)
    AE_DECLARE_DOWNCAST(AERelationalExpr, GetAsRelationalExpr)
    AE_DECLARE_DOWNCAST(AESetClause, GetAsSetClause)
    AE_DECLARE_DOWNCAST(AESetClauseList, GetAsSetClauseList)
    AE_DECLARE_DOWNCAST(AEStatement, GetAsStatement)
    AE_DECLARE_DOWNCAST(AEValueExpr, GetAsValueExpr)
    AE_DECLARE_DOWNCAST(AEValueList, GetAsValueList)
    AE_DECLARE_DOWNCAST(AELiteralList, GetAsLiteralList)

    // Same node type; classes with attributes of their own compare them too.
    virtual bool IsNodeEqual(const AENode* other) const;

    AENode* GetParent() const noexcept { return m_parent; }
    void SetParent(AENode* parent) noexcept { m_parent = parent; }

    // Levels from this node down to its deepest leaf, this node included.
    uint32_t GetHeight() const noexcept { return m_height; }

    // The raising sites of the whole tree: key "InvalidOperation" with the
    // operation, source unit and line, and key "InvalidArgument".
    [[noreturn]] static void RaiseInvalidOperation(const char* operation, const char* sourceUnit,
                                                   int32_t line);
    [[noreturn]] static void RaiseInvalidArgument(const char* method, const char* sourceUnit, int32_t line);

protected:
    AENode() = default;
    // A copy starts without parent; its height comes from its cloned children.
    AENode(const AENode& other) : m_parent(nullptr), m_height(other.m_height) {}
    AENode& operator=(const AENode&) = delete;

    // Raises "ParsingFailure" ("memory exhausted") when the child would put
    // this node beyond the height bound. Called before anything changes, so a
    // refused child leaves the node as it was.
    static void CheckRoomFor(const AENode* child);
    // Makes this node the child's parent and raises its own height to cover
    // the child (the child passed CheckRoomFor first).
    void Adopt(AENode* child) noexcept;

private:
    AENode* m_parent = nullptr;
    uint32_t m_height = 1;
};

} // namespace SQLEngine
} // namespace Orvel
