/*
 * Runs the ODBC calls of one connection and owns its statements, explicit descriptors and data
 * store connection. The calls go through Run, which takes the locks their Hold asks for, picks a
 * state object from the status flags, counts and transaction flags, and lets that state do the
 * work; RunCatching turns exceptions into diagnostics and return codes. Statement calls share the
 * connection's use, while connects, disconnects and attribute changes take it alone. A disconnect
 * closes the use to statement calls, and the next connect attempt opens it again. Separate locks
 * guard the status, the two object lists and the info values.
 */
#include "ODBC/Connection.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <thread>

#include <pthread.h>
#include <sqlext.h>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSILogUtilities.h"
#include "DSI/DSITrace.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/AsyncApiTask.h"
#include "ODBC/AttributeKeyMaps.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionSettingSet.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/ExplicitAppDescriptor.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/OrvelSettingReader.h"
#include "Support/Security/ICredentials.h"
#include "Support/SyncPointNotifier.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const NAMESPACE = "Orvel::ODBC";
const char* const CLASS_NAME = "Connection";

// The message source lives as long as the data store's driver: the
// diagnostics keep the plain pointer.
IMessageSource* GetMessageSource(DSI::IConnection& connection)
{
    return connection.GetMessageSource().Get();
}

// Whether the statement's current state has a cursor, read under its state lock.
bool HasCursor(Statement& statement)
{
    // The lock is left on return, so the answer is a snapshot; callers that need it to last must
    // keep the statement from running.
    CriticalSectionLock lock(statement.GetStateLock());
    return statement.HasCursor();
}

// A missing log counts as switched off. Run asks this before it calls a logDetail function, which
// is why those functions use m_log without a check of their own.
bool IsLevelOn(ILogger* log, int32_t level)
{
    return (nullptr != log) && log->IsLevelOn(level);
}

// Built on the first lookup and kept for the process; the language makes that first construction
// safe between threads. The names are literals, so pointers to them stay valid.
const std::map<uint16_t, const char*>& InfoTypeNames()
{
    // Where two names share a code, the alphabetically first is kept.
    static const std::map<uint16_t, const char*> s_names = {
        {0, "SQL_ACTIVE_CONNECTIONS"},
        {1, "SQL_ACTIVE_STATEMENTS"},
        {2, "SQL_DATA_SOURCE_NAME"},
        {3, "SQL_DRIVER_HDBC"},
        {4, "SQL_DRIVER_HENV"},
        {5, "SQL_DRIVER_HSTMT"},
        {6, "SQL_DRIVER_NAME"},
        {7, "SQL_DRIVER_VER"},
        {8, "SQL_FETCH_DIRECTION"},
        {9, "SQL_ODBC_API_CONFORMANCE"},
        {10, "SQL_ODBC_VER"},
        {11, "SQL_ROW_UPDATES"},
        {12, "SQL_ODBC_SAG_CLI_CONFORMANCE"},
        {13, "SQL_SERVER_NAME"},
        {14, "SQL_SEARCH_PATTERN_ESCAPE"},
        {15, "SQL_ODBC_SQL_CONFORMANCE"},
        {16, "SQL_DATABASE_NAME"},
        {17, "SQL_DBMS_NAME"},
        {18, "SQL_DBMS_VER"},
        {19, "SQL_ACCESSIBLE_TABLES"},
        {20, "SQL_ACCESSIBLE_PROCEDURES"},
        {21, "SQL_PROCEDURES"},
        {22, "SQL_CONCAT_NULL_BEHAVIOR"},
        {23, "SQL_CURSOR_COMMIT_BEHAVIOR"},
        {24, "SQL_CURSOR_ROLLBACK_BEHAVIOR"},
        {25, "SQL_DATA_SOURCE_READ_ONLY"},
        {26, "SQL_DEFAULT_TXN_ISOLATION"},
        {27, "SQL_EXPRESSIONS_IN_ORDERBY"},
        {28, "SQL_IDENTIFIER_CASE"},
        {29, "SQL_IDENTIFIER_QUOTE_CHAR"},
        {30, "SQL_MAX_COLUMN_NAME_LEN"},
        {31, "SQL_MAX_CURSOR_NAME_LEN"},
        {32, "SQL_MAX_SCHEMA_NAME_LEN"},
        {33, "SQL_MAX_PROCEDURE_NAME_LEN"},
        {34, "SQL_MAX_CATALOG_NAME_LEN"},
        {35, "SQL_MAX_TABLE_NAME_LEN"},
        {36, "SQL_MULT_RESULT_SETS"},
        {37, "SQL_MULTIPLE_ACTIVE_TXN"},
        {38, "SQL_OUTER_JOINS"},
        {39, "SQL_OWNER_TERM"},
        {40, "SQL_PROCEDURE_TERM"},
        {41, "SQL_CATALOG_NAME_SEPARATOR"},
        {42, "SQL_CATALOG_TERM"},
        {43, "SQL_SCROLL_CONCURRENCY"},
        {44, "SQL_SCROLL_OPTIONS"},
        {45, "SQL_TABLE_TERM"},
        {46, "SQL_TXN_CAPABLE"},
        {47, "SQL_USER_NAME"},
        {48, "SQL_CONVERT_FUNCTIONS"},
        {49, "SQL_NUMERIC_FUNCTIONS"},
        {50, "SQL_STRING_FUNCTIONS"},
        {51, "SQL_SYSTEM_FUNCTIONS"},
        {52, "SQL_TIMEDATE_FUNCTIONS"},
        {53, "SQL_CONVERT_BIGINT"},
        {54, "SQL_CONVERT_BINARY"},
        {55, "SQL_CONVERT_BIT"},
        {56, "SQL_CONVERT_CHAR"},
        {57, "SQL_CONVERT_DATE"},
        {58, "SQL_CONVERT_DECIMAL"},
        {59, "SQL_CONVERT_DOUBLE"},
        {60, "SQL_CONVERT_FLOAT"},
        {61, "SQL_CONVERT_INTEGER"},
        {62, "SQL_CONVERT_LONGVARCHAR"},
        {63, "SQL_CONVERT_NUMERIC"},
        {64, "SQL_CONVERT_REAL"},
        {65, "SQL_CONVERT_SMALLINT"},
        {66, "SQL_CONVERT_TIME"},
        {67, "SQL_CONVERT_TIMESTAMP"},
        {68, "SQL_CONVERT_TINYINT"},
        {69, "SQL_CONVERT_VARBINARY"},
        {70, "SQL_CONVERT_VARCHAR"},
        {71, "SQL_CONVERT_LONGVARBINARY"},
        {72, "SQL_TXN_ISOLATION_OPTION"},
        {73, "SQL_INTEGRITY"},
        {74, "SQL_CORRELATION_NAME"},
        {75, "SQL_NON_NULLABLE_COLUMNS"},
        {76, "SQL_DRIVER_HLIB"},
        {77, "SQL_DRIVER_ODBC_VER"},
        {78, "SQL_LOCK_TYPES"},
        {79, "SQL_POS_OPERATIONS"},
        {80, "SQL_POSITIONED_STATEMENTS"},
        {81, "SQL_GETDATA_EXTENSIONS"},
        {82, "SQL_BOOKMARK_PERSISTENCE"},
        {83, "SQL_STATIC_SENSITIVITY"},
        {84, "SQL_FILE_USAGE"},
        {85, "SQL_NULL_COLLATION"},
        {86, "SQL_ALTER_TABLE"},
        {87, "SQL_COLUMN_ALIAS"},
        {88, "SQL_GROUP_BY"},
        {89, "SQL_KEYWORDS"},
        {90, "SQL_ORDER_BY_COLUMNS_IN_SELECT"},
        {91, "SQL_OWNER_USAGE"},
        {92, "SQL_CATALOG_USAGE"},
        {93, "SQL_QUOTED_IDENTIFIER_CASE"},
        {94, "SQL_SPECIAL_CHARACTERS"},
        {95, "SQL_SUBQUERIES"},
        {96, "SQL_UNION"},
        {97, "SQL_MAX_COLUMNS_IN_GROUP_BY"},
        {98, "SQL_MAX_COLUMNS_IN_INDEX"},
        {99, "SQL_MAX_COLUMNS_IN_ORDER_BY"},
        {100, "SQL_MAX_COLUMNS_IN_SELECT"},
        {101, "SQL_MAX_COLUMNS_IN_TABLE"},
        {102, "SQL_MAX_INDEX_SIZE"},
        {103, "SQL_MAX_ROW_SIZE_INCLUDES_LONG"},
        {104, "SQL_MAX_ROW_SIZE"},
        {105, "SQL_MAX_STATEMENT_LEN"},
        {106, "SQL_MAX_TABLES_IN_SELECT"},
        {107, "SQL_MAX_USER_NAME_LEN"},
        {108, "SQL_MAX_CHAR_LITERAL_LEN"},
        {109, "SQL_TIMEDATE_ADD_INTERVALS"},
        {110, "SQL_TIMEDATE_DIFF_INTERVALS"},
        {111, "SQL_NEED_LONG_DATA_LEN"},
        {112, "SQL_MAX_BINARY_LITERAL_LEN"},
        {113, "SQL_LIKE_ESCAPE_CLAUSE"},
        {114, "SQL_CATALOG_LOCATION"},
        {115, "SQL_OJ_CAPABILITIES"},
        {116, "SQL_ACTIVE_ENVIRONMENTS"},
        {117, "SQL_ALTER_DOMAIN"},
        {118, "SQL_SQL_CONFORMANCE"},
        {119, "SQL_DATETIME_LITERALS"},
        {120, "SQL_BATCH_ROW_COUNT"},
        {121, "SQL_BATCH_SUPPORT"},
        {122, "SQL_CONVERT_WCHAR"},
        {123, "SQL_CONVERT_INTERVAL_DAY_TIME"},
        {124, "SQL_CONVERT_INTERVAL_YEAR_MONTH"},
        {125, "SQL_CONVERT_WLONGVARCHAR"},
        {126, "SQL_CONVERT_WVARCHAR"},
        {127, "SQL_CREATE_ASSERTION"},
        {128, "SQL_CREATE_CHARACTER_SET"},
        {129, "SQL_CREATE_COLLATION"},
        {130, "SQL_CREATE_DOMAIN"},
        {131, "SQL_CREATE_SCHEMA"},
        {132, "SQL_CREATE_TABLE"},
        {133, "SQL_CREATE_TRANSLATION"},
        {134, "SQL_CREATE_VIEW"},
        {135, "SQL_DRIVER_HDESC"},
        {136, "SQL_DROP_ASSERTION"},
        {137, "SQL_DROP_CHARACTER_SET"},
        {138, "SQL_DROP_COLLATION"},
        {139, "SQL_DROP_DOMAIN"},
        {140, "SQL_DROP_SCHEMA"},
        {141, "SQL_DROP_TABLE"},
        {142, "SQL_DROP_TRANSLATION"},
        {143, "SQL_DROP_VIEW"},
        {144, "SQL_DYNAMIC_CURSOR_ATTRIBUTES1"},
        {145, "SQL_DYNAMIC_CURSOR_ATTRIBUTES2"},
        {146, "SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1"},
        {147, "SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2"},
        {148, "SQL_INDEX_KEYWORDS"},
        {149, "SQL_INFO_SCHEMA_VIEWS"},
        {150, "SQL_KEYSET_CURSOR_ATTRIBUTES1"},
        {151, "SQL_KEYSET_CURSOR_ATTRIBUTES2"},
        {152, "SQL_ODBC_INTERFACE_CONFORMANCE"},
        {153, "SQL_PARAM_ARRAY_ROW_COUNTS"},
        {154, "SQL_PARAM_ARRAY_SELECTS"},
        {155, "SQL_SQL92_DATETIME_FUNCTIONS"},
        {156, "SQL_SQL92_FOREIGN_KEY_DELETE_RULE"},
        {157, "SQL_SQL92_FOREIGN_KEY_UPDATE_RULE"},
        {158, "SQL_SQL92_GRANT"},
        {159, "SQL_SQL92_NUMERIC_VALUE_FUNCTIONS"},
        {160, "SQL_SQL92_PREDICATES"},
        {161, "SQL_SQL92_RELATIONAL_JOIN_OPERATORS"},
        {162, "SQL_SQL92_REVOKE"},
        {163, "SQL_SQL92_ROW_VALUE_CONSTRUCTOR"},
        {164, "SQL_SQL92_STRING_FUNCTIONS"},
        {165, "SQL_SQL92_VALUE_EXPRESSIONS"},
        {166, "SQL_STANDARD_CLI_CONFORMANCE"},
        {167, "SQL_STATIC_CURSOR_ATTRIBUTES1"},
        {168, "SQL_STATIC_CURSOR_ATTRIBUTES2"},
        {169, "SQL_AGGREGATE_FUNCTIONS"},
        {170, "SQL_DDL_INDEX"},
        {171, "SQL_DM_VER"},
        {172, "SQL_INSERT_STATEMENT"},
        {173, "SQL_CONVERT_GUID"},
        {10000, "SQL_XOPEN_CLI_YEAR"},
        {10001, "SQL_CURSOR_SENSITIVITY"},
        {10002, "SQL_DESCRIBE_PARAMETER"},
        {10003, "SQL_CATALOG_NAME"},
        {10004, "SQL_COLLATION_SEQ"},
        {10005, "SQL_MAX_IDENTIFIER_LEN"},
        {10021, "SQL_ASYNC_MODE"},
        {10022, "SQL_MAX_ASYNC_CONCURRENT_STATEMENTS"},
        {10023, "SQL_ASYNC_DBC_FUNCTIONS"},
        {10024, "SQL_DRIVER_AWARE_POOLING_SUPPORTED"},
        {10025, "SQL_ASYNC_NOTIFICATION"},
    };
    return s_names;
}

// Keyed by attribute number and used for log lines only. An attribute that is not listed still
// works and is merely logged as unknown.
const std::map<int32_t, const char*>& ConnectionAttributeNames()
{
    static const std::map<int32_t, const char*> s_names = {
        {101, "SQL_ATTR_ACCESS_MODE"},
        {115, "SQL_ATTR_ANSI_APP"},
        {117, "SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE"},
        {4, "SQL_ATTR_ASYNC_ENABLE"},
        {10001, "SQL_ATTR_AUTO_IPD"},
        {102, "SQL_ATTR_AUTOCOMMIT"},
        {1209, "SQL_ATTR_CONNECTION_DEAD"},
        {113, "SQL_ATTR_CONNECTION_TIMEOUT"},
        {109, "SQL_ATTR_CURRENT_CATALOG"},
        {114, "SQL_ATTR_DISCONNECT_BEHAVIOR"},
        {1207, "SQL_ATTR_ENLIST_IN_DTC"},
        {1208, "SQL_ATTR_ENLIST_IN_XA"},
        {103, "SQL_ATTR_LOGIN_TIMEOUT"},
        {10014, "SQL_ATTR_METADATA_ID"},
        {1, "SQL_ATTR_MAX_ROWS"},
        {112, "SQL_ATTR_PACKET_SIZE"},
        {111, "SQL_ATTR_QUIET_MODE"},
        {0, "SQL_ATTR_QUERY_TIMEOUT"},
        {108, "SQL_ATTR_TXN_ISOLATION"},
    };
    return s_names;
}

} // namespace

// The section of one call: a non-cancelable call holds the section lock to
// its end; a cancelable one only marks itself running, so that a cancel from
// another thread can reach the data store meanwhile.
struct Connection::CallFrame
{
    CallFrame(Connection& connection, CallKind kind) : m_connection(connection), m_kind(kind)
    {
        // Both kinds enter the section first, so a cancelable call also waits for a running
        // non-cancelable one. It then leaves at once, and from there other calls may enter while
        // it runs.
        m_connection.m_sectionLock.Enter();
        if (CallKind::CANCELABLE == kind)
        {
            ++m_connection.m_cancelableCallCount;
            m_connection.m_sectionLock.Leave();
        }
    }
    ~CallFrame()
    {
        if (CallKind::CANCELABLE == m_kind)
        {
            // The counter is shared between threads, so the section is entered again just to lower
            // it. This runs on exceptions too, which keeps the count balanced.
            CriticalSectionLock lock(m_connection.m_sectionLock);
            --m_connection.m_cancelableCallCount;
        }
        else
        {
            m_connection.m_sectionLock.Leave();
        }
    }

    Connection& m_connection;
    CallKind m_kind;
};

// The diagnostics and the log are taken from the member m_dataStoreConnection, as the parameter
// has been moved from by then. That member must therefore stay declared ahead of both.
Connection::Connection(Environment& environment, AutoPtr<DSI::IConnection> dataStoreConnection,
                       AutoPtr<ICredentials> credentials)
    : m_isAsyncFunctionsEnabled(false), m_transactionManager(*this), m_statementCount(0),
      m_activeStatementCount(0), m_isConnected(false), m_isBrowseInProgress(false),
      m_environment(environment), m_dataStoreConnection(std::move(dataStoreConnection)),
      m_diagnostics(GetMessageSource(*m_dataStoreConnection), orvel_wstring(u""), orvel_wstring(u"")),
      m_log(m_dataStoreConnection->GetLog()), m_cancelableCallCount(0),
      m_credentials(std::move(credentials)), m_isAutoCommitOffRequested(false),
      m_isAsyncStatementsEnabled(false), m_handle(0)
{
    m_attributes.reset(new ConnectionAttributes(*this, m_diagnostics));
    // The application chose its ODBC version on the environment, and the connection's diagnostics
    // follow that choice. CatalogArguments::Pack reads the version from here as well.
    m_diagnostics.SetOdbcVersion(environment.GetDiagnostics().GetOdbcVersion());

    // These are the connection's own answers to SQLGetInfo. GetInfo reaches them last, so a value
    // is used only if its info type is not mapped to a driver, environment or connection property.
    InsertInfoValue(SQL_NEED_LONG_DATA_LEN, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"N")));
    InsertInfoValue(SQL_SCROLL_OPTIONS, AttributeData::MakeNewUInt32AttributeData(SQL_SO_FORWARD_ONLY));
    InsertInfoValue(SQL_FETCH_DIRECTION, AttributeData::MakeNewInt32AttributeData(SQL_FD_FETCH_NEXT));
    InsertInfoValue(SQL_LOCK_TYPES, AttributeData::MakeNewInt32AttributeData(SQL_LCK_EXCLUSIVE));
    InsertInfoValue(SQL_ODBC_API_CONFORMANCE, AttributeData::MakeNewInt16AttributeData(SQL_OAC_LEVEL2));
    InsertInfoValue(SQL_POS_OPERATIONS, AttributeData::MakeNewInt32AttributeData(0));
    InsertInfoValue(SQL_POSITIONED_STATEMENTS, AttributeData::MakeNewInt32AttributeData(0));
    InsertInfoValue(SQL_SCROLL_CONCURRENCY,
                    AttributeData::MakeNewInt32AttributeData(SQL_SCCO_READ_ONLY | SQL_SCCO_LOCK));
    InsertInfoValue(SQL_STATIC_SENSITIVITY,
                    AttributeData::MakeNewInt32AttributeData(SQL_SS_ADDITIONS | SQL_SS_DELETIONS));
    InsertInfoValue(SQL_ODBC_SAG_CLI_CONFORMANCE,
                    AttributeData::MakeNewInt16AttributeData(SQL_OSCC_NOT_COMPLIANT));
    // Driver property 12: SQLGetData reads columns in any order and after bound ones.
    const AttributeData* anyOrder =
        m_dataStoreConnection->GetParentEnvironment()->GetParentDriver()->GetProperty(12);
    // A driver without the property counts as not supporting it.
    const bool isAnyOrder = (nullptr != anyOrder) && (1 == anyOrder->GetInt16Value());
    // With any order the bits 1, 2, 4 and 8 add up to 15; otherwise only the block bit, 4, is
    // reported.
    InsertInfoValue(SQL_GETDATA_EXTENSIONS,
                    AttributeData::MakeNewUInt32AttributeData(
                        isAnyOrder ? (SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BLOCK | SQL_GD_BOUND)
                                   : SQL_GD_BLOCK));

    // Registered at the end, when the members a transaction event may touch have been built.
    m_dataStoreConnection->RegisterTransactionStateListener(&m_transactionManager);
}

// Each step has its own try block, so that a failure in one is logged and the later ones still
// run; an exception leaving a destructor would end the process. Statements go before descriptors,
// and both go before the data store connection is closed.
Connection::~Connection()
{
    try
    {
        DeleteAllStatements();
    }
    catch (...)
    {
        DSI::DSILogUtilities::LogCurrentFailure(m_log, NAMESPACE, CLASS_NAME, "~Connection");
    }
    // No call may be made on a statement of a freed connection.
    m_retiredStatements.clear();
    try
    {
        DeleteAllAppDescriptors();
    }
    catch (...)
    {
        DSI::DSILogUtilities::LogCurrentFailure(m_log, NAMESPACE, CLASS_NAME, "~Connection");
    }
    try
    {
        // A browse that was never completed also has to be ended at the data store, although the
        // connection does not count as connected.
        if (IsConnected() || IsBrowseInProgress())
        {
            m_dataStoreConnection->Disconnect();
        }
    }
    catch (...)
    {
        DSI::DSILogUtilities::LogCurrentFailure(m_log, NAMESPACE, CLASS_NAME, "~Connection");
    }
    // The attributes hold references to this connection and its diagnostics, so they go while both
    // still exist. The data store connection is released after them and after the last step that
    // logs through the log it provided.
    m_attributes.reset();
    m_settings.reset();
    m_dataStoreConnection.Reset();
}

void Connection::InsertInfoValue(uint16_t infoType, AutoPtr<AttributeData> value)
{
    // Replaces an earlier value of the same type. No lock is taken here: the constructor runs
    // alone, and CacheDataSourceName already holds m_infoLock.
    m_infoValues[infoType] = std::move(value);
}

// ---- the method frame ----

SQLRETURN Connection::WithWarnings(SQLRETURN result)
{
    // Only a plain success is changed. SQL_ERROR, SQL_NEED_DATA and SQL_NO_DATA pass through even
    // when a warning is present.
    return ((SQL_SUCCESS == result) && m_diagnostics.HasWarning()) ? SQLRETURN(SQL_SUCCESS_WITH_INFO)
                                                                   : result;
}

// The locks are taken in a fixed order, connection lock, use, then the section in CallFrame, and
// are released in reverse. LOCK takes just the connection lock, READ adds a shared use, WRITE an
// exclusive one, STATEMENT takes a shared use without the connection lock, and NOTHING takes
// neither. Statement calls can therefore run beside each other and beside a READ call, while a
// WRITE call has to wait for them.
SQLRETURN Connection::Run(const char* methodName, CallKind kind, Hold hold, const char* stepEvent,
                          const std::function<SQLRETURN(ConnectionState&)>& body,
                          const std::function<void()>& logDetail)
{
    std::unique_ptr<CriticalSectionLock> connectionLock;
    if ((Hold::LOCK == hold) || (Hold::READ == hold) || (Hold::WRITE == hold))
    {
        connectionLock.reset(new CriticalSectionLock(m_connectionLock));
    }
    std::unique_ptr<ConnectionUse::Scope> use;
    if (Hold::WRITE == hold)
    {
        use.reset(new ConnectionUse::Scope(m_use, ConnectionUse::Mode::EXCLUSIVE));
    }
    else if ((Hold::READ == hold) || (Hold::STATEMENT == hold))
    {
        use.reset(new ConnectionUse::Scope(m_use, ConnectionUse::Mode::SHARED,
                                           (Hold::STATEMENT == hold) && !AsyncApiTask::IsRunningOnThisThread()));
    }
    // Sent once the locks are held, so a listener that sees "GetConnectionLock_SQLExecute" knows
    // that the call is past its waiting.
    SendStepEvent("GetConnectionLock_", stepEvent);
    SQLRETURN result = SQL_ERROR;
    {
        CallFrame frame(*this, kind);
        // The work runs inside the frame, so errors are posted to the diagnostics before the
        // section is left.
        result = RunCatching(methodName, [&] {
            DSI::DSITrace::LogEntry(m_log, NAMESPACE, CLASS_NAME, methodName);
            // A statement call leaves the connection's diagnostics alone,
            // and so does freeing a statement or a descriptor unless the
            // free fails: a call on that handle, which another thread may
            // make between a failed connection call and the reading of its
            // record.
            const bool isFree = (0 == std::strcmp("SQLFreeHandle", methodName));
            if ((Hold::STATEMENT != hold) && !isFree)
            {
                m_diagnostics.Clear();
            }
            // The detail text is built only at this level, which spares the formatting of catalog
            // arguments on ordinary calls.
            if (logDetail && IsLevelOn(m_log, 4))
            {
                logDetail();
            }
            if (!isFree)
            {
                // The state is looked up here, with the locks held, and not by the caller: while
                // waiting for them another call may have connected, disconnected or added a
                // statement.
                return body(GetCurrentState());
            }
            try
            {
                return body(GetCurrentState());
            }
            catch (...)
            {
                // Old records go only now that the free has failed, so the record RunCatching
                // posts for this exception stands alone.
                m_diagnostics.Clear();
                throw;
            }
        });
        if (CallKind::NON_CANCELABLE == kind)
        {
            // Still inside the section, as the host expects.
            SendStepEvent("FreeConnectionLock_", stepEvent);
            return result;
        }
    }
    // A cancelable call has already left its section, but its connection lock and use are held
    // until the return.
    SendStepEvent("FreeConnectionLock_", stepEvent);
    return result;
}

// Runs a call made on a statement without taking the connection lock, so calls on different
// statements do not wait for each other. The count is held until Run has returned, and
// DeleteAllStatements waits for it to drop before it retires any statement.
SQLRETURN Connection::RunForStatement(Statement& statement, const char* methodName, const char* stepEvent,
                                      const std::function<SQLRETURN(ConnectionState&)>& body,
                                      const std::function<void()>& logDetail)
{
    // Counted before it waits for the use, as in the statement's own frame.
    std::optional<ConnectionUse::CountedCall> countedCall;
    // A task's thread is not counted; only calls on other threads are admitted or refused here.
    if (!AsyncApiTask::IsRunningOnThisThread())
    {
        countedCall.emplace(m_use);
        if (countedCall->IsRefused())
        {
            // The connection is closing. The statement produces the error, so the application
            // finds it on the handle it called.
            return statement.RefuseCountedCall();
        }
    }
    return Run(methodName, CallKind::CANCELABLE, Hold::STATEMENT, stepEvent, body, logDetail);
}

// The inner try deals with missing values and the outer one with everything else. An exception
// thrown again by the inner handler is still inside the outer try, so it is posted there like any
// other failure.
SQLRETURN Connection::RunCatching(const char* methodName, const std::function<SQLRETURN()>& body)
{
    try
    {
        try
        {
            return body();
        }
        catch (const NoDataException&)
        {
            // An attribute without a value is no error.
            if (0 == std::string("SQLGetConnectAttr").compare(methodName))
            {
                return SQL_NO_DATA;
            }
            throw;
        }
    }
    catch (const ErrorException&)
    {
        // Posts the exception being handled, so it has to be called from within the handler.
        return m_diagnostics.PostCurrentFailure(m_log, CLASS_NAME, methodName);
    }
    catch (...)
    {
        // SQLGetInfoW leaves anything else to the dispatch layer's boundary.
        if (0 == std::string("SQLGetInfoW").compare(methodName))
        {
            throw;
        }
        return m_diagnostics.PostCurrentFailure(m_log, CLASS_NAME, methodName);
    }
}

// Each thread has its own step record, found through the driver's key. Calls that pass no event
// name return before any string is built.
void Connection::SendStepEvent(const char* prefix, const char* event)
{
    pthread_key_t* key = DSI::DSIDriverSingleton::GetStepKey();
    if ((nullptr == event) || (nullptr == key))
    {
        return;
    }
    SyncPointNotifier::NotifyEvent(static_cast<StepRecord*>(pthread_getspecific(*key)),
                                   (std::string(prefix) + event).c_str());
}

// ---- the ODBC methods ----

SQLRETURN Connection::SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE* outputHandle)
{
    // When the connection lock is bypassed, the call still holds the section lock to its end
    // because it is non-cancelable. Allocating and freeing handles therefore remain serialized
    // with each other.
    return Run("SQLAllocHandle", CallKind::NON_CANCELABLE,
               Driver::IsConnectionLockBypassed() ? Hold::NOTHING : Hold::LOCK, "SQLAllocHandle",
               [&](ConnectionState& state) {
                   return WithWarnings(state.SQLAllocHandle(*this, handleType, outputHandle));
               });
}

// Runs after each connect or browse step that returned, successful or not. The order matters: the
// deferred auto-commit setting is applied before the connection is marked connected, and the flag
// is read back after that, so the transaction manager ends up with the value actually in force.
void Connection::AfterConnect(SQLRETURN result)
{
    // Statement calls are admitted again after a disconnect.
    m_use.EndClose();
    // SQL_NEED_DATA from a browse step is no success here, so the connection stays unconnected
    // until the last step.
    if ((SQL_SUCCESS == result) || (SQL_SUCCESS_WITH_INFO == result))
    {
        ApplyDeferredAutoCommitOff();
        SetConnected(true);
    }
    RefreshAutoCommitFlag();
    CacheDataSourceName();
}

// One step of a browse. SQL_NEED_DATA means the application has to supply more, and marking the
// browse as in progress makes GetCurrentState choose state 3 for the next step. The flag is not
// cleared here after the final step; that does no harm to the choice, as the connected flag is
// looked at first.
SQLRETURN Connection::SQLBrowseConnectW(const SQLWCHAR* input, SQLSMALLINT inputLength, SQLWCHAR* output,
                                        SQLSMALLINT bufferLength, SQLSMALLINT* outputLength)
{
    return Run("SQLBrowseConnectW", CallKind::CANCELABLE, Hold::WRITE, nullptr, [&](ConnectionState& state) {
        const SQLRETURN result =
            state.SQLBrowseConnectW(*this, input, inputLength, output, bufferLength, outputLength);
        if (SQL_NEED_DATA == result)
        {
            SetBrowseInProgress(true);
        }
        AfterConnect(result);
        return WithWarnings(result);
    });
}

// Takes the use alone, so no statement call can run while the connection changes. It is
// cancelable, because a connect may wait long on the data store.
SQLRETURN Connection::SQLConnectW(const SQLWCHAR* serverName, SQLSMALLINT serverNameLength,
                                  const SQLWCHAR* userName, SQLSMALLINT userNameLength,
                                  const SQLWCHAR* authentication, SQLSMALLINT authenticationLength)
{
    return Run("SQLConnectW", CallKind::CANCELABLE, Hold::WRITE, nullptr, [&](ConnectionState& state) {
        const SQLRETURN result = state.SQLConnectW(*this, serverName, serverNameLength, userName,
                                                   userNameLength, authentication, authenticationLength);
        AfterConnect(result);
        // The data store may know its locale only after the connect, so it is read here and passed
        // on to the diagnostics.
        UpdateLocale();
        return WithWarnings(result);
    });
}

// The three conditions are checked in order and the first failure stops the rest: start closing,
// find each statement idle, commit the close. After success the use stays closed, so late
// statement calls are refused until AfterConnect opens it.
SQLRETURN Connection::SQLDisconnect()
{
    // A statement call of another thread still runs in its own frame, and
    // the Driver Manager frees its statements once the disconnect succeeds:
    // refused, the call left to end (SQLCancel ends it). While it decides,
    // the calls that start wait, and refuse it; once it goes on, the calls
    // that start are refused. A fetch on its statement's own path holds the
    // statement's lock.
    if (!m_use.BeginClose() || !AreStatementsIdle() || !m_use.CommitClose())
    {
        // The attempt is withdrawn first, so that statement calls which waited for the decision
        // can go on.
        m_use.EndClose();
        // No lock is taken for this error: the running call holds the use, and waiting for it
        // would block the disconnect until that call ends.
        return Run("SQLDisconnect", CallKind::NON_CANCELABLE, Hold::NOTHING, nullptr, [&](ConnectionState&) {
            m_diagnostics.PostError(DIAG_HY010, COMPONENT_ID_ODBC, orvel_wstring(u"StmtRunningDuringDisconn"),
                                    UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
            return SQLRETURN(SQL_ERROR);
        });
    }
    // Tasks are cancelled before the use is taken alone, which they share.
    CancelRunningCalls(nullptr);
    const SQLRETURN result = Disconnect();
    if (!SQL_SUCCEEDED(result))
    {
        // Still connected, for instance because of an open transaction, so statement calls must be
        // admitted again.
        m_use.EndClose();
    }
    return result;
}

// Tells whether each statement's lock becomes free in time. The deadline is set once for the whole
// list, so ten busy statements cost about 100 ms together and not 100 ms each.
bool Connection::AreStatementsIdle()
{
    // Freeing a descriptor holds its statements' locks for a moment; a fetch
    // holds its statement's for as long as it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    CriticalSectionLock lock(m_statementListLock);
    for (const auto& statement : m_statements)
    {
        if (!statement->IsLockFreeBy(deadline))
        {
            return false;
        }
    }
    return true;
}

// The second half of a disconnect, run with the use taken alone. An open transaction is refused
// with 25000, leaving the connection and its cursors untouched.
SQLRETURN Connection::Disconnect()
{
    return Run("SQLDisconnect", CallKind::CANCELABLE, Hold::WRITE, nullptr, [&](ConnectionState&) {
        if (m_transactionManager.IsTransactionOpen())
        {
            m_diagnostics.PostError(DIAG_25000, COMPONENT_ID_ODBC,
                                    orvel_wstring(u"OutstandingTransDuringDisconn"), UNKNOWN_ROW_NUMBER,
                                    UNKNOWN_COLUMN_NUMBER);
            return SQLRETURN(SQL_ERROR);
        }
        // Under auto-commit an open cursor alone is enough for GetCurrentState to choose state 6,
        // so the cursors are closed first. With auto-commit off, the check above has already ruled
        // out an open transaction.
        if (m_transactionManager.IsAutoCommit())
        {
            CloseActiveCursors();
        }
        // The state is chosen again: closing the cursors may have left C6.
        const SQLRETURN result = GetCurrentState().SQLDisconnect(*this);
        // Reached only if the state's disconnect returned; an exception skips both lines and
        // leaves the flags as they were.
        SetConnected(false);
        SetBrowseInProgress(false);
        return WithWarnings(result);
    });
}

// Works like SQLConnectW, with a connection string in and the completed one out. The window and
// the completion mode are passed on to the state unchanged.
SQLRETURN Connection::SQLDriverConnectW(SQLHWND window, const SQLWCHAR* input, SQLSMALLINT inputLength,
                                        SQLWCHAR* output, SQLSMALLINT bufferLength, SQLSMALLINT* outputLength,
                                        SQLUSMALLINT completion)
{
    return Run("SQLDriverConnectW", CallKind::CANCELABLE, Hold::WRITE, nullptr, [&](ConnectionState& state) {
        const SQLRETURN result = state.SQLDriverConnectW(*this, window, input, inputLength, output,
                                                         bufferLength, outputLength, completion);
        AfterConnect(result);
        return WithWarnings(result);
    });
}

SQLRETURN Connection::SQLEndTran(SQLSMALLINT handleType, SQLSMALLINT completionType)
{
    return Run("SQLEndTran", CallKind::CANCELABLE, Hold::READ, nullptr, [&](ConnectionState& state) {
        // Nothing to commit or roll back: the call succeeds without asking the state or the data
        // store. Ending a transaction twice is therefore no error.
        if (!m_transactionManager.IsTransactionOpen())
        {
            return SQLRETURN(SQL_SUCCESS);
        }
        return WithWarnings(state.SQLEndTran(*this, handleType, completionType));
    });
}

SQLRETURN Connection::SQLExecute(Statement& statement)
{
    // The method name and the step event are separate arguments because they can differ, as in
    // SQLExecDirectW, whose event has no W.
    return RunForStatement(statement, "SQLExecute", "SQLExecute", [&](ConnectionState& state) {
        return WithWarnings(state.SQLExecute(*this, statement));
    });
}

SQLRETURN Connection::SQLExecDirectW(Statement& statement, const SQLWCHAR* text, SQLINTEGER textLength)
{
    return RunForStatement(statement, "SQLExecDirectW", "SQLExecDirect", [&](ConnectionState& state) {
        return WithWarnings(state.SQLExecDirectW(*this, statement, text, textLength));
    });
}

SQLRETURN Connection::SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle)
{
    return Run("SQLFreeHandle", CallKind::NON_CANCELABLE,
               Driver::IsConnectionLockBypassed() ? Hold::NOTHING : Hold::LOCK, "SQLFreeHandle",
               [&](ConnectionState& state) {
                   // The state's call returns nothing, so a failure arrives as an exception and is
                   // turned into an error by RunCatching.
                   state.SQLFreeHandle(*this, handleType, handle);
                   // Success is returned without looking for warnings: a free does not clear the
                   // connection's diagnostics, so what they hold belongs to an earlier call.
                   return SQLRETURN(SQL_SUCCESS);
               });
}

SQLRETURN Connection::SQLGetConnectAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                        SQLINTEGER* stringLength)
{
    return Run(
        "SQLGetConnectAttr", CallKind::NON_CANCELABLE, Hold::READ, nullptr,
        [&](ConnectionState& state) {
            // An attribute without a value raises NoDataException, which RunCatching turns into
            // SQL_NO_DATA for this method alone.
            state.SQLGetConnectAttr(*this, attribute, value, bufferLength, stringLength);
            return WithWarnings(SQL_SUCCESS);
        },
        [&] {
            m_log->LogInfo(NAMESPACE, CLASS_NAME, "SQLGetConnectAttr", "Attribute: %s (%d)",
                           GetAttributeName(attribute), static_cast<int>(attribute));
        });
}

// Exceptions other than ErrorException are not posted for this method but passed to the caller, as
// RunCatching recognises it by its name. The name given here must match the one tested there.
SQLRETURN Connection::SQLGetInfoW(SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                                  SQLSMALLINT* stringLength)
{
    return Run(
        "SQLGetInfoW", CallKind::NON_CANCELABLE, Hold::READ, nullptr,
        [&](ConnectionState& state) {
            state.SQLGetInfoW(*this, infoType, value, bufferLength, stringLength);
            return WithWarnings(SQL_SUCCESS);
        },
        [&] {
            m_log->LogInfo(NAMESPACE, CLASS_NAME, "SQLGetInfoW", "InfoType: %s (%u)",
                           GetInfoTypeName(infoType), static_cast<unsigned>(infoType));
        });
}

SQLRETURN Connection::SQLNativeSqlW(const SQLWCHAR* input, SQLINTEGER inputLength, SQLWCHAR* output,
                                    SQLINTEGER bufferLength, SQLINTEGER* outputLength)
{
    // Holds the connection lock and shares the use, so the text can be translated while statements
    // run.
    return Run("SQLNativeSqlW", CallKind::NON_CANCELABLE, Hold::READ, nullptr, [&](ConnectionState& state) {
        state.SQLNativeSqlW(*this, input, inputLength, output, bufferLength, outputLength);
        return WithWarnings(SQL_SUCCESS);
    });
}

// Takes the use alone, so no statement call sees a setting change halfway.
SQLRETURN Connection::SQLSetConnectAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength)
{
    return Run(
        "SQLSetConnectAttr", CallKind::CANCELABLE, Hold::WRITE, nullptr,
        [&](ConnectionState& state) {
            state.SQLSetConnectAttr(*this, attribute, value, stringLength);
            return WithWarnings(SQL_SUCCESS);
        },
        [&] {
            m_log->LogInfo(NAMESPACE, CLASS_NAME, "SQLSetConnectAttr", "Attribute: %s (%d)",
                           GetAttributeName(attribute), static_cast<int>(attribute));
        });
}

SQLRETURN Connection::SQLGetFunctions(SQLUSMALLINT functionId, SQLUSMALLINT* supported)
{
    return Run("SQLGetFunctions", CallKind::NON_CANCELABLE, Hold::READ, nullptr, [&](ConnectionState& state) {
        return WithWarnings(state.SQLGetFunctions(*this, functionId, supported));
    });
}

// Entered from CatalogArguments::CatalogCall with the packed list. Like executing a statement, it
// is counted, shares the use and can be cancelled.
SQLRETURN Connection::ExecuteCatalogFunction(Statement& statement, int32_t catalogFunction,
                                             const std::vector<Variant>& arguments)
{
    return RunForStatement(
        statement, "ExecuteCatalogFunction", "ExecuteCatalogFunction",
        [&](ConnectionState& state) {
            return WithWarnings(state.ExecuteCatalogFunction(*this, statement, catalogFunction, arguments));
        },
        [&] {
            // The text is built while this call runs, so c_str stays valid for it.
            m_log->LogInfo(NAMESPACE, CLASS_NAME, "ExecuteCatalogFunction", "%d(%s)",
                           static_cast<int>(catalogFunction), FormatCatalogArguments(arguments).c_str());
        });
}

// ---- status and state ----

ConnectionState& Connection::GetCurrentState()
{
    // The transaction flags are read first, never under the status lock: a
    // statement told of an end under the manager's lock takes the status
    // lock, so the two are never nested in opposite orders.
    bool isTransactionOpen = false;
    // Both flags are fetched in one call, and the status lock below is taken only afterwards.
    bool isAutoCommit = true;
    m_transactionManager.GetFlags(isTransactionOpen, isAutoCommit);
    int32_t state = 2;
    {
        CriticalSectionLock lock(m_statusLock);
        if (m_isConnected)
        {
            // With auto-commit on, an active statement counts as a transaction. With it off, the
            // same statement leads to state 5 unless a transaction is open.
            if (isTransactionOpen || (isAutoCommit && (0 < m_activeStatementCount)))
            {
                state = 6;
            }
            else
            {
                // Connected with no transaction: state 4 has no statements, state 5 has at least
                // one. For example, two idle statements give 5, and freeing both gives 4.
                state = (0 < m_statementCount) ? 5 : 4;
            }
        }
        else
        {
            state = m_isBrowseInProgress ? 3 : 2;
        }
    }
    // The driver supplies the state object for the number. The choice reflects this moment only,
    // so callers ask again after a step that can change it, as Disconnect does.
    return m_environment.GetDriver().GetConnectionState(state);
}

bool Connection::IsConnected()
{
    CriticalSectionLock lock(m_statusLock);
    return m_isConnected;
}

bool Connection::IsBrowseInProgress()
{
    CriticalSectionLock lock(m_statusLock);
    return m_isBrowseInProgress;
}

void Connection::SetConnected(bool isConnected)
{
    CriticalSectionLock lock(m_statusLock);
    m_isConnected = isConnected;
}

void Connection::SetBrowseInProgress(bool isBrowseInProgress)
{
    CriticalSectionLock lock(m_statusLock);
    m_isBrowseInProgress = isBrowseInProgress;
}

uint64_t Connection::GetStatementCount()
{
    CriticalSectionLock lock(m_statusLock);
    return m_statementCount;
}

uint64_t Connection::GetActiveStatementCount()
{
    CriticalSectionLock lock(m_statusLock);
    return m_activeStatementCount;
}

bool Connection::HasOpenTransaction()
{
    return m_transactionManager.IsTransactionOpen();
}

// Waits while a non-cancelable call of another thread holds the section, since such a call keeps
// the lock to its end.
bool Connection::IsCancelableCallRunning()
{
    CriticalSectionLock lock(m_sectionLock);
    return 0 != m_cancelableCallCount;
}

// ---- information ----

AutoPtr<AttributeData> Connection::GetInfo(uint16_t infoType)
{
    // The sources are asked in a fixed order: driver, environment, data store connection and last
    // the connection's own values. The caller receives an object of its own and may keep it.
    int32_t key = 0;
    DSI::IEnvironment* environment = m_dataStoreConnection->GetParentEnvironment();
    if (AttributeKeyMaps::FindDriverInfoKey(infoType, key))
    {
        return environment->GetParentDriver()->GetProperty(key)->Clone();
    }
    if (AttributeKeyMaps::FindEnvironmentInfoKey(infoType, key))
    {
        return environment->GetProperty(key)->Clone();
    }
    if (AttributeKeyMaps::FindConnectionInfoKey(infoType, key))
    {
        return m_dataStoreConnection->GetProperty(key);
    }
    // Only the connection's own values need this lock. The copy is made before the lock is left,
    // so a change by another thread cannot reach it. An unknown type gives an empty pointer.
    CriticalSectionLock lock(m_infoLock);
    const auto found = m_infoValues.find(infoType);
    return (m_infoValues.end() == found) ? AutoPtr<AttributeData>() : found->second->Clone();
}

void Connection::CacheDataSourceName()
{
    CriticalSectionLock lock(m_infoLock);
    // The lock covers both the search and the insert, so two calls cannot each find the name
    // missing and store it.
    if (m_infoValues.end() == m_infoValues.find(SQL_DATA_SOURCE_NAME))
    {
        // The first name stays for the connection's life.
        InsertInfoValue(SQL_DATA_SOURCE_NAME, AttributeData::MakeNewWStringAttributeData(
                                                  m_dataStoreConnection->GetDataSourceName()));
    }
}

// ---- after a connect ----

void Connection::ApplyDeferredAutoCommitOff()
{
    // SQL_TXN_CAPABLE of 0 means that the data store has no transactions, so there is no
    // auto-commit to switch off. The request flag is not cleared here, and a later connect applies
    // it again.
    const AutoPtr<AttributeData> capable = GetInfo(SQL_TXN_CAPABLE);
    if (!m_isAutoCommitOffRequested || capable.IsNull() || (0 == capable->GetUInt16Value()))
    {
        return;
    }
    m_attributes->SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF, SQL_IS_INTEGER);
    // The value is read back instead of assumed, so the transaction manager follows what the
    // attribute really holds after the set.
    const AutoPtr<AttributeData> value = m_attributes->GetAttributeValue(SQL_ATTR_AUTOCOMMIT);
    m_transactionManager.SetAutoCommit(!value.IsNull() && (SQL_AUTOCOMMIT_ON == value->GetUInt32Value()));
}

// Brings the transaction manager in line with the attribute. A missing value, whether reported by
// an exception or as an empty pointer, counts as on, which is the ODBC default.
void Connection::RefreshAutoCommitFlag()
{
    AutoPtr<AttributeData> value;
    try
    {
        value = m_attributes->GetAttributeValue(SQL_ATTR_AUTOCOMMIT);
    }
    catch (const NoDataException&)
    {}
    m_transactionManager.SetAutoCommit(value.IsNull() || (SQL_AUTOCOMMIT_ON == value->GetUInt32Value()));
}

void Connection::UpdateLocale()
{
    m_locale = m_dataStoreConnection->GetLocale();
    // A data store without a locale of its own falls back to the driver's configured one.
    if (m_locale.empty())
    {
        m_locale = OrvelSettingReader::GetDriverLocale();
    }
    m_diagnostics.SetLocale(m_locale);
}

void Connection::SetConnectionSettings(std::unique_ptr<ConnectionSettingSet> settings)
{
    // Compared by address: different settings replace and destroy the old ones, and null simply
    // removes them.
    if (settings.get() != m_settings.get())
    {
        m_settings = std::move(settings);
    }
    else
    {
        settings.release(); // the same object: it is kept, not destroyed twice
    }
}

// Remembers the choice and passes it on to the statements that exist now. The list lock keeps
// statements from being added or removed during the loop.
void Connection::SetAsyncEnable(bool isEnabled)
{
    m_isAsyncStatementsEnabled = isEnabled;
    CriticalSectionLock lock(m_statementListLock);
    for (const auto& statement : m_statements)
    {
        // The attribute's value travels in the pointer argument itself, as ODBC does for integer
        // attributes; it is not an address.
        statement->SQLSetStmtAttrW(SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(isEnabled ? 1 : 0), 0);
    }
}

// ---- statements ----

void Connection::SetCursorNameForStatement(const orvel_wstring& name, Statement& statement)
{
    DSI::DSITrace::LogEntry(m_log, NAMESPACE, CLASS_NAME, "SetCursorNameForStatement");
    const AutoPtr<AttributeData> maximum = GetInfo(SQL_MAX_CURSOR_NAME_LEN);
    // A maximum of 0 means no limit. With a maximum of 18, a name of length 18 is accepted and one
    // of 19 raises 34000.
    if (!maximum.IsNull() && (0 != maximum->GetUInt16Value()) &&
        (name.GetLength() > maximum->GetUInt16Value()))
    {
        throw ErrorException(DIAG_34000, COMPONENT_ID_ODBC, orvel_wstring(u"CursorNameTooLong"));
    }
    // Held from the search to the assignment, so two statements cannot both find a name free and
    // take it. The statement's own name is skipped, which allows setting the same name again.
    CriticalSectionLock lock(m_statementListLock);
    for (const auto& other : m_statements)
    {
        if ((other.get() != &statement) && (other->GetCursorName() == name))
        {
            throw ErrorException(DIAG_3C000, COMPONENT_ID_ODBC, orvel_wstring(u"DuplicateCursorName"));
        }
    }
    statement.SetCursorName(name);
}

// Takes over the statement. The list lock is left before the status lock is taken, so this method
// never holds both.
void Connection::AddStatement(std::unique_ptr<Statement> statement)
{
    {
        CriticalSectionLock lock(m_statementListLock);
        m_statements.push_back(std::move(statement));
    }
    CriticalSectionLock lock(m_statusLock);
    ++m_statementCount;
}

bool Connection::HasStatement(Statement& statement)
{
    CriticalSectionLock lock(m_statementListLock);
    // Compares addresses only and reads nothing from the statement passed in.
    return m_statements.end() !=
           std::find_if(m_statements.begin(), m_statements.end(),
                        [&](const std::unique_ptr<Statement>& s) { return s.get() == &statement; });
}

// Takes the statement off the list, destroys it and corrects both counts. A statement that is not
// on the list raises an error before any count changes.
void Connection::RemoveStatement(Statement& statement)
{
    // Asked now, because the statement no longer exists when the counts are changed below.
    const bool hadCursor = HasCursor(statement);
    {
        CriticalSectionLock lock(m_statementListLock);
        const auto found =
            std::find_if(m_statements.begin(), m_statements.end(),
                         [&](const std::unique_ptr<Statement>& s) { return s.get() == &statement; });
        if (m_statements.end() == found)
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidStmt"));
        }
        // The last statement takes the free place, so nothing has to be shifted: removing A from
        // A, B, C leaves C, B. The order of the list carries no meaning. The pop then destroys the
        // statement, and the reference must not be used after it.
        std::swap(*found, m_statements.back());
        m_statements.pop_back();
    }
    CriticalSectionLock lock(m_statusLock);
    // Both counts are checked before they are lowered, as they are unsigned and would wrap around
    // below 0.
    if (hadCursor && (0 < m_activeStatementCount))
    {
        --m_activeStatementCount;
    }
    if (0 < m_statementCount)
    {
        --m_statementCount;
    }
}

// Empties the list in stages: unregister the handles so that no new call finds a statement, wait
// for the calls that did, then retire the statements. They are kept in m_retiredStatements and not
// destroyed, since a late call may still hold a pointer to one.
void Connection::DeleteAllStatements()
{
    uint64_t withCursor = 0;
    uint64_t count = 0;
    {
        CriticalSectionLock lock(m_statementListLock);
        // The statements of the disconnect before go: a call that found one
        // uncounted entered its frame and was refused a whole session ago,
        // and a connection reconnected many times keeps no more than one
        // session's statements. Room first: a disconnect that cannot keep
        // them fails unchanged.
        m_retiredStatements.clear();
        // With the room reserved, the moves below cannot fail halfway through the list.
        m_retiredStatements.reserve(m_statements.size());
        Driver& driver = m_environment.GetDriver();
        for (auto& statement : m_statements)
        {
            if (HasCursor(*statement))
            {
                ++withCursor;
            }
            // The value leaves the table before the statement goes.
            driver.UnregisterStatement(statement->GetHandle());
            ++count;
        }
        // A call counts itself in the step that finds its statement, which
        // the removal waits for: the calls that found one are counted now,
        // are refused and end.
        m_use.AwaitCountedCalls();
        for (auto& statement : m_statements)
        {
            statement->Retire();
            m_retiredStatements.push_back(std::move(statement));
        }
        // The entries are null after the moves, so this only drops the empty places.
        m_statements.clear();
    }
    CriticalSectionLock lock(m_statusLock);
    // Subtracts no more than is there, as the counts are kept under another lock: 3 found with an
    // active count of 2 leaves 0, not a huge unsigned number.
    m_activeStatementCount -= std::min(withCursor, m_activeStatementCount);
    m_statementCount -= std::min(count, m_statementCount);
}

void Connection::AddAppDescriptor(std::unique_ptr<ExplicitAppDescriptor> descriptor)
{
    CriticalSectionLock lock(m_descriptorListLock);
    m_appDescriptors.push_back(std::move(descriptor));
}

bool Connection::HasAppDescriptor(Descriptor& descriptor)
{
    // Searches only the explicitly allocated descriptors of this connection, by address. A
    // descriptor that belongs to a statement is not on this list and gives false.
    CriticalSectionLock lock(m_descriptorListLock);
    return m_appDescriptors.end() != std::find_if(m_appDescriptors.begin(), m_appDescriptors.end(),
                                                  [&](const std::unique_ptr<ExplicitAppDescriptor>& d) {
                                                      return d.get() == &descriptor;
                                                  });
}

void Connection::RemoveAppDescriptor(Descriptor& descriptor)
{
    // Destroyed after the list lock is left: its end tells the statements
    // that use it, which take their own locks, and a statement may look at
    // this list while it holds its lock.
    std::unique_ptr<ExplicitAppDescriptor> removed;
    {
        CriticalSectionLock lock(m_descriptorListLock);
        const auto found = std::find_if(
            m_appDescriptors.begin(), m_appDescriptors.end(),
            [&](const std::unique_ptr<ExplicitAppDescriptor>& d) { return d.get() == &descriptor; });
        if (m_appDescriptors.end() == found)
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidExplAppDesc"));
        }
        // Moves the descriptor to the end so that it can be taken out without shifting the others.
        // Ownership passes to the local pointer, which outlives the lock.
        std::swap(*found, m_appDescriptors.back());
        removed = std::move(m_appDescriptors.back());
        m_appDescriptors.pop_back();
    }
}

// The whole list is swapped out under the lock and worked off without it, for the same reason as
// in RemoveAppDescriptor: a descriptor that ends makes statements take their own locks.
void Connection::DeleteAllAppDescriptors()
{
    std::vector<std::unique_ptr<ExplicitAppDescriptor>> removed;
    {
        CriticalSectionLock lock(m_descriptorListLock);
        removed.swap(m_appDescriptors);
    }
    Driver& driver = m_environment.GetDriver();
    for (auto& descriptor : removed)
    {
        if ((nullptr != m_log) && (5 < m_log->GetLogLevel()))
        {
            m_log->LogTrace(NAMESPACE, "Driver", "UnregisterAppDescriptor", "Handle: %llu",
                            static_cast<unsigned long long>(descriptor->GetHandle()));
        }
        // The value leaves the table before the descriptor goes.
        driver.UnregisterAppDescriptor(descriptor->GetHandle());
        // Destroyed one at a time right after its handle is unregistered, so a registered handle
        // never refers to a descriptor that is gone.
        descriptor.reset();
    }
}

// Null cancels on each statement of the connection, as SQLDisconnect needs. Otherwise the argument
// is compared as a number with the statements' handles and is never dereferenced, so an unknown
// handle cancels nothing.
void Connection::CancelRunningCalls(const void* statementHandle)
{
    CriticalSectionLock lock(m_statementListLock);
    for (const auto& statement : m_statements)
    {
        if ((nullptr == statementHandle) ||
            (reinterpret_cast<uintptr_t>(statementHandle) == statement->GetHandle()))
        {
            statement->CancelRunningCall();
        }
    }
}

// Used by a disconnect under auto-commit. Statements without a cursor are skipped, so they are not
// asked to close something they do not have.
void Connection::CloseActiveCursors()
{
    CriticalSectionLock lock(m_statementListLock);
    for (const auto& statement : m_statements)
    {
        if (HasCursor(*statement))
        {
            statement->SQLCloseCursor();
        }
    }
}

void Connection::ChangeActiveStatementCount(int32_t change)
{
    CriticalSectionLock lock(m_statusLock);
    // Only the sign of the change counts: 3 raises the count by one just as 1 does, and 0 changes
    // nothing. The count stops at 0, because it is unsigned and GetCurrentState would take a
    // wrapped value for active statements.
    if (0 < change)
    {
        ++m_activeStatementCount;
    }
    else if ((0 > change) && (0 < m_activeStatementCount))
    {
        --m_activeStatementCount;
    }
}

// Tells the statements one after another that the transaction has ended, with the list locked for
// the whole pass. A statement may take the status lock meanwhile, so this must not be called with
// that lock held.
void Connection::EndTransactionOfStatements(uint16_t completionType, bool flag)
{
    CriticalSectionLock lock(m_statementListLock);
    for (const auto& statement : m_statements)
    {
        statement->EndTransaction(completionType, flag);
    }
}

// ---- names for log lines ----

const char* Connection::GetAttributeName(int32_t attribute)
{
    // Returns a literal in either case, so callers can print the result without a null check and
    // need not free it.
    const auto found = ConnectionAttributeNames().find(attribute);
    return (ConnectionAttributeNames().end() == found) ? "Unknown Attribute" : found->second;
}

const char* Connection::GetInfoTypeName(uint16_t infoType)
{
    const auto found = InfoTypeNames().find(infoType);
    return (InfoTypeNames().end() == found) ? "Unknown InfoType" : found->second;
}

// Builds one line for the log, with the arguments in the order of the call. A NULL name, the text
// a and a number whose text is 4 come out as NULL, "a", 4.
std::string Connection::FormatCatalogArguments(const std::vector<Variant>& arguments)
{
    std::string text;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (0 != i)
        {
            text += ", ";
        }
        const Variant& argument = arguments[i];
        // NULL is written without quotes, which tells it apart from an empty name, shown as "".
        if ((Variant::TYPE_NULL == argument.m_variantType) || argument.m_text.IsNull())
        {
            text += "NULL";
            continue;
        }
        std::string value;
        for (const char byte : argument.m_text.ToUtf8String())
        {
            // A zero byte is written as a backslash and 0. The log receives the line as a C
            // string, which a real zero byte would end early.
            value += ('\0' == byte) ? std::string("\\0") : std::string(1, byte);
        }
        // Quotes mark text arguments only, so the name "1" and the number 1 look different in the
        // log.
        const bool isText = (Variant::TYPE_WSTRING == argument.m_variantType) ||
                            (Variant::TYPE_STRING == argument.m_variantType);
        text += isText ? ("\"" + value + "\"") : value;
    }
    return text;
}

} // namespace ODBC
} // namespace Orvel
