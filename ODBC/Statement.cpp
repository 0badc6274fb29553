#include "ODBC/Statement.h"

#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/Connection.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// The first is also the prefix of the default names.
const char16_t* const RESERVED_CURSOR_NAME_PREFIXES[] = {u"SQL_CUR", u"SQLCUR"};

bool StartsWith(const orvel_wstring& text, const orvel_wstring& prefix)
{
    return !text.IsNull() && (text.GetLength() >= prefix.GetLength()) &&
           (0 == text.CompareN(prefix, prefix.GetLength(), true));
}

} // namespace

Statement::Statement(uintptr_t handle, Connection& connection)
    : m_handle(handle), m_connection(connection),
      m_diagnostics(connection.GetDataStoreConnection()->GetMessageSource().Get(), orvel_wstring(u""),
                    orvel_wstring(u""))
{
    m_dataStoreStatement = connection.GetDataStoreConnection()->CreateStatement();
    if (m_dataStoreStatement.IsNull())
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidStmt"));
    }
    m_dataStoreStatement->RegisterWarningListener(&m_diagnostics);
    m_diagnostics.SetLocale(connection.GetDiagnostics().GetLocale());
    m_diagnostics.SetOdbcVersion(connection.GetDiagnostics().GetOdbcVersion());
    m_cursorName =
        orvel_wstring(RESERVED_CURSOR_NAME_PREFIXES[0]) + NumberConverter::ConvertUInt64ToWString(handle);
    m_dataStoreStatement->SetCursorName(m_cursorName);
}

Statement::~Statement() {}

bool Statement::HasCursor()
{
    return false;
}

void Statement::SetCursorName(const orvel_wstring& name)
{
    for (const char16_t* prefix : RESERVED_CURSOR_NAME_PREFIXES)
    {
        if (StartsWith(name, orvel_wstring(prefix)))
        {
            throw ErrorException(DIAG_34000, COMPONENT_ID_ODBC,
                                 orvel_wstring(u"CursorNameBeginWithReservedPrefix"));
        }
    }
    m_dataStoreStatement->SetCursorName(name);
    m_cursorName = name;
}

SQLRETURN Statement::RefuseCall()
{
    m_diagnostics.Clear();
    m_diagnostics.PostError(DIAG_HY010, COMPONENT_ID_ODBC, orvel_wstring(u"FuncSeqErr"), UNKNOWN_ROW_NUMBER,
                            UNKNOWN_COLUMN_NUMBER);
    return SQL_ERROR;
}

SQLRETURN Statement::SQLExecute()
{
    return RefuseCall();
}

SQLRETURN Statement::SQLExecDirectW(const SQLWCHAR*, SQLINTEGER)
{
    return RefuseCall();
}

SQLRETURN Statement::ExecuteCatalogFunction(int32_t, const std::vector<Variant>&)
{
    return RefuseCall();
}

SQLRETURN Statement::EndTransaction(uint16_t, bool)
{
    return SQL_SUCCESS;
}

SQLRETURN Statement::SQLCloseCursor()
{
    return SQL_SUCCESS;
}

SQLRETURN Statement::SQLSetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

} // namespace ODBC
} // namespace Orvel
