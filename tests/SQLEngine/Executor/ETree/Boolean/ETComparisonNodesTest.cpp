#include <sqlext.h>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtFunctorFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonT.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComplexBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETQuantifiedComparison.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "tests/SQLEngine/Executor/ETree/Boolean/ComparisonTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using namespace ComparisonTest;
using ETreeTest::TestValue;
using ETreeTest::TestValueRows;
using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

std::string Int(int32_t value)
{
    return TestValue::BytesOf(value);
}

class RecordingVisitor : public ETNodeVisitor
{
public:
    void VisitComparison(ETComparison*) override { m_visited += "Comparison "; }
    void VisitQuantifiedComparison(ETQuantifiedComparison*) override { m_visited += "QuantifiedComparison "; }
    void VisitCharQuantifiedComparison(ETCharQuantifiedComparison*) override
    {
        m_visited += "CharQuantifiedComparison ";
    }
    void VisitInSQPredicate(ETInSQPredicate*) override { m_visited += "InSQPredicate "; }

    std::string m_visited;
};

class ComparisonNodesTest : public ::testing::Test
{
protected:
    AutoPtr<SqlTypeMetadata> m_integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> m_varchar = TypeOf(SQL_VARCHAR);
    SharedPtr<DSI::ICollation> m_collation;
    DSIExtFunctorFactory m_functors;
    const std::string m_one = Int(1);
    const std::string m_two = Int(2);
    const std::string m_five = Int(5);
    const std::string m_three = Int(3);
    const std::string m_seven = Int(7);
    const std::string m_nine = Int(9);
    const std::string m_six = Int(6);

    AutoPtr<ETComparison> Plain(int32_t op, SharedPtr<ETValueExpr> left, SharedPtr<ETValueExpr> right)
    {
        return ETComparisonFactory::MakeNewComparison(op, m_integer.Get(), m_collation, std::move(left),
                                                      std::move(right), &m_functors, false);
    }
    AutoPtr<ETBooleanExpr> Quantified(int32_t quantifier, int32_t op, const std::string* left,
                                      std::initializer_list<const std::string*> rows,
                                      TestValueRows** subQuery)
    {
        AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewQuantifiedComparison(
            quantifier, op, m_integer.Get(), m_collation, ValueOf(left), RowsOf(rows, subQuery), false);
        node->Open();
        return node;
    }
};

TEST_F(ComparisonNodesTest, VisitLogAndChildrenAsTheirBaseClass)
{
    SharedPtr<TestValue> left = ValueOf(&m_one);
    SharedPtr<TestValue> right = ValueOf(&m_two);
    TestValueRows* rows = nullptr;
    AutoPtr<ETBooleanExpr> nodes[] = {
        Plain(SE_COMP_GT, left, right),
        ETComparisonFactory::MakeNewComparison(SE_COMP_LT, m_varchar.Get(), m_collation, left, right,
                                               &m_functors, false),
        ETComparisonFactory::MakeNewQuantifiedComparison(1, SE_COMP_EQ, m_integer.Get(), m_collation, left,
                                                         RowsOf({}, &rows), false),
        ETComparisonFactory::MakeNewQuantifiedComparison(0, SE_COMP_EQ, m_varchar.Get(), m_collation, left,
                                                         RowsOf({}), true),
        ETComparisonFactory::MakeNewInPredicate(m_varchar.Get(), m_collation, left, RowsOf({}), &m_functors,
                                                true),
    };
    RecordingVisitor visitor;
    for (AutoPtr<ETBooleanExpr>& node : nodes)
    {
        node->Accept(&visitor);
        EXPECT_EQ(2u, node->GetChildCount());
        EXPECT_EQ(left.Get(), node->GetChild(0));
        EXPECT_THROW(node->GetChild(2), SEInvalidArgumentException);
        EXPECT_FALSE(node->IsRelationalExpr());
    }
    EXPECT_EQ("Comparison Comparison QuantifiedComparison CharQuantifiedComparison InSQPredicate ",
              visitor.m_visited);
    EXPECT_EQ(right.Get(), nodes[0]->GetChild(1));
    EXPECT_EQ(rows, nodes[2]->GetChild(1));
    EXPECT_EQ(Support::orvel_wstring(u"ETComparison: GT"), nodes[0]->GetLogString());
    EXPECT_EQ(Support::orvel_wstring(u"ETComparison: LT"), nodes[1]->GetLogString());
    EXPECT_EQ(Support::orvel_wstring(u"ETQuantifiedComparison ANY"), nodes[2]->GetLogString());
    EXPECT_EQ(Support::orvel_wstring(u"ETCharQuantifiedComparison ALL"), nodes[3]->GetLogString());
    EXPECT_EQ(ET_NT_CHAR_QUANTIFIED_COMPARISON, nodes[3]->GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETInSQPredicate"), nodes[4]->GetLogString());
}

TEST_F(ComparisonNodesTest, OpenCloseAndResetReachBothOperandsLeftFirst)
{
    SharedPtr<TestValue> left = ValueOf(&m_one);
    SharedPtr<TestValue> right = ValueOf(&m_two);
    AutoPtr<ETComparison> plain = Plain(SE_COMP_EQ, left, right);
    EXPECT_FALSE(plain->IsOpen());
    plain->Open();
    EXPECT_TRUE(left->m_isOpen && right->m_isOpen && plain->IsOpen());
    right->Close();
    EXPECT_FALSE(plain->IsOpen());
    plain->Close();
    EXPECT_FALSE(left->m_isOpen);

    TestValueRows* rows = nullptr;
    AutoPtr<ETBooleanExpr> any = Quantified(1, SE_COMP_EQ, &m_one, {&m_one, &m_two}, &rows);
    EXPECT_TRUE(any->IsOpen());
    EXPECT_EQ(ET_TRUE, any->Evaluate());
    EXPECT_EQ(1, rows->m_position);
    any->Reset();
    EXPECT_EQ(0, rows->m_position);
    any->Close();
    EXPECT_FALSE(rows->m_isOpen);
    EXPECT_FALSE(any->IsOpen());
}

TEST_F(ComparisonNodesTest, PlainComparisonSkipsTheRightOperandAfterANullLeft)
{
    SharedPtr<TestValue> left = ValueOf(nullptr);
    SharedPtr<TestValue> right = ValueOf(&m_two);
    AutoPtr<ETComparison> lt = Plain(SE_COMP_LT, left, right);
    EXPECT_EQ(ET_UNKNOWN, lt->Evaluate());
    EXPECT_EQ(0, right->m_retrievals);
    // The next row compares normally: no NULL flag survives.
    left->m_isNull = false;
    left->m_bytes = m_one;
    EXPECT_EQ(ET_TRUE, lt->Evaluate());
    left->m_bytes = m_two;
    EXPECT_EQ(ET_FALSE, lt->Evaluate());
    AutoPtr<ETComparison> ge = Plain(SE_COMP_GE, left, right);
    EXPECT_EQ(ET_TRUE, ge->Evaluate());
    right->m_isNull = true;
    EXPECT_EQ(ET_UNKNOWN, ge->Evaluate());
}

// A held operand (a literal's, a parameter's) is fetched at its first need
// and serves every later row, on either side, in the plain and the character
// comparisons, until its listener is invalidated or the node opened again; the
// other operand is fetched for each row.
TEST_F(ComparisonNodesTest, HeldOperandIsFetchedOnceUntilInvalidated)
{
    const std::string text = "abc";
    for (const bool isCharacter : {false, true})
    {
        for (const bool isLeftHeld : {false, true})
        {
            SCOPED_TRACE(std::string(isCharacter ? "character" : "integer") + (isLeftHeld ? ", left" : ", right"));
            SharedPtr<TestValue> held = ValueOf(isCharacter ? &text : &m_two);
            SharedPtr<TestValue> row = ValueOf(isCharacter ? &text : &m_two);
            SqlTypeMetadata* type = isCharacter ? m_varchar.Get() : m_integer.Get();
            AutoPtr<ETComparison> eq =
                ETComparisonFactory::MakeNewComparison(SE_COMP_EQ, type, m_collation, isLeftHeld ? held : row,
                                                       isLeftHeld ? row : held, &m_functors, false);
            ETCacheInvalidationListener* listener = eq->HoldOperand(isLeftHeld);
            for (int i = 0; i < 5; ++i)
            {
                EXPECT_EQ(ET_TRUE, eq->Evaluate());
            }
            EXPECT_EQ(1, held->m_retrievals);
            EXPECT_EQ(5, row->m_retrievals);
            // A parameter set anew: its value is fetched again.
            held->m_bytes = isCharacter ? std::string("abd") : m_three;
            listener->SetInvalidated(true);
            EXPECT_EQ(ET_FALSE, eq->Evaluate());
            EXPECT_EQ(ET_FALSE, eq->Evaluate());
            EXPECT_EQ(2, held->m_retrievals);
            eq->Open();
            EXPECT_EQ(ET_FALSE, eq->Evaluate());
            EXPECT_EQ(3, held->m_retrievals);
        }
    }
}

// A quantified comparison's held left value is fetched at its first need and
// serves every later evaluation, ANY and ALL, until its listener is
// invalidated or the node opened again; a value not held is fetched at each.
TEST_F(ComparisonNodesTest, HeldLeftOfAQuantifiedComparisonIsFetchedOnceUntilInvalidated)
{
    for (const int32_t quantifier : {0, 1})
    {
        for (const bool isHeld : {false, true})
        {
            SCOPED_TRACE(std::string(quantifier ? "ANY" : "ALL") + (isHeld ? ", held" : ""));
            SharedPtr<TestValue> left = ValueOf(&m_five);
            TestValueRows* subQuery = nullptr;
            AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewQuantifiedComparison(
                quantifier, SE_COMP_LT, m_integer.Get(), m_collation, left,
                RowsOf({&m_seven, &m_nine}, &subQuery), false);
            ETComplexBooleanExpr* complex = static_cast<ETComplexBooleanExpr*>(node.Get());
            ETCacheInvalidationListener* listener = isHeld ? complex->HoldLeftOperand() : nullptr;
            for (int i = 0; i < 5; ++i)
            {
                EXPECT_EQ(ET_TRUE, node->Evaluate());
            }
            EXPECT_EQ(isHeld ? 1 : 5, left->m_retrievals);
            if (!isHeld)
            {
                continue;
            }
            // A parameter set anew: its value is fetched again.
            left->m_bytes = m_nine;
            listener->SetInvalidated(true);
            EXPECT_EQ(ET_FALSE, node->Evaluate());
            EXPECT_EQ(ET_FALSE, node->Evaluate());
            EXPECT_EQ(2, left->m_retrievals);
            node->Open();
            EXPECT_EQ(ET_FALSE, node->Evaluate());
            EXPECT_EQ(3, left->m_retrievals);
        }
    }
}

TEST_F(ComparisonNodesTest, AnyStopsAtTheFirstMatchAndRestartsEveryEvaluation)
{
    struct Row
    {
        int32_t m_operator;
        const std::string* m_left;
        std::vector<const std::string*> m_rows;
        ETBoolean m_expected;
        int m_retrievals; // row values read by one evaluation
    };
    const Row rows[] = {
        {SE_COMP_LT, &m_five, {&m_three, &m_seven, &m_nine}, ET_TRUE, 2},
        {SE_COMP_GT, &m_five, {&m_seven, &m_nine}, ET_FALSE, 2},
        {SE_COMP_GT, &m_five, {nullptr, &m_nine}, ET_UNKNOWN, 2},
        {SE_COMP_GT, &m_five, {nullptr, &m_three, &m_nine}, ET_TRUE, 2},
        {SE_COMP_NE, &m_five, {&m_five, &m_five}, ET_FALSE, 2},
        {SE_COMP_NE, &m_five, {&m_five, &m_six}, ET_TRUE, 2},
        {SE_COMP_EQ, nullptr, {nullptr, nullptr, nullptr}, ET_UNKNOWN, 0},
    };
    for (const Row& row : rows)
    {
        TestValueRows* subQuery = nullptr;
        AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewQuantifiedComparison(
            1, row.m_operator, m_integer.Get(), m_collation, ValueOf(row.m_left), RowsOf({}, &subQuery),
            false);
        subQuery->m_values = row.m_rows;
        subQuery->m_rows = static_cast<int>(row.m_rows.size());
        for (int evaluation = 1; evaluation <= 2; ++evaluation)
        {
            EXPECT_EQ(row.m_expected, node->Evaluate());
            EXPECT_EQ(row.m_retrievals * evaluation, subQuery->m_retrievals);
        }
        if (nullptr == row.m_left)
        {
            // One move per evaluation decides.
            EXPECT_EQ(2, subQuery->m_moves);
        }
    }
}

TEST_F(ComparisonNodesTest, AllStopsAtTheFirstFailureAndStaysThere)
{
    struct Row
    {
        int32_t m_operator;
        const std::string* m_left;
        std::vector<const std::string*> m_rows;
        ETBoolean m_expected;
        int m_position; // after the evaluation
    };
    const Row rows[] = {
        {SE_COMP_LT, &m_five, {&m_seven, &m_nine}, ET_TRUE, 2},
        {SE_COMP_LT, &m_five, {&m_three, &m_nine}, ET_FALSE, 1},
        {SE_COMP_LT, &m_five, {&m_seven, nullptr}, ET_UNKNOWN, 2},
        {SE_COMP_LT, &m_five, {nullptr, &m_three}, ET_FALSE, 2},
        {SE_COMP_NE, &m_five, {&m_six, &m_seven}, ET_TRUE, 2},
        {SE_COMP_NE, &m_five, {&m_six, &m_five}, ET_FALSE, 2},
        {SE_COMP_EQ, &m_five, {nullptr, nullptr}, ET_UNKNOWN, 2},
        {SE_COMP_EQ, nullptr, {nullptr, &m_five}, ET_UNKNOWN, 1},
    };
    for (const Row& row : rows)
    {
        TestValueRows* subQuery = nullptr;
        AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewQuantifiedComparison(
            0, row.m_operator, m_integer.Get(), m_collation, ValueOf(row.m_left), RowsOf({}, &subQuery),
            false);
        subQuery->m_values = row.m_rows;
        subQuery->m_rows = static_cast<int>(row.m_rows.size());
        EXPECT_EQ(row.m_expected, node->Evaluate());
        EXPECT_EQ(row.m_position, subQuery->m_position);
        EXPECT_EQ(row.m_expected, node->Evaluate());
    }
}

TEST_F(ComparisonNodesTest, InStopsAtTheFirstEqualRow)
{
    TestValueRows* subQuery = nullptr;
    AutoPtr<ETInSQPredicate> node =
        ETComparisonFactory::MakeNewInPredicate(m_integer.Get(), m_collation, ValueOf(&m_five),
                                                RowsOf({&m_five, nullptr}, &subQuery), &m_functors, false);
    EXPECT_EQ(ET_TRUE, node->Evaluate());
    EXPECT_EQ(1, subQuery->m_retrievals);
    EXPECT_EQ(ET_TRUE, node->Evaluate());
    EXPECT_EQ(2, subQuery->m_retrievals);
    node = ETComparisonFactory::MakeNewInPredicate(m_integer.Get(), m_collation, ValueOf(nullptr),
                                                   RowsOf({&m_one, &m_two, &m_three}, &subQuery), &m_functors,
                                                   false);
    EXPECT_EQ(ET_UNKNOWN, node->Evaluate());
    EXPECT_EQ(1, subQuery->m_moves);
    EXPECT_EQ(0, subQuery->m_retrievals);
}

// A data store's functor gets both values, NULL or not, and its answer
// stands.
TEST_F(ComparisonNodesTest, CustomFunctorJudgesPlainComparisons)
{
    int destroyed = 0;
    ScriptedFunctor* functor = new ScriptedFunctor({ET_UNKNOWN, ET_TRUE}, &destroyed);
    SharedPtr<TestValue> left = ValueOf(nullptr);
    SharedPtr<TestValue> right = ValueOf(&m_two);
    {
        ETComparison node(SE_COMP_NE, m_integer.Get(), left, right, AutoPtr<IComparisonFunctor>(functor));
        EXPECT_EQ(Support::orvel_wstring(u"ETComparison: NE"), node.GetLogString());
        EXPECT_EQ(ET_UNKNOWN, node.Evaluate());
        EXPECT_EQ(1, right->m_retrievals);
        EXPECT_TRUE(functor->m_sawNullLeft.at(0));
        EXPECT_FALSE(functor->m_rightRequest->GetData()->IsNull());
        left->m_isNull = false;
        left->m_bytes = m_one;
        EXPECT_EQ(ET_TRUE, node.Evaluate());
        EXPECT_FALSE(functor->m_sawNullLeft.at(1));
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(1, left->GetRefCount());
}

TEST_F(ComparisonNodesTest, CustomFunctorJudgesEveryInRow)
{
    struct Row
    {
        const std::string* m_left;
        std::vector<const std::string*> m_rows;
        std::vector<ETBoolean> m_answers;
        ETBoolean m_expected;
        size_t m_calls;
    };
    const Row rows[] = {
        {nullptr, {}, {}, ET_FALSE, 0},
        {nullptr, {&m_one, &m_two}, {ET_UNKNOWN, ET_FALSE}, ET_UNKNOWN, 2},
        {&m_one, {&m_one, &m_two}, {ET_TRUE, ET_TRUE}, ET_TRUE, 1},
        {&m_one, {&m_one, nullptr}, {ET_FALSE, ET_FALSE}, ET_FALSE, 2},
    };
    for (const Row& row : rows)
    {
        std::vector<ETBoolean> answers = row.m_answers;
        answers.insert(answers.end(), row.m_answers.begin(), row.m_answers.end());
        ScriptedFunctor* functor = new ScriptedFunctor(answers);
        TestValueRows* subQuery = nullptr;
        ETInSQPredicate node(m_integer.Get(), ValueOf(row.m_left), RowsOf({}, &subQuery),
                             AutoPtr<IComparisonFunctor>(functor));
        subQuery->m_values = row.m_rows;
        subQuery->m_rows = static_cast<int>(row.m_rows.size());
        EXPECT_EQ(row.m_expected, node.Evaluate());
        EXPECT_EQ(row.m_calls, functor->m_calls);
        // The next evaluation starts again at the first row.
        EXPECT_EQ(row.m_expected, node.Evaluate());
        EXPECT_EQ(2 * row.m_calls, functor->m_calls);
    }
}

TEST_F(ComparisonNodesTest, RefusesAbsentOperandsAndMetadataWithoutLeaks)
{
    SharedPtr<TestValue> operand = ValueOf(&m_one);
    EXPECT_THROW(
        ETComparisonT<ETEQFunctorT<int>>(SE_COMP_EQ, m_integer.Get(), operand, SharedPtr<ETValueExpr>()),
        SEInvalidArgumentException);
    EXPECT_THROW(ETComparisonT<ETEQFunctorT<int>>(SE_COMP_EQ, nullptr, operand, operand),
                 SEInvalidArgumentException);
    EXPECT_THROW(ETInSQPredicate(m_integer.Get(), operand, AutoPtr<ETRelationalExpr>(),
                                 AutoPtr<IComparisonFunctor>(new ScriptedFunctor({}))),
                 SEInvalidArgumentException);
    EXPECT_THROW(ETInSQPredicate(nullptr, operand, RowsOf({}), AutoPtr<IComparisonFunctor>()),
                 SEInvalidArgumentException);
    EXPECT_EQ(1, operand->GetRefCount());
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
