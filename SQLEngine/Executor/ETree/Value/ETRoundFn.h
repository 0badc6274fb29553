#pragma once

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

// ROUND (x, p) over a numeric type T, p a 32-bit integer: x rounded to p
// decimal places (negative p: to tens, hundreds ...), halves away from zero,
// in the argument's type.
// - Integers stay exact: a non-negative p returns x; the rounded value is
//   computed in 128 bits, and one that leaves T raises "ScalarFnRangeError"
//   ("ROUND").
// - float and double scale by the power of ten in double, dividing by it
//   (ROUND (0.3, 1) is 0.3); digits below what the value holds are kept as
//   they are; a finite value never becomes an infinity or NaN: such a
//   result raises "ScalarFnRangeError".
// - Exact values round in place to p fraction digits; a carry that takes
//   the value past the integer digits of its type raises
//   "ScalarFnRangeError".
template <typename T> class ETRoundFn final : public ETBinaryFnT<T, int>
{
public:
    ETRoundFn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)
        : ETBinaryFnT<T, int>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// TRUNCATE (x, p): as ROUND, dropping the digits toward zero.
template <typename T> class ETTruncateFn final : public ETBinaryFnT<T, int>
{
public:
    ETTruncateFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                 Support::AutoPtr<ETValueList> arguments)
        : ETBinaryFnT<T, int>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

#define ET_DECLARE_ROUND_TRUNCATE(T)                                                                         \
    extern template class ETRoundFn<T>;                                                                      \
    extern template class ETTruncateFn<T>;
ET_NUMERIC_FN_TYPES(ET_DECLARE_ROUND_TRUNCATE)
#undef ET_DECLARE_ROUND_TRUNCATE

} // namespace SQLEngine
} // namespace Orvel
