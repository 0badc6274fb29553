#pragma once

#include <cstdint>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticOperations.h"
#include "SQLEngine/Executor/ETree/Value/ETIntervalArithmetic.h"

namespace Orvel {
namespace SQLEngine {

// The functors of the arithmetic node templates. A functor owns nothing: it
// points at its node's operand requests (and, over fixed-size values, at the
// values inside them, whose addresses never change). Its call follows one
// protocol: a NULL operand marks the result NULL (nothing else of the result
// changes); otherwise the result is computed whole and written into the
// caller's holder. It never clears the result's NULL mark and answers false.
// The operations themselves live in ETArithmetic.

class ETBinaryFunctorBase
{
public:
    void Bind(ETDataRequest& left, ETDataRequest& right) noexcept
    {
        m_leftRequest = &left;
        m_rightRequest = &right;
    }

protected:
    // True, with the result marked NULL, when either operand is NULL.
    bool IsNullResult(ETDataRequest& result) const noexcept
    {
        if (m_leftRequest->GetData()->IsNull() || m_rightRequest->GetData()->IsNull())
        {
            result.GetData()->SetNull(true);
            return true;
        }
        return false;
    }

    ETArithmeticContext GetContext(ETDataRequest& result) const noexcept
    {
        return {m_leftRequest->GetData()->GetMetadata()->m_precision, result.GetData()->GetMetadata()};
    }

    ETDataRequest* m_leftRequest = nullptr;
    ETDataRequest* m_rightRequest = nullptr;
};

template <typename L, typename R> class ETFixedBinaryFunctorT : public ETBinaryFunctorBase
{
public:
    void Bind(ETDataRequest& left, ETDataRequest& right) noexcept
    {
        ETBinaryFunctorBase::Bind(left, right);
        m_leftValue = static_cast<const L*>(left.GetData()->GetBuffer());
        m_rightValue = static_cast<const R*>(right.GetData()->GetBuffer());
    }

protected:
    const L* m_leftValue = nullptr;
    const R* m_rightValue = nullptr;
};

// The caller's holder as a value of type T (made for the result type).
template <typename T> inline T& ResultValue(ETDataRequest& result) noexcept
{
    return *static_cast<T*>(result.GetData()->GetBuffer());
}

// Addition of two numbers of one type, of an interval to one of its own type
// (records without seconds), and of a day count N to a date or timestamp
// (Result and Left the date or timestamp).
template <typename Result, typename Left, typename Right>
class ETAddFunctorT : public ETFixedBinaryFunctorT<Left, Right>
{
public:
    static constexpr int32_t OPERATOR = SE_ARITH_ADDITION;

    bool operator()(ETDataRequest& result)
    {
        if (!this->IsNullResult(result))
        {
            ResultValue<Result>(result) =
                ETArithmetic::Add(*this->m_leftValue, *this->m_rightValue, this->GetContext(result));
        }
        return false;
    }
};

// Subtraction of the same forms, and the difference in days (Result double)
// of two dates or timestamps.
template <typename Result, typename Left, typename Right>
class ETSubtractFunctorT : public ETFixedBinaryFunctorT<Left, Right>
{
public:
    static constexpr int32_t OPERATOR = SE_ARITH_SUBTRACTION;

    bool operator()(ETDataRequest& result)
    {
        if (!this->IsNullResult(result))
        {
            ResultValue<Result>(result) =
                ETArithmetic::Subtract(*this->m_leftValue, *this->m_rightValue, this->GetContext(result));
        }
        return false;
    }
};

// Multiplication of two numbers of one type (exact products rounded to the
// result's scale).
template <typename Result, typename Left, typename Right>
class ETMultiplyFunctorT : public ETFixedBinaryFunctorT<Left, Right>
{
public:
    static constexpr int32_t OPERATOR = SE_ARITH_MULTIPLICATION;

    bool operator()(ETDataRequest& result)
    {
        if (!this->IsNullResult(result))
        {
            ResultValue<Result>(result) =
                ETArithmetic::Multiply(*this->m_leftValue, *this->m_rightValue, this->GetContext(result));
        }
        return false;
    }
};

// Division of two integers of one type, and of an interval without seconds by
// a number N.
template <typename Result, typename Left, typename Right>
class ETDivideFunctorT : public ETFixedBinaryFunctorT<Left, Right>
{
public:
    static constexpr int32_t OPERATOR = SE_ARITH_DIVISION;

    bool operator()(ETDataRequest& result)
    {
        if (!this->IsNullResult(result))
        {
            ResultValue<Result>(result) =
                ETArithmetic::Divide(*this->m_leftValue, *this->m_rightValue, this->GetContext(result));
        }
        return false;
    }
};

// Division of two floats or two doubles.
template <typename T> class ETDivideFloatFunctorT : public ETDivideFunctorT<T, T, T>
{};

// Division of two exact numerics, truncated to the result's scale.
class ETDivideExactNumericFunctor
    : public ETDivideFunctorT<Support::TDWExactNumericType, Support::TDWExactNumericType,
                              Support::TDWExactNumericType>
{};

// Product of an interval and a number N (the interval always the left
// operand), then the test against the result's leading precision, made after
// the product is written.
template <typename Result, typename Left, typename Right>
class ETMultiplyIntervalFunctorT : public ETFixedBinaryFunctorT<Left, Right>
{
public:
    static constexpr int32_t OPERATOR = SE_ARITH_MULTIPLICATION;

    bool operator()(ETDataRequest& result)
    {
        if (!this->IsNullResult(result))
        {
            const ETArithmeticContext context = this->GetContext(result);
            Result& product = ResultValue<Result>(result);
            product = ETArithmetic::Multiply(*this->m_leftValue, *this->m_rightValue, context);
            ETArithmetic::CheckLeadingPrecision(ETArithmetic::GetLeadingField(product),
                                                *context.m_resultType);
        }
        return false;
    }
};

// The family of the intervals with seconds: the same computations, Fraction
// read in the left operand's fractional precision.
template <typename Result, typename Left, typename Right>
class ETAddIntervalSecondFunctorT : public ETAddFunctorT<Result, Left, Right>
{};
template <typename Result, typename Left, typename Right>
class ETSubtractIntervalSecondFunctorT : public ETSubtractFunctorT<Result, Left, Right>
{};
template <typename Result, typename Left, typename Right>
class ETMultiplyIntervalSecondFunctorT : public ETMultiplyIntervalFunctorT<Result, Left, Right>
{};
template <typename Result, typename Left, typename Right>
class ETDivideIntervalSecondFunctorT : public ETDivideFunctorT<Result, Left, Right>
{};

// Concatenation of two narrow character values.
class ETAddCharFunctor : public ETBinaryFunctorBase
{
public:
    static constexpr int32_t OPERATOR = SE_ARITH_ADDITION;

    bool operator()(ETDataRequest& result)
    {
        return !IsNullResult(result) &&
               ETArithmetic::Concatenate(*m_leftRequest, *m_rightRequest, result, false);
    }
};

// Concatenation of two wide character values.
class ETAddWCharFunctor : public ETBinaryFunctorBase
{
public:
    static constexpr int32_t OPERATOR = SE_ARITH_ADDITION;

    bool operator()(ETDataRequest& result)
    {
        return !IsNullResult(result) &&
               ETArithmetic::Concatenate(*m_leftRequest, *m_rightRequest, result, true);
    }
};

// Unary minus of a signed integer, a floating value, an exact numeric, a date,
// a timestamp or an interval.
template <typename T> class ETNegateFunctorT
{
public:
    void Bind(ETDataRequest& request) noexcept
    {
        m_request = &request;
        m_value = static_cast<const T*>(request.GetData()->GetBuffer());
    }

    bool operator()(ETDataRequest& result)
    {
        if (m_request->GetData()->IsNull())
        {
            result.GetData()->SetNull(true);
        }
        else
        {
            ResultValue<T>(result) = ETArithmetic::Negate(*m_value);
        }
        return false;
    }

private:
    ETDataRequest* m_request = nullptr;
    const T* m_value = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
