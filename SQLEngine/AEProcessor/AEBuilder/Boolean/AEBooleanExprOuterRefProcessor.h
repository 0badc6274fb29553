#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprRewriter.h"

namespace Orvel {
namespace SQLEngine {

// The outer-reference pass over a condition of a sub-query (WHERE, ON,
// HAVING, a searched WHEN): the predicates' value operands are processed
// in place. A node kind it does not know is refused as not grouped.
class AEBooleanExprOuterRefProcessor : public AEBooleanExprRewriter
{
public:
    explicit AEBooleanExprOuterRefProcessor(AEQueryScope* scope) : AEBooleanExprRewriter(scope) {}

    void DefaultVisit(AENode* node) override;

protected:
    void RewriteList(AEValueList* list) override;
    Support::SharedPtr<AEValueExpr> RewriteOperand(Support::SharedPtr<AEValueExpr> operand) override;
};

} // namespace SQLEngine
} // namespace Orvel
