/*
 * Answers ODBC calls made on a connection handle according to the state the connection is in:
 * unconnected (C2), browsing (C3) or connected (C4 to C6). The base operations do the real work
 * for statements, descriptors, attributes and info values, and the state classes refuse a call,
 * wrap it or pass it down to them. Connecting gathers the application's text into a
 * ConnectionSettingSet, asks the data store what is still missing, and calls the data store's
 * Connect once nothing is. A browse that needs more rounds leaves its set on the Connection, where
 * ConnectionState3 takes it up again. Refusals are mostly thrown as exceptions carrying a
 * diagnostic state, while errors the data store posts without throwing are picked up from the
 * connection's diagnostics afterwards.
 */
#include "ODBC/ConnectionState.h"

#include <cstring>
#include <limits>

#include <sqlext.h>

#include "DSI/DSITrace.h"
#include "DSI/IConnection.h"
#include "ODBC/Attributes.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionSettingSet.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/ExplicitAppDescriptor.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/OrvelWStringHelper.h"
#include "ODBC/Statement.h"
#include "ODBC/SupportedFunctions.h"
#include "ODBC/TransactionManager.h"
#include "Support/DriverManagerStringConverter.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const NAMESPACE = "Orvel::ODBC";

void LogEntry(Connection& connection, const char* className, const char* functionName)
{
    DSI::DSITrace::LogEntry(connection.GetLog(), NAMESPACE, className, functionName);
}

// Being noreturn, this and the helpers built on it can end a function that returns SQLRETURN
// without a return statement after the call.
[[noreturn]] void Raise(DiagState diagState, const char16_t* key)
{
    throw ErrorException(diagState, COMPONENT_ID_ODBC, orvel_wstring(key));
}

[[noreturn]] void RaiseNotConnected()
{
    Raise(DIAG_08003, u"NoEstConn");
}

[[noreturn]] void RaiseAlreadyConnected()
{
    Raise(DIAG_08002, u"ConnAlreadyEst");
}

[[noreturn]] void RaiseSequenceError()
{
    Raise(DIAG_HY010, u"FuncSeqErr");
}

bool IsInfoEqual(Connection& connection, uint16_t infoType, const char16_t* text)
{
    // The type is tested before the text is read, so a missing value or one that is not a wide
    // string counts as unequal instead of being read as the wrong type.
    const AutoPtr<AttributeData> value = connection.GetInfo(infoType);
    return !value.IsNull() && (AttributeData::TYPE_WSTRING == value->GetAttributeType()) &&
           (orvel_wstring(text) == *value->GetWStringValue());
}

uint16_t GetInfoUInt16(Connection& connection, uint16_t infoType)
{
    const AutoPtr<AttributeData> value = connection.GetInfo(infoType);
    // A missing value reads as 0. For SQL_TXN_CAPABLE that is SQL_TC_NONE, and for the cursor
    // behaviours it is SQL_CB_DELETE, so an unanswered question means no transactions and no
    // preserved cursors.
    return value.IsNull() ? 0 : value->GetUInt16Value();
}

// Driver-manager text of length characters (or SQL_NTS); NULL for a null pointer.
orvel_wstring ToWString(const SQLWCHAR* text, int32_t length)
{
    static_assert(sizeof(SQLWCHAR) == 2, "the driver manager's wide text is UTF-16");
    // SQL_NTS (-3) is the one negative length let through, and the converter receives it as it
    // stands. A length of -5 with real text raises HY090, while a null pointer passes with
    // whatever length comes with it.
    if ((nullptr != text) && (length < 0) && (SQL_NTS != length))
    {
        Raise(DIAG_HY090, u"InvalidStringLength");
    }
    orvel_wstring result;
    Platform::GetInstance()->GetDriverManagerConverter()->ToWString(text, length, false, result);
    return result;
}

void PostTruncation(Connection& connection)
{
    connection.GetDiagnostics().PostWarning(DIAG_01004, COMPONENT_ID_ODBC,
                                            orvel_wstring(u"StrRightTruncWarn"), UNKNOWN_ROW_NUMBER,
                                            UNKNOWN_COLUMN_NUMBER);
}

// The browse result while required keys are missing, else the output
// connection string.
void WriteOutput(const ConnectionSettingSet& settings, SQLWCHAR* output, SQLSMALLINT bufferLength,
                 SQLSMALLINT* outputLength, bool& truncated)
{
    if (settings.HasMissingRequired())
    {
        settings.WriteBrowseResult(output, bufferLength, outputLength, &truncated);
    }
    else
    {
        settings.WriteOutConnectionString(output, bufferLength, outputLength, &truncated);
    }
}

// A data store can report failure by posting an error record and returning normally. The
// connecting calls pass their result through here so that such a record turns SQL_SUCCESS or
// SQL_SUCCESS_WITH_INFO into SQL_ERROR.
SQLRETURN ErrorOr(Connection& connection, SQLRETURN result)
{
    return connection.GetDiagnostics().HasError() ? SQLRETURN(SQL_ERROR) : result;
}

// Connects with the settings and takes the data store's locale.
void ConnectDataStore(Connection& connection, const ConnectionSettingSet& settings)
{
    // The locale is read after Connect has returned, so a Connect that throws leaves the locale of
    // the diagnostics as it was.
    DSI::IConnection* dataStore = connection.GetDataStoreConnection();
    dataStore->Connect(settings.GetSettings());
    connection.GetDiagnostics().SetLocale(dataStore->GetLocale());
}

} // namespace

// ---- the base operations ----

SQLRETURN ConnectionState::SQLAllocHandle(Connection& connection, SQLSMALLINT handleType,
                                          SQLHANDLE* outputHandle)
{
    LogEntry(connection, "ConnectionState", "SQLAllocHandle");
    if (SQL_HANDLE_STMT == handleType)
    {
        Driver& driver = connection.GetEnvironment().GetDriver();
        // The handle value is reserved first because the statement's constructor needs it. Until
        // RegisterStatement runs, nothing but this function knows the value, so a throwing
        // constructor has to give it back with ReleaseHandle.
        const uintptr_t handle = driver.GetNextHandle();
        std::unique_ptr<Statement> statement;
        try
        {
            statement.reset(new Statement(handle, connection));
        }
        catch (...)
        {
            driver.ReleaseHandle(handle);
            throw;
        }
        // The raw pointer is taken before ownership moves into the connection; the handle table
        // holds this pointer, and the connection's list owns the object.
        Statement* created = statement.get();
        driver.RegisterStatement(handle, created);
        // From here the value is in the table, so undoing a failure takes UnregisterStatement
        // where the earlier step used ReleaseHandle. The application's output handle is written
        // last and stays untouched when anything throws.
        try
        {
            connection.AddStatement(std::move(statement));
        }
        catch (...)
        {
            // The value leaves the table before the statement goes.
            driver.UnregisterStatement(handle);
            throw;
        }
        *outputHandle = reinterpret_cast<SQLHANDLE>(handle);
        return SQL_SUCCESS;
    }
    if (SQL_HANDLE_DESC == handleType)
    {
        // Descriptors follow the same order as statements: reserve the value, construct, register,
        // then hand ownership to the connection. An explicit descriptor is also given the
        // connection's own diagnostics.
        Driver& driver = connection.GetEnvironment().GetDriver();
        const uintptr_t handle = driver.GetNextHandle();
        std::unique_ptr<ExplicitAppDescriptor> descriptor;
        try
        {
            descriptor.reset(new ExplicitAppDescriptor(handle, connection, connection.GetDiagnostics()));
        }
        catch (...)
        {
            driver.ReleaseHandle(handle);
            throw;
        }
        ExplicitAppDescriptor* created = descriptor.get();
        driver.RegisterAppDescriptor(handle, created);
        try
        {
            connection.AddAppDescriptor(std::move(descriptor));
        }
        catch (...)
        {
            // The value leaves the table before the descriptor goes.
            driver.UnregisterAppDescriptor(handle);
            throw;
        }
        *outputHandle = reinterpret_cast<SQLHANDLE>(handle);
        return SQL_SUCCESS;
    }
    // Only statements and descriptors are allocated on a connection, so any other handle type
    // arriving here is an internal error and not a diagnostic about the application's arguments.
    throw ODBCInternalException(orvel_wstring(u"AllocNonStmtDescInConn"));
}

SQLRETURN ConnectionState::SQLCancelHandle(Connection& connection)
{
    LogEntry(connection, "ConnectionState", "SQLCancelHandle");
    // The data store hears of the cancel only while a cancelable call is running. With nothing to
    // cancel the call still succeeds.
    if (connection.IsCancelableCallRunning())
    {
        connection.GetDataStoreConnection()->OnCancel();
    }
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLEndTran(Connection&, SQLSMALLINT, SQLSMALLINT)
{
    // Without an open transaction there is nothing to commit or roll back, so the base answer is
    // success. ConnectionState6 replaces it with the real work.
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLExecute(Connection& connection, Statement& statement)
{
    LogEntry(connection, "ConnectionState", "SQLExecute");
    // No transaction is begun at this level. PassExecute does that first and then comes here.
    return statement.SQLExecute();
}

SQLRETURN ConnectionState::SQLExecDirectW(Connection& connection, Statement& statement, const SQLWCHAR* text,
                                          SQLINTEGER textLength)
{
    LogEntry(connection, "ConnectionState", "SQLExecDirectW");
    return statement.SQLExecDirectW(text, textLength);
}

void ConnectionState::SQLFreeHandle(Connection& connection, SQLSMALLINT handleType, SQLHANDLE handle)
{
    LogEntry(connection, "ConnectionState", "SQLFreeHandle");
    Driver& driver = connection.GetEnvironment().GetDriver();
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (SQL_HANDLE_STMT == handleType)
    {
        Statement* statement = driver.GetStatement(value);
        // Finding the value in the driver's table is not enough, since that table is reached
        // through the environment's driver and not through this connection. The ownership test
        // keeps a statement of another connection from being unregistered and removed here.
        if ((nullptr == statement) || !connection.HasStatement(*statement))
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidStmt"));
        }
        // The value leaves the table before the statement is destroyed, and
        // the calls that found it before (refused: its free goes on) leave.
        driver.UnregisterStatement(value);
        statement->GetCalls().AwaitCalls();
        connection.RemoveStatement(*statement);
        return;
    }
    if (SQL_HANDLE_DESC == handleType)
    {
        Descriptor* descriptor = driver.GetAppDescriptor(value);
        if (nullptr == descriptor)
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidAppDesc"));
        }
        // Implicit descriptors belong to their statement and cannot be freed by the application.
        // This test comes before the ownership test, so an implicit descriptor gives HY017
        // whichever connection it is under.
        if (!descriptor->IsExplicit())
        {
            Raise(DIAG_HY017, u"FreeImplicitAppDesc");
        }
        if (!connection.HasAppDescriptor(*descriptor))
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidExplAppDesc"));
        }
        // The value leaves the table before the descriptor is destroyed.
        driver.UnregisterAppDescriptor(value);
        connection.RemoveAppDescriptor(*descriptor);
        return;
    }
    throw ODBCInternalException(orvel_wstring(u"FreeNonStmtDescInConn"));
}

SQLRETURN ConnectionState::SQLGetFunctions(Connection& connection, SQLUSMALLINT functionId,
                                           SQLUSMALLINT* supported)
{
    LogEntry(connection, "ConnectionState", "SQLGetFunctions");
    // An environment whose version attribute is not set has no value here and is treated as not
    // being ODBC 2.
    const AttributeData* version = connection.GetEnvironment().GetAttributes().GetOdbcVersion();
    const bool isOdbc2 = (nullptr != version) && (SQL_OV_ODBC2 == version->GetInt32Value());
    SupportedFunctions::GetFunctions(functionId, isOdbc2, supported);
    return SQL_SUCCESS;
}

void ConnectionState::SQLGetInfoW(Connection& connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                  SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    LogEntry(connection, "ConnectionState", "SQLGetInfoW");
    const AutoPtr<AttributeData> data = connection.GetInfo(infoType);
    // A null value means the info type is unknown, and the HY096 message carries its number. The
    // buffer and the length are left unwritten in that case.
    if (data.IsNull())
    {
        throw ErrorException(DIAG_HY096, COMPONENT_ID_ODBC, orvel_wstring(u"GetInfoPropNotFound"),
                             {NumberConverter::ConvertUInt16ToWString(infoType)});
    }
    HandleDiagnostics* diagnostics = &connection.GetDiagnostics();
    if (SQL_CURSOR_SENSITIVITY == infoType)
    {
        // Always a 32-bit answer, whatever the data store keeps.
        uint64_t wide = 0;
        int32_t length = 0;
        // The value goes to a zeroed 64-bit local first, so an eight-byte value cannot overrun the
        // four bytes the application provides, and bytes that the write leaves alone read as zero.
        // The low 32 bits are then copied with memcpy, which asks no alignment of the
        // application's pointer.
        Attributes::WriteAttributeValue(diagnostics, data.Get(), sizeof(wide), &wide, &length);
        if (nullptr != value)
        {
            const uint32_t narrow = static_cast<uint32_t>(wide);
            std::memcpy(value, &narrow, sizeof(narrow));
        }
        if (nullptr != stringLength)
        {
            *stringLength = 4;
        }
        return;
    }
    int32_t length = 0;
    // The length is collected in 32 bits because the attribute writer works with int32_t, whereas
    // ODBC gives this function a 16-bit output. A length of 40000 is therefore reported as 32767
    // and not as the negative number a plain cast would give.
    Attributes::WriteAttributeValue(diagnostics, data.Get(), bufferLength, value, &length);
    if (nullptr != stringLength)
    {
        // A text longer than 16 bits can express was cut: report the most.
        *stringLength =
            static_cast<SQLSMALLINT>(std::min<int32_t>(length, std::numeric_limits<SQLSMALLINT>::max()));
    }
}

void ConnectionState::SQLNativeSqlW(Connection& connection, const SQLWCHAR* input, SQLINTEGER inputLength,
                                    SQLWCHAR* output, SQLINTEGER bufferLength, SQLINTEGER* outputLength)
{
    LogEntry(connection, "ConnectionState", "SQLNativeSqlW");
    // A bad input length raises HY090 here, before the data store sees the text.
    const orvel_wstring text = ToWString(input, inputLength);
    orvel_wstring native;
    // The data store translates the whole text into a local string, and only the copy into the
    // application's buffer is subject to bufferLength. The lengths are 32 bits wide here, unlike
    // those of the connecting calls.
    connection.GetDataStoreConnection()->ToNativeSQL(text, native);
    OrvelWStringHelper::CopyToBufferWithLength32(native, true, output, bufferLength, outputLength,
                                                 &connection.GetDiagnostics());
}

void ConnectionState::SQLGetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                        SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    LogEntry(connection, "ConnectionState", "SQLGetConnectAttr");
    connection.GetAttributes().GetAttribute(attribute, value, bufferLength, stringLength);
}

void ConnectionState::SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                        SQLINTEGER stringLength)
{
    LogEntry(connection, "ConnectionState", "SQLSetConnectAttr");
    // Integer attributes travel in the pointer argument itself, so its bits are the value. For a
    // string attribute the same number is still the address of the text, which SetAttribute
    // receives together with stringLength.
    const uint64_t number = reinterpret_cast<uint64_t>(value);
    // Autocommit can be switched off only where the data store reports some transaction support.
    // If it reports none, a connected read-only source ("Y") accepts the call without storing
    // anything, and other connected sources raise HYC00. Before connecting, the wish is recorded
    // on the connection and HYC00 is raised as well.
    if ((SQL_ATTR_AUTOCOMMIT == attribute) && (SQL_AUTOCOMMIT_OFF == number) &&
        (0 == GetInfoUInt16(connection, SQL_TXN_CAPABLE)))
    {
        if (connection.IsConnected())
        {
            if (IsInfoEqual(connection, SQL_DATA_SOURCE_READ_ONLY, u"Y"))
            {
                return; // nothing can change a read-only data source anyway
            }
        }
        else
        {
            connection.RequestAutoCommitOff();
        }
        Raise(DIAG_HYC00, u"TransNotSupported");
    }
    // The catalog cannot change under a statement that is active. One active statement is enough
    // to raise 24000, while idle statements do not prevent the change.
    if ((SQL_ATTR_CURRENT_CATALOG == attribute) && (0 < connection.GetActiveStatementCount()))
    {
        Raise(DIAG_24000, u"InvalidCursorStateSetCatalog");
    }
    // The asynchronous connection attribute arrived with ODBC 3.80, so an application that
    // declared an earlier version is told that the identifier is invalid, with the attribute's
    // number in the message.
    if ((SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == attribute) &&
        (SQL_OV_ODBC3_80 != connection.GetDiagnostics().GetOdbcVersion()))
    {
        throw ErrorException(DIAG_HY092, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidAttrIdent"),
                             {NumberConverter::ConvertInt32ToWString(attribute)});
    }
    ConnectionAttributes& attributes = connection.GetAttributes();
    // Storing comes first: if SetAttribute throws on a value, none of the effects in the switch
    // take place and the connection keeps its former behaviour.
    attributes.SetAttribute(attribute, number, stringLength);
    switch (attribute)
    {
    case SQL_ATTR_AUTOCOMMIT:
    {
        // The stored value is read back instead of using number, so the transaction manager
        // follows what the attribute collection really holds. Anything but a stored
        // SQL_AUTOCOMMIT_ON, including no value at all, turns autocommit off.
        const AutoPtr<AttributeData> stored = attributes.GetAttributeValue(SQL_ATTR_AUTOCOMMIT);
        connection.GetTransactionManager().SetAutoCommit(!stored.IsNull() &&
                                                         (SQL_AUTOCOMMIT_ON == stored->GetUInt32Value()));
        break;
    }
    case SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE:
        // Only the value 1 enables asynchronous work, here and for SQL_ATTR_ASYNC_ENABLE below.
        // Another value that SetAttribute accepted disables it.
        connection.SetAsyncFunctionsEnabled(1 == number);
        break;
    case SQL_ATTR_ASYNC_ENABLE:
        connection.SetAsyncEnable(1 == number);
        break;
    default:
        break;
    }
}

SQLRETURN ConnectionState::PassExecute(Connection& connection, Statement& statement, const char* className,
                                       const SQLWCHAR* text, SQLINTEGER textLength, bool isDirect)
{
    LogEntry(connection, className, isDirect ? "SQLExecDirectW" : "SQLExecute");
    TransactionManager& transactions = connection.GetTransactionManager();
    // The transaction must be under way before the statement runs. When it cannot be begun, the
    // statement is not executed at all.
    if (!transactions.BeginTransaction(&statement))
    {
        return SQL_ERROR;
    }
    // The qualified names bypass virtual dispatch. A plain call to SQLExecute or SQLExecDirectW
    // would reach the ConnectionStateStatement override, which calls this method, and would
    // recurse without end.
    const SQLRETURN result = isDirect
                                 ? ConnectionState::SQLExecDirectW(connection, statement, text, textLength)
                                 : ConnectionState::SQLExecute(connection, statement);
    // The transaction manager is asked again after the run, since a transaction need not be open
    // at that point. If none is, the statements are notified, and this holds for results other
    // than SQL_SUCCESS too, as long as they are not SQL_ERROR. An exception from the run skips the
    // step.
    if ((SQL_ERROR != result) && !transactions.IsTransactionOpen())
    {
        transactions.NotifyStatements();
    }
    return result;
}

void ConnectionState::FreeWithoutStatements(Connection& connection, const char* className,
                                            SQLSMALLINT handleType, SQLHANDLE handle)
{
    LogEntry(connection, className, "SQLFreeHandle");
    // The states that call this have no statements, so a statement handle arriving here is an
    // internal inconsistency. Explicit descriptors can exist without statements and go on to the
    // base, named in full so that the override that led here is not entered again.
    if (SQL_HANDLE_STMT == handleType)
    {
        throw ODBCInternalException(orvel_wstring(u"FreeStmtWithoutAllocStmt"));
    }
    if (SQL_HANDLE_DESC == handleType)
    {
        ConnectionState::SQLFreeHandle(connection, handleType, handle);
        return;
    }
    throw ODBCInternalException(orvel_wstring(u"FreeNonStmtDescInConn"));
}

void ConnectionState::SetAttributeWhileConnected(Connection& connection, const char* className,
                                                 SQLINTEGER attribute, SQLPOINTER value,
                                                 SQLINTEGER stringLength)
{
    LogEntry(connection, className, "SQLSetConnectAttr");
    // The packet size is negotiated when connecting.
    if (SQL_ATTR_PACKET_SIZE == attribute)
    {
        Raise(DIAG_HY011, u"AttrCantBeSetNow");
    }
    ConnectionState::SQLSetConnectAttr(connection, attribute, value, stringLength);
}

// ---- C2 and C3: not connected ----

SQLRETURN ConnectionStateAllocated::SQLAllocHandle(Connection& connection, SQLSMALLINT handleType, SQLHANDLE*)
{
    LogEntry(connection, "ConnectionStateAllocated", "SQLAllocHandle");
    // Both handle types need an established connection, hence 08003. Other types do not belong on
    // a connection in any state and get the same internal error as in the base.
    if ((SQL_HANDLE_STMT == handleType) || (SQL_HANDLE_DESC == handleType))
    {
        RaiseNotConnected();
    }
    throw ODBCInternalException(orvel_wstring(u"AllocNonStmtDescInConn"));
}

SQLRETURN ConnectionStateAllocated::SQLExecute(Connection&, Statement&)
{
    // No statement can belong to a connection that is not connected.
    return SQL_INVALID_HANDLE;
}

SQLRETURN ConnectionStateAllocated::SQLExecDirectW(Connection&, Statement&, const SQLWCHAR*, SQLINTEGER)
{
    return SQL_INVALID_HANDLE;
}

void ConnectionStateAllocated::SQLFreeHandle(Connection& connection, SQLSMALLINT handleType, SQLHANDLE handle)
{
    FreeWithoutStatements(connection, "ConnectionStateAllocated", handleType, handle);
}

SQLRETURN ConnectionStateAllocated::SQLGetFunctions(Connection& connection, SQLUSMALLINT, SQLUSMALLINT*)
{
    LogEntry(connection, "ConnectionStateAllocated", "SQLGetFunctions");
    // Which functions are supported can be asked only once connected; until then the call is out
    // of sequence and gives HY010.
    RaiseSequenceError();
}

void ConnectionStateAllocated::SQLNativeSqlW(Connection& connection, const SQLWCHAR*, SQLINTEGER, SQLWCHAR*,
                                             SQLINTEGER, SQLINTEGER*)
{
    LogEntry(connection, "ConnectionStateAllocated", "SQLNativeSqlW");
    RaiseNotConnected();
}

SQLRETURN ConnectionStateAllocated::ExecuteCatalogFunction(Connection& connection, Statement&, int32_t,
                                                           const std::vector<Variant>&)
{
    LogEntry(connection, "ConnectionStateAllocated", "ExecuteCatalogFunction");
    RaiseSequenceError();
}

SQLRETURN ConnectionState2::SQLConnectW(Connection& connection, const SQLWCHAR* serverName,
                                        SQLSMALLINT serverNameLength, const SQLWCHAR* userName,
                                        SQLSMALLINT userNameLength, const SQLWCHAR* authentication,
                                        SQLSMALLINT authenticationLength)
{
    LogEntry(connection, "ConnectionState2", "SQLConnectW");
    // A null user name or authentication becomes a NULL string, which the constructor leaves out
    // of the settings. The key is then absent and not empty, so the data store can still ask for
    // it.
    ConnectionSettingSet settings(ToWString(serverName, serverNameLength),
                                  ToWString(userName, userNameLength),
                                  ToWString(authentication, authenticationLength));
    settings.RequestMissingSettings(connection);
    // SQLConnect has no window to prompt with and no further round, so a required key still
    // missing ends the call. If both credentials are lacking, the message names "{[UID] [PWD]}".
    if (settings.HasMissingRequired())
    {
        throw ErrorException(DIAG_08001, COMPONENT_ID_ODBC, orvel_wstring(u"UnableToEstConn"),
                             {settings.GetRequiredKeyList()});
    }
    connection.GetDataStoreConnection()->Connect(settings.GetSettings());
    return ErrorOr(connection, SQL_SUCCESS);
}

SQLRETURN ConnectionState2::SQLDriverConnectW(Connection& connection, SQLHWND window, const SQLWCHAR* input,
                                              SQLSMALLINT inputLength, SQLWCHAR* output,
                                              SQLSMALLINT bufferLength, SQLSMALLINT* outputLength,
                                              SQLUSMALLINT completion)
{
    LogEntry(connection, "ConnectionState2", "SQLDriverConnectW");
    // This test precedes the conversion because ToWString accepts a null pointer and would return
    // a NULL string.
    if (nullptr == input)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidConnStr"));
    }
    ConnectionSettingSet settings(ToWString(input, inputLength));
    settings.RequestMissingSettings(connection);
    // With a window and a completion mode that prompts, the data store shows
    // its dialog: at once for SQL_DRIVER_PROMPT, else while keys are missing.
    // A data store that cannot show one gives the settings back unchanged:
    // missing keys then fail as with SQL_DRIVER_NOPROMPT, and a complete
    // string connects at once.
    const bool mayPrompt = (SQL_DRIVER_NOPROMPT != completion) && (nullptr != window);
    // With a window and SQL_DRIVER_COMPLETE, a string lacking PWD gives true and a complete string
    // gives false. SQL_DRIVER_PROMPT gives true for both. Without a window the result is false for
    // every mode, and missing keys fall through to the errors below.
    bool isPromptDue = mayPrompt && ((SQL_DRIVER_PROMPT == completion) || settings.HasMissingRequired());
    while (isPromptDue)
    {
        // The dialog edits a copy, so cancelling leaves the settings as they were, and
        // ApplyDialogSettings can compare the copy with the originals to find what changed.
        DSI::DSIConnSettingsMap edited = settings.GetSettings();
        if (!connection.GetDataStoreConnection()->PromptDialog(edited, window, completion,
                                                               SQL_DRIVER_COMPLETE_REQUIRED == completion))
        {
            // Cancelled by the user.
            return SQL_NO_DATA;
        }
        // Unchanged settings would lead to the same request and the same dialog again, so leaving
        // the loop here keeps it from running forever.
        if (!settings.ApplyDialogSettings(edited))
        {
            break;
        }
        // New values can change what the data store requires, so it is asked again after each
        // dialog. Even in SQL_DRIVER_PROMPT mode the dialog returns only while required keys are
        // missing.
        settings.RequestMissingSettings(connection);
        isPromptDue = settings.HasMissingRequired();
    }
    if (settings.HasMissingRequired())
    {
        // Missing credentials get a 28000 record of their own, posted before the general 08001 is
        // thrown. With UID and another key missing, 28000 names only "{[UID]}", and 08001 lists
        // both keys.
        const orvel_wstring credentials = settings.GetMissingCredentials();
        if (!credentials.IsEmpty())
        {
            connection.GetDiagnostics().PostError(DIAG_28000, COMPONENT_ID_ODBC,
                                                  orvel_wstring(u"CredentialMissing"), {credentials},
                                                  UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
        }
        throw ErrorException(DIAG_08001, COMPONENT_ID_ODBC, orvel_wstring(u"UnableToEstConn"),
                             {settings.GetRequiredKeyList()});
    }
    // The output is written before the connection is attempted.
    bool truncated = false;
    settings.WriteOutConnectionString(output, bufferLength, outputLength, &truncated);
    ConnectDataStore(connection, settings);
    SQLRETURN result = SQL_SUCCESS;
    // A cut output string does not undo the connection; it adds 01004 and SQL_SUCCESS_WITH_INFO.
    // As this comes after Connect, a connect that throws posts no truncation warning, although the
    // output was already written.
    if (truncated)
    {
        PostTruncation(connection);
        result = SQL_SUCCESS_WITH_INFO;
    }
    return ErrorOr(connection, result);
}

SQLRETURN ConnectionState2::SQLBrowseConnectW(Connection& connection, const SQLWCHAR* input,
                                              SQLSMALLINT inputLength, SQLWCHAR* output,
                                              SQLSMALLINT bufferLength, SQLSMALLINT* outputLength)
{
    LogEntry(connection, "ConnectionState2", "SQLBrowseConnectW");
    if (nullptr == input)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidConnStr"));
    }
    // The set lives on the heap because its ownership may pass to the connection and outlast this
    // call. On the paths that connect or throw, it is destroyed on the way out.
    std::unique_ptr<ConnectionSettingSet> settings(new ConnectionSettingSet(ToWString(input, inputLength)));
    settings->RequestMissingSettings(connection);
    bool truncated = false;
    // The data store refused a key of the string: start again from the data
    // source (or driver) alone and ask what it needs.
    const bool isRestarted = connection.GetDiagnostics().HasSqlState("01S00");
    if (isRestarted)
    {
        settings->ResetToDataSource();
        settings->RequestMissingSettings(connection);
    }
    // A restart asks for another round even if the data store now requires nothing, because the
    // application's string was not used as given. WriteOutput then writes the output connection
    // string in place of a browse result.
    if (isRestarted || settings->HasMissingRequired())
    {
        // Writing has to come before the move: settings is null once the connection has taken the
        // set.
        WriteOutput(*settings, output, bufferLength, outputLength, truncated);
        connection.SetConnectionSettings(std::move(settings));
        if (truncated)
        {
            PostTruncation(connection);
        }
        return SQL_NEED_DATA;
    }
    settings->WriteOutConnectionString(output, bufferLength, outputLength, &truncated);
    if (truncated)
    {
        // The application must see the whole string before it is used.
        PostTruncation(connection);
        connection.SetConnectionSettings(std::move(settings));
        return SQL_NEED_DATA;
    }
    try
    {
        ConnectDataStore(connection, *settings);
    }
    catch (ErrorException& exception)
    {
        // Only an authorization failure (28000) can be mended by another browse round. Other
        // states leave the function, and nothing is stored on the connection.
        if (DIAG_28000 != exception.GetDiagState())
        {
            throw;
        }
        // Rejected credentials: ask for them again.
        connection.GetDiagnostics().PostError(exception);
        // UID and PWD must go before the data store is asked again. Were they still held, its
        // request for them would count as asking for a key already given, which
        // RequestMissingSettings answers with 08001.
        settings->RemoveCredentials();
        settings->RequestMissingSettings(connection);
        WriteOutput(*settings, output, bufferLength, outputLength, truncated);
        if (truncated)
        {
            PostTruncation(connection);
        }
        connection.SetConnectionSettings(std::move(settings));
        return SQL_NEED_DATA;
    }
    return ErrorOr(connection, SQL_SUCCESS);
}

SQLRETURN ConnectionState2::SQLDisconnect(Connection& connection)
{
    LogEntry(connection, "ConnectionState2", "SQLDisconnect");
    RaiseNotConnected();
}

void ConnectionState2::SQLGetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    LogEntry(connection, "ConnectionState2", "SQLGetConnectAttr");
    try
    {
        // A stored value is returned in this state whatever the attribute is. The cases below
        // matter only when there is none.
        connection.GetAttributes().GetAttribute(attribute, value, bufferLength, stringLength);
    }
    catch (const NoDataException&)
    {
        // For the listed attributes, ODBC lets the application ask before connecting, so the
        // no-data exception goes on unchanged. For the others, a missing value means that a
        // connection is needed first, and 08003 replaces it.
        switch (attribute)
        {
        case SQL_ATTR_ACCESS_MODE:
        case SQL_ATTR_AUTOCOMMIT:
        case SQL_ATTR_LOGIN_TIMEOUT:
        case SQL_ATTR_TRACE:
        case SQL_ATTR_TRACEFILE:
        case SQL_ATTR_ODBC_CURSORS:
            throw;
        default:
            RaiseNotConnected();
        }
    }
}

void ConnectionState2::SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER stringLength)
{
    LogEntry(connection, "ConnectionState2", "SQLSetConnectAttr");
    // The translation attributes are meaningful only on an open connection. The packet size,
    // refused once connected, can still be set here.
    if ((SQL_ATTR_TRANSLATE_LIB == attribute) || (SQL_ATTR_TRANSLATE_OPTION == attribute))
    {
        RaiseNotConnected();
    }
    ConnectionState::SQLSetConnectAttr(connection, attribute, value, stringLength);
}

SQLRETURN ConnectionState3::SQLBrowseConnectW(Connection& connection, const SQLWCHAR* input,
                                              SQLSMALLINT inputLength, SQLWCHAR* output,
                                              SQLSMALLINT bufferLength, SQLSMALLINT* outputLength)
{
    LogEntry(connection, "ConnectionState3", "SQLBrowseConnectW");
    const orvel_wstring text = ToWString(input, inputLength);
    // The set stays owned by the connection and is changed in place, so answers gathered in one
    // round are still there in the next.
    ConnectionSettingSet* settings = connection.GetConnectionSettings();
    if (nullptr == settings)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidConnStr"));
    }
    // The copy is taken before the browse string is applied, so it still holds the requests being
    // answered. A rejected login is undone by going back to it.
    const ConnectionSettingSet before(*settings);
    bool truncated = false;
    if (!settings->ApplyBrowseRequest(connection, text))
    {
        // Not accepted: the same request again, without a truncation warning.
        WriteOutput(*settings, output, bufferLength, outputLength, truncated);
        return SQL_NEED_DATA;
    }
    // Accepting the string does not finish the browse. The data store may need further keys
    // because of the values just given: a SERVER answer, for example, can lead to a request for
    // DATABASE in the next round.
    settings->RequestMissingSettings(connection);
    if (settings->HasMissingRequired())
    {
        settings->WriteBrowseResult(output, bufferLength, outputLength, &truncated);
        if (truncated)
        {
            PostTruncation(connection);
        }
        return SQL_NEED_DATA;
    }
    // Here a cut output string does not hold the connection back as it does in ConnectionState2's
    // browse. The cut is remembered and reported after a successful connect.
    settings->WriteOutConnectionString(output, bufferLength, outputLength, &truncated);
    try
    {
        ConnectDataStore(connection, *settings);
    }
    catch (ErrorException& exception)
    {
        // On 28000 the copy made earlier brings back the former settings and requests, so the
        // application receives the previous output again and can answer with other credentials.
        // Other failures leave the function as exceptions.
        if (DIAG_28000 != exception.GetDiagState())
        {
            throw;
        }
        *settings = before;
        WriteOutput(*settings, output, bufferLength, outputLength, truncated);
        connection.GetDiagnostics().PostError(exception);
        if (truncated)
        {
            PostTruncation(connection);
        }
        return SQL_NEED_DATA;
    }
    // An error the data store posted wins over a cut output.
    if (connection.GetDiagnostics().HasError())
    {
        return SQL_ERROR;
    }
    if (truncated)
    {
        PostTruncation(connection);
        return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState3::SQLConnectW(Connection& connection, const SQLWCHAR*, SQLSMALLINT, const SQLWCHAR*,
                                        SQLSMALLINT, const SQLWCHAR*, SQLSMALLINT)
{
    LogEntry(connection, "ConnectionState3", "SQLConnectW");
    RaiseAlreadyConnected();
}

SQLRETURN ConnectionState3::SQLDriverConnectW(Connection& connection, SQLHWND, const SQLWCHAR*, SQLSMALLINT,
                                              SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT)
{
    LogEntry(connection, "ConnectionState3", "SQLDriverConnectW");
    RaiseAlreadyConnected();
}

SQLRETURN ConnectionState3::SQLDisconnect(Connection& connection)
{
    LogEntry(connection, "ConnectionState3", "SQLDisconnect");
    // This ends a browse that is under way. The data store has already been consulted about the
    // settings, so it is told to disconnect although no connect has completed.
    connection.GetDataStoreConnection()->Disconnect();
    return SQL_SUCCESS;
}

void ConnectionState3::SQLGetConnectAttr(Connection& connection, SQLINTEGER, SQLPOINTER, SQLINTEGER,
                                         SQLINTEGER*)
{
    LogEntry(connection, "ConnectionState3", "SQLGetConnectAttr");
    // While a browse is under way, attributes can be neither read nor set; both calls give HY010
    // without looking at the attribute.
    RaiseSequenceError();
}

void ConnectionState3::SQLSetConnectAttr(Connection& connection, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    LogEntry(connection, "ConnectionState3", "SQLSetConnectAttr");
    RaiseSequenceError();
}

// ---- C4 to C6: connected ----

SQLRETURN ConnectionStateConnected::SQLConnectW(Connection& connection, const SQLWCHAR*, SQLSMALLINT,
                                                const SQLWCHAR*, SQLSMALLINT, const SQLWCHAR*, SQLSMALLINT)
{
    LogEntry(connection, "ConnectionStateConnected", "SQLConnectW");
    RaiseAlreadyConnected();
}

SQLRETURN ConnectionStateConnected::SQLDriverConnectW(Connection& connection, SQLHWND, const SQLWCHAR*,
                                                      SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                                      SQLUSMALLINT)
{
    LogEntry(connection, "ConnectionStateConnected", "SQLDriverConnectW");
    RaiseAlreadyConnected();
}

SQLRETURN ConnectionStateConnected::SQLBrowseConnectW(Connection& connection, const SQLWCHAR*, SQLSMALLINT,
                                                      SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*)
{
    LogEntry(connection, "ConnectionStateConnected", "SQLBrowseConnectW");
    RaiseAlreadyConnected();
}

SQLRETURN ConnectionStateConnected::ExecuteCatalogFunction(Connection& connection, Statement&, int32_t,
                                                           const std::vector<Variant>&)
{
    LogEntry(connection, "ConnectionStateConnected", "ExecuteCatalogFunction");
    // This refusal serves a connected state without statements. ConnectionStateStatement supplies
    // the version that runs the function.
    RaiseSequenceError();
}

SQLRETURN ConnectionStateStatement::SQLExecute(Connection& connection, Statement& statement)
{
    // GetName provides the class name for the log, as this one implementation serves the concrete
    // states that have statements.
    return PassExecute(connection, statement, GetName(), nullptr, 0, false);
}

SQLRETURN ConnectionStateStatement::SQLExecDirectW(Connection& connection, Statement& statement,
                                                   const SQLWCHAR* text, SQLINTEGER textLength)
{
    return PassExecute(connection, statement, GetName(), text, textLength, true);
}

SQLRETURN ConnectionStateStatement::ExecuteCatalogFunction(Connection& connection, Statement& statement,
                                                           int32_t catalogFunction,
                                                           const std::vector<Variant>& arguments)
{
    LogEntry(connection, GetName(), "ExecuteCatalogFunction");
    LogEntry(connection, "ConnectionStateStatement", "ExecuteCatalogFunction");
    // A catalog function reads from the data store like a query, so it too needs its transaction
    // begun first. If that fails, the statement is not touched.
    if (!connection.GetTransactionManager().BeginTransaction(&statement))
    {
        return SQL_ERROR;
    }
    return statement.ExecuteCatalogFunction(catalogFunction, arguments);
}

SQLRETURN ConnectionState4::SQLAllocHandle(Connection& connection, SQLSMALLINT handleType,
                                           SQLHANDLE* outputHandle)
{
    LogEntry(connection, "ConnectionState4", "SQLAllocHandle");
    return ConnectionState::SQLAllocHandle(connection, handleType, outputHandle);
}

SQLRETURN ConnectionState4::SQLDisconnect(Connection& connection)
{
    LogEntry(connection, "ConnectionState4", "SQLDisconnect");
    connection.GetDataStoreConnection()->Disconnect();
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState4::SQLExecute(Connection&, Statement&)
{
    // In this state the connection has no statements, so a statement handle cannot be a valid one.
    // The call returns without logging or posting a record.
    return SQL_INVALID_HANDLE;
}

SQLRETURN ConnectionState4::SQLExecDirectW(Connection&, Statement&, const SQLWCHAR*, SQLINTEGER)
{
    return SQL_INVALID_HANDLE;
}

void ConnectionState4::SQLFreeHandle(Connection& connection, SQLSMALLINT handleType, SQLHANDLE handle)
{
    FreeWithoutStatements(connection, "ConnectionState4", handleType, handle);
}

void ConnectionState4::SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER stringLength)
{
    SetAttributeWhileConnected(connection, "ConnectionState4", attribute, value, stringLength);
}

SQLRETURN ConnectionState5::SQLDisconnect(Connection& connection)
{
    LogEntry(connection, "ConnectionState5", "SQLDisconnect");
    // The statements go first, while the data store connection they work on is still open. In the
    // reverse order they would be destroyed over a closed one.
    connection.DeleteAllStatements();
    connection.GetDataStoreConnection()->Disconnect();
    return SQL_SUCCESS;
}

void ConnectionState5::SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER stringLength)
{
    SetAttributeWhileConnected(connection, "ConnectionState5", attribute, value, stringLength);
}

SQLRETURN ConnectionState6::SQLDisconnect(Connection& connection)
{
    LogEntry(connection, "ConnectionState6", "SQLDisconnect");
    // An open transaction is not ended implicitly. The application has to commit or roll back
    // first and then disconnect.
    Raise(DIAG_25000, u"InvalidTransState");
}

SQLRETURN ConnectionState6::SQLEndTran(Connection& connection, SQLSMALLINT handleType,
                                       SQLSMALLINT completionType)
{
    LogEntry(connection, "ConnectionState6", "SQLEndTran");
    // The handle type is checked before the completion type, and a wrong one returns SQL_ERROR
    // without a thrown diagnostic. An unknown completion type raises HY012 before any work is
    // committed or rolled back.
    if ((SQL_HANDLE_ENV != handleType) && (SQL_HANDLE_DBC != handleType))
    {
        return SQL_ERROR;
    }
    if ((SQL_COMMIT != completionType) && (SQL_ROLLBACK != completionType))
    {
        Raise(DIAG_HY012, u"InvalidTransType");
    }
    TransactionManager& transactions = connection.GetTransactionManager();
    // Failures reach the connection's boundary, which posts them: an
    // SQL_ERROR without a record would leave the application no reason.
    if (SQL_COMMIT == completionType)
    {
        transactions.Commit();
    }
    else
    {
        transactions.Rollback();
    }
    // When the whole environment ends its transactions and the data store keeps cursors across the
    // end, a new transaction is begun for no statement in particular. After a commit with
    // SQL_CB_PRESERVE and two statements this happens; with no statements, or for SQL_HANDLE_DBC,
    // it does not. If it cannot be begun the result is SQL_ERROR, though the commit or rollback is
    // already done.
    if (SQL_HANDLE_ENV == handleType)
    {
        const uint16_t behaviour =
            GetInfoUInt16(connection, (SQL_COMMIT == completionType) ? SQL_CURSOR_COMMIT_BEHAVIOR
                                                                     : SQL_CURSOR_ROLLBACK_BEHAVIOR);
        if ((SQL_CB_PRESERVE == behaviour) && (0 < connection.GetStatementCount()) &&
            !transactions.BeginTransaction(nullptr))
        {
            return SQL_ERROR;
        }
    }
    return SQL_SUCCESS;
}

void ConnectionState6::SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER stringLength)
{
    LogEntry(connection, "ConnectionState6", "SQLSetConnectAttr");
    // The isolation level cannot change in the middle of a transaction, so this state refuses it
    // along with the packet size. Both become HY011 before anything is stored.
    if ((SQL_ATTR_TXN_ISOLATION == attribute) || (SQL_ATTR_PACKET_SIZE == attribute))
    {
        Raise(DIAG_HY011, u"AttrCantBeSetNow");
    }
    // Turning autocommit on ends the manual transaction by committing it. The commit comes before
    // the attribute is stored, so if it throws, autocommit stays off and the application can still
    // decide what to do with the transaction.
    if ((SQL_ATTR_AUTOCOMMIT == attribute) && (SQL_AUTOCOMMIT_ON == reinterpret_cast<uint64_t>(value)))
    {
        connection.GetTransactionManager().Commit();
    }
    ConnectionState::SQLSetConnectAttr(connection, attribute, value, stringLength);
}

} // namespace ODBC
} // namespace Orvel
