/*
 * Runs DISTINCT aggregates over values fed one at a time, compares their results as text, and then
 * drives the store of distinct values directly. The rig appends a value to its column, points the
 * column's current row at it and calls Update, so the node reads exactly the value just added.
 * Reset begins each group and has to come before the group's first value. Tests that need their
 * own collation or a statement context build the node by hand. In the store tests, values enter
 * through AppendValue and come back by MoveToNextValue followed by RetrieveValue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIDefaultComparator.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETCountDistinctAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/ETAggrFnFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETDistinctValueStore.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"
#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

// A DISTINCT aggregate over a column of values fed one group at a time.
struct DistinctRig
{
    // The initializers run in the order the members are declared: both types first, then the
    // column made from the operand type, then the node that takes the column and the address of
    // m_cancel. Reordering the members would hand the node pointers that are not yet set.
    DistinctRig(const std::string& function, const std::string& type, const std::string& resultType)
        : m_operandType(MakeType(type)), m_resultType(MakeType(resultType)),
          m_column(new GroupColumn(*m_operandType, {})),
          m_node(MakeAggregate(function, SharedPtr<ETValueExpr>(m_column), m_operandType.Get(), 0, &m_cancel))
    {}

    // Values pile up in the column across calls and groups, and only the row index moves: after
    // four values, a fifth is read at row 4. Starting a new group is left to the caller, through
    // Reset.
    void Feed(const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
        {
            m_column->m_values.emplace_back(new TypedTestValue(*m_operandType, text.c_str()));
            m_column->m_row = m_column->m_values.size() - 1;
            m_node->Update();
        }
    }

    std::string Read()
    {
        // Outcome turns a thrown error into text such as "!OperationCanceled", so one string
        // comparison covers both results and failures. The NULL flag is cleared first, so a "NULL"
        // answer has to come from the node. A false return means that no data remains to be
        // fetched.
        return Outcome([&]() {
            ETDataRequest request(m_resultType.Get(), false);
            request.GetData()->SetNull(false);
            EXPECT_FALSE(m_node->RetrieveData(request));
            return ValueText(*request.GetData());
        });
    }

    // Declared first, so it is destroyed after the node that was given its address.
    std::atomic<bool> m_cancel{false};
    AutoPtr<SqlTypeMetadata> m_operandType;
    AutoPtr<SqlTypeMetadata> m_resultType;
    // Owned through the SharedPtr handed to the node; this raw pointer is kept to add values and
    // is good only while the node lives.
    GroupColumn* m_column;
    SharedPtr<ETAggregateFn> m_node;
};

TEST(ETDistinctAggregateFnTest, ResultIsComputedOncePerGroup)
{
    DistinctRig rig("SUM DISTINCT", "INTEGER", "DOUBLE");
    rig.m_node->Reset();
    // The distinct values are 2 and 1, so the sum is 3; counting the repeats would give 6.
    rig.Feed({"2", "1", "2", "1"});
    EXPECT_EQ("3", rig.Read());
    rig.Feed({"10"}); // after the first read: stored, but the result stays
    EXPECT_EQ("3", rig.Read());
    // A group with no values sums to NULL, which also shows that Reset discards the kept 3.
    rig.m_node->Reset();
    EXPECT_EQ("NULL", rig.Read());
    rig.m_node->Reset();
    // The result is 5 only if the 2, 1 and 10 of the earlier group are gone and the second 5 is
    // ignored.
    rig.Feed({"5", "5"});
    EXPECT_EQ("5", rig.Read());
    // Close drops the values but keeps the result until Reset.
    rig.m_node->Open();
    rig.m_node->Close();
    // Closing the node closes its operand too.
    EXPECT_FALSE(rig.m_column->IsOpen());
    EXPECT_EQ("5", rig.Read());
    rig.m_node->Reset();
    EXPECT_EQ("NULL", rig.Read());
}

TEST(ETDistinctAggregateFnTest, CancelStopsTheReplay)
{
    DistinctRig rig("COUNT DISTINCT", "INTEGER", "BIGINT");
    rig.m_node->Reset();
    rig.Feed({"1", "2"});
    // Both updates have already succeeded, so the flag can only be noticed while the read goes
    // through the stored values.
    rig.m_cancel = true;
    EXPECT_EQ("!OperationCanceled", rig.Read());
    EXPECT_EQ("!OperationCanceled", rig.Read()); // no result was kept
    rig.m_cancel = false;
    rig.m_node->Reset();
    rig.Feed({"1", "2", "2"});
    EXPECT_EQ("2", rig.Read());
}

TEST(ETDistinctAggregateFnTest, LongValuesAreComparedWhole)
{
    // The values differ only after 300 equal characters, so comparing just a leading part would
    // merge them.
    const std::string prefix(300, 'x');
    DistinctRig text("COUNT DISTINCT", "LONGVARCHAR", "BIGINT");
    text.m_node->Reset();
    // Four remain: the one ending in "a", the one ending in "b", the empty string and the bare
    // prefix. The third value repeats the first, and so does the fourth, because the default
    // collation ignores its trailing blanks.
    text.Feed({prefix + "a", prefix + "b", prefix + "a", prefix + "a  ", "", prefix});
    EXPECT_EQ("4", text.Read());
    DistinctRig binary("COUNT DISTINCT", "LONGVARBINARY", "BIGINT");
    binary.m_node->Reset();
    // For binary data the trailing blank is a byte like any other, so "a" and "a " stay apart.
    // With "b" and the bare prefix that makes four.
    binary.Feed({prefix + "a", prefix + "b", prefix + "a", prefix + "a ", prefix});
    EXPECT_EQ("4", binary.Read());
    binary.m_node->Reset();
    // An empty group counts 0, where the sum gave NULL.
    EXPECT_EQ("0", binary.Read());
}

TEST(ETDistinctAggregateFnTest, TextIsComparedUnderTheOperandsCollation)
{
    // A collation whose trailing blanks count: 'a' and 'a ' are two values.
    struct PadSignificantCollation : DSI::DSIDefaultCollation
    {
        AutoPtr<DSI::ICollationComparator> CreateComparator(int32_t encoding) override
        {
            return AutoPtr<DSI::ICollationComparator>(new DSI::DSIDefaultComparator(encoding, true));
        }
    };
    const std::string prefix(300, 'x');
    // Run for both types, so the collation has to reach the comparison of ordinary and of long
    // text.
    for (const char* type : {"VARCHAR", "LONGVARCHAR"})
    {
        AutoPtr<SqlTypeMetadata> operandType = MakeType(type);
        // The node takes ownership below; the raw pointer serves to add rows while the node is
        // alive.
        GroupColumn* column = new GroupColumn(*operandType, {});
        ETAggrFnFactory::AggrFnFacts facts;
        facts.m_kind = SE_FUNCT_COUNT;
        facts.m_setQuantifier = SE_SET_QUANTIFIER_DISTINCT;
        // A plain pointer into operandType, which is declared before the node and so outlives it.
        facts.m_operandMetadata = operandType.Get();
        facts.m_collation = SharedPtr<DSI::ICollation>(new PadSignificantCollation());
        SharedPtr<ETAggregateFn> node(
            ETAggrFnFactory::MakeNewAggrFn(facts, SharedPtr<ETValueExpr>(column), nullptr, nullptr));
        node->Reset();
        // Only the third value is a repeat, which leaves four. If trailing blanks were ignored, "a
        // " would fold into "a" and the count would be 3.
        for (const std::string& text : {prefix + "a", prefix + "a ", prefix + "a", prefix + "a\t", prefix})
        {
            column->m_values.emplace_back(new TypedTestValue(*operandType, text.c_str()));
            column->m_row = column->m_values.size() - 1;
            node->Update();
        }
        AutoPtr<SqlTypeMetadata> resultType = MakeType("BIGINT");
        ETDataRequest request(resultType.Get(), false);
        request.GetData()->SetNull(false);
        node->RetrieveData(request);
        EXPECT_EQ("4", ValueText(*request.GetData())) << type;
    }
}

TEST(ETDistinctAggregateFnTest, LargeGroupsSpillAndStayExact)
{
    DistinctRig count("COUNT DISTINCT", "BIGINT", "BIGINT");
    DistinctRig sum("SUM DISTINCT", "BIGINT", "DOUBLE");
    std::vector<std::string> values;
    for (int i = 0; i < 30000; ++i)
    {
        // 7919 shares no factor with 10000, so every run of 10000 steps visits each of 0 to 9999
        // once, in scattered order: 0, 7919, 5838, 3757 and so on. Over 30000 steps each value
        // comes three times. The largest product is about 238 million and fits an int.
        values.push_back(std::to_string((i * 7919) % 10000));
    }
    count.m_node->Reset();
    count.Feed(values);
    EXPECT_EQ("10000", count.Read());
    sum.m_node->Reset();
    sum.Feed(values);
    // 0 + 1 + ... + 9999 = 9999 * 10000 / 2 = 49995000; with the repeats it would be three times
    // that.
    EXPECT_EQ("49995000", sum.Read());
}

TEST(ETDistinctAggregateFnTest, StoreRefusesMisuse)
{
    AutoPtr<SqlTypeMetadata> type = MakeType("INTEGER");
    ETDistinctValueStore store(*type, 0, nullptr, nullptr);
    ETDataRequest request(type.Get(), false);
    const int value = 7;
    request.WriteValue(&value, sizeof(value));
    // A value can be read only after a successful move; before the first one there is no current
    // value.
    EXPECT_EQ("!InvalidOperation", Outcome([&]() {
                  store.RetrieveValue(request);
                  return std::string("read");
              }));
    EXPECT_FALSE(store.MoveToNextValue()); // empty
    // Appending is still possible after a move has reported the end, and the next move finds the
    // new value.
    store.AppendValue(request.GetData());
    EXPECT_TRUE(store.MoveToNextValue());
    EXPECT_FALSE(store.MoveToNextValue());
    store.Clear();
    EXPECT_FALSE(store.MoveToNextValue());
}

// Numbers no exact record holds count by value: one with trailing zeros is
// the number without them, one a record holds exactly is that record, and
// each is one apart from the others. Read back, they go only to a holder
// that accepts them.
TEST(ETDistinctAggregateFnTest, StoreCountsLongNumbersByValue)
{
    AutoPtr<SqlTypeMetadata> type = MakeType("DECIMAL(38,2)");
    const auto longNumber = [](bool isNegative, const std::string& digits, int64_t exponent) {
        Support::TDWLongNumber number;
        number.m_isNegative = isNegative;
        number.m_digits = digits;
        number.m_exponent = exponent;
        return number;
    };
    // A hundred digits ending in 1, so there are no trailing zeros to strip and the number is too
    // long for a record.
    const std::string hundred = std::string(99, '7') + "1";
    const Support::TDWLongNumber longs[] = {
        longNumber(false, hundred, -3),
        longNumber(false, hundred + "000", -6),          // the same number
        longNumber(true, hundred, -3),                   // its negation
        longNumber(false, hundred, -10000),              // beyond the records' exponents
        longNumber(false, "1" + std::string(80, '0'), 0), // the record 1E+80
        longNumber(false, "25", 8200),                   // the record 25E+8200 = 25 000 000 000E+8191
    };
    Support::TDWExactNumericType records[] = {Support::TDWExactNumericType(int32_t{1}),
                                              Support::TDWExactNumericType(int32_t{25}),
                                              Support::TDWExactNumericType(int32_t{25})};
    records[0].Exponent = 80;
    records[1].Exponent = 8200 - 8191; // 25E+9: not the long one
    // The digits supply 25 * 10^9 and the exponent 10^8191, which together make 25 * 10^8200, the
    // value of the last long number.
    records[2].Parse("25000000000", 11, true);
    records[2].Exponent = 8191;
    ETDistinctValueStore store(*type, 0, nullptr, nullptr);
    ETDataRequest request(type.Get(), false);
    // Lets this holder carry long numbers; the refusing request below never makes this call.
    request.GetData()->AcceptLongNumbers();
    for (const Support::TDWLongNumber& number : longs)
    {
        request.GetData()->SetNull(false);
        ASSERT_TRUE(request.GetData()->SetLongNumber(number));
        store.AppendValue(request.GetData());
    }
    for (const Support::TDWExactNumericType& record : records)
    {
        request.WriteValue(&record, sizeof(record));
        store.AppendValue(request.GetData());
    }
    // 1E+80 and 25E+8200 twice each, 25E+9, and three long numbers.
    size_t count = 0;
    std::vector<std::string> longTexts;
    // Same type as the other request, but without AcceptLongNumbers.
    ETDataRequest refusing(type.Get(), false);
    while (store.MoveToNextValue())
    {
        ++count;
        store.RetrieveValue(request);
        // Null when the value came back as a record, as 1E+80, 25E+8200 and 25E+9 do.
        const Support::TDWLongNumber* number = Support::ConversionUtilities::LongNumberOf(*request.GetData());
        if (nullptr != number)
        {
            longTexts.push_back(Support::ConversionUtilities::LongNumberText(*number));
            // The current value has already been read once, so this also shows that it can be read
            // again before the next move.
            EXPECT_EQ("!TDWLongNumberOutOfRange", Outcome([&]() {
                          store.RetrieveValue(refusing);
                          return std::string("read");
                      }));
        }
    }
    EXPECT_EQ(6u, count);
    std::vector<std::string> expected;
    // Index 1 equals index 0, and 4 and 5 come back as records, so only these three are expected
    // as long numbers.
    for (size_t i : {0, 2, 3})
    {
        expected.push_back(Support::ConversionUtilities::LongNumberText(longs[i]));
    }
    // Both lists are sorted so that the test does not depend on the order in which the store
    // returns values.
    std::sort(expected.begin(), expected.end());
    std::sort(longTexts.begin(), longTexts.end());
    EXPECT_EQ(expected, longTexts);
}

class DistinctContextTest : public AETreeTest::AEContextFixture
{};

// The statement's context supplies the custom comparators and the NULL
// collation (connection property 89) of the store's table.
TEST_F(DistinctContextTest, StoreTakesTheStatementsContext)
{
    for (uint16_t nullCollation : {0, 1, 2, 4})
    {
        // Set before the context and the node are made, so the store is built under this setting.
        m_connection->SetProperty(89, Support::AttributeData::MakeNewUInt16AttributeData(nullCollation));
        DSIExtDataEngineContext* context = MakeContext();
        AutoPtr<SqlTypeMetadata> type = ETreeTest::MakeType("VARCHAR");
        AutoPtr<SqlTypeMetadata> result = ETreeTest::MakeType("BIGINT");
        // COUNT DISTINCT skips the NULL and counts "b" once, giving 2 under every NULL collation
        // tried.
        GroupColumn* column = new GroupColumn(*type, {"b", nullptr, "a", "b"});
        ETCountDistinctAggrFn node(SharedPtr<ETValueExpr>(column), type.Get(), 20, nullptr, context);
        EXPECT_EQ("2", RunGroup(node, *column, *result)) << nullCollation;
    }
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
