/*
 * Binds a callable to an asynchronous statement task: the constructor gives the base the
 * statement's diagnostics and data store statement, and Call hands back the callable's return code
 * unchanged.
 */
#include "ODBC/StatementCallTask.h"

#include "ODBC/EventHandlerHelper.h"
#include "ODBC/Statement.h"

namespace Orvel {
namespace ODBC {

StatementCallTask::StatementCallTask(Statement& statement, uint64_t functionId, const char* className,
                                     std::function<SQLRETURN()> call)
    : AsyncApiTask(statement.GetDiagnostics(), functionId, className, EventHandlerHelper::EVENT_STATEMENT,
                   statement.GetDataStoreStatement()),
      m_call(std::move(call))
{}

SQLRETURN StatementCallTask::Call()
{
    return m_call();
}

} // namespace ODBC
} // namespace Orvel
