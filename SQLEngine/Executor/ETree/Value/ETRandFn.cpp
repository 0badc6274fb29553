#include "SQLEngine/Executor/ETree/Value/ETRandFn.h"

#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace SQLEngine {

namespace {
thread_local uint32_t s_state = 1;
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

void ETRand0Fn::Open()
{
    m_value = ETRandomGenerator::Draw() / ETRandomGenerator::MAX_DRAW;
}

bool ETRand0Fn::RetrieveData(ETDataRequest& request)
{
    SetResult(request, m_value);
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
