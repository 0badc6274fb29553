#include "ODBC/StatementStateAllocated.h"

#include <sqlext.h>

#include "ODBC/QueryHandler.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementStateCursor.h"

namespace Orvel {
namespace ODBC {

namespace {

const char* const CLASS_NAME = "StatementStateAllocated";

} // namespace

StatementTransition StatementStateAllocated::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER,
                                                              SQLSMALLINT, SQLSMALLINT*, SQLLEN*)
{
    LogEntry(CLASS_NAME, "SQLColAttributeW");
    RaiseSequenceError();
}

SQLRETURN StatementStateAllocated::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                                   SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    LogEntry(CLASS_NAME, "SQLDescribeColW");
    RaiseSequenceError();
}

StatementTransition StatementStateAllocated::EndTransaction(uint16_t, bool)
{
    LogEntry(CLASS_NAME, "EndTransaction");
    return {nullptr, SQL_SUCCESS};
}

StatementTransition StatementStateAllocated::SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength)
{
    LogEntry(CLASS_NAME, "SQLExecDirectW");
    try
    {
        return ExecDirectAndChooseState(text, textLength);
    }
    catch (...)
    {
        LogFailure(CLASS_NAME, "SQLExecDirectW");
        GetStatement().SetQueryHandler(nullptr);
        throw;
    }
}

StatementTransition StatementStateAllocated::SQLExecute()
{
    RaiseSequenceError();
}

StatementTransition StatementStateAllocated::SQLFetch()
{
    LogEntry(CLASS_NAME, "SQLFetch");
    RaiseSequenceError();
}

StatementTransition StatementStateAllocated::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    LogEntry(CLASS_NAME, "SQLFetchScroll");
    RaiseSequenceError();
}

StatementTransition StatementStateAllocated::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN,
                                                        SQLLEN*)
{
    LogEntry(CLASS_NAME, "SQLGetData");
    RaiseSequenceError();
}

void StatementStateAllocated::SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                              SQLINTEGER* stringLength)
{
    LogEntry(CLASS_NAME, "SQLGetStmtAttrW");
    GetAttributeWithoutCursor(attribute, value, bufferLength, stringLength);
}

StatementTransition StatementStateAllocated::SQLMoreResults()
{
    LogEntry(CLASS_NAME, "SQLMoreResults");
    return {nullptr, SQL_NO_DATA};
}

void StatementStateAllocated::SQLNumParams(SQLSMALLINT*)
{
    LogEntry(CLASS_NAME, "SQLNumParams");
    RaiseSequenceError();
}

void StatementStateAllocated::SQLNumResultCols(SQLSMALLINT*)
{
    LogEntry(CLASS_NAME, "SQLNumResultCols");
    RaiseSequenceError();
}

void StatementStateAllocated::SQLRowCount(SQLLEN*)
{
    LogEntry(CLASS_NAME, "SQLRowCount");
    RaiseSequenceError();
}

StatementTransition StatementStateAllocated::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    LogEntry(CLASS_NAME, "SQLSetPos");
    RaiseSequenceError();
}

StatementTransition
StatementStateAllocated::ExecuteCatalogFunction(int32_t catalogFunction,
                                                const std::vector<Support::Variant>& arguments)
{
    LogEntry(CLASS_NAME, "ExecuteCatalogFunction");
    StatementState::ExecuteCatalogFunction(catalogFunction, arguments);
    return {std::unique_ptr<StatementState>(new StatementState5(GetStatement())), SQL_SUCCESS};
}

void StatementState1::OnEnter()
{
    GetStatement().SetPrepared(false);
    GetStatement().SetQueryHandler(nullptr);
}

StatementTransition StatementState1::SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength)
{
    LogEntry("StatementState1", "SQLPrepareW");
    LogEntry("StatementState", "SQLPrepareW");
    return PrepareAndChooseState(text, textLength);
}

} // namespace ODBC
} // namespace Orvel
