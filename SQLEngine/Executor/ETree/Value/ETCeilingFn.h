#pragma once

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

// CEILING over a numeric type T: the least integer not below the argument,
// in the argument's type. Integers come back exactly as they are (no trip
// through double); floating values use ceil; exact values keep their
// integer digits at exponent 0, and a carry past the integer digits of
// their type raises "ScalarFnRangeError".
template <typename T> class ETCeilingFn final : public ETUnaryFnT<T>
{
public:
    ETCeilingFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                Support::AutoPtr<ETValueList> arguments)
        : ETUnaryFnT<T>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// FLOOR over a numeric type T: the greatest integer not above the argument,
// as CEILING is built.
template <typename T> class ETFloorFn final : public ETUnaryFnT<T>
{
public:
    ETFloorFn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)
        : ETUnaryFnT<T>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

#define ET_DECLARE_CEILING_FLOOR(T)                                                                          \
    extern template class ETCeilingFn<T>;                                                                    \
    extern template class ETFloorFn<T>;
ET_NUMERIC_FN_TYPES(ET_DECLARE_CEILING_FLOOR)
#undef ET_DECLARE_CEILING_FLOOR

} // namespace SQLEngine
} // namespace Orvel
