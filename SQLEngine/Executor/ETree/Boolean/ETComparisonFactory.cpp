/*
 * Chooses and builds the node for a plain comparison, a quantified comparison or an IN predicate
 * from the SQL type the values are compared in. GetValueType reduces that type to a value type,
 * which leads either to a comparator for text and binary or to a table of typed builders. For
 * plain comparisons and IN, a data store's functor is tried before both, unless a side has a type
 * of its own. MakeExactOperandType supplies such side types where converting to a floating type
 * could lose digits, and FindBuilders then picks the builders for the mixed pair.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"

#include <sqlext.h>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIDefaultComparator.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/IFunctorFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETQuantifiedComparison.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

// Declarations are enough here, as the two templates serve only as template arguments in the
// builder tables.
template <typename T> class ETAnyQuantifiedComparisonT;
template <typename T> class ETAllQuantifiedComparisonT;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.cpp";

using PlainBuilder = AutoPtr<ETComparison> (*)(int32_t, SqlTypeMetadata*, SharedPtr<ETValueExpr>,
                                               SharedPtr<ETValueExpr>, SqlTypeMetadata*, SqlTypeMetadata*);
using QuantifiedBuilder = AutoPtr<ETBooleanExpr> (*)(int32_t, SqlTypeMetadata*, SharedPtr<ETValueExpr>,
                                                     AutoPtr<ETRelationalExpr>, SqlTypeMetadata*, SqlTypeMetadata*);
using InBuilder = AutoPtr<ETInSQPredicate> (*)(SqlTypeMetadata*, SharedPtr<ETValueExpr>, AutoPtr<ETRelationalExpr>,
                                               SqlTypeMetadata*, SqlTypeMetadata*);

// The typed builders of one pair of value types.
struct TypedBuilders
{
    // The four entries of a row share one pair of value types, so a single search settles the pair
    // for whichever kind of node is wanted.
    PlainBuilder m_plain;
    QuantifiedBuilder m_any;
    QuantifiedBuilder m_all;
    InBuilder m_in;
};

#define ET_MIXED_TYPED_BUILDERS(Type, RightType)                                                             \
    {                                                                                                        \
        &ETComparisonFactory::MakeNewComparisonT<Type, RightType>,                                           \
            &ETComparisonFactory::MakeNewQuantifiedComparisonT<ETAnyQuantifiedComparisonT, Type, RightType>, \
            &ETComparisonFactory::MakeNewQuantifiedComparisonT<ETAllQuantifiedComparisonT, Type, RightType>, \
            &ETComparisonFactory::MakeNewInPredicateT<Type, RightType>                                       \
    }

// Indexed by ETComparisonValueType.
#define ET_TYPED_BUILDERS(Name, Type) ET_MIXED_TYPED_BUILDERS(Type, Type),
// The list must run in the order of the enumeration's values: FindBuilders indexes with the value
// itself, and a swapped entry would read one type's holder as another's.
const TypedBuilders BUILDERS[ET_VT_COUNT] = {ET_COMPARISON_VALUE_TYPES(ET_TYPED_BUILDERS)};
#undef ET_TYPED_BUILDERS

struct MixedBuilders
{
    // The pair is ordered. An entry for an integer on the left and a double on the right does not
    // serve the reverse, which needs an entry of its own.
    ETComparisonValueType m_left;
    ETComparisonValueType m_right;
    TypedBuilders m_builders;
};

#define ET_MIXED_BUILDERS(Name, Type, RightName, RightType)                                                  \
    {ET_VT_##Name, ET_VT_##RightName, ET_MIXED_TYPED_BUILDERS(Type, RightType)},
const MixedBuilders MIXED_BUILDERS[] = {ET_COMPARISON_EXACT_MIXED_TYPES(ET_MIXED_BUILDERS)};
#undef ET_MIXED_BUILDERS
#undef ET_MIXED_TYPED_BUILDERS

// The builders of a comparison of the value type whose sides are held in
// the types given (the metadata's when null).
const TypedBuilders& FindBuilders(ETComparisonValueType valueType, const SqlTypeMetadata* leftType,
                                  const SqlTypeMetadata* rightType, const char* method)
{
    // A side without a type of its own takes the comparison's. For a DOUBLE comparison whose left
    // type is a signed BIGINT, left becomes ET_VT_LONG_LONG and right stays ET_VT_DOUBLE, so the
    // search goes on to the mixed table.
    const ETComparisonValueType left =
        (nullptr == leftType) ? valueType : ETComparisonFactory::GetValueType(*leftType);
    const ETComparisonValueType right =
        (nullptr == rightType) ? valueType : ETComparisonFactory::GetValueType(*rightType);
    // Equal sides alone are not enough: a type GetValueType does not know could be equal on both
    // sides too, and the bound keeps the index inside the table.
    if ((left == right) && (left < ET_VT_COUNT))
    {
        return BUILDERS[left];
    }
    for (const MixedBuilders& mixed : MIXED_BUILDERS)
    {
        if ((mixed.m_left == left) && (mixed.m_right == right))
        {
            return mixed.m_builders;
        }
    }
    // A pair without builders raises an error rather than falling back to the comparison's type,
    // since the caller asked for these side types.
    throw SEInvalidArgumentException(method, SOURCE_UNIT, __LINE__);
}

// Text and binary values go through a comparator of bytes; a binary NULL is
// never an empty value.
bool IsOrderedByComparator(ETComparisonValueType valueType)
{
    return (ET_VT_CHARACTER == valueType) || (ET_VT_BINARY == valueType);
}

} // namespace

// Several SQL codes share one value type, because what counts is how the value is held, not its
// SQL name. The unsigned flag is read for TINYINT, SMALLINT, INTEGER and BIGINT alone: code 4
// gives ET_VT_UNSIGNED_INT with the flag and ET_VT_INT without it.
ETComparisonValueType ETComparisonFactory::GetValueType(const SqlTypeMetadata& metadata)
{
    const bool isUnsigned = metadata.m_isUnsigned;
    switch (metadata.GetSqlType())
    {
    case 1:   // CHAR
    case 12:  // VARCHAR
    case -1:  // LONGVARCHAR
    case -8:  // WCHAR
    case -9:  // WVARCHAR
    case -10: // WLONGVARCHAR
        return ET_VT_CHARACTER;
    case -2: // BINARY
    case -3: // VARBINARY
    case -4: // LONGVARBINARY
        return ET_VT_BINARY;
    case -7: // BIT, whatever the flag says
        return ET_VT_UNSIGNED_CHAR;
    case -6: // TINYINT
        return isUnsigned ? ET_VT_UNSIGNED_CHAR : ET_VT_SIGNED_CHAR;
    case 5: // SMALLINT
        return isUnsigned ? ET_VT_UNSIGNED_SHORT : ET_VT_SHORT;
    case 4: // INTEGER
        return isUnsigned ? ET_VT_UNSIGNED_INT : ET_VT_INT;
    case -5: // BIGINT
        return isUnsigned ? ET_VT_UNSIGNED_LONG_LONG : ET_VT_LONG_LONG;
    case 7: // REAL
        return ET_VT_FLOAT;
    // In ODBC, FLOAT has double precision just as DOUBLE has; REAL is the single-precision type.
    case 6: // FLOAT
    case 8: // DOUBLE
        return ET_VT_DOUBLE;
    case 2: // NUMERIC
    case 3: // DECIMAL
        return ET_VT_EXACT_NUMERIC;
    // Dates, times and timestamps each have an ODBC 2 code and an ODBC 3 code (9 and 91, 10 and
    // 92, 11 and 93), and both must be accepted.
    case 9:
    case 91:
        return ET_VT_DATE;
    case 10:
    case 92:
        return ET_VT_TIME;
    case 11:
    case 93:
        return ET_VT_TIMESTAMP;
    case -11:
        return ET_VT_GUID;
    // These intervals have one whole-number field each and share a value type; the seconds
    // interval can also carry a fraction and is kept apart.
    case 101: // YEAR
    case 102: // MONTH
    case 103: // DAY
    case 104: // HOUR
    case 105: // MINUTE
        return ET_VT_SINGLE_FIELD_INTERVAL;
    case 106:
        return ET_VT_SECOND_INTERVAL;
    case 107:
        return ET_VT_YEAR_MONTH_INTERVAL;
    case 108:
        return ET_VT_DAY_HOUR_INTERVAL;
    case 109:
        return ET_VT_DAY_MINUTE_INTERVAL;
    case 110:
        return ET_VT_DAY_SECOND_INTERVAL;
    case 111:
        return ET_VT_HOUR_MINUTE_INTERVAL;
    case 112:
        return ET_VT_HOUR_SECOND_INTERVAL;
    case 113:
        return ET_VT_MINUTE_SECOND_INTERVAL;
    default:
        // No exception here: the MakeNew methods turn this answer into an error naming the SQL
        // type, and a data store's functor may have taken the comparison before that.
        return ET_VT_UNKNOWN;
    }
}

void ETComparisonFactory::RaiseInvalidOperator(const char* method)
{
    throw SEInvalidArgumentException(method, SOURCE_UNIT, __LINE__);
}

void ETComparisonFactory::RaiseUnsupportedType(const SqlTypeMetadata& metadata)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidSqlDataType),
                              {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(metadata.GetSqlType())});
}

AutoPtr<DSI::ICollationComparator>
ETComparisonFactory::MakeComparator(const SharedPtr<DSI::ICollation>& collation,
                                    const SqlTypeMetadata& metadata)
{
    if (ET_VT_BINARY == GetValueType(metadata))
    {
        // Bytes as unsigned numbers, a prefix before the longer value: the
        // order of Cassandra's blobs, whatever the collation.
        return AutoPtr<DSI::ICollationComparator>(new DSI::DSIDefaultComparator(ENC_UTF8, true));
    }
    // A share held for the call: the column descriptions may share it.
    SharedPtr<DSI::ICollation> share = collation.IsNull() ? DSI::GetDefaultCollation() : collation;
    // The comparator is made for the encoding of the comparison's type, so the operands must be
    // fetched in that same encoding.
    return share->CreateComparator(metadata.m_encoding);
}

AutoPtr<ETComparison> ETComparisonFactory::MakeNewCustomComparison(
    int32_t comparisonOperator, SqlTypeMetadata* metadata, SharedPtr<DSI::ICollation>& collation,
    SharedPtr<ETValueExpr>& left, SharedPtr<ETValueExpr>& right, IFunctorFactory* functorFactory)
{
    if (nullptr == functorFactory)
    {
        // An empty result means that the data store does not compare this itself, and the caller
        // goes on to the engine's own nodes. It is not an error.
        return AutoPtr<ETComparison>();
    }
    AutoPtr<IComparisonFunctor> functor =
        functorFactory->CreateComparisonFunctor(comparisonOperator, metadata, collation);
    if (functor.IsNull())
    {
        return AutoPtr<ETComparison>();
    }
    // The operands arrive by reference and are copied as shares, not moved. On the empty results
    // above they are untouched, so MakeNewComparison can still move them into a node of its own.
    return AutoPtr<ETComparison>(
        new ETComparison(comparisonOperator, metadata, left, right, std::move(functor)));
}

AutoPtr<ETComparison>
ETComparisonFactory::MakeNewComparison(int32_t comparisonOperator, SqlTypeMetadata* metadata,
                                       SharedPtr<DSI::ICollation>& collation, SharedPtr<ETValueExpr> left,
                                       SharedPtr<ETValueExpr> right, IFunctorFactory* functorFactory,
                                       bool nullEqualsEmpty, SqlTypeMetadata* leftType,
                                       SqlTypeMetadata* rightType)
{
    if (left.IsNull() || right.IsNull() || (nullptr == metadata))
    {
        throw SEInvalidArgumentException("MakeNewComparison", SOURCE_UNIT, __LINE__);
    }
    // A data store's functor compares values of the metadata's type, not
    // sides held in types of their own.
    const bool hasSideTypes = (nullptr != leftType) || (nullptr != rightType);
    AutoPtr<ETComparison> custom =
        hasSideTypes ? AutoPtr<ETComparison>()
                     : MakeNewCustomComparison(comparisonOperator, metadata, collation, left, right, functorFactory);
    // Taken before the value type is looked at, so a data store can compare a type for which the
    // engine has no builder.
    if (!custom.IsNull())
    {
        return custom;
    }
    const ETComparisonValueType valueType = GetValueType(*metadata);
    if (IsOrderedByComparator(valueType))
    {
        return MakeNewCharComparison(comparisonOperator, metadata, std::move(left), std::move(right),
                                     MakeComparator(collation, *metadata),
                                     nullEqualsEmpty && (ET_VT_CHARACTER == valueType));
    }
    // Character and binary types have returned by now; what fails this test has neither a
    // comparator nor a typed builder.
    if (valueType >= ET_VT_COUNT)
    {
        RaiseUnsupportedType(*metadata);
    }
    // Both side types are passed on even when null, and the node then fetches that side in the
    // comparison's type.
    return FindBuilders(valueType, leftType, rightType, "MakeNewComparison")
        .m_plain(comparisonOperator, metadata, std::move(left), std::move(right), leftType, rightType);
}

bool ETComparisonFactory::IsComparedInOwnType(const SqlTypeMetadata& own, const SqlTypeMetadata& comparison)
{
    // A double holds every integer of 53 bits, a float of 24: smaller
    // integers convert exactly and keep the common type (and its sets and
    // indexes).
    switch (own.GetSqlType())
    {
    // As a double, the BIGINT 9007199254740993 (2^53 + 1) rounds to 9007199254740992 and would
    // wrongly equal that value. Decimals have the same trouble, as 0.1 has no exact double.
    case SQL_BIGINT:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return SqlDataTypeUtilities::GetInstance()->IsApproximateNumeric(comparison.GetSqlType());
    // Against REAL, 16777217 (2^24 + 1) would round to 16777216. Against a double every 32-bit
    // integer is exact, so the answer there is false.
    case SQL_INTEGER:
        return SQL_REAL == comparison.GetSqlType();
    default:
        // SMALLINT and TINYINT need at most 16 bits and fit even a REAL's 24.
        return false;
    }
}

AutoPtr<SqlTypeMetadata> ETComparisonFactory::MakeExactOperandType(const SqlTypeMetadata& own,
                                                                   const SqlTypeMetadata& comparison)
{
    if (!IsComparedInOwnType(own, comparison))
    {
        // Empty tells the caller that this side needs no type of its own and is fetched in the
        // comparison's type.
        return AutoPtr<SqlTypeMetadata>();
    }
    if (SqlDataTypeUtilities::GetInstance()->IsExactNumeric(own.GetSqlType()))
    {
        AutoPtr<SqlTypeMetadata> exact = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_NUMERIC, false, 0);
        // Precision and scale come from the operand, so a DECIMAL(10,2) is held as a NUMERIC(10,2)
        // and loses no digits before the comparison.
        exact->SetPrecision(own.m_precision);
        exact->SetScale(own.m_scale);
        exact->m_isScaleOfValue = true;
        return exact;
    }
    // An INTEGER is widened to a signed BIGINT even when unsigned, as its largest value,
    // 4294967295, fits easily. An unsigned BIGINT must keep its flag, because its values above
    // 9223372036854775807 have no signed form.
    return SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
        SQL_BIGINT, own.m_isUnsigned && (SQL_BIGINT == own.GetSqlType()), 0);
}

AutoPtr<ETBooleanExpr> ETComparisonFactory::MakeNewQuantifiedComparison(
    int32_t quantifier, int32_t comparisonOperator, SqlTypeMetadata* metadata,
    SharedPtr<DSI::ICollation>& collation, SharedPtr<ETValueExpr> left, AutoPtr<ETRelationalExpr> subQuery,
    bool nullEqualsEmpty, SqlTypeMetadata* leftType, SqlTypeMetadata* rightType)
{
    if (left.IsNull() || subQuery.IsNull() || (nullptr == metadata))
    {
        throw SEInvalidArgumentException("MakeNewQuantifiedComparison", SOURCE_UNIT, __LINE__);
    }
    const ETComparisonValueType valueType = GetValueType(*metadata);
    if (IsOrderedByComparator(valueType))
    {
        // There is no functor factory among the parameters, so a quantified comparison is built
        // from the engine's own nodes without asking the data store.
        return MakeNewCharQuantifiedComparison(quantifier, comparisonOperator, metadata, std::move(left),
                                               std::move(subQuery), MakeComparator(collation, *metadata),
                                               nullEqualsEmpty && (ET_VT_CHARACTER == valueType));
    }
    if (valueType >= ET_VT_COUNT)
    {
        RaiseUnsupportedType(*metadata);
    }
    const TypedBuilders& builders = FindBuilders(valueType, leftType, rightType, "MakeNewQuantifiedComparison");
    // Any code other than ET_QUANTIFIER_ANY is taken as ALL; a wrong code is not noticed here.
    const QuantifiedBuilder builder = (ET_QUANTIFIER_ANY == quantifier) ? builders.m_any : builders.m_all;
    return builder(comparisonOperator, metadata, std::move(left), std::move(subQuery), leftType, rightType);
}

AutoPtr<ETInSQPredicate>
ETComparisonFactory::MakeNewInPredicate(SqlTypeMetadata* metadata, SharedPtr<DSI::ICollation>& collation,
                                        SharedPtr<ETValueExpr> left, AutoPtr<ETRelationalExpr> subQuery,
                                        IFunctorFactory* functorFactory, bool nullEqualsEmpty,
                                        SqlTypeMetadata* leftType, SqlTypeMetadata* rightType)
{
    // The functor factory is required here, whereas MakeNewComparison accepts a null one and
    // simply skips the data store.
    if (left.IsNull() || subQuery.IsNull() || (nullptr == metadata) || (nullptr == functorFactory))
    {
        throw SEInvalidArgumentException("MakeNewInPredicate", SOURCE_UNIT, __LINE__);
    }
    AutoPtr<IComparisonFunctor> functor;
    // With a side type given, the functor stays null and the typed builders follow, because the
    // functor is made for values of the metadata's type alone. IN is a test of equality, hence the
    // fixed SE_COMP_EQ.
    if ((nullptr == leftType) && (nullptr == rightType))
    {
        functor = functorFactory->CreateComparisonFunctor(SE_COMP_EQ, metadata, collation);
    }
    if (!functor.IsNull())
    {
        // The left operand and the sub-query are moved only on a path that returns. The sub-query
        // has a single owner, so moving it any earlier would leave the later paths with nothing to
        // build from.
        return AutoPtr<ETInSQPredicate>(
            new ETInSQPredicate(metadata, std::move(left), std::move(subQuery), std::move(functor)));
    }
    const ETComparisonValueType valueType = GetValueType(*metadata);
    if (IsOrderedByComparator(valueType))
    {
        return MakeNewCharInPredicate(metadata, std::move(left), std::move(subQuery),
                                      MakeComparator(collation, *metadata),
                                      nullEqualsEmpty && (ET_VT_CHARACTER == valueType));
    }
    if (valueType >= ET_VT_COUNT)
    {
        RaiseUnsupportedType(*metadata);
    }
    // This builder takes no operator, equality being implied. The side types must reach both the
    // search and the builder: the first picks the C++ types, the second the types the values are
    // fetched in.
    return FindBuilders(valueType, leftType, rightType, "MakeNewInPredicate")
        .m_in(metadata, std::move(left), std::move(subQuery), leftType, rightType);
}

} // namespace SQLEngine
} // namespace Orvel
