#pragma once

#include <set>

#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AECrossJoin;
class AEJoin;
class AERelationalExpr;
class ETOrvelMaterializer;
class ETPushDownContainer;
class IPushDownContainer;

// Turns a join or a cross join into its execution node. The operand that
// drives the loop (the outer one: the left operand, the right one of a
// RIGHT OUTER JOIN) is materialized first, so that the inner operand may
// read its row; WHERE conjuncts from above and ON conjuncts go down into the
// operands as far as the join type lets them; an inner operand that does not
// depend on the outer row is cached into an indexed result and sought by
// key when engine property 1 allows it and the condition has usable keys.
// Lives on the stack for one join node.
class ETJoinMaterializer
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETJoinMaterializer(ETOrvelMaterializer* materializer);

    // Both link the AE node to the node built and hand it to the caller.
    // The container (may be null) is the caller's.
    Support::AutoPtr<ETRelationalExpr> MaterializeCrossJoin(AECrossJoin* node, IPushDownContainer* container);
    // A join type outside 0 to 3 raises "InvalidAET".
    Support::AutoPtr<ETRelationalExpr> MaterializeJoin(AEJoin* node, IPushDownContainer* container);

    // What the shared core hands back.
    struct Operands
    {
        Support::AutoPtr<ETRelationalExpr> m_outer;
        Support::AutoPtr<ETRelationalExpr> m_inner;
        // Relations outside the inner operand that it reads.
        std::set<AERelationalExpr*> m_innerOuterReferences;
        // The condition without the conjuncts the operands decided (a new
        // tree owned by the caller); null when nothing is left.
        Support::AutoPtr<AEBooleanExpr> m_residual;
    };

    // Distributes the join container's filters and the condition's
    // conjuncts to the operands by join type, materializes the outer
    // operand, then the inner one, and rebuilds what the operands did not
    // decide.
    Operands MaterializeJoinOperands(ETPushDownContainer& joinContainer, int32_t joinType,
                                     AERelationalExpr* outer, const std::set<AERelationalExpr*>& outerRelations,
                                     AERelationalExpr* inner, const std::set<AERelationalExpr*>& innerRelations,
                                     AEBooleanExpr* condition);

private:
    ETOrvelMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Orvel
