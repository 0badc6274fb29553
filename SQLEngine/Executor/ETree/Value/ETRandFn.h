#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/CriticalSection.h"

namespace Orvel {
namespace SQLEngine {

// The pseudo-random generator of RAND: one state per thread, starting at 1.
// A draw moves the state to state x 214013 + 2531011 (mod 2^32) and yields
// its bits 16 to 30, 0 to 32767.
class ETRandomGenerator
{
public:
    static void Seed(uint32_t seed) noexcept;
    static uint32_t Draw() noexcept;
    static constexpr double MAX_DRAW = 32767.0;
};

// RAND without a seed: Open draws one number from the opening thread's
// generator; every evaluation until the next Open gives it, divided by
// 32767. Never NULL.
class ETRand0Fn final : public ETNullaryFn
{
public:
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETRand0Fn"); }
    void Open() override;
    bool RetrieveData(ETDataRequest& request) override;

private:
    double m_value = 0.0;
};

// RAND (seed): seeds the calling thread's generator with the seed's 32 bits
// and draws once, under the node's own lock, so that RAND (s) is the same
// value at every row and in every execution. It reseeds the generator that
// RAND without a seed uses in the same thread.
class ETRand1Fn final : public ETUnaryFnT<int>
{
public:
    ETRand1Fn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)
        : ETUnaryFnT<int>(metadata, std::move(arguments))
    {}

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETRand1Fn"); }
    bool RetrieveData(ETDataRequest& request) override;

private:
    Support::CriticalSection m_lock;
};

} // namespace SQLEngine
} // namespace Orvel
