// Bodies of the statement and descriptor calls the entry points make, until
// the real statement and descriptor objects land: each refuses with
// "FuncSeqErr" (HY010).

#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Statement.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Clearing first means that after several refused calls the handle holds just the latest error.
// The record names neither a row nor a column, as no argument was looked at.
SQLRETURN Refuse(HandleDiagnostics& diagnostics)
{
    diagnostics.Clear();
    diagnostics.PostError(DIAG_HY010, COMPONENT_ID_ODBC, orvel_wstring(u"FuncSeqErr"), UNKNOWN_ROW_NUMBER,
                          UNKNOWN_COLUMN_NUMBER);
    return SQL_ERROR;
}

} // namespace

// The result is a reference, which leaves no return code to refuse with, so the error is thrown.
// Nothing is posted on the handle here: the caller has to catch the exception and make a record of
// it.
StatementAttributes& Statement::GetAttributes()
{
    throw ErrorException(DIAG_HY010, COMPONENT_ID_ODBC, orvel_wstring(u"FuncSeqErr"));
}

// Nothing is bound: the pointers are neither kept nor read.
SQLRETURN Statement::SQLBindCol(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLBindParameter(SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                                      SQLPOINTER, SQLLEN, SQLLEN*)
{
    return Refuse(m_diagnostics);
}
// A refused cancel also clears the records that an earlier call left on the statement.
SQLRETURN Statement::SQLCancel()
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*, SQLLEN*)
{
    return Refuse(m_diagnostics);
}
// The output pointers are never written, so the caller's name buffer, length and type variables
// keep what they held before.
SQLRETURN Statement::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                                     SQLSMALLINT*, SQLSMALLINT*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLDescribeParam(SQLUSMALLINT, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    return Refuse(m_diagnostics);
}
// The answer is SQL_ERROR and not SQL_NO_DATA, so a fetch loop must not take it for the end of the
// rows.
SQLRETURN Statement::SQLFetch()
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    return Refuse(m_diagnostics);
}
// The option is not examined: closing a cursor, unbinding columns and resetting parameters all end
// in the same refusal.
SQLRETURN Statement::SQLFreeStmt(SQLUSMALLINT)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLGetCursorNameW(SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLGetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLMoreResults()
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLNumParams(SQLSMALLINT*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLNumResultCols(SQLSMALLINT*)
{
    return Refuse(m_diagnostics);
}
// SQL_NEED_DATA is not answered, so no data-at-execution dialogue can start through this call, and
// the token pointer is left as it was.
SQLRETURN Statement::SQLParamData(SQLPOINTER*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLPrepareW(SQLWCHAR*, SQLINTEGER)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLPutData(SQLPOINTER, SQLLEN)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLRowCount(SQLLEN*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLSetCursorNameW(SQLWCHAR*, SQLSMALLINT)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Statement::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    return Refuse(m_diagnostics);
}
// Unlike the calls around it, this one does its work: it turns one catalog name into text and
// appends it. Each call adds one element, for a null name too, so positions in the list follow the
// order of the calls. The bool has no effect.
void Statement::PushCatalogArgument(const SQLWCHAR* name, SQLSMALLINT nameLength, bool,
                                    std::vector<Support::Variant>& arguments)
{
    orvel_wstring text;
    if (nullptr != name)
    {
        // SQL_NTS is translated to the string class's own mark; any other length is passed on as
        // given. "ORDERS" with length 3 is built from a length of 3, and with SQL_NTS it is read
        // up to its terminator.
        text = orvel_wstring(name, (SQL_NTS == nameLength) ? orvel_wstring::NUL_TERMINATED : nameLength);
    }
    arguments.emplace_back(text);
}

Descriptor::Descriptor(uintptr_t handle, Connection& connection)
    : m_handle(handle), m_connection(connection), m_diagnostics(nullptr, orvel_wstring(u""), orvel_wstring(u""))
{}
Descriptor::~Descriptor() {}
// The error is posted on the descriptor the call is made on; the one passed in is left untouched.
SQLRETURN Descriptor::SQLCopyDesc(Descriptor&)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Descriptor::SQLGetDescFieldW(SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Descriptor::SQLGetDescRecW(SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLSMALLINT*,
                                     SQLLEN*, SQLSMALLINT*, SQLSMALLINT*, SQLSMALLINT*)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Descriptor::SQLSetDescFieldW(SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER)
{
    return Refuse(m_diagnostics);
}
SQLRETURN Descriptor::SQLSetDescRec(SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLLEN, SQLSMALLINT, SQLSMALLINT,
                                    SQLPOINTER, SQLLEN*, SQLLEN*)
{
    return Refuse(m_diagnostics);
}

} // namespace ODBC
} // namespace Orvel
