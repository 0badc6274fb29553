#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"

namespace Orvel {
namespace SQLEngine {

// base^exponent by binary exponentiation in double: the exponent's bits
// from the lowest, multiplying for every 1 bit and squaring between bits
// (at most 32 steps). Shared by POWER and the decimal scaling of ROUND.
double ETBinaryPower(double base, uint32_t exponent);

// The functions of one DOUBLE argument with a DOUBLE result. The function's
// domain check runs after the NULL test; a finite argument never yields an
// infinity or NaN: such a result raises "ScalarFnRangeError" with the
// function's name. A NaN argument passes the checks and gives NaN.
class ETMathFn : public ETUnaryFnT<double>
{
public:
    bool RetrieveData(ETDataRequest& request) final;

protected:
    ETMathFn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)
        : ETUnaryFnT<double>(metadata, std::move(arguments))
    {}

    // The checked computation for a non-NULL argument.
    virtual double Compute(double x) const = 0;
    // The SQL name in errors ("ACOS").
    virtual const char* GetFunctionName() const = 0;
};

#define ET_DECLARE_MATH_FN(Class, Name)                                                                      \
    class Class final : public ETMathFn                                                                      \
    {                                                                                                        \
    public:                                                                                                  \
        Class(const std::vector<Support::SqlTypeMetadata*>& metadata,                                        \
              Support::AutoPtr<ETValueList> arguments)                                                       \
            : ETMathFn(metadata, std::move(arguments))                                                       \
        {}                                                                                                   \
        Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u## #Class); }  \
                                                                                                             \
    protected:                                                                                               \
        double Compute(double x) const override;                                                             \
        const char* GetFunctionName() const override { return Name; }                                        \
    };

// "ScalarFnDomainError" outside [-1, 1].
ET_DECLARE_MATH_FN(ETACosFn, "ACOS")
ET_DECLARE_MATH_FN(ETASinFn, "ASIN")
ET_DECLARE_MATH_FN(ETATanFn, "ATAN")
ET_DECLARE_MATH_FN(ETCosFn, "COS")
// 1 / tan(x); "ScalarFnDomainError" for 0.
ET_DECLARE_MATH_FN(ETCotFn, "COT")
ET_DECLARE_MATH_FN(ETSinFn, "SIN")
ET_DECLARE_MATH_FN(ETTanFn, "TAN")
ET_DECLARE_MATH_FN(ETDegreesFn, "DEGREES")
ET_DECLARE_MATH_FN(ETRadiansFn, "RADIANS")
ET_DECLARE_MATH_FN(ETExpFn, "EXP")
// "ScalarFnDomainError" for 0 and below.
ET_DECLARE_MATH_FN(ETLogFn, "LOG")
ET_DECLARE_MATH_FN(ETLog10Fn, "LOG10")
// "ScalarFnDomainError" below 0 (-0.0 gives -0.0).
ET_DECLARE_MATH_FN(ETSqrtFn, "SQRT")

#undef ET_DECLARE_MATH_FN

// ATAN2 (y, x): the angle of the point (x, y); "ScalarFnDomainError" when
// both are 0.
class ETATan2Fn final : public ETBinaryFnT<double, double>
{
public:
    ETATan2Fn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)
        : ETBinaryFnT<double, double>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETATan2Fn"); }
    bool RetrieveData(ETDataRequest& request) override;
};

// POWER (x, n), n a 32-bit integer, by binary exponentiation (1/x^|n| for a
// negative n): POWER (x, 0) is 1 for every x. 0 to a negative power raises
// "ScalarFnDomainError"; a finite base whose power overflows (either sign)
// raises "ScalarFnRangeError" ("POWER").
class ETPowerFn final : public ETBinaryFnT<double, int>
{
public:
    ETPowerFn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)
        : ETBinaryFnT<double, int>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETPowerFn"); }
    bool RetrieveData(ETDataRequest& request) override;
};

// PI: the double nearest to pi, never NULL.
class ETPiFn final : public ETNullaryFn
{
public:
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETPiFn"); }
    bool RetrieveData(ETDataRequest& request) override;
};

} // namespace SQLEngine
} // namespace Orvel
