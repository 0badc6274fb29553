#pragma once

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

// MOD (a, b) over a numeric type T (both arguments converted to it): the
// remainder of a / b truncated toward zero, with the sign of a. A zero
// divisor raises "DivisionByZero" (-0.0 counts, NaN does not). A divisor of
// -1 gives 0 (also for the most negative dividend). float and double compute
// the remainder of their decimal forms (MOD (5.5, 2) is exactly 1.5).
template <typename T> class ETModFn final : public ETBinaryFnT<T, T>
{
public:
    ETModFn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)
        : ETBinaryFnT<T, T>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

#define ET_DECLARE_MOD(T) extern template class ETModFn<T>;
ET_NUMERIC_FN_TYPES(ET_DECLARE_MOD)
#undef ET_DECLARE_MOD

} // namespace SQLEngine
} // namespace Orvel
