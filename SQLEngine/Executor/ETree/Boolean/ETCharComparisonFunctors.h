#pragma once

#include <cstdint>

#include "DSI/ICollationComparator.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETBoolean.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The part every character functor shares: the two requests whose holders
// the comparator orders (bytes and byte lengths in the encoding it was made
// for) and the comparator itself, owned. NullEqualsEmpty 0 is SQL logic (a
// NULL operand gives UNKNOWN, the comparator not asked); 1 reads no NULL
// flag: two values of length 0 are equal without asking the comparator, a
// value without a buffer equals and orders against nothing, and the answer
// is never UNKNOWN.
class ETCharFunctor
{
public:
    ETCharFunctor(ETDataRequest* leftRequest, ETDataRequest* rightRequest,
                  Support::AutoPtr<DSI::ICollationComparator> comparator)
        : m_leftRequest(leftRequest), m_rightRequest(rightRequest), m_comparator(std::move(comparator))
    {}

protected:
    // Decided without an order: the answer itself; ET_CHAR_ORDERED: order
    // holds the comparator's answer.
    static constexpr int32_t ET_CHAR_ORDERED = -1;

    int32_t Order(bool nullEqualsEmpty, ETBoolean bothEmpty, int32_t& order) const;

private:
    ETDataRequest* m_leftRequest;
    ETDataRequest* m_rightRequest;
    Support::AutoPtr<DSI::ICollationComparator> m_comparator;
};

// One functor per operator; Holds(order) is the relation of the comparator's
// answer to 0, BOTH_EMPTY the answer for two empty values under
// NULL-equals-empty.
#define ET_DECLARE_CHAR_FUNCTOR(Name, Operator, Relation, BothEmpty)                                         \
    template <int32_t NullEqualsEmpty> class Name : public ETCharFunctor                                     \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr int32_t OPERATOR = Operator;                                                        \
        using ETCharFunctor::ETCharFunctor;                                                                  \
        ETBoolean operator()() const                                                                         \
        {                                                                                                    \
            int32_t order = 0;                                                                               \
            const int32_t decided = Order(1 == NullEqualsEmpty, BothEmpty, order);                           \
            if (ET_CHAR_ORDERED != decided)                                                                  \
            {                                                                                                \
                return static_cast<ETBoolean>(decided);                                                      \
            }                                                                                                \
            return (order Relation 0) ? ET_TRUE : ET_FALSE;                                                  \
        }                                                                                                    \
    };

ET_DECLARE_CHAR_FUNCTOR(ETEQCharFunctorT, SE_COMP_EQ, ==, ET_TRUE)
ET_DECLARE_CHAR_FUNCTOR(ETNECharFunctorT, SE_COMP_NE, !=, ET_FALSE)
ET_DECLARE_CHAR_FUNCTOR(ETGTCharFunctorT, SE_COMP_GT, >, ET_FALSE)
ET_DECLARE_CHAR_FUNCTOR(ETGECharFunctorT, SE_COMP_GE, >=, ET_TRUE)
ET_DECLARE_CHAR_FUNCTOR(ETLTCharFunctorT, SE_COMP_LT, <, ET_FALSE)
ET_DECLARE_CHAR_FUNCTOR(ETLECharFunctorT, SE_COMP_LE, <=, ET_TRUE)

#undef ET_DECLARE_CHAR_FUNCTOR

} // namespace SQLEngine
} // namespace Orvel
