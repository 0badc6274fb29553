/*
 * Defines AND and OR as nodes over two conditions. The shared base holds the operands, and each
 * connective adds its node type, visitor method, copy and log name. An operand may itself be a
 * connective, so a WHERE tree nests through these classes down to its predicates.
 */
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The connectives over two conditions, each owned alone.
class AEBinaryBooleanExpr : public AEBinaryExprT<AEBooleanExpr, AEBooleanExpr, AEBooleanExpr,
                                                 Support::AutoPtr<AEBooleanExpr>, Support::AutoPtr<AEBooleanExpr>>
{
public:
    bool IsBinaryBooleanExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AEBinaryBooleanExpr, GetAsBinaryBooleanExpr)

protected:
    using Template = AEBinaryExprT<AEBooleanExpr, AEBooleanExpr, AEBooleanExpr, Support::AutoPtr<AEBooleanExpr>,
                                   Support::AutoPtr<AEBooleanExpr>>;

    // Protected, so a connective is built as an AEAnd or an AEOr. Both pointers are moved in: the
    // caller gives up its conditions to the new node.
    AEBinaryBooleanExpr(Support::AutoPtr<AEBooleanExpr> left, Support::AutoPtr<AEBooleanExpr> right)
        : Template(std::move(left), std::move(right))
    {}
    AEBinaryBooleanExpr(const AEBinaryBooleanExpr& other) = default;
};

// left AND right.
class AEAnd : public AEBinaryBooleanExpr
{
public:
    AEAnd(Support::AutoPtr<AEBooleanExpr> left, Support::AutoPtr<AEBooleanExpr> right)
        : AEBinaryBooleanExpr(std::move(left), std::move(right))
    {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_AND; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEAnd, GetAsAnd)

private:
    // Private, so a copy is made through Clone, which returns a node of the right class even when
    // the caller holds a base pointer.
    AEAnd(const AEAnd& other) = default;
};

// left OR right.
class AEOr : public AEBinaryBooleanExpr
{
public:
    AEOr(Support::AutoPtr<AEBooleanExpr> left, Support::AutoPtr<AEBooleanExpr> right)
        : AEBinaryBooleanExpr(std::move(left), std::move(right))
    {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_OR; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEOr, GetAsOr)

private:
    // Reached through Clone, as for AEAnd.
    AEOr(const AEOr& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
