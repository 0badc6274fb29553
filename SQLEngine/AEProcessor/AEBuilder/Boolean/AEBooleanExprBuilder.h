#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A search condition (WHERE, HAVING, ON).
//
// Interim form: AND, OR, NOT and the six comparisons of row values; every
// other predicate is "FeatureNotSupported" until the predicate builders
// take their place.
class AEBooleanExprBuilder : public AEBuilderBaseT<AEBooleanExpr, Support::AutoPtr<AEBooleanExpr>>
{
public:
    explicit AEBooleanExprBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    Support::AutoPtr<AEBooleanExpr> BuildChild(PSParseNode* node);
    Support::AutoPtr<AEValueList> BuildRowValue(PSParseNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
