#pragma once

#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Executor/ETree/Relational/ETHashGroups.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEAggregate;
class AERelationalExpr;
class ETOrvelMaterializer;
class IPushDownContainer;

// Builds the aggregation of one query block. Without GROUP BY the input is
// read as one group. With GROUP BY the grouping expressions and the
// aggregates' arguments are first computed by one projection over the input
// (a rewrite of the algebraic tree below the aggregate), whose rows are
// sorted on the grouping columns and cut into groups by a distinct move that
// reports each row of a group to the aggregation. Where the keys and every
// aggregate allow it, hash groups under the sort fold the rows of the groups
// they have room for, and the sort takes only the rest: as partial
// aggregates where every aggregate's state combines (COUNT, MIN and MAX of
// fixed values, SUM and AVG of integers), so that the rows of a group that
// meet in one of its runs are written once. Lives on the stack for one
// aggregate.
class ETAggregateMaterializer
{
public:
    // The container (may be null) is the caller's. A null materializer
    // raises "InvalidArgument".
    ETAggregateMaterializer(ETOrvelMaterializer* materializer, IPushDownContainer* container);

    // The aggregation (owned by the caller), linked to the node.
    Support::AutoPtr<ETRelationalExpr> Materialize(AEAggregate* node);

    // The operand under a container of its own, empty, whose parent is the
    // caller's: no filter passes an aggregation, outer references still
    // climb above it.
    Support::AutoPtr<ETRelationalExpr> MaterializeOperand(AERelationalExpr* operand);

    // The projection of the grouping expressions and arguments, sorted on the
    // grouping columns and cut into groups. The rewrite is made once: a
    // later run over the same tree reuses the projection it finds. The hash
    // groups under the sort, where the keys allow them, else null.
    Support::AutoPtr<ETDistinctMove> BuildGroupedInput(AEAggregate* node, ETHashGroups*& hashGroups);

private:
    ETOrvelMaterializer* m_materializer;
    IPushDownContainer* m_container;
};

} // namespace SQLEngine
} // namespace Orvel
