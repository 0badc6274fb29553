/*
 * Collects a query's aggregates one call at a time and turns them into a single
 * COAggregationResult. A Passdown method that accepts pushes one flag to m_isSum and returns true,
 * so the flags keep the order of the calls and become the result's columns; one that declines
 * returns false and leaves the flags alone. CreateResult has to follow those calls, since it hands
 * over the flags present at that moment.
 */
#include "CassandraODBC/DataEngine/Passdown/COAggregationHandler.h"

#include "CassandraODBC/DataEngine/Passdown/COAggregationResult.h"
#include "CassandraODBC/DriverLogging.h"
#include "DSI/IColumns.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AELiteral.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

const char* const HANDLER_CLASS = "COAggregationHandler";

} // namespace

COAggregationHandler::COAggregationHandler(Support::SharedPtr<COTable> table, CassandraClient* client,
                                           Support::ILogger* log)
    : m_client(client), m_log(log), m_table(table)
{}

Support::SharedPtr<SQLEngine::DSIExtResultSet> COAggregationHandler::CreateResult()
{
    LogEntry(m_log, HANDLER_CLASS, "CreateResult");
    // With no aggregate taken there is nothing to count, and the caller gets a null pointer.
    if (m_isSum.empty())
    {
        return Support::SharedPtr<SQLEngine::DSIExtResultSet>();
    }
    return Support::SharedPtr<SQLEngine::DSIExtResultSet>(new COAggregationResult(m_table, m_client, m_isSum, m_log));
}

bool COAggregationHandler::PassdownCountStar(SQLEngine::SEAggrFunctionKind functionId)
{
    if (SQLEngine::SE_FUNCT_COUNT_STAR != functionId)
    {
        return false;
    }
    m_isSum.push_back(false);
    return true;
}

bool COAggregationHandler::PassdownAggregateFunctionOnLiteral(SQLEngine::SEAggrFunctionKind functionId,
                                                              SQLEngine::AELiteral* literal, bool isDistinct)
{
    const bool isCount = SQLEngine::SE_FUNCT_COUNT == functionId;
    // Over 7 rows COUNT(1) and SUM(1) are both 7, the row count, but SUM(2) would be 14. The
    // literal is compared as text, so 1.0 is declined too.
    if ((!isCount && (SQLEngine::SE_FUNCT_SUM != functionId)) || isDistinct ||
        (Support::orvel_wstring(u"1") != literal->GetLiteralValue()))
    {
        return false;
    }
    m_isSum.push_back(!isCount);
    return true;
}

bool COAggregationHandler::PassdownGroupingColumn(uint16_t column)
{
    if (column >= m_table->GetSelectColumns()->GetColumnCount())
    {
        throw SQLEngine::SEInvalidArgumentException("PassdownGroupingColumn", __FILE__, __LINE__);
    }
    // A valid column is declined as well: one count over the table cannot be split into groups.
    return false;
}

} // namespace CassandraODBC
} // namespace Orvel
