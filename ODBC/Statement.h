#pragma once

#include <cstdint>
#include <vector>

#include <sql.h>

#include "ODBC/AsyncCallContext.h"
#include "ODBC/HandleDiagnostics.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/TypedDataWrapper/Variant.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
class IStatement;
} // namespace DSI

namespace ODBC {

class Connection;
class StatementAttributes;

// The ODBC statement handle object, as far as its connection needs it: the
// data-store statement, the diagnostics, the cursor name, whether its state
// has a cursor, and the calls that pass through the connection (execution,
// catalog functions) or that the connection makes on it (end of a
// transaction, closing the cursor, the asynchronous switch). The statement's
// states build on it; until they exist, the calls that need them refuse
// with "FuncSeqErr".
class Statement
{
public:
    // Tells the data store the default cursor name, "SQL_CUR" and the handle.
    Statement(uintptr_t handle, Connection& connection);
    virtual ~Statement();

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    uintptr_t GetHandle() const { return m_handle; }
    Connection& GetParentConnection() { return m_connection; }
    HandleDiagnostics& GetDiagnostics() { return m_diagnostics; }
    DSI::IStatement* GetDataStoreStatement() { return m_dataStoreStatement.Get(); }
    AsyncCallContext& GetAsyncCallContext() { return m_asyncCallContext; }
    StatementAttributes& GetAttributes();

    // Guards the statement's state; HasCursor is read under it.
    Support::CriticalSection& GetStateLock() { return m_stateLock; }
    // Whether the current state has a cursor open.
    virtual bool HasCursor();

    const Support::orvel_wstring& GetCursorName() const { return m_cursorName; }
    // Refuses names beginning with a reserved prefix ("SQL_CUR", "SQLCUR";
    // 34000), then tells the data store and keeps the name.
    void SetCursorName(const Support::orvel_wstring& name);

    virtual SQLRETURN SQLExecute();
    virtual SQLRETURN SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength);
    virtual SQLRETURN ExecuteCatalogFunction(int32_t catalogFunction,
                                             const std::vector<Support::Variant>& arguments);
    // Does not clear the diagnostics: the statement keeps what the end gave.
    virtual SQLRETURN EndTransaction(uint16_t completionType, bool flag);
    virtual SQLRETURN SQLCloseCursor();
    virtual SQLRETURN SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);

    SQLRETURN SQLBindCol(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                         SQLLEN bufferLength, SQLLEN* indicator);
    SQLRETURN SQLBindParameter(SQLUSMALLINT parameter, SQLSMALLINT ioType, SQLSMALLINT valueType,
                               SQLSMALLINT parameterType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                               SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator);
    SQLRETURN SQLCancel();
    SQLRETURN SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER characterValue,
                               SQLSMALLINT bufferLength, SQLSMALLINT* stringLength, SQLLEN* numericValue);
    SQLRETURN SQLDescribeColW(SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                              SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                              SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
    SQLRETURN SQLDescribeParam(SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* parameterSize,
                               SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
    SQLRETURN SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                               SQLUSMALLINT* rowStatusArray);
    SQLRETURN SQLFetch();
    SQLRETURN SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset);
    SQLRETURN SQLFreeStmt(SQLUSMALLINT option);
    SQLRETURN SQLGetCursorNameW(SQLWCHAR* name, SQLSMALLINT bufferLength, SQLSMALLINT* nameLength);
    SQLRETURN SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                         SQLLEN bufferLength, SQLLEN* indicator);
    SQLRETURN SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                              SQLINTEGER* stringLength);
    SQLRETURN SQLMoreResults();
    SQLRETURN SQLNumParams(SQLSMALLINT* count);
    SQLRETURN SQLNumResultCols(SQLSMALLINT* count);
    SQLRETURN SQLParamData(SQLPOINTER* value);
    SQLRETURN SQLPrepareW(SQLWCHAR* text, SQLINTEGER textLength);
    SQLRETURN SQLPutData(SQLPOINTER data, SQLLEN length);
    SQLRETURN SQLRowCount(SQLLEN* rowCount);
    SQLRETURN SQLSetCursorNameW(SQLWCHAR* name, SQLSMALLINT nameLength);
    SQLRETURN SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType);
    void PushCatalogArgument(const SQLWCHAR* name, SQLSMALLINT nameLength, bool isPattern,
                             std::vector<Support::Variant>& arguments);

private:
    // The refusal of a call the statement cannot yet serve.
    SQLRETURN RefuseCall();

    uintptr_t m_handle;
    Connection& m_connection;
    HandleDiagnostics m_diagnostics;
    Support::AutoPtr<DSI::IStatement> m_dataStoreStatement;
    Support::CriticalSection m_stateLock;
    Support::orvel_wstring m_cursorName;
    AsyncCallContext m_asyncCallContext;
};

} // namespace ODBC
} // namespace Orvel
