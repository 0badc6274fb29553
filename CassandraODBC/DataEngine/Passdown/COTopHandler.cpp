/*
 * Turns a row count into a limit on a Cassandra table, or declines with null. The engine's table
 * argument is ignored in favour of the COTable given at construction, which is changed in place
 * and returned.
 */
#include "CassandraODBC/DataEngine/Passdown/COTopHandler.h"

#include "CassandraODBC/DriverLogging.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

const char* const HANDLER_CLASS = "COTopHandler";

} // namespace

Support::SharedPtr<SQLEngine::DSIExtResultSet> COTopHandler::Passdown(SQLEngine::AETop* top)
{
    LogEntry(m_log, HANDLER_CLASS, "Passdown");
    return DSIExtAbstractTopHandler::Passdown(top);
}

Support::SharedPtr<SQLEngine::DSIExtResultSet>
COTopHandler::PassdownTopN(Support::SharedPtr<SQLEngine::DSIExtResultSet>, uint64_t rowCount)
{
    LogEntry(m_log, HANDLER_CLASS, "PassdownTopN");
    if (0 == rowCount)
    {
        // Cassandra refuses LIMIT 0: the engine answers no rows itself.
        return Support::SharedPtr<SQLEngine::DSIExtResultSet>();
    }
    // Conditions have to be passed down before this step, since the factory makes no filter
    // handler for a table with a limit.
    m_table->AddLimit(rowCount);
    return Support::SharedPtr<SQLEngine::DSIExtResultSet>(m_table.Get());
}

Support::SharedPtr<SQLEngine::DSIExtResultSet>
COTopHandler::PassdownTopNPercent(Support::SharedPtr<SQLEngine::DSIExtResultSet>, uint64_t)
{
    LogEntry(m_log, HANDLER_CLASS, "PassdownTopNPercent");
    // CQL's LIMIT takes a number of rows, not a share of them.
    return Support::SharedPtr<SQLEngine::DSIExtResultSet>();
}

} // namespace CassandraODBC
} // namespace Orvel
