/*
 * Walks a list of owned results by index; a position equal to the list size means past the last
 * result and gives a null current result.
 */
#include "DSI/Client/DSIResults.h"

namespace Orvel {
namespace DSI {

DSIResults::~DSIResults()
{
    DeleteAll();
}

IResult* DSIResults::GetCurrentResult()
{
    return (m_position < m_results.size()) ? m_results[static_cast<size_t>(m_position)] : nullptr;
}

uint64_t DSIResults::GetResultCount()
{
    return m_results.size();
}

bool DSIResults::MoveToNextResult()
{
    // With 2 results the position stops at 2; a result appended then becomes current without
    // another move.
    if (m_position >= m_results.size())
    {
        return false;
    }
    ++m_position;
    return m_position < m_results.size();
}

void DSIResults::Reset()
{
    m_position = 0;
}

void DSIResults::DeleteAll()
{
    for (IResult* result : m_results)
    {
        delete result;
    }
    m_results.clear();
    m_position = 0;
}

} // namespace DSI
} // namespace Orvel
