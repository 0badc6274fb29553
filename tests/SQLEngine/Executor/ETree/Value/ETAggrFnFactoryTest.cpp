/*
 * Checks ETAggrFnFactory on two questions: which node class it makes for a function kind, set
 * quantifier and operand type, and what such a node computes over a group of rows. Most requests
 * go through Make, which fills the facts, calls the factory and turns an ErrorException into text,
 * so that successes and refusals compare as strings. The class is read from the node's dynamic
 * type over a plain TestValue; the results come from RunGroup over a GroupColumn. The last test
 * uses the overload that takes an AEAggrFunction in place of the facts.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "SQLEngine/AETree/SESqlEngineException.h"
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
#include "SQLEngine/Executor/ETree/Value/ETAggrFnFactory.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"
#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;
using namespace Support;

// Typed as int32_t like DISTINCT, so that the braced list {ALL, DISTINCT} in a range-for has a
// single element type.
constexpr int32_t ALL = SE_SET_QUANTIFIER_ALL;
constexpr int32_t DISTINCT = SE_SET_QUANTIFIER_DISTINCT;

// The node the factory makes for the kind over the operand type (MakeType's
// text), or "!" and the key of the error.
struct MadeNode
{
    // Stays default-constructed when the factory throws, so m_error has to be checked before this
    // is dereferenced.
    SharedPtr<ETValueExpr> m_node;
    // Empty on success. The leading "!" keeps an error distinct from success even if its key were
    // empty.
    std::string m_error;
};

// Runs the factory's facts overload and packs the outcome into one value. The operand comes in by
// value: this function's reference is gone once the call is over, so a count taken afterwards
// shows only what the caller and the made node hold. The default scale of 0 serves the tests that
// look only at the node's class.
MadeNode Make(int32_t kind, int32_t quantifier, SqlTypeMetadata* operandType, SharedPtr<ETValueExpr> operand,
              int16_t resultScale = 0)
{
    ETAggrFnFactory::AggrFnFacts facts;
    facts.m_kind = kind;
    facts.m_setQuantifier = quantifier;
    // Only the pointer is stored here, so the caller must keep the metadata alive; null is passed
    // on as it is, for the test that expects a refusal.
    facts.m_operandMetadata = operandType;
    facts.m_operandColumnSize = 100;
    // Matters when an exact result is computed: an average with scale 13 comes out as
    // 1.5000000000000.
    facts.m_resultScale = resultScale;
    MadeNode made;
    // Only ErrorException becomes text. An exception of another type leaves the function and fails
    // the running test.
    try
    {
        // The factory returns a raw pointer; wrapping it at once gives it an owner that releases
        // the node with MadeNode.
        made.m_node =
            SharedPtr<ETValueExpr>(ETAggrFnFactory::MakeNewAggrFn(facts, operand, nullptr, nullptr));
    }
    catch (const ErrorException& e)
    {
        // The key is used and not the message text, so the expected strings don't depend on
        // wording: the key InvalidArgument gives "!InvalidArgument".
        made.m_error = "!" + e.GetMessageKey().ToUtf8String();
    }
    return made;
}

// One request and the class expected for it. A row holds no data, since no node is evaluated in
// the test that uses it.
struct FormRow
{
    int32_t m_kind;
    int32_t m_quantifier;
    const char* m_operandType;
    // A pointer because std::type_info can't be copied; the objects that typeid refers to live
    // until the program ends, so the table may keep their addresses.
    const std::type_info* m_node;
};

TEST(ETAggrFnFactoryTest, ChoosesTheNodeByKindQuantifierAndOperandType)
{
    using MinChar = ETExtremeCharAggrFn<ETMinCharFunctor>;
    using MaxChar = ETExtremeCharAggrFn<ETMaxCharFunctor>;
    // Types that share a C++ representation share a node: BIT and UTINYINT both read uint8_t,
    // FLOAT and DOUBLE both read double. MONTH, DAY and HOUR share TDWSingleFieldInterval, while
    // SECOND has its own class. For SUM and AVG, an interval that ends in seconds selects an
    // IntervalSecond node, but MIN and MAX use their ordinary template for it. Binary operands of
    // MIN and MAX go to the same nodes as character ones.
    const FormRow rows[] = {
        // COUNT takes any type.
        {SE_FUNCT_COUNT, ALL, "GUID", &typeid(ETCountAggrFn)},
        {SE_FUNCT_COUNT, DISTINCT, "GUID", &typeid(ETCountDistinctAggrFn)},
        {SE_FUNCT_COUNT, DISTINCT, "LONGVARBINARY", &typeid(ETCountDistinctAggrFn)},
        {SE_FUNCT_COUNT, ALL, "WLONGVARCHAR", &typeid(ETCountAggrFn)},
        // SUM and AVG: numbers in double, the integers by width and signedness.
        {SE_FUNCT_SUM, ALL, "BIT", &typeid(ETSumAggrFn<double, uint8_t>)},
        {SE_FUNCT_SUM, ALL, "TINYINT", &typeid(ETSumAggrFn<double, int8_t>)},
        {SE_FUNCT_SUM, ALL, "UTINYINT", &typeid(ETSumAggrFn<double, uint8_t>)},
        {SE_FUNCT_SUM, ALL, "SMALLINT", &typeid(ETSumAggrFn<double, int16_t>)},
        {SE_FUNCT_AVG, ALL, "SMALLINT", &typeid(ETAvgAggrFn<double, int16_t>)},
        {SE_FUNCT_AVG, ALL, "USMALLINT", &typeid(ETAvgAggrFn<double, uint16_t>)},
        {SE_FUNCT_SUM, ALL, "INTEGER", &typeid(ETSumAggrFn<double, int32_t>)},
        {SE_FUNCT_SUM, ALL, "UINTEGER", &typeid(ETSumAggrFn<double, uint32_t>)},
        {SE_FUNCT_SUM, ALL, "BIGINT", &typeid(ETSumAggrFn<double, int64_t>)},
        {SE_FUNCT_SUM, ALL, "UBIGINT", &typeid(ETSumAggrFn<double, uint64_t>)},
        {SE_FUNCT_SUM, ALL, "REAL", &typeid(ETSumAggrFn<double, float>)},
        {SE_FUNCT_SUM, ALL, "FLOAT", &typeid(ETSumAggrFn<double, double>)},
        {SE_FUNCT_AVG, ALL, "DOUBLE", &typeid(ETAvgAggrFn<double, double>)},
        {SE_FUNCT_AVG, ALL, "DECIMAL(10,2)", &typeid(ETAvgAggrFn<TDWExactNumericType, TDWExactNumericType>)},
        {SE_FUNCT_SUM, ALL, "NUMERIC(10,2)", &typeid(ETSumAggrFn<TDWExactNumericType, TDWExactNumericType>)},
        {SE_FUNCT_SUM, ALL, "MONTH", &typeid(ETSumAggrFn<TDWSingleFieldInterval, TDWSingleFieldInterval>)},
        {SE_FUNCT_AVG, ALL, "YEAR TO MONTH",
         &typeid(ETAvgAggrFn<TDWYearMonthInterval, TDWYearMonthInterval>)},
        {SE_FUNCT_SUM, ALL, "DAY TO HOUR", &typeid(ETSumAggrFn<TDWDayHourInterval, TDWDayHourInterval>)},
        {SE_FUNCT_SUM, ALL, "DAY TO MINUTE",
         &typeid(ETSumAggrFn<TDWDayMinuteInterval, TDWDayMinuteInterval>)},
        {SE_FUNCT_SUM, ALL, "HOUR TO MINUTE",
         &typeid(ETSumAggrFn<TDWHourMinuteInterval, TDWHourMinuteInterval>)},
        {SE_FUNCT_SUM, ALL, "DAY TO SECOND",
         &typeid(ETSumIntervalSecondAggrFn<TDWDaySecondInterval, TDWDaySecondInterval>)},
        {SE_FUNCT_AVG, ALL, "SECOND",
         &typeid(ETAvgIntervalSecondAggrFn<TDWSecondInterval, TDWSecondInterval>)},
        {SE_FUNCT_AVG, ALL, "HOUR TO SECOND",
         &typeid(ETAvgIntervalSecondAggrFn<TDWHourSecondInterval, TDWHourSecondInterval>)},
        {SE_FUNCT_SUM, ALL, "MINUTE TO SECOND",
         &typeid(ETSumIntervalSecondAggrFn<TDWMinuteSecondInterval, TDWMinuteSecondInterval>)},
        // DISTINCT forms of SUM and AVG.
        {SE_FUNCT_SUM, DISTINCT, "USMALLINT", &typeid(ETSumDistinctAggrFn<double, uint16_t>)},
        {SE_FUNCT_AVG, DISTINCT, "BIGINT", &typeid(ETAvgDistinctAggrFn<double, int64_t>)},
        {SE_FUNCT_AVG, DISTINCT, "DECIMAL(10,2)",
         &typeid(ETAvgDistinctAggrFn<TDWExactNumericType, TDWExactNumericType>)},
        {SE_FUNCT_SUM, DISTINCT, "DAY",
         &typeid(ETSumDistinctAggrFn<TDWSingleFieldInterval, TDWSingleFieldInterval>)},
        {SE_FUNCT_SUM, DISTINCT, "DAY TO SECOND",
         &typeid(ETSumDistinctIntervalSecondAggrFn<TDWDaySecondInterval, TDWDaySecondInterval>)},
        {SE_FUNCT_AVG, DISTINCT, "MINUTE TO SECOND",
         &typeid(ETAvgDistinctIntervalSecondAggrFn<TDWMinuteSecondInterval, TDWMinuteSecondInterval>)},
        // VAR and STDDEV: the kind decides only the population flag.
        {SE_FUNCT_VAR, ALL, "BIT", &typeid(ETVarAggrFn<double, uint8_t>)},
        {SE_FUNCT_VAR_POP, ALL, "UINTEGER", &typeid(ETVarAggrFn<double, uint32_t>)},
        {SE_FUNCT_STDDEV, ALL, "REAL", &typeid(ETStdDevAggrFn<double, float>)},
        {SE_FUNCT_STDDEV_POP, ALL, "TINYINT", &typeid(ETStdDevAggrFn<double, int8_t>)},
        {SE_FUNCT_VAR, ALL, "NUMERIC(10,2)", &typeid(ETVarExactNumAggrFn)},
        {SE_FUNCT_STDDEV_POP, ALL, "DECIMAL(10,2)", &typeid(ETStdDevExactNumAggrFn)},
        {SE_FUNCT_VAR, DISTINCT, "DOUBLE", &typeid(ETVarDistinctAggrFn<double, double>)},
        {SE_FUNCT_STDDEV, DISTINCT, "UBIGINT", &typeid(ETStdDevDistinctAggrFn<double, uint64_t>)},
        {SE_FUNCT_VAR_POP, DISTINCT, "DECIMAL(10,2)", &typeid(ETVarDistinctExactNumAggrFn)},
        {SE_FUNCT_STDDEV, DISTINCT, "NUMERIC(10,2)", &typeid(ETStdDevDistinctExactNumAggrFn)},
        // MIN and MAX ignore DISTINCT.
        {SE_FUNCT_MAX, ALL, "INTEGER", &typeid(ETMaxAggrFn<int32_t>)},
        {SE_FUNCT_MAX, DISTINCT, "INTEGER", &typeid(ETMaxAggrFn<int32_t>)},
        {SE_FUNCT_MIN, ALL, "BIT", &typeid(ETMinAggrFn<uint8_t>)},
        {SE_FUNCT_MIN, ALL, "UBIGINT", &typeid(ETMinAggrFn<uint64_t>)},
        {SE_FUNCT_MIN, ALL, "SMALLINT", &typeid(ETMinAggrFn<int16_t>)},
        {SE_FUNCT_MAX, ALL, "REAL", &typeid(ETMaxAggrFn<float>)},
        {SE_FUNCT_MAX, ALL, "FLOAT", &typeid(ETMaxAggrFn<double>)},
        {SE_FUNCT_MAX, ALL, "NUMERIC(5,1)", &typeid(ETMaxAggrFn<TDWExactNumericType>)},
        {SE_FUNCT_MIN, ALL, "DATE", &typeid(ETMinAggrFn<TDWDate>)},
        {SE_FUNCT_MIN, ALL, "TIME", &typeid(ETMinAggrFn<TDWTime>)},
        {SE_FUNCT_MAX, ALL, "TIMESTAMP", &typeid(ETMaxAggrFn<TDWTimestamp>)},
        {SE_FUNCT_MAX, ALL, "HOUR", &typeid(ETMaxAggrFn<TDWSingleFieldInterval>)},
        {SE_FUNCT_MIN, ALL, "DAY TO SECOND", &typeid(ETMinAggrFn<TDWDaySecondInterval>)},
        {SE_FUNCT_MIN, ALL, "YEAR TO MONTH", &typeid(ETMinAggrFn<TDWYearMonthInterval>)},
        {SE_FUNCT_MAX, ALL, "SECOND", &typeid(ETMaxAggrFn<TDWSecondInterval>)},
        {SE_FUNCT_MAX, ALL, "WLONGVARCHAR", &typeid(MaxChar)},
        {SE_FUNCT_MIN, DISTINCT, "CHAR", &typeid(MinChar)},
        {SE_FUNCT_MAX, ALL, "VARBINARY", &typeid(MaxChar)},
        {SE_FUNCT_MIN, ALL, "BINARY", &typeid(MinChar)},
    };
    for (const FormRow& row : rows)
    {
        // Declared before the made node and so destroyed after it; the node never outlives the
        // metadata it was made from.
        AutoPtr<SqlTypeMetadata> type = MakeType(row.m_operandType);
        // The operand is built the same way for each row, so a difference between the chosen nodes
        // can come only from the facts.
        MadeNode made =
            Make(row.m_kind, row.m_quantifier, type.Get(), SharedPtr<ETValueExpr>(new TestValue()));
        // ASSERT and not EXPECT, because the next line dereferences m_node, which is not set after
        // an error. It ends the whole test, so later rows don't run.
        ASSERT_EQ("", made.m_error) << row.m_kind << " over " << row.m_operandType;
        // typeid yields the dynamic class only for an object expression of polymorphic type;
        // applied to the pointer it would name the pointer's static type.
        const ETValueExpr& node = *made.m_node;
        // Compares names, not type_info objects, so that a failure prints both classes. The
        // std::string on one side makes it a comparison of characters and not of addresses.
        EXPECT_EQ(row.m_node->name(), std::string(typeid(node).name()))
            << row.m_kind << " " << row.m_quantifier << " over " << row.m_operandType;
    }
}

// The ODBC 2 date-time codes make the nodes of their ODBC 3 codes.
TEST(ETAggrFnFactoryTest, OldDateTimeCodesAsTheirNewOnes)
{
    const std::pair<int16_t, const std::type_info*> rows[] = {
        {SQL_DATE, &typeid(ETMinAggrFn<TDWDate>)},
        {SQL_TIME, &typeid(ETMinAggrFn<TDWTime>)},
        {SQL_TIMESTAMP, &typeid(ETMinAggrFn<TDWTimestamp>)}};
    for (const auto& row : rows)
    {
        // Each row starts from the same DATE metadata and replaces only the type code, so the code
        // alone has to select among the date, time and timestamp nodes.
        AutoPtr<SqlTypeMetadata> type = MakeType("DATE");
        type->m_sqlType = row.first;
        MadeNode made = Make(SE_FUNCT_MIN, ALL, type.Get(), SharedPtr<ETValueExpr>(new TestValue()));
        ASSERT_EQ("", made.m_error);
        const ETValueExpr& node = *made.m_node;
        EXPECT_EQ(row.second->name(), std::string(typeid(node).name()));
    }
}

// Kinds and types without a node are refused before anything is made, and
// the operand keeps only the caller's reference.
TEST(ETAggrFnFactoryTest, RefusesKindsAndTypesWithoutANode)
{
    // A kind can be valid and still be refused for its operand: SUM works for intervals but not
    // for DATE, STDDEV and VAR_POP not for intervals, MAX not for GUID although COUNT takes it.
    // COUNT_STAR is refused when asked for over an operand, and the last two rows pass kinds as
    // bare numbers.
    const std::pair<int32_t, const char*> rows[] = {{SE_FUNCT_MAX, "GUID"},
                                                    {SE_FUNCT_MIN, "LONGVARBINARY"},
                                                    {SE_FUNCT_SUM, "GUID"},
                                                    {SE_FUNCT_AVG, "VARCHAR"},
                                                    {SE_FUNCT_SUM, "DATE"},
                                                    {SE_FUNCT_AVG, "BINARY"},
                                                    {SE_FUNCT_STDDEV, "DAY TO SECOND"},
                                                    {SE_FUNCT_VAR_POP, "YEAR"},
                                                    {SE_FUNCT_VAR, "TIMESTAMP"},
                                                    {SE_FUNCT_COUNT_STAR, "INTEGER"},
                                                    {10, "INTEGER"},
                                                    {-1, "INTEGER"}};
    for (const auto& row : rows)
    {
        // Both quantifiers are tried because DISTINCT selects other nodes for most kinds, and each
        // of those choices must refuse the type too.
        for (int32_t quantifier : {ALL, DISTINCT})
        {
            AutoPtr<SqlTypeMetadata> type = MakeType(row.second);
            // A fresh operand for each attempt, so that its count starts at the one reference held
            // here.
            SharedPtr<ETValueExpr> operand(new TestValue());
            // The MadeNode is a temporary that ends with this statement, so nothing it held can
            // affect the count read next.
            EXPECT_EQ("!InvalidArgument", Make(row.first, quantifier, type.Get(), operand).m_error)
                << row.first << " over " << row.second;
            // A reference kept by a refused request would leave the count at 2 or more; one
            // released too often would leave it below 1.
            EXPECT_EQ(1, operand->GetRefCount());
        }
    }
    // SUM over INTEGER is a valid pair, as the table of node classes shows, so the two requests
    // below can fail only for the missing operand and the missing metadata.
    AutoPtr<SqlTypeMetadata> type = MakeType("INTEGER");
    EXPECT_EQ("!InvalidArgument", Make(SE_FUNCT_SUM, ALL, type.Get(), SharedPtr<ETValueExpr>()).m_error);
    EXPECT_EQ("!InvalidArgument",
              Make(SE_FUNCT_SUM, ALL, nullptr, SharedPtr<ETValueExpr>(new TestValue())).m_error);
}

// The made nodes compute over a group's rows.
struct GroupRow
{
    int32_t m_kind;
    int32_t m_quantifier;
    const char* m_operandType;
    // Used twice: its scale goes into the facts when the node is made, and the whole type is given
    // to RunGroup for the result.
    const char* m_resultType;
    // The operand's value for each row of the group, as text; a null pointer is a NULL row.
    std::vector<const char*> m_rows;
    const char* m_expected;
};

TEST(ETAggrFnFactoryTest, MadeNodesComputeTheirGroups)
{
    // COUNT skips NULL, so "a", NULL, "a" gives 2. Read as signed, each 65535 would be -1 and the
    // sum -2 instead of 131070. For 1 and 3 the mean is 2 and the squared deviations add up to 2:
    // VAR_POP divides by 2 and gives 1, VAR divides by 1 and gives 2. STDDEV_POP DISTINCT drops
    // the second 3 and gives 1; with it the result would be about 0.94. A group with nothing but
    // NULL has the maximum NULL.
    const GroupRow rows[] = {
        {SE_FUNCT_COUNT, ALL, "VARCHAR", "UBIGINT", {"a", nullptr, "a"}, "2"},
        {SE_FUNCT_COUNT, DISTINCT, "VARCHAR", "UBIGINT", {"a", nullptr, "a", "b"}, "2"},
        // An unsigned 16-bit operand is read as unsigned.
        {SE_FUNCT_SUM, ALL, "USMALLINT", "DOUBLE", {"65535", "65535"}, "131070"},
        {SE_FUNCT_AVG, ALL, "SMALLINT", "DOUBLE", {"-3", "4"}, "0.5"},
        {SE_FUNCT_SUM, ALL, "BIT", "DOUBLE", {"1", "1", "0"}, "2"},
        {SE_FUNCT_SUM, DISTINCT, "INTEGER", "DOUBLE", {"2", "2", "3"}, "5"},
        {SE_FUNCT_AVG, ALL, "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00", "2.00"}, "1.5000000000000"},
        {SE_FUNCT_SUM,
         ALL,
         "DAY TO SECOND(9,2)",
         "DAY TO SECOND(9,2)",
         {"1 00:00:00.50", "0 00:00:01.75"},
         "1 00:00:02.25"},
        {SE_FUNCT_VAR_POP, ALL, "INTEGER", "DOUBLE", {"1", "3"}, "1"},
        {SE_FUNCT_VAR, ALL, "INTEGER", "DOUBLE", {"1", "3"}, "2"},
        {SE_FUNCT_STDDEV_POP, DISTINCT, "INTEGER", "DOUBLE", {"1", "3", "3"}, "1"},
        {SE_FUNCT_MAX, DISTINCT, "UINTEGER", "UINTEGER", {"4294967295", "1"}, "4294967295"},
        {SE_FUNCT_MIN, ALL, "DATE", "DATE", {"2020-01-02", "2019-12-31"}, "2019-12-31"},
        {SE_FUNCT_MAX, ALL, "VARCHAR", "VARCHAR", {"abc", "abd", "ab"}, "abd"},
        // Binary values compare whole, byte by byte: a later byte decides, a
        // proper prefix sorts first and a trailing blank is a byte like any.
        {SE_FUNCT_MAX, ALL, "VARBINARY", "VARBINARY", {"ab", "ac", "aa"}, "ac"},
        {SE_FUNCT_MIN, ALL, "VARBINARY", "VARBINARY", {"ac", "ab", "abc"}, "ab"},
        {SE_FUNCT_MAX, ALL, "BINARY", "BINARY", {"a", "a "}, "a "},
        {SE_FUNCT_MIN, ALL, "VARBINARY", "VARBINARY", {"a~", "a"}, "a"},
        {SE_FUNCT_MAX, ALL, "VARBINARY", "VARBINARY", {nullptr}, "NULL"},
    };
    for (const GroupRow& row : rows)
    {
        AutoPtr<SqlTypeMetadata> operandType = MakeType(row.m_operandType);
        AutoPtr<SqlTypeMetadata> resultType = MakeType(row.m_resultType);
        // The plain pointer is kept because RunGroup needs the column itself. Ownership passes to
        // the SharedPtr given to Make, so after that call the column lives through the node's
        // reference.
        GroupColumn* column = new GroupColumn(*operandType, row.m_rows);
        MadeNode made = Make(row.m_kind, row.m_quantifier, operandType.Get(), SharedPtr<ETValueExpr>(column),
                             resultType->m_scale);
        // Must stop here on an error: without a node nothing keeps the column alive, and both are
        // used below.
        ASSERT_EQ("", made.m_error) << row.m_kind << " over " << row.m_operandType;
        // An unchecked downcast: it relies on the factory making only ETAggregateFn nodes for
        // these kinds.
        ETAggregateFn* node = static_cast<ETAggregateFn*>(made.m_node.Get());
        EXPECT_EQ(row.m_expected, RunGroup(*node, *column, *resultType))
            << row.m_kind << " " << row.m_quantifier << " over " << row.m_operandType;
    }
}

// Through the aggregate's node: the operand's type, the set quantifier and
// the result scale of the node's own type.
TEST(ETAggrFnFactoryTest, ReadsTheAggregateNode)
{
    using AETreeTest::TestLiteral;
    AutoPtr<SqlTypeMetadata> operandType = MakeType("DECIMAL(10,2)");
    TestLiteral* literal = new TestLiteral(u"c");
    // Detach gives up the AutoPtr's ownership to the literal, so this metadata is a second object,
    // apart from operandType above.
    literal->SetMetadataForTest(MakeType("DECIMAL(10,2)").Detach());
    AEAggrFunction average(SE_FUNCT_AVG, SE_SET_QUANTIFIER_DISTINCT, SharedPtr<AEValueExpr>(literal));
    // The aggregate node works out its own result scale from DECIMAL(10,2). The expected text
    // below has 13 fraction digits because of it, hence the check before going on.
    ASSERT_EQ(13, average.GetMetadata()->m_scale);

    // The repeated 2.00 shows that the quantifier was read from the node: distinct values give (1
    // + 2) / 2 = 1.5, all three rows would give 5 / 3.
    GroupColumn* column = new GroupColumn(*operandType, {"1.00", "2.00", "2.00"});
    SharedPtr<ETValueExpr> node(
        ETAggrFnFactory::MakeNewAggrFn(&average, SharedPtr<ETValueExpr>(column), nullptr, nullptr));
    const ETValueExpr& made = *node;
    EXPECT_EQ(std::string(typeid(ETAvgDistinctAggrFn<TDWExactNumericType, TDWExactNumericType>).name()),
              typeid(made).name());
    // The result is requested in the aggregate's own type, so the scale used by the node and that
    // of the request come from one place.
    EXPECT_EQ("1.5000000000000",
              RunGroup(*static_cast<ETAggregateFn*>(node.Get()), *column, *average.GetMetadata()));

    TestLiteral* guid = new TestLiteral(u"g");
    guid->SetMetadataForTest(MakeType("GUID").Detach());
    AEAggrFunction maximum(SE_FUNCT_MAX, SE_SET_QUANTIFIER_ALL, SharedPtr<AEValueExpr>(guid));
    // Calls the factory directly and not through Make, which takes facts only; so the exception's
    // class is checked here and not its key.
    EXPECT_THROW(
        ETAggrFnFactory::MakeNewAggrFn(&maximum, SharedPtr<ETValueExpr>(new TestValue()), nullptr, nullptr),
        SEInvalidArgumentException);
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
