/*
 * Chooses and allocates the execution node for an aggregate call from its kind, its DISTINCT
 * quantifier and its operand's SQL type. The tree-based entry point condenses the call into a
 * facts record and hands it to the facts-based one, which checks its input and runs a short-lived
 * maker. The maker switches on the kind, and most families then turn the runtime SQL type into a
 * C++ record type through a tag passed to a generic lambda. Failing to find a node ends in an
 * invalid-argument exception before anything is allocated.
 */
#include "SQLEngine/Executor/ETree/Value/ETAggrFnFactory.h"

#include <sqlext.h>

#include <algorithm>
#include <type_traits>
#include <utility>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETCountAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETCountDistinctAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETExtremeCharAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETMaxAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETSumAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETSumDistinctAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarDistinctAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarDistinctExactNumAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarExactNumAggrFn.h"

namespace Orvel {
namespace SQLEngine {

namespace {

using Support::SharedPtr;
using Support::SqlTypeMetadata;

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETAggrFnFactory.cpp";

// Carries a type as an empty value, so a generic lambda can recover it with decltype(tag)::Type
// without an A ever being built.
template <typename A> struct ValueTag
{
    using Type = A;
};

// SUM and AVG have separate node classes for these four records. The test is constexpr so that if
// constexpr can discard the branch naming the wrong class for A.
template <typename A> constexpr bool IsIntervalWithSeconds()
{
    return std::is_same<A, Support::TDWSecondInterval>::value ||
           std::is_same<A, Support::TDWDaySecondInterval>::value ||
           std::is_same<A, Support::TDWHourSecondInterval>::value ||
           std::is_same<A, Support::TDWMinuteSecondInterval>::value;
}

// Lets the SUM and AVG lambda discard its real branch for date and time records, for which it is
// compiled even though it is never called with them.
template <typename A> constexpr bool IsDateTime()
{
    return std::is_same<A, Support::TDWDate>::value || std::is_same<A, Support::TDWTime>::value ||
           std::is_same<A, Support::TDWTimestamp>::value;
}

// The groups of operand types a function takes.
enum OperandGroups : uint32_t
{
    // Each group is one bit, so callers combine them with | and the selection tests them with &;
    // SUM and AVG pass 1 | 2 | 4 = 7.
    NUMBERS = 1,   // BIT, the integers, REAL, FLOAT, DOUBLE
    EXACT = 2,     // NUMERIC, DECIMAL
    INTERVALS = 4, // the thirteen interval types
    DATETIMES = 8, // DATE, TIME, TIMESTAMP, also by their ODBC 2 codes
};

// Calls make with the ValueTag of the record type that holds values of the
// operand's type, when the type is in one of the groups; null otherwise.
// BIT reads as 8-bit unsigned whatever its unsigned flag says; the integer
// types read in their own width and signedness.
template <typename Make>
ETAggregateFn* ForOperandType(const SqlTypeMetadata& type, uint32_t groups, Make&& make)
{
    // Only the integer cases from TINYINT to BIGINT consult this flag.
    const bool isUnsigned = type.m_isUnsigned;
    // The groups are a runtime argument, so make is compiled for every tag below, whichever groups
    // the caller passes. A make that has no node for some record must still compile for it, which
    // is why the callers' lambdas have branches returning null.
    if (0 != (groups & NUMBERS))
    {
        switch (type.GetSqlType())
        {
        case SQL_BIT:
            return make(ValueTag<uint8_t>());
        case SQL_TINYINT:
            return isUnsigned ? make(ValueTag<uint8_t>()) : make(ValueTag<int8_t>());
        case SQL_SMALLINT:
            return isUnsigned ? make(ValueTag<uint16_t>()) : make(ValueTag<int16_t>());
        case SQL_INTEGER:
            return isUnsigned ? make(ValueTag<uint32_t>()) : make(ValueTag<int32_t>());
        case SQL_BIGINT:
            return isUnsigned ? make(ValueTag<uint64_t>()) : make(ValueTag<int64_t>());
        case SQL_REAL:
            return make(ValueTag<float>());
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return make(ValueTag<double>());
        // Leaving the switch instead of returning null lets a type that is not a plain number be
        // tried against the remaining groups.
        default:
            break;
        }
    }
    if ((0 != (groups & EXACT)) && ((SQL_NUMERIC == type.GetSqlType()) || (SQL_DECIMAL == type.GetSqlType())))
    {
        return make(ValueTag<Support::TDWExactNumericType>());
    }
    if (0 != (groups & INTERVALS))
    {
        switch (type.GetSqlType())
        {
        // The five single-field intervals without seconds share one record, so the tag alone
        // doesn't tell YEAR from MINUTE; the operand's metadata, passed to the node as well, still
        // does.
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
            return make(ValueTag<Support::TDWSingleFieldInterval>());
        case SQL_INTERVAL_SECOND:
            return make(ValueTag<Support::TDWSecondInterval>());
        case SQL_INTERVAL_YEAR_TO_MONTH:
            return make(ValueTag<Support::TDWYearMonthInterval>());
        case SQL_INTERVAL_DAY_TO_HOUR:
            return make(ValueTag<Support::TDWDayHourInterval>());
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return make(ValueTag<Support::TDWDayMinuteInterval>());
        case SQL_INTERVAL_DAY_TO_SECOND:
            return make(ValueTag<Support::TDWDaySecondInterval>());
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return make(ValueTag<Support::TDWHourMinuteInterval>());
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return make(ValueTag<Support::TDWHourSecondInterval>());
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return make(ValueTag<Support::TDWMinuteSecondInterval>());
        default:
            break;
        }
    }
    if (0 != (groups & DATETIMES))
    {
        switch (type.GetSqlType())
        {
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return make(ValueTag<Support::TDWDate>());
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return make(ValueTag<Support::TDWTime>());
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return make(ValueTag<Support::TDWTimestamp>());
        default:
            break;
        }
    }
    // Reached for a type outside the requested groups, for example an interval given to VAR. The
    // callers turn this null into an exception, so a new SQL type needs a case above before an
    // aggregate can take it.
    return nullptr;
}

// The node of one call: the facts and the arguments every family takes.
class AggrFnMaker
{
public:
    // Checks nothing: the operand and its metadata must be non-null already, as MakeNewAggrFn
    // ensures. Any quantifier other than DISTINCT selects the plain form.
    AggrFnMaker(const ETAggrFnFactory::AggrFnFacts& facts, SharedPtr<ETValueExpr> operand,
                const std::atomic<bool>* cancelFlag, DSIExtDataEngineContext* context)
        : m_facts(facts), m_operand(std::move(operand)), m_metadata(facts.m_operandMetadata),
          m_cancelFlag(cancelFlag), m_context(context),
          m_isDistinct(SE_SET_QUANTIFIER_DISTINCT == facts.m_setQuantifier)
    {}

    ETAggregateFn* Make()
    {
        switch (m_facts.m_kind)
        {
        case SE_FUNCT_COUNT:
            // COUNT skips the selection by operand type, so no type is rejected here. Only the
            // DISTINCT form gets the column size, the collation, the cancel flag and the context.
            if (m_isDistinct)
            {
                return new ETCountDistinctAggrFn(m_operand, m_metadata, m_facts.m_operandColumnSize,
                                                 m_cancelFlag, m_context, m_facts.m_collation);
            }
            return new ETCountAggrFn(m_operand, m_metadata);
        // The quantifier isn't passed on from here; the helpers read m_isDistinct themselves.
        case SE_FUNCT_SUM:
            return MakeTotal(false);
        case SE_FUNCT_AVG:
            return MakeTotal(true);
        case SE_FUNCT_VAR:
        case SE_FUNCT_VAR_POP:
            // The four spread kinds reduce to two flags, deviation and population: STDDEV_POP
            // becomes MakeSpread(true, true) and VAR becomes MakeSpread(false, false).
            return MakeSpread(false, SE_FUNCT_VAR_POP == m_facts.m_kind);
        case SE_FUNCT_STDDEV:
        case SE_FUNCT_STDDEV_POP:
            return MakeSpread(true, SE_FUNCT_STDDEV_POP == m_facts.m_kind);
        case SE_FUNCT_MIN:
            // The two template arguments state the same choice twice, the functor for text and
            // binary and the flag for every other type, so they must agree.
            return MakeExtreme<ETMinCharFunctor, false>();
        case SE_FUNCT_MAX:
            return MakeExtreme<ETMaxCharFunctor, true>();
        default:
            // A kind without a case above ends here, so a new aggregate kind needs its own case.
            throw SEInvalidArgumentException("MakeNewAggrFn", SOURCE_UNIT, __LINE__);
        }
    }

private:
    // SUM and AVG: totals in double for the numbers, in the operand's own
    // record for exact numerics and intervals.
    ETAggregateFn* MakeTotal(bool isAverage)
    {
        // A is the type that rows are read in and R the type of the total. A SMALLINT operand
        // gives A = int16_t and R = double, while DECIMAL gives TDWExactNumericType for both.
        ETAggregateFn* node =
            ForOperandType(*m_metadata, NUMBERS | EXACT | INTERVALS, [&](auto tag) -> ETAggregateFn* {
                using A = typename decltype(tag)::Type;
                using R = std::conditional_t<std::is_arithmetic<A>::value, double, A>;
                if constexpr (IsDateTime<A>())
                {
                    return nullptr; // not in the groups
                }
                else
                {
                    return MakeTotalOf<R, A>(isAverage);
                }
            });
        // Covers operand types outside the three groups, such as text or dates, which have no
        // total.
        if (nullptr == node)
        {
            throw SEInvalidArgumentException("MakeNewAggrFn", SOURCE_UNIT, __LINE__);
        }
        return node;
    }

    template <typename R, typename A> ETAggregateFn* MakeTotalOf(bool isAverage)
    {
        const uint32_t size = m_facts.m_operandColumnSize;
        // Decided at compile time, so the general sum and average classes are not instantiated for
        // intervals with seconds, nor the special ones for other records.
        if constexpr (IsIntervalWithSeconds<A>())
        {
            if (!m_isDistinct)
            {
                // The conditional operator needs one common type for two different node classes.
                // Casting the first arm to the base pointer lets the second convert implicitly;
                // the other conditionals in this class use the cast for the same reason.
                return isAverage ? static_cast<ETAggregateFn*>(
                                       new ETAvgIntervalSecondAggrFn<R, A>(m_operand, m_metadata))
                                 : new ETSumIntervalSecondAggrFn<R, A>(m_operand, m_metadata);
            }
            // Unlike the general DISTINCT average below, this one takes no result scale.
            return isAverage ? static_cast<ETAggregateFn*>(new ETAvgDistinctIntervalSecondAggrFn<R, A>(
                                   m_operand, m_metadata, size, m_cancelFlag, m_context))
                             : new ETSumDistinctIntervalSecondAggrFn<R, A>(m_operand, m_metadata, size,
                                                                           m_cancelFlag, m_context);
        }
        else
        {
            if (!m_isDistinct)
            {
                return isAverage ? static_cast<ETAggregateFn*>(new ETAvgAggrFn<R, A>(m_operand, m_metadata))
                                 : new ETSumAggrFn<R, A>(m_operand, m_metadata);
            }
            // Only the average receives the result scale; the DISTINCT sum is built without one.
            return isAverage
                       ? static_cast<ETAggregateFn*>(new ETAvgDistinctAggrFn<R, A>(
                             m_operand, m_metadata, size, m_facts.m_resultScale, m_cancelFlag, m_context))
                       : new ETSumDistinctAggrFn<R, A>(m_operand, m_metadata, size, m_cancelFlag, m_context);
        }
    }

    // VAR and STDDEV (sample or population): double for the numbers, the
    // exact-numeric classes for NUMERIC and DECIMAL; no intervals.
    ETAggregateFn* MakeSpread(bool isDeviation, bool isPopulation)
    {
        // The lambda captures these locals by reference, which holds because ForOperandType calls
        // it before returning and does not keep it.
        const uint32_t size = m_facts.m_operandColumnSize;
        const int16_t scale = m_facts.m_resultScale;
        ETAggregateFn* node = ForOperandType(*m_metadata, NUMBERS | EXACT, [&](auto tag) -> ETAggregateFn* {
            using A = typename decltype(tag)::Type;
            // True for every tag of the NUMBERS group, BIT included, since it reads as uint8_t.
            // The result type is then fixed at double whatever the operand's width.
            if constexpr (std::is_arithmetic<A>::value)
            {
                // The DISTINCT constructors take the column size, scale, cancel flag and context
                // in addition; the plain ones need only the operand, its metadata and the
                // population flag.
                if (m_isDistinct)
                {
                    return isDeviation
                               ? static_cast<ETAggregateFn*>(new ETStdDevDistinctAggrFn<double, A>(
                                     m_operand, m_metadata, size, scale, m_cancelFlag, m_context,
                                     isPopulation))
                               : new ETVarDistinctAggrFn<double, A>(m_operand, m_metadata, size, scale,
                                                                    m_cancelFlag, m_context, isPopulation);
                }
                return isDeviation ? static_cast<ETAggregateFn*>(
                                         new ETStdDevAggrFn<double, A>(m_operand, m_metadata, isPopulation))
                                   : new ETVarAggrFn<double, A>(m_operand, m_metadata, isPopulation);
            }
            else if constexpr (std::is_same<A, Support::TDWExactNumericType>::value)
            {
                if (m_isDistinct)
                {
                    return isDeviation
                               ? static_cast<ETAggregateFn*>(new ETStdDevDistinctExactNumAggrFn(
                                     m_operand, m_metadata, size, scale, m_cancelFlag, m_context,
                                     isPopulation))
                               : new ETVarDistinctExactNumAggrFn(m_operand, m_metadata, size, scale,
                                                                 m_cancelFlag, m_context, isPopulation);
                }
                return isDeviation ? static_cast<ETAggregateFn*>(
                                         new ETStdDevExactNumAggrFn(m_operand, m_metadata, isPopulation))
                                   : new ETVarExactNumAggrFn(m_operand, m_metadata, isPopulation);
            }
            else
            {
                return nullptr; // not in the groups
            }
        });
        // An interval, date or text operand ends here, because only the NUMBERS and EXACT groups
        // were requested.
        if (nullptr == node)
        {
            throw SEInvalidArgumentException("MakeNewAggrFn", SOURCE_UNIT, __LINE__);
        }
        return node;
    }

    // MIN and MAX (DISTINCT changes nothing): text under the collation,
    // BINARY and VARBINARY whole and bytewise, every other type in its own
    // record.
    template <typename CharFunctor, bool IsMax> ETAggregateFn* MakeExtreme()
    {
        // Has to be tested before the selection by record, which has no case for text or binary
        // and would return null for them.
        if (m_metadata->IsCharacterOrWide() ||
            ((SQL_BINARY == m_metadata->GetSqlType()) || (SQL_VARBINARY == m_metadata->GetSqlType())))
        {
            // No quantifier is passed, here or below: repeated values cannot change an extreme, so
            // MIN(DISTINCT x) gets the same node as MIN(x).
            return new ETExtremeCharAggrFn<CharFunctor>(m_operand, m_metadata, m_facts.m_collation);
        }
        // The only family that asks for all four groups, since dates and times can be ordered
        // although they cannot be summed.
        ETAggregateFn* node = ForOperandType(*m_metadata, NUMBERS | EXACT | INTERVALS | DATETIMES,
                                             [&](auto tag) -> ETAggregateFn* {
                                                 using T = typename decltype(tag)::Type;
                                                 // IsMax is a template argument, so each instance of
                                                 // this method instantiates just one of the two class
                                                 // templates for every record type.
                                                 if constexpr (IsMax)
                                                 {
                                                     return new ETMaxAggrFn<T>(m_operand, m_metadata);
                                                 }
                                                 else
                                                 {
                                                     return new ETMinAggrFn<T>(m_operand, m_metadata);
                                                 }
                                             });
        if (nullptr == node)
        {
            throw SEInvalidArgumentException("MakeNewAggrFn", SOURCE_UNIT, __LINE__);
        }
        return node;
    }

    // A reference, not a copy, so the maker must not outlive the facts. It is used as a temporary
    // within a single return statement, which keeps this true.
    const ETAggrFnFactory::AggrFnFacts& m_facts;
    SharedPtr<ETValueExpr> m_operand;
    SqlTypeMetadata* m_metadata;
    // Passed on as an address to the DISTINCT nodes only; the maker never reads it.
    const std::atomic<bool>* m_cancelFlag;
    DSIExtDataEngineContext* m_context;
    // Worked out once from the quantifier, then read by COUNT, by SUM and AVG and by the spread
    // family, but not by MIN and MAX.
    bool m_isDistinct;
};

} // namespace

// Takes everything from the algebra tree, then lets the other overload check the execution operand
// and build the node.
ETAggregateFn* ETAggrFnFactory::MakeNewAggrFn(AEAggrFunction* node, SharedPtr<ETValueExpr> operand,
                                              const std::atomic<bool>* cancelFlag,
                                              DSIExtDataEngineContext* context)
{
    // Tested first because the operand is dereferenced just below. The operand's metadata may
    // still be null here; the other overload rejects that.
    if ((nullptr == node) || (nullptr == node->GetOperand()))
    {
        throw SEInvalidArgumentException("MakeNewAggrFn", SOURCE_UNIT, __LINE__);
    }
    AggrFnFacts facts;
    facts.m_operandMetadata = node->GetOperand()->GetMetadata();
    // Clamps before narrowing, since a plain cast would wrap: a column size of 5,000,000,000
    // becomes 4,294,967,295 instead of 705,032,704.
    facts.m_operandColumnSize =
        static_cast<uint32_t>(std::min<uint64_t>(node->GetOperand()->GetColumnSize(), UINT32_MAX));
    facts.m_kind = node->GetKind();
    facts.m_setQuantifier = node->GetSetQuantifier();
    // Taken from the aggregate's own metadata, not the operand's, because it is the result that
    // gets rounded to it.
    facts.m_resultScale = node->GetMetadata()->m_scale;
    // Without column metadata the collation stays null.
    if (nullptr != node->GetColumnMetadata())
    {
        facts.m_collation = node->GetColumnMetadata()->GetCollation();
    }
    // The facts live on this stack frame, which is enough because the maker's reference to them is
    // gone when the call returns.
    return MakeNewAggrFn(facts, std::move(operand), cancelFlag, context);
}

ETAggregateFn* ETAggrFnFactory::MakeNewAggrFn(const AggrFnFacts& facts, SharedPtr<ETValueExpr> operand,
                                              const std::atomic<bool>* cancelFlag,
                                              DSIExtDataEngineContext* context)
{
    // The maker dereferences the metadata to read the SQL type and hands the operand to every
    // node, so neither may be null past this point.
    if (operand.IsNull() || (nullptr == facts.m_operandMetadata))
    {
        throw SEInvalidArgumentException("MakeNewAggrFn", SOURCE_UNIT, __LINE__);
    }
    return AggrFnMaker(facts, std::move(operand), cancelFlag, context).Make();
}

} // namespace SQLEngine
} // namespace Orvel
