#include "ODBC/Statement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <thread>

#include <sqlext.h>

#include "DSI/DSILogUtilities.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/DSIStatement.h"
#include "DSI/DSITrace.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/AsyncApiTask.h"
#include "ODBC/CatalogFunctionTable.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/InvalidTypeException.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryHandler.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementState.h"
#include "ODBC/StatementStateAllocated.h"
#include "ODBC/StatementStateCursor.h"
#include "Support/AsymmetricFence.h"
#include "Support/CallDeadline.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const NAMESPACE = "Orvel::ODBC";
const char* const CLASS_NAME = "Statement";

// The first is also the prefix of the default names.
const char16_t* const ReservedCursorNamePrefixes[] = {u"SQL_CUR", u"SQLCUR"};

bool StartsWith(const orvel_wstring& text, const orvel_wstring& prefix)
{
    return !text.IsNull() && (text.GetLength() >= prefix.GetLength()) &&
           (0 == text.CompareN(prefix, prefix.GetLength(), true));
}

bool IsLevelOn(ILogger* log, int32_t level)
{
    return (nullptr != log) && log->IsLevelOn(level);
}

const std::map<int32_t, const char*>& StatementAttributeNames()
{
    static const std::map<int32_t, const char*> s_names = {
        {SQL_ATTR_APP_PARAM_DESC, "SQL_ATTR_APP_PARAM_DESC"},
        {SQL_ATTR_APP_ROW_DESC, "SQL_ATTR_APP_ROW_DESC"},
        {SQL_ATTR_ASYNC_ENABLE, "SQL_ATTR_ASYNC_ENABLE"},
        {SQL_ATTR_CONCURRENCY, "SQL_ATTR_CONCURRENCY"},
        {SQL_ATTR_CURSOR_SCROLLABLE, "SQL_ATTR_CURSOR_SCROLLABLE"},
        {SQL_ATTR_CURSOR_SENSITIVITY, "SQL_ATTR_CURSOR_SENSITIVITY"},
        {SQL_ATTR_CURSOR_TYPE, "SQL_ATTR_CURSOR_TYPE"},
        {SQL_ATTR_ENABLE_AUTO_IPD, "SQL_ATTR_ENABLE_AUTO_IPD"},
        {SQL_ATTR_IMP_PARAM_DESC, "SQL_ATTR_IMP_PARAM_DESC"},
        {SQL_ATTR_IMP_ROW_DESC, "SQL_ATTR_IMP_ROW_DESC"},
        {SQL_ATTR_MAX_LENGTH, "SQL_ATTR_MAX_LENGTH"},
        {SQL_ATTR_MAX_ROWS, "SQL_ATTR_MAX_ROWS"},
        {SQL_ATTR_METADATA_ID, "SQL_ATTR_METADATA_ID"},
        {SQL_ATTR_NOSCAN, "SQL_ATTR_NOSCAN"},
        {SQL_ATTR_PARAM_BIND_OFFSET_PTR, "SQL_ATTR_PARAM_BIND_OFFSET_PTR"},
        {SQL_ATTR_PARAM_BIND_TYPE, "SQL_ATTR_PARAM_BIND_TYPE"},
        {SQL_ATTR_PARAM_OPERATION_PTR, "SQL_ATTR_PARAM_OPERATION_PTR"},
        {SQL_ATTR_PARAM_STATUS_PTR, "SQL_ATTR_PARAM_STATUS_PTR"},
        {SQL_ATTR_PARAMS_PROCESSED_PTR, "SQL_ATTR_PARAMS_PROCESSED_PTR"},
        {SQL_ATTR_PARAMSET_SIZE, "SQL_ATTR_PARAMSET_SIZE"},
        {SQL_ATTR_ROW_ARRAY_SIZE, "SQL_ATTR_ROW_ARRAY_SIZE"},
        {SQL_ATTR_ROW_BIND_OFFSET_PTR, "SQL_ATTR_ROW_BIND_OFFSET_PTR"},
        {SQL_ATTR_ROW_BIND_TYPE, "SQL_ATTR_ROW_BIND_TYPE"},
        {SQL_ATTR_ROW_OPERATION_PTR, "SQL_ATTR_ROW_OPERATION_PTR"},
        {SQL_ATTR_ROW_STATUS_PTR, "SQL_ATTR_ROW_STATUS_PTR"},
        {SQL_ATTR_ROWS_FETCHED_PTR, "SQL_ATTR_ROWS_FETCHED_PTR"},
        {SQL_ATTR_QUERY_TIMEOUT, "SQL_ATTR_QUERY_TIMEOUT"},
        {SQL_ATTR_RETRIEVE_DATA, "SQL_ATTR_RETRIEVE_DATA"},
        {SQL_ATTR_ROW_NUMBER, "SQL_ATTR_ROW_NUMBER"},
        {SQL_ATTR_USE_BOOKMARKS, "SQL_ATTR_USE_BOOKMARKS"},
        {SQL_ROWSET_SIZE, "SQL_ROWSET_SIZE"},
    };
    return s_names;
}

} // namespace

// The section a method runs in. A non-cancelable method holds the cancel
// lock throughout, so SQLCancel waits for it; a cancelable one marks itself
// running and lets SQLCancel in.
//
// A cancelable method marks itself without the cancel lock (every fetch and
// SQLGetData passes here): SQLCancel marks itself at work under the cancel
// lock, then reads whether a call runs, and a leaving call clears its mark,
// then reads whether a cancel is at work (each store and load parted by the
// two sides of an AsymmetricFence, the light one on the call's side, so one
// of the two sees the other). A cancel at work that saw the call keeps
// seeing it (IsInCancelableCall) until it is done, and the leaving call waits
// for the cancel lock meanwhile. A call that starts while a cancel looks
// finds the statement's lock held by itself, so the cancel comes back and
// finds it running.
template <Statement::CallKind KIND> inline void Statement::EnterCallFrame()
{
    if constexpr (IsCancelable(KIND))
    {
        // No cancel raises the flag now: a call does not run, and the
        // statement's lock is this thread's.
        if (m_isCancelRequested.load(std::memory_order_acquire))
        {
            ClearCancelRequestLocked();
        }
        m_isInCancelableCall.store(true, std::memory_order_release);
    }
    else
    {
        EnterNonCancelable();
    }
}

template <Statement::CallKind KIND> inline void Statement::LeaveCallFrame()
{
    if constexpr (IsCancelable(KIND))
    {
        LeaveCancelable<false>();
    }
    else
    {
        m_cancelLock.Leave();
    }
}

template <bool IS_EXPEDITED> inline void Statement::LeaveCancelable()
{
    m_isInCancelableCall.store(false, std::memory_order_release);
    AsymmetricFence::LightAsFound<IS_EXPEDITED>();
    if (m_isCancelAtWork.load(std::memory_order_acquire))
    {
        WaitForCancel();
    }
}

// Out of line, the frame's rare steps, so that the cancelable frame, every
// fetch's and SQLGetData's, stays small.
void Statement::ClearCancelRequestLocked()
{
    CriticalSectionLock lock(m_cancelLock);
    ClearCancelRequest("CancelableStatementSection");
}

void Statement::EnterNonCancelable()
{
    m_cancelLock.Enter();
    try
    {
        ClearCancelRequest("NonCancelableStatementSection");
    }
    catch (...)
    {
        m_cancelLock.Leave();
        throw;
    }
    m_isInCancelableCall.store(false, std::memory_order_release);
}

void Statement::WaitForCancel()
{
    while (m_isCancelAtWork.load(std::memory_order_acquire))
    {
        // The cancel holds the lock while it works.
        CriticalSectionLock wait(m_cancelLock);
    }
}

void Statement::ClearCancelRequest(const char* sectionName)
{
    try
    {
        if (m_isCancelRequested)
        {
            m_dataStoreStatement->ClearCancel();
            if (m_queryHandler)
            {
                m_queryHandler->ClearCancel();
            }
            m_isCancelRequested = false;
        }
    }
    catch (...)
    {
        DSI::DSILogUtilities::LogCurrentFailure(m_log, NAMESPACE, sectionName, "ClearCancel");
        throw;
    }
}

// SQLCancel's mark, set under the cancel lock for as long as the cancel
// works (see EnterCallFrame).
class Statement::CancelAtWork
{
public:
    explicit CancelAtWork(Statement& statement) : m_statement(statement)
    {
        m_statement.m_isCancelAtWork.store(true, std::memory_order_relaxed);
        AsymmetricFence::Heavy();
        m_isCallRunning = m_statement.m_isInCancelableCall.load(std::memory_order_acquire);
        m_statement.m_hasCancelSeenCall.store(m_isCallRunning, std::memory_order_relaxed);
    }
    ~CancelAtWork()
    {
        m_statement.m_hasCancelSeenCall.store(false, std::memory_order_relaxed);
        m_statement.m_isCancelAtWork.store(false, std::memory_order_release);
    }

    CancelAtWork(const CancelAtWork&) = delete;
    CancelAtWork& operator=(const CancelAtWork&) = delete;

    bool IsCallRunning() const { return m_isCallRunning; }

private:
    Statement& m_statement;
    bool m_isCallRunning;
};

Statement::Statement(uintptr_t handle, Connection& connection)
    : m_isCancelRequested(false), m_isInCancelableCall(false), m_isCancelAtWork(false),
      m_hasCancelSeenCall(false), m_log(nullptr), m_ard(nullptr),
      m_diagnostics(connection.GetDataStoreConnection()->GetMessageSource().Get(), orvel_wstring(u""),
                    orvel_wstring(u"")),
      m_connection(connection), m_apd(nullptr), m_isPrepared(false), m_handle(handle)
{
    m_callState.m_cancelFlag = &m_isCancelRequested;
    DSI::IConnection* dataStoreConnection = connection.GetDataStoreConnection();
    try
    {
        m_dataStoreStatement = dataStoreConnection->CreateStatement();
        if (m_dataStoreStatement.IsNull())
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidStmt"));
        }
        m_attributes.reset(new StatementAttributes(*this, connection.GetAttributes()));
        m_log = dataStoreConnection->GetLog();
        m_dataStoreStatement->RegisterWarningListener(&m_diagnostics);
        m_diagnostics.SetLocale(connection.GetDiagnostics().GetLocale());
        m_diagnostics.SetOdbcVersion(connection.GetDiagnostics().GetOdbcVersion());
        CreateImplicitDescriptors();
        m_cursorName =
            orvel_wstring(ReservedCursorNamePrefixes[0]) + NumberConverter::ConvertUInt64ToWString(handle);
        m_dataStoreStatement->SetCursorName(m_cursorName);
        m_state.reset(new StatementState1(*this));
        if (connection.IsAsyncStatementsEnabled())
        {
            m_attributes->SetAttribute(SQL_ATTR_ASYNC_ENABLE, 1, SQL_IS_UINTEGER);
        }
    }
    catch (...)
    {
        // The connection reports the failure (running out of memory as
        // HY001): a statement that could not be built is never handed out.
        DSI::DSILogUtilities::LogCurrentFailure(m_log, NAMESPACE, CLASS_NAME, "Statement");
        m_state.reset();
        ReleaseDescriptors();
        m_attributes.reset();
        m_dataStoreStatement = AutoPtr<DSI::IStatement>();
        throw;
    }
}

Statement::~Statement()
{
    ReleaseAll();
}

void Statement::Retire()
{
    {
        // Taking the lock revokes any other thread's bias, once that thread
        // left its own path: a call that found the statement takes the full
        // frame from then on, which sees the mark.
        CriticalSectionLock statementLock(m_statementLock);
        m_isRetired.store(true, std::memory_order_relaxed);
    }
    // Outside the lock, as the destructor: freeing an explicit descriptor
    // takes the descriptor use lock before the statements' locks. Before
    // the data store's session closes.
    m_asyncCallContext.SetCurrentTask(nullptr);
    ReleaseAll();
}

void Statement::ReleaseAll() noexcept
{
    try
    {
        if (m_ird)
        {
            m_ird->Reset();
        }
        m_queryHandler.reset();
        m_dataEngine = AutoPtr<DSI::IDataEngine>();
        m_dataStoreStatement = AutoPtr<DSI::IStatement>();
        m_state.reset();
        m_attributes.reset();
        ReleaseDescriptors();
    }
    catch (...)
    {
        DSI::DSILogUtilities::LogCurrentFailure(m_log, NAMESPACE, CLASS_NAME, "~Statement");
    }
}

void Statement::CreateImplicitDescriptors()
{
    Driver& driver = m_connection.GetEnvironment().GetDriver();
    // Each handle value goes back to the allocator when its descriptor
    // cannot be built or registered.
    auto build = [&](auto& slot, auto make, bool isImplementation) {
        const uintptr_t value = driver.GetNextHandle();
        try
        {
            slot.reset(make(value));
            if (isImplementation)
            {
                driver.RegisterImplDescriptor(value, slot.get());
            }
            else
            {
                driver.RegisterAppDescriptor(value, slot.get());
            }
        }
        catch (...)
        {
            slot.reset();
            driver.ReleaseHandle(value);
            throw;
        }
    };
    build(
        m_ipd, [&](uintptr_t value) { return new ImplParamDescriptor(value, m_connection, m_diagnostics); },
        true);
    build(
        m_ird,
        [&](uintptr_t value) {
            return new ImplRowDescriptor(value, m_connection, m_diagnostics, m_statementLock, [this] {
                return SQL_UB_OFF != GetAttributeNumber(SQL_ATTR_USE_BOOKMARKS);
            });
        },
        true);
    build(
        m_implicitApd,
        [&](uintptr_t value) { return new ImplicitAppDescriptor(value, m_connection, m_diagnostics, false); },
        false);
    build(
        m_implicitArd,
        [&](uintptr_t value) { return new ImplicitAppDescriptor(value, m_connection, m_diagnostics, true); },
        false);
    m_ard = m_implicitArd.get();
    m_apd = m_implicitApd.get();
}

void Statement::ReleaseDescriptors()
{
    {
        // An explicit descriptor freed at this moment on another thread
        // either has told this statement (the slots hold the implicit ones
        // again) or waits until it has left the descriptor's listeners.
        CriticalSectionLock useLock(m_connection.GetDescriptorUseLock());
        if ((nullptr != m_apd) && m_apd->IsExplicit())
        {
            m_apd->RemoveDeleteListener(this);
        }
        if ((nullptr != m_ard) && m_ard->IsExplicit())
        {
            m_ard->RemoveDeleteListener(this);
        }
        m_ard = nullptr;
        m_apd = nullptr;
    }
    Driver& driver = m_connection.GetEnvironment().GetDriver();
    // The values leave the tables before the descriptors go.
    if (m_ipd)
    {
        driver.UnregisterImplDescriptor(m_ipd->GetHandle());
    }
    if (m_ird)
    {
        driver.UnregisterImplDescriptor(m_ird->GetHandle());
    }
    if (m_implicitApd)
    {
        driver.UnregisterAppDescriptor(m_implicitApd->GetHandle());
    }
    if (m_implicitArd)
    {
        driver.UnregisterAppDescriptor(m_implicitArd->GetHandle());
    }
    m_ipd.reset();
    m_ird.reset();
    m_implicitApd.reset();
    m_implicitArd.reset();
}

// ---- the frame ----

SQLRETURN Statement::RefuseCountedCall()
{
    // The free waits for this call to leave: nothing of the statement is
    // touched.
    if (m_calls.IsFreed())
    {
        return SQL_INVALID_HANDLE;
    }
    CriticalSectionLock statementLock(m_statementLock);
    if (m_isRetired.load(std::memory_order_relaxed))
    {
        return SQL_INVALID_HANDLE;
    }
    m_diagnostics.Clear();
    m_diagnostics.PostError(ErrorException(DIAG_HY010, COMPONENT_ID_ODBC, orvel_wstring(u"StmtCallDuringDisconn")));
    return SQL_ERROR;
}

SQLRETURN Statement::RefuseFreeWhileRunning()
{
    // Without the statement's lock, which the running call holds; the
    // records lock themselves.
    m_diagnostics.Clear();
    m_diagnostics.PostError(ErrorException(DIAG_HY010, COMPONENT_ID_ODBC, orvel_wstring(u"StmtRunningDuringFree")));
    return SQL_ERROR;
}

bool Statement::IsLockFreeBy(std::chrono::steady_clock::time_point deadline)
{
    while (!m_statementLock.TryEnter())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::yield();
    }
    m_statementLock.Leave();
    return true;
}

SQLRETURN Statement::WithWarnings(SQLRETURN result)
{
    return ((SQL_SUCCESS == result) && m_diagnostics.HasWarning()) ? SQL_SUCCESS_WITH_INFO : result;
}

SQLRETURN Statement::PostFailure(const char* methodName)
{
    return m_diagnostics.PostCurrentFailure(m_log, CLASS_NAME, methodName);
}

uint64_t Statement::ReadQueryTimeout()
{
    const AutoPtr<Support::AttributeData> value = m_dataStoreStatement.IsNull()
                                                      ? AutoPtr<Support::AttributeData>()
                                                      : m_dataStoreStatement->GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT);
    m_queryTimeoutSeconds = value.IsNull() ? 0 : value->GetUIntNativeValue();
    return m_queryTimeoutSeconds;
}

template <Statement::CallKind KIND, typename Body>
SQLRETURN Statement::Run(const char* methodName, bool takesConnectionLock, const char* stepEvent, Body body)
{
    // Counted while it runs, so that a disconnect or a free neither frees
    // the statement under it nor lets it wait for the use the disconnect
    // holds (a fetch off its own path comes here uncounted).
    std::optional<ConnectionUse::CountedCall> countedCall;
    if (!AsyncApiTask::IsRunningOnThisThread())
    {
        countedCall.emplace(m_connection.GetUse(), &m_calls);
        if (countedCall->IsRefused())
        {
            return RefuseCountedCall();
        }
    }
    // Shared with the connection's other statement calls, never with a
    // disconnect or an attribute change.
    std::unique_ptr<ConnectionUse::Scope> connectionUse;
    if (takesConnectionLock)
    {
        connectionUse.reset(new ConnectionUse::Scope(m_connection.GetUse(), ConnectionUse::Mode::SHARED,
                                                     !AsyncApiTask::IsRunningOnThisThread()));
    }
    if (takesConnectionLock)
    {
        Connection::SendStepEvent("GetConnectionLock_", stepEvent);
    }
    SQLRETURN result = SQL_ERROR;
    {
        CriticalSectionLock statementLock(m_statementLock);
        // Found before a disconnect freed its handle (a fetch or SQLGetData
        // off its own path): the Driver Manager has freed the handle too.
        if (m_isRetired.load(std::memory_order_relaxed))
        {
            return SQL_INVALID_HANDLE;
        }
        try
        {
            EnterCallFrame<KIND>();
        }
        catch (...)
        {
            // Entering the section failed.
            return PostFailure(methodName);
        }
        try
        {
            if constexpr (IsCancelable(KIND))
            {
                if (0 == std::strcmp("SQLExecDirectW", methodName))
                {
                    Connection::SendStepEvent("SetCancelable_", "SQLExecDirect");
                }
                else if (0 == std::strcmp("SQLExecute", methodName))
                {
                    Connection::SendStepEvent("SetCancelable_", "SQLExecute");
                }
            }
            try
            {
                DSI::DSITrace::LogEntry(m_log, NAMESPACE, CLASS_NAME, methodName);
                if (0 != std::strcmp("EndTransaction", methodName))
                {
                    m_diagnostics.Clear();
                }
                // The query time-out and a cancel bound the whole call:
                // planning, the engine's work and every request made for it.
                uint64_t timeout = 0;
                const std::atomic<bool>* cancelFlag = nullptr;
                if constexpr (IsCancelable(KIND))
                {
                    timeout = ReadQueryTimeout();
                    cancelFlag = &m_isCancelRequested;
                }
                const Support::CallDeadline::Scope deadline(timeout, cancelFlag);
                result = body();
            }
            catch (...)
            {
                result = PostFailure(methodName);
            }
            if (takesConnectionLock)
            {
                Connection::SendStepEvent("FreeConnectionLock_", stepEvent);
            }
        }
        catch (...)
        {
            // A step event failed: the section is left first.
            LeaveCallFrame<KIND>();
            return PostFailure(methodName);
        }
        LeaveCallFrame<KIND>();
        if constexpr (CallKind::CURSOR == KIND)
        {
            result = EndIfCanceled(methodName, result);
        }
    }
    return result;
}

// The usual call does what Run does, in its order: the statement's lock,
// the cancelable frame (no cancel to clear), no entry trace, the
// diagnostics cleared (the last piece's 01004, mostly nothing), the body,
// the frame and the lock left. Every call Run would make on the way in is
// left to Full: the arguments need not outlive one. The fences are asked
// once: without expedited ones every call takes Full. The call's cancel
// scope is set unless mayWork says that body does no work a cancel or the
// time-out could end.
template <auto Full, typename Body, typename MayWork, typename... Arguments>
__attribute__((always_inline)) inline SQLRETURN Statement::RunUsual(const char* methodName, Body body,
                                                                    MayWork mayWork, Arguments... arguments)
{
    if (!AsymmetricFence::IsExpedited() || !m_statementLock.IsBiasedToCaller())
    {
        return (this->*Full)(arguments...);
    }
    if (!m_statementLock.EnterBiased<true>())
    {
        return BackOutAndRun<Full>(arguments...);
    }
    if (m_isCancelRequested.load(std::memory_order_acquire) || (0 != m_queryTimeoutSeconds) ||
        ((nullptr != m_log) && m_log->MayBeLevelOn(DSI::DSITrace::TRACE_LEVEL)))
    {
        return RunFullEntered<Full>(arguments...);
    }
    if (!mayWork())
    {
        return RunInUsualFrame(methodName, body);
    }
    // Within another scope on this thread (rare) Full nests the call's
    // cancel flag in it.
    const Support::CallDeadline::Slot slot;
    if (!slot.IsFree())
    {
        return RunNestedFullEntered<Full>(arguments...);
    }
    return RunInUsualFrame(methodName, [&]() __attribute__((always_inline)) {
        const Support::CallDeadline::OwnedScope cancel(slot, m_callState);
        return body();
    });
}

template <auto Full, typename... Arguments>
__attribute__((always_inline)) inline SQLRETURN Statement::RunFullEntered(Arguments... arguments)
{
    // Run enters the lock again.
    const SQLRETURN result = (this->*Full)(arguments...);
    m_statementLock.Leave();
    return result;
}

template <typename Body>
__attribute__((always_inline)) inline SQLRETURN Statement::RunInUsualFrame(const char* methodName, Body body)
{
    m_isInCancelableCall.store(true, std::memory_order_release);
    SQLRETURN result;
    try
    {
        m_diagnostics.Clear();
        result = body();
    }
    catch (...)
    {
        result = PostFailure(methodName);
    }
    LeaveCancelable<true>();
    // Only fetches and SQLGetData take the usual frame.
    result = EndIfCanceled(methodName, result);
    m_statementLock.LeaveBiased<true>();
    return result;
}

template <auto Full, typename... Arguments> SQLRETURN Statement::RunNestedFullEntered(Arguments... arguments)
{
    return RunFullEntered<Full>(arguments...);
}

// The bias was revoked while the usual call entered.
template <auto Full, typename... Arguments> SQLRETURN Statement::BackOutAndRun(Arguments... arguments)
{
    m_statementLock.BackOut();
    return (this->*Full)(arguments...);
}

// ---- the ODBC methods ----

SQLRETURN Statement::SQLBindCol(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                SQLLEN bufferLength, SQLLEN* indicator)
{
    return Run<CallKind::NON_CANCELABLE>("SQLBindCol", false, nullptr, [&] {
        try
        {
            m_state->SQLBindCol(column, targetType, targetValue, bufferLength, indicator);
        }
        catch (const InvalidCTypeException& exception)
        {
            throw ErrorException(DIAG_HY003, exception.GetComponentId(), exception.GetMessageKey());
        }
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLBindParameter(SQLUSMALLINT parameter, SQLSMALLINT ioType, SQLSMALLINT valueType,
                                      SQLSMALLINT parameterType, SQLULEN columnSize,
                                      SQLSMALLINT decimalDigits, SQLPOINTER value, SQLLEN bufferLength,
                                      SQLLEN* indicator)
{
    return Run<CallKind::NON_CANCELABLE>("SQLBindParameter", false, nullptr, [&] {
        m_state->SQLBindParameter(parameter, ioType, valueType, parameterType, columnSize, decimalDigits,
                                  value, bufferLength, indicator);
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLCancel()
{
    // Counted, as the statement's other calls are: a disconnect of another
    // thread does not free the statement under it.
    ConnectionUse::CountedCall countedCall(m_connection.GetUse());
    if (countedCall.IsRefused())
    {
        return RefuseCountedCall();
    }
    for (;;)
    {
        {
            CriticalSectionLock lock(m_cancelLock);
            CancelAtWork mark(*this);
            // A running call keeps its state and what it holds: the cancel
            // only raises flags, without the statement's lock.
            if (mark.IsCallRunning())
            {
                return CancelUnderLock();
            }
            // Idle: what the cancel releases (a closed cursor, a data-at-
            // execution sequence) is released under the statement's lock as
            // well. Trying it never waits in the wrong order.
            if (m_statementLock.TryEnter())
            {
                const SQLRETURN result = CancelUnderLock();
                m_statementLock.Leave();
                return result;
            }
        }
        // A call is entering or leaving the statement: let it pass.
        std::this_thread::yield();
    }
}

void Statement::CancelRunningCall()
{
    if (!m_cancelLock.TryEnter())
    {
        return;
    }
    {
        CancelAtWork mark(*this);
        if (mark.IsCallRunning())
        {
            CancelUnderLock();
        }
    }
    m_cancelLock.Leave();
}

SQLRETURN Statement::CancelUnderLock()
{
    try
    {
        // A running call keeps its own diagnostics.
        if (!IsInCancelableCall())
        {
            m_diagnostics.Clear();
        }
        m_isCancelRequested = true;
        DSI::DSITrace::LogEntry(m_log, NAMESPACE, CLASS_NAME, "SQLCancel");
        std::unique_ptr<StatementState> next = m_state->SQLCancel();
        // The running call decides its own transition.
        if (next && !IsInCancelableCall())
        {
            const bool hadCursor = m_state->HasCursor();
            SetState(std::move(next));
            m_isCursorClosedByCancel = hadCursor && !m_state->HasCursor();
        }
        return WithWarnings(SQL_SUCCESS);
    }
    catch (...)
    {
        return PostFailure("SQLCancel");
    }
}

SQLRETURN Statement::SQLCloseCursor()
{
    return Run<CallKind::NON_CANCELABLE>("SQLCloseCursor", true, "SQLCloseCursor", [&] {
        // unixODBC may still count the cursor a cancel closed.
        if (!m_isCursorClosedByCancel)
        {
            SetState(m_state->SQLCloseCursor());
        }
        m_isCursorClosedByCancel = false;
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER characterValue,
                                      SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                      SQLLEN* numericValue)
{
    return Run<CallKind::CANCELABLE>("SQLColAttributeW", false, nullptr, [&] {
        if (IsLevelOn(m_log, 4))
        {
            m_log->LogInfo(NAMESPACE, CLASS_NAME, "SQLColAttributeW", "FieldIdentifier: %s (%u)",
                           GetFieldName(field), static_cast<unsigned>(field));
        }
        StatementTransition transition = m_state->SQLColAttributeW(column, field, characterValue,
                                                                   bufferLength, stringLength, numericValue);
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLDescribeColW(SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                                     SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                                     SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    return Run<CallKind::CANCELABLE>("SQLDescribeColW", false, nullptr, [&] {
        const SQLRETURN result = m_state->SQLDescribeColW(column, name, bufferLength, nameLength, dataType,
                                                          columnSize, decimalDigits, nullable);
        return SQL_SUCCEEDED(result) ? WithWarnings(result) : result;
    });
}

SQLRETURN Statement::SQLDescribeParam(SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* parameterSize,
                                      SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    return Run<CallKind::CANCELABLE>("SQLDescribeParam", false, nullptr, [&] {
        m_state->SQLDescribeParam(parameter, dataType, parameterSize, decimalDigits, nullable);
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::EndTransaction(uint16_t completionType, bool flag)
{
    return Run<CallKind::NON_CANCELABLE>("EndTransaction", false, nullptr, [&] {
        StatementTransition transition = m_state->EndTransaction(completionType, flag);
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength)
{
    return Run<CallKind::CANCELABLE>("SQLExecDirectW", false, nullptr, [&] {
        StatementTransition transition = m_state->SQLExecDirectW(text, textLength);
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLExecute()
{
    return Run<CallKind::CANCELABLE>("SQLExecute", false, nullptr, [&] {
        StatementTransition transition = m_state->SQLExecute();
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                                      SQLUSMALLINT* rowStatusArray)
{
    return Run<CallKind::CURSOR>("SQLExtendedFetch", false, nullptr, [&] {
        return ClosingCursorOnCancel([&] {
            StatementTransition transition =
                m_state->SQLExtendedFetch(orientation, offset, rowCount, rowStatusArray);
            SetState(std::move(transition.m_nextState));
            return WithWarnings(transition.m_returnCode);
        });
    });
}

template <typename Fetch> inline SQLRETURN Statement::ClosingCursorOnCancel(Fetch fetch)
{
    try
    {
        return fetch();
    }
    catch (...)
    {
        // The cursor went with a cancel that this call's way through
        // unixODBC did not see.
        if (m_isCursorClosedByCancel)
        {
            Support::CallDeadline::ThrowCanceled();
        }
        CloseCursorIfCanceled();
        throw;
    }
}

SQLRETURN Statement::EndCanceledCall(const char* methodName, SQLRETURN result)
{
    if (SQL_ERROR == result)
    {
        return result;
    }
    CloseCursorIfCanceled();
    m_diagnostics.Clear();
    try
    {
        Support::CallDeadline::ThrowCanceled();
    }
    catch (...)
    {
        return PostFailure(methodName);
    }
}

void Statement::CloseCursorIfCanceled()
{
    // unixODBC took the cursor as closed when the cancel arrived (it applies
    // the ODBC 2 rule to a statement with a cursor, whatever runs on it): the
    // statement follows, or the next execution would find its cursor open
    // while unixODBC refuses SQLCloseCursor.
    if (!m_isCancelRequested.load(std::memory_order_acquire) ||
        (nullptr == dynamic_cast<StatementStateCursor*>(m_state.get())))
    {
        return;
    }
    try
    {
        SetState(m_state->SQLCloseCursor());
    }
    catch (...)
    {
        // The cancel's diagnostic is the one to report.
    }
}

SQLRETURN Statement::SQLFetch() noexcept
{
    return RunUsual<&Statement::FetchThroughRun>("SQLFetch", [&] { return FetchInFrame(); }, [] { return true; });
}

SQLRETURN Statement::FetchThroughRun()
{
    return Run<CallKind::CURSOR>("SQLFetch", false, nullptr, [&] { return FetchInFrame(); });
}

inline SQLRETURN Statement::FetchInFrame()
{
    return ClosingCursorOnCancel([&]() __attribute__((always_inline)) {
        // S6 fetches and stays: called straight.
        if (StatementStateCursor* fetcher = m_state->GetRowFetcher())
        {
            return WithWarnings(fetcher->FetchNext());
        }
        StatementTransition transition = m_state->SQLFetch();
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset)
{
    return Run<CallKind::CURSOR>("SQLFetchScroll", false, nullptr, [&] {
        return ClosingCursorOnCancel([&] {
            StatementTransition transition = m_state->SQLFetchScroll(orientation, offset);
            SetState(std::move(transition.m_nextState));
            return WithWarnings(transition.m_returnCode);
        });
    });
}

SQLRETURN Statement::SQLFreeStmt(SQLUSMALLINT option)
{
    return Run<CallKind::NON_CANCELABLE>("SQLFreeStmt", true, "SQLFreeStmt", [&] {
        SetState(m_state->SQLFreeStmt(option));
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLGetCursorNameW(SQLWCHAR* name, SQLSMALLINT bufferLength, SQLSMALLINT* nameLength)
{
    return Run<CallKind::NON_CANCELABLE>("SQLGetCursorNameW", false, nullptr, [&] {
        m_state->SQLGetCursorNameW(name, bufferLength, nameLength);
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                SQLLEN bufferLength, SQLLEN* indicator) noexcept
{
    return RunUsual<&Statement::GetDataThroughRun>(
        "SQLGetData",
        [&]() __attribute__((always_inline)) {
            return GetDataInFrame(true, column, targetType, targetValue, bufferLength, indicator);
        },
        [&] { return !m_copiesCellsOnly; },
        column, targetType, targetValue, bufferLength, indicator);
}

SQLRETURN Statement::GetDataThroughRun(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                       SQLLEN bufferLength, SQLLEN* indicator)
{
    return Run<CallKind::CURSOR>("SQLGetData", false, nullptr, [&] {
        return GetDataInFrame(false, column, targetType, targetValue, bufferLength, indicator);
    });
}

inline SQLRETURN Statement::GetDataInFrame(bool mayReadKept, SQLUSMALLINT column, SQLSMALLINT targetType,
                                           SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator)
{
    return ClosingCursorOnCancel([&]() __attribute__((always_inline)) {
        try
        {
            // S6 and S7 read the row and stay: called straight, with the
            // cursor of this statement's handler. Without it the state takes
            // its general road, which reads a kept target the same way (its
            // inline road is then made in the usual frame only).
            if (StatementStateCursor* reader = m_state->GetRowReader())
            {
                QueryHandler* const handler = m_queryHandler.get();
                reader->GetData((mayReadKept && (nullptr != handler)) ? handler->GetCursor() : nullptr, column,
                                targetType, targetValue, bufferLength, indicator);
                return WithWarnings(SQL_SUCCESS);
            }
            return GetDataThroughState(column, targetType, targetValue, bufferLength, indicator);
        }
        catch (const NoDataException&)
        {
            return static_cast<SQLRETURN>(SQL_NO_DATA);
        }
    });
}

SQLRETURN Statement::GetDataThroughState(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                         SQLLEN bufferLength, SQLLEN* indicator)
{
    StatementTransition transition = m_state->SQLGetData(column, targetType, targetValue, bufferLength, indicator);
    if (transition.m_nextState)
    {
        SetState(std::move(transition.m_nextState));
    }
    return WithWarnings(transition.m_returnCode);
}

SQLRETURN Statement::SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                     SQLINTEGER* stringLength)
{
    return Run<CallKind::NON_CANCELABLE>("SQLGetStmtAttrW", false, nullptr, [&] {
        if (IsLevelOn(m_log, 4))
        {
            m_log->LogInfo(NAMESPACE, CLASS_NAME, "SQLGetStmtAttrW", "Attribute: %s (%d)",
                           GetAttributeName(attribute), static_cast<int>(attribute));
        }
        m_state->SQLGetStmtAttrW(attribute, value, bufferLength, stringLength);
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLMoreResults()
{
    return Run<CallKind::CANCELABLE>("SQLMoreResults", true, "SQLMoreResults", [&] {
        StatementTransition transition = m_state->SQLMoreResults();
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLNumParams(SQLSMALLINT* count)
{
    return Run<CallKind::CANCELABLE>("SQLNumParams", false, nullptr, [&] {
        m_state->SQLNumParams(count);
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLNumResultCols(SQLSMALLINT* count)
{
    return Run<CallKind::CANCELABLE>("SQLNumResultCols", false, nullptr, [&] {
        m_state->SQLNumResultCols(count);
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLParamData(SQLPOINTER* value)
{
    return Run<CallKind::CANCELABLE>("SQLParamData", false, nullptr, [&] {
        StatementTransition transition = m_state->SQLParamData(value);
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLPrepareW(SQLWCHAR* text, SQLINTEGER textLength)
{
    return Run<CallKind::CANCELABLE>("SQLPrepareW", true, "SQLPrepare", [&] {
        StatementTransition transition = m_state->SQLPrepareW(text, textLength);
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLPutData(SQLPOINTER data, SQLLEN length)
{
    return Run<CallKind::CANCELABLE>("SQLPutData", false, nullptr, [&] {
        StatementTransition transition = m_state->SQLPutData(data, length);
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLRowCount(SQLLEN* rowCount)
{
    return Run<CallKind::NON_CANCELABLE>("SQLRowCount", false, nullptr, [&] {
        m_state->SQLRowCount(rowCount);
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLSetCursorNameW(SQLWCHAR* name, SQLSMALLINT nameLength)
{
    // The uniqueness check reads the connection's statement list: its lock
    // comes first, as on the connection's own paths to its statements.
    CriticalSectionLock listLock(m_connection.GetStatementListLock());
    return Run<CallKind::NON_CANCELABLE>("SQLSetCursorNameW", false, nullptr, [&] {
        m_state->SQLSetCursorNameW(name, nameLength);
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType)
{
    return Run<CallKind::CANCELABLE>("SQLSetPos", false, nullptr, [&] {
        StatementTransition transition = m_state->SQLSetPos(row, operation, lockType);
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

SQLRETURN Statement::SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength)
{
    return Run<CallKind::NON_CANCELABLE>("SQLSetStmtAttrW", false, nullptr, [&] {
        if (IsLevelOn(m_log, 4))
        {
            m_log->LogInfo(NAMESPACE, CLASS_NAME, "SQLSetStmtAttrW", "Attribute: %s (%d)",
                           GetAttributeName(attribute), static_cast<int>(attribute));
        }
        m_state->SQLSetStmtAttrW(attribute, value, stringLength);
        return WithWarnings(SQL_SUCCESS);
    });
}

SQLRETURN Statement::ExecuteCatalogFunction(int32_t catalogFunction, const std::vector<Variant>& arguments)
{
    return Run<CallKind::CANCELABLE>("ExecuteCatalogFunction", false, nullptr, [&] {
        StatementTransition transition = m_state->ExecuteCatalogFunction(catalogFunction, arguments);
        SetState(std::move(transition.m_nextState));
        return WithWarnings(transition.m_returnCode);
    });
}

// ---- state, query and cancel ----

bool Statement::HasCursor()
{
    CriticalSectionLock lock(m_cancelLock);
    return m_state && m_state->HasCursor();
}

void Statement::SetState(std::unique_ptr<StatementState> next)
{
    m_isCursorClosedByCancel = false;
    if (!next)
    {
        return;
    }
    bool hadCursor = false;
    bool hasCursor = false;
    {
        CriticalSectionLock lock(m_cancelLock);
        hadCursor = m_state && m_state->HasCursor();
        hasCursor = next->HasCursor();
        m_state = std::move(next);
        m_state->OnEnter();
    }
    if (hadCursor != hasCursor)
    {
        m_connection.ChangeActiveStatementCount(hasCursor ? 1 : -1);
    }
}

void Statement::SetQueryHandler(std::unique_ptr<QueryHandler> handler)
{
    CriticalSectionLock lock(m_cancelLock);
    if (handler && (handler.get() == m_queryHandler.get()))
    {
        handler.release();
        return;
    }
    // The IRD lets go of the columns before their result goes; the handler
    // goes before the engine that made its executor.
    m_ird->Reset();
    m_copiesCellsOnly = false;
    m_queryHandler = std::move(handler);
    if (!m_queryHandler)
    {
        m_dataEngine = AutoPtr<DSI::IDataEngine>();
    }
}

void Statement::BindResultColumns()
{
    DSI::IResult* result = m_queryHandler ? m_queryHandler->GetCurrentResult() : nullptr;
    m_ird->SetResultColumns(nullptr != result ? result->GetSelectColumns() : nullptr);
}

DSI::IDataEngine& Statement::GetDataEngine()
{
    CriticalSectionLock lock(m_cancelLock);
    if (m_dataEngine.IsNull())
    {
        m_dataEngine = m_dataStoreStatement->CreateDataEngine();
        if (m_dataEngine.IsNull())
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidDataEngine"));
        }
    }
    return *m_dataEngine;
}

// The flags change under the cancel lock but are read without it: the
// execution checks them while it holds descriptor locks, which come after
// the cancel lock in the lock order.
void Statement::CheckCancel()
{
    if (IsInCancelableCall() && m_isCancelRequested)
    {
        throw ErrorException(DIAG_HY008, COMPONENT_ID_ODBC, orvel_wstring(u"OperationCanceled"));
    }
}

bool Statement::IsInCancelableCall()
{
    return m_isInCancelableCall.load(std::memory_order_acquire) ||
           m_hasCancelSeenCall.load(std::memory_order_relaxed);
}

bool Statement::IsCancelRequested()
{
    return m_isCancelRequested;
}

uint64_t Statement::GetAttributeNumber(int32_t attribute)
{
    // Numeric attributes are written in their own width; the rest stays 0.
    uint64_t value = 0;
    m_attributes->GetAttribute(attribute, &value, 0, nullptr);
    return value;
}

// ---- cursor names ----

void Statement::SetCursorName(const orvel_wstring& name)
{
    CriticalSectionLock lock(m_statementLock);
    for (const char16_t* prefix : ReservedCursorNamePrefixes)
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

// ---- descriptors ----

void Statement::ReplaceAppDescriptor(AppDescriptor*& slot, const AppDescriptor* other,
                                     AppDescriptor& descriptor)
{
    // One explicit descriptor may be both ARD and APD: the statement keeps
    // listening while either slot holds it.
    if (slot->IsExplicit() && (slot != other))
    {
        slot->RemoveDeleteListener(this);
    }
    if (descriptor.IsExplicit())
    {
        descriptor.AddDeleteListener(this);
    }
    slot = &descriptor;
}

void Statement::SetAppRowDescriptor(AppDescriptor& descriptor)
{
    ReplaceAppDescriptor(m_ard, m_apd, descriptor);
    // The cursor rebuilds its bindings from the new descriptor.
    m_ard->SetBindingsChanged(true);
}

void Statement::SetAppParamDescriptor(AppDescriptor& descriptor)
{
    ReplaceAppDescriptor(m_apd, m_ard, descriptor);
}

void Statement::DropAppDescriptor(Descriptor& descriptor)
{
    // Called by the thread that frees the descriptor: the statement's calls
    // read the current descriptors under this lock.
    CriticalSectionLock lock(m_statementLock);
    if (!descriptor.IsExplicit())
    {
        throw ODBCInternalException(orvel_wstring(u"DropImplicitAppDesc"));
    }
    bool isFound = false;
    if (&descriptor == m_apd)
    {
        SetAppParamDescriptor(*m_implicitApd);
        isFound = true;
    }
    if (&descriptor == m_ard)
    {
        SetAppRowDescriptor(*m_implicitArd);
        isFound = true;
    }
    if (!isFound)
    {
        throw ODBCInternalException(orvel_wstring(u"ExplAppDescNotFound"));
    }
}

void Statement::OnDescriptorDeleted(Descriptor& descriptor)
{
    DropAppDescriptor(descriptor);
}

Descriptor& Statement::GetCurrentDescriptor(StatementDescriptor descriptor)
{
    switch (descriptor)
    {
    case StatementDescriptor::ARD:
        return *m_ard;
    case StatementDescriptor::APD:
        return *m_apd;
    case StatementDescriptor::IRD:
        return *m_ird;
    default:
        return *m_ipd;
    }
}

void Statement::SetDescriptorHeaderField(StatementDescriptor descriptor, int16_t field, uint64_t value,
                                         int32_t length)
{
    Descriptor& target = GetCurrentDescriptor(descriptor);
    CriticalSectionLock lock(target.GetLock());
    // As SQLSetDescField takes it: the value travels in the pointer.
    target.SetField(0, field, reinterpret_cast<void*>(static_cast<uintptr_t>(value)), length);
}

void Statement::GetDescriptorHeaderField(StatementDescriptor descriptor, int16_t field, void* out,
                                         int32_t bufferLength, int32_t* outLength)
{
    Descriptor& source = GetCurrentDescriptor(descriptor);
    CriticalSectionLock lock(source.GetLock());
    source.GetField(&m_diagnostics, 0, field, out, bufferLength, outLength, false);
}

uintptr_t Statement::GetDescriptorHandle(StatementDescriptor descriptor)
{
    return GetCurrentDescriptor(descriptor).GetHandle();
}

void Statement::SetApplicationDescriptor(StatementDescriptor descriptor, uintptr_t handle)
{
    const bool isRow = (StatementDescriptor::ARD == descriptor);
    ImplicitAppDescriptor& own = isRow ? *m_implicitArd : *m_implicitApd;
    AppDescriptor* chosen = &own;
    if (0 != handle)
    {
        Descriptor* found = m_connection.GetEnvironment().GetDriver().GetAppDescriptor(handle);
        if (nullptr == found)
        {
            throw ErrorException(DIAG_HY024, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidAttrVal"));
        }
        if (found->IsExplicit())
        {
            if (&found->GetConnection() != &m_connection)
            {
                throw ErrorException(DIAG_HY024, COMPONENT_ID_ODBC,
                                     orvel_wstring(u"ExplAppDescHandleNotFromSameConn"));
            }
            chosen = static_cast<AppDescriptor*>(found);
        }
        else if (found != &own)
        {
            throw ErrorException(DIAG_HY017, COMPONENT_ID_ODBC,
                                 orvel_wstring(u"ImplicitAppDescHandleNotOrig"));
        }
    }
    if (isRow)
    {
        SetAppRowDescriptor(*chosen);
    }
    else
    {
        SetAppParamDescriptor(*chosen);
    }
}

void Statement::SetAsyncEnabled(bool isEnabled)
{
    // The flag is atomic: taking the call lock here, inside the statement's
    // locks, would invert the dispatch order when the connection sets the
    // attribute on all its statements while one of them is in a call.
    m_asyncCallContext.SetAsyncEnabled(isEnabled);
}

// ---- catalog arguments ----

orvel_wstring Statement::GetCurrentCatalog(bool isEscaped)
{
    orvel_wstring catalog;
    const AutoPtr<AttributeData> current =
        m_connection.GetAttributes().GetAttributeValue(SQL_ATTR_CURRENT_CATALOG);
    if (!current.IsNull() && (AttributeData::TYPE_WSTRING == current->GetAttributeType()) &&
        (nullptr != current->GetWStringValue()))
    {
        catalog = *current->GetWStringValue();
    }
    if (catalog.IsNull() || (0 == catalog.GetLength()))
    {
        return orvel_wstring();
    }
    if (!isEscaped)
    {
        return catalog;
    }
    const orvel_wstring escape = GetInfoText(SQL_SEARCH_PATTERN_ESCAPE);
    if (escape.IsNull() || (0 == escape.GetLength()))
    {
        return catalog;
    }
    catalog.ReplaceAll(escape, escape + escape);
    catalog.ReplaceAll(orvel_wstring(u"%"), escape + orvel_wstring(u"%"));
    catalog.ReplaceAll(orvel_wstring(u"_"), escape + orvel_wstring(u"_"));
    return catalog;
}

orvel_wstring Statement::GetInfoText(uint16_t infoType)
{
    const AutoPtr<AttributeData> value = m_connection.GetInfo(infoType);
    if (value.IsNull() || (AttributeData::TYPE_WSTRING != value->GetAttributeType()) ||
        (nullptr == value->GetWStringValue()))
    {
        return orvel_wstring();
    }
    return *value->GetWStringValue();
}

void Statement::PushCatalogArgument(const SQLWCHAR* name, SQLSMALLINT nameLength, bool isPattern,
                                    std::vector<Variant>& arguments)
{
    if (nullptr != name)
    {
        arguments.push_back(Variant(StatementState::ToWideText(name, nameLength)));
        return;
    }
    if ((orvel_wstring(u"Y") == GetInfoText(SQL_CATALOG_NAME)) &&
        (1 != GetAttributeNumber(SQL_ATTR_METADATA_ID)))
    {
        arguments.push_back(Variant(GetCurrentCatalog(isPattern)));
        return;
    }
    arguments.push_back(Variant(orvel_wstring()));
}

// ---- catalog checks ----

namespace {

enum class CatalogName
{
    CATALOG,
    SCHEMA,
    TABLE,
    COLUMN,
    PROCEDURE
};

const orvel_wstring& ArgumentAt(const std::vector<Variant>& arguments, size_t position)
{
    static const orvel_wstring s_null;
    return (position < arguments.size()) ? arguments[position].m_text : s_null;
}

} // namespace

void Statement::ValidateCatalogArguments(int32_t catalogFunction, const std::vector<Variant>& arguments,
                                         bool isMetadataId)
{
    if ((catalogFunction < 0) || (catalogFunction > CATALOG_GET_TYPE_INFO))
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidCatalogFuncID"));
    }
    auto raise = [](DiagState state, const char16_t* key) {
        throw ErrorException(state, COMPONENT_ID_ODBC, orvel_wstring(key));
    };
    auto checkNull = [&](CatalogName kind, size_t position) {
        if (!ArgumentAt(arguments, position).IsNull())
        {
            return;
        }
        switch (kind)
        {
        case CatalogName::CATALOG:
            if (isMetadataId && (orvel_wstring(u"Y") == GetInfoText(SQL_CATALOG_NAME)))
            {
                raise(DIAG_HY009, u"InvalidNullCatalogName");
            }
            return;
        case CatalogName::SCHEMA:
            if (isMetadataId &&
                DSI::DSIPropertyUtilities::HasSchemaSupport(m_connection.GetDataStoreConnection()))
            {
                raise(DIAG_HY009, u"InvalidNullSchemaName");
            }
            return;
        case CatalogName::TABLE:
            raise(DIAG_HY009, u"InvalidNullTableName");
            return;
        case CatalogName::COLUMN:
            if (isMetadataId)
            {
                raise(DIAG_HY009, u"InvalidNullColumnName");
            }
            return;
        default:
            if (isMetadataId)
            {
                raise(DIAG_HY009, u"InvalidNullProcName");
            }
            return;
        }
    };
    auto checkLength = [&](CatalogName kind, size_t position) {
        static const struct
        {
            uint16_t m_infoType;
            const char16_t* m_key;
        } s_limits[] = {{SQL_MAX_CATALOG_NAME_LEN, u"CatalogNameTooLong"},
                        {SQL_MAX_SCHEMA_NAME_LEN, u"SchemaNameTooLong"},
                        {SQL_MAX_TABLE_NAME_LEN, u"TableNameTooLong"},
                        {SQL_MAX_COLUMN_NAME_LEN, u"ColumnNameTooLong"},
                        {SQL_MAX_PROCEDURE_NAME_LEN, u"ProcNameTooLong"}};
        const auto& limit = s_limits[static_cast<int>(kind)];
        const AutoPtr<AttributeData> maximum = m_connection.GetInfo(limit.m_infoType);
        const uint32_t bound = static_cast<uint32_t>(StatementState::GetNumber(maximum.Get()));
        const orvel_wstring& text = ArgumentAt(arguments, position);
        const uint32_t length = text.IsNull() ? 0 : static_cast<uint32_t>(text.GetLength());
        if ((0 != bound) && (length > bound))
        {
            raise(DIAG_HY090, limit.m_key);
        }
    };
    // The usual (catalog, schema, name) triple at a position.
    auto checkTriple = [&](size_t first, CatalogName last, bool isLastNullChecked) {
        checkNull(CatalogName::CATALOG, first);
        checkNull(CatalogName::SCHEMA, first + 1);
        if (isLastNullChecked)
        {
            checkNull(last, first + 2);
        }
    };
    auto checkTripleLengths = [&](size_t first, CatalogName last) {
        checkLength(CatalogName::CATALOG, first);
        checkLength(CatalogName::SCHEMA, first + 1);
        checkLength(last, first + 2);
    };
    switch (catalogFunction)
    {
    case CATALOG_TABLES:
    case CATALOG_TABLES_CATALOGS:
    case CATALOG_TABLES_SCHEMAS:
    case CATALOG_TABLES_TYPES:
    case CATALOG_TABLE_PRIVILEGES:
        checkTriple(0, CatalogName::TABLE, isMetadataId);
        checkTripleLengths(0, CatalogName::TABLE);
        break;
    case CATALOG_COLUMNS:
        checkTriple(0, CatalogName::TABLE, isMetadataId);
        if (isMetadataId)
        {
            checkNull(CatalogName::COLUMN, 3);
        }
        checkTripleLengths(0, CatalogName::TABLE);
        checkLength(CatalogName::COLUMN, 3);
        break;
    case CATALOG_COLUMN_PRIVILEGES:
        checkTriple(0, CatalogName::TABLE, true);
        checkNull(CatalogName::COLUMN, 3);
        checkTripleLengths(0, CatalogName::TABLE);
        checkLength(CatalogName::COLUMN, 3);
        break;
    case CATALOG_FOREIGN_KEYS:
        checkNull(CatalogName::CATALOG, 0);
        checkNull(CatalogName::SCHEMA, 1);
        if (isMetadataId)
        {
            checkNull(CatalogName::TABLE, 2);
            checkNull(CatalogName::TABLE, 5);
        }
        else if (ArgumentAt(arguments, 2).IsNull() && ArgumentAt(arguments, 5).IsNull())
        {
            raise(DIAG_HY009, u"InvalidNullTableName");
        }
        checkTripleLengths(0, CatalogName::TABLE);
        checkNull(CatalogName::CATALOG, 3);
        checkNull(CatalogName::SCHEMA, 4);
        checkTripleLengths(3, CatalogName::TABLE);
        break;
    case CATALOG_PRIMARY_KEYS:
    case CATALOG_STATISTICS:
        checkTriple(0, CatalogName::TABLE, true);
        checkTripleLengths(0, CatalogName::TABLE);
        break;
    case CATALOG_SPECIAL_COLUMNS:
        checkTriple(1, CatalogName::TABLE, true);
        checkTripleLengths(1, CatalogName::TABLE);
        break;
    case CATALOG_PROCEDURES:
        checkTriple(0, CatalogName::PROCEDURE, true);
        checkTripleLengths(0, CatalogName::PROCEDURE);
        break;
    case CATALOG_PROCEDURE_COLUMNS:
        checkTriple(0, CatalogName::PROCEDURE, true);
        checkNull(CatalogName::COLUMN, 3);
        checkTripleLengths(0, CatalogName::PROCEDURE);
        checkLength(CatalogName::COLUMN, 3);
        break;
    default:
        break;
    }
}

void Statement::CheckCatalogSupport(int32_t catalogFunction, const std::vector<Variant>& arguments)
{
    if ((catalogFunction < 0) || (catalogFunction > CATALOG_GET_TYPE_INFO))
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidCatalogFuncID"));
    }
    auto isGiven = [&](size_t position) {
        const orvel_wstring& text = ArgumentAt(arguments, position);
        return !text.IsNull() && (0 != text.GetLength()) && (orvel_wstring(u"%") != text);
    };
    auto checkPair = [&](size_t catalog) {
        if (isGiven(catalog) && (orvel_wstring(u"N") == GetInfoText(SQL_CATALOG_NAME)))
        {
            throw ErrorException(DIAG_HYC00, COMPONENT_ID_ODBC, orvel_wstring(u"CatalogNameNotSupported"));
        }
        const AutoPtr<AttributeData> usage = m_connection.GetInfo(SQL_SCHEMA_USAGE);
        if (isGiven(catalog + 1) && (0 == StatementState::GetNumber(usage.Get())))
        {
            throw ErrorException(DIAG_HYC00, COMPONENT_ID_ODBC, orvel_wstring(u"SchemaNotSupported"));
        }
    };
    switch (catalogFunction)
    {
    case CATALOG_FOREIGN_KEYS:
        checkPair(0);
        checkPair(3);
        break;
    case CATALOG_SPECIAL_COLUMNS:
        checkPair(1);
        break;
    case CATALOG_GET_TYPE_INFO:
    {
        // A type ODBC does not define has no rows to answer with: HY004.
        const orvel_wstring& text = ArgumentAt(arguments, 0);
        const int16_t dataType =
            text.IsNull() ? static_cast<int16_t>(SQL_ALL_TYPES)
                          : static_cast<int16_t>(std::strtol(text.ToUtf8String().c_str(), nullptr, 10));
        if ((SQL_ALL_TYPES != dataType) && !StatementState::IsSupportedSqlType(dataType))
        {
            throw ErrorException(DIAG_HY004, COMPONENT_ID_ODBC, orvel_wstring(u"SqlTypeNotSupported"));
        }
        break;
    }
    default:
        checkPair(0);
        break;
    }
    if ((SQL_UB_VARIABLE == GetAttributeNumber(SQL_ATTR_USE_BOOKMARKS)) &&
        (SQL_CURSOR_FORWARD_ONLY == GetAttributeNumber(SQL_ATTR_CURSOR_TYPE)))
    {
        throw ErrorException(DIAG_HYC00, COMPONENT_ID_ODBC,
                             orvel_wstring(u"BookmarkNotSupportedForCursorType"));
    }
}

// ---- names ----

const char* Statement::GetAttributeName(int32_t attribute)
{
    const auto found = StatementAttributeNames().find(attribute);
    return (StatementAttributeNames().end() == found) ? "Unknown Attribute" : found->second;
}

const char* Statement::GetFieldName(int32_t field)
{
    return DescriptorFieldInfo::GetName(static_cast<int16_t>(field));
}

} // namespace ODBC
} // namespace Orvel
