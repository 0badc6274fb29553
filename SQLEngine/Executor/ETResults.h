#pragma once

#include <cstdint>

#include "DSI/IResults.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace SQLEngine {

// The results of a statement list: one IResults per statement, in statement
// order, walked as one sequence (the first result of the first list is
// current after Reset).
class ETResults : public DSI::IResults
{
public:
    ETResults() = default;

    ETResults(const ETResults&) = delete;
    ETResults& operator=(const ETResults&) = delete;

    DSI::IResult* GetCurrentResult() override;
    // The sum of the lists' result counts.
    uint64_t GetResultCount() override { return m_resultCount; }
    bool MoveToNextResult() override;
    // Back to the first result of the first list.
    void Reset() override;

    // Takes the list; its results count from now on.
    void Append(Support::AutoPtr<DSI::IResults> results);
    // Deletes every list.
    void Clear();

private:
    // The first list from index on that holds a current result.
    void SkipEmptyLists();

    Support::AutoVector<DSI::IResults> m_lists;
    size_t m_current = 0;
    uint64_t m_resultCount = 0;
};

} // namespace SQLEngine
} // namespace Orvel
