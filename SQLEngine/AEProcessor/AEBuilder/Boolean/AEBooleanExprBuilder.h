#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A search condition (WHERE, HAVING, ON, a searched WHEN): AND, OR and NOT
// here, every predicate by the builder of its kind on the same scope.
//
// Chains of AND are reshaped so that no left operand is an AND: the
// parser's AND(AND(AND(a, b), c), d) becomes AEAnd(d, AEAnd(c, AEAnd(a, b))).
// OR chains keep their shape.
class AEBooleanExprBuilder : public AEBuilderBaseT<AEBooleanExpr, Support::AutoPtr<AEBooleanExpr>>
{
public:
    explicit AEBooleanExprBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    Support::AutoPtr<AEBooleanExpr> BuildChild(PSParseNode* node);
    void BuildAndOr(PSNonTerminalParseNode* node);
    void BuildNot(PSNonTerminalParseNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
