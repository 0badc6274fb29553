#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/CriticalSection.h"

namespace Orvel {
namespace SQLEngine {

// The pseudo-random generator of RAND: one 64-bit state per thread,
// starting from a seed of the system's random source until RAND (seed) sets
// one. A draw advances the state by a fixed odd step and mixes it
// (SplitMix64); its top 53 bits make a double in [0, 1), every value a
// multiple of 2^-53.
class ETRandomGenerator
{
public:
    static void Seed(uint64_t seed) noexcept;
    static uint64_t Draw() noexcept;
    // The top 53 bits of a draw as a double in [0, 1).
    static double ToUnit(uint64_t draw) noexcept;
};

// RAND without a seed: every evaluation draws the next number of the
// evaluating thread's generator. Never NULL.
class ETRand0Fn final : public ETNullaryFn
{
public:
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETRand0Fn"); }
    bool RetrieveData(ETDataRequest& request) override;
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
