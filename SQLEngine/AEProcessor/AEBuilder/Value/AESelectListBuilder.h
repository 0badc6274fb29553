#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEColumnIterator;

// The select list of a query block: one value per result column, in
// order, with * and t.* expanded into the columns of the scope's tables and
// an alias turned into a rename.
class AESelectListBuilder : public AEBuilderBaseT<AEValueList, Support::AutoPtr<AEValueList>>
{
public:
    explicit AESelectListBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

private:
    void AddStarColumns(PSParseNode* node);
    void AddColumns(AEColumnIterator& columns);
    Support::SharedPtr<AEValueExpr> BuildDerivedColumn(PSParseNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
