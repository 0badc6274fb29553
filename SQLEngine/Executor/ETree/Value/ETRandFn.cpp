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
uint32_t UnseededState() noexcept
{
    uint32_t seed = 0;
    if (sizeof(seed) != getrandom(&seed, sizeof(seed), GRND_NONBLOCK))
    {
        seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               static_cast<uint32_t>(getpid()) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&seed));
    }
    return seed;
}

thread_local uint32_t s_state = UnseededState();

} // namespace

void ETRandomGenerator::Seed(uint32_t seed) noexcept
{
    s_state = seed;
}

uint32_t ETRandomGenerator::Draw() noexcept
{
    s_state = s_state * 214013u + 2531011u;
    return (s_state >> 16) & 0x7FFFu;
}

bool ETRand0Fn::RetrieveData(ETDataRequest& request)
{
    SetResult(request, ETRandomGenerator::Draw() / ETRandomGenerator::MAX_DRAW);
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
            value = ETRandomGenerator::Draw() / ETRandomGenerator::MAX_DRAW;
        }
        SetResult(request, value);
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
