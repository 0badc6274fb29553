/*
 * Decides, operation by operation, whether work on a result set can be handed to Cassandra, and
 * makes the handler that does it. Each Create method logs its entry, narrows the engine's result
 * set to a COTable through AsTable and tests that table's state; a null return declines the
 * operation. The handlers work on the same COTable, so a limit taken earlier shows in the checks
 * for later ones.
 */
#include "CassandraODBC/DataEngine/Passdown/COOperationHandlerFactory.h"

#include "CassandraODBC/DataEngine/CODataEngine.h"
#include "CassandraODBC/DataEngine/COTable.h"
#include "CassandraODBC/DataEngine/Passdown/COAggregationHandler.h"
#include "CassandraODBC/DataEngine/Passdown/COFilterHandler.h"
#include "CassandraODBC/DataEngine/Passdown/COProjectionHandler.h"
#include "CassandraODBC/DataEngine/Passdown/COTopHandler.h"
#include "CassandraODBC/DriverLogging.h"

namespace Orvel {
namespace CassandraODBC {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

const char* const FACTORY_CLASS = "COOperationHandlerFactory";

// The table as a Cassandra table; null for a COUNT(*) result or none.
SharedPtr<COTable> AsTable(const SharedPtr<SQLEngine::DSIExtResultSet>& table)
{
    // The cast gives null both for a null input and for another type of result set, so callers
    // need a single IsNull test.
    return SharedPtr<COTable>(dynamic_cast<COTable*>(table.Get()));
}

} // namespace

COOperationHandlerFactory::COOperationHandlerFactory(CassandraClient* client, Support::ILogger* log,
                                                     CODataEngine* dataEngine)
    : m_client(client), m_log(log), m_dataEngine(dataEngine)
{}

void COOperationHandlerFactory::SetPassdownContext(int64_t passdownContext)
{
    // The cast wraps negative values: -1 reaches the data engine as 2^64 - 1, while the base class
    // gets it signed.
    m_dataEngine->SetPassdownContext(static_cast<uint64_t>(passdownContext));
    DSIExtOperationHandlerFactory::SetPassdownContext(passdownContext);
}

AutoPtr<SQLEngine::IAggregationHandler>
COOperationHandlerFactory::CreateAggregationHandler(SharedPtr<SQLEngine::DSIExtResultSet> table)
{
    LogEntry(m_log, FACTORY_CLASS, "CreateAggregationHandler");
    SharedPtr<COTable> cassandraTable = AsTable(table);
    // IsNull has to come first, as the other tests dereference the table. CQL applies LIMIT to the
    // result rows, not to the rows counted: for a 100-row table cut to 5, a pushed COUNT(*) would
    // give 100 instead of 5.
    if (cassandraTable.IsNull() || cassandraTable->IsVirtualTable() || cassandraTable->HasLimit())
    {
        return AutoPtr<SQLEngine::IAggregationHandler>();
    }
    return AutoPtr<SQLEngine::IAggregationHandler>(new COAggregationHandler(cassandraTable, m_client, m_log));
}

AutoPtr<SQLEngine::IBooleanExprHandler>
COOperationHandlerFactory::CreateFilterHandler(SharedPtr<SQLEngine::DSIExtResultSet> table)
{
    LogEntry(m_log, FACTORY_CLASS, "CreateFilterHandler");
    SharedPtr<COTable> cassandraTable = AsTable(table);
    // CQL filters before it limits, so a condition added after a limit would choose from all rows
    // instead of the limited ones.
    if (cassandraTable.IsNull() || cassandraTable->HasLimit())
    {
        return AutoPtr<SQLEngine::IBooleanExprHandler>();
    }
    return AutoPtr<SQLEngine::IBooleanExprHandler>(new COFilterHandler(cassandraTable, m_log));
}

AutoPtr<SQLEngine::IProjectionHandler>
COOperationHandlerFactory::CreateProjectionHandler(SharedPtr<SQLEngine::DSIExtResultSet> table)
{
    LogEntry(m_log, FACTORY_CLASS, "CreateProjectionHandler");
    SharedPtr<COTable> cassandraTable = AsTable(table);
    // A limit does not matter here, since choosing columns leaves the set of rows as it is.
    if (cassandraTable.IsNull())
    {
        return AutoPtr<SQLEngine::IProjectionHandler>();
    }
    return AutoPtr<SQLEngine::IProjectionHandler>(new COProjectionHandler(cassandraTable));
}

AutoPtr<SQLEngine::ITopHandler>
COOperationHandlerFactory::CreateTopHandler(SharedPtr<SQLEngine::DSIExtResultSet> table)
{
    LogEntry(m_log, FACTORY_CLASS, "CreateTopHandler");
    SharedPtr<COTable> cassandraTable = AsTable(table);
    Support::IWarningListener* listener = m_dataEngine->GetWarningListener();
    // No handler is made without a listener, which COTopHandler passes on to its base class.
    if (cassandraTable.IsNull() || cassandraTable->HasLimit() || (nullptr == listener))
    {
        return AutoPtr<SQLEngine::ITopHandler>();
    }
    return AutoPtr<SQLEngine::ITopHandler>(new COTopHandler(cassandraTable, listener, m_log));
}

} // namespace CassandraODBC
} // namespace Orvel
