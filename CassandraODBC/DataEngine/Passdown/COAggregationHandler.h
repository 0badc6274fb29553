#pragma once

#include <vector>

#include "CassandraODBC/DataEngine/COTable.h"
#include "SQLEngine/DSIExt/DSIExtSimpleAggregationHandler.h"
#include "Support/ILogger.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace CassandraODBC {

class CassandraClient;

// Takes COUNT(*), COUNT(1) and SUM(1) over a whole Cassandra table, any
// number of them and nothing else, no grouping: they become one Cassandra
// count with the table's conditions. DISTINCT forms are left to the engine
// (they are not the row count).
class COAggregationHandler : public SQLEngine::DSIExtSimpleAggregationHandler
{
public:
    // Neither the client nor the log is owned.
    COAggregationHandler(Support::SharedPtr<COTable> table, CassandraClient* client, Support::ILogger* log);

    // A COAggregationResult when every aggregate was taken.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> CreateResult() override;
    bool PassdownCountStar(SQLEngine::SEAggrFunctionKind functionId) override;
    bool PassdownAggregateFunctionOnColumn(SQLEngine::SEAggrFunctionKind, uint16_t, bool) override
    {
        return false;
    }
    bool PassdownAggregateFunctionOnLiteral(SQLEngine::SEAggrFunctionKind functionId, SQLEngine::AELiteral* literal,
                                            bool isDistinct) override;
    // "InvalidArgument" for a column number beyond the table's columns.
    bool PassdownGroupingColumn(uint16_t column) override;

private:
    CassandraClient* m_client;
    Support::ILogger* m_log;
    Support::SharedPtr<COTable> m_table;
    // Per aggregate taken: whether it is a SUM, which is NULL over no rows.
    std::vector<bool> m_isSum;
};

} // namespace CassandraODBC
} // namespace Orvel
