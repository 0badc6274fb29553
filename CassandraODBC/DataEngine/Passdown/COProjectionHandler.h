#pragma once

#include <vector>

#include "CassandraODBC/DataEngine/COTable.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/DSIExt/DSIExtAbstractProjectionHandler.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace CassandraODBC {

// Narrows a Cassandra table to the columns a projection uses: the table then
// selects only those (with its key columns when writable) and reports them,
// named by their aliases where the query gives them.
class COProjectionHandler : public SQLEngine::DSIExtAbstractProjectionHandler
{
public:
    explicit COProjectionHandler(Support::SharedPtr<COTable> table) : m_table(table) {}

    // The table with the projected columns and their map; null when no
    // column was projected.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> CreateResult() override;
    void PassdownColumn(SQLEngine::AEColumn* column, const Support::orvel_wstring* alias) override;

private:
    Support::AutoPtr<DSI::DSIResultSetColumns> m_projectedColumns;
    bool m_hasColumns = false;
    // Projected column number -> the table's column number.
    std::vector<uint16_t> m_columnMap;
    Support::SharedPtr<COTable> m_table;
};

} // namespace CassandraODBC
} // namespace Orvel
