// The character comparisons: plain, ANY, ALL and IN over the twelve character
// functors.

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Boolean/ETCharComparisonT.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicateT.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Given to the exceptions raised here as the source name, next to the line number.
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Boolean/ETComparisonFactoryCharacter.cpp";

// Turns the run-time operator into a functor type, so the node built here has its relation and its
// NULL rule fixed at compile time. N is 1 when NULL equals the empty string and 0 otherwise; six
// operators by two values of N give the twelve functors. For example, SE_COMP_LT with N = 1 builds
// ETCharComparisonT<ETLTCharFunctorT<1>>.
template <int32_t N>
AutoPtr<ETComparison> MakeCharComparison(int32_t comparisonOperator, SqlTypeMetadata* metadata,
                                         SharedPtr<ETValueExpr> left, SharedPtr<ETValueExpr> right,
                                         AutoPtr<DSI::ICollationComparator> comparator)
{
    // Stays null only on the path that throws, so the AutoPtr at the end always receives a node.
    ETComparison* node = nullptr;
    switch (comparisonOperator)
    {
    // Just one case runs, so the operands and the comparator are moved from at most once. The
    // operator code is passed on as well, although the functor type already implies it, because
    // the plain node's constructor takes it.
    case SE_COMP_EQ:
        node = new ETCharComparisonT<ETEQCharFunctorT<N>>(comparisonOperator, metadata, std::move(left),
                                                          std::move(right), std::move(comparator));
        break;
    case SE_COMP_NE:
        node = new ETCharComparisonT<ETNECharFunctorT<N>>(comparisonOperator, metadata, std::move(left),
                                                          std::move(right), std::move(comparator));
        break;
    case SE_COMP_GT:
        node = new ETCharComparisonT<ETGTCharFunctorT<N>>(comparisonOperator, metadata, std::move(left),
                                                          std::move(right), std::move(comparator));
        break;
    case SE_COMP_GE:
        node = new ETCharComparisonT<ETGECharFunctorT<N>>(comparisonOperator, metadata, std::move(left),
                                                          std::move(right), std::move(comparator));
        break;
    case SE_COMP_LT:
        node = new ETCharComparisonT<ETLTCharFunctorT<N>>(comparisonOperator, metadata, std::move(left),
                                                          std::move(right), std::move(comparator));
        break;
    case SE_COMP_LE:
        node = new ETCharComparisonT<ETLECharFunctorT<N>>(comparisonOperator, metadata, std::move(left),
                                                          std::move(right), std::move(comparator));
        break;
    default:
        // Does not return, hence no break. No case has moved anything by now, so the parameters
        // still own the operands and the comparator and release them as the exception unwinds.
        ETComparisonFactory::RaiseInvalidOperator("MakeNewCharComparison");
    }
    return AutoPtr<ETComparison>(node);
}

// Same selection for a comparison against a sub-query, with Node choosing between the ANY and the
// ALL form. SE_COMP_LE with the ANY node and N = 0, for example, gives
// ETAnyCharQuantifiedComparisonT<ETLECharFunctorT<0>>.
template <template <typename> class Node, int32_t N>
AutoPtr<ETBooleanExpr> MakeCharQuantifiedComparison(int32_t comparisonOperator, SqlTypeMetadata* metadata,
                                                    SharedPtr<ETValueExpr> left,
                                                    AutoPtr<ETRelationalExpr> subQuery,
                                                    AutoPtr<DSI::ICollationComparator> comparator)
{
    ETBooleanExpr* node = nullptr;
    switch (comparisonOperator)
    {
    case SE_COMP_EQ:
        // Unlike the plain node, this one is not passed the operator code: the functor type alone
        // carries the relation, so each case label must agree with its functor.
        node = new Node<ETEQCharFunctorT<N>>(metadata, std::move(left), std::move(subQuery),
                                             std::move(comparator));
        break;
    case SE_COMP_NE:
        node = new Node<ETNECharFunctorT<N>>(metadata, std::move(left), std::move(subQuery),
                                             std::move(comparator));
        break;
    case SE_COMP_GT:
        node = new Node<ETGTCharFunctorT<N>>(metadata, std::move(left), std::move(subQuery),
                                             std::move(comparator));
        break;
    case SE_COMP_GE:
        node = new Node<ETGECharFunctorT<N>>(metadata, std::move(left), std::move(subQuery),
                                             std::move(comparator));
        break;
    case SE_COMP_LT:
        node = new Node<ETLTCharFunctorT<N>>(metadata, std::move(left), std::move(subQuery),
                                             std::move(comparator));
        break;
    case SE_COMP_LE:
        node = new Node<ETLECharFunctorT<N>>(metadata, std::move(left), std::move(subQuery),
                                             std::move(comparator));
        break;
    default:
        // The sub-query has not been moved yet, so it is deleted with this call's parameters when
        // the exception leaves.
        ETComparisonFactory::RaiseInvalidOperator("MakeNewCharQuantifiedComparison");
    }
    return AutoPtr<ETBooleanExpr>(node);
}

// Shared by the three public and private builders below. The line reported is the one in this
// function whichever builder called, so the method name is what tells the callers apart.
void CheckComparator(const AutoPtr<DSI::ICollationComparator>& comparator, const char* method)
{
    if (comparator.IsNull())
    {
        throw SEInvalidArgumentException(method, SOURCE_UNIT, __LINE__);
    }
}

} // namespace

AutoPtr<ETComparison> ETComparisonFactory::MakeNewCharComparison(
    int32_t comparisonOperator, SqlTypeMetadata* metadata, SharedPtr<ETValueExpr> left,
    SharedPtr<ETValueExpr> right, AutoPtr<DSI::ICollationComparator> comparator, bool nullEqualsEmpty)
{
    // Comes before the operator is looked at: with both an empty comparator and a bad operator,
    // the comparator is what gets reported.
    CheckComparator(comparator, "MakeNewCharComparison");
    // A template argument must be a constant, so the run-time flag is turned into N = 1 or N = 0
    // by a branch.
    if (nullEqualsEmpty)
    {
        return MakeCharComparison<1>(comparisonOperator, metadata, std::move(left), std::move(right),
                                     std::move(comparator));
    }
    return MakeCharComparison<0>(comparisonOperator, metadata, std::move(left), std::move(right),
                                 std::move(comparator));
}

AutoPtr<ETBooleanExpr> ETComparisonFactory::MakeNewCharQuantifiedComparison(
    int32_t quantifier, int32_t comparisonOperator, SqlTypeMetadata* metadata, SharedPtr<ETValueExpr> left,
    AutoPtr<ETRelationalExpr> subQuery, AutoPtr<DSI::ICollationComparator> comparator, bool nullEqualsEmpty)
{
    CheckComparator(comparator, "MakeNewCharQuantifiedComparison");
    using Builder = AutoPtr<ETBooleanExpr> (*)(int32_t, SqlTypeMetadata*, SharedPtr<ETValueExpr>,
                                               AutoPtr<ETRelationalExpr>, AutoPtr<DSI::ICollationComparator>);
    // The four instances share one signature, so the choice of quantifier and NULL rule is made
    // first and the owning arguments are moved in a single call at the end.
    Builder builder = nullptr;
    if (ET_QUANTIFIER_ANY == quantifier)
    {
        builder = nullEqualsEmpty ? &MakeCharQuantifiedComparison<ETAnyCharQuantifiedComparisonT, 1>
                                  : &MakeCharQuantifiedComparison<ETAnyCharQuantifiedComparisonT, 0>;
    }
    else
    {
        // The quantifier is not validated: a value such as 7 also lands here and is treated as
        // ALL.
        builder = nullEqualsEmpty ? &MakeCharQuantifiedComparison<ETAllCharQuantifiedComparisonT, 1>
                                  : &MakeCharQuantifiedComparison<ETAllCharQuantifiedComparisonT, 0>;
    }
    // Both branches above set the pointer, so it is never null here. An invalid operator is
    // detected only inside the chosen builder.
    return builder(comparisonOperator, metadata, std::move(left), std::move(subQuery), std::move(comparator));
}

// IN means equal to some value of the sub-query, so only the EQ functor is needed and there is no
// operator to check.
AutoPtr<ETInSQPredicate> ETComparisonFactory::MakeNewCharInPredicate(
    SqlTypeMetadata* metadata, SharedPtr<ETValueExpr> left, AutoPtr<ETRelationalExpr> subQuery,
    AutoPtr<DSI::ICollationComparator> comparator, bool nullEqualsEmpty)
{
    // Reports the name of the public entry, MakeNewInPredicate, not that of this private helper.
    CheckComparator(comparator, "MakeNewInPredicate");
    if (nullEqualsEmpty)
    {
        // The NULL rule is given twice, as N in the functor type and as the last constructor
        // argument. The two must agree: 1 goes with true here, 0 with false below.
        return AutoPtr<ETInSQPredicate>(new ETCharInSQPredicateT<ETEQCharFunctorT<1>>(
            metadata, std::move(left), std::move(subQuery), std::move(comparator), true));
    }
    return AutoPtr<ETInSQPredicate>(new ETCharInSQPredicateT<ETEQCharFunctorT<0>>(
        metadata, std::move(left), std::move(subQuery), std::move(comparator), false));
}

} // namespace SQLEngine
} // namespace Orvel
