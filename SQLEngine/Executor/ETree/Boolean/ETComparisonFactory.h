#pragma once

#include <cstdint>

#include "DSI/ICollation.h"
#include "DSI/ICollationComparator.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFunctors.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class ETComparison;
class ETInSQPredicate;
class IFunctorFactory;

// The value types the typed comparisons are built over, as X(NAME, type), in
// the order of ETComparisonValueType; the three groups are instantiated in
// sources of their own.
#define ET_COMPARISON_NUMBER_TYPES(X)                                                                        \
    X(SIGNED_CHAR, signed char)                                                                              \
    X(UNSIGNED_CHAR, unsigned char)                                                                          \
    X(SHORT, short)                                                                                          \
    X(UNSIGNED_SHORT, unsigned short)                                                                        \
    X(INT, int)                                                                                              \
    X(UNSIGNED_INT, unsigned int)                                                                            \
    X(LONG_LONG, long long)                                                                                  \
    X(UNSIGNED_LONG_LONG, unsigned long long)                                                                \
    X(FLOAT, float)                                                                                          \
    X(DOUBLE, double)
#define ET_COMPARISON_RECORD_TYPES(X)                                                                        \
    X(EXACT_NUMERIC, Support::TDWExactNumericType)                                                           \
    X(DATE, Support::TDWDate)                                                                                \
    X(TIME, Support::TDWTime)                                                                                \
    X(TIMESTAMP, Support::TDWTimestamp)                                                                      \
    X(GUID, Support::TDWGuid)
#define ET_COMPARISON_INTERVAL_TYPES(X)                                                                      \
    X(SINGLE_FIELD_INTERVAL, Support::TDWSingleFieldInterval)                                                \
    X(YEAR_MONTH_INTERVAL, Support::TDWYearMonthInterval)                                                    \
    X(DAY_HOUR_INTERVAL, Support::TDWDayHourInterval)                                                        \
    X(DAY_MINUTE_INTERVAL, Support::TDWDayMinuteInterval)                                                    \
    X(DAY_SECOND_INTERVAL, Support::TDWDaySecondInterval)                                                    \
    X(HOUR_MINUTE_INTERVAL, Support::TDWHourMinuteInterval)                                                  \
    X(HOUR_SECOND_INTERVAL, Support::TDWHourSecondInterval)                                                  \
    X(MINUTE_SECOND_INTERVAL, Support::TDWMinuteSecondInterval)                                              \
    X(SECOND_INTERVAL, Support::TDWSecondInterval)
// The pairs of value types compared by their exact values (an integer or a
// decimal and a floating value, or 64-bit integers of either signedness), as
// X(LEFT_NAME, left type, RIGHT_NAME, right type).
#define ET_COMPARISON_EXACT_MIXED_TYPES(X)                                                                   \
    X(LONG_LONG, long long, UNSIGNED_LONG_LONG, unsigned long long)                                          \
    X(UNSIGNED_LONG_LONG, unsigned long long, LONG_LONG, long long)                                          \
    X(LONG_LONG, long long, FLOAT, float)                                                                    \
    X(LONG_LONG, long long, DOUBLE, double)                                                                  \
    X(UNSIGNED_LONG_LONG, unsigned long long, FLOAT, float)                                                  \
    X(UNSIGNED_LONG_LONG, unsigned long long, DOUBLE, double)                                                \
    X(FLOAT, float, LONG_LONG, long long)                                                                    \
    X(DOUBLE, double, LONG_LONG, long long)                                                                  \
    X(FLOAT, float, UNSIGNED_LONG_LONG, unsigned long long)                                                  \
    X(DOUBLE, double, UNSIGNED_LONG_LONG, unsigned long long)                                                \
    X(EXACT_NUMERIC, Support::TDWExactNumericType, FLOAT, float)                                             \
    X(EXACT_NUMERIC, Support::TDWExactNumericType, DOUBLE, double)                                           \
    X(FLOAT, float, EXACT_NUMERIC, Support::TDWExactNumericType)                                             \
    X(DOUBLE, double, EXACT_NUMERIC, Support::TDWExactNumericType)
#define ET_COMPARISON_VALUE_TYPES(X)                                                                         \
    ET_COMPARISON_NUMBER_TYPES(X) ET_COMPARISON_RECORD_TYPES(X) ET_COMPARISON_INTERVAL_TYPES(X)

// How a comparison of an SQL type is built: over one of the value types, as
// character data, or refused (binary or unknown types).
enum ETComparisonValueType : int32_t
{
#define ET_DECLARE_VALUE_TYPE(Name, Type) ET_VT_##Name,
    ET_COMPARISON_VALUE_TYPES(ET_DECLARE_VALUE_TYPE)
#undef ET_DECLARE_VALUE_TYPE
        ET_VT_COUNT,
    ET_VT_CHARACTER = ET_VT_COUNT,
    ET_VT_BINARY,
    ET_VT_UNKNOWN,
};

// Builds the comparison nodes of the execution tree: one decision on the SQL
// type and one on the operator per node, at materialization, never per row.
// Holds no state. Every operation returns a node the caller owns or throws;
// whatever it was given and did not hand to a node is released (operand
// shares dropped, sub-queries and comparators deleted). Operators are
// SEComparisonType codes.
class ETComparisonFactory
{
public:
    // left op right. The data store's functor factory is asked first (a null
    // factory counts as one with no functor): its functor gives a plain
    // ETComparison whatever the type. Otherwise character types compare
    // through the collation's comparator (the default collation when none is
    // given), under NULL-equals-empty when the flag is set; binary types
    // through the same nodes with a comparator of bytes, NULL never empty; the
    // 24 value types get a typed node. Absent operands or metadata raise
    // "InvalidArgument" before anything else; other types
    // "InvalidSqlDataType" (HY004); an operator outside 0..5 "InvalidArgument"
    // (the type is judged first). A side's type, when given (see
    // MakeExactOperandType), is the one its value is fetched in: an integer
    // against a floating value then compares by their exact values, and the
    // functor factory is not asked (its functors compare the metadata's type).
    static Support::AutoPtr<ETComparison>
    MakeNewComparison(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                      Support::SharedPtr<DSI::ICollation>& collation, Support::SharedPtr<ETValueExpr> left,
                      Support::SharedPtr<ETValueExpr> right, IFunctorFactory* functorFactory,
                      bool nullEqualsEmpty, Support::SqlTypeMetadata* leftType = nullptr,
                      Support::SqlTypeMetadata* rightType = nullptr);

    // The type a value of type own is fetched in to be compared under the
    // comparison type: an integer compared as a floating value (REAL, FLOAT,
    // DOUBLE) that may not hold it exactly (a BIGINT, an INTEGER against
    // REAL) keeps its exact value as BIGINT, unsigned for an unsigned
    // BIGINT, a decimal (NUMERIC, DECIMAL) as NUMERIC with the value's own
    // scale; empty when the comparison type serves. Converted to DOUBLE,
    // 2^53 + 1 would equal 2^53.
    static Support::AutoPtr<Support::SqlTypeMetadata> MakeExactOperandType(const Support::SqlTypeMetadata& own,
                                                                           const Support::SqlTypeMetadata& comparison);
    // Whether MakeExactOperandType gives a type of its own for the value:
    // a set or an index keyed by the comparison type would round it.
    static bool IsComparedInOwnType(const Support::SqlTypeMetadata& own,
                                    const Support::SqlTypeMetadata& comparison);

    // value op ANY (quantifier 1) or ALL (any other quantifier) (sub-query),
    // without a data store's functor; otherwise as MakeNewComparison (the
    // right type is the sub-query's values').
    static Support::AutoPtr<ETBooleanExpr> MakeNewQuantifiedComparison(
        int32_t quantifier, int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
        Support::SharedPtr<DSI::ICollation>& collation, Support::SharedPtr<ETValueExpr> left,
        Support::AutoPtr<ETRelationalExpr> subQuery, bool nullEqualsEmpty,
        Support::SqlTypeMetadata* leftType = nullptr, Support::SqlTypeMetadata* rightType = nullptr);

    // value IN (sub-query): the data store's equality functor when its
    // factory has one, else as MakeNewComparison with EQ. A null functor
    // factory raises "InvalidArgument" with the absent arguments.
    static Support::AutoPtr<ETInSQPredicate>
    MakeNewInPredicate(Support::SqlTypeMetadata* metadata, Support::SharedPtr<DSI::ICollation>& collation,
                       Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETRelationalExpr> subQuery,
                       IFunctorFactory* functorFactory, bool nullEqualsEmpty,
                       Support::SqlTypeMetadata* leftType = nullptr, Support::SqlTypeMetadata* rightType = nullptr);

    // The character builders: an empty comparator, then an operator outside
    // 0..5, raise "InvalidArgument".
    static Support::AutoPtr<ETComparison>
    MakeNewCharComparison(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                          Support::SharedPtr<ETValueExpr> left, Support::SharedPtr<ETValueExpr> right,
                          Support::AutoPtr<DSI::ICollationComparator> comparator, bool nullEqualsEmpty);
    // ANY for quantifier 1, ALL otherwise.
    static Support::AutoPtr<ETBooleanExpr> MakeNewCharQuantifiedComparison(
        int32_t quantifier, int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
        Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETRelationalExpr> subQuery,
        Support::AutoPtr<DSI::ICollationComparator> comparator, bool nullEqualsEmpty);

    // The value type of the metadata's SQL type (BIT always unsigned char;
    // the unsigned flag counts for TINYINT, SMALLINT, INTEGER and BIGINT).
    static ETComparisonValueType GetValueType(const Support::SqlTypeMetadata& metadata);

    // The typed builders, one instance per value type (instantiated in the
    // ETComparisonFactory*.cpp sources); an operator outside 0..5 raises
    // "InvalidArgument". A plain comparison's right value is of type R: not
    // T only for an integer against a floating value, the sides' types then
    // given.
    template <typename T, typename R = T>
    static Support::AutoPtr<ETComparison>
    MakeNewComparisonT(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                       Support::SharedPtr<ETValueExpr> left, Support::SharedPtr<ETValueExpr> right,
                       Support::SqlTypeMetadata* leftType = nullptr, Support::SqlTypeMetadata* rightType = nullptr);
    // Node is ETAnyQuantifiedComparisonT or ETAllQuantifiedComparisonT.
    template <template <typename> class Node, typename T, typename R = T>
    static Support::AutoPtr<ETBooleanExpr>
    MakeNewQuantifiedComparisonT(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                                 Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETRelationalExpr> subQuery,
                                 Support::SqlTypeMetadata* leftType = nullptr,
                                 Support::SqlTypeMetadata* rightType = nullptr);
    template <typename T, typename R = T>
    static Support::AutoPtr<ETInSQPredicate>
    MakeNewInPredicateT(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                        Support::AutoPtr<ETRelationalExpr> subQuery, Support::SqlTypeMetadata* leftType = nullptr,
                        Support::SqlTypeMetadata* rightType = nullptr);

    [[noreturn]] static void RaiseInvalidOperator(const char* method);

private:
    // A plain ETComparison over the data store's functor, or empty when its
    // factory (or a null factory) has none.
    static Support::AutoPtr<ETComparison>
    MakeNewCustomComparison(int32_t comparisonOperator, Support::SqlTypeMetadata* metadata,
                            Support::SharedPtr<DSI::ICollation>& collation,
                            Support::SharedPtr<ETValueExpr>& left, Support::SharedPtr<ETValueExpr>& right,
                            IFunctorFactory* functorFactory);
    static Support::AutoPtr<ETInSQPredicate>
    MakeNewCharInPredicate(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                           Support::AutoPtr<ETRelationalExpr> subQuery,
                           Support::AutoPtr<DSI::ICollationComparator> comparator, bool nullEqualsEmpty);
    // The comparator of the collation (the default collation when empty)
    // for the metadata's encoding; for a binary type the order of bytes.
    static Support::AutoPtr<DSI::ICollationComparator>
    MakeComparator(const Support::SharedPtr<DSI::ICollation>& collation,
                   const Support::SqlTypeMetadata& metadata);
    // Raises the error of a type no built-in comparison serves.
    [[noreturn]] static void RaiseUnsupportedType(const Support::SqlTypeMetadata& metadata);
};

} // namespace SQLEngine
} // namespace Orvel
