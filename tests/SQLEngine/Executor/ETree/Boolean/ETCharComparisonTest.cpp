/*
 * Checks comparisons over six SQL character types, through plain, quantified and IN nodes built by
 * ETComparisonFactory and through three functors called directly. SetUpType loads one row of the
 * type table into the fixture and has to run before Plain, Quantified or In, which each build a
 * fresh node, evaluate it and hand back its result. Expected values come from Holds, fed with the
 * known order of the operands, so the tests can sweep the operators without listing outcomes.
 * Throughout, a null string pointer means NULL, while a pointer to m_empty means a value of length
 * zero.
 */
#include <sqlext.h>

#include <gtest/gtest.h>

#include "DSI/DSIDefaultCollation.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtFunctorFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETCharComparisonFunctors.h"
#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"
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

// Character values of one type: small sorts before large, padded equals
// small but for trailing blanks and a tab. The wide values order by code
// point (U+00FF before U+0100), not by little-endian bytes.
struct CharTypeRow
{
    int16_t m_sqlType;
    const char* m_small;
    const char* m_large;
    const char* m_padded;
};

// Each row probes a different trap. U+00FF is stored as FF 00 and U+0100 as 00 01, so comparing
// bytes would reverse them. U+1F600 is the surrogate pair D83D DE00, so comparing 16-bit units
// would put it before U+FFFD, though its code point is higher. ab is a prefix of abc, and ABC
// sorts before abc because case counts.
const CharTypeRow CHAR_TYPES[] = {
    {SQL_CHAR, "ab", "abc", "ab \t "},
    {SQL_VARCHAR, "abc", "abd", "abc  "},
    {SQL_LONGVARCHAR, "ABC", "abc", "ABC "},
    {SQL_WCHAR, "\u00FF", "\u0100", "\u00FF  "},
    {SQL_WVARCHAR, "a\u00FF", "a\u0100", "a\u00FF\t"},
    {SQL_WLONGVARCHAR, "\uFFFD", "\U0001F600", "\uFFFD "},
};

// Holds the type, the encoded texts and the functor factory shared by the helpers. The collation
// pointer is left empty, so nodes built by the helpers do not depend on a collation chosen by the
// test.
class CharComparisonTest : public ::testing::Test
{
protected:
    void SetUpType(const CharTypeRow& row)
    {
        // The type comes first because TextIn encodes the three texts with its encoding.
        m_type = TypeOf(row.m_sqlType);
        m_small = TextIn(*m_type, row.m_small);
        m_large = TextIn(*m_type, row.m_large);
        m_padded = TextIn(*m_type, row.m_padded);
    }

    ETBoolean Plain(int32_t op, bool nullEqualsEmpty, const std::string* left, const std::string* right)
    {
        // A share is kept here so that the operand's retrieval count can still be read after the
        // node has taken its own.
        SharedPtr<TestValue> rightValue = ValueOf(right);
        AutoPtr<ETComparison> node = ETComparisonFactory::MakeNewComparison(
            op, m_type.Get(), m_collation, ValueOf(left), rightValue, &m_functors, nullEqualsEmpty);
        EXPECT_EQ(ET_NT_COMPARISON, node->GetNodeType());
        const ETBoolean result = node->Evaluate();
        // NULL handling is the functor's: both operands are always fetched.
        EXPECT_EQ(1, rightValue->m_retrievals);
        return result;
    }

    // A quantifier of 1 is ANY and 0 is ALL. The optional retrievals output is the number of
    // sub-query values read by one evaluation.
    ETBoolean Quantified(int32_t quantifier, int32_t op, bool nullEqualsEmpty, const std::string* left,
                         std::initializer_list<const std::string*> rows, int* retrievals = nullptr)
    {
        TestValueRows* subQuery = nullptr;
        AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewQuantifiedComparison(
            quantifier, op, m_type.Get(), m_collation, ValueOf(left), RowsOf(rows, &subQuery),
            nullEqualsEmpty);
        EXPECT_EQ(ET_NT_CHAR_QUANTIFIED_COMPARISON, node->GetNodeType());
        node->Open();
        const ETBoolean result = node->Evaluate();
        // The second evaluation has to start the sub-query over to reach the same result. It also
        // doubles the retrieval counter, which is why the count is halved below.
        EXPECT_EQ(result, node->Evaluate());
        if (nullptr != retrievals)
        {
            *retrievals = subQuery->m_retrievals / 2;
        }
        return result;
    }

    // moves and retrievals: of the sub-query in the evaluation.
    ETBoolean In(bool nullEqualsEmpty, const std::string* left,
                 std::initializer_list<const std::string*> rows, int* moves = nullptr,
                 int* retrievals = nullptr)
    {
        // Borrowed: the node owns the sub-query, so its counters are copied out before the node
        // goes away at the end of the function.
        TestValueRows* subQuery = nullptr;
        AutoPtr<ETInSQPredicate> node = ETComparisonFactory::MakeNewInPredicate(
            m_type.Get(), m_collation, ValueOf(left), RowsOf(rows, &subQuery), &m_functors, nullEqualsEmpty);
        node->Open();
        const ETBoolean result = node->Evaluate();
        if (nullptr != moves)
        {
            *moves = subQuery->m_moves;
            *retrievals = subQuery->m_retrievals;
        }
        return result;
    }

    AutoPtr<SqlTypeMetadata> m_type;
    SharedPtr<DSI::ICollation> m_collation;
    DSIExtFunctorFactory m_functors;
    std::string m_small;
    std::string m_large;
    std::string m_padded;
    // A real but empty value. Its address is passed where a null pointer would mean NULL, which
    // keeps the two cases apart.
    const std::string m_empty;
};

// Every plain, ANY and ALL character cell: the six character types, each
// operator, SQL NULL logic and NULL-equals-empty.
TEST_F(CharComparisonTest, EveryCharacterTypeOperatorAndNullMode)
{
    for (const CharTypeRow& row : CHAR_TYPES)
    {
        SetUpType(row);
        // Relies on the operator constants being consecutive from SE_COMP_EQ to SE_COMP_LE.
        for (int32_t op = SE_COMP_EQ; op <= SE_COMP_LE; ++op)
        {
            SCOPED_TRACE("type " + std::to_string(row.m_sqlType) + " op " + std::to_string(op));
            const std::string* small = &m_small;
            const std::string* large = &m_large;
            const std::string* padded = &m_padded;
            for (bool nullEqualsEmpty : {false, true})
            {
                // The first argument of the expectation is the operator applied to the known
                // order: -1 for small against large, 1 for the reverse, and 0 when only trailing
                // blanks differ.
                EXPECT_EQ(ToResult(Holds(op, -1)), Plain(op, nullEqualsEmpty, small, large));
                EXPECT_EQ(ToResult(Holds(op, 1)), Plain(op, nullEqualsEmpty, large, small));
                EXPECT_EQ(ToResult(Holds(op, 0)), Plain(op, nullEqualsEmpty, small, padded));
                EXPECT_EQ(ToResult(Holds(op, 0)), Plain(op, nullEqualsEmpty, &m_empty, &m_empty));
                // Over no rows, ANY is FALSE and ALL is TRUE. The NULL left value in the next
                // check does not change that, since there is no row to compare it with.
                EXPECT_EQ(ET_FALSE, Quantified(1, op, nullEqualsEmpty, small, {}));
                EXPECT_EQ(ET_TRUE, Quantified(0, op, nullEqualsEmpty, nullptr, {}));
                // The rows order as -1 and 0 against small, so among the six operators ALL is TRUE
                // for <= alone.
                EXPECT_EQ(ToResult(Holds(op, -1) && Holds(op, 0)),
                          Quantified(0, op, nullEqualsEmpty, small, {large, padded}));
                // The same two orders under ANY leave > as the one operator that is FALSE.
                EXPECT_EQ(ToResult(Holds(op, -1) || Holds(op, 0)),
                          Quantified(1, op, nullEqualsEmpty, small, {padded, large}));
            }
            // SQL logic: a NULL operand is UNKNOWN; a NULL left value makes
            // every row UNKNOWN, and every row is read.
            EXPECT_EQ(ET_UNKNOWN, Plain(op, false, nullptr, small));
            EXPECT_EQ(ET_UNKNOWN, Plain(op, false, small, nullptr));
            EXPECT_EQ(ET_UNKNOWN, Plain(op, false, nullptr, nullptr));
            int retrievals = 0;
            EXPECT_EQ(ET_UNKNOWN, Quantified(1, op, false, nullptr, {small, large, padded}, &retrievals));
            EXPECT_EQ(3, retrievals);
            EXPECT_EQ(ET_UNKNOWN, Quantified(0, op, false, nullptr, {small, large, padded}, &retrievals));
            EXPECT_EQ(3, retrievals);
            // A row that satisfies the operator outweighs the NULL before it. For =, the padded
            // row matches and the result is TRUE; for >, no row does, so the NULL leaves it
            // UNKNOWN.
            EXPECT_EQ((Holds(op, -1) || Holds(op, 0)) ? ET_TRUE : ET_UNKNOWN,
                      Quantified(1, op, false, small, {nullptr, large, padded}));
            // For ALL, a failing row outweighs the NULL: = fails on large and gives FALSE, while <
            // holds there and the NULL then makes it UNKNOWN.
            EXPECT_EQ(Holds(op, -1) ? ET_UNKNOWN : ET_FALSE,
                      Quantified(0, op, false, small, {large, nullptr}));
            // NULL-equals-empty: a NULL is the empty string, which sorts
            // first; never UNKNOWN.
            EXPECT_EQ(ToResult(Holds(op, 0)), Plain(op, true, nullptr, nullptr));
            EXPECT_EQ(ToResult(Holds(op, 0)), Plain(op, true, nullptr, &m_empty));
            EXPECT_EQ(ToResult(Holds(op, -1)), Plain(op, true, nullptr, small));
            EXPECT_EQ(ToResult(Holds(op, 1)), Plain(op, true, small, nullptr));
            // The NULL row counts as empty, so the orders are 1 and -1; ANY then holds for every
            // operator except =.
            EXPECT_EQ(ToResult(Holds(op, 1) || Holds(op, -1)),
                      Quantified(1, op, true, small, {nullptr, large}));
            // A NULL row after a longer one compares as empty, not as the
            // row before it.
            EXPECT_EQ(ToResult(Holds(op, -1) || Holds(op, 0)),
                      Quantified(1, op, true, nullptr, {small, nullptr}));
            // The left value is empty, so the orders are -1 and 0 and only <= holds for both rows.
            // If the NULL row kept the bytes of small, both orders would be -1 and < would wrongly
            // be TRUE.
            EXPECT_EQ(ToResult(Holds(op, -1) && Holds(op, 0)),
                      Quantified(0, op, true, nullptr, {small, nullptr}));
        }
    }
}

// Covers IN for each character type in both NULL modes, including how little of the sub-query is
// read when the left value is NULL.
TEST_F(CharComparisonTest, InOverCharacterRows)
{
    for (const CharTypeRow& row : CHAR_TYPES)
    {
        SCOPED_TRACE("type " + std::to_string(row.m_sqlType));
        SetUpType(row);
        const std::string* small = &m_small;
        const std::string* large = &m_large;
        for (bool nullEqualsEmpty : {false, true})
        {
            EXPECT_EQ(ET_FALSE, In(nullEqualsEmpty, small, {}));
            // An empty sub-query gives FALSE even for a NULL left value, so emptiness has to be
            // established before the NULL can make the result UNKNOWN.
            EXPECT_EQ(ET_FALSE, In(nullEqualsEmpty, nullptr, {}));
            EXPECT_EQ(ET_TRUE, In(nullEqualsEmpty, small, {large, &m_padded}));
            EXPECT_EQ(ET_FALSE, In(nullEqualsEmpty, small, {large}));
            // The NULL row comes first on purpose: it must not end the scan before the match
            // behind it is found.
            EXPECT_EQ(ET_TRUE, In(nullEqualsEmpty, small, {nullptr, small}));
            EXPECT_EQ(ET_TRUE, In(nullEqualsEmpty, &m_empty, {&m_empty}));
        }
        // SQL logic.
        EXPECT_EQ(ET_UNKNOWN, In(false, small, {nullptr, large}));
        int moves = 0;
        int retrievals = 0;
        // With a NULL left value, one move shows that the sub-query has a row, and that settles
        // the result as UNKNOWN. No value needs to be fetched.
        EXPECT_EQ(ET_UNKNOWN, In(false, nullptr, {small, large, nullptr}, &moves, &retrievals));
        EXPECT_EQ(1, moves);
        EXPECT_EQ(0, retrievals);
        // NULL-equals-empty.
        EXPECT_EQ(ET_FALSE, In(true, small, {nullptr, large}));
        EXPECT_EQ(ET_TRUE, In(true, nullptr, {&m_empty}));
        // Both sides are NULL and so both count as empty, which makes them equal; large in front
        // merely fails to match.
        EXPECT_EQ(ET_TRUE, In(true, nullptr, {large, nullptr}));
        EXPECT_EQ(ET_FALSE, In(true, nullptr, {large, small}));
    }
}

TEST_F(CharComparisonTest, BuildersRefuseAnEmptyComparatorAndBadOperators)
{
    SetUpType(CHAR_TYPES[1]);
    // One operand serves every failing call below, so a share lost on an error path would show in
    // the final count.
    SharedPtr<TestValue> operand = ValueOf(&m_small);
    for (bool nullEqualsEmpty : {false, true})
    {
        EXPECT_THROW(ETComparisonFactory::MakeNewCharComparison(SE_COMP_EQ, m_type.Get(), operand, operand,
                                                                AutoPtr<DSI::ICollationComparator>(),
                                                                nullEqualsEmpty),
                     SEInvalidArgumentException);
        EXPECT_THROW(ETComparisonFactory::MakeNewCharQuantifiedComparison(
                         1, SE_COMP_EQ, m_type.Get(), operand, RowsOf({}),
                         AutoPtr<DSI::ICollationComparator>(), nullEqualsEmpty),
                     SEInvalidArgumentException);
        // Neither number is an accepted operator, and both builders must throw instead of falling
        // back to some comparison.
        for (int32_t op : {6, -1})
        {
            EXPECT_THROW(ETComparisonFactory::MakeNewComparison(op, m_type.Get(), m_collation, operand,
                                                                operand, &m_functors, nullEqualsEmpty),
                         SEInvalidArgumentException);
            for (int32_t quantifier : {0, 1})
            {
                EXPECT_THROW(ETComparisonFactory::MakeNewQuantifiedComparison(quantifier, op, m_type.Get(),
                                                                              m_collation, operand,
                                                                              RowsOf({}), nullEqualsEmpty),
                             SEInvalidArgumentException);
            }
        }
    }
    // Only the test's own share is left, so each failed build gave back what it had taken.
    EXPECT_EQ(1, operand->GetRefCount());
}

// The factory's share of the collation lasts for the call alone; the nodes
// keep only their comparators.
TEST_F(CharComparisonTest, CollationSharesGoBackAfterEveryCall)
{
    SetUpType(CHAR_TYPES[4]);
    SharedPtr<DSI::ICollation> collation = DSI::GetDefaultCollation();
    // Taken as a baseline and compared relatively, because the default collation may have other
    // holders besides this test.
    const int64_t shares = collation->GetRefCount();
    SharedPtr<TestValue> operand = ValueOf(&m_small);
    {
        AutoPtr<ETComparison> plain = ETComparisonFactory::MakeNewComparison(
            SE_COMP_EQ, m_type.Get(), collation, operand, operand, &m_functors, false);
        AutoPtr<ETBooleanExpr> any = ETComparisonFactory::MakeNewQuantifiedComparison(
            1, SE_COMP_EQ, m_type.Get(), collation, operand, RowsOf({&m_small}), false);
        AutoPtr<ETInSQPredicate> in = ETComparisonFactory::MakeNewInPredicate(
            m_type.Get(), collation, operand, RowsOf({&m_small}), &m_functors, true);
        EXPECT_EQ(shares, collation->GetRefCount());
        // One share belongs to the test, two to the plain comparison that uses the operand on both
        // sides, and one each to the ANY and IN nodes: 1 + 2 + 1 + 1 = 5.
        EXPECT_EQ(5, operand->GetRefCount()); // two for the plain comparison
        EXPECT_EQ(ET_TRUE, plain->Evaluate());
        EXPECT_EQ(ET_TRUE, any->Evaluate());
        EXPECT_EQ(ET_TRUE, in->Evaluate());
    }
    // A refused operator must not leave a share of the collation or of the operand behind either.
    // The three nodes are gone by now, so the operand is back to a count of 1.
    EXPECT_THROW(ETComparisonFactory::MakeNewComparison(7, m_type.Get(), collation, operand, operand,
                                                        &m_functors, false),
                 SEInvalidArgumentException);
    EXPECT_EQ(shares, collation->GetRefCount());
    EXPECT_EQ(1, operand->GetRefCount());
}

// Under NULL-equals-empty a value held without a buffer (an attached holder
// with nothing attached) equals and orders against nothing but another
// empty value.
TEST_F(CharComparisonTest, NullEqualsEmptyValueWithoutBufferMatchesNothing)
{
    SetUpType(CHAR_TYPES[1]);
    ETDataRequest left(m_type.Get(), true);
    ETDataRequest right(m_type.Get(), true);
    Support::SqlVarLengthAttachedType unattached(m_type.Get());
    // The right side now has a holder with nothing attached, which is different from a NULL or an
    // empty value.
    right.SetData(&unattached);
    left.SetMaxSize(-1);
    left.WriteValue(m_small.data(), static_cast<uint32_t>(m_small.size()));
    SharedPtr<DSI::ICollation> collation = DSI::GetDefaultCollation();
    // The functors are built directly on the two requests, without a node or the factory, and each
    // gets a comparator of its own.
    const ETEQCharFunctorT<1> eq(&left, &right, collation->CreateComparator(m_type->m_encoding));
    const ETNECharFunctorT<1> ne(&left, &right, collation->CreateComparator(m_type->m_encoding));
    const ETGTCharFunctorT<1> gt(&left, &right, collation->CreateComparator(m_type->m_encoding));
    EXPECT_EQ(ET_FALSE, eq());
    // Not-equal is FALSE as well, so it cannot be computed as the negation of equal for such a
    // value.
    EXPECT_EQ(ET_FALSE, ne());
    EXPECT_EQ(ET_FALSE, gt());
    // The left value becomes empty in place. The functors built earlier look at the request's data
    // on each call, so they see the new length: two empty values are equal, and not-equal stays
    // FALSE.
    left.GetData()->SetLength(0);
    EXPECT_EQ(ET_TRUE, eq());
    EXPECT_EQ(ET_FALSE, ne());
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
