/*
 * Checks what ETComparisonFactory makes for plain, ANY/ALL and IN comparisons: the class of the
 * node, its three-valued result, and the error raised for bad input. Table rows hold operands as
 * byte strings; helpers wrap them with type metadata, have the factory build a node, open it,
 * evaluate it and compare the outcome with one derived from the known order of the two values. One
 * table drives the typed tests, and ExpectOrders does the same for integers and decimals that keep
 * their own type against a floating value. The remaining tests look at dispatch by type, the order
 * of the factory's checks and when it consults the functor factory. A null operand pointer stands
 * for SQL NULL, and a node is opened before it is evaluated.
 */
#include <cstring>
#include <limits>
#include <sqlext.h>
#include <typeinfo>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtFunctorFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETAllQuantifiedComparisonT.h"
#include "SQLEngine/Executor/ETree/Boolean/ETAnyQuantifiedComparisonT.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonT.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicateT.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/SQLEngine/Executor/ETree/Boolean/ComparisonTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using namespace ComparisonTest;
using ETreeTest::TestValue;

// The dynamic type of what a factory made.
template <typename Base> const std::type_info& DynamicTypeOf(const Base& object)
{
    // typeid looks at the object itself only when Base is polymorphic; for a class without virtual
    // functions it would report Base whatever was made.
    return typeid(object);
}
using ETreeTest::TestValueRows;
using Support::AutoPtr;
using Support::SharedPtr;

// Name the type explicitly for numbers: Bytes<uint8_t>(100) yields the bytes of a uint8_t, while a
// bare Bytes(100) would yield those of an int and no longer fit a TINYINT operand.
template <typename T> std::string Bytes(const T& value)
{
    return TestValue::BytesOf(value);
}

// The length passed on is that of the text without its terminating zero.
Support::TDWGuid Guid(const char* text)
{
    return Support::TDWGuid(text, std::strlen(text), true);
}

// One SQL type with two of its values, small before large; the values are
// chosen so that reading them as another type (the wrong signedness or
// width) orders them the other way or differently.
struct TypeRow
{
    // Shown in the failure trace, since one loop covers all rows and the assertion alone would not
    // tell which type failed.
    const char* m_name;
    int16_t m_sqlType;
    // Goes to TypeOf with the SQL type; the same SQL code with the other flag is a separate row
    // with its own pair of values.
    bool m_isUnsigned;
    // The value's bytes, so one row type can carry any C++ value type. std::string keeps embedded
    // zero bytes, which most of these values have.
    std::string m_small;
    // Must be strictly greater than m_small under the row's type: the tests derive expected
    // results from that order without checking it first.
    std::string m_large;
};

// Builds the table afresh on each call. It holds no character or binary types, so the tests that
// walk it need no real collation. A new row needs two distinct values, in order, whose bytes fit
// the SQL type and flag given.
std::vector<TypeRow> TypeRows()
{
    using namespace Support;
    // How the pairs expose a wrong reading: SMALLINT -1 and 1 read as unsigned become 65535 and 1,
    // which swaps them. Comparing BIGINT INT64_MIN with 1 by subtraction would overflow. NUMERIC
    // 10.49 and 10.5 swap if the digits 1049 and 105 are compared without their scale. FLOAT 1e-20
    // and 2e-20 would be equal under a tolerance. In the interval rows a final true makes the
    // value negative, so -5 months comes before -3 although 5 is more than 3.
    return {
        // 0xC8 is 200 unsigned, -56 signed.
        {"BIT", SQL_BIT, false, Bytes<uint8_t>(100), Bytes<uint8_t>(200)},
        {"BIT unsigned", SQL_BIT, true, Bytes<uint8_t>(100), Bytes<uint8_t>(200)},
        {"TINYINT", SQL_TINYINT, false, Bytes<int8_t>(-56), Bytes<int8_t>(100)},
        {"TINYINT unsigned", SQL_TINYINT, true, Bytes<uint8_t>(100), Bytes<uint8_t>(200)},
        {"SMALLINT", SQL_SMALLINT, false, Bytes<int16_t>(-1), Bytes<int16_t>(1)},
        {"SMALLINT unsigned", SQL_SMALLINT, true, Bytes<uint16_t>(1), Bytes<uint16_t>(0xFFFF)},
        {"INTEGER", SQL_INTEGER, false, Bytes<int32_t>(-1), Bytes<int32_t>(1)},
        {"INTEGER unsigned", SQL_INTEGER, true, Bytes<uint32_t>(1), Bytes<uint32_t>(0xFFFFFFFFu)},
        {"BIGINT", SQL_BIGINT, false, Bytes<int64_t>(INT64_MIN), Bytes<int64_t>(1)},
        {"BIGINT unsigned", SQL_BIGINT, true, Bytes<uint64_t>(1), Bytes<uint64_t>(1ull << 63)},
        {"REAL", SQL_REAL, false, Bytes<float>(-0.5f), Bytes<float>(1.5f)},
        {"FLOAT", SQL_FLOAT, false, Bytes<double>(1e-20), Bytes<double>(2e-20)},
        {"DOUBLE", SQL_DOUBLE, false, Bytes<double>(-2.0), Bytes<double>(-1.0)},
        {"NUMERIC", SQL_NUMERIC, false, Bytes(TDWExactNumericType(orvel_wstring(u"10.49"))),
         Bytes(TDWExactNumericType(orvel_wstring(u"10.5")))},
        {"DECIMAL", SQL_DECIMAL, false, Bytes(TDWExactNumericType(orvel_wstring(u"-2"))),
         Bytes(TDWExactNumericType(orvel_wstring(u"1.00")))},
        {"DATE", SQL_DATE, false, Bytes(TDWDate(2020, 1, 31)), Bytes(TDWDate(2020, 2, 1))},
        {"TYPE_DATE", SQL_TYPE_DATE, false, Bytes(TDWDate(1999, 12, 31)), Bytes(TDWDate(2000, 1, 1))},
        {"TIME", SQL_TIME, false, Bytes(TDWTime(orvel_wstring(u"10:00:00"))),
         Bytes(TDWTime(orvel_wstring(u"10:00:01")))},
        {"TYPE_TIME", SQL_TYPE_TIME, false, Bytes(TDWTime(orvel_wstring(u"09:59:59"))),
         Bytes(TDWTime(orvel_wstring(u"10:00:00")))},
        {"TIMESTAMP", SQL_TIMESTAMP, false,
         Bytes(TDWTimestamp(orvel_wstring(u"2020-01-01 10:00:00.1"), true)),
         Bytes(TDWTimestamp(orvel_wstring(u"2020-01-01 10:00:00.2"), true))},
        {"TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP, false,
         Bytes(TDWTimestamp(orvel_wstring(u"2019-12-31 23:59:59"), true)),
         Bytes(TDWTimestamp(orvel_wstring(u"2020-01-01 00:00:00"), true))},
        {"GUID", SQL_GUID, false, Bytes(Guid("00000000-FFFF-FFFF-FFFF-FFFFFFFFFFFF")),
         Bytes(Guid("00000001-0000-0000-0000-000000000000"))},
        {"INTERVAL YEAR", SQL_INTERVAL_YEAR, false, Bytes(TDWSingleFieldInterval(5, true)),
         Bytes(TDWSingleFieldInterval(3, false))},
        {"INTERVAL MONTH", SQL_INTERVAL_MONTH, false, Bytes(TDWSingleFieldInterval(5, true)),
         Bytes(TDWSingleFieldInterval(3, true))},
        {"INTERVAL DAY", SQL_INTERVAL_DAY, false, Bytes(TDWSingleFieldInterval(2, false)),
         Bytes(TDWSingleFieldInterval(3, false))},
        {"INTERVAL HOUR", SQL_INTERVAL_HOUR, false, Bytes(TDWSingleFieldInterval(1, true)),
         Bytes(TDWSingleFieldInterval(0, false))},
        {"INTERVAL MINUTE", SQL_INTERVAL_MINUTE, false, Bytes(TDWSingleFieldInterval(7, false)),
         Bytes(TDWSingleFieldInterval(8, false))},
        {"INTERVAL SECOND", SQL_INTERVAL_SECOND, false, Bytes(TDWSecondInterval(1, 0, false)),
         Bytes(TDWSecondInterval(1, 5, false))},
        {"INTERVAL YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH, false,
         Bytes(TDWYearMonthInterval(1, 11, false)), Bytes(TDWYearMonthInterval(2, 0, false))},
        {"INTERVAL DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR, false, Bytes(TDWDayHourInterval(0, 23, false)),
         Bytes(TDWDayHourInterval(1, 2, false))},
        {"INTERVAL DAY TO MINUTE", SQL_INTERVAL_DAY_TO_MINUTE, false,
         Bytes(TDWDayMinuteInterval(1, 0, 1, true)), Bytes(TDWDayMinuteInterval(1, 0, 0, true))},
        {"INTERVAL DAY TO SECOND", SQL_INTERVAL_DAY_TO_SECOND, false,
         Bytes(TDWDaySecondInterval(0, 0, 0, 1, 0, true)), Bytes(TDWDaySecondInterval(0, 0, 0, 0, 1, false))},
        {"INTERVAL HOUR TO MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE, false,
         Bytes(TDWHourMinuteInterval(1, 59, false)), Bytes(TDWHourMinuteInterval(2, 0, false))},
        {"INTERVAL HOUR TO SECOND", SQL_INTERVAL_HOUR_TO_SECOND, false,
         Bytes(TDWHourSecondInterval(0, 59, 59, 9, false)), Bytes(TDWHourSecondInterval(1, 0, 0, 0, false))},
        {"INTERVAL MINUTE TO SECOND", SQL_INTERVAL_MINUTE_TO_SECOND, false,
         Bytes(TDWMinuteSecondInterval(3, 0, 0, true)), Bytes(TDWMinuteSecondInterval(2, 59, 0, false))},
    };
}

// GoogleTest builds a new fixture for each test, so neither member carries state from one table
// test into the next.
class FactoryTableTest : public ::testing::Test
{
protected:
    // Stays as constructed, because no type in the table is a character type; it is here since the
    // factory calls take a collation whatever the type.
    SharedPtr<DSI::ICollation> m_collation;
    // The plain factory, expected to give the same results as passing no factory at all, so the
    // engine's own typed nodes are what gets evaluated.
    DSIExtFunctorFactory m_functorFactory;
};

// Makes one plain comparison, checks its node type and log text on the way, and returns its single
// evaluation. A null left or right becomes a NULL operand, and functorFactory may be null too. The
// checks inside are EXPECTs, so a failure is reported under the caller's trace and the evaluation
// still goes ahead.
ETBoolean EvaluatePlain(const TypeRow& row, int32_t op, const std::string* left, const std::string* right,
                        SharedPtr<DSI::ICollation>& collation, IFunctorFactory* functorFactory)
{
    // Declared before the node, so it is destroyed after it: locals go in reverse order, and the
    // metadata handed over as a raw pointer stays valid for the node's whole life.
    AutoPtr<Support::SqlTypeMetadata> type = TypeOf(row.m_sqlType, row.m_isUnsigned);
    AutoPtr<ETComparison> node = ETComparisonFactory::MakeNewComparison(
        op, type.Get(), collation, ValueOf(left), ValueOf(right), functorFactory, false);
    EXPECT_EQ(ET_NT_COMPARISON, node->GetNodeType());
    // The text ends with the operator's name, so a node built for the wrong operator shows up here
    // even where both operators would give the same result.
    EXPECT_EQ(Support::orvel_wstring(u"ETComparison: ") + SEUtils::GetComparisonOperatorName(op),
              node->GetLogString());
    // Evaluate comes only after Open, the order kept for every node evaluated in these tests.
    node->Open();
    return node->Evaluate();
}

// Every plain typed cell: each SQL type (signedness included) with each
// operator, on (small, large), (large, small), (small, small) and NULLs.
TEST_F(FactoryTableTest, PlainComparisonsOfEveryTypeAndOperator)
{
    // The range-for keeps the temporary table alive for the whole loop, so the pointers taken to a
    // row's strings below stay valid through the body.
    for (const TypeRow& row : TypeRows())
    {
        // Steps through the operator codes as integers, which covers them all only while they are
        // contiguous, with SE_COMP_EQ first and SE_COMP_LE last. An operator added outside that
        // range would go untested.
        for (int32_t op = SE_COMP_EQ; op <= SE_COMP_LE; ++op)
        {
            SCOPED_TRACE(std::string(row.m_name) + " op " + std::to_string(op));
            // A second string with equal content, so that equality has to come from the bytes and
            // not from both sides being given the same pointer.
            const std::string smallCopy = row.m_small;
            // The second argument of Holds is the order of left against right: -1 less, 0 equal, 1
            // greater. For SE_COMP_LT the three expectations here are true, false, false; for
            // SE_COMP_LE they are true, false, true.
            EXPECT_EQ(ToResult(Holds(op, -1)),
                      EvaluatePlain(row, op, &row.m_small, &row.m_large, m_collation, &m_functorFactory));
            EXPECT_EQ(ToResult(Holds(op, 1)),
                      EvaluatePlain(row, op, &row.m_large, &row.m_small, m_collation, &m_functorFactory));
            EXPECT_EQ(ToResult(Holds(op, 0)),
                      EvaluatePlain(row, op, &row.m_small, &smallCopy, m_collation, &m_functorFactory));
            // One NULL side makes the result UNKNOWN for each operator, SE_COMP_NE included: a
            // NULL is not "different" from a value.
            EXPECT_EQ(ET_UNKNOWN,
                      EvaluatePlain(row, op, nullptr, &row.m_large, m_collation, &m_functorFactory));
            EXPECT_EQ(ET_UNKNOWN,
                      EvaluatePlain(row, op, &row.m_small, nullptr, m_collation, &m_functorFactory));
            // A null functor factory is one without functors.
            EXPECT_EQ(ToResult(Holds(op, -1)),
                      EvaluatePlain(row, op, &row.m_small, &row.m_large, m_collation, nullptr));
        }
    }
}

// Makes an ANY or ALL node over the given rows, checks its type and log text, and evaluates it
// twice. Quantifier 1 means ANY and any other number ALL. A null pointer in rows is a row holding
// NULL, an empty list is a sub-query without rows, and a null left is a NULL operand. When
// subQuery is given, it is passed on to RowsOf.
ETBoolean EvaluateQuantified(const TypeRow& row, int32_t quantifier, int32_t op, const std::string* left,
                             std::initializer_list<const std::string*> rows,
                             SharedPtr<DSI::ICollation>& collation, TestValueRows** subQuery = nullptr)
{
    AutoPtr<Support::SqlTypeMetadata> type = TypeOf(row.m_sqlType, row.m_isUnsigned);
    AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewQuantifiedComparison(
        quantifier, op, type.Get(), collation, ValueOf(left), RowsOf(rows, subQuery), false);
    EXPECT_EQ(ET_NT_QUANTIFIED_COMPARISON, node->GetNodeType());
    // Selected by the same rule as the node itself, so the calls with quantifier 2 and -1 expect
    // the ALL text as well.
    EXPECT_EQ(Support::orvel_wstring((1 == quantifier) ? u"ETQuantifiedComparison ANY"
                                                       : u"ETQuantifiedComparison ALL"),
              node->GetLogString());
    node->Open();
    // The node is not reopened between the two evaluations. The first may have stopped early, at a
    // row that settled the result, and that position must not influence the second.
    const ETBoolean result = node->Evaluate();
    // A second evaluation reads the sub-query again from its first row.
    EXPECT_EQ(result, node->Evaluate());
    return result;
}

// Every ANY and ALL typed cell, over sub-queries of zero, one and many rows
// with NULLs.
TEST_F(FactoryTableTest, QuantifiedComparisonsOfEveryTypeAndOperator)
{
    for (const TypeRow& row : TypeRows())
    {
        for (int32_t op = SE_COMP_EQ; op <= SE_COMP_LE; ++op)
        {
            SCOPED_TRACE(std::string(row.m_name) + " op " + std::to_string(op));
            const std::string* small = &row.m_small;
            const std::string* large = &row.m_large;
            // Whether the left value, which is the small one, satisfies the operator against the
            // large row; toSmall says the same for a row equal to it. SE_COMP_EQ gives false and
            // true, SE_COMP_LT true and false, SE_COMP_LE true and true, SE_COMP_GT false and
            // false. The expectations below are built from these two flags.
            const bool toLarge = Holds(op, -1);
            const bool toSmall = Holds(op, 0);
            // ANY (quantifier 1).
            EXPECT_EQ(ET_FALSE, EvaluateQuantified(row, 1, op, small, {}, m_collation));
            // With no rows nothing is compared, so even a NULL on the left gives a definite FALSE
            // and not UNKNOWN.
            EXPECT_EQ(ET_FALSE, EvaluateQuantified(row, 1, op, nullptr, {}, m_collation));
            EXPECT_EQ(ET_UNKNOWN, EvaluateQuantified(row, 1, op, nullptr, {large}, m_collation));
            EXPECT_EQ(ToResult(toLarge), EvaluateQuantified(row, 1, op, small, {large}, m_collation));
            // ANY is TRUE once one row holds, whatever NULLs surround it. The NULL comes first
            // here, so a node that stopped at it would fail. With SE_COMP_LE the large row holds
            // and the result is TRUE; with SE_COMP_GT neither value row holds, and the NULL turns
            // what would be FALSE into UNKNOWN.
            EXPECT_EQ((toLarge || toSmall) ? ET_TRUE : ET_UNKNOWN,
                      EvaluateQuantified(row, 1, op, small, {nullptr, large, small}, m_collation));
            EXPECT_EQ(ET_UNKNOWN, EvaluateQuantified(row, 1, op, small, {nullptr, nullptr}, m_collation));
            // ALL (quantifier 0, and every quantifier but 1).
            EXPECT_EQ(ET_TRUE, EvaluateQuantified(row, 0, op, small, {}, m_collation));
            // The mirror image of the empty ANY: ALL over no rows is TRUE, again even for a NULL
            // on the left.
            EXPECT_EQ(ET_TRUE, EvaluateQuantified(row, 2, op, nullptr, {}, m_collation));
            EXPECT_EQ(ET_UNKNOWN, EvaluateQuantified(row, -1, op, nullptr, {large, small}, m_collation));
            EXPECT_EQ(ToResult(toLarge), EvaluateQuantified(row, 0, op, small, {large}, m_collation));
            // Both rows have to hold. SE_COMP_LT holds for the large row but fails for the equal
            // one, so the result is FALSE; SE_COMP_LE holds for both.
            EXPECT_EQ(ToResult(toLarge && toSmall),
                      EvaluateQuantified(row, 0, op, small, {large, small}, m_collation));
            // For ALL a single failing row is decisive and outweighs the NULL before it.
            // SE_COMP_EQ fails on the large row and gives FALSE; SE_COMP_LT holds there, so only
            // the NULL remains in doubt and the result is UNKNOWN.
            EXPECT_EQ(toLarge ? ET_UNKNOWN : ET_FALSE,
                      EvaluateQuantified(row, 0, op, small, {nullptr, large}, m_collation));
        }
    }
}

// Makes an IN node, checks its type and log text, and evaluates it twice without reopening, as
// EvaluateQuantified does. There is no operator to pass, since IN is a test for equality. The
// functor factory must not be null here: MakeNewInPredicate refuses that as a bad argument, while
// MakeNewComparison accepts it.
ETBoolean EvaluateIn(const TypeRow& row, const std::string* left,
                     std::initializer_list<const std::string*> rows, SharedPtr<DSI::ICollation>& collation,
                     IFunctorFactory* functorFactory)
{
    AutoPtr<Support::SqlTypeMetadata> type = TypeOf(row.m_sqlType, row.m_isUnsigned);
    AutoPtr<ETInSQPredicate> node = ETComparisonFactory::MakeNewInPredicate(
        type.Get(), collation, ValueOf(left), RowsOf(rows), functorFactory, false);
    EXPECT_EQ(ET_NT_IN_SQ_PREDICATE, node->GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETInSQPredicate"), node->GetLogString());
    node->Open();
    const ETBoolean result = node->Evaluate();
    EXPECT_EQ(result, node->Evaluate());
    return result;
}

// Every typed IN cell.
TEST_F(FactoryTableTest, InPredicatesOfEveryType)
{
    for (const TypeRow& row : TypeRows())
    {
        SCOPED_TRACE(row.m_name);
        const std::string* small = &row.m_small;
        const std::string* large = &row.m_large;
        // IN follows the rules of "= ANY": no rows give FALSE even for a NULL on the left, and a
        // NULL against existing rows gives UNKNOWN.
        EXPECT_EQ(ET_FALSE, EvaluateIn(row, small, {}, m_collation, &m_functorFactory));
        EXPECT_EQ(ET_FALSE, EvaluateIn(row, nullptr, {}, m_collation, &m_functorFactory));
        EXPECT_EQ(ET_UNKNOWN, EvaluateIn(row, nullptr, {large, small}, m_collation, &m_functorFactory));
        EXPECT_EQ(ET_FALSE, EvaluateIn(row, small, {large}, m_collation, &m_functorFactory));
        EXPECT_EQ(ET_TRUE, EvaluateIn(row, small, {small}, m_collation, &m_functorFactory));
        // No row matches, but the NULL row might have, so the answer is UNKNOWN and not FALSE. In
        // the next call a match after the NULL settles it as TRUE.
        EXPECT_EQ(ET_UNKNOWN, EvaluateIn(row, small, {large, nullptr}, m_collation, &m_functorFactory));
        EXPECT_EQ(ET_TRUE, EvaluateIn(row, small, {nullptr, large, small}, m_collation, &m_functorFactory));
    }
}

// The dispatch picks the value type by SQL type and unsigned flag.
TEST(ComparisonFactoryTest, ChoosesTheValueTypeBySqlTypeAndSignedness)
{
    // One case of the dispatch: an SQL type and its flag, with the value type the factory must
    // name for them.
    struct Row
    {
        int16_t m_sqlType;
        bool m_isUnsigned;
        ETComparisonValueType m_expected;
    };
    // The less obvious cases: BIT is read as unsigned even without the flag, SQL_FLOAT is a double
    // while SQL_REAL is the single-precision float, and INTERVAL SECOND has a value type apart
    // from the other single-field intervals.
    const Row rows[] = {
        {SQL_BIT, false, ET_VT_UNSIGNED_CHAR},
        {SQL_TINYINT, false, ET_VT_SIGNED_CHAR},
        {SQL_TINYINT, true, ET_VT_UNSIGNED_CHAR},
        {SQL_INTEGER, true, ET_VT_UNSIGNED_INT},
        {SQL_INTEGER, false, ET_VT_INT},
        {SQL_FLOAT, false, ET_VT_DOUBLE},
        {SQL_REAL, false, ET_VT_FLOAT},
        {SQL_INTERVAL_MINUTE, false, ET_VT_SINGLE_FIELD_INTERVAL},
        {SQL_INTERVAL_SECOND, false, ET_VT_SECOND_INTERVAL},
        {SQL_WLONGVARCHAR, false, ET_VT_CHARACTER},
        {SQL_VARBINARY, false, ET_VT_BINARY},
    };
    for (const Row& row : rows)
    {
        AutoPtr<Support::SqlTypeMetadata> type = TypeOf(row.m_sqlType, row.m_isUnsigned);
        EXPECT_EQ(row.m_expected, ETComparisonFactory::GetValueType(*type)) << row.m_sqlType;
    }
    // The second half checks that the chosen value type reaches the template argument of each kind
    // of node. Unsigned INTEGER must give unsigned int; a node built for int would read large
    // values as negative. These nodes are inspected and never opened.
    AutoPtr<Support::SqlTypeMetadata> type = TypeOf(SQL_INTEGER, true);
    SharedPtr<DSI::ICollation> collation;
    DSIExtFunctorFactory functors;
    std::string one = TestValue::BytesOf<uint32_t>(1);
    AutoPtr<ETComparison> plain = ETComparisonFactory::MakeNewComparison(
        SE_COMP_LT, type.Get(), collation, ValueOf(&one), ValueOf(&one), &functors, false);
    // dynamic_cast yields null unless the node is this very instantiation or derives from it, so a
    // wrong operator functor or a wrong value type fails equally.
    EXPECT_NE(nullptr, dynamic_cast<ETComparisonT<ETLTFunctorT<unsigned int>>*>(plain.Get()));
    AutoPtr<ETBooleanExpr> any = ETComparisonFactory::MakeNewQuantifiedComparison(
        1, SE_COMP_LT, type.Get(), collation, ValueOf(&one), RowsOf({}), false);
    EXPECT_NE(nullptr, dynamic_cast<ETAnyQuantifiedComparisonT<ETLTFunctorT<unsigned int>>*>(any.Get()));
    AutoPtr<ETBooleanExpr> all = ETComparisonFactory::MakeNewQuantifiedComparison(
        0, SE_COMP_LT, type.Get(), collation, ValueOf(&one), RowsOf({}), false);
    EXPECT_NE(nullptr, dynamic_cast<ETAllQuantifiedComparisonT<ETLTFunctorT<unsigned int>>*>(all.Get()));
    AutoPtr<ETInSQPredicate> in = ETComparisonFactory::MakeNewInPredicate(
        type.Get(), collation, ValueOf(&one), RowsOf({}), &functors, false);
    // The equality functor is expected although the call names no operator.
    EXPECT_NE(nullptr, dynamic_cast<ETInSQPredicateT<ETEQFunctorT<unsigned int>>*>(in.Get()));
}

// A number held in its own type against a floating value: its order in
// every node kind and orientation, and IN.
struct OwnTypeRow
{
    const char* m_name;
    // The type the number has before the comparison type is applied, as MakeExactOperandType is
    // given it.
    int16_t m_ownType;
    bool m_isUnsigned;
    // The bytes are read as the type MakeExactOperandType returns, BIGINT or NUMERIC, and not
    // necessarily as m_ownType. A row for a narrower integer would therefore still need the bytes
    // of a 64-bit value.
    std::string m_own;
    // Also the type of the comparison itself, so the floating side needs no type of its own.
    int16_t m_floatingType;
    std::string m_floating;
    // The own value's order against the floating value; 2 for unordered.
    int32_t m_order;
};

// Runs each row through plain, ANY and ALL nodes with every operator and with the own-typed value
// on either side, then once through IN. All of them must agree with the row's m_order. It returns
// void because ASSERT_FALSE leaves the function by a plain return.
void ExpectOrders(const std::vector<OwnTypeRow>& rows)
{
    SharedPtr<DSI::ICollation> collation;
    DSIExtFunctorFactory functors;
    for (const OwnTypeRow& row : rows)
    {
        AutoPtr<Support::SqlTypeMetadata> comparison = TypeOf(row.m_floatingType);
        AutoPtr<Support::SqlTypeMetadata> number = TypeOf(row.m_ownType, row.m_isUnsigned);
        AutoPtr<Support::SqlTypeMetadata> own = ETComparisonFactory::MakeExactOperandType(*number, *comparison);
        // Null would mean that the number is simply converted to the floating type, and the row
        // would test nothing of interest. The assertion ends the whole function, so later rows are
        // not run.
        ASSERT_FALSE(own.IsNull()) << row.m_name;
        for (int32_t op = SE_COMP_EQ; op <= SE_COMP_LE; ++op)
        {
            for (const bool ownLeft : {true, false})
            {
                SCOPED_TRACE(std::string(row.m_name) + " op " + std::to_string(op) +
                             (ownLeft ? " own type left" : " own type right"));
                // Swapping the sides reverses the order: a row with 1 becomes -1 when the own
                // value is on the right, so SE_COMP_LT is then expected to hold. The marker 2 is
                // kept apart, since negating it would give -2 and lose its meaning.
                const int32_t order = (2 == row.m_order) ? 2 : (ownLeft ? row.m_order : -row.m_order);
                // Unordered means NaN, which is a value and not a NULL: the result is TRUE for
                // SE_COMP_NE and FALSE for the other operators, never UNKNOWN.
                const ETBoolean expected = (2 == order) ? ToResult(SE_COMP_NE == op) : ToResult(Holds(op, order));
                const std::string* left = ownLeft ? &row.m_own : &row.m_floating;
                const std::string* right = ownLeft ? &row.m_floating : &row.m_own;
                // Exactly one of the two side types is set. Null tells the factory that this side
                // is already held in the comparison's type.
                Support::SqlTypeMetadata* leftType = ownLeft ? own.Get() : nullptr;
                Support::SqlTypeMetadata* rightType = ownLeft ? nullptr : own.Get();
                AutoPtr<ETComparison> plain =
                    ETComparisonFactory::MakeNewComparison(op, comparison.Get(), collation, ValueOf(left),
                                                           ValueOf(right), &functors, false, leftType, rightType);
                plain->Open();
                EXPECT_EQ(expected, plain->Evaluate());
                // Over a single non-NULL row, ANY and ALL both reduce to the plain comparison, so
                // the same expected value serves all three nodes.
                AutoPtr<ETBooleanExpr> any = ETComparisonFactory::MakeNewQuantifiedComparison(
                    1, op, comparison.Get(), collation, ValueOf(left), RowsOf({right}), false, leftType,
                    rightType);
                any->Open();
                EXPECT_EQ(expected, any->Evaluate());
                AutoPtr<ETBooleanExpr> all = ETComparisonFactory::MakeNewQuantifiedComparison(
                    0, op, comparison.Get(), collation, ValueOf(left), RowsOf({right}), false, leftType,
                    rightType);
                all->Open();
                EXPECT_EQ(expected, all->Evaluate());
            }
        }
        // Outside the operator loop because IN has no operator. The own-typed value is on the left
        // and the floating value is the only row.
        AutoPtr<ETInSQPredicate> in =
            ETComparisonFactory::MakeNewInPredicate(comparison.Get(), collation, ValueOf(&row.m_own),
                                                    RowsOf({&row.m_floating}), &functors, false, own.Get());
        in->Open();
        // Only order 0 counts as a match, so an unordered NaN gives FALSE.
        EXPECT_EQ(ToResult(0 == row.m_order), in->Evaluate()) << row.m_name;
    }
}

// An integer against a floating value, each held in its own type, compares
// by their exact values, as SQLite does: converted to the floating type the
// integer would round (2^53 + 1 would equal 2^53, 2^63 - 1 would equal 2^63).
TEST(ComparisonFactoryTest, IntegersAgainstFloatingValuesCompareExactly)
{
    // A quiet NaN, which is unordered against every number; its row uses the marker 2.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The rows sit where a conversion either way goes wrong. Doubles are 2 apart just above 2^53,
    // so 2^53 + 1 would round down and compare equal. Going the other way, 2^63 and infinity do
    // not fit int64_t, so casting the double is no option without a range check first. Unsigned
    // 2^63 read as signed would be -2^63 and come out smaller rather than equal. REAL has a 24-bit
    // significand and already loses 2^24 + 1.
    ExpectOrders({
        {"2^53 + 1 vs 2^53", SQL_BIGINT, false, Bytes<int64_t>(9007199254740993), SQL_DOUBLE,
         Bytes<double>(9007199254740992.0), 1},
        {"2^53 vs 2^53", SQL_BIGINT, false, Bytes<int64_t>(9007199254740992), SQL_DOUBLE,
         Bytes<double>(9007199254740992.0), 0},
        {"-2^53 - 1 vs -2^53", SQL_BIGINT, false, Bytes<int64_t>(-9007199254740993), SQL_DOUBLE,
         Bytes<double>(-9007199254740992.0), -1},
        {"2^63 - 1 vs 2^63", SQL_BIGINT, false, Bytes<int64_t>(INT64_MAX), SQL_DOUBLE,
         Bytes<double>(9223372036854775808.0), -1},
        {"-2^63 vs -2^63", SQL_BIGINT, false, Bytes<int64_t>(INT64_MIN), SQL_DOUBLE,
         Bytes<double>(-9223372036854775808.0), 0},
        {"3 vs 2.5", SQL_BIGINT, false, Bytes<int64_t>(3), SQL_DOUBLE, Bytes<double>(2.5), 1},
        {"0 vs -0", SQL_BIGINT, false, Bytes<int64_t>(0), SQL_DOUBLE, Bytes<double>(-0.0), 0},
        {"max vs infinity", SQL_BIGINT, false, Bytes<int64_t>(INT64_MAX), SQL_DOUBLE, Bytes<double>(infinity),
         -1},
        {"min vs -infinity", SQL_BIGINT, false, Bytes<int64_t>(INT64_MIN), SQL_DOUBLE,
         Bytes<double>(-infinity), 1},
        {"1 vs NaN", SQL_BIGINT, false, Bytes<int64_t>(1), SQL_DOUBLE, Bytes<double>(nan), 2},
        {"unsigned 2^64 - 1 vs 2^64", SQL_BIGINT, true, Bytes<uint64_t>(UINT64_MAX), SQL_DOUBLE,
         Bytes<double>(18446744073709551616.0), -1},
        {"unsigned 2^63 vs 2^63", SQL_BIGINT, true, Bytes<uint64_t>(1ull << 63), SQL_DOUBLE,
         Bytes<double>(9223372036854775808.0), 0},
        {"2^24 + 1 vs REAL 2^24", SQL_BIGINT, false, Bytes<int64_t>(16777217), SQL_REAL,
         Bytes<float>(16777216.0f), 1},
    });
}

// Takes text so that every digit survives: written as a double literal, 9007199254740993 would
// already be rounded before the test began.
std::string Decimal(const char16_t* text)
{
    return Bytes(Support::TDWExactNumericType(Support::orvel_wstring(text)));
}

// A decimal against a floating value, as SQLite holds a NUMERIC value: a
// whole number by the exact values, as an integer (whatever its scale or
// size: 2^53 + 1 is no double, nor is 10^23), one with a fraction as the
// nearest value of the floating type (0.1 equals the double 0.1, 0.1 the
// float 0.1, not the double of that float).
TEST(ComparisonFactoryTest, DecimalsAgainstFloatingValuesCompareAsSqlite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The double nearest to 10^23 is 99999999999999991611392, so the decimal 1E23 is greater,
    // while the double nearest to 10^308 lies above it and gives -1. 1E400 would become infinity
    // if converted, yet as a whole number it must stay below infinity and above the largest
    // double. Fractions are converted first: 9007199254740992.5 rounds to 2^53 and 1E-400 to 0, so
    // both compare equal, and 0.3 is less than 0.1 + 0.2 because that sum is a slightly larger
    // double.
    ExpectOrders({
        {"2^53 + 1 vs 2^53", SQL_NUMERIC, false, Decimal(u"9007199254740993"), SQL_DOUBLE,
         Bytes<double>(9007199254740992.0), 1},
        {"2^53 + 1.0 vs 2^53", SQL_DECIMAL, false, Decimal(u"9007199254740993.0"), SQL_DOUBLE,
         Bytes<double>(9007199254740992.0), 1},
        {"-2^53 - 1 vs -2^53", SQL_DECIMAL, false, Decimal(u"-9007199254740993"), SQL_DOUBLE,
         Bytes<double>(-9007199254740992.0), -1},
        {"2^53 vs 2^53", SQL_NUMERIC, false, Decimal(u"9007199254740992.00"), SQL_DOUBLE,
         Bytes<double>(9007199254740992.0), 0},
        {"2^64 + 1 vs 2^64", SQL_NUMERIC, false, Decimal(u"18446744073709551617"), SQL_DOUBLE,
         Bytes<double>(18446744073709551616.0), 1},
        {"2^64 vs 2^64", SQL_NUMERIC, false, Decimal(u"1.8446744073709551616E19"), SQL_DOUBLE,
         Bytes<double>(18446744073709551616.0), 0},
        {"10^23 vs the double 1e23", SQL_NUMERIC, false, Decimal(u"1E23"), SQL_DOUBLE, Bytes<double>(1e23), 1},
        {"10^23 at scale 0 vs the double 1e23", SQL_NUMERIC, false, Decimal(u"100000000000000000000000"),
         SQL_DOUBLE, Bytes<double>(1e23), 1},
        {"the double 1e23 vs it", SQL_NUMERIC, false, Decimal(u"99999999999999991611392"), SQL_DOUBLE,
         Bytes<double>(1e23), 0},
        {"10^308 vs the double 1e308", SQL_NUMERIC, false, Decimal(u"1E308"), SQL_DOUBLE, Bytes<double>(1e308),
         -1},
        {"10^400 vs max", SQL_NUMERIC, false, Decimal(u"1E400"), SQL_DOUBLE,
         Bytes<double>(std::numeric_limits<double>::max()), 1},
        {"10^400 vs infinity", SQL_NUMERIC, false, Decimal(u"1E400"), SQL_DOUBLE, Bytes<double>(infinity), -1},
        {"-10^400 vs -infinity", SQL_NUMERIC, false, Decimal(u"-1E400"), SQL_DOUBLE, Bytes<double>(-infinity),
         1},
        {"3 vs 2.5", SQL_NUMERIC, false, Decimal(u"3"), SQL_DOUBLE, Bytes<double>(2.5), 1},
        {"2.5 vs 2.5", SQL_NUMERIC, false, Decimal(u"2.50"), SQL_DOUBLE, Bytes<double>(2.5), 0},
        {"0.1 vs 0.1", SQL_DECIMAL, false, Decimal(u"0.1"), SQL_DOUBLE, Bytes<double>(0.1), 0},
        {"0.3 vs 0.1 + 0.2", SQL_DECIMAL, false, Decimal(u"0.3"), SQL_DOUBLE, Bytes<double>(0.1 + 0.2), -1},
        {"0.1 vs REAL 0.1", SQL_DECIMAL, false, Decimal(u"0.1"), SQL_REAL, Bytes<float>(0.1f), 0},
        {"2^53 + 0.5 vs 2^53", SQL_NUMERIC, false, Decimal(u"9007199254740992.5"), SQL_DOUBLE,
         Bytes<double>(9007199254740992.0), 0},
        {"1E-400 vs 0", SQL_NUMERIC, false, Decimal(u"1E-400"), SQL_DOUBLE, Bytes<double>(0.0), 0},
        {"0 vs -0", SQL_NUMERIC, false, Decimal(u"0.000"), SQL_DOUBLE, Bytes<double>(-0.0), 0},
        {"-1 vs -0", SQL_NUMERIC, false, Decimal(u"-1"), SQL_DOUBLE, Bytes<double>(-0.0), -1},
        {"1 vs NaN", SQL_NUMERIC, false, Decimal(u"1"), SQL_DOUBLE, Bytes<double>(nan), 2},
        {"1.5 vs NaN", SQL_NUMERIC, false, Decimal(u"1.5"), SQL_DOUBLE, Bytes<double>(nan), 2},
        {"2^24 + 1 vs REAL 2^24", SQL_NUMERIC, false, Decimal(u"16777217"), SQL_REAL, Bytes<float>(16777216.0f),
         1},
        {"2^-1074 vs it", SQL_NUMERIC, false, Decimal(u"4.9406564584124654E-324"), SQL_DOUBLE,
         Bytes<double>(std::numeric_limits<double>::denorm_min()), 0},
    });
}

// Only an integer the comparison's floating type may not hold exactly keeps
// a type of its own (BIGINT, unsigned for an unsigned BIGINT), and a decimal
// compared as a floating value (NUMERIC).
TEST(ComparisonFactoryTest, OnlyIntegersAFloatingTypeMayRoundKeepTheirOwnType)
{
    // A number's type, the type it is compared in, and whether it is expected to keep a type of
    // its own.
    struct Row
    {
        int16_t m_own;
        bool m_isUnsigned;
        int16_t m_comparison;
        bool m_isOwn;
    };
    // What decides is the integer's range against the significand. A double has 53 bits and holds
    // every INTEGER but not every BIGINT; a REAL has 24 bits and holds every SMALLINT but not
    // every unsigned INTEGER. When the comparison type is not floating, as with NUMERIC or BIGINT,
    // nothing is kept apart, and a DOUBLE against a DOUBLE needs nothing either.
    const Row rows[] = {
        {SQL_BIGINT, false, SQL_DOUBLE, true},   {SQL_BIGINT, true, SQL_FLOAT, true},
        {SQL_BIGINT, false, SQL_REAL, true},     {SQL_INTEGER, true, SQL_REAL, true},
        {SQL_INTEGER, false, SQL_DOUBLE, false}, {SQL_SMALLINT, false, SQL_REAL, false},
        {SQL_BIGINT, false, SQL_NUMERIC, false}, {SQL_BIGINT, false, SQL_BIGINT, false},
        {SQL_DOUBLE, false, SQL_DOUBLE, false},  {SQL_DECIMAL, false, SQL_DOUBLE, true},
        {SQL_NUMERIC, false, SQL_REAL, true},    {SQL_NUMERIC, false, SQL_NUMERIC, false},
    };
    for (const Row& row : rows)
    {
        AutoPtr<Support::SqlTypeMetadata> own = TypeOf(row.m_own, row.m_isUnsigned);
        AutoPtr<Support::SqlTypeMetadata> comparison = TypeOf(row.m_comparison);
        AutoPtr<Support::SqlTypeMetadata> exact = ETComparisonFactory::MakeExactOperandType(*own, *comparison);
        // A null result is the factory's way of saying that the comparison's own type will do, so
        // it is a valid answer and not a failure.
        EXPECT_EQ(row.m_isOwn, !exact.IsNull()) << row.m_own << " against " << row.m_comparison;
        if (!exact.IsNull())
        {
            const bool isDecimal = (SQL_DECIMAL == row.m_own) || (SQL_NUMERIC == row.m_own);
            // The returned type is a common carrier and not a copy of the input: DECIMAL comes
            // back as NUMERIC, and an unsigned INTEGER as BIGINT.
            EXPECT_EQ(isDecimal ? SQL_NUMERIC : SQL_BIGINT, exact->GetSqlType());
            // The flag survives only for BIGINT. An unsigned INTEGER widens to a signed BIGINT,
            // which has room for its maximum of 2^32 - 1.
            EXPECT_EQ(row.m_isUnsigned && (SQL_BIGINT == row.m_own), exact->m_isUnsigned);
        }
    }
}

// The message key of what a call raises, with its first parameter after a
// blank ("" when it raises nothing).
template <typename Call> std::string RaisedBy(Call call)
{
    // Turns an error into text that can be compared: key InvalidArgument with first parameter
    // MakeNewComparisonT becomes "InvalidArgument MakeNewComparisonT". Only ErrorException is
    // caught; an exception of another kind passes through and fails the test. A node the call
    // makes and discards is destroyed inside the call, so its shares are already released when
    // this returns.
    try
    {
        call();
    }
    catch (const Support::ErrorException& error)
    {
        std::string text = error.GetMessageKey().ToUtf8String();
        // front() must not be called on an empty list, so a key without parameters is returned on
        // its own, without the trailing blank.
        if (!error.GetMessageParameters().empty())
        {
            text += " " + error.GetMessageParameters().front().ToUtf8String();
        }
        return text;
    }
    return "";
}

// Arguments first, then the type, then the operator; whatever fails, the
// operand's shares and the sub-query are given back.
TEST(ComparisonFactoryTest, RefusesBadArgumentsTypesAndOperatorsInThatOrder)
{
    SharedPtr<DSI::ICollation> collation;
    DSIExtFunctorFactory functors;
    // Offers a functor whenever it is asked, unlike functors, which leaves the work to the
    // engine's typed nodes.
    ScriptedFunctorFactory offering(true);
    const std::string value = TestValue::BytesOf<int32_t>(1);
    // One operand shared by all calls below. This variable holds the only share, so a count of 1
    // after a call proves that the call kept none, whether it failed or succeeded.
    SharedPtr<TestValue> operand = ValueOf(&value);
    // The expected RaisedBy text for each of the three factory methods, with "" where the call
    // must succeed. The operator applies to the first two only.
    struct Row
    {
        int16_t m_sqlType;
        int32_t m_operator;
        const char* m_plain;
        const char* m_quantified;
        const char* m_in; // with EQ
    };
    // Codes 6 and -1 lie just outside the valid operators. Their errors name the stage that
    // noticed them, the typed or the character one, while IN succeeds in those rows because it
    // takes no operator. The row with type 13 and operator 6 is wrong in both respects and must
    // report the type, which shows that the type is examined first.
    const Row rows[] = {
        {SQL_INTEGER, 6, "InvalidArgument MakeNewComparisonT", "InvalidArgument MakeNewQuantifiedComparisonT",
         ""},
        {SQL_INTEGER, -1, "InvalidArgument MakeNewComparisonT",
         "InvalidArgument MakeNewQuantifiedComparisonT", ""},
        {SQL_VARCHAR, 6, "InvalidArgument MakeNewCharComparison",
         "InvalidArgument MakeNewCharQuantifiedComparison", ""},
        // Binary values compare as bytes, through the character nodes.
        {SQL_BINARY, SE_COMP_EQ, "", "", ""},
        {SQL_LONGVARBINARY, 6, "InvalidArgument MakeNewCharComparison",
         "InvalidArgument MakeNewCharQuantifiedComparison", ""},
        {0, SE_COMP_EQ, "InvalidSqlDataType UNKNOWN", "InvalidSqlDataType UNKNOWN",
         "InvalidSqlDataType UNKNOWN"},
        {13, 6, "InvalidSqlDataType UNKNOWN", "InvalidSqlDataType UNKNOWN", "InvalidSqlDataType UNKNOWN"},
        {94, SE_COMP_EQ, "InvalidSqlDataType UNKNOWN", "InvalidSqlDataType UNKNOWN",
         "InvalidSqlDataType UNKNOWN"},
        {200, SE_COMP_EQ, "InvalidSqlDataType UNKNOWN", "InvalidSqlDataType UNKNOWN",
         "InvalidSqlDataType UNKNOWN"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.m_sqlType) + " op " + std::to_string(row.m_operator));
        AutoPtr<Support::SqlTypeMetadata> type =
            TypeOf((SQL_VARCHAR == row.m_sqlType) ? SQL_VARCHAR : SQL_INTEGER);
        // The metadata is made for a valid type and its code then overwritten, which lets the
        // factory meet codes such as 0 or 200 inside otherwise ordinary metadata.
        type->m_sqlType = row.m_sqlType;
        EXPECT_EQ(row.m_plain, RaisedBy([&] {
                      ETComparisonFactory::MakeNewComparison(row.m_operator, type.Get(), collation, operand,
                                                             operand, &functors, false);
                  }));
        // Both the ALL and the ANY path have to raise the same text.
        for (int32_t quantifier : {0, 1})
        {
            EXPECT_EQ(row.m_quantified, RaisedBy([&] {
                          ETComparisonFactory::MakeNewQuantifiedComparison(
                              quantifier, row.m_operator, type.Get(), collation, operand, RowsOf({}), false);
                      }));
        }
        EXPECT_EQ(row.m_in, RaisedBy([&] {
                      ETComparisonFactory::MakeNewInPredicate(type.Get(), collation, operand, RowsOf({}),
                                                              &functors, false);
                  }));
        // A data store's functor serves any type it can hold values of, and
        // any operator.
        if (0 == std::string(row.m_in).find("InvalidSqlDataType"))
        {
            continue;
        }
        // With a functor on offer the engine's own operator check is not reached: the row with
        // SQL_INTEGER and operator 6, refused above, now raises nothing.
        EXPECT_EQ("", RaisedBy([&] {
                      ETComparisonFactory::MakeNewComparison(row.m_operator, type.Get(), collation, operand,
                                                             operand, &offering, false);
                      ETComparisonFactory::MakeNewInPredicate(type.Get(), collation, operand, RowsOf({}),
                                                              &offering, false);
                  }));
        // Covers the failed calls and the successful ones of this row together; a leaked share
        // from either would leave the count above 1.
        EXPECT_EQ(1, operand->GetRefCount());
    }
    AutoPtr<Support::SqlTypeMetadata> binary = TypeOf(SQL_BINARY);
    AutoPtr<Support::SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    // Holds no expression, standing for an operand that is absent altogether, which is an error,
    // unlike a present operand whose value is NULL.
    const SharedPtr<ETValueExpr> empty;
    // Absent arguments before anything else, also when a functor is offered
    // and the type is refused.
    EXPECT_EQ("InvalidArgument MakeNewComparison", RaisedBy([&] {
                  ETComparisonFactory::MakeNewComparison(SE_COMP_EQ, binary.Get(), collation, empty, operand,
                                                         &offering, false);
              }));
    // The right operand is checked as well as the left. The parameter MakeNewComparison, without
    // the final T, tells this early check from the later operator check, which reports
    // MakeNewComparisonT.
    EXPECT_EQ("InvalidArgument MakeNewComparison", RaisedBy([&] {
                  ETComparisonFactory::MakeNewComparison(SE_COMP_EQ, integer.Get(), collation, operand, empty,
                                                         &functors, false);
              }));
    EXPECT_EQ("InvalidArgument MakeNewComparison", RaisedBy([&] {
                  ETComparisonFactory::MakeNewComparison(SE_COMP_EQ, nullptr, collation, operand, operand,
                                                         &offering, false);
              }));
    // An empty AutoPtr is a missing sub-query and is refused, whereas RowsOf({}) is a present one
    // that merely has no rows.
    EXPECT_EQ("InvalidArgument MakeNewQuantifiedComparison", RaisedBy([&] {
                  ETComparisonFactory::MakeNewQuantifiedComparison(
                      1, SE_COMP_EQ, binary.Get(), collation, operand, AutoPtr<ETRelationalExpr>(), false);
              }));
    EXPECT_EQ("InvalidArgument MakeNewQuantifiedComparison", RaisedBy([&] {
                  ETComparisonFactory::MakeNewQuantifiedComparison(0, SE_COMP_EQ, nullptr, collation, operand,
                                                                   RowsOf({}), false);
              }));
    EXPECT_EQ("InvalidArgument MakeNewInPredicate", RaisedBy([&] {
                  ETComparisonFactory::MakeNewInPredicate(binary.Get(), collation, empty, RowsOf({}),
                                                          &offering, false);
              }));
    // Here the operand, type and sub-query are all good and only the functor factory is missing,
    // so this pins down that IN requires one.
    EXPECT_EQ("InvalidArgument MakeNewInPredicate", RaisedBy([&] {
                  ETComparisonFactory::MakeNewInPredicate(integer.Get(), collation, operand, RowsOf({}),
                                                          nullptr, false);
              }));
    // The calls that failed on their arguments gave back their shares of the operand too.
    EXPECT_EQ(1, operand->GetRefCount());
}

// The functor factory is asked before the type is looked at, with EQ for IN.
TEST(ComparisonFactoryTest, AsksTheFunctorFactoryFirst)
{
    SharedPtr<DSI::ICollation> collation;
    // Is asked like the other one but offers nothing, so the factory has to fall back on its typed
    // nodes. Both record the operators they were asked about.
    ScriptedFunctorFactory declining(false);
    ScriptedFunctorFactory offering(true);
    AutoPtr<Support::SqlTypeMetadata> binary = TypeOf(SQL_VARBINARY);
    const std::string value = "\x01";
    AutoPtr<ETComparison> plain = ETComparisonFactory::MakeNewComparison(
        SE_COMP_GT, binary.Get(), collation, ValueOf(&value), ValueOf(&value), &offering, false);
    // The exact class matters: with an offered functor the node is the ETComparison base itself.
    // dynamic_cast could not show this, because a typed ETComparisonT would pass as an
    // ETComparison too.
    EXPECT_EQ(typeid(ETComparison), DynamicTypeOf(*plain));
    AutoPtr<ETInSQPredicate> in = ETComparisonFactory::MakeNewInPredicate(
        binary.Get(), collation, ValueOf(&value), RowsOf({}), &offering, false);
    EXPECT_EQ(typeid(ETInSQPredicate), DynamicTypeOf(*in));
    // One question per node, in the order they were made: the plain node passed on its own
    // operator, and IN asked for equality.
    EXPECT_EQ((std::vector<int32_t>{SE_COMP_GT, SE_COMP_EQ}), offering.m_operators);
    AutoPtr<Support::SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    const std::string one = TestValue::BytesOf<int32_t>(1);
    plain = ETComparisonFactory::MakeNewComparison(SE_COMP_LE, integer.Get(), collation, ValueOf(&one),
                                                   ValueOf(&one), &declining, false);
    // After the refusal the typed node for a signed int is made, with the operator that was asked
    // for.
    EXPECT_EQ(typeid(ETComparisonT<ETLEFunctorT<int>>), DynamicTypeOf(*plain));
    EXPECT_EQ((std::vector<int32_t>{SE_COMP_LE}), declining.m_operators);
    // A side held in a type of its own is compared by the engine: the data
    // store's functors read the comparison's type.
    AutoPtr<Support::SqlTypeMetadata> floating = TypeOf(SQL_DOUBLE);
    // The own type of the left side in the two calls that follow; the right side stays in the
    // comparison's DOUBLE.
    AutoPtr<Support::SqlTypeMetadata> bigint = TypeOf(SQL_BIGINT);
    // 2^53 + 1, which would round to the 2^53 of the other operand if it were converted to double.
    const std::string big = TestValue::BytesOf<int64_t>(9007199254740993);
    const std::string half = TestValue::BytesOf<double>(9007199254740992.0);
    plain = ETComparisonFactory::MakeNewComparison(SE_COMP_EQ, floating.Get(), collation, ValueOf(&big),
                                                   ValueOf(&half), &offering, false, bigint.Get());
    // The functor takes two value types, one for each side, so the integer is compared as it is
    // with the double.
    EXPECT_EQ(typeid(ETComparisonT<ETEQFunctorT<long long, double>>), DynamicTypeOf(*plain));
    in = ETComparisonFactory::MakeNewInPredicate(floating.Get(), collation, ValueOf(&big), RowsOf({&half}),
                                                 &offering, false, bigint.Get());
    EXPECT_EQ(typeid(ETInSQPredicateT<ETEQFunctorT<long long, double>>), DynamicTypeOf(*in));
    in->Open();
    // FALSE shows that the values really were compared exactly: converted to double, both would be
    // 2^53 and IN would find a match.
    EXPECT_EQ(ET_FALSE, in->Evaluate());
    // Still the two entries from before, so the offering factory was not asked at all for the two
    // nodes with an own-typed side, although it would have offered a functor.
    EXPECT_EQ((std::vector<int32_t>{SE_COMP_GT, SE_COMP_EQ}), offering.m_operators);
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
