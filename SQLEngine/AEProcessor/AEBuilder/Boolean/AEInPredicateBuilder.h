#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// x [NOT] IN (value list) or x [NOT] IN (sub-query); NOT IN is AENot over
// the predicate. A sub-query must yield one column. A list as long as those
// the parser holds as texts (PSValueListParseNode::NODES_BEFORE_TEXTS) whose
// values are all literals, negated numbers or NULL becomes an AELiteralList;
// any other list an AEValueList.
class AEInPredicateBuilder : public AEBuilderBaseT<AEBooleanExpr, Support::AutoPtr<AEBooleanExpr>>
{
public:
    explicit AEInPredicateBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    Support::AutoPtr<AENode> BuildValues(PSParseNode* candidates);
};

} // namespace SQLEngine
} // namespace Orvel
