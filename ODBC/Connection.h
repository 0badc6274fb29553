#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sql.h>

#include "ODBC/HandleDiagnostics.h"
#include "ODBC/TransactionManager.h"
#include "Support/AutoPtr.h"
#include "ODBC/ConnectionUse.h"
#include "Support/CriticalSection.h"
#include "Support/TypedDataWrapper/Variant.h"

namespace Orvel {
namespace Support {
class AttributeData;
class ICredentials;
class ILogger;
} // namespace Support

namespace DSI {
class IConnection;
} // namespace DSI

namespace ODBC {

class ConnectionAttributes;
class ConnectionSettingSet;
class ConnectionState;
class Descriptor;
class Environment;
class ExplicitAppDescriptor;
class Statement;

// The ODBC connection handle object. Every ODBC function on a connection
// arrives at one method here, which takes the connection's locks, clears the
// diagnostics, lets the current state (chosen afresh at every call from the
// status below and the transaction flags) do the work and turns the outcome
// into an SQLRETURN; nothing raised leaves a method (SQLGetInfoW lets what
// is not an ErrorException through to the dispatch layer). Execution and the
// catalog functions of its statements pass through here too, so that they
// run under the connection's lock and state.
//
// It owns the data-store connection, its statements, the settings of a
// browse in progress and the few information values the ODBC layer answers
// itself.
class Connection
{
public:
    // Takes the data-store connection and the local credentials (or none);
    // the diagnostics take the environment's ODBC version.
    Connection(Environment& environment, Support::AutoPtr<DSI::IConnection> dataStoreConnection,
               Support::AutoPtr<Support::ICredentials> credentials);
    // Destroys the statements (their handles leave the Driver's table first)
    // and disconnects; failures are logged and ignored.
    virtual ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The ODBC functions, in their wide forms, without the handle.
    SQLRETURN SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE* outputHandle);
    SQLRETURN SQLBrowseConnectW(const SQLWCHAR* input, SQLSMALLINT inputLength, SQLWCHAR* output,
                                SQLSMALLINT bufferLength, SQLSMALLINT* outputLength);
    SQLRETURN SQLConnectW(const SQLWCHAR* serverName, SQLSMALLINT serverNameLength, const SQLWCHAR* userName,
                          SQLSMALLINT userNameLength, const SQLWCHAR* authentication,
                          SQLSMALLINT authenticationLength);
    SQLRETURN SQLDisconnect();
    SQLRETURN SQLDriverConnectW(SQLHWND window, const SQLWCHAR* input, SQLSMALLINT inputLength,
                                SQLWCHAR* output, SQLSMALLINT bufferLength, SQLSMALLINT* outputLength,
                                SQLUSMALLINT completion);
    // handleType: SQL_HANDLE_ENV when the environment ends the transactions
    // of all its connections, SQL_HANDLE_DBC when the application asks. Does
    // nothing without an open transaction.
    virtual SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLSMALLINT completionType);
    SQLRETURN SQLExecute(Statement& statement);
    SQLRETURN SQLExecDirectW(Statement& statement, const SQLWCHAR* text, SQLINTEGER textLength);
    SQLRETURN SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle);
    SQLRETURN SQLGetConnectAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                SQLINTEGER* stringLength);
    SQLRETURN SQLGetInfoW(SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                          SQLSMALLINT* stringLength);
    SQLRETURN SQLNativeSqlW(const SQLWCHAR* input, SQLINTEGER inputLength, SQLWCHAR* output,
                            SQLINTEGER bufferLength, SQLINTEGER* outputLength);
    SQLRETURN SQLSetConnectAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);
    SQLRETURN SQLGetFunctions(SQLUSMALLINT functionId, SQLUSMALLINT* supported);
    SQLRETURN ExecuteCatalogFunction(Statement& statement, int32_t catalogFunction,
                                     const std::vector<Support::Variant>& arguments);

    Environment& GetEnvironment() { return m_environment; }
    DSI::IConnection* GetDataStoreConnection() { return m_dataStoreConnection.Get(); }
    HandleDiagnostics& GetDiagnostics() { return m_diagnostics; }
    ConnectionAttributes& GetAttributes() { return *m_attributes; }
    TransactionManager& GetTransactionManager() { return m_transactionManager; }
    Support::ILogger* GetLog() { return m_log; }
    uintptr_t GetHandle() const { return m_handle; }
    void SetHandle(uintptr_t handle) { m_handle = handle; }
    // The dispatch layer's lock, held for the whole of every call.
    Support::CriticalSection& GetCallLock() { return m_callLock; }
    // The lock the connection's own calls hold (and, without the bypass,
    // statement allocation and freeing): one at a time.
    Support::CriticalSection& GetConnectionLock() { return m_connectionLock; }
    // Statement calls share it for their whole call and run side by side;
    // connecting, attribute changes and the disconnect have it alone.
    ConnectionUse& GetUse() { return m_use; }
    // Guards the statement list. The connection holds it while it calls its
    // statements, so a statement call that reaches the list takes it before
    // the statement's own locks.
    Support::CriticalSection& GetStatementListLock() { return m_statementListLock; }
    // Held while an explicit descriptor tells the statements that use it of
    // its end, and while a statement that goes leaves its descriptors: the
    // two never meet halfway. Taken after the statement-list lock and before
    // any statement's own lock.
    Support::CriticalSection& GetDescriptorUseLock() { return m_descriptorUseLock; }
    // SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE as last set.
    bool IsAsyncFunctionsEnabled() const { return m_isAsyncFunctionsEnabled; }
    // SQL_ATTR_ASYNC_ENABLE as last set: new statements take it over.
    bool IsAsyncStatementsEnabled() const { return m_isAsyncStatementsEnabled; }
    const std::string& GetLocale() const { return m_locale; }

    // The SQLGetInfo value of the type: the data store's driver, environment
    // or connection property the key maps give, else the connection's own
    // value; null when none answers. A copy: another thread may set the
    // property meanwhile.
    Support::AutoPtr<Support::AttributeData> GetInfo(uint16_t infoType);

    // The state the status and transaction flags select now.
    ConnectionState& GetCurrentState();
    bool IsConnected();
    bool IsBrowseInProgress();
    uint64_t GetStatementCount();
    uint64_t GetActiveStatementCount();

    // Whether a transaction of this connection is open.
    virtual bool HasOpenTransaction();

    // Checks the name's length and that no other statement of the connection
    // has it (34000, 3C000), then gives it to the statement.
    void SetCursorNameForStatement(const Support::orvel_wstring& name, Statement& statement);

    // The statement list. RemoveStatement destroys the statement; its handle
    // must have left the Driver's table already.
    void AddStatement(std::unique_ptr<Statement> statement);
    void RemoveStatement(Statement& statement);
    bool HasStatement(Statement& statement);
    // Unregisters each statement's handle, then retires it (kept until the
    // next disconnect or the connection's destruction). Waits for the calls
    // that found a statement before it left the handle table (refused ones
    // while the connection closes).
    void DeleteAllStatements();
    void CloseActiveCursors();
    // Cancels the calls running on the connection's statements (only on the
    // one given, when not null), so that a free or a disconnect from another
    // thread does not wait for a data store that never answers.
    void CancelRunningCalls(const void* statementHandle);
    // The explicit application descriptors allocated on this connection.
    // RemoveAppDescriptor destroys the descriptor ("InvalidExplAppDesc" when
    // it is not in the list) once it is out of the list, outside the list's
    // lock; its handle must have left the Driver's table.
    void AddAppDescriptor(std::unique_ptr<ExplicitAppDescriptor> descriptor);
    void RemoveAppDescriptor(Descriptor& descriptor);
    bool HasAppDescriptor(Descriptor& descriptor);
    // Unregisters each descriptor's handle, then destroys it.
    void DeleteAllAppDescriptors();
    // A statement's state gained (+1) or lost (-1) its cursor.
    void ChangeActiveStatementCount(int32_t change);
    // Tells every statement, in list order, how its transaction ended.
    void EndTransactionOfStatements(uint16_t completionType, bool flag);

    // Replaces the settings of a browse in progress (null: none).
    void SetConnectionSettings(std::unique_ptr<ConnectionSettingSet> settings);
    ConnectionSettingSet* GetConnectionSettings() { return m_settings.get(); }

    // Steps after a connect.
    void ApplyDeferredAutoCommitOff();
    void RefreshAutoCommitFlag();
    void UpdateLocale();
    void CacheDataSourceName();
    // An SQL_AUTOCOMMIT_OFF asked for before connecting, applied after.
    void RequestAutoCommitOff() { m_isAutoCommitOffRequested = true; }
    void SetAsyncFunctionsEnabled(bool isEnabled) { m_isAsyncFunctionsEnabled = isEnabled; }
    void SetAsyncEnable(bool isEnabled);
    bool IsCancelableCallRunning();

    // Tells a host that paces the driver's threads where this one is (the
    // prefix followed by the event; nothing for a null event).
    static void SendStepEvent(const char* prefix, const char* event);

    // Names for log lines.
    static const char* GetAttributeName(int32_t attribute);
    static const char* GetInfoTypeName(uint16_t infoType);
    static std::string FormatCatalogArguments(const std::vector<Support::Variant>& arguments);

private:
    enum class CallKind
    {
        CANCELABLE,
        NON_CANCELABLE
    };
    // What a call holds of the connection: nothing; the connection's lock;
    // the use shared, as a statement call; the lock and the use shared (reads
    // of the connection); the lock and the use alone (connecting, changes,
    // the disconnect).
    enum class Hold
    {
        NOTHING,
        LOCK,
        STATEMENT,
        READ,
        WRITE
    };
    struct CallFrame;

    // The frame every ODBC method runs in; body returns the state's code.
    SQLRETURN Run(const char* methodName, CallKind kind, Hold hold, const char* stepEvent,
                  const std::function<SQLRETURN(ConnectionState&)>& body,
                  const std::function<void()>& logDetail = nullptr);
    // Run for a statement call made through the connection: counted as the
    // statement's own calls are, and refused the same way while the
    // connection closes.
    SQLRETURN RunForStatement(Statement& statement, const char* methodName, const char* stepEvent,
                              const std::function<SQLRETURN(ConnectionState&)>& body,
                              const std::function<void()>& logDetail = nullptr);
    SQLRETURN RunCatching(const char* methodName, const std::function<SQLRETURN()>& body);
    // 0, raised to 1 when a warning was posted.
    SQLRETURN WithWarnings(SQLRETURN result);
    void AfterConnect(SQLRETURN result);
    // Whether no call holds a statement's lock. Run while the connection is
    // marked closing.
    bool AreStatementsIdle();
    // SQLDisconnect once no statement call runs.
    SQLRETURN Disconnect();
    void SetConnected(bool isConnected);
    void SetBrowseInProgress(bool isBrowseInProgress);
    void InsertInfoValue(uint16_t infoType, Support::AutoPtr<Support::AttributeData> value);

    Support::CriticalSection m_callLock;
    bool m_isAsyncFunctionsEnabled;
    TransactionManager m_transactionManager;
    Support::CriticalSection m_statusLock;
    uint64_t m_statementCount;
    uint64_t m_activeStatementCount;
    bool m_isConnected;
    bool m_isBrowseInProgress;
    Environment& m_environment;
    Support::AutoPtr<DSI::IConnection> m_dataStoreConnection;
    HandleDiagnostics m_diagnostics;
    std::unique_ptr<ConnectionAttributes> m_attributes;
    std::unique_ptr<ConnectionSettingSet> m_settings;
    Support::ILogger* m_log;
    Support::CriticalSection m_connectionLock;
    ConnectionUse m_use;
    // Declared before the lists: statements and descriptors that go with
    // the connection still take it.
    Support::CriticalSection m_descriptorUseLock;
    Support::CriticalSection m_sectionLock;
    Support::CriticalSection m_infoLock;
    Support::CriticalSection m_statementListLock;
    std::vector<std::unique_ptr<Statement>> m_statements;
    // Retired by the last disconnect: a fetch or SQLGetData that found one
    // uncounted may still enter its frame (and is refused there). Destroyed
    // at the next disconnect or when the connection is freed.
    std::vector<std::unique_ptr<Statement>> m_retiredStatements;
    Support::CriticalSection m_descriptorListLock;
    std::vector<std::unique_ptr<ExplicitAppDescriptor>> m_appDescriptors;
    std::map<uint16_t, Support::AutoPtr<Support::AttributeData>> m_infoValues;
    std::string m_locale;
    // Cancelable calls running now (statement calls run side by side).
    uint32_t m_cancelableCallCount;
    Support::AutoPtr<Support::ICredentials> m_credentials;
    bool m_isAutoCommitOffRequested;
    bool m_isAsyncStatementsEnabled;
    uintptr_t m_handle;
};

} // namespace ODBC
} // namespace Orvel
