#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A VALUES list used as a query expression: one AETableConstructor per row,
// united by UNION ALL in the written order. The rows must all have as many
// values as the first ("InvalidNumberColumnsSet"). The unions are combined
// pairwise, level by level, so that a list of n rows is only about log2(n)
// unions deep and long lists stay within the tree's depth bound; VALUES r1,
// r2, r3 becomes ((r1 UNION ALL r2) UNION ALL r3).
class AETableConstructorListBuilder
    : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    // A null scope is "InvalidArgument".
    explicit AETableConstructorListBuilder(AEQueryScope* scope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;
};

} // namespace SQLEngine
} // namespace Orvel
