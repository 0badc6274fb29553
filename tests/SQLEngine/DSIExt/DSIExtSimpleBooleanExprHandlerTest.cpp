/*
 * Feeds filter conditions to the simple boolean handler and checks which comparison, IN or NULL
 * operation each one turns into, if any. A recording handler writes columns, operator and values
 * into one text per call and answers with a preset flag, so a case is judged by the returned bool
 * together with the list of texts. Tables t and u are rebuilt for every test and show up in the
 * texts as "t.0" or "u.1", the number being the column. Unsupported shapes return false with an
 * empty list, while a condition that is no operation throws.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSimpleBooleanExprHandler.h"
#include "tests/SQLEngine/DSIExt/PassdownTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace PassdownTest {
namespace {

// Indexed directly with SEComparisonType values, so the order here has to follow the enum from
// zero up. Any other order would put wrong operator names into the recorded texts.
const char* const OPERATORS[] = {"EQ", "NE", "GT", "GE", "LT", "LE"};

// Records every simple operation it is asked, answering m_answer.
class RecordingFilterHandler : public DSIExtSimpleBooleanExprHandler
{
public:
    bool CanHandleMoreClauses() override { return true; }
    // These tests look only at the bool from Passdown and at the log, so a null result is enough.
    SharedPtr<DSIExtResultSet> CreateResult() override { return SharedPtr<DSIExtResultSet>(); }

    bool PassdownSimpleColumnComparison(const DSIExtColumnReference& left, const DSIExtColumnReference& right,
                                        SEComparisonType op) override
    {
        // Both sides are described with their table, which tells a comparison within t ("t.0 EQ
        // t.1") from one across tables ("t.0 LT u.1").
        m_calls.push_back("columns " + Describe(left) + " " + OPERATORS[op] + " " + Describe(right));
        return m_answer;
    }
    bool PassdownSimpleComparison(const DSIExtColumnReference& column, const DSIExtLiteralValue& value,
                                  SEComparisonType op) override
    {
        m_calls.push_back("compare " + Describe(column) + " " + OPERATORS[op] + " " + Describe(value));
        return m_answer;
    }
    bool PassdownSimpleInPredicate(const DSIExtColumnReference& column,
                                   const std::vector<DSIExtLiteralValue>& values) override
    {
        std::string call = "in " + Describe(column);
        for (const DSIExtLiteralValue& value : values)
        {
            call += " " + Describe(value);
        }
        m_calls.push_back(call);
        return m_answer;
    }
    bool PassdownSimpleNullPredicate(const DSIExtColumnReference& column, bool isNull) override
    {
        // One callback serves both forms: NOT (a IS NULL) arrives as the same call with isNull
        // false.
        m_calls.push_back((isNull ? "null " : "not null ") + Describe(column));
        return m_answer;
    }

    std::vector<std::string> m_calls;
    // Shared by the four Passdown callbacks. They record first and answer afterwards, so a false
    // answer still leaves its call in m_calls.
    bool m_answer = true;
};

class DSIExtSimpleBooleanExprHandlerTest : public PassdownTestFixture
{
protected:
    void SetUp() override
    {
        PassdownTestFixture::SetUp();
        m_t = MakeTable(u"t");
        m_u = MakeTable(u"u");
    }
    void TearDown() override
    {
        // Released by hand before the base fixture is torn down; as members they would otherwise
        // live on until the fixture object itself is destroyed.
        m_u.Reset();
        m_t.Reset();
        PassdownTestFixture::TearDown();
    }

    SharedPtr<AEValueExpr> A() { return Col(m_t.Get(), 0); }
    SharedPtr<AEValueExpr> B() { return Col(m_t.Get(), 1); }

    AutoPtr<AEBooleanExpr> In(SharedPtr<AEValueExpr> left, std::vector<SharedPtr<AEValueExpr>> values)
    {
        // The predicate takes its right side as a plain AENode, so the list is detached and
        // wrapped again under that type; ownership moves along and there is no moment with two
        // owners.
        return AutoPtr<AEBooleanExpr>(
            new AEInPredicate(m_context, List({left}), AutoPtr<AENode>(List(values).Detach())));
    }
    AutoPtr<AEBooleanExpr> IsNull(SharedPtr<AEValueExpr> value)
    {
        return AutoPtr<AEBooleanExpr>(new AENullPredicate(List({value})));
    }
    static AutoPtr<AEBooleanExpr> Not(AutoPtr<AEBooleanExpr> operand)
    {
        return AutoPtr<AEBooleanExpr>(new AENot(std::move(operand)));
    }

    AutoPtr<AETable> m_t;
    AutoPtr<AETable> m_u;
};

TEST_F(DSIExtSimpleBooleanExprHandlerTest, SimpleShapesReachTheDataStoreWithTheColumnOnTheLeft)
{
    struct Case
    {
        const char* m_query;
        std::function<AutoPtr<AEBooleanExpr>()> m_make;
        bool m_answer;
        std::vector<std::string> m_calls;
    };
    // With the literal on the left the sides are swapped and the operator is mirrored, not
    // negated: "5 > a" becomes LT and "-5 <= a" becomes GE, while NE stays NE. One minus sign is
    // folded into the literal, so -5 arrives as a single value, but the double negation -(-5) is
    // refused, as are parameters and comparisons without a column.
    const std::vector<Case> cases = {
        {"a > 5", [&] { return Compare(SE_COMP_GT, A(), Number(u"5")); }, true, {"compare t.0 GT 5"}},
        {"5 > a", [&] { return Compare(SE_COMP_GT, Number(u"5"), A()); }, true, {"compare t.0 LT 5"}},
        {"a = -5", [&] { return Compare(SE_COMP_EQ, A(), Neg(Number(u"5"))); }, true, {"compare t.0 EQ -5"}},
        {"-5 <= a", [&] { return Compare(SE_COMP_LE, Neg(Number(u"5")), A()); }, true, {"compare t.0 GE -5"}},
        {"5 <> b", [&] { return Compare(SE_COMP_NE, Number(u"5"), B()); }, true, {"compare t.1 NE 5"}},
        {"a = b", [&] { return Compare(SE_COMP_EQ, A(), B()); }, true, {"columns t.0 EQ t.1"}},
        {"a = u.b",
         [&] { return Compare(SE_COMP_LT, A(), Col(m_u.Get(), 1)); },
         true,
         {"columns t.0 LT u.1"}},
        {"a = ?", [&] { return Compare(SE_COMP_EQ, A(), Param(1)); }, false, {}},
        {"? = a", [&] { return Compare(SE_COMP_EQ, Param(1), A()); }, false, {}},
        {"1 = 2", [&] { return Compare(SE_COMP_EQ, Number(u"1"), Number(u"2")); }, false, {}},
        {"-(-5) = a", [&] { return Compare(SE_COMP_EQ, Neg(Neg(Number(u"5"))), A()); }, false, {}},
        {"(a, b) = (1, 2)",
         [&] {
             // Each pair alone, a = 1 or b = 2, would be a simple comparison, yet the row form is
             // refused as a whole and nothing is offered.
             return AutoPtr<AEBooleanExpr>(new AEComparison(m_context, SE_COMP_EQ, List({A(), B()}),
                                                            List({Number(u"1"), Number(u"2")})));
         },
         false,
         {}},
        {"a IN (1, -2, 3)",
         [&] {
             // The minus sign is folded element by element, and the values keep their order: "in
             // t.0 1 -2 3".
             return In(A(), {Number(u"1"), Neg(Number(u"2")), Number(u"3")});
         },
         true,
         {"in t.0 1 -2 3"}},
        {"a IN (1, b)",
         [&] {
             // One column among the values refuses the whole list, and the literal before it
             // leaves no trace in the log.
             return In(A(), {Number(u"1"), B()});
         },
         false,
         {}},
        {"1 IN (a)", [&] { return In(Number(u"1"), {A()}); }, false, {}},
        {"a IS NULL", [&] { return IsNull(A()); }, true, {"null t.0"}},
        {"NOT (a IS NULL)", [&] { return Not(IsNull(A())); }, true, {"not null t.0"}},
        {"1 IS NULL", [&] { return IsNull(Number(u"1")); }, false, {}},
        {"NOT (a = 1)", [&] { return Not(Compare(SE_COMP_EQ, A(), Number(u"1"))); }, false, {}},
        {"a = 1 AND b = 2",
         [&] {
             // Both halves could be passed down on their own, but this handler does not split a
             // conjunction: it returns false without offering either.
             return AutoPtr<AEBooleanExpr>(
                 new AEAnd(Compare(SE_COMP_EQ, A(), Number(u"1")), Compare(SE_COMP_EQ, B(), Number(u"2"))));
         },
         false,
         {}},
        {"a = 1 OR b = 2",
         [&] {
             // Offering just one half of an OR would be wrong as well as incomplete: a filter on a
             // = 1 alone drops rows where only b = 2 holds.
             return AutoPtr<AEBooleanExpr>(
                 new AEOr(Compare(SE_COMP_EQ, A(), Number(u"1")), Compare(SE_COMP_EQ, B(), Number(u"2"))));
         },
         false,
         {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_query);
        RecordingFilterHandler handler;
        AutoPtr<AEBooleanExpr> condition = test.m_make();
        // The two checks complement each other: the bool alone would not show a wrong operator or
        // swapped sides, and the log alone would not show a lost answer.
        EXPECT_EQ(test.m_answer, handler.Passdown(condition.Get()));
        EXPECT_EQ(test.m_calls, handler.m_calls);
    }
}

TEST_F(DSIExtSimpleBooleanExprHandlerTest, TheDataStoresAnswerIsTheHandlers)
{
    RecordingFilterHandler handler;
    handler.m_answer = false;
    AutoPtr<AEBooleanExpr> condition = Compare(SE_COMP_GT, A(), Number(u"5"));
    EXPECT_FALSE(handler.Passdown(condition.Get()));
    // Exactly one call: the false answer came from the data store after it was asked, and the
    // handler did not try again in another form.
    EXPECT_EQ(1u, handler.m_calls.size());
}

// A constant condition is treated differently from the unsupported shapes in the table above:
// those return false, this one throws.
TEST_F(DSIExtSimpleBooleanExprHandlerTest, AConditionWithoutAnOperationIsAnError)
{
    RecordingFilterHandler handler;
    AEBooleanTrue condition;
    EXPECT_THROW(handler.Passdown(&condition), SEInvalidOperationException);
}

} // namespace
} // namespace PassdownTest
} // namespace SQLEngine
} // namespace Orvel
