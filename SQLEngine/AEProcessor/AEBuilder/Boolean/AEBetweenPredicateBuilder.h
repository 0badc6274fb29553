#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// x [NOT] BETWEEN lo AND hi, which has no node of its own: AEAnd(x >= lo,
// x <= hi), or AEOr(x < lo, x > hi) for NOT BETWEEN. The tested value is
// built twice, so that each comparison owns its operands; the bounds are
// never swapped.
class AEBetweenPredicateBuilder : public AEBuilderBaseT<AEBooleanExpr, Support::AutoPtr<AEBooleanExpr>>
{
public:
    explicit AEBetweenPredicateBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
};

} // namespace SQLEngine
} // namespace Orvel
