/*
 * Defines the fallback behaviour of the visitor for each listed node class. One macro is expanded
 * over the class list, so every Visit operation gets the same body, which forwards its node to
 * DefaultVisit. That call is virtual: a derived visitor's own DefaultVisit receives the node, and
 * otherwise the version here raises. The node headers are included because turning a pointer to a
 * node class into an ETNode pointer needs the complete class, which the forward declarations in
 * the visitor's header do not give.
 */
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

#include "SQLEngine/Executor/ETBookmarkSourceIntersection.h"
#include "SQLEngine/Executor/ETCachedBookmarkSource.h"
#include "SQLEngine/Executor/ETIndexBookmarkSource.h"
#include "SQLEngine/Executor/ETSeekConditionGenerator.h"
#include "SQLEngine/Executor/ETSortedBookmarkSource.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBinaryBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInListPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInVLPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETNot.h"
#include "SQLEngine/Executor/ETree/Boolean/ETNullPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETQuantifiedComparison.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"
#include "SQLEngine/Executor/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETCrossJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Executor/ETree/Relational/ETHashGroups.h"
#include "SQLEngine/Executor/ETree/Relational/ETDummyTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETFullOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndex.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETProcedure.h"
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "SQLEngine/Executor/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETTop.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnionAll.h"
#include "SQLEngine/Executor/ETree/Statement/ETDDLStatement.h"
#include "SQLEngine/Executor/ETree/Statement/ETInsert.h"
#include "SQLEngine/Executor/ETree/Statement/ETInsertDefaults.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/ETree/Statement/ETSearchedDelete.h"
#include "SQLEngine/Executor/ETree/Statement/ETSearchedUpdate.h"
#include "SQLEngine/Executor/ETree/Statement/ETSetClause.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"
#include "SQLEngine/Executor/ETree/Value/ETLiteral.h"
#include "SQLEngine/Executor/ETree/Value/ETNull.h"
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"
#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "SQLEngine/Executor/ETree/Value/ETSearchedCase.h"
#include "SQLEngine/Executor/ETree/Value/ETSimpleCase.h"
#include "SQLEngine/Executor/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/Executor/ETree/Value/ETUnaryArithmeticExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "SQLEngine/Executor/ETree/Value/ETValueSubQuery.h"

namespace Orvel {
namespace SQLEngine {

// The ## operator joins the listed name into both identifiers. For And the result is void
// ETNodeVisitor::VisitAnd(ETAnd* node), with DefaultVisit(node) as its body. The argument converts
// implicitly to ETNode*, so a listed class that does not derive publicly from ETNode, or whose
// header is not included above, fails to compile here.
#define ET_DEFINE_VISIT(Name)                                                                                \
    void ETNodeVisitor::Visit##Name(ET##Name* node)                                                          \
    {                                                                                                        \
        DefaultVisit(node);                                                                                  \
    }
// Expands to one function definition per entry; definitions need no separator, so no semicolon
// follows. Since the declarations come from the same list, an entry added there is declared and
// defined together, and no body has to be written by hand.
ET_VISITED_NODE_CLASSES(ET_DEFINE_VISIT)
#undef ET_DEFINE_VISIT

void ETNodeVisitor::DefaultVisit(ETNode* /*node*/)
{
    // A visitor that meets a class it does not handle fails at run time, at the first such node,
    // and not at compile time. The exception names DefaultVisit, not the node's class.
    ETNode::RaiseInvalidOperation("DefaultVisit", "SQLEngine/Executor/ETree/ETNodeVisitor.cpp", __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
