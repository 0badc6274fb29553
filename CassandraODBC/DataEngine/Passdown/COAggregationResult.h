#pragma once

#include <vector>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/DataEngine/COTable.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/DSIExt/DSIExtSimpleResultSet.h"
#include "Support/ILogger.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace CassandraODBC {

class CassandraClient;

// The rows of COUNT(*), COUNT(1) and SUM(1) over a Cassandra table, counted
// by Cassandra: one row whose every column shows the count of the rows the
// table's conditions select (a SUM column shows NULL when there are none).
// The count is sent at construction, and again on the first move after the
// result was closed or reset.
class COAggregationResult : public SQLEngine::DSIExtSimpleResultSet
{
public:
    // One column per aggregate; isSum says which are SUMs. Neither the
    // client nor the log is owned. A server failure is "COExecutionFailed".
    COAggregationResult(Support::SharedPtr<COTable> table, CassandraClient* client,
                        const std::vector<bool>& isSum, Support::ILogger* log);
    ~COAggregationResult() override;

    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // The row the client holds.
    bool CopiesCellsOnly() const noexcept override { return true; }
    bool HasRowCount() override { return true; }
    int64_t GetRowCount() override { return 1; }
    DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    void GetCatalogName(Support::orvel_wstring& catalogName) override;
    void GetSchemaName(Support::orvel_wstring& schemaName) override;
    void GetTableName(Support::orvel_wstring& tableName) override;

protected:
    void DoCloseCursor() override;
    void DoReset() override;
    bool MoveToNextRow() override;

private:
    // Sends the count's statement again.
    void Execute();
    // The count of the current row (0 when the cell cannot be read).
    int64_t ReadCount() const;

    CassandraClient* m_client;
    CQLQueryContext m_context;
    Support::ILogger* m_log;
    Support::SharedPtr<COTable> m_table;
    DSI::DSIResultSetColumns m_columns;
    std::vector<bool> m_isSum;
    bool m_isExecuted;
};

} // namespace CassandraODBC
} // namespace Orvel
