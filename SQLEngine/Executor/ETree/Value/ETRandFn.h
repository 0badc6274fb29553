#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/CriticalSection.h"

namespace Orvel {
namespace SQLEngine {

// The pseudo-random generator of RAND: one state per thread, starting from
// a seed of the system's random source until RAND (seed) sets one. A draw
// moves the state to state x 214013 + 2531011 (mod 2^32) and yields its bits
// 16 to 30, 0 to 32767.
class ETRandomGenerator
{
public:
    static void Seed(uint32_t seed) noexcept;
    static uint32_t Draw() noexcept;
    static constexpr double MAX_DRAW = 32767.0;
};

// RAND without a seed: every evaluation draws the next number of the
// evaluating thread's generator, divided by 32767. Never NULL.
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
