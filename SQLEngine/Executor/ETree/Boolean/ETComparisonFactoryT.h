#pragma once

// The typed builders of ETComparisonFactory, included only by the sources
// that instantiate them.

#include "SQLEngine/Executor/ETree/Boolean/ETAllQuantifiedComparisonT.h"
#include "SQLEngine/Executor/ETree/Boolean/ETAnyQuantifiedComparisonT.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFunctors.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonT.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicateT.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

template <typename T>
Support::AutoPtr<ETComparison> ETComparisonFactory::MakeNewComparisonT(int32_t comparisonOperator,
                                                                       Support::SqlTypeMetadata* metadata,
                                                                       Support::SharedPtr<ETValueExpr> left,
                                                                       Support::SharedPtr<ETValueExpr> right)
{
    ETComparison* node = nullptr;
    switch (comparisonOperator)
    {
    case SE_COMP_EQ:
        node = new ETComparisonT<ETEQFunctorT<T>>(comparisonOperator, metadata, std::move(left),
                                                  std::move(right));
        break;
    case SE_COMP_NE:
        node = new ETComparisonT<ETNEFunctorT<T>>(comparisonOperator, metadata, std::move(left),
                                                  std::move(right));
        break;
    case SE_COMP_GT:
        node = new ETComparisonT<ETGTFunctorT<T>>(comparisonOperator, metadata, std::move(left),
                                                  std::move(right));
        break;
    case SE_COMP_GE:
        node = new ETComparisonT<ETGEFunctorT<T>>(comparisonOperator, metadata, std::move(left),
                                                  std::move(right));
        break;
    case SE_COMP_LT:
        node = new ETComparisonT<ETLTFunctorT<T>>(comparisonOperator, metadata, std::move(left),
                                                  std::move(right));
        break;
    case SE_COMP_LE:
        node = new ETComparisonT<ETLEFunctorT<T>>(comparisonOperator, metadata, std::move(left),
                                                  std::move(right));
        break;
    default:
        RaiseInvalidOperator("MakeNewComparisonT");
    }
    return Support::AutoPtr<ETComparison>(node);
}

template <template <typename> class Node, typename T>
Support::AutoPtr<ETBooleanExpr> ETComparisonFactory::MakeNewQuantifiedComparisonT(
    int32_t comparisonOperator, Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
    Support::AutoPtr<ETRelationalExpr> subQuery)
{
    ETBooleanExpr* node = nullptr;
    switch (comparisonOperator)
    {
    case SE_COMP_EQ:
        node = new Node<ETEQFunctorT<T>>(metadata, std::move(left), std::move(subQuery));
        break;
    case SE_COMP_NE:
        node = new Node<ETNEFunctorT<T>>(metadata, std::move(left), std::move(subQuery));
        break;
    case SE_COMP_GT:
        node = new Node<ETGTFunctorT<T>>(metadata, std::move(left), std::move(subQuery));
        break;
    case SE_COMP_GE:
        node = new Node<ETGEFunctorT<T>>(metadata, std::move(left), std::move(subQuery));
        break;
    case SE_COMP_LT:
        node = new Node<ETLTFunctorT<T>>(metadata, std::move(left), std::move(subQuery));
        break;
    case SE_COMP_LE:
        node = new Node<ETLEFunctorT<T>>(metadata, std::move(left), std::move(subQuery));
        break;
    default:
        RaiseInvalidOperator("MakeNewQuantifiedComparisonT");
    }
    return Support::AutoPtr<ETBooleanExpr>(node);
}

template <typename T>
Support::AutoPtr<ETInSQPredicate>
ETComparisonFactory::MakeNewInPredicateT(Support::SqlTypeMetadata* metadata,
                                         Support::SharedPtr<ETValueExpr> left,
                                         Support::AutoPtr<ETRelationalExpr> subQuery)
{
    return Support::AutoPtr<ETInSQPredicate>(
        new ETInSQPredicateT<ETEQFunctorT<T>>(metadata, std::move(left), std::move(subQuery)));
}

} // namespace SQLEngine
} // namespace Orvel

#define ET_INSTANTIATE_COMPARISON_T(Name, Type)                                                              \
    template Support::AutoPtr<ETComparison> ETComparisonFactory::MakeNewComparisonT<Type>(                   \
        int32_t, Support::SqlTypeMetadata*, Support::SharedPtr<ETValueExpr>,                                 \
        Support::SharedPtr<ETValueExpr>);
#define ET_INSTANTIATE_ANY_COMPARISON_T(Name, Type)                                                          \
    template Support::AutoPtr<ETBooleanExpr>                                                                 \
    ETComparisonFactory::MakeNewQuantifiedComparisonT<ETAnyQuantifiedComparisonT, Type>(                     \
        int32_t, Support::SqlTypeMetadata*, Support::SharedPtr<ETValueExpr>,                                 \
        Support::AutoPtr<ETRelationalExpr>);
#define ET_INSTANTIATE_ALL_COMPARISON_T(Name, Type)                                                          \
    template Support::AutoPtr<ETBooleanExpr>                                                                 \
    ETComparisonFactory::MakeNewQuantifiedComparisonT<ETAllQuantifiedComparisonT, Type>(                     \
        int32_t, Support::SqlTypeMetadata*, Support::SharedPtr<ETValueExpr>,                                 \
        Support::AutoPtr<ETRelationalExpr>);
#define ET_INSTANTIATE_IN_PREDICATE_T(Name, Type)                                                            \
    template Support::AutoPtr<ETInSQPredicate> ETComparisonFactory::MakeNewInPredicateT<Type>(               \
        Support::SqlTypeMetadata*, Support::SharedPtr<ETValueExpr>, Support::AutoPtr<ETRelationalExpr>);
