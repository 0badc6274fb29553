#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprRewriter.h"

namespace Orvel {
namespace SQLEngine {

// The composition of a condition of a grouped query (HAVING, a searched
// WHEN of its select list): the predicates' value operands are composed in
// place. A node kind it does not know is "InvalidOperation".
class AEBooleanExprProcessor : public AEBooleanExprRewriter
{
public:
    explicit AEBooleanExprProcessor(AEQueryScope* scope) : AEBooleanExprRewriter(scope) {}

    void DefaultVisit(AENode* node) override;

protected:
    void RewriteList(AEValueList* list) override;
    Support::SharedPtr<AEValueExpr> RewriteOperand(Support::SharedPtr<AEValueExpr> operand) override;
};

} // namespace SQLEngine
} // namespace Orvel
