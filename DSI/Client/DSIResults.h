#pragma once

#include <cstddef>
#include <vector>

#include "DSI/IResults.h"

namespace Orvel {
namespace DSI {

// An owning list of results in execution order. The query executor that
// builds it appends to GetResults.
class DSIResults : public IResults
{
public:
    DSIResults() = default;
    explicit DSIResults(size_t reserved) { m_results.reserve(reserved); }
    ~DSIResults() override;

    DSIResults(const DSIResults&) = delete;
    DSIResults& operator=(const DSIResults&) = delete;

    IResult* GetCurrentResult() override;
    uint64_t GetResultCount() override;
    bool MoveToNextResult() override;
    void Reset() override;

    // Deletes every result and goes back to position 0.
    void DeleteAll();

    // The list, owning its elements.
    std::vector<IResult*>& GetResults() noexcept { return m_results; }

private:
    std::vector<IResult*> m_results;
    uint64_t m_position = 0;
};

} // namespace DSI
} // namespace Orvel
