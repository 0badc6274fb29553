#pragma once

#include <cstdint>

#include "DSI/ICollation.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support
namespace SQLEngine {

class AEBooleanExpr;
class AEColumn;
class AENode;
class AEProject;
class AERelationalExpr;
class AEStatement;
class AESubQuery;
class AEValueExpr;
class AELiteralList;
class AEValueList;
class ETBooleanExpr;
class ETComparison;
class ETMaterializer;
class ETOrvelMaterializer;
class ETPushDownContainer;
class IPushDownContainer;
class IPushDownFilter;

// Operations the materialization steps share: moving conjuncts between
// containers and conditions, cloning expressions with their own relations,
// and the conversions of argument lists, IN lists and relational operands.
// No state.
class ETMaterializerUtils
{
public:
    // Whether the engine's order of the type holds equal exactly the values
    // its equality does (NaN aside): not for intervals, whose order tells a
    // negative zero from zero, nor binary types, whose comparisons the engine
    // refuses.
    static bool HasSetOrder(const Support::SqlTypeMetadata& type);
    // Whether values of the comparison type may go into a sorted set or
    // index in the engine's order: HasSetOrder, and not text whose NULL the
    // materializer treats as the empty value.
    // An operand of an equality (read in the comparison type) as a set or
    // an index of the comparison type is probed with or keyed by it: an
    // integer compared exactly with floating values (see ETComparisonFactory::
    // IsComparedInOwnType) goes through ETExactFloating, equal to a floating
    // key only when the type holds it exactly, and still read as itself by
    // the exact comparison; any other operand as it is.
    static Support::SharedPtr<ETValueExpr> MakeSetProbe(AEValueExpr* leftNode, Support::SharedPtr<ETValueExpr> left,
                                                        Support::SqlTypeMetadata* comparisonType);
    // An operand of "left op right" (op LT, LE, GT or GE) compared in its own
    // type, as an index of the comparison type is sought with it: the
    // floating value at which the keys that make the comparison TRUE start
    // or end (ETFloatingRounding), so that the seek finds exactly those
    // keys; any other operand as it is.
    static Support::SharedPtr<ETValueExpr> MakeRangeProbe(AEValueExpr* node, Support::SharedPtr<ETValueExpr> value,
                                                          Support::SqlTypeMetadata* comparisonType,
                                                          int32_t comparisonOperator, bool isLeft);
    static bool AllowsValueSet(ETOrvelMaterializer* materializer,
                               const Support::SqlTypeMetadata& comparisonType);

    // Whether the value is the same for every row of an execution: literals
    // and parameters, and arithmetic and built-in functions over them (save
    // those whose answer may change between calls: the clock, random
    // numbers).
    static bool IsRowIndependent(AEValueExpr* expression);
    // Makes the comparison hold each operand that is the same for every row,
    // fetched (and converted) once until what it depends on changes.
    static void HoldRowIndependentOperands(ETComparison& comparison, AEValueExpr* left, AEValueExpr* right);

    // One new filter per conjunct of the AND tree, leaves left to right,
    // but none for a conjunct calling RAND: it stays in the residual.
    static void AddConjunctFilters(AEBooleanExpr* condition, Support::AutoVector<IPushDownFilter>& filters);

    // The condition without the conjuncts the container's filters mark as
    // passed down: null when none is left, else a new tree of clones (the
    // condition handed in stays as it is).
    static Support::AutoPtr<AEBooleanExpr> BuildResidualCondition(AEBooleanExpr* condition,
                                                                  IPushDownContainer* container);
    // The condition's conjuncts that no step below took, materialized: the
    // condition itself when none of its filters was passed down, else a
    // residual of clones that the current statement keeps (the new nodes
    // refer into it). Null when every conjunct was taken. A residual without
    // a current statement raises "InvalidOperation" (operation).
    static Support::AutoPtr<ETBooleanExpr>
    MaterializeResidualCondition(ETMaterializer* materializer, AEBooleanExpr* condition,
                                 const Support::AutoVector<IPushDownFilter>& filters,
                                 IPushDownContainer* container, const char* operation);

    // Passes the caller's filters and sort into a sub-query's container. Only
    // a sub-query over a projection (under DISTINCT, TOP and sorts) takes
    // filters: a conjunct on the sub-query's columns is rewritten in terms of
    // its select list (the wrappers go to the list given, which owns them);
    // a UNION or a table takes none. Any other operand raises
    // "InvalidOperation" ("PushDownThroughSubquery").
    static void PushDownThroughSubquery(AEStatement* statement, AESubQuery* subQuery,
                                        IPushDownContainer* callerContainer,
                                        ETPushDownContainer& subQueryContainer,
                                        Support::AutoVector<IPushDownFilter>& wrappers);
    // The filter's conjunct with every column of the sub-query replaced by a
    // clone of the projection's item at that column's position; marking the
    // wrapper marks the filter. The replaced columns go to the statement.
    static Support::AutoPtr<IPushDownFilter> CreateFilterWrapper(AEStatement* statement, AESubQuery* subQuery,
                                                                 AEProject* project, IPushDownFilter* filter);

    // A deep copy whose columns of relations inside the copy name the copied
    // relations; references to relations outside stay shared.
    static Support::AutoPtr<AENode> CloneExpression(AENode* node);
    static Support::AutoPtr<AEBooleanExpr> CloneBooleanExpr(AEBooleanExpr* expression);
    static Support::SharedPtr<AEValueExpr> CloneValueExpr(AEValueExpr* expression);

    // Each item materialized and converted to the target at its position
    // (shifted by one for a procedure with a return value called without a
    // marker for it); items beyond the targets pass unconverted.
    static Support::AutoPtr<ETValueList>
    MaterializeArgumentList(ETOrvelMaterializer* materializer, AEValueList* list,
                            const Support::AutoVector<Support::SqlTypeMetadata>& targets);

    // left IN (v1, ..., vn) as one ETInListPredicate, each value converted to
    // the comparison type: a sorted set when no value reads a row, else the
    // equalities left = vi in list order, each holding its operands that
    // read no row; null for an empty list.
    static Support::AutoPtr<ETBooleanExpr>
    MaterializeInListAsEqualities(ETOrvelMaterializer* materializer, AEValueList* list, AEValueExpr* leftNode,
                                  Support::SharedPtr<ETValueExpr> left,
                                  Support::SqlTypeMetadata* comparisonType, AEBooleanExpr* predicate);

    // left IN (literals) as one ETInListPredicate over a sorted set filled
    // from the literals' texts; null when the comparison type allows no set
    // or a literal's type has no literal node (the list is then made into
    // nodes and goes the way of MaterializeInListAsEqualities).
    static Support::AutoPtr<ETBooleanExpr> MaterializeLiteralListAsSet(
        ETOrvelMaterializer* materializer, AELiteralList* list, Support::SharedPtr<ETValueExpr> left,
        Support::SqlTypeMetadata* comparisonType, Support::SharedPtr<DSI::ICollation> collation);

    // Puts a converting node over the operand when a column's type differs
    // from its target; an operand whose columns all match stays as it is.
    static void ConvertRelationalOperand(const std::vector<Support::SqlTypeMetadata*>& targets,
                                         AERelationalExpr* operand, Support::AutoPtr<ETRelationalExpr>& node,
                                         Support::IWarningListener* listener);

    // Whether the node of a relation inside the expression (through
    // selections and both sides of joins) is the target; the offset grows by
    // the columns of the left operands passed on the way.
    static bool FindRelationOffset(AENode* expression, ETRelationalExpr* target, uint16_t& offset);

    // The node a column reads and its number there. A column whose relation
    // lies inside a join operand that was cached into an indexed result (its
    // resolution context) reads that result at the column's place among the
    // operand's columns; the column's own number stays as it is, since it
    // names the column of its relation for every later run. Otherwise the
    // relation's own node, at the column's number; null when it has none.
    static ETRelationalExpr* ResolveColumnSource(AEColumn* column, uint16_t& columnNumber);

    // The node whose moves change the row the relation's columns read: the
    // indexed result they read (ResolveColumnSource), else the relation's
    // own node; null when it has none. A value cached over those columns
    // listens here, or it keeps the answer of a row the join has left.
    static ETRelationalExpr* ResolveRowSource(AERelationalExpr* relation);

    // The relation a column or proxy column reads; null for any other node.
    static AERelationalExpr* GetColumnRelation(AENode* node);

    // Every proxy column of the expression reads the given relation.
    static void SetProxyColumnsRelation(AENode* expression, AERelationalExpr* relation);
};

} // namespace SQLEngine
} // namespace Orvel
