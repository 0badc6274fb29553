/*
 * Supplies comparison tests with operands, sub-query rows, expected outcomes and a controllable
 * functor factory. A test makes a type with TypeOf, encodes literals through TextIn using that
 * type's encoding, and wraps the bytes with ValueOf or RowsOf to feed a node. Holds and ToResult
 * turn a known ordering of two operands into the expected ETBoolean, independently of the node
 * being tested. ScriptedFunctorFactory either declines a comparison request or answers it with a
 * ScriptedFunctor, logging the operator both ways.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/IFunctorFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/Executor/ETree/Value/IBinaryArithmeticFunctor.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/orvel_wstring.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace ComparisonTest {

inline Support::AutoPtr<Support::SqlTypeMetadata> TypeOf(int16_t sqlType, bool isUnsigned = false)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
    if (type->IsCharacterOrWide())
    {
        // Fixed encodings, whatever the database's defaults.
        type->m_encoding = type->m_isWideCharacter ? Support::ENC_UTF16_LE : Support::ENC_UTF8;
    }
    return type;
}

// UTF-8 text in the type's encoding.
inline std::string TextIn(const Support::SqlTypeMetadata& type, const char* utf8)
{
    return Support::orvel_wstring::FromUtf8(utf8).ToString(type.m_encoding);
}

// A value node of the given bytes; a null pointer is NULL.
inline Support::SharedPtr<ETreeTest::TestValue> ValueOf(const std::string* bytes)
{
    return Support::SharedPtr<ETreeTest::TestValue>((nullptr == bytes) ? new ETreeTest::TestValue()
                                                                       : new ETreeTest::TestValue(*bytes));
}

// The returned pointer owns the node. The address stored through rows is only borrowed, for
// reading the node's counters, and dies with the expression that takes the result.
inline Support::AutoPtr<ETRelationalExpr> RowsOf(std::initializer_list<const std::string*> values,
                                                 ETreeTest::TestValueRows** rows = nullptr)
{
    ETreeTest::TestValueRows* node = new ETreeTest::TestValueRows(std::vector<const std::string*>(values));
    if (nullptr != rows)
    {
        *rows = node;
    }
    return Support::AutoPtr<ETRelationalExpr>(node);
}

// Whether op holds between two values whose order is order (-1, 0, 1).
inline bool Holds(int32_t op, int32_t order)
{
    switch (op)
    {
    case SE_COMP_EQ:
        return 0 == order;
    case SE_COMP_NE:
        return 0 != order;
    case SE_COMP_GT:
        return order > 0;
    case SE_COMP_GE:
        return order >= 0;
    case SE_COMP_LT:
        return order < 0;
    // SE_COMP_LE lands here, and so would an operator outside the six, so callers must pass a
    // valid one.
    default:
        return order <= 0;
    }
}

inline ETBoolean ToResult(bool holds)
{
    return holds ? ET_TRUE : ET_FALSE;
}

// A data store's functor: answers from a fixed list, one per call, and
// records whether both requests held a value.
class ScriptedFunctor : public IComparisonFunctor
{
public:
    explicit ScriptedFunctor(std::vector<ETBoolean> answers, int* destroyed = nullptr)
        : m_answers(std::move(answers)), m_destroyed(destroyed)
    {}
    ~ScriptedFunctor() override
    {
        if (nullptr != m_destroyed)
        {
            ++*m_destroyed;
        }
    }
    ETBoolean Evaluate() override
    {
        // Only the left request is examined, once per call and before the answer is chosen. Both
        // the request and its data must be in place by then.
        m_sawNullLeft.push_back(m_leftRequest->GetData()->IsNull());
        // Using at() makes one call too many throw std::out_of_range instead of reading past the
        // script.
        return m_answers.at(m_calls++);
    }

    std::vector<ETBoolean> m_answers;
    // Optional counter owned by the test, raised once by the destructor. It must outlive the
    // functor and shows whether the functor was released exactly once.
    int* m_destroyed;
    size_t m_calls = 0;
    std::vector<bool> m_sawNullLeft;
};

// A functor factory that gives a scripted functor for every request, or
// none.
class ScriptedFunctorFactory : public IFunctorFactory
{
public:
    explicit ScriptedFunctorFactory(bool offers) : m_offers(offers) {}

    Support::AutoPtr<IBinaryArithmeticFunctor>
    CreateBinaryArithmeticFunctor(int32_t, Support::SqlTypeMetadata*) override
    {
        return Support::AutoPtr<IBinaryArithmeticFunctor>();
    }
    Support::AutoPtr<IComparisonFunctor>
    CreateComparisonFunctor(int32_t op, Support::SqlTypeMetadata*,
                            Support::SharedPtr<DSI::ICollation>&) override
    {
        // Logged before the offer is decided, so declined requests appear in the list too.
        m_operators.push_back(op);
        if (!m_offers)
        {
            return Support::AutoPtr<IComparisonFunctor>();
        }
        // Each functor starts its own script: TRUE, FALSE, UNKNOWN, and a fourth evaluation
        // throws.
        return Support::AutoPtr<IComparisonFunctor>(new ScriptedFunctor({ET_TRUE, ET_FALSE, ET_UNKNOWN}));
    }
    Support::AutoPtr<IUnaryArithmeticFunctor> CreateUnaryArithmeticFunctor(Support::SqlTypeMetadata*) override
    {
        return Support::AutoPtr<IUnaryArithmeticFunctor>();
    }

    bool m_offers;
    std::vector<int32_t> m_operators;
};

} // namespace ComparisonTest
} // namespace SQLEngine
} // namespace Orvel
