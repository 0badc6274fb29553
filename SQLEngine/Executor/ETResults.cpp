/*
 * Chains the result lists of several statements into one forward walk. m_current picks the list
 * being read, which keeps its own position. Append skips nothing, so Reset must follow it when the
 * first list may be empty.
 */
#include "SQLEngine/Executor/ETResults.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

DSI::IResult* ETResults::GetCurrentResult()
{
    return (m_current < m_lists.size()) ? m_lists[m_current]->GetCurrentResult() : nullptr;
}

bool ETResults::MoveToNextResult()
{
    if (m_current >= m_lists.size())
    {
        return false;
    }
    if (m_lists[m_current]->MoveToNextResult())
    {
        return true;
    }
    ++m_current;
    if (m_current < m_lists.size())
    {
        // An earlier walk may have left this list part-way, so it is rewound before being read.
        m_lists[m_current]->Reset();
    }
    SkipEmptyLists();
    return nullptr != GetCurrentResult();
}

void ETResults::Reset()
{
    for (size_t i = 0; i < m_lists.size(); ++i)
    {
        m_lists[i]->Reset();
    }
    m_current = 0;
    SkipEmptyLists();
}

void ETResults::Append(AutoPtr<DSI::IResults> results)
{
    if (results.IsNull())
    {
        return;
    }
    m_resultCount += results->GetResultCount();
    m_lists.push_back(results.Detach());
}

void ETResults::Clear()
{
    m_lists.DeleteClear();
    m_current = 0;
    m_resultCount = 0;
}

void ETResults::SkipEmptyLists()
{
    // Stops at m_lists.size() when no list has a result left, and GetCurrentResult then gives
    // null.
    while ((m_current < m_lists.size()) && (nullptr == m_lists[m_current]->GetCurrentResult()))
    {
        ++m_current;
        if (m_current < m_lists.size())
        {
            m_lists[m_current]->Reset();
        }
    }
}

} // namespace SQLEngine
} // namespace Orvel
