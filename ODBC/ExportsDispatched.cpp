// Exported functions that may run asynchronously: each holds its handle's
// call lock for the whole call and then collects the task in progress,
// starts the call as a task (a statement with SQL_ATTR_ASYNC_ENABLE on) or
// makes it at once. A task captures its arguments by value: the ANSI forms
// keep the application's pointers and convert when the task runs, the wide
// forms copy their input text and, for text outputs, write into buffers of
// their own until the poll that collects them.

#include <memory>

#include <sqlext.h>

#include "ODBC/AnsiRoutine.h"
#include "ODBC/AnsiText.h"
#include "ODBC/CallDispatch.h"
#include "ODBC/CatalogArguments.h"
#include "ODBC/Connection.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementCallTask.h"
#include "ODBC/WideOutputTask.h"

using namespace Orvel;
using namespace Orvel::ODBC;
using Orvel::Support::orvel_wstring;

namespace {

// A statement call whose outputs go straight to the application. call takes
// the statement and captures its arguments by value.
template <typename Call>
SQLRETURN DispatchStatement(SQLHSTMT handle, const char* name, uint64_t functionId, const char* taskName, Call call)
{
    // The two lambdas are the two ways to make the call: the first runs it at once on the caller's
    // thread, the second wraps it in a task. They capture by reference because DispatchTask uses
    // them before this frame ends. The null argument stands where SQLColAttributeW and
    // SQLDescribeColW pass their argument record, since here no output waits in a buffer of the
    // task.
    return DispatchTask(
        handle, name, functionId, nullptr, [&](Statement& statement) { return call(statement); },
        [&](Statement& statement) -> std::unique_ptr<AsyncApiTask> {
            // The inner lambda takes its own copy of call, because the task may run after the
            // export has returned SQL_STILL_EXECUTING and this frame is gone. The statement is
            // held by reference and so must outlive the task, which is why SQLDisconnect ends the
            // tasks before the statements are destroyed.
            return std::make_unique<StatementCallTask>(statement, functionId, taskName,
                                                       [&statement, call]() { return call(statement); });
        });
}

// DispatchStatement for a statement method that never raises, called with
// the arguments: the usual synchronous call is the export's last step. Out
// of line: every call but the usual one (see DispatchNonRaisingStatement).
template <auto Method, typename... Arguments>
[[gnu::noinline]] SQLRETURN DispatchNonRaisingStatementFully(SQLHSTMT handle, const char* name, uint64_t functionId,
                                                             const char* taskName, Arguments... arguments)
{
    // Captures the argument pack by value, so the same callable serves the immediate call and,
    // copied once more, the task. Method is a template argument and needs no capture. Pointers are
    // copied as pointers: the buffers behind them stay the application's.
    const auto call = [=](Statement& statement) { return (statement.*Method)(arguments...); };
    // Takes no argument record, unlike DispatchTask, so a method whose task must buffer its text
    // outputs does not fit this path.
    return DispatchNonRaisingTask(
        handle, name, functionId, [&](Statement& statement) { return call(statement); },
        [&](Statement& statement) -> std::unique_ptr<AsyncApiTask> {
            // Copies call for the same reason as in DispatchStatement: the task can outlive this
            // frame and its arguments.
            return std::make_unique<StatementCallTask>(statement, functionId, taskName,
                                                       [&statement, call]() { return call(statement); });
        });
}

// The usual call goes straight to the statement's method, the export's only
// step, with nothing held in the export's frame: the arguments stay where
// the application passed them.
template <auto Method, typename... Arguments>
__attribute__((always_inline)) inline SQLRETURN DispatchNonRaisingStatement(SQLHSTMT handle, const char* name,
                                                                           uint64_t functionId, const char* taskName,
                                                                           Arguments... arguments)
{
    // A null result means the short way is not open for this handle, for whatever reason. It is
    // not an error in itself, and the full dispatch below sorts out the case and gives the return
    // code.
    if (Statement* statement = FindSynchronousStatement(handle))
    {
        // No try block surrounds this call, so an exception thrown by Method would leave through
        // the C interface. Use this template only for statement methods that handle their own
        // failures and turn them into a return code.
        return (statement->*Method)(arguments...);
    }
    // Only Method has to be named, since the argument types are deduced again. The handle is
    // passed on as received, so the full path does its own lookup and relies on nothing found
    // above.
    return DispatchNonRaisingStatementFully<Method>(handle, name, functionId, taskName, arguments...);
}

// A statement call that never starts a task.
template <typename Call> SQLRETURN DispatchStatementSynchronously(SQLHSTMT handle, const char* name, uint64_t functionId, Call call)
{
    // The last null is the place of the task factory: without one there is nothing to start,
    // whatever the statement's asynchronous setting. That is why callers here may capture by
    // reference, which would leave dangling references in a task.
    return DispatchTask(handle, name, functionId, nullptr, call, nullptr);
}

// A catalog function: capture() converts the names into the argument record,
// on the caller's thread in both paths.
template <typename Capture>
SQLRETURN DispatchCatalog(SQLHSTMT handle, const char* name, uint64_t functionId, const char* taskName,
                          Capture capture)
{
    // The conversion is put off until one of the two lambdas runs, so a call that merely collects
    // a finished task converts no names. In the immediate path the record is a temporary that
    // lives to the end of the full expression, and so through the whole of CatalogCall.
    return DispatchTask(
        handle, name, functionId, nullptr, [&](Statement& statement) { return capture().CatalogCall(statement); },
        [&](Statement& statement) -> std::unique_ptr<AsyncApiTask> {
            // Must run here and not inside the task's lambda. capture refers to the export's
            // parameters and through them to the application's name buffers, and neither can be
            // counted on once the export has returned.
            const CatalogArguments arguments = capture();
            // The record is copied into the lambda, so the task owns its converted names. The copy
            // is constant inside the lambda, so CatalogCall has to stay callable on a const
            // record.
            return std::make_unique<StatementCallTask>(statement, functionId, taskName, [&statement, arguments]() {
                return arguments.CatalogCall(statement);
            });
        });
}

// The wide text input of a task: copied, so the application may reuse its
// buffer at once. Null stays null; a length the call will refuse reaches it
// unchanged, with an empty text behind it.
struct WideInput
{
    // The storage is created even for a null text, so m_storage is never a null pointer. The
    // length starts as the caller's value and is replaced only after a successful copy.
    WideInput(SQLWCHAR* text, SQLINTEGER length) : m_storage(std::make_shared<std::vector<uint8_t>>()), m_length(length)
    {
        // Null is kept apart from an empty text, so that the statement's method sees the same
        // difference in a task as in a direct call. The length stays as passed.
        if (nullptr == text)
        {
            m_isNull = true;
            return;
        }
        // The result is a count of units, not bytes, though the buffer is a vector of bytes. A
        // negative result means that the length could not be used.
        const int64_t units = AnsiText::CopyWideStringToBuffer(text, length, *m_storage);
        // Zero belongs to the good cases, being an empty text. If a text passed with SQL_NTS is
        // copied and 8 comes back, m_length becomes 8, and the later call works from that count
        // and not from the SQL_NTS marker.
        if (0 <= units)
        {
            m_length = static_cast<SQLINTEGER>(units);
        }
        else
        {
            // Gives Get() a real address to return, as data() of an empty vector may be null and
            // would then look like a null text. Eight zero bytes read as a terminator whether a
            // unit takes two bytes or four. m_length is left alone, so the method itself refuses
            // the length and records its own error.
            m_storage->assign(8, 0);
        }
    }

    // The pointer is good only while some copy of this object lives, so a task calls this inside
    // its lambda, which holds such a copy. The result is not const because the methods that
    // receive it take a plain SQLWCHAR pointer.
    SQLWCHAR* Get() const { return m_isNull ? nullptr : reinterpret_cast<SQLWCHAR*>(m_storage->data()); }

    // Shared so that copying the object into a lambda, and the lambda into a task, copies a
    // pointer and not the SQL text. All copies see the same bytes, and nothing writes to them
    // after the constructor.
    std::shared_ptr<std::vector<uint8_t>> m_storage;
    // Units of the copied text after a good copy, otherwise the length exactly as the application
    // gave it.
    SQLINTEGER m_length;
    // Tells a null text from an empty one, which the storage alone cannot do.
    bool m_isNull = false;
};

// Together with Wide, brings names of either encoding to one string type, so that the two forms of
// a catalog function share the same factory in CatalogArguments. The result is a value of its own
// and can go into a record that a task keeps.
orvel_wstring Ansi(SQLCHAR* text, SQLSMALLINT length)
{
    return CatalogArguments::CaptureAnsi(text, length);
}

// The wide counterpart of Ansi. The length is passed on untouched, so special values such as
// SQL_NTS are left to CaptureWide.
orvel_wstring Wide(SQLWCHAR* text, SQLSMALLINT length)
{
    return CatalogArguments::CaptureWide(text, length);
}

} // namespace

// ---- connection functions: always synchronous under unixODBC ----

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC handle, SQLCHAR* input, SQLSMALLINT inputLength,
                                                     SQLCHAR* output, SQLSMALLINT bufferLength,
                                                     SQLSMALLINT* outputLength)
{
    // The connection overload of DispatchTask takes no function id and no task factory. With no
    // task that could outlive the export, the lambdas of this group capture by reference and hand
    // the application's buffers on without copying them.
    return DispatchTask(handle, "SQLBrowseConnect", [&](Connection& connection) {
        return AnsiRoutine::SQLBrowseConnect(connection, input, inputLength, output, bufferLength, outputLength);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLBrowseConnectW(SQLHDBC handle, SQLWCHAR* input, SQLSMALLINT inputLength,
                                                      SQLWCHAR* output, SQLSMALLINT bufferLength,
                                                      SQLSMALLINT* outputLength)
{
    // The wide text needs no conversion before the call, so the connection's method is called
    // without AnsiRoutine in between. The same split holds for the other pairs of connection
    // functions.
    return DispatchTask(handle, "SQLBrowseConnectW", [&](Connection& connection) {
        return connection.SQLBrowseConnectW(input, inputLength, output, bufferLength, outputLength);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLConnect(SQLHDBC handle, SQLCHAR* serverName, SQLSMALLINT serverNameLength,
                                               SQLCHAR* userName, SQLSMALLINT userNameLength,
                                               SQLCHAR* authentication, SQLSMALLINT authenticationLength)
{
    // Each of the three texts travels with its own length, and the pairs must stay together in
    // this order: server, user, authentication.
    return DispatchTask(handle, "SQLConnect", [&](Connection& connection) {
        return AnsiRoutine::SQLConnect(connection, serverName, serverNameLength, userName, userNameLength,
                                       authentication, authenticationLength);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLConnectW(SQLHDBC handle, SQLWCHAR* serverName, SQLSMALLINT serverNameLength,
                                                SQLWCHAR* userName, SQLSMALLINT userNameLength,
                                                SQLWCHAR* authentication, SQLSMALLINT authenticationLength)
{
    return DispatchTask(handle, "SQLConnectW", [&](Connection& connection) {
        return connection.SQLConnectW(serverName, serverNameLength, userName, userNameLength, authentication,
                                      authenticationLength);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC handle)
{
    return DispatchTask(handle, "SQLDisconnect", [&](Connection& connection) {
        // The disconnect destroys the statements under locks their tasks
        // need: the tasks end first.
        AsyncCallContext::FinishTasksOfGroup(&connection);
        // Comes after the tasks have ended and inside the same dispatch, so the connection stays
        // held from the one step to the other. The return code is that of the disconnect alone.
        return connection.SQLDisconnect();
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC handle, SQLHWND window, SQLCHAR* input,
                                                     SQLSMALLINT inputLength, SQLCHAR* output,
                                                     SQLSMALLINT bufferLength, SQLSMALLINT* outputLength,
                                                     SQLUSMALLINT completion)
{
    // The window handle and the completion mode pass through untouched. Only the texts differ
    // between this form and the wide one.
    return DispatchTask(handle, "SQLDriverConnect", [&](Connection& connection) {
        return AnsiRoutine::SQLDriverConnect(connection, window, input, inputLength, output, bufferLength,
                                             outputLength, completion);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC handle, SQLHWND window, SQLWCHAR* input,
                                                      SQLSMALLINT inputLength, SQLWCHAR* output,
                                                      SQLSMALLINT bufferLength, SQLSMALLINT* outputLength,
                                                      SQLUSMALLINT completion)
{
    return DispatchTask(handle, "SQLDriverConnectW", [&](Connection& connection) {
        return connection.SQLDriverConnectW(window, input, inputLength, output, bufferLength, outputLength,
                                            completion);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value,
                                                      SQLINTEGER stringLength)
{
    // Depending on the attribute, value is either a number carried in the pointer or the address
    // of a buffer. It must therefore not be read here; the routine that knows the attribute
    // decides.
    return DispatchTask(handle, "SQLSetConnectAttr", [&](Connection& connection) {
        return AnsiRoutine::SQLSetConnectAttr(connection, attribute, value, stringLength);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value,
                                                       SQLINTEGER stringLength)
{
    // Hands value to the connection as it came, so text attributes are taken as wide text, while
    // the ANSI export goes through AnsiRoutine first.
    return DispatchTask(handle, "SQLSetConnectAttr", [&](Connection& connection) {
        return connection.SQLSetConnectAttr(attribute, value, stringLength);
    });
}

// ---- statement functions ----

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLColAttribute(SQLHSTMT handle, SQLUSMALLINT column, SQLUSMALLINT field,
                                                    SQLPOINTER characterValue, SQLSMALLINT bufferLength,
                                                    SQLSMALLINT* stringLength, SQLLEN* numericValue)
{
    // The lambda keeps the output pointers by value and the task writes through them. The
    // application's buffers and variables must therefore stay valid until a call for this function
    // stops answering SQL_STILL_EXECUTING.
    return DispatchStatement(handle, "SQLColAttribute", SQL_API_SQLCOLATTRIBUTE, "SQLColAttributeTask",
                             [=](Statement& statement) {
                                 return AnsiRoutine::SQLColAttribute(statement, column, field, characterValue,
                                                                     bufferLength, stringLength, numericValue);
                             });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT handle, SQLUSMALLINT column, SQLUSMALLINT field,
                                                     SQLPOINTER characterValue, SQLSMALLINT bufferLength,
                                                     SQLSMALLINT* stringLength, SQLLEN* numericValue)
{
    // Filled by position, so the order here has to follow the members of ColAttributeArguments. It
    // is built anew on every call, a polling call included, and so always describes the pointers
    // of the current call.
    const ColAttributeArguments arguments{column, field, characterValue, bufferLength, stringLength, numericValue};
    // Passing the record is what sets this export apart from those built on DispatchStatement: the
    // call that collects the task brings its own output pointers along.
    return DispatchTask(
        handle, "SQLColAttributeW", SQL_API_SQLCOLATTRIBUTE, &arguments,
        [&](Statement& statement) {
            // The immediate path needs no buffer between: the statement writes straight into the
            // application's memory before the export returns.
            return statement.SQLColAttributeW(column, field, characterValue, bufferLength, stringLength,
                                              numericValue);
        },
        [&](Statement& statement) -> std::unique_ptr<AsyncApiTask> {
            // A task type of its own in place of StatementCallTask, because a plain wrapped call
            // would write the text into the application's buffer from the task.
            return std::make_unique<SQLColAttributeTask>(statement, arguments);
        });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT handle, SQLUSMALLINT column, SQLCHAR* name,
                                                   SQLSMALLINT bufferLength, SQLSMALLINT* nameLength,
                                                   SQLSMALLINT* dataType, SQLULEN* columnSize,
                                                   SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    return DispatchStatement(handle, "SQLDescribeCol", SQL_API_SQLDESCRIBECOL, "SQLDescribeColTask",
                             [=](Statement& statement) {
                                 return AnsiRoutine::SQLDescribeCol(statement, column, name, bufferLength,
                                                                    nameLength, dataType, columnSize,
                                                                    decimalDigits, nullable);
                             });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT handle, SQLUSMALLINT column, SQLWCHAR* name,
                                                    SQLSMALLINT bufferLength, SQLSMALLINT* nameLength,
                                                    SQLSMALLINT* dataType, SQLULEN* columnSize,
                                                    SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    // Also filled by position. Neighbouring members share a type, as dataType, decimalDigits and
    // nullable are all SQLSMALLINT pointers, so the compiler would not notice two of them swapped.
    const DescribeColArguments arguments{column,     name,          bufferLength, nameLength,
                                         dataType,   columnSize,    decimalDigits, nullable};
    // Follows the pattern of SQLColAttributeW: the record goes to DispatchTask for a call that
    // collects and to the task when one is started.
    return DispatchTask(
        handle, "SQLDescribeColW", SQL_API_SQLDESCRIBECOL, &arguments,
        [&](Statement& statement) {
            return statement.SQLDescribeColW(column, name, bufferLength, nameLength, dataType, columnSize,
                                             decimalDigits, nullable);
        },
        [&](Statement& statement) -> std::unique_ptr<AsyncApiTask> {
            return std::make_unique<SQLDescribeColTask>(statement, arguments);
        });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT handle, SQLUSMALLINT parameter, SQLSMALLINT* dataType,
                                                     SQLULEN* parameterSize, SQLSMALLINT* decimalDigits,
                                                     SQLSMALLINT* nullable)
{
    // Has no text among its outputs, so it needs neither a conversion nor a wide twin nor a
    // buffering task. The results go through the captured pointers when the call is made.
    return DispatchStatement(handle, "SQLDescribeParam", SQL_API_SQLDESCRIBEPARAM, "SQLDescribeParamTask",
                             [=](Statement& statement) {
                                 return statement.SQLDescribeParam(parameter, dataType, parameterSize,
                                                                   decimalDigits, nullable);
                             });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER textLength)
{
    // Captures the address of the text and not the text. In asynchronous mode the application must
    // leave the SQL text in place until the call has completed, whereas the wide form takes a copy
    // first.
    return DispatchStatement(
        handle, "SQLExecDirect", SQL_API_SQLEXECDIRECT, "SQLExecDirectTask",
        [=](Statement& statement) { return AnsiRoutine::SQLExecDirect(statement, text, textLength); });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT handle, SQLWCHAR* text, SQLINTEGER textLength)
{
    // Written out instead of using DispatchStatement because the two paths treat the input
    // differently: the immediate call reads the application's text in place, and only a task pays
    // for a copy.
    return DispatchTask(
        handle, "SQLExecDirectW", SQL_API_SQLEXECDIRECT, nullptr,
        [&](Statement& statement) {
            // Execution is asked of the parent connection with the statement as an argument, in
            // the task as well as here. SQLPrepareW, in contrast, is a method of the statement.
            return statement.GetParentConnection().SQLExecDirectW(statement, text, textLength);
        },
        [&](Statement& statement) -> std::unique_ptr<AsyncApiTask> {
            // The copy is made while the factory runs, on the caller's thread and before the
            // export returns. Moved into the lambda below, it would read a buffer that the
            // application may already have changed.
            const WideInput input(text, textLength);
            // input is captured by value, which keeps the shared buffer alive as long as the task
            // holds the lambda. The statement is captured by reference as in the other tasks.
            return std::make_unique<StatementCallTask>(
                statement, SQL_API_SQLEXECDIRECT, "SQLExecDirectTask", [&statement, input]() {
                    // The length must come from input and not from textLength: after a good copy
                    // it is the counted length that fits the copied text.
                    return statement.GetParentConnection().SQLExecDirectW(statement, input.Get(), input.m_length);
                });
        });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT handle)
{
    // Takes no arguments, so the lambda captures nothing and can be copied freely into a task.
    // Like SQLExecDirectW, it runs through the parent connection.
    return DispatchStatement(handle, "SQLExecute", SQL_API_SQLEXECUTE, "SQLExecuteTask", [](Statement& statement) {
        return statement.GetParentConnection().SQLExecute(statement);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT handle)
{
    // Uses the short dispatch, which suits a function called once for every row set. The method is
    // given as a template argument, so the direct call goes through no stored callable.
    return DispatchNonRaisingStatement<&Statement::SQLFetch>(handle, "SQLFetch", SQL_API_SQLFETCH, "SQLFetchTask");
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT handle, SQLSMALLINT orientation, SQLLEN offset)
{
    // Takes the general dispatch and not the short one of SQLFetch, so exceptions from the
    // statement's method are allowed for. Both arguments are plain values, and the task needs
    // nothing else from the application at this point.
    return DispatchStatement(handle, "SQLFetchScroll", SQL_API_SQLFETCHSCROLL, "SQLFetchScrollTask",
                             [=](Statement& statement) { return statement.SQLFetchScroll(orientation, offset); });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT handle, SQLUSMALLINT column, SQLSMALLINT targetType,
                                               SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator)
{
    // The arguments after the task name are forwarded in the order of the method's parameters. If
    // a task is started, targetValue and indicator are kept as addresses, so both must remain
    // valid until the call completes.
    return DispatchNonRaisingStatement<&Statement::SQLGetData>(handle, "SQLGetData", SQL_API_SQLGETDATA,
                                                               "SQLGetDataTask", column, targetType, targetValue,
                                                               bufferLength, indicator);
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT handle)
{
    // Moves the statement on to its next result, which can need as much waiting as an execution,
    // so it may run as a task like SQLExecute.
    return DispatchStatement(handle, "SQLMoreResults", SQL_API_SQLMORERESULTS, "SQLMoreResultsTask",
                             [](Statement& statement) { return statement.SQLMoreResults(); });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT handle, SQLSMALLINT* count)
{
    // count may be captured by reference because this dispatch has no task factory, so the lambda
    // is finished with before the export returns.
    return DispatchStatementSynchronously(handle, "SQLNumParams", SQL_API_SQLNUMPARAMS,
                                          [&](Statement& statement) { return statement.SQLNumParams(count); });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT handle, SQLSMALLINT* count)
{
    // Runs on the caller's thread even when asynchronous execution is on for the statement, so the
    // count is written by the time the export returns.
    return DispatchStatementSynchronously(handle, "SQLNumResultCols", SQL_API_SQLNUMRESULTCOLS,
                                          [&](Statement& statement) { return statement.SQLNumResultCols(count); });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLParamData(SQLHSTMT handle, SQLPOINTER* value)
{
    // value is the address of a pointer belonging to the application. That address is copied into
    // the lambda, and the pointer it names is filled in when the call is made, possibly from a
    // task.
    return DispatchStatement(handle, "SQLParamData", SQL_API_SQLPARAMDATA, "SQLParamDataTask",
                             [=](Statement& statement) { return statement.SQLParamData(value); });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER textLength)
{
    // As with SQLExecDirect, the text is converted when the call is made, so its buffer has to
    // last as long as an asynchronous call does.
    return DispatchStatement(handle, "SQLPrepare", SQL_API_SQLPREPARE, "SQLPrepareTask", [=](Statement& statement) {
        return AnsiRoutine::SQLPrepare(statement, text, textLength);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLPrepareW(SQLHSTMT handle, SQLWCHAR* text, SQLINTEGER textLength)
{
    // Has the same two paths as SQLExecDirectW: the text in place for the immediate call, a
    // WideInput for the task.
    return DispatchTask(
        handle, "SQLPrepareW", SQL_API_SQLPREPARE, nullptr,
        [&](Statement& statement) { return statement.SQLPrepareW(text, textLength); },
        [&](Statement& statement) -> std::unique_ptr<AsyncApiTask> {
            // Made before the task exists, so the application's buffer is no longer needed once
            // the export has returned.
            const WideInput input(text, textLength);
            // The lambda holds its own WideInput, and through it a share of the buffer, so the
            // pointer from Get() stays good throughout the prepare.
            return std::make_unique<StatementCallTask>(
                statement, SQL_API_SQLPREPARE, "SQLPrepareTask",
                [&statement, input]() { return statement.SQLPrepareW(input.Get(), input.m_length); });
        });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLPutData(SQLHSTMT handle, SQLPOINTER data, SQLLEN length)
{
    // No copy of the data is taken, unlike the SQL text of the wide functions. The application
    // must keep the piece unchanged until the call completes. length may also be a marker such as
    // SQL_NULL_DATA and is therefore passed on without a check.
    return DispatchStatement(handle, "SQLPutData", SQL_API_SQLPUTDATA, "SQLPutDataTask",
                             [=](Statement& statement) { return statement.SQLPutData(data, length); });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetPos(SQLHSTMT handle, SQLSETPOSIROW row, SQLUSMALLINT operation,
                                              SQLUSMALLINT lockType)
{
    // The three arguments are values and are copied. The row data itself is not among them, as it
    // lies in buffers the application bound to the statement earlier.
    return DispatchStatement(handle, "SQLSetPos", SQL_API_SQLSETPOS, "SQLSetPosTask", [=](Statement& statement) {
        return statement.SQLSetPos(row, operation, lockType);
    });
}

// ---- catalog functions ----

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                                        SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                                        SQLSMALLINT tableLength, SQLCHAR* column,
                                                        SQLSMALLINT columnLength)
{
    // The lambda may capture by reference because DispatchCatalog calls it before returning, in
    // both paths, and never stores it. What a task keeps is the finished record.
    return DispatchCatalog(handle, "SQLColumnPrivileges", SQL_API_SQLCOLUMNPRIVILEGES, "SQLColumnPrivilegesTask",
                           [&] {
                               // The four names have the same type, so their order is the only
                               // thing that tells them apart: catalog, schema, table, column. A
                               // swap would compile and query the wrong names.
                               return CatalogArguments::ColumnPrivileges(
                                   Ansi(catalog, catalogLength), Ansi(schema, schemaLength),
                                   Ansi(table, tableLength), Ansi(column, columnLength));
                           });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT handle, SQLWCHAR* catalog,
                                                         SQLSMALLINT catalogLength, SQLWCHAR* schema,
                                                         SQLSMALLINT schemaLength, SQLWCHAR* table,
                                                         SQLSMALLINT tableLength, SQLWCHAR* column,
                                                         SQLSMALLINT columnLength)
{
    return DispatchCatalog(handle, "SQLColumnPrivilegesW", SQL_API_SQLCOLUMNPRIVILEGES, "SQLColumnPrivilegesTask",
                           [&] {
                               // Builds the same kind of record as the ANSI form. From here on
                               // nothing depends on which of the two exports was called.
                               return CatalogArguments::ColumnPrivileges(
                                   Wide(catalog, catalogLength), Wide(schema, schemaLength),
                                   Wide(table, tableLength), Wide(column, columnLength));
                           });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                               SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                               SQLSMALLINT tableLength, SQLCHAR* column, SQLSMALLINT columnLength)
{
    // Each pointer must be paired with its own length. The conversions do not depend on each
    // other, so it does not matter in which order the compiler evaluates them.
    return DispatchCatalog(handle, "SQLColumns", SQL_API_SQLCOLUMNS, "SQLColumnsTask", [&] {
        return CatalogArguments::Columns(Ansi(catalog, catalogLength), Ansi(schema, schemaLength),
                                         Ansi(table, tableLength), Ansi(column, columnLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLColumnsW(SQLHSTMT handle, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                                SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                                SQLSMALLINT tableLength, SQLWCHAR* column, SQLSMALLINT columnLength)
{
    return DispatchCatalog(handle, "SQLColumns", SQL_API_SQLCOLUMNS, "SQLColumnsTask", [&] {
        // Calls the same factory as SQLColumns, so a change to how columns are listed belongs in
        // CatalogArguments or behind it and not in the two exports.
        return CatalogArguments::Columns(Wide(catalog, catalogLength), Wide(schema, schemaLength),
                                         Wide(table, tableLength), Wide(column, columnLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT handle, SQLCHAR* primaryCatalog,
                                                   SQLSMALLINT primaryCatalogLength, SQLCHAR* primarySchema,
                                                   SQLSMALLINT primarySchemaLength, SQLCHAR* primaryTable,
                                                   SQLSMALLINT primaryTableLength, SQLCHAR* foreignCatalog,
                                                   SQLSMALLINT foreignCatalogLength, SQLCHAR* foreignSchema,
                                                   SQLSMALLINT foreignSchemaLength, SQLCHAR* foreignTable,
                                                   SQLSMALLINT foreignTableLength)
{
    // Six names go into one record: catalog, schema and table of the primary key first, then the
    // same three of the foreign key. Swapping the halves would reverse the direction of the search
    // without a type error.
    return DispatchCatalog(handle, "SQLForeignKeys", SQL_API_SQLFOREIGNKEYS, "SQLForeignKeysTask", [&] {
        return CatalogArguments::ForeignKeys(
            Ansi(primaryCatalog, primaryCatalogLength), Ansi(primarySchema, primarySchemaLength),
            Ansi(primaryTable, primaryTableLength), Ansi(foreignCatalog, foreignCatalogLength),
            Ansi(foreignSchema, foreignSchemaLength), Ansi(foreignTable, foreignTableLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT handle, SQLWCHAR* primaryCatalog,
                                                    SQLSMALLINT primaryCatalogLength, SQLWCHAR* primarySchema,
                                                    SQLSMALLINT primarySchemaLength, SQLWCHAR* primaryTable,
                                                    SQLSMALLINT primaryTableLength, SQLWCHAR* foreignCatalog,
                                                    SQLSMALLINT foreignCatalogLength, SQLWCHAR* foreignSchema,
                                                    SQLSMALLINT foreignSchemaLength, SQLWCHAR* foreignTable,
                                                    SQLSMALLINT foreignTableLength)
{
    return DispatchCatalog(handle, "SQLForeignKeysW", SQL_API_SQLFOREIGNKEYS, "SQLForeignKeysTask", [&] {
        // Keeps the order of the ANSI form, primary key side before foreign key side, as both fill
        // the same record.
        return CatalogArguments::ForeignKeys(
            Wide(primaryCatalog, primaryCatalogLength), Wide(primarySchema, primarySchemaLength),
            Wide(primaryTable, primaryTableLength), Wide(foreignCatalog, foreignCatalogLength),
            Wide(foreignSchema, foreignSchemaLength), Wide(foreignTable, foreignTableLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT handle, SQLSMALLINT dataType)
{
    // There are no names to convert here. The call still goes through a record so that it shares
    // the dispatch, and the way its arguments are kept for a task, with the other catalog
    // functions.
    return DispatchCatalog(handle, "SQLGetTypeInfo", SQL_API_SQLGETTYPEINFO, "SQLGetTypeInfoTask",
                           [&] { return CatalogArguments::GetTypeInfo(dataType); });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT handle, SQLSMALLINT dataType)
{
    // Does the same work as the ANSI export, since the one argument is a number. Only the name
    // handed to the dispatch differs.
    return DispatchCatalog(handle, "SQLGetTypeInfoW", SQL_API_SQLGETTYPEINFO, "SQLGetTypeInfoTask",
                           [&] { return CatalogArguments::GetTypeInfo(dataType); });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                                   SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                                   SQLSMALLINT tableLength)
{
    // Takes three names and no column name, as the key columns are what the result lists.
    return DispatchCatalog(handle, "SQLPrimaryKeys", SQL_API_SQLPRIMARYKEYS, "SQLPrimaryKeysTask", [&] {
        return CatalogArguments::PrimaryKeys(Ansi(catalog, catalogLength), Ansi(schema, schemaLength),
                                             Ansi(table, tableLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT handle, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                                    SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                                    SQLSMALLINT tableLength)
{
    // The three conversions run on the caller's thread, even if the query itself then runs as a
    // task.
    return DispatchCatalog(handle, "SQLPrimaryKeysW", SQL_API_SQLPRIMARYKEYS, "SQLPrimaryKeysTask", [&] {
        return CatalogArguments::PrimaryKeys(Wide(catalog, catalogLength), Wide(schema, schemaLength),
                                             Wide(table, tableLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                                        SQLCHAR* schema, SQLSMALLINT schemaLength,
                                                        SQLCHAR* procedure, SQLSMALLINT procedureLength,
                                                        SQLCHAR* column, SQLSMALLINT columnLength)
{
    // Has the shape of SQLColumnPrivileges, with a procedure name in the third place where the
    // other takes a table.
    return DispatchCatalog(handle, "SQLProcedureColumns", SQL_API_SQLPROCEDURECOLUMNS, "SQLProcedureColumnsTask",
                           [&] {
                               return CatalogArguments::ProcedureColumns(
                                   Ansi(catalog, catalogLength), Ansi(schema, schemaLength),
                                   Ansi(procedure, procedureLength), Ansi(column, columnLength));
                           });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT handle, SQLWCHAR* catalog,
                                                         SQLSMALLINT catalogLength, SQLWCHAR* schema,
                                                         SQLSMALLINT schemaLength, SQLWCHAR* procedure,
                                                         SQLSMALLINT procedureLength, SQLWCHAR* column,
                                                         SQLSMALLINT columnLength)
{
    return DispatchCatalog(handle, "SQLProcedureColumnsW", SQL_API_SQLPROCEDURECOLUMNS, "SQLProcedureColumnsTask",
                           [&] {
                               // The third and fourth names are the procedure and its column. They
                               // must not change places, as both are plain strings to the factory.
                               return CatalogArguments::ProcedureColumns(
                                   Wide(catalog, catalogLength), Wide(schema, schemaLength),
                                   Wide(procedure, procedureLength), Wide(column, columnLength));
                           });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLProcedures(SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                                  SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* procedure,
                                                  SQLSMALLINT procedureLength)
{
    // The converted strings are temporaries that exist for the building of the record. The record
    // is what reaches CatalogCall.
    return DispatchCatalog(handle, "SQLProcedures", SQL_API_SQLPROCEDURES, "SQLProceduresTask", [&] {
        return CatalogArguments::Procedures(Ansi(catalog, catalogLength), Ansi(schema, schemaLength),
                                            Ansi(procedure, procedureLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLProceduresW(SQLHSTMT handle, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                                   SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* procedure,
                                                   SQLSMALLINT procedureLength)
{
    // Shares its function id and task name with SQLProcedures, so a task started by either form
    // carries the same identity.
    return DispatchCatalog(handle, "SQLProceduresW", SQL_API_SQLPROCEDURES, "SQLProceduresTask", [&] {
        return CatalogArguments::Procedures(Wide(catalog, catalogLength), Wide(schema, schemaLength),
                                            Wide(procedure, procedureLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT handle, SQLUSMALLINT identifierType, SQLCHAR* catalog,
                                                      SQLSMALLINT catalogLength, SQLCHAR* schema,
                                                      SQLSMALLINT schemaLength, SQLCHAR* table,
                                                      SQLSMALLINT tableLength, SQLUSMALLINT scope,
                                                      SQLUSMALLINT nullable)
{
    // identifierType, scope and nullable are numbers and enter the record beside the converted
    // names. A task therefore finds them there and does not look back at the export's parameters.
    return DispatchCatalog(handle, "SQLSpecialColumns", SQL_API_SQLSPECIALCOLUMNS, "SQLSpecialColumnsTask", [&] {
        return CatalogArguments::SpecialColumns(identifierType, Ansi(catalog, catalogLength),
                                                Ansi(schema, schemaLength), Ansi(table, tableLength), scope,
                                                nullable);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT handle, SQLUSMALLINT identifierType,
                                                       SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                                       SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                                       SQLSMALLINT tableLength, SQLUSMALLINT scope,
                                                       SQLUSMALLINT nullable)
{
    return DispatchCatalog(handle, "SQLSpecialColumns", SQL_API_SQLSPECIALCOLUMNS, "SQLSpecialColumnsTask", [&] {
        // The numbers sit around the names, identifierType before them, scope and nullable after.
        // scope and nullable have the same type, so their order needs care.
        return CatalogArguments::SpecialColumns(identifierType, Wide(catalog, catalogLength),
                                                Wide(schema, schemaLength), Wide(table, tableLength), scope,
                                                nullable);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLStatistics(SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                                  SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                                  SQLSMALLINT tableLength, SQLUSMALLINT unique,
                                                  SQLUSMALLINT reserved)
{
    // unique and reserved are passed on unchecked, which leaves it to the code behind the record
    // to accept or refuse a value.
    return DispatchCatalog(handle, "SQLStatistics", SQL_API_SQLSTATISTICS, "SQLStatisticsTask", [&] {
        return CatalogArguments::Statistics(Ansi(catalog, catalogLength), Ansi(schema, schemaLength),
                                            Ansi(table, tableLength), unique, reserved);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT handle, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                                   SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                                   SQLSMALLINT tableLength, SQLUSMALLINT unique,
                                                   SQLUSMALLINT reserved)
{
    return DispatchCatalog(handle, "SQLStatisticsW", SQL_API_SQLSTATISTICS, "SQLStatisticsTask", [&] {
        // unique comes before reserved. Both are SQLUSMALLINT, so the compiler would accept them
        // the other way round.
        return CatalogArguments::Statistics(Wide(catalog, catalogLength), Wide(schema, schemaLength),
                                            Wide(table, tableLength), unique, reserved);
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                                       SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                                       SQLSMALLINT tableLength)
{
    // Takes no column name, which is what separates this record from the one of
    // SQLColumnPrivileges.
    return DispatchCatalog(handle, "SQLTablePrivileges", SQL_API_SQLTABLEPRIVILEGES, "SQLTablePrivilegesTask", [&] {
        return CatalogArguments::TablePrivileges(Ansi(catalog, catalogLength), Ansi(schema, schemaLength),
                                                 Ansi(table, tableLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT handle, SQLWCHAR* catalog,
                                                        SQLSMALLINT catalogLength, SQLWCHAR* schema,
                                                        SQLSMALLINT schemaLength, SQLWCHAR* table,
                                                        SQLSMALLINT tableLength)
{
    return DispatchCatalog(handle, "SQLTablePrivilegesW", SQL_API_SQLTABLEPRIVILEGES, "SQLTablePrivilegesTask",
                           [&] {
                               // Uses the factory of the ANSI form with names that CaptureWide has
                               // taken from the application's buffers, so nothing in the record
                               // points back to them.
                               return CatalogArguments::TablePrivileges(Wide(catalog, catalogLength),
                                                                        Wide(schema, schemaLength),
                                                                        Wide(table, tableLength));
                           });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                              SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                              SQLSMALLINT tableLength, SQLCHAR* tableType,
                                              SQLSMALLINT tableTypeLength)
{
    return DispatchCatalog(handle, "SQLTables", SQL_API_SQLTABLES, "SQLTablesTask", [&] {
        // The table-type list is converted like a name and passed on whole. The cut at a NUL is
        // made in the wide form only.
        return CatalogArguments::Tables(Ansi(catalog, catalogLength), Ansi(schema, schemaLength),
                                        Ansi(table, tableLength), Ansi(tableType, tableTypeLength));
    });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLTablesW(SQLHSTMT handle, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                               SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                               SQLSMALLINT tableLength, SQLWCHAR* tableType,
                                               SQLSMALLINT tableTypeLength)
{
    return DispatchCatalog(handle, "SQLTablesW", SQL_API_SQLTABLES, "SQLTablesTask", [&] {
        // A table-type list passed with a length that counts its terminator
        // ends at the first NUL.
        orvel_wstring types = Wide(tableType, tableTypeLength);
        // The explicit length of 1 is needed: built from the literal as a terminated text, the
        // search string would be empty and not hold a NUL.
        const int32_t end = types.IndexOf(orvel_wstring(u"\0", 1));
        // A negative result means there is no NUL, and the list stays whole. Zero counts as found
        // and leaves an empty list.
        if (0 <= end)
        {
            // For the list TABLE,VIEW passed with length 11, terminator included, the NUL is found
            // at index 10, and the first 10 characters are kept. Left in, it would make the last
            // type VIEW plus a NUL, which equals no type name.
            types = types.Substr(0, end);
        }
        // types is not used again after this, so its text can be moved into the record. The other
        // three names come from separate parameters, so the move cannot affect them in whatever
        // order the arguments are evaluated.
        return CatalogArguments::Tables(Wide(catalog, catalogLength), Wide(schema, schemaLength),
                                        Wide(table, tableLength), std::move(types));
    });
}
