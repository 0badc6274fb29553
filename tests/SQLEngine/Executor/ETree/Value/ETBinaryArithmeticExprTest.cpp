/*
 * Exercises the arithmetic expression nodes built by ETArithmeticExprFactory: type and log text,
 * child access, visitor dispatch, operand ownership, opening and closing, NULL handling and the
 * parameters of refusal errors. The fixture supplies one INTEGER type and helpers that wrap test
 * values into nodes. With no functor factory the nodes do their own arithmetic, while
 * EverythingFunctorFactory makes them call the test functors instead. Functors and test values
 * count their calls, so a test can check which operand or functor was reached as well as the
 * result.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/IFunctorFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETUnaryArithmeticExpr.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

// A data store's arithmetic: records what its operands held when called and
// answers the left operand's value (or NULL when it is NULL).
class RecordingBinaryFunctor : public IBinaryArithmeticFunctor
{
public:
    // The counter is borrowed, so its owner has to outlive the node that holds this functor.
    explicit RecordingBinaryFunctor(int* calls) : m_calls(calls) {}
    bool operator()(ETDataRequest& request) override
    {
        ++*m_calls;
        // The operand requests are inherited and only inspected here, so the flags mean something
        // only if the node has retrieved both operands before calling the functor.
        m_sawLeftNull = m_leftRequest->GetData()->IsNull();
        m_sawRightNull = m_rightRequest->GetData()->IsNull();
        // The result is NULL whatever the operands hold; the tests look at the recorded flags
        // rather than at a computed value.
        request.GetData()->SetNull(true);
        return false;
    }
    int* m_calls;
    bool m_sawLeftNull = false;
    bool m_sawRightNull = false;
};

// Copies the operand's bytes unchanged instead of negating them, so an operand of 5 yields 5 and
// not -5, which shows that this functor produced the result.
class CountingUnaryFunctor : public IUnaryArithmeticFunctor
{
public:
    explicit CountingUnaryFunctor(int* calls) : m_calls(calls) {}
    bool operator()(ETDataRequest& request) override
    {
        ++*m_calls;
        // Writes the value bytes only and leaves the NULL flag alone, so a caller reusing a
        // request must clear the flag itself. Both buffers must hold at least sizeof(int) bytes.
        std::memcpy(request.GetData()->GetBuffer(), m_request->GetData()->GetBuffer(), sizeof(int));
        return false;
    }
    int* m_calls;
};

// Offers a functor for every operation.
class EverythingFunctorFactory : public IFunctorFactory
{
public:
    AutoPtr<IBinaryArithmeticFunctor> CreateBinaryArithmeticFunctor(int32_t, SqlTypeMetadata*) override
    {
        // The returned AutoPtr owns the functor. m_binary is just a view of the latest one, usable
        // while the node that received it is alive.
        m_binary = new RecordingBinaryFunctor(&m_calls);
        return AutoPtr<IBinaryArithmeticFunctor>(m_binary);
    }
    AutoPtr<IComparisonFunctor> CreateComparisonFunctor(int32_t, SqlTypeMetadata*,
                                                        SharedPtr<DSI::ICollation>&) override
    {
        return AutoPtr<IComparisonFunctor>();
    }
    AutoPtr<IUnaryArithmeticFunctor> CreateUnaryArithmeticFunctor(SqlTypeMetadata*) override
    {
        return AutoPtr<IUnaryArithmeticFunctor>(new CountingUnaryFunctor(&m_calls));
    }
    RecordingBinaryFunctor* m_binary = nullptr;
    // Shared by the binary and unary functors, so the count accumulates across the nodes made from
    // one factory.
    int m_calls = 0;
};

// A value that counts how often its open state is asked for.
class CountingOpenValue : public TypedTestValue
{
public:
    CountingOpenValue(const SqlTypeMetadata& type, const char* text) : TypedTestValue(type, text) {}
    bool IsOpen() const override
    {
        ++m_isOpenCalls;
        return m_isOpen;
    }
    // Mutable because IsOpen is const yet has to count its calls.
    mutable int m_isOpenCalls = 0;
};

class Visits : public ETNodeVisitor
{
public:
    void VisitBinaryArithmeticExpr(ETBinaryArithmeticExpr*) override { ++m_binary; }
    void VisitUnaryArithmeticExpr(ETUnaryArithmeticExpr*) override { ++m_unary; }
    int m_binary = 0;
    int m_unary = 0;
};

class ArithmeticNodeTest : public testing::Test
{
protected:
    // A null text gives a NULL value, which is how the tests build NULL operands.
    SharedPtr<ETValueExpr> Integer(const char* text)
    {
        return SharedPtr<ETValueExpr>(new TypedTestValue(*m_type, text));
    }

    SharedPtr<ETValueExpr> Binary(int32_t op, SharedPtr<ETValueExpr> left, SharedPtr<ETValueExpr> right,
                                  IFunctorFactory* functors = nullptr)
    {
        return SharedPtr<ETValueExpr>(
            ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(op, m_type.Get(), left, right, functors));
    }

    // Owned by the fixture, so it outlives the nodes and requests that a test body builds from the
    // raw pointer.
    AutoPtr<SqlTypeMetadata> m_type = MakeType("INTEGER");
};

TEST_F(ArithmeticNodeTest, ReportsTheNodeTypeAndLogTextOfItsOperator)
{
    // Operator codes 0 to 3 stand for add, subtract, multiply and divide. The log text for
    // division ends in a single backslash, escaped in the literal.
    const struct
    {
        int32_t m_op;
        ETNodeType m_type;
        const char16_t* m_log;
    } cases[] = {{0, ET_NT_ADD, u"ETBinaryArithmeticExpr +"},
                 {1, ET_NT_SUBTRACT, u"ETBinaryArithmeticExpr -"},
                 {2, ET_NT_MULTIPLY, u"ETBinaryArithmeticExpr *"},
                 {3, ET_NT_DIVIDE, u"ETBinaryArithmeticExpr \\"}};
    for (const auto& c : cases)
    {
        SharedPtr<ETValueExpr> node = Binary(c.m_op, Integer("1"), Integer("2"));
        EXPECT_EQ(c.m_type, node->GetNodeType());
        EXPECT_EQ(Support::orvel_wstring(c.m_log), node->GetLogString());
        EXPECT_EQ(2u, node->GetChildCount());
        // Child indexes start at zero, so with two children 2 is the first index out of range.
        EXPECT_THROW(node->GetChild(2), SEInvalidArgumentException);
    }
    SharedPtr<ETValueExpr> negation(
        ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(m_type.Get(), Integer("1"), nullptr));
    EXPECT_EQ(ET_NT_UNARY_ARITHMETIC_EXPR, negation->GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETUnaryArithmeticExpr - (unary)"), negation->GetLogString());
    EXPECT_EQ(1u, negation->GetChildCount());
    EXPECT_THROW(negation->GetChild(1), SEInvalidArgumentException);

    Visits visits;
    Binary(0, Integer("1"), Integer("2"))->Accept(&visits);
    negation->Accept(&visits);
    EXPECT_EQ(1, visits.m_binary);
    EXPECT_EQ(1, visits.m_unary);
}

TEST_F(ArithmeticNodeTest, RefusesAnEmptyOperandAndReleasesTheOther)
{
    // The test keeps its own reference, so a count of 1 after each throw shows that the failed
    // construction kept none.
    SharedPtr<ETValueExpr> left = Integer("1");
    EXPECT_THROW(ETBinaryArithmeticExpr(0, m_type.Get(), left, m_type.Get(), SharedPtr<ETValueExpr>(),
                                        AutoPtr<IBinaryArithmeticFunctor>()),
                 SEInvalidArgumentException);
    EXPECT_EQ(1, left->GetRefCount());
    EXPECT_THROW(Binary(0, left, SharedPtr<ETValueExpr>()), SEInvalidArgumentException);
    EXPECT_EQ(1, left->GetRefCount());
    // Both operands are valid here, so the unknown operator code alone must cause the refusal.
    EXPECT_THROW(Binary(7, left, left), SEInvalidArgumentException);
}

TEST_F(ArithmeticNodeTest, ForwardsTheLifeCycleLeftFirstAndStopsAtAClosedOperand)
{
    // The raw pointers stay usable for reading the counters because the node keeps the operands
    // alive.
    CountingOpenValue* left = new CountingOpenValue(*m_type, "1");
    CountingOpenValue* right = new CountingOpenValue(*m_type, "2");
    SharedPtr<ETValueExpr> node = Binary(0, SharedPtr<ETValueExpr>(left), SharedPtr<ETValueExpr>(right));
    EXPECT_FALSE(node->IsOpen());
    // The left operand is closed, which already settles the answer, so the right one must not be
    // asked: one call against none.
    EXPECT_EQ(1, left->m_isOpenCalls);
    EXPECT_EQ(0, right->m_isOpenCalls);
    node->Open();
    EXPECT_TRUE(node->IsOpen());
    node->Close();
    // Reads the flags directly, since asking the node would stop at the first closed operand and
    // say nothing about the other.
    EXPECT_FALSE(left->m_isOpen || right->m_isOpen);

    CountingOpenValue* operand = new CountingOpenValue(*m_type, "1");
    SharedPtr<ETValueExpr> negation(ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(
        m_type.Get(), SharedPtr<ETValueExpr>(operand), nullptr));
    negation->Open();
    EXPECT_TRUE(operand->m_isOpen);
}

TEST_F(ArithmeticNodeTest, NullResultKeepsTheResultBytesAndAWholeValueIgnoresTheMaximumSize)
{
    SharedPtr<ETValueExpr> node = Binary(0, Integer("40"), Integer("2"));
    ETDataRequest request(m_type.Get(), false);
    // One byte is less than an INTEGER needs, yet the full 42 must arrive in one call, with false
    // returned.
    request.SetMaxSize(1);
    EXPECT_FALSE(node->RetrieveData(request));
    EXPECT_EQ("42", ValueText(*request.GetData()));

    SharedPtr<ETValueExpr> nullNode = Binary(0, Integer(nullptr), Integer("2"));
    EXPECT_FALSE(nullNode->RetrieveData(request));
    EXPECT_TRUE(request.GetData()->IsNull());
    // The request is reused and its buffer still holds 42 from the first node. Clearing the flag
    // by hand exposes those bytes and shows that a NULL result sets the flag without writing the
    // value.
    request.GetData()->SetNull(false);
    EXPECT_EQ("42", ValueText(*request.GetData()));
}

TEST_F(ArithmeticNodeTest, BothOperandsAreReadEvenWhenTheLeftIsNull)
{
    TypedTestValue* right = new TypedTestValue(*m_type, "2");
    SharedPtr<ETValueExpr> node = Binary(0, Integer(nullptr), SharedPtr<ETValueExpr>(right));
    ETDataRequest request(m_type.Get(), false);
    node->RetrieveData(request);
    // Exactly one read: not skipped because the left NULL already decides the result, and not
    // repeated.
    EXPECT_EQ(1, right->m_retrievals);
}

TEST_F(ArithmeticNodeTest, DataStoreFunctorsComeFirstWhateverTheTypes)
{
    // Declared before the nodes so that it is destroyed after them, as their functors point at its
    // counter.
    EverythingFunctorFactory functors;
    TypedTestValue* right = new TypedTestValue(*m_type, "2");
    SharedPtr<ETValueExpr> node = Binary(0, Integer(nullptr), SharedPtr<ETValueExpr>(right), &functors);
    // typeid compares the exact dynamic class, so a node of a derived class would fail here.
    EXPECT_EQ(typeid(ETBinaryArithmeticExpr), typeid(*node));
    ETDataRequest request(m_type.Get(), false);
    EXPECT_FALSE(node->RetrieveData(request));
    // Unlike the unary functor below, the binary one is called even though an operand is NULL.
    EXPECT_EQ(1, functors.m_calls);
    EXPECT_EQ(1, right->m_retrievals);
    EXPECT_TRUE(functors.m_binary->m_sawLeftNull);
    EXPECT_FALSE(functors.m_binary->m_sawRightNull);

    // The unary functor is not called for a NULL operand.
    SharedPtr<ETValueExpr> negation(
        ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(m_type.Get(), Integer(nullptr), &functors));
    EXPECT_EQ(typeid(ETUnaryArithmeticExpr), typeid(*negation));
    // Clears the NULL left by the binary functor, so the flag checked next must have been set by
    // the negation.
    request.GetData()->SetNull(false);
    EXPECT_FALSE(negation->RetrieveData(request));
    EXPECT_TRUE(request.GetData()->IsNull());
    EXPECT_EQ(1, functors.m_calls);
    SharedPtr<ETValueExpr> negationOf5(
        ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(m_type.Get(), Integer("5"), &functors));
    request.GetData()->SetNull(false);
    negationOf5->RetrieveData(request);
    EXPECT_EQ(2, functors.m_calls);
    EXPECT_EQ("5", ValueText(*request.GetData()));
}

TEST_F(ArithmeticNodeTest, RefusalsNameTheTypesAndTheOperator)
{
    AutoPtr<SqlTypeMetadata> day = MakeType("DAY");
    AutoPtr<SqlTypeMetadata> varchar = MakeType("VARCHAR");
    SharedPtr<ETValueExpr> text(new TypedTestValue(*varchar, "a"));
    SharedPtr<ETValueExpr> interval(new TypedTestValue(*day, "1"));
    try
    {
        // The left operand is VARCHAR and the right one DAY, yet the error is expected to list DAY
        // first and VARCHAR second.
        ETArithmeticExprFactory::MakeNewBinaryArithmeticExpr(2, day.Get(), varchar.Get(), text, day.Get(),
                                                             interval, nullptr);
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it
        // when no exception arrives.
        FAIL();
    }
    catch (const Support::ErrorException& e)
    {
        // ASSERT ends the test on a wrong count, before the indexing below could run past the end.
        ASSERT_EQ(3u, e.GetMessageParameters().size());
        EXPECT_EQ(day->GetTypeName(), e.GetMessageParameters()[0]);
        EXPECT_EQ(varchar->GetTypeName(), e.GetMessageParameters()[1]);
        EXPECT_EQ("multiplication", e.GetMessageParameters()[2].ToUtf8String());
        EXPECT_EQ(Support::DIAG_42000, e.GetDiagState());
    }
    try
    {
        ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(varchar.Get(), text, nullptr);
        FAIL();
    }
    catch (const Support::ErrorException& e)
    {
        // Negation has a single operand, so one type name and the operation are expected instead
        // of two names.
        ASSERT_EQ(2u, e.GetMessageParameters().size());
        EXPECT_EQ("SQL_VARCHAR", e.GetMessageParameters()[0].ToUtf8String());
        EXPECT_EQ("negation", e.GetMessageParameters()[1].ToUtf8String());
    }
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
