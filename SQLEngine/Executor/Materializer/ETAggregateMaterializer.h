#pragma once

#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEAggregate;
class AERelationalExpr;
class ETDistinctMove;
class ETOrvelMaterializer;
class IPushDownContainer;

// Builds the aggregation of a query block. Without GROUP BY the aggregation
// reads its whole input as one group. With GROUP BY the AE tree below the
// aggregate is rewritten first: one projection computes the grouping
// expressions (columns 0 to n-1) and the aggregates' arguments, proxies in
// the aggregation list stand for its columns; the projected rows are sorted
// on the grouping columns and a group detector between the sort and the
// aggregation tells it where groups end. The rewrite stays in the AE tree.
// Lives on the stack for one aggregate.
class ETAggregateMaterializer
{
public:
    // A null materializer raises "InvalidArgument"; the container (may be
    // null) is the one the aggregate was materialized under.
    ETAggregateMaterializer(ETOrvelMaterializer* materializer, IPushDownContainer* container);

    // The ETAggregation of the node, linked to it; owned by the caller.
    Support::AutoPtr<ETRelationalExpr> Materialize(AEAggregate* node);

    // The expression under a new, empty container of its own whose parent is
    // the aggregate's container, so outer references travel up.
    Support::AutoPtr<ETRelationalExpr> MaterializeOperand(AERelationalExpr* expression);

    // The rewrite and the sorted, grouped input of a node with GROUP BY;
    // afterwards the proxies of the aggregation list read the detector's
    // current row.
    Support::AutoPtr<ETDistinctMove> BuildGroupedInput(AEAggregate* node);

private:
    ETOrvelMaterializer* m_materializer;
    IPushDownContainer* m_container;
};

} // namespace SQLEngine
} // namespace Orvel
