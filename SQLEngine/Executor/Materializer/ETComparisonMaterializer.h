#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace DSI {
class ICollation;
}
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {

class AEComparison;
class AEInPredicate;
class AENode;
class AEQuantifiedComparison;
class AERelationalExpr;
class AEValueList;
class ETOrvelMaterializer;

// Builds the comparison nodes: each side is converted to the type the tree
// fixed for the comparison, then the comparison factory picks the node by
// operator and type. Row values are refused ("RowConstructorNotSupported").
// Lives on the stack for one node.
class ETComparisonMaterializer
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETComparisonMaterializer(ETOrvelMaterializer* materializer);

    Support::AutoPtr<ETBooleanExpr> MaterializeComparison(AEComparison* node);
    Support::AutoPtr<ETBooleanExpr> MaterializeQuantifiedComparison(AEQuantifiedComparison* node);
    // A value list becomes the data store's IN node when its functor factory
    // has an equality functor, else a left-deep OR of equalities; a
    // sub-query an IN (sub-query) node. Any other right side raises
    // "InvalidAET".
    Support::AutoPtr<ETBooleanExpr> MaterializeInPredicate(AEInPredicate* node);

    // A sub-query through a materializer of its own, without the outer
    // query's push-down container.
    Support::AutoPtr<ETRelationalExpr> MaterializeSubQuery(AERelationalExpr* subQuery);
    // Each value converted to the target type when its own differs.
    Support::AutoPtr<ETValueList> MaterializeValueList(AEValueList* list, Support::SqlTypeMetadata* target);

private:
    // Whether an IN over the sub-query may look its values up in a set: the
    // sub-query reads no outer row, the type's order agrees with its
    // equality, NULL is not the empty string and no data store functor
    // compares.
    bool CanProbeSet(AENode* subQuery, Support::SqlTypeMetadata* type,
                     Support::SharedPtr<DSI::ICollation>& collation);
    // The sub-query, under a conversion of its first column when that
    // column's type is not the comparison type.
    Support::AutoPtr<ETRelationalExpr> MaterializeConvertedSubQuery(AERelationalExpr* subQuery,
                                                                    Support::SqlTypeMetadata* target);

    ETOrvelMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Orvel
