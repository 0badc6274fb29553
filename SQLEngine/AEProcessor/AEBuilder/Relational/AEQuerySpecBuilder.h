#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// One query specification, SELECT [DISTINCT] list [FROM ...] [WHERE ...]
// with TOP or LIMIT, built bottom-up: the FROM tree (or AEDummyTable),
// AESelect, AEProject (unnamed values renamed EXPR_n), AEDistinct, AETop.
//
// Interim form: GROUP BY, HAVING, aggregate select lists and a statement
// ORDER BY resolved here are "FeatureNotSupported" until the grouping,
// ordering and outer-reference steps take their place.
class AEQuerySpecBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    // A null scope is "InvalidArgument".
    explicit AEQuerySpecBuilder(AEQueryScope* scope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    void BuildWhere(PSParseNode* node);
    Support::AutoPtr<AEValueList> BuildSelectList(PSParseNode* node);
    void BuildTop(PSParseNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
