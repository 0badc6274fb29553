/*
 * Tests the executor's boolean nodes: AND, OR, NOT, the constant TRUE, IS NULL, EXISTS, IN over a
 * value list, and LIKE. Each test builds a node over small test operands, evaluates it, and
 * compares both the three-valued result and, where it matters, how often the operands were read or
 * moved. To read those counters, tests keep raw pointers to operands whose ownership has passed to
 * the node, so the pointers are good only while the node lives. The LIKE fixture also builds the
 * matching algebraic predicate and table, because the execution node is constructed from them.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/Executor/ETExpressionListeners.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBinaryBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/Executor/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInVLPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETNot.h"
#include "SQLEngine/Executor/ETree/Boolean/ETNullPredicate.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

using ETreeTest::TestCondition;
using ETreeTest::TestRows;
using ETreeTest::TestText;

// With fails set, evaluating the node throws std::runtime_error. That turns an operand into a
// probe: if the parent evaluates it, the exception shows.
AutoPtr<ETBooleanExpr> Condition(ETBoolean outcome, bool fails = false)
{
    return AutoPtr<ETBooleanExpr>(new TestCondition(outcome, fails));
}

TEST(ETBooleanExprTest, ConnectivesAreThreeValuedAndStopAtTheDecidingOperand)
{
    const ETBoolean T = ET_TRUE, F = ET_FALSE, U = ET_UNKNOWN;
    const struct
    {
        ETBoolean m_left;
        ETBoolean m_right;
        ETBoolean m_and;
        ETBoolean m_or;
    } rows[] = {{T, T, T, T}, {T, F, F, T}, {T, U, U, T}, {F, T, F, T}, {F, F, F, F},
                {F, U, F, U}, {U, T, U, T}, {U, F, F, U}, {U, U, U, U}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.m_left) + " " + std::to_string(row.m_right));
        EXPECT_EQ(row.m_and, ETAnd(Condition(row.m_left), Condition(row.m_right)).Evaluate());
        EXPECT_EQ(row.m_or, ETOr(Condition(row.m_left), Condition(row.m_right)).Evaluate());
    }
    // The right side is not evaluated once the left one decides.
    EXPECT_EQ(F, ETAnd(Condition(F), Condition(T, true)).Evaluate());
    // Had the right operand been evaluated, its exception would have escaped and failed the test.
    EXPECT_EQ(T, ETOr(Condition(T), Condition(F, true)).Evaluate());
    // UNKNOWN does not decide an AND, since a FALSE on the right would still make it FALSE. The
    // right side must therefore be evaluated, and its exception comes through.
    EXPECT_THROW(ETAnd(Condition(U), Condition(T, true)).Evaluate(), std::runtime_error);

    EXPECT_EQ(U, ETNot(Condition(U)).Evaluate());
    EXPECT_EQ(F, ETNot(Condition(T)).Evaluate());
    // A missing operand is refused by the constructor, before any evaluation.
    EXPECT_THROW(ETNot(AutoPtr<ETBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_THROW(ETAnd(Condition(T), AutoPtr<ETBooleanExpr>()), SEInvalidArgumentException);

    ETBooleanTrue always;
    EXPECT_EQ(T, always.Evaluate());
    EXPECT_THROW(always.GetChild(0), SEInvalidOperationException);
    EXPECT_EQ(ET_NT_BOOLEAN_TRUE, always.GetNodeType());

    // Open, close and reset reach both operands.
    TestCondition* left = new TestCondition(T);
    // Both operands are owned by the OR from the next statement on; the raw pointers remain so
    // that one operand can be closed behind its parent's back.
    TestCondition* right = new TestCondition(T);
    ETOr both{AutoPtr<ETBooleanExpr>(left), AutoPtr<ETBooleanExpr>(right)};
    both.Open();
    EXPECT_TRUE(both.IsOpen());
    // Closing just one operand is enough for the parent to report itself as not open, so its
    // answer depends on the operands' current state and not merely on the earlier Open call.
    right->Close();
    EXPECT_FALSE(both.IsOpen());
}

// Gives the predicate tests a VARCHAR type of length 20, rebuilt for each test after the base
// fixture is set up.
class ETPredicateTest : public AEContextFixture
{
protected:
    void SetUp() override
    {
        AEContextFixture::SetUp();
        m_type.Reset(MakeType(SQL_VARCHAR, 20));
    }

    AutoPtr<Support::SqlTypeMetadata> m_type;
};

// A null text is NULL and is always TRUE here. The empty text separates the two modes: it is FALSE
// under plain SQL rules and TRUE when NULL is treated as empty.
TEST_F(ETPredicateTest, IsNullNeverAnswersUnknown)
{
    const struct
    {
        const char* m_value;
        bool m_treatNullAsEmpty;
        ETBoolean m_expected;
    } rows[] = {{nullptr, false, ET_TRUE}, {"", false, ET_FALSE}, {"", true, ET_TRUE}, {"a", true, ET_FALSE}};
    for (const auto& row : rows)
    {
        ETNullPredicate predicate(m_type.Get(), SharedPtr<ETValueExpr>(new TestText(row.m_value)),
                                  row.m_treatNullAsEmpty);
        EXPECT_EQ(row.m_expected, predicate.Evaluate());
    }
    EXPECT_THROW(ETNullPredicate(m_type.Get(), SharedPtr<ETValueExpr>(), false), SEInvalidArgumentException);
}

TEST_F(ETPredicateTest, ExistsReadsAtMostOneRowFromTheStart)
{
    TestRows* rows = new TestRows(3);
    ETExistsPredicate exists{AutoPtr<ETRelationalExpr>(rows)};
    exists.Open();
    EXPECT_TRUE(rows->IsOpen());
    EXPECT_EQ(ET_TRUE, exists.Evaluate());
    EXPECT_EQ(ET_TRUE, exists.Evaluate());
    // Two evaluations cost two moves, one each, although three rows are available. The position is
    // 1 and not 2 afterwards because the second evaluation starts again from the first row.
    EXPECT_EQ(2, rows->m_moves);
    EXPECT_EQ(1, rows->m_position);

    ETExistsPredicate none{AutoPtr<ETRelationalExpr>(new TestRows(0))};
    EXPECT_EQ(ET_FALSE, none.Evaluate());
}

// Equal bytes.
class BytesEqual : public IComparisonFunctor
{
public:
    // Lengths are compared first, so memcmp never runs past the shorter buffer. NULL is not
    // considered and UNKNOWN is never returned, which means an UNKNOWN result in the IN test has
    // to come from the predicate itself.
    ETBoolean Evaluate() override
    {
        const Support::SqlData* left = m_leftRequest->GetData();
        const Support::SqlData* right = m_rightRequest->GetData();
        return ((left->GetLength() == right->GetLength()) &&
                (0 == std::memcmp(left->GetBuffer(), right->GetBuffer(), left->GetLength())))
                   ? ET_TRUE
                   : ET_FALSE;
    }
};

// For 1 IN (1, NULL) the first element matches, so the NULL is never read and the result is TRUE.
// For 1 IN (2, NULL) nothing matches and the NULL leaves UNKNOWN. A NULL left value is UNKNOWN as
// well, yet the list is still read to its end.
TEST_F(ETPredicateTest, InAValueListStopsAtTheFirstEqualElement)
{
    const struct
    {
        const char* m_left;
        std::vector<const char*> m_values;
        ETBoolean m_expected;
        int m_retrievedOfLast; // retrievals of the last element
    } rows[] = {
        {"1", {"2", nullptr}, ET_UNKNOWN, 1},
        {"1", {"1", nullptr}, ET_TRUE, 0},
        {nullptr, {"1", "2"}, ET_UNKNOWN, 1},
        {"1", {"2", "3"}, ET_FALSE, 1},
    };
    for (const auto& row : rows)
    {
        AutoPtr<ETValueList> list(new ETValueList());
        TestText* last = nullptr;
        for (const char* value : row.m_values)
        {
            // The list takes ownership; after the loop, last points at the final element, whose
            // retrieval count shows whether the scan got that far.
            last = new TestText(value);
            list->AddElement(SharedPtr<ETValueExpr>(last));
        }
        ETInVLPredicate in(m_type.Get(), SharedPtr<ETValueExpr>(new TestText(row.m_left)), std::move(list),
                           AutoPtr<IComparisonFunctor>(new BytesEqual()));
        EXPECT_EQ(row.m_expected, in.Evaluate());
        EXPECT_EQ(row.m_retrievedOfLast, last->m_retrievals);
    }
    // An empty list together with a null functor is rejected at construction.
    EXPECT_THROW(ETInVLPredicate(m_type.Get(), SharedPtr<ETValueExpr>(new TestText("1")),
                                 AutoPtr<ETValueList>(new ETValueList()), AutoPtr<IComparisonFunctor>()),
                 SEInvalidArgumentException);
}

// Builds LIKE predicates whose value operand is tied to m_rows, so a test can move that relation
// and watch the effect on the cached outcome.
class ETLikePredicateTest : public ETPredicateTest
{
protected:
    // value LIKE pattern [ESCAPE escape] over text values; the algebraic
    // value operand is a column of a table read by m_rows.
    AutoPtr<ETLikePredicate> Like(const char* value, const char* pattern, const char* escape = nullptr,
                                  bool hasEscape = false, bool treatNullAsEmpty = false)
    {
        // Each call replaces the table and the algebraic predicate, so a predicate returned
        // earlier must not be used after another call.
        DSIExtDataEngineContext* context = MakeContext();
        m_table = MakeTable({{u"v", SQL_VARCHAR, 20, 1}});
        // Links the column's table to the relation that is executing it; moves of m_rows are then
        // seen as moves of the value's relation.
        m_table->SetExecutionNode(&m_rows);
        // The literals here only give the algebraic operands their shape: a constant pattern and,
        // if wanted, an escape. The texts that are matched come from the execution nodes below.
        m_algebraic.Reset(new AELikePredicate(context, SharedPtr<AEValueExpr>(new AEColumn(m_table.Get(), 0)),
                                              Text(u"'p'"),
                                              hasEscape ? Text(u"'!'") : SharedPtr<AEValueExpr>()));
        m_value = new TestText(value);
        m_pattern = new TestText(pattern);
        SharedPtr<ETValueExpr> escapeNode;
        // A separate flag is needed because a null escape text is itself a case: ESCAPE NULL
        // yields UNKNOWN, whereas no ESCAPE clause passes an empty node.
        if (hasEscape)
        {
            escapeNode = new TestText(escape);
        }
        return AutoPtr<ETLikePredicate>(new ETLikePredicate(m_algebraic.Get(), treatNullAsEmpty,
                                                            SharedPtr<ETValueExpr>(m_value),
                                                            SharedPtr<ETValueExpr>(m_pattern), escapeNode));
    }

    TestRows m_rows{5};
    AutoPtr<TestTable> m_table;
    AutoPtr<AELikePredicate> m_algebraic;
    // Borrowed from the latest predicate returned by Like, as is m_pattern; both dangle once it is
    // destroyed.
    TestText* m_value = nullptr;
    TestText* m_pattern = nullptr;
};

// Blanks are ignored on one side only: the value "abc " matches the pattern "abc", but "abc" does
// not match "abc ". With ! as escape, a!%b asks for a literal percent sign, so a%b matches and axb
// does not.
TEST_F(ETLikePredicateTest, MatchesCaseSensitivelyIgnoringTheValuesTrailingBlanks)
{
    const struct
    {
        const char* m_value;
        const char* m_pattern;
        const char* m_escape;
        bool m_hasEscape;
        bool m_treatNullAsEmpty;
        ETBoolean m_expected;
    } rows[] = {
        {"abc ", "abc", nullptr, false, false, ET_TRUE},   {"abc", "abc ", nullptr, false, false, ET_FALSE},
        {"ABC", "abc", nullptr, false, false, ET_FALSE},   {"abc", "a_c", nullptr, false, false, ET_TRUE},
        {"abcdef", "a%f", nullptr, false, false, ET_TRUE}, {nullptr, "x%", nullptr, false, false, ET_UNKNOWN},
        {"x", nullptr, nullptr, false, false, ET_UNKNOWN}, {nullptr, "", nullptr, false, true, ET_TRUE},
        {"a%b", "a!%b", "!", true, false, ET_TRUE},        {"axb", "a!%b", "!", true, false, ET_FALSE},
        {"axb", "a!%b", nullptr, true, false, ET_UNKNOWN},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.m_value ? row.m_value : "NULL") + " LIKE " +
                     (row.m_pattern ? row.m_pattern : "NULL"));
        AutoPtr<ETLikePredicate> like =
            Like(row.m_value, row.m_pattern, row.m_escape, row.m_hasEscape, row.m_treatNullAsEmpty);
        EXPECT_EQ(row.m_expected, like->Evaluate());
    }
}

TEST_F(ETLikePredicateTest, EscapesOtherThanOneOrdinaryCharacterAreRefused)
{
    // Too long, the two wildcards, and too short.
    for (const char* escape : {"!!", "%", "_", ""})
    {
        SCOPED_TRACE(escape);
        // Building the predicate succeeds even with a bad escape; the error is raised on
        // evaluation.
        AutoPtr<ETLikePredicate> like = Like("a", "a", escape, true);
        try
        {
            like->Evaluate();
            ADD_FAILURE() << "no error";
        }
        catch (const SESqlErrorException& error)
        {
            EXPECT_EQ(u"InvalidEscapeChar", error.GetMessageKey().ToStdWString());
            EXPECT_EQ(Support::DIAG_22019, error.GetDiagState());
        }
    }
}

TEST_F(ETLikePredicateTest, MatchesAgainOnlyWhenTheValuesRelationMoved)
{
    AutoPtr<ETLikePredicate> like = Like("abc", "a%");
    EXPECT_EQ(ET_TRUE, like->Evaluate());
    // The value's relation did not move: the cached outcome stands, though
    // the value is read again; the pattern, a literal, is not.
    m_value->m_text = "xyz";
    EXPECT_EQ(ET_TRUE, like->Evaluate());
    EXPECT_EQ(2, m_value->m_retrievals);
    EXPECT_EQ(1, m_pattern->m_retrievals);
    // Moving the value's relation drops the cached outcome, so the new text xyz is finally matched
    // against a% and fails.
    EXPECT_TRUE(m_rows.Move(ETMoveRequest()));
    EXPECT_EQ(ET_FALSE, like->Evaluate());
}

TEST_F(ETLikePredicateTest, ListenersGoToOtherRelationsOnly)
{
    AutoPtr<ETLikePredicate> like = Like("abc", "a%");
    ETCacheInvalidationListener listener;
    // The own table is left out; a relation without its execution node is
    // an internal error.
    RegisterExpressionListener(&listener, m_algebraic->GetLeftOperand(), m_table.Get());
    // Cleared after registration so that the check below sees only what the move causes.
    listener.SetInvalidated(false);
    m_rows.Move(ETMoveRequest());
    EXPECT_FALSE(listener.IsInvalidated());
    m_table->SetExecutionNode(nullptr);
    // With no table left out, the column's own relation is no longer skipped, and its missing
    // execution node is noticed.
    EXPECT_THROW(RegisterExpressionListener(&listener, m_algebraic->GetLeftOperand(), nullptr),
                 SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
