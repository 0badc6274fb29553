#pragma once

#include <vector>

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtOperationHandlerFactory;

// What the handlers of one pass-down stage share: the data store's handler
// factory and the result sets that already took a TOP, sort, DISTINCT,
// aggregation, union or join. No filter, aggregation or TOP is offered over
// those: a data store applies a condition or a limit to the rows it reads,
// which would be the rows before that operation. The results are held until
// the stage ends, so an address is never taken by another result meanwhile.
class AEPassdownState
{
public:
    explicit AEPassdownState(DSIExtOperationHandlerFactory* factory) : m_factory(factory) {}

    AEPassdownState(const AEPassdownState&) = delete;
    AEPassdownState& operator=(const AEPassdownState&) = delete;

    DSIExtOperationHandlerFactory* GetFactory() const noexcept { return m_factory; }

    void AddClosedResult(Support::SharedPtr<DSIExtResultSet> result) { m_closedResults.push_back(result); }
    bool IsClosedResult(const DSIExtResultSet* result) const
    {
        for (const Support::SharedPtr<DSIExtResultSet>& closed : m_closedResults)
        {
            if (closed.Get() == result)
            {
                return true;
            }
        }
        return false;
    }

private:
    DSIExtOperationHandlerFactory* m_factory;
    std::vector<Support::SharedPtr<DSIExtResultSet>> m_closedResults;
};

} // namespace SQLEngine
} // namespace Orvel
