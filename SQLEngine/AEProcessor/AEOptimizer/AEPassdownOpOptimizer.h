#pragma once

#include "SQLEngine/AEProcessor/AEOptimizer/AEOptimizer.h"
#include "SQLEngine/AETree/AENodeType.h"

namespace Orvel {
namespace SQLEngine {

class AEPassdownState;
class AEQuery;
class DSIExtOperationHandlerFactory;

// The pass-down stage: hands the relational operations of a query that sit
// on the data store's tables (filters, projections, aggregations, DISTINCT,
// TOP, sorts, unions, joins), and the WHERE condition of a searched DELETE
// or UPDATE, to the data store's handlers, bottom-up; whatever a handler
// takes is replaced by a table over its result. Other statements stay.
class AEPassdownOpOptimizer : public AEOptimizer
{
public:
    explicit AEPassdownOpOptimizer(DSIExtOperationHandlerFactory* handlerFactory)
        : m_handlerFactory(handlerFactory)
    {}

    void Optimize(AEStatement* statement) override;

private:
    static void PassdownQuery(AEQuery* query, AEPassdownState* state);
    // The WHERE condition is offered to the filter handler of the target
    // table; what is taken leaves the condition (TRUE when all of it goes).
    static void PassdownSearchedStatement(AEStatement* statement, AENodeType whereType,
                                          AENodeType statementType, AEPassdownState* state);

    DSIExtOperationHandlerFactory* m_handlerFactory;
};

} // namespace SQLEngine
} // namespace Orvel
