#pragma once

#include "CassandraODBC/DataEngine/COTable.h"
#include "SQLEngine/DSIExt/DSIExtAbstractTopHandler.h"
#include "Support/ILogger.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace CassandraODBC {

// TOP n over a Cassandra table becomes " LIMIT n" on its SELECT.
class COTopHandler : public SQLEngine::DSIExtAbstractTopHandler
{
public:
    // The listener is the statement's; neither it nor the log is owned.
    COTopHandler(Support::SharedPtr<COTable> table, Support::IWarningListener* warningListener,
                 Support::ILogger* log)
        : DSIExtAbstractTopHandler(warningListener), m_log(log), m_table(table)
    {}

    Support::SharedPtr<SQLEngine::DSIExtResultSet> Passdown(SQLEngine::AETop* top) override;
    Support::SharedPtr<SQLEngine::DSIExtResultSet> PassdownTopN(Support::SharedPtr<SQLEngine::DSIExtResultSet> table,
                                                                uint64_t rowCount) override;
    // Not taken: null.
    Support::SharedPtr<SQLEngine::DSIExtResultSet>
    PassdownTopNPercent(Support::SharedPtr<SQLEngine::DSIExtResultSet> table, uint64_t percent) override;

private:
    Support::ILogger* m_log;
    Support::SharedPtr<COTable> m_table;
};

} // namespace CassandraODBC
} // namespace Orvel
