#pragma once

#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace CassandraODBC {

class CassandraClient;
class CODataEngine;

// The driver's pass-down handlers: conditions, COUNT(*), projections and
// TOP n over a Cassandra table become CQL. Nothing is offered over a table
// whose SELECT already took a limit (its rows are then no longer the
// table's), and a COUNT(*) result takes nothing more.
class COOperationHandlerFactory : public SQLEngine::DSIExtOperationHandlerFactory
{
public:
    // None of them is owned.
    COOperationHandlerFactory(CassandraClient* client, Support::ILogger* log, CODataEngine* dataEngine);

    // Stored in the data engine as well.
    void SetPassdownContext(int64_t passdownContext) override;
    Support::AutoPtr<SQLEngine::IAggregationHandler>
    CreateAggregationHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> table) override;
    Support::AutoPtr<SQLEngine::IBooleanExprHandler>
    CreateFilterHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> table) override;
    Support::AutoPtr<SQLEngine::IProjectionHandler>
    CreateProjectionHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> table) override;
    Support::AutoPtr<SQLEngine::ITopHandler>
    CreateTopHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> table) override;

private:
    CassandraClient* m_client;
    Support::ILogger* m_log;
    CODataEngine* m_dataEngine;
};

} // namespace CassandraODBC
} // namespace Orvel
