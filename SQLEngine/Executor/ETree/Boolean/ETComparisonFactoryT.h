/*
 * Turns an operator code and a pair of value types into a concrete comparison, quantified or IN
 * node, and supplies the macros that instantiate those builders. Each builder picks a functor type
 * over T and R once, so the node needs no further switch on the operator. The bodies are kept out
 * of ETComparisonFactory.h, so callers that include only that header link against the explicit
 * instances. A source gets these by passing one of the macros at the end to a type list from
 * ETComparisonFactory.h, inside the Orvel::SQLEngine namespace. A pair of types no source
 * instantiates fails at link time, not at compile time.
 */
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

// T is the type of the left value and R that of the right one; R falls back to T through the
// default in the class declaration. With T = long long and R = double, SE_COMP_GT builds
// ETComparisonT<ETGTFunctorT<long long, double>>, which sees both values unconverted.
template <typename T, typename R>
Support::AutoPtr<ETComparison> ETComparisonFactory::MakeNewComparisonT(
    int32_t comparisonOperator, Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
    Support::SharedPtr<ETValueExpr> right, Support::SqlTypeMetadata* leftType, Support::SqlTypeMetadata* rightType)
{
    // Set by every case that returns from the switch; the default throws, so a null node is never
    // wrapped.
    ETComparison* node = nullptr;
    switch (comparisonOperator)
    {
    case SE_COMP_EQ:
        // The two side types go to the node unchanged, null included; they are null by default
        // when both sides use the comparison's own metadata.
        node = new ETComparisonT<ETEQFunctorT<T, R>>(comparisonOperator, metadata, std::move(left),
                                                     std::move(right), leftType, rightType);
        break;
    case SE_COMP_NE:
        node = new ETComparisonT<ETNEFunctorT<T, R>>(comparisonOperator, metadata, std::move(left),
                                                     std::move(right), leftType, rightType);
        break;
    case SE_COMP_GT:
        node = new ETComparisonT<ETGTFunctorT<T, R>>(comparisonOperator, metadata, std::move(left),
                                                     std::move(right), leftType, rightType);
        break;
    case SE_COMP_GE:
        node = new ETComparisonT<ETGEFunctorT<T, R>>(comparisonOperator, metadata, std::move(left),
                                                     std::move(right), leftType, rightType);
        break;
    case SE_COMP_LT:
        node = new ETComparisonT<ETLTFunctorT<T, R>>(comparisonOperator, metadata, std::move(left),
                                                     std::move(right), leftType, rightType);
        break;
    case SE_COMP_LE:
        node = new ETComparisonT<ETLEFunctorT<T, R>>(comparisonOperator, metadata, std::move(left),
                                                     std::move(right), leftType, rightType);
        break;
    default:
        // Reached before any case has moved the operands, so both shares are still held by the
        // parameters and dropped on unwinding.
        RaiseInvalidOperator("MakeNewComparisonT");
    }
    return Support::AutoPtr<ETComparison>(node);
}

// Node takes a single type parameter, the functor, which bundles the operator with T and R. One
// body can therefore serve both quantifiers: SE_COMP_EQ over int with the ANY node gives
// ETAnyQuantifiedComparisonT<ETEQFunctorT<int, int>>.
template <template <typename> class Node, typename T, typename R>
Support::AutoPtr<ETBooleanExpr> ETComparisonFactory::MakeNewQuantifiedComparisonT(
    int32_t comparisonOperator, Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
    Support::AutoPtr<ETRelationalExpr> subQuery, Support::SqlTypeMetadata* leftType,
    Support::SqlTypeMetadata* rightType)
{
    ETBooleanExpr* node = nullptr;
    switch (comparisonOperator)
    {
    case SE_COMP_EQ:
        // The node's constructor gets no operator code, so a functor placed under the wrong label
        // would change the result with nothing else to reveal it.
        node = new Node<ETEQFunctorT<T, R>>(metadata, std::move(left), std::move(subQuery), leftType, rightType);
        break;
    case SE_COMP_NE:
        node = new Node<ETNEFunctorT<T, R>>(metadata, std::move(left), std::move(subQuery), leftType, rightType);
        break;
    case SE_COMP_GT:
        node = new Node<ETGTFunctorT<T, R>>(metadata, std::move(left), std::move(subQuery), leftType, rightType);
        break;
    case SE_COMP_GE:
        node = new Node<ETGEFunctorT<T, R>>(metadata, std::move(left), std::move(subQuery), leftType, rightType);
        break;
    case SE_COMP_LT:
        node = new Node<ETLTFunctorT<T, R>>(metadata, std::move(left), std::move(subQuery), leftType, rightType);
        break;
    case SE_COMP_LE:
        node = new Node<ETLEFunctorT<T, R>>(metadata, std::move(left), std::move(subQuery), leftType, rightType);
        break;
    default:
        // The sub-query is still owned by the parameter at this point and is deleted as the
        // exception unwinds.
        RaiseInvalidOperator("MakeNewQuantifiedComparisonT");
    }
    return Support::AutoPtr<ETBooleanExpr>(node);
}

// Fixed to the equality functor, so there is no operator argument and no invalid-operator error.
// Mixed pairs work as in the other builders: T is the type of the tested value, R that of the
// sub-query's values.
template <typename T, typename R>
Support::AutoPtr<ETInSQPredicate>
ETComparisonFactory::MakeNewInPredicateT(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                                         Support::AutoPtr<ETRelationalExpr> subQuery,
                                         Support::SqlTypeMetadata* leftType, Support::SqlTypeMetadata* rightType)
{
    return Support::AutoPtr<ETInSQPredicate>(new ETInSQPredicateT<ETEQFunctorT<T, R>>(
        metadata, std::move(left), std::move(subQuery), leftType, rightType));
}

} // namespace SQLEngine
} // namespace Orvel

// The one-type form repeats its type for both sides: X(INT, int) becomes MakeNewComparisonT<int,
// int>.
#define ET_INSTANTIATE_COMPARISON_T(Name, Type) ET_INSTANTIATE_MIXED_COMPARISON_T(Name, Type, Name, Type)
// An explicit instantiation, whose parameter list must match the declaration in the class exactly;
// change both together. The names are unused and are accepted only because the type lists pass
// them. The closing semicolon is part of the macro, since the lists put nothing between their
// entries.
#define ET_INSTANTIATE_MIXED_COMPARISON_T(Name, Type, RightName, RightType)                                  \
    template Support::AutoPtr<ETComparison> ETComparisonFactory::MakeNewComparisonT<Type, RightType>(        \
        int32_t, Support::SqlTypeMetadata*, Support::SharedPtr<ETValueExpr>, Support::SharedPtr<ETValueExpr>, \
        Support::SqlTypeMetadata*, Support::SqlTypeMetadata*);
// ANY and ALL have macros of their own, so their instances can be compiled in different sources.
#define ET_INSTANTIATE_ANY_COMPARISON_T(Name, Type) ET_INSTANTIATE_MIXED_ANY_COMPARISON_T(Name, Type, Name, Type)
#define ET_INSTANTIATE_MIXED_ANY_COMPARISON_T(Name, Type, RightName, RightType)                              \
    template Support::AutoPtr<ETBooleanExpr>                                                                 \
    ETComparisonFactory::MakeNewQuantifiedComparisonT<ETAnyQuantifiedComparisonT, Type, RightType>(          \
        int32_t, Support::SqlTypeMetadata*, Support::SharedPtr<ETValueExpr>, Support::AutoPtr<ETRelationalExpr>, \
        Support::SqlTypeMetadata*, Support::SqlTypeMetadata*);
#define ET_INSTANTIATE_ALL_COMPARISON_T(Name, Type) ET_INSTANTIATE_MIXED_ALL_COMPARISON_T(Name, Type, Name, Type)
// Takes the four arguments of ET_COMPARISON_EXACT_MIXED_TYPES: X(FLOAT, float, LONG_LONG, long
// long) instantiates the ALL builder with T = float and R = long long. The order matters, as the
// reversed pair is a separate instance.
#define ET_INSTANTIATE_MIXED_ALL_COMPARISON_T(Name, Type, RightName, RightType)                              \
    template Support::AutoPtr<ETBooleanExpr>                                                                 \
    ETComparisonFactory::MakeNewQuantifiedComparisonT<ETAllQuantifiedComparisonT, Type, RightType>(          \
        int32_t, Support::SqlTypeMetadata*, Support::SharedPtr<ETValueExpr>, Support::AutoPtr<ETRelationalExpr>, \
        Support::SqlTypeMetadata*, Support::SqlTypeMetadata*);
// Applied to the 24 value types and the 14 mixed pairs, this yields 38 instances. No mixed pair
// has equal sides, so none is instantiated twice, which the language forbids.
#define ET_INSTANTIATE_IN_PREDICATE_T(Name, Type) ET_INSTANTIATE_MIXED_IN_PREDICATE_T(Name, Type, Name, Type)
#define ET_INSTANTIATE_MIXED_IN_PREDICATE_T(Name, Type, RightName, RightType)                                \
    template Support::AutoPtr<ETInSQPredicate> ETComparisonFactory::MakeNewInPredicateT<Type, RightType>(    \
        Support::SqlTypeMetadata*, Support::SharedPtr<ETValueExpr>, Support::AutoPtr<ETRelationalExpr>,      \
        Support::SqlTypeMetadata*, Support::SqlTypeMetadata*);
