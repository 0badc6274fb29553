#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// UNION [ALL] and EXCEPT [ALL] of two query expressions, after the operands'
// column counts and types are checked.
//
// The left operand is built with the creator's new-scope flag, so that the
// left query block under a statement ORDER BY is built in the
// statement's scope. The operands are siblings: the right operand's scope
// has the left operand's parent scope as its parent (a fresh root scope
// when there is none), so that the right operand never binds a column of the
// left operand's tables.
class AESetOperationBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    // A null scope is "InvalidArgument".
    AESetOperationBuilder(AEQueryScope* scope, bool isNewScope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    // Whether either operand refers to a column of an enclosing query.
    bool HasOuterReference() const noexcept { return m_hasOuterReference; }

private:
    Support::AutoPtr<AERelationalExpr> BuildRightOperand(PSParseNode* node);

    bool m_isNewScope;
    bool m_hasOuterReference;
};

} // namespace SQLEngine
} // namespace Orvel
