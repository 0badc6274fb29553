/*
 * Builds the execution nodes of comparisons, quantified comparisons and IN predicates. The three
 * predicate methods materialize the left value, settle the types the sides are fetched in, coerce
 * to them, and then choose between a set lookup, a functor of the data store and a node that
 * compares value by value. Sub-queries are built by a materializer of their own before a set or
 * the factory reads them. The order matters: probes are made from operands already coerced, and a
 * left value that reads no row is registered only once its predicate exists.
 */
#include "SQLEngine/Executor/Materializer/ETComparisonMaterializer.h"

#include <memory>
#include <string>

#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AELiteralList.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/IFunctorFactory.h"
#include "SQLEngine/Executor/ETExpressionListeners.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComplexBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInListPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSetSQPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInVLPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETNot.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/Executor/ETree/Value/ETConvertNodes.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"
#include "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETComparisonMaterializer.cpp";

// The one value of a side; a row value is refused.
AEValueExpr* SingleValue(AEValueList* list)
{
    // A row such as (a, b) has two children and is refused here, as are an empty list and a
    // missing one, so the callers can use the result as one scalar operand.
    if ((nullptr == list) || (1 != list->GetNumChildren()))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(RowConstructorNotSupported), {});
    }
    return list->GetChild(0)->GetAsValueExpr();
}

SharedPtr<DSI::ICollation> CollationOf(AEBooleanExpr* node)
{
    // A comparison without column metadata has no collation; the empty pointer is passed on as it
    // is to the factories and comparators.
    const DSI::DSIColumnMetadata* column = node->GetColumnMetadata();
    return (nullptr == column) ? SharedPtr<DSI::ICollation>() : column->GetCollation();
}

// The predicate, holding its left value when that value reads no row.
AutoPtr<ETBooleanExpr> HoldLeftOperand(AutoPtr<ETComplexBooleanExpr> predicate, AEValueExpr* leftNode)
{
    // A value that reads no row stays the same from row to row, so the predicate can hold it
    // instead of computing it for each one. The registration must come before Detach, which takes
    // the predicate out of this pointer.
    if (ETMaterializerUtils::IsRowIndependent(leftNode))
    {
        RegisterExpressionListener(predicate->HoldLeftOperand(), leftNode, nullptr);
    }
    return AutoPtr<ETBooleanExpr>(predicate.Detach());
}

// The IN list, its left value held when the list is a set and the value
// reads no row (the equalities hold their operands themselves).
AutoPtr<ETBooleanExpr> HoldLeftOfSet(AutoPtr<ETBooleanExpr> in, AEValueExpr* leftNode)
{
    // The cast below is valid only for this node type. A null result, or another kind of predicate
    // such as an OR of equalities, goes back to the caller unchanged.
    if (in.IsNull() || (ET_NT_IN_LIST_PREDICATE != in->GetNodeType()))
    {
        return in;
    }
    ETInListPredicate* list = static_cast<ETInListPredicate*>(in.Get());
    if (list->UsesSet() && ETMaterializerUtils::IsRowIndependent(leftNode))
    {
        RegisterExpressionListener(list->HoldLeftOperand(), leftNode, nullptr);
    }
    return in;
}

// The types the two sides of a comparison are fetched in: each side's own
// where it is compared exactly in it (an integer against floating values,
// see MakeExactOperandType), else the comparison type.
class SideTypes
{
public:
    // MakeExactOperandType gives null for a side that has no exact type of its own; Own passes
    // that null on, and Fetched replaces it with the comparison type.
    SideTypes(const SqlTypeMetadata& left, const SqlTypeMetadata& right, SqlTypeMetadata* type)
        : m_left(ETComparisonFactory::MakeExactOperandType(left, *type)),
          m_right(ETComparisonFactory::MakeExactOperandType(right, *type)), m_type(type)
    {}

    // Whether the right side has a type of its own: a set of the comparison
    // type would hold it rounded (a left integer probes it exactly, see
    // ETMaterializerUtils::MakeSetProbe).
    bool IsRightExact() const { return !m_right.IsNull(); }
    // The side's own type, or null for the comparison type (as the factory
    // takes them).
    SqlTypeMetadata* Own(bool isLeft) const { return (isLeft ? m_left : m_right).Get(); }
    // The type the side is fetched in.
    SqlTypeMetadata* Fetched(bool isLeft) const
    {
        SqlTypeMetadata* own = Own(isLeft);
        return (nullptr == own) ? m_type : own;
    }

private:
    AutoPtr<SqlTypeMetadata> m_left;
    AutoPtr<SqlTypeMetadata> m_right;
    SqlTypeMetadata* m_type;
};

// The sub-query as a set of the comparison type reads it: values compared
// in their own type (fetched in it) come as they compare, a whole number
// the floating type does not hold exactly as NaN, which the set leaves out.
AutoPtr<ETRelationalExpr> SetValuesOf(AutoPtr<ETRelationalExpr> subQuery, const SideTypes& sides,
                                      Support::IWarningListener* listener)
{
    // Rounding is what this avoids. With a DOUBLE comparison type the integer 9007199254740993
    // would round to 9007199254740992, and a set holding the rounded value would report a match
    // for a number the sub-query never returned. A right side without a type of its own was
    // already fetched in the comparison type and needs no further node.
    if (!sides.IsRightExact())
    {
        return subQuery;
    }
    return AutoPtr<ETRelationalExpr>(new ETRelationalConvert(std::move(subQuery), {sides.Own(false)}, listener, true));
}

} // namespace

ETComparisonMaterializer::ETComparisonMaterializer(ETOrvelMaterializer* materializer)
    : m_materializer(materializer)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETComparisonMaterializer", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<ETBooleanExpr> ETComparisonMaterializer::MaterializeComparison(AEComparison* node)
{
    AEValueExpr* leftNode = SingleValue(node->GetLeftOperand());
    AEValueExpr* rightNode = SingleValue(node->GetRightOperand());
    SharedPtr<ETValueExpr> left = ETValueExprMaterializer(m_materializer).Materialize(leftNode);
    SharedPtr<ETValueExpr> right = ETValueExprMaterializer(m_materializer).Materialize(rightNode);
    SqlTypeMetadata* type = node->GetMetadata();
    // The types are taken from the algebraic nodes, before any coercion. An INTEGER column against
    // a DOUBLE may thus keep its own type on the left while the right is fetched as the comparison
    // type.
    const SideTypes sides(*leftNode->GetMetadata(), *rightNode->GetMetadata(), type);
    left = m_materializer->CoerceOperand(leftNode, left, sides.Fetched(true));
    right = m_materializer->CoerceOperand(rightNode, right, sides.Fetched(false));
    // A join or correlated index of the comparison type reads its key and
    // probe through the comparison's operands.
    if (SE_COMP_EQ == node->GetComparisonOp())
    {
        left = ETMaterializerUtils::MakeSetProbe(leftNode, left, type);
        right = ETMaterializerUtils::MakeSetProbe(rightNode, right, type);
    }
    else
    {
        left = ETMaterializerUtils::MakeRangeProbe(leftNode, left, type, node->GetComparisonOp(), true);
        right = ETMaterializerUtils::MakeRangeProbe(rightNode, right, type, node->GetComparisonOp(), false);
    }
    SharedPtr<DSI::ICollation> collation = CollationOf(node);
    // The sides' own types go along because the operands may not be in the comparison type; a null
    // tells the factory that the side is.
    AutoPtr<ETComparison> comparison = ETComparisonFactory::MakeNewComparison(
        node->GetComparisonOp(), type, collation, left, right, m_materializer->GetFunctorFactory(),
        m_materializer->IsTreatNullAsEmpty(), sides.Own(true), sides.Own(false));
    // Whether an operand reads a row is asked of the algebraic nodes, while the holding is done on
    // the finished comparison, so this has to follow the factory call.
    ETMaterializerUtils::HoldRowIndependentOperands(*comparison, leftNode, rightNode);
    return AutoPtr<ETBooleanExpr>(comparison.Detach());
}

AutoPtr<ETBooleanExpr> ETComparisonMaterializer::MaterializeQuantifiedComparison(AEQuantifiedComparison* node)
{
    AEValueExpr* leftNode = SingleValue(node->GetLeftOperand());
    SharedPtr<ETValueExpr> left = ETValueExprMaterializer(m_materializer).Materialize(leftNode);
    SqlTypeMetadata* type = node->GetMetadata();
    AERelationalExpr* rightNode = node->GetRightOperand();
    // Only column 0 of the sub-query takes part, since the left side is a single value.
    const SideTypes sides(*leftNode->GetMetadata(), *rightNode->GetColumn(0)->GetMetadata(), type);
    AutoPtr<ETRelationalExpr> subQuery = MaterializeConvertedSubQuery(rightNode, sides.Fetched(false));
    left = m_materializer->CoerceOperand(leftNode, left, sides.Fetched(true));
    SharedPtr<DSI::ICollation> collation = CollationOf(node);
    // "= ANY" is IN; "<> ALL" is NOT IN, NULLs and empty sub-query alike.
    const int32_t quantifier = node->GetQuantifier();
    const int32_t comparison = node->GetComparisonOp();
    // Only these two forms ask for plain membership. For x <> ANY over the values 1 and 2, x = 1
    // is in the list and the predicate is still true because of the 2, so such forms go to the
    // factory below.
    const bool isIn = (SE_QUANT_ANY == quantifier) && (SE_COMP_EQ == comparison);
    const bool isNotIn = (SE_QUANT_ALL == quantifier) && (SE_COMP_NE == comparison);
    if ((isIn || isNotIn) && CanProbeSet(rightNode, type, collation))
    {
        // The set is built and probed in the comparison type, so the left value goes through
        // MakeSetProbe and the sub-query through SetValuesOf; the comparator must use the same
        // type and collation.
        AutoPtr<ETInSetSQPredicate> set(new ETInSetSQPredicate(
            type, ETMaterializerUtils::MakeSetProbe(leftNode, left, type),
            SetValuesOf(std::move(subQuery), sides, m_materializer->GetWarningListener()),
            MakeBuiltInCellComparator(*type, collation, false)));
        AutoPtr<ETBooleanExpr> in = HoldLeftOperand(std::move(set), leftNode);
        // NOT IN is the same set predicate under a NOT. For x = 3 over the values 1 and 2 the
        // lookup is false and the result true, just as 3 <> 1 and 3 <> 2 both hold. The left value
        // is already held by the inner predicate.
        return isIn ? std::move(in) : AutoPtr<ETBooleanExpr>(new ETNot(std::move(in)));
    }
    // The sub-query is still intact here, because the branch that moves it into a set has
    // returned.
    AutoPtr<ETBooleanExpr> quantified = ETComparisonFactory::MakeNewQuantifiedComparison(
        node->GetQuantifier(), node->GetComparisonOp(), type, collation, left, std::move(subQuery),
        m_materializer->IsTreatNullAsEmpty(), sides.Own(true), sides.Own(false));
    // Every quantified comparison the factory makes compares against its
    // sub-query's rows.
    AutoPtr<ETComplexBooleanExpr> complex(static_cast<ETComplexBooleanExpr*>(quantified.Detach()));
    return HoldLeftOperand(std::move(complex), leftNode);
}

AutoPtr<ETBooleanExpr> ETComparisonMaterializer::MaterializeInPredicate(AEInPredicate* node)
{
    AEValueExpr* leftNode = SingleValue(node->GetLeftOperand());
    SharedPtr<ETValueExpr> left = ETValueExprMaterializer(m_materializer).Materialize(leftNode);
    SqlTypeMetadata* type = node->GetMetadata();
    SharedPtr<DSI::ICollation> collation = CollationOf(node);
    AENode* right = node->GetRightOperand();
    // A missing right operand is given the value list type so that its node type is never read; it
    // ends in the exception below.
    const AENodeType rightType = (nullptr == right) ? AE_NT_VALUE_LIST : right->GetNodeType();
    // A table node stands here when a data store took the whole sub-query; both kinds are
    // relational and share this path.
    if ((AE_NT_SUBQUERY == rightType) || (AE_NT_TABLE == rightType))
    {
        AERelationalExpr* rightNode = right->GetAsRelationalExpr();
        const SideTypes sides(*leftNode->GetMetadata(), *rightNode->GetColumn(0)->GetMetadata(), type);
        left = m_materializer->CoerceOperand(leftNode, left, sides.Fetched(true));
        AutoPtr<ETRelationalExpr> subQuery = MaterializeConvertedSubQuery(rightNode, sides.Fetched(false));
        AutoPtr<ETComplexBooleanExpr> in;
        if (CanProbeSet(right, type, collation))
        {
            in.Reset(new ETInSetSQPredicate(type, ETMaterializerUtils::MakeSetProbe(leftNode, left, type),
                                            SetValuesOf(std::move(subQuery), sides, m_materializer->GetWarningListener()),
                                            MakeBuiltInCellComparator(*type, collation, false)));
        }
        else
        {
            in = ETComparisonFactory::MakeNewInPredicate(
                type, collation, left, std::move(subQuery), m_materializer->GetFunctorFactory(),
                m_materializer->IsTreatNullAsEmpty(), sides.Own(true), sides.Own(false));
        }
        return HoldLeftOperand(std::move(in), leftNode);
    }
    // For a list the left value is coerced straight to the comparison type; no exact side types
    // are worked out in this method as they are for a sub-query.
    left = m_materializer->CoerceOperand(leftNode, left, type);
    AutoPtr<IComparisonFunctor> functor;
    if (IFunctorFactory* factory = m_materializer->GetFunctorFactory())
    {
        functor = factory->CreateComparisonFunctor(0, type, collation);
    }
    // A functor rules the set out, since the data store's own comparison then has to decide. A
    // null set means the literals could not be taken that way, and the list goes on to the general
    // path below.
    if ((AE_NT_LITERAL_LIST == rightType) && functor.IsNull())
    {
        AutoPtr<ETBooleanExpr> set = ETMaterializerUtils::MaterializeLiteralListAsSet(
            m_materializer, right->GetAsLiteralList(), ETMaterializerUtils::MakeSetProbe(leftNode, left, type),
            type, collation);
        if (!set.IsNull())
        {
            return HoldLeftOfSet(std::move(set), leftNode);
        }
    }
    // Any right side that yields no value list, the missing one included, is an invalid tree at
    // this point.
    AEValueList* values = (nullptr == right) ? nullptr : node->GetValueList();
    if (nullptr == values)
    {
        throw AEInvalidAetException({Support::orvel_wstring::FromAscii(SOURCE_UNIT),
                                     Support::orvel_wstring::FromAscii(std::to_string(__LINE__))});
    }
    // The functor compares the left value with each item, so the items are first brought to the
    // same type as the left value.
    if (!functor.IsNull())
    {
        AutoPtr<ETValueList> list = MaterializeValueList(values, type);
        return AutoPtr<ETBooleanExpr>(new ETInVLPredicate(type, left, std::move(list), std::move(functor)));
    }
    // Without a functor the list is compared as equalities. The helper may still return an IN list
    // that uses a set, which is why its result passes through HoldLeftOfSet.
    return HoldLeftOfSet(ETMaterializerUtils::MaterializeInListAsEqualities(m_materializer, values, leftNode,
                                                                            left, type, node),
                         leftNode);
}

bool ETComparisonMaterializer::CanProbeSet(AENode* subQuery, SqlTypeMetadata* type,
                                           SharedPtr<DSI::ICollation>& collation)
{
    // A correlated sub-query can give other rows for each outer row, so a set filled once would be
    // stale. The node type is tested first because only a sub-query node can be asked whether it
    // is correlated.
    const bool readsOuterRow = (AE_NT_SUBQUERY == subQuery->GetNodeType()) &&
                               subQuery->GetAsRelationalExpr()->GetAsSubQuery()->IsCorrelated();
    // Treating NULL as the empty string touches character types only, so under that setting a
    // numeric comparison may still use a set.
    const bool nullIsEmpty = m_materializer->IsTreatNullAsEmpty() && type->IsCharacterOrWide();
    if (readsOuterRow || nullIsEmpty || !ETMaterializerUtils::HasSetOrder(*type))
    {
        return false;
    }
    // A data store's own equality decides instead, row by row.
    IFunctorFactory* factory = m_materializer->GetFunctorFactory();
    return (nullptr != factory) && factory->CreateComparisonFunctor(SE_COMP_EQ, type, collation).IsNull();
}

AutoPtr<ETRelationalExpr> ETComparisonMaterializer::MaterializeSubQuery(AERelationalExpr* subQuery)
{
    // The nested materializer lives only for this call, while the tree it built is returned. The
    // null container keeps the outer query's filters from being pushed into the sub-query.
    AutoPtr<ETOrvelMaterializer> materializer = m_materializer->CreateSubQueryMaterializer();
    AutoPtr<ETRelationalExpr> result = ETRelationalExprMaterializer(materializer.Get(), nullptr).Materialize(subQuery);
    if (AE_NT_TABLE != subQuery->GetNodeType())
    {
        return result; // a sub-query node keeps its rows when it reads no outer row
    }
    // A table in the sub-query's place (a data store took the sub-query
    // whole) is read again at every evaluation: its column 0, the one the
    // predicate reads, is kept for the execution instead.
    std::unique_ptr<DSI::IColumns> columns(
        new ColumnSubsetView({0}, subQuery->GetAsTable()->GetTable()->GetSelectColumns()));
    return AutoPtr<ETRelationalExpr>(
        new ETRelationalCache(std::move(result), std::move(columns), m_materializer->GetCancelFlag()));
}

AutoPtr<ETRelationalExpr> ETComparisonMaterializer::MaterializeConvertedSubQuery(AERelationalExpr* subQuery,
                                                                                 SqlTypeMetadata* target)
{
    AutoPtr<ETRelationalExpr> result = MaterializeSubQuery(subQuery);
    SqlTypeMetadata* columnType = subQuery->GetColumn(0)->GetMetadata();
    // When the types are equal the sub-query is returned as it was built, with no node added above
    // it.
    if (!target->IsEqual(*columnType))
    {
        result =
            CreateRelationalConvertNode(columnType, std::move(result), m_materializer->GetWarningListener());
    }
    return result;
}

AutoPtr<ETValueList> ETComparisonMaterializer::MaterializeValueList(AEValueList* list,
                                                                    SqlTypeMetadata* target)
{
    // The items keep their order, and an empty list gives an empty ETValueList. With a DOUBLE
    // target the list (1, 2.5) gives two elements, the first under a conversion from its integer
    // type.
    AutoPtr<ETValueList> result(new ETValueList());
    for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
    {
        AEValueExpr* item = list->GetChild(i)->GetAsValueExpr();
        SharedPtr<ETValueExpr> value = ETValueExprMaterializer(m_materializer).Materialize(item);
        result->AddElement(m_materializer->CoerceOperand(item, value, target));
    }
    return result;
}

} // namespace SQLEngine
} // namespace Orvel
