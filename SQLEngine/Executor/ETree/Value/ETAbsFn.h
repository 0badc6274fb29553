#pragma once

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

// ABS over a numeric type T, the result of the argument's type. The most
// negative value of a signed integer type has no absolute value in the type
// and raises "ScalarFnRangeError" ("ABS"); floating values lose the sign of a
// negative number only (-0.0 and NaN come back unchanged).
template <typename T> class ETAbsFn final : public ETUnaryFnT<T>
{
public:
    ETAbsFn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)
        : ETUnaryFnT<T>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// SIGN over a numeric type T: 1, 0 or -1 in the argument's type (NaN gives
// -1, -0.0 gives 0). Unsigned types have instances of their own, so a value
// with the top bit set is positive.
template <typename T> class ETSignFn final : public ETUnaryFnT<T>
{
public:
    ETSignFn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)
        : ETUnaryFnT<T>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// Instances: the numeric types (ETAbsFn.cpp).
#define ET_DECLARE_ABS_SIGN(T)                                                                               \
    extern template class ETAbsFn<T>;                                                                        \
    extern template class ETSignFn<T>;
ET_NUMERIC_FN_TYPES(ET_DECLARE_ABS_SIGN)
#undef ET_DECLARE_ABS_SIGN

} // namespace SQLEngine
} // namespace Orvel
