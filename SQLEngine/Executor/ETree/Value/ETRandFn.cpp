#include "SQLEngine/Executor/ETree/Value/ETRandFn.h"

#include <sys/random.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// Until a seed is given, each thread starts from one of its own, so that no
// two processes (nor two threads) draw the same sequence.
uint64_t UnseededState() noexcept
{
    uint64_t seed = 0;
    if (sizeof(seed) != getrandom(&seed, sizeof(seed), GRND_NONBLOCK))
    {
        seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&seed));
    }
    return seed;
}

thread_local uint64_t s_state = UnseededState();

} // namespace

void ETRandomGenerator::Seed(uint64_t seed) noexcept
{
    s_state = seed;
}

uint64_t ETRandomGenerator::Draw() noexcept
{
    s_state += 0x9E3779B97F4A7C15ull;
    uint64_t mixed = s_state;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    return mixed ^ (mixed >> 31);
}

double ETRandomGenerator::ToUnit(uint64_t draw) noexcept
{
    // 53 bits fill a double's significand exactly: the largest is 1 - 2^-53.
    return static_cast<double>(draw >> 11) * 0x1.0p-53;
}

bool ETRand0Fn::RetrieveData(ETDataRequest& request)
{
    SetResult(request, ETRandomGenerator::ToUnit(ETRandomGenerator::Draw()));
    return false;
}

bool ETRand1Fn::RetrieveData(ETDataRequest& request)
{
    if (!FetchArguments(request))
    {
        double value;
        {
            Support::CriticalSectionLock lock(m_lock);
            ETRandomGenerator::Seed(static_cast<uint32_t>(*m_value1));
            value = ETRandomGenerator::ToUnit(ETRandomGenerator::Draw());
        }
        SetResult(request, value);
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
