#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <sql.h>

#include "ODBC/AsyncCallContext.h"
#include "ODBC/DescriptorDeleteListener.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/IStatementAttributeOwner.h"
#include "ODBC/StatementCalls.h"
#include "Support/AutoPtr.h"
#include "Support/CallDeadline.h"
#include "Support/CriticalSection.h"
#include "Support/TypedDataWrapper/Variant.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {
class IDataEngine;
class IStatement;
} // namespace DSI

namespace ODBC {

class AppDescriptor;
class Connection;
class Descriptor;
class ImplParamDescriptor;
class ImplRowDescriptor;
class ImplicitAppDescriptor;
class QueryHandler;
class StatementAttributes;
class StatementState;

// The ODBC statement handle object. Every ODBC statement function arrives at
// one method here, which takes the statement's locks, clears the
// diagnostics, lets the current state do the work, installs the state that
// follows and turns the outcome into an SQLRETURN; nothing raised leaves a
// method. Execution and the catalog functions arrive through the parent
// connection, which holds its lock around them.
//
// It owns the data-store statement, the attributes, the four implicit
// descriptors, the current state, the query handler of the current query
// and the data engine. The cancel lock guards the state pointer, the query
// handler, the data engine and the two cancel flags, so that SQLCancel from
// another thread (which takes only that lock) never sees them half-replaced.
class alignas(64) Statement : public IStatementAttributeOwner, public DescriptorDeleteListener
{
public:
    // Builds the statement in its first state with its implicit descriptors
    // registered in the connection's Driver. Raises on failure (running out
    // of memory as std::bad_alloc), with everything built so far released.
    Statement(uintptr_t handle, Connection& connection);
    ~Statement() override;

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    uintptr_t GetHandle() const { return m_handle; }
    Connection& GetParentConnection() { return m_connection; }
    HandleDiagnostics& GetDiagnostics() override { return m_diagnostics; }
    DSI::IStatement* GetDataStoreStatement() override { return m_dataStoreStatement.Get(); }
    AsyncCallContext& GetAsyncCallContext() { return m_asyncCallContext; }
    StatementAttributes& GetAttributes() { return *m_attributes; }
    Support::ILogger* GetLog() override { return m_log; }
    Connection& GetConnection() override { return m_connection; }

    // The ODBC functions, in their wide forms, without the handle.
    SQLRETURN SQLBindCol(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                         SQLLEN bufferLength, SQLLEN* indicator);
    SQLRETURN SQLBindParameter(SQLUSMALLINT parameter, SQLSMALLINT ioType, SQLSMALLINT valueType,
                               SQLSMALLINT parameterType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                               SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator);
    // Called without the call lock, possibly while another thread runs a
    // cancelable method: takes the cancel lock only.
    SQLRETURN SQLCancel();
    // Cancels the cancelable call running on another thread, if any, as
    // SQLCancel does, but never waits: a call that holds the cancel lock (a
    // non-cancelable one, or one entering or leaving) is left alone.
    void CancelRunningCall();
    virtual SQLRETURN SQLCloseCursor();
    SQLRETURN SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER characterValue,
                               SQLSMALLINT bufferLength, SQLSMALLINT* stringLength, SQLLEN* numericValue);
    SQLRETURN SQLDescribeColW(SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                              SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                              SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
    SQLRETURN SQLDescribeParam(SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* parameterSize,
                               SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
    SQLRETURN SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                               SQLUSMALLINT* rowStatusArray);
    // SQLFetch and SQLGetData are noexcept: their exports make them as their
    // last step, outside the export's boundary.
    SQLRETURN SQLFetch() noexcept;
    SQLRETURN SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset);
    SQLRETURN SQLFreeStmt(SQLUSMALLINT option);
    SQLRETURN SQLGetCursorNameW(SQLWCHAR* name, SQLSMALLINT bufferLength, SQLSMALLINT* nameLength);
    SQLRETURN SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                         SQLLEN bufferLength, SQLLEN* indicator) noexcept;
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
    virtual SQLRETURN SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);

    // Reached through the parent connection, which holds its lock.
    virtual SQLRETURN SQLExecute();
    virtual SQLRETURN SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength);
    virtual SQLRETURN ExecuteCatalogFunction(int32_t catalogFunction,
                                             const std::vector<Support::Variant>& arguments);
    // The connection's transaction manager tells how a transaction ended.
    // Does not clear the diagnostics: the statement keeps what the end gave.
    virtual SQLRETURN EndTransaction(uint16_t completionType, bool flag);

    // Appends a catalog argument (text already wide; length in code units or
    // SQL_NTS; null text: a null argument). A pattern argument at the
    // catalog's place that the application left null takes the connection's
    // current catalog, escaped for a pattern.
    void PushCatalogArgument(const SQLWCHAR* name, SQLSMALLINT nameLength, bool isPattern,
                             std::vector<Support::Variant>& arguments);

    // ---- what the states, the connection and the descriptors use ----

    // Guards the state; HasCursor is read under it (it is the cancel lock).
    Support::CriticalSection& GetStateLock() { return m_cancelLock; }
    Support::CriticalSection& GetCancelLock() { return m_cancelLock; }
    Support::CriticalSection& GetStatementLock() { return m_statementLock; }
    // A counted call that may not go on: SQL_INVALID_HANDLE once the
    // statement is being freed or was retired, else HY010 (its connection is
    // being disconnected in another thread).
    SQLRETURN RefuseCountedCall();
    // The calls of application threads on the statement, and its free.
    StatementCalls& GetCalls() { return m_calls; }
    // HY010 for a free while another thread's call runs on the statement.
    SQLRETURN RefuseFreeWhileRunning();
    // Whether no call holds the statement's lock by the deadline (a fetch or
    // SQLGetData on its own path holds it, uncounted, for as long as it
    // runs). Taking the lock once turns that path off: the statement's later
    // calls take the counted frame.
    bool IsLockFreeBy(std::chrono::steady_clock::time_point deadline);
    // Called by the disconnect once the handle left the table: marks the
    // statement retired under its lock, then releases what it holds of the
    // data store. The object stays until the next disconnect or its
    // connection's free, for a fetch or SQLGetData that found it uncounted:
    // every frame refuses it.
    void Retire();
    // Whether the current state has a cursor open.
    virtual bool HasCursor();
    StatementState& GetState() { return *m_state; }
    // Installs the next state (null: nothing) under the cancel lock, runs its
    // entry, and tells the connection when the statement gained or lost a
    // cursor.
    void SetState(std::unique_ptr<StatementState> next);

    const Support::orvel_wstring& GetCursorName() const { return m_cursorName; }
    // Refuses names beginning with a reserved prefix ("SQL_CUR", "SQLCUR";
    // 34000), then tells the data store and keeps the name.
    void SetCursorName(const Support::orvel_wstring& name);

    QueryHandler* GetQueryHandler() { return m_queryHandler.get(); }
    // Set by the installed handler for each cursor it makes (cleared when
    // the cursor goes): whether the cursor's result only copies cells out,
    // so that SQLGetData sets no cancel scope.
    void SetCopiesCellsOnly(bool isCopying) noexcept { m_copiesCellsOnly = isCopying; }
    // Under the cancel lock: null releases the handler and the data engine;
    // another handler replaces the current one.
    void SetQueryHandler(std::unique_ptr<QueryHandler> handler);
    // Binds the IRD to the columns of the installed handler's current result
    // (none without a result).
    void BindResultColumns();
    // The data engine, created on first use.
    DSI::IDataEngine& GetDataEngine();
    bool IsPrepared() const { return m_isPrepared; }
    void SetPrepared(bool isPrepared) { m_isPrepared = isPrepared; }

    // Raises HY008 "OperationCanceled" when a cancel arrived during the
    // running cancelable call.
    void CheckCancel();
    bool IsInCancelableCall();
    bool IsCancelRequested();

    // A numeric statement attribute, read under the attributes' lock.
    uint64_t GetAttributeNumber(int32_t attribute);
    // The connection's current catalog (null when none or empty), escaped
    // for a search pattern when asked.
    Support::orvel_wstring GetCurrentCatalog(bool isEscaped);
    // The argument checks of the catalog functions: null names (HY009) and
    // name lengths (HY090), then catalog, schema and bookmark support
    // (HYC00). "InvalidCatalogFuncID" for an unknown function.
    void ValidateCatalogArguments(int32_t catalogFunction, const std::vector<Support::Variant>& arguments,
                                  bool isMetadataId);
    void CheckCatalogSupport(int32_t catalogFunction, const std::vector<Support::Variant>& arguments);
    // A text information value of the connection (null when none).
    Support::orvel_wstring GetInfoText(uint16_t infoType);

    ImplRowDescriptor& GetIRD() { return *m_ird; }
    ImplParamDescriptor& GetIPD() { return *m_ipd; }
    ImplicitAppDescriptor& GetImplicitARD() { return *m_implicitArd; }
    ImplicitAppDescriptor& GetImplicitAPD() { return *m_implicitApd; }
    AppDescriptor& GetARD() { return *m_ard; }
    AppDescriptor& GetAPD() { return *m_apd; }
    // Replace the current ARD or APD, keeping the explicit descriptors'
    // delete listeners right.
    void SetAppRowDescriptor(AppDescriptor& descriptor);
    void SetAppParamDescriptor(AppDescriptor& descriptor);
    // An explicit descriptor in use here is being freed: the implicit one of
    // its kind becomes current again.
    virtual void DropAppDescriptor(Descriptor& descriptor);
    // DescriptorDeleteListener: DropAppDescriptor.
    void OnDescriptorDeleted(Descriptor& descriptor) override;

    // IStatementAttributeOwner
    void SetDescriptorHeaderField(StatementDescriptor descriptor, int16_t field, uint64_t value,
                                  int32_t length) override;
    void GetDescriptorHeaderField(StatementDescriptor descriptor, int16_t field, void* out,
                                  int32_t bufferLength, int32_t* outLength) override;
    uintptr_t GetDescriptorHandle(StatementDescriptor descriptor) override;
    void SetApplicationDescriptor(StatementDescriptor descriptor, uintptr_t handle) override;
    void SetAsyncEnabled(bool isEnabled) override;

    // Names for log lines.
    static const char* GetAttributeName(int32_t attribute);
    static const char* GetFieldName(int32_t field);

private:
    // CURSOR: cancelable, and a cancel that finds it running ends it with
    // HY008 and closes the cursor (a fetch, SQLGetData): unixODBC took the
    // cursor as closed when the cancel arrived.
    enum class CallKind
    {
        CANCELABLE,
        CURSOR,
        NON_CANCELABLE
    };
    static constexpr bool IsCancelable(CallKind kind) { return CallKind::NON_CANCELABLE != kind; }
    // The section a method runs in, entered under the statement's lock
    // (raises when clearing a cancel fails) and left before it.
    template <CallKind KIND> void EnterCallFrame();
    template <CallKind KIND> void LeaveCallFrame();
    // The cancelable frame's leave (IS_EXPEDITED: as LightAsFound).
    template <bool IS_EXPEDITED> void LeaveCancelable();
    class CancelAtWork;
    // takesConnectionLock: the call shares the connection's use (preparing,
    // closing, freeing, more results).
    template <CallKind KIND, typename Body>
    SQLRETURN Run(const char* methodName, bool takesConnectionLock, const char* stepEvent, Body body);
    // Run for SQLFetch and SQLGetData (cancelable, no connection lock): the
    // usual call, with the statement's lock biased to this thread, no cancel
    // to clear, no trace and no diagnostics to clear, makes no call but
    // body's. Any other takes Full (Run and the same body), under the
    // statement's lock when it got it, else as the call's only step.
    // mayWork: whether body may do work a cancel or the time-out could end
    // (else the call sets no cancel scope).
    template <auto Full, typename Body, typename MayWork, typename... Arguments>
    SQLRETURN RunUsual(const char* methodName, Body body, MayWork mayWork, Arguments... arguments);
    // Full under the statement's lock entered by RunUsual.
    template <auto Full, typename... Arguments> SQLRETURN RunFullEntered(Arguments... arguments);
    // RunUsual's frame around body.
    template <typename Body> SQLRETURN RunInUsualFrame(const char* methodName, Body body);
    template <auto Full, typename... Arguments>
    [[gnu::noinline]] SQLRETURN BackOutAndRun(Arguments... arguments);
    // RunFullEntered for a call within another scope on the thread (rare),
    // kept apart so that the usual scoped call's registers need not serve it.
    template <auto Full, typename... Arguments>
    [[gnu::noinline]] SQLRETURN RunNestedFullEntered(Arguments... arguments);
    // The methods' bodies (mayReadKept: the cursor may read a kept target
    // inline), and the methods framed by Run.
    __attribute__((always_inline)) SQLRETURN FetchInFrame();
    __attribute__((always_inline)) SQLRETURN GetDataInFrame(bool mayReadKept, SQLUSMALLINT column,
                                                            SQLSMALLINT targetType, SQLPOINTER targetValue,
                                                            SQLLEN bufferLength, SQLLEN* indicator);
    [[gnu::noinline]] SQLRETURN FetchThroughRun();
    [[gnu::noinline]] SQLRETURN GetDataThroughRun(SQLUSMALLINT column, SQLSMALLINT targetType,
                                                  SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator);
    // A fetch or SQLGetData: when it fails after a cancel arrived, the
    // cursor closes; when it finds the cursor closed by a cancel meanwhile,
    // it fails with HY008.
    template <typename Fetch> __attribute__((always_inline)) SQLRETURN ClosingCursorOnCancel(Fetch fetch);
    [[gnu::noinline]] void CloseCursorIfCanceled();
    // After a CURSOR call left its frame: a cancel that found it running
    // (no other raises the flag meanwhile) ends it with HY008, the cursor
    // closed, unless it failed already. Checked after the leave, so that a
    // cancel that saw the call just before it left is not lost.
    __attribute__((always_inline)) SQLRETURN EndIfCanceled(const char* methodName, SQLRETURN result)
    {
        return m_isCancelRequested.load(std::memory_order_acquire) ? EndCanceledCall(methodName, result) : result;
    }
    [[gnu::noinline]] SQLRETURN EndCanceledCall(const char* methodName, SQLRETURN result);
    // The frame's rare steps, out of line.
    [[gnu::noinline]] void ClearCancelRequestLocked();
    // The data store statement's query time-out, kept in m_queryTimeoutSeconds.
    uint64_t ReadQueryTimeout();
    [[gnu::noinline]] void EnterNonCancelable();
    [[gnu::noinline]] void WaitForCancel();
    // SQLGetData in a state that is not a row reader, through the state's
    // SQLGetData and the transition it names. Out of line: the usual call
    // reads the row straight.
    [[gnu::noinline]] SQLRETURN GetDataThroughState(SQLUSMALLINT column, SQLSMALLINT targetType,
                                                    SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator);
    // The data store's cancel undone when one was asked; sectionName names
    // the frame in the log of a failure.
    void ClearCancelRequest(const char* sectionName);
    // 0, raised to 1 when a warning was posted.
    SQLRETURN WithWarnings(SQLRETURN result);
    SQLRETURN PostFailure(const char* methodName);
    // The body of SQLCancel, run under the cancel lock.
    SQLRETURN CancelUnderLock();
    void CreateImplicitDescriptors();
    void ReplaceAppDescriptor(AppDescriptor*& slot, const AppDescriptor* other, AppDescriptor& descriptor);
    void ReleaseDescriptors();
    // What the destructor releases; again harmlessly after Retire.
    void ReleaseAll() noexcept;
    Descriptor& GetCurrentDescriptor(StatementDescriptor descriptor);

    // First, on the object's first three cache lines (the object is aligned
    // to one), what every fetch and SQLGetData reads or writes: the
    // statement's lock, the cancel marks, the state, the log, the async
    // context's task and flag (at its start), the query handler (the way to
    // the cursor), the ARD and the IRD, and the diagnostics' posted kinds (at
    // its start, after its vtable pointer).
    // The statement's lock, which SQLCancel may also try without waiting.
    Support::CriticalSection m_statementLock;
    std::atomic<bool> m_isCancelRequested;
    // The query time-out read by the last cancelable call; the usual fetch
    // takes the full frame while it is set, so that the limit is applied.
    uint64_t m_queryTimeoutSeconds = 0;
    bool m_copiesCellsOnly = false;
    // See EnterCallFrame: a cancelable call runs; SQLCancel works under the
    // cancel lock; and the cancel at work saw the call running.
    std::atomic<bool> m_isInCancelableCall;
    std::atomic<bool> m_isCancelAtWork;
    std::atomic<bool> m_hasCancelSeenCall;
    std::unique_ptr<StatementState> m_state;
    Support::ILogger* m_log;
    AsyncCallContext m_asyncCallContext;
    std::unique_ptr<QueryHandler> m_queryHandler;
    AppDescriptor* m_ard;
    std::unique_ptr<ImplRowDescriptor> m_ird;
    HandleDiagnostics m_diagnostics;
    Support::AutoPtr<DSI::IStatement> m_dataStoreStatement;
    Connection& m_connection;
    std::unique_ptr<StatementAttributes> m_attributes;
    std::unique_ptr<ImplParamDescriptor> m_ipd;
    std::unique_ptr<ImplicitAppDescriptor> m_implicitApd;
    std::unique_ptr<ImplicitAppDescriptor> m_implicitArd;
    AppDescriptor* m_apd;
    Support::CriticalSection m_cancelLock;
    Support::orvel_wstring m_cursorName;
    bool m_isPrepared;
    // The cursor was closed by a cancel no call ran in, and the state has not
    // changed since: unixODBC may still pass on a call for the cursor (one it
    // let in as the cancel arrived, or the next one, when the cancel arrived
    // as it left a fetch).
    bool m_isCursorClosedByCancel = false;
    Support::AutoPtr<DSI::IDataEngine> m_dataEngine;
    uintptr_t m_handle;
    // The usual call's cancel state (its flag is m_isCancelRequested), made
    // once: the call points its thread at it rather than building one.
    Support::CallDeadline::State m_callState;
    // Set under the statement's lock by Retire; read under it.
    std::atomic<bool> m_isRetired{false};
    StatementCalls m_calls;
};

} // namespace ODBC
} // namespace Orvel
