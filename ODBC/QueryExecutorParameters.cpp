#include "ODBC/QueryExecutor.h"

#include "DSI/IQueryExecutor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/ParamSetStatusList.h"
#include "ODBC/Statement.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

// Without parameter sets: no parameter ever needs data at execution, and a
// statement with parameters cannot run.

bool QueryExecutor::MoveToNextNeedDataParameter()
{
    return false;
}

SQLPOINTER QueryExecutor::GetNeedDataToken()
{
    throw ODBCInternalException(orvel_wstring(u"NoDataAtExecParameter"));
}

void QueryExecutor::PutData(SQLPOINTER, int64_t)
{
    throw ErrorException(DIAG_HY010, COMPONENT_ID_ODBC, orvel_wstring(u"FuncSeqErr"));
}

void QueryExecutor::ExecuteParameterSets(AppDescriptor&, ImplParamDescriptor&, uint16_t parameterCount,
                                         ParamSetStatusList& statuses)
{
    if (0 < parameterCount)
    {
        throw ODBCInternalException(orvel_wstring(u"DescRecNotFound"));
    }
    m_executor->FinalizePushedParamData();
    m_executor->Execute(&m_statement.GetDiagnostics(), nullptr, nullptr, &statuses);
}

} // namespace ODBC
} // namespace Orvel
