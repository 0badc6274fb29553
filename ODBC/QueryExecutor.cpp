/*
 * Runs a prepared statement's parameter sets through the data store and turns the outcome into an
 * ODBC return code. An execution resets the application's processed count and status array, runs
 * the sets, and then writes the count from the status list, after a failure as well. The current
 * result decides between success and "no data", while failures travel as exceptions. The state of
 * the data-at-execution dialogue is cleared on construction and whenever a dialogue is reset.
 */
#include "ODBC/QueryExecutor.h"

#include <sqlext.h>

#include "DSI/BadDefaultParamException.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSILogUtilities.h"
#include "DSI/IDriver.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/ParamSetStatusList.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState.h"
#include "Support/EncodingConverter.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

int32_t ReadPieceBufferSize()
{
    const int64_t size = StatementState::GetDriverNumber(DSI::DSI_DRIVER_PUT_DATA_BUFFER_SIZE);
    // A size the buffer cannot have falls back to the default.
    return ((0 < size) && (size <= INT32_MAX)) ? static_cast<int32_t>(size) : 65532;
}

} // namespace

QueryExecutor::QueryExecutor(DSI::IQueryExecutor* executor, Statement& statement)
    : m_executor(executor), m_statement(statement), m_isNeedDataActive(false), m_isNullPieceSent(false),
      m_arePiecesAllowed(false), m_currentParamSet(0), m_currentParameter(0), m_pieceBufferSize(0),
      m_byteAllowance(0), m_isConverterOutputPushed(false), m_codeUnitBytes(1), m_isDataPut(false)
{
    // Checked before anything else, since ClearDataAtExecution below calls through this pointer.
    if (nullptr == m_executor)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidExecResults"));
    }
    m_pieceBufferSize = ReadPieceBufferSize();
    ClearDataAtExecution();
}

QueryExecutor::~QueryExecutor() {}

void QueryExecutor::ClearDataAtExecution()
{
    m_isNeedDataActive = false;
    m_pushedPairs.clear();
    m_pieceConverter = AutoPtr<EncodingConverter>();
    m_executor->ClearCancel();
}

bool QueryExecutor::ResetDataAtExecution()
{
    // The order matters: clearing also drops the data store's cancel request, so it has to come
    // before the cancel is raised.
    ClearDataAtExecution();
    return m_executor->CancelExecute();
}

SQLRETURN QueryExecutor::Execute()
{
    AppDescriptor& apd = m_statement.GetAPD();
    ImplParamDescriptor& ipd = m_statement.GetIPD();
    const uint16_t parameterCount = m_executor->GetNumParams();
    // One set is assumed unless the APD header gives another array size.
    uint64_t arraySize = 1;
    apd.GetHeaderFieldInternal(SQL_DESC_ARRAY_SIZE, &arraySize, nullptr);
    SQLULEN* processed = nullptr;
    SQLUSMALLINT* statuses = nullptr;
    ipd.GetHeaderFieldInternal(SQL_DESC_ROWS_PROCESSED_PTR, &processed, nullptr);
    ipd.GetHeaderFieldInternal(SQL_DESC_ARRAY_STATUS_PTR, &statuses, nullptr);
    if (nullptr != processed)
    {
        *processed = 0;
    }
    // Every status starts as unused, so a set that is not reached after a failure still shows a
    // defined value.
    if (nullptr != statuses)
    {
        for (uint64_t set = 0; set < arraySize; ++set)
        {
            statuses[set] = SQL_PARAM_UNUSED;
        }
    }
    ParamSetStatusList statusList(arraySize, statuses);
    uint64_t setsRun = 0;
    if (arraySize > 1)
    {
        m_statement.GetDiagnostics().NameParameterSets();
    }
    try
    {
        // The inner try translates the data store's exception to "07S01" inside the outer one, so
        // the translated error is also logged and the processed count is still written before it
        // leaves.
        try
        {
            setsRun = ExecuteParameterSets(apd, ipd, parameterCount, statusList);
        }
        catch (const DSI::BadDefaultParamException& exception)
        {
            throw ErrorException(DIAG_07S01, exception.GetComponentId(), exception.GetMessageKey(),
                                 exception.GetRowNumber(), exception.GetColumnNumber());
        }
    }
    catch (...)
    {
        ILogger* log = m_statement.GetLog();
        if ((nullptr != log) && (log->GetLogLevel() > 1))
        {
            DSI::DSILogUtilities::LogCurrentFailure(log, "Orvel::ODBC", "QueryExecutor", "Execute");
        }
        if (nullptr != processed)
        {
            *processed = statusList.GetProcessedCount();
        }
        throw;
    }
    // With an array of 5, three marked sets give 3. With none marked the count is 5 if sets ran,
    // and 0 if all were ignored.
    if (nullptr != processed)
    {
        // Sets after one that failed stay unprocessed; an executor that
        // reports no statuses processed every set it ran.
        const uint64_t marked = statusList.GetProcessedCount();
        *processed = (0 != marked) ? marked : ((0 == setsRun) ? 0 : arraySize);
    }
    // No result object at all is reported as "no data", before any failed set is considered.
    DSI::IResults* results = m_executor->GetResults();
    DSI::IResult* result = (nullptr != results) ? results->GetCurrentResult() : nullptr;
    if (nullptr == result)
    {
        return SQL_NO_DATA;
    }
    // A set reported failed: its record, not "no data", is what the
    // application must see. An array whose every set is ignored had
    // nothing to do, which is no "no data" either.
    if (statusList.HasFailedSet() || (0 == setsRun) ||
        (DSI::RESULT_TYPE_ROW_COUNT != result->GetResultType()) || (0 != result->GetRowCount()))
    {
        return SQL_SUCCESS;
    }
    // An update that touched no row is "no data" to an ODBC 3.x application.
    const AttributeData* version =
        m_statement.GetParentConnection().GetEnvironment().GetAttributes().GetOdbcVersion();
    // An unset version counts as ODBC 3.x here and so gives SQL_NO_DATA; only an explicit
    // SQL_OV_ODBC2 gets SQL_SUCCESS.
    return ((nullptr != version) && (SQL_OV_ODBC2 == StatementState::GetNumber(version))) ? SQL_SUCCESS
                                                                                          : SQL_NO_DATA;
}

} // namespace ODBC
} // namespace Orvel
