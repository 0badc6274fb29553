/*
 * Drives the aggregation handler's Passdown with small hand-built aggregate trees and checks both
 * what it returns and which operations it requests on the way. A recording subclass turns each
 * callback into a short text and appends it to a list, so comparing two lists covers the choice of
 * callback, its arguments and the order. Fixture helpers build each tree over a freshly made
 * table, while a separate result set made in SetUp is the object that a successful pass-down must
 * hand back. A null return stands for refusal; malformed trees throw instead.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtSimpleAggregationHandler.h"
#include "tests/SQLEngine/DSIExt/PassdownTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace PassdownTest {
namespace {

// Records the operations it is asked; refuses the operation named in
// m_refuse.
class RecordingAggregationHandler : public DSIExtSimpleAggregationHandler
{
public:
    explicit RecordingAggregationHandler(SharedPtr<DSIExtResultSet> result) : m_result(result) {}

    SharedPtr<DSIExtResultSet> CreateResult() override
    {
        // Logged like the other calls, so an expected list ending in "result" proves that the
        // result was created once, after the last accepted operation.
        m_calls.push_back("result");
        return m_result;
    }
    bool PassdownCountStar(SEAggrFunctionKind functionId) override
    {
        // The function kind is written as its enum number, which is why CountStar() shows up in
        // the expected lists as "count star 2".
        return Record("count star " + std::to_string(functionId));
    }
    bool PassdownAggregateFunctionOnColumn(SEAggrFunctionKind functionId, uint16_t column,
                                           bool isDistinct) override
    {
        // DISTINCT only adds a suffix: COUNT(DISTINCT a) on column 0 gives "column 1 0 distinct",
        // and the same call without it would give "column 1 0".
        return Record("column " + std::to_string(functionId) + " " + std::to_string(column) +
                      (isDistinct ? " distinct" : ""));
    }
    bool PassdownAggregateFunctionOnLiteral(SEAggrFunctionKind functionId, AELiteral* literal,
                                            bool isDistinct) override
    {
        return Record("literal " + std::to_string(functionId) + " " +
                      literal->GetLiteralValue().ToString(Support::ENC_UTF8) +
                      (isDistinct ? " distinct" : ""));
    }
    bool PassdownGroupingColumn(uint16_t column) override
    {
        return Record("group " + std::to_string(column));
    }

    std::vector<std::string> m_calls;
    // Has to equal a whole recorded text, such as "group 0". Left unset it refuses nothing,
    // because every text handed to Record has content.
    std::string m_refuse;

private:
    bool Record(const std::string& call)
    {
        // Logged before the answer is chosen, so a refused operation still appears in m_calls.
        m_calls.push_back(call);
        return call != m_refuse;
    }

    SharedPtr<DSIExtResultSet> m_result;
};

class DSIExtSimpleAggregationHandlerTest : public PassdownTestFixture
{
protected:
    void SetUp() override
    {
        PassdownTestFixture::SetUp();
        // Only the result set is wanted here. m_result keeps its own reference to it, so it
        // outlives this AETable, which is destroyed when SetUp returns.
        AutoPtr<AETable> result = MakeTable(u"r");
        m_result = result->GetTable();
    }

    // An aggregate over a fresh table t whose values the maker builds.
    AutoPtr<AEAggregate> Aggregate(const std::function<std::vector<SharedPtr<AEValueExpr>>(AETable*)>& values,
                                   bool grouped = false)
    {
        AutoPtr<AETable> table = MakeTable(u"t");
        // The raw pointer is taken before Detach hands the table over to the aggregate, because
        // the value list is still built from it in the same expression. Detach gives up ownership
        // without destroying the table, so t stays valid whichever constructor argument is
        // evaluated first.
        AETable* t = table.Get();
        // Grouping is by the first column or not at all; an ungrouped aggregate gets a null list,
        // not an empty one.
        AutoPtr<AEValueList> grouping = grouped ? List({Col(t, 0)}) : AutoPtr<AEValueList>();
        return AutoPtr<AEAggregate>(new AEAggregate(AutoPtr<AERelationalExpr>(table.Detach()),
                                                    std::move(grouping), {}, List(values(t)), nullptr));
    }

    static SharedPtr<AEValueExpr> Aggr(SEAggrFunctionKind kind, SharedPtr<AEValueExpr> operand,
                                       bool isDistinct = false)
    {
        return SharedPtr<AEValueExpr>(new AEAggrFunction(
            kind, isDistinct ? SE_SET_QUANTIFIER_DISTINCT : SE_SET_QUANTIFIER_ALL, operand));
    }

    static SharedPtr<AEValueExpr> CountStar()
    {
        return SharedPtr<AEValueExpr>(new AECountStarAggrFunction());
    }

    SharedPtr<DSIExtResultSet> m_result;
};

TEST_F(DSIExtSimpleAggregationHandlerTest, AggregatesOverColumnsAndLiteralsAreOfferedInListOrder)
{
    struct Case
    {
        const char* m_query;
        std::function<std::vector<SharedPtr<AEValueExpr>>(AETable*)> m_values;
        bool m_grouped;
        std::vector<std::string> m_calls;
    };
    // A plain column in the value list is offered as a grouping column at its own place in the
    // list. The last case therefore logs "group 0" for a, kind 2 for COUNT(*), kind 3 on column 1
    // for MAX(b), and the result at the end.
    const std::vector<Case> cases = {
        {"COUNT(*)",
         [](AETable*) { return std::vector<SharedPtr<AEValueExpr>>{CountStar()}; },
         false,
         {"count star 2", "result"}},
        {"COUNT(DISTINCT a)",
         [](AETable* t) {
             return std::vector<SharedPtr<AEValueExpr>>{Aggr(SE_FUNCT_COUNT, Col(t, 0), true)};
         },
         false,
         {"column 1 0 distinct", "result"}},
        {"SUM(1)",
         [](AETable*) { return std::vector<SharedPtr<AEValueExpr>>{Aggr(SE_FUNCT_SUM, Number(u"1"))}; },
         false,
         {"literal 7 1", "result"}},
        {"a, COUNT(*), MAX(b) GROUP BY a",
         [](AETable* t) {
             return std::vector<SharedPtr<AEValueExpr>>{Col(t, 0), CountStar(),
                                                        Aggr(SE_FUNCT_MAX, Col(t, 1))};
         },
         true,
         {"group 0", "count star 2", "column 3 1", "result"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_query);
        RecordingAggregationHandler handler(m_result);
        AutoPtr<AEAggregate> aggregate = Aggregate(test.m_values, test.m_grouped);
        // Compares addresses: the handler has to return the very object that CreateResult gave it,
        // not just something non-null.
        EXPECT_EQ(m_result.Get(), handler.Passdown(aggregate.Get()).Get());
        EXPECT_EQ(test.m_calls, handler.m_calls);
    }
}

// In each block the null return goes with a log that lacks "result", so no result set is created
// for an aggregate that is then given up.
TEST_F(DSIExtSimpleAggregationHandlerTest, ARefusalLeavesTheWholeAggregateToTheEngine)
{
    ICoercionHandler* coercion = m_context->GetCustomBehaviorProvider()->GetCoercionHandler();
    {
        SCOPED_TRACE("SUM(a + 1)");
        RecordingAggregationHandler handler(m_result);
        AutoPtr<AEAggregate> aggregate = Aggregate([&](AETable* t) {
            SharedPtr<AEValueExpr> sum(new AEAdd(coercion, Col(t, 0), Number(u"1")));
            // The sum over an expression sits between two COUNT(*) to show where the handler
            // stops: the first count has already been offered, the second is not.
            return std::vector<SharedPtr<AEValueExpr>>{CountStar(), Aggr(SE_FUNCT_SUM, sum), CountStar()};
        });
        EXPECT_TRUE(handler.Passdown(aggregate.Get()).IsNull());
        EXPECT_EQ(std::vector<std::string>({"count star 2"}), handler.m_calls);
    }
    {
        SCOPED_TRACE("SUM(-1)");
        RecordingAggregationHandler handler(m_result);
        AutoPtr<AEAggregate> aggregate = Aggregate([&](AETable*) {
            // SUM(-1) is a negation node around the literal 1 and does not count as a literal
            // here, so it is turned down before any callback is made.
            return std::vector<SharedPtr<AEValueExpr>>{Aggr(SE_FUNCT_SUM, Neg(Number(u"1")))};
        });
        EXPECT_TRUE(handler.Passdown(aggregate.Get()).IsNull());
        EXPECT_TRUE(handler.m_calls.empty());
    }
    {
        SCOPED_TRACE("the data store refuses the grouping column");
        RecordingAggregationHandler handler(m_result);
        // Here the shape is acceptable and the refusal comes from the callback itself: "group 0"
        // is logged, Record returns false, and the COUNT(*) behind it is no longer asked for.
        handler.m_refuse = "group 0";
        AutoPtr<AEAggregate> aggregate = Aggregate(
            [](AETable* t) {
                return std::vector<SharedPtr<AEValueExpr>>{Col(t, 0), CountStar()};
            },
            true);
        EXPECT_TRUE(handler.Passdown(aggregate.Get()).IsNull());
        EXPECT_EQ(std::vector<std::string>({"group 0"}), handler.m_calls);
    }
}

TEST_F(DSIExtSimpleAggregationHandlerTest, ShapesTheOptimizerNeverOffersAreLogicErrors)
{
    // One handler serves both trees, so the empty log checked at the end covers both: each
    // exception comes before the first callback.
    RecordingAggregationHandler handler(m_result);
    // A grouping value without a grouping list.
    AutoPtr<AEAggregate> ungrouped =
        Aggregate([](AETable* t) { return std::vector<SharedPtr<AEValueExpr>>{Col(t, 0)}; });
    EXPECT_THROW(handler.Passdown(ungrouped.Get()), SELogicErrorException);
    // COUNT(*) over an operand that is not a table.
    AutoPtr<AETable> table = MakeTable(u"t");
    // A filter that is true for every row; it is there so that the aggregate's operand is an
    // AESelect and not an AETable.
    AutoPtr<AERelationalExpr> filtered(
        new AESelect(AutoPtr<AERelationalExpr>(table.Detach()), AutoPtr<AEBooleanExpr>(new AEBooleanTrue())));
    AEAggregate overSelect(std::move(filtered), AutoPtr<AEValueList>(), {}, List({CountStar()}), nullptr);
    EXPECT_THROW(handler.Passdown(&overSelect), SELogicErrorException);
    EXPECT_TRUE(handler.m_calls.empty());
}

} // namespace
} // namespace PassdownTest
} // namespace SQLEngine
} // namespace Orvel
