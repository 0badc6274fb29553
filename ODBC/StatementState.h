#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <sql.h>

#include "Support/DiagState.h"
#include "Support/TypedDataWrapper/Variant.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class AttributeData;
} // namespace Support

namespace ODBC {

class QueryExecutor;
class QueryHandler;
class Statement;
class StatementState;
class StatementStateCursor;

// What a state operation that may change the state answers: the state that
// follows (null: stay) and the return code.
struct StatementTransition
{
    std::unique_ptr<StatementState> m_nextState;
    SQLRETURN m_returnCode = SQL_SUCCESS;
};

// The base of the statement's state objects, one per state of the ODBC
// statement state table. The statement calls one operation per ODBC function
// on its current state; the base gives every function's default behaviour
// and the machinery the concrete states share (preparation, execution, the
// catalog path, column attributes). Operations raise; the statement posts.
//
// A state object is created by the operation that decides a transition and
// owned by the statement from SetState on. What entering a state does to the
// statement happens in OnEnter, which SetState runs: a state that is made and
// then discarded (a cancel from another thread) has no effect.
class StatementState
{
public:
    explicit StatementState(Statement& statement) : m_statement(statement) {}
    virtual ~StatementState() {}

    StatementState(const StatementState&) = delete;
    StatementState& operator=(const StatementState&) = delete;

    // Run by Statement::SetState once this state is current, under the
    // statement's cancel lock.
    virtual void OnEnter() {}

    virtual void SQLBindCol(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                            SQLLEN bufferLength, SQLLEN* indicator);
    virtual void SQLBindParameter(SQLUSMALLINT parameter, SQLSMALLINT ioType, SQLSMALLINT valueType,
                                  SQLSMALLINT parameterType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                                  SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator);
    virtual std::unique_ptr<StatementState> SQLCancel();
    virtual std::unique_ptr<StatementState> SQLCloseCursor();
    virtual StatementTransition SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field,
                                                 SQLPOINTER characterValue, SQLSMALLINT bufferLength,
                                                 SQLSMALLINT* stringLength, SQLLEN* numericValue) = 0;
    virtual SQLRETURN SQLDescribeColW(SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                                 SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
    // From the IPD while the statement is prepared (before and after it
    // ran); "FuncSeqErr" otherwise.
    virtual void SQLDescribeParam(SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* parameterSize,
                                  SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
    virtual StatementTransition EndTransaction(uint16_t completionType, bool flag) = 0;
    virtual StatementTransition SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength) = 0;
    virtual StatementTransition SQLExecute() = 0;
    virtual StatementTransition SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                                                 SQLUSMALLINT* rowStatusArray);
    virtual StatementTransition SQLFetch() = 0;
    virtual StatementTransition SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset) = 0;
    virtual std::unique_ptr<StatementState> SQLFreeStmt(SQLUSMALLINT option);
    virtual void SQLGetCursorNameW(SQLWCHAR* name, SQLSMALLINT bufferLength, SQLSMALLINT* nameLength);
    virtual StatementTransition SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType,
                                           SQLPOINTER targetValue, SQLLEN bufferLength,
                                           SQLLEN* indicator) = 0;
    virtual void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                 SQLINTEGER* stringLength);
    virtual StatementTransition SQLMoreResults() = 0;
    virtual void SQLNumParams(SQLSMALLINT* count);
    virtual void SQLNumResultCols(SQLSMALLINT* count);
    virtual StatementTransition SQLParamData(SQLPOINTER* value);
    virtual StatementTransition SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength);
    virtual StatementTransition SQLPutData(SQLPOINTER data, SQLLEN length);
    virtual void SQLRowCount(SQLLEN* rowCount);
    virtual void SQLSetCursorNameW(const SQLWCHAR* name, SQLSMALLINT nameLength);
    virtual StatementTransition SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation,
                                          SQLUSMALLINT lockType) = 0;
    virtual void SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);
    virtual bool HasCursor() const { return false; }
    // The state whose SQLGetData reads the cursor's row and never changes
    // the state (S6, S7), for the statement to call straight; null in the
    // other states, whose SQLGetData is the virtual one.
    StatementStateCursor* GetRowReader() const { return m_rowReader; }
    // The state whose SQLFetch fetches the next rowset and stays (S6), for
    // the statement to call straight; null in the other states.
    StatementStateCursor* GetRowFetcher() const { return m_rowFetcher; }
    // The states that allow a catalog call run this base body (it builds the
    // metadata result and installs it as the statement's query) and then
    // name their next state.
    virtual StatementTransition ExecuteCatalogFunction(int32_t catalogFunction,
                                                       const std::vector<Support::Variant>& arguments) = 0;

    // Application wide text (length in code units or SQL_NTS) as a string;
    // another negative length is HY090 "InvalidStringLength".
    static Support::orvel_wstring ToWideText(const SQLWCHAR* text, int32_t length);

    // A numeric attribute or property value in whatever width it is kept
    // (0 for none or a text).
    static int64_t GetNumber(const Support::AttributeData* value);
    // An ODBC SQL type code the driver converts (or a custom type's).
    static bool IsSupportedSqlType(int16_t sqlType);
    // A data-store driver property as a number.
    static int64_t GetDriverNumber(int32_t property);
    // Whether approximate numeric columns and parameters report their
    // precision as their size (a data-store driver switch).
    static bool IsApproximateSizeAsPrecision();

    // Raises HY010 "FuncSeqErr".
    [[noreturn]] static void RaiseSequenceError();
    // Raises 24000 "InvalidCursorState".
    [[noreturn]] static void RaiseInvalidCursorState();

protected:
    // Posts the error on the statement (and logs it) and answers SQL_ERROR
    // without raising: for refusals that are an application's normal road,
    // such as describing the columns of a statement without a result.
    SQLRETURN PostError(Support::DiagState state, const char16_t* key, const char* methodName);

    Statement& GetStatement() { return m_statement; }
    void LogEntry(const char* className, const char* methodName);

    // Releases the old query, prepares the text and installs the handler.
    void DoPrepare(const SQLWCHAR* text, SQLINTEGER textLength);
    // Prepares for one direct execution and executes.
    SQLRETURN DoExecDirect(const SQLWCHAR* text, SQLINTEGER textLength);
    // Executes the statement's prepared query: SQL_SUCCESS, SQL_NO_DATA or
    // SQL_NEED_DATA.
    SQLRETURN DoExecute(QueryHandler& handler);
    std::unique_ptr<QueryHandler> InternalPrepare(const SQLWCHAR* text, SQLINTEGER textLength, bool isDirect);
    // The column attribute body over the IRD.
    StatementTransition DoColAttribute(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER characterValue,
                                       SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                       SQLLEN* numericValue);
    // The body for states without columns: SQL_DESC_COUNT only.
    StatementTransition SQLColAttribute(SQLUSMALLINT field, SQLSMALLINT* stringLength, SQLLEN* numericValue);
    // Executes directly and names the state that follows: S8 when a
    // parameter needs data, S5 for a result set, else S4.
    StatementTransition ExecDirectAndChooseState(const SQLWCHAR* text, SQLINTEGER textLength);
    // Inside a catch block: releases the query, posts the failure in flight
    // and answers S1 with SQL_ERROR.
    StatementTransition PostFailureAndReset(const char* className, const char* methodName);
    // The prepare of the prepared and executed states: S2 or S3 after the
    // transaction check.
    StatementTransition PrepareAndChooseState(const SQLWCHAR* text, SQLINTEGER textLength);
    // SQLGetStmtAttrW without a positioned cursor: SQL_ATTR_ROW_NUMBER is
    // 24000, the rest goes to the base.
    void GetAttributeWithoutCursor(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                   SQLINTEGER* stringLength);
    // SQLMoreResults of the executed and cursor states: the next result's
    // state (S5 for a result set; for a row count S4, or stay in S4), or at
    // the end S3/S2 (prepared) or S1 with SQL_NO_DATA.
    StatementTransition MoveToNextResultAndChooseState(bool isCursorState);
    // Runs the execution and binds the IRD to the current result, also when
    // the execution fails; a statement the execution planned anew describes
    // its parameters again.
    SQLRETURN ExecuteAndDescribe(QueryExecutor& executor);
    // The IPD after the data store planned the statement anew (see
    // ImplParamDescriptor::DescribeParametersAgain).
    void DescribeReplannedParameters(QueryExecutor& executor);
    // The state an execution that returned the code leaves: S5 when its
    // current result is a result set, else S4. What the execution answered
    // decides, not what the preparation saw: a CQL conditional write is
    // prepared without columns and answers rows.
    StatementTransition ChooseExecutedState(SQLRETURN result);
    // The statement's query handler; "InvalidQueryMgr" without one.
    QueryHandler& GetPreparedQuery();
    // Whether the statement's current result is a result set.
    bool HasResultSet();
    // Logs a failure caught by a state, at error level.
    void LogFailure(const char* className, const char* methodName);

    void SetRowReader(StatementStateCursor* reader) { m_rowReader = reader; }
    void SetRowFetcher(StatementStateCursor* fetcher) { m_rowFetcher = fetcher; }

private:
    Statement& m_statement;
    StatementStateCursor* m_rowReader = nullptr;
    StatementStateCursor* m_rowFetcher = nullptr;
};

} // namespace ODBC
} // namespace Orvel
