/*
 * Runs one count in Cassandra and shows its single cell once per aggregate. The constructor sends
 * the text and builds the columns, MoveToNextRow fetches the row, and RetrieveData reads the cell
 * for whichever column is asked. m_context carries the session, statement, result and iterators
 * between these steps, and m_isExecuted tells whether its result is still to be read or the
 * statement must be sent again.
 */
#include "CassandraODBC/DataEngine/Passdown/COAggregationResult.h"

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"
#include "CassandraODBC/DriverLogging.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

const char* const RESULT_CLASS = "COAggregationResult";

} // namespace

COAggregationResult::COAggregationResult(Support::SharedPtr<COTable> table, CassandraClient* client,
                                         const std::vector<bool>& isSum, Support::ILogger* log)
    : m_client(client), m_log(log), m_table(table), m_columns(true), m_isSum(isSum), m_isExecuted(false)
{
    LogEntry(m_log, RESULT_CLASS, "COAggregationResult");
    m_context.m_control = m_table->GetRequestControl();
    m_context.m_session = m_client->GetSession();
    // The statement alone keeps the text, for every later execution: the
    // table's conditions may carry a literal of many megabytes.
    m_client->ExecuteText(m_table->TakeCountText(), m_context);
    // The context describes what Cassandra returns, one column, however many aggregates the query
    // has.
    m_context.m_selectedCount = 1;
    m_context.m_cqlColumnCount = 1;
    m_isExecuted = true;
    Support::orvel_wstring schema;
    Support::orvel_wstring name;
    m_table->GetSchemaName(schema);
    m_table->GetTableName(name);
    // The count's one column, once per aggregate.
    for (size_t i = 0; i < m_isSum.size(); ++i)
    {
        // A count is never NULL.
        CassandraTypeMapping::BuildResultColumns(m_context.m_result.Get(), schema, name, *m_client->GetSettings(),
                                                 m_columns, std::vector<bool>(1, true));
        // Each pass appends the same Cassandra column to m_columns, so column i belongs to
        // aggregate i and to m_isSum[i].
        SetDataNeeded(static_cast<uint16_t>(i), true);
    }
}

COAggregationResult::~COAggregationResult()
{
    // The iterators walk data owned by the result, so they go before the context's members are
    // destroyed, the element iterator ahead of the row iterator.
    m_context.m_elementIterator.Reset();
    m_context.m_rowIterator.Reset();
}

void COAggregationResult::Execute()
{
    // The old result is dropped first; the statement kept in the context since construction is
    // then sent on the client's current session.
    m_context.ReleaseResult();
    m_context.m_session = m_client->GetSession();
    m_client->ExecuteStatement(m_context);
    m_isExecuted = true;
}

bool COAggregationResult::MoveToNextRow()
{
    LogEntry(m_log, RESULT_CLASS, "MoveToNextRow");
    // False only after a close or reset: the first move after construction uses the result the
    // constructor already fetched.
    if (!m_isExecuted)
    {
        Execute();
    }
    return CollectionVirtualTables::FetchNextRow(m_context, m_client->GetSettings()->m_enablePaging);
}

int64_t COAggregationResult::ReadCount() const
{
    cass_int64_t count = 0;
    // There is no row iterator until a move has created one; the count then stays 0.
    const CassRow* row =
        m_context.m_rowIterator.IsNull() ? nullptr : cass_iterator_get_row(m_context.m_rowIterator.Get());
    if (nullptr != row)
    {
        cass_value_get_int64(cass_row_get_column(row, 0), &count);
    }
    return count;
}

bool COAggregationResult::RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize)
{
    if (column >= m_isSum.size())
    {
        throw Support::ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_DSI,
                                      Support::orvel_wstring(u"InvalidColumnNum"),
                                      {Support::orvel_wstring::FromUtf8(std::to_string(column))});
    }
    // SQL's SUM over no rows is NULL where Cassandra's count is 0.
    if (m_isSum[column] && (0 == ReadCount()))
    {
        data->SetNull(true);
        return false;
    }
    // The source is column 0 whatever column was asked. A count of 5 shows 5 in COUNT and SUM
    // columns alike; a count of 0 shows 0 in COUNT, while SUM has returned NULL above.
    return CassandraValueConverter::ReadCell(0, 0, data, offset, maxSize, m_context);
}

void COAggregationResult::GetCatalogName(Support::orvel_wstring& catalogName)
{
    m_table->GetCatalogName(catalogName);
}

void COAggregationResult::GetSchemaName(Support::orvel_wstring& schemaName)
{
    m_table->GetSchemaName(schemaName);
}

void COAggregationResult::GetTableName(Support::orvel_wstring& tableName)
{
    m_table->GetTableName(tableName);
}

void COAggregationResult::DoCloseCursor()
{
    // Only the result goes. The statement has to survive, because clearing the flag makes the next
    // MoveToNextRow execute it again.
    m_context.ReleaseResult();
    m_isExecuted = false;
}

void COAggregationResult::DoReset()
{
    DoCloseCursor();
}

} // namespace CassandraODBC
} // namespace Orvel
