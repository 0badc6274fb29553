/*
 * Defines the predicate over a single relational tree, which the node owns. No comparison type is
 * derived when it is built, as no values are compared with each other, so the constructor needs no
 * engine context.
 */
#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// EXISTS (sub-query).
class AEExistsPredicate
    : public AEUnaryExprT<AEBooleanExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    explicit AEExistsPredicate(Support::AutoPtr<AERelationalExpr> operand) : AEUnaryExprT(std::move(operand)) {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_EXISTS_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    bool IsPredicate() const override { return true; }
    AE_ANSWER_DOWNCAST(AEExistsPredicate, GetAsExistsPredicate)

private:
    // Private, so copies are made through Clone.
    AEExistsPredicate(const AEExistsPredicate& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
