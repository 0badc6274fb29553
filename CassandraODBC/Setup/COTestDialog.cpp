/*
 * Runs a connection attempt with the settings being edited and writes its progress into a results
 * dialog. Opening the dialog sends the initialize command to ActionProc, which prepares the form
 * and calls RunTests before it returns. RunTests builds the connection string from the
 * configuration and the typed passwords, connects through ODBC handles of its own, and releases
 * them before the final verdict. The outcome stays in the COTestDialog object, where IsConnected
 * reads it.
 */
#include "CassandraODBC/Setup/COTestDialog.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <vector>

#include "CassandraODBC/DriverIdentity.h"
#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "CassandraODBC/Setup/COMainDialog.h"
#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSDialogHost.h"
#include "DriverSupport/DSDialogUtilities.h"
#include "DriverSupport/DSStringResources.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace CassandraODBC {

using DriverSupport::DSDialogForm;
using DriverSupport::DSDialogUtilities;
using Support::orvel_wstring;

namespace {

constexpr const char* LOG_NAMESPACE = "Orvel::CassandraODBC";
constexpr const char* LOG_CLASS = "COTestDialog";
// Counted in characters, not bytes, as the wide ODBC calls below expect for their buffers.
constexpr SQLSMALLINT BUFFER_CHARACTERS = 1024;
// Diagnostics shown at most: a handle that answers every record number ends there.
constexpr SQLSMALLINT MAX_RECORDS = 64;

void Append(DSDialogForm& form, const orvel_wstring& text)
{
    DSDialogUtilities::AppendText(form, COTestDialog::RESULTS_EDIT, text);
}

// Works only while the connection handle is still allocated, so it must run before the handles are
// freed. A null handle, left when the set-up failed before the connection was allocated, adds
// nothing to the report.
void AppendDiagnostics(DSDialogForm& form, SQLHDBC connection)
{
    if (SQL_NULL_HDBC == connection)
    {
        return;
    }
    for (SQLSMALLINT record = 1; record <= MAX_RECORDS; ++record)
    {
        // Five characters of SQLSTATE and a terminator. This buffer and the message buffer start
        // zeroed, so both can be read as terminated texts.
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        std::vector<SQLWCHAR> message(BUFFER_CHARACTERS, 0);
        SQLSMALLINT length = 0;
        const SQLRETURN result = SQLGetDiagRecW(SQL_HANDLE_DBC, connection, record, state, &nativeError,
                                                message.data(), BUFFER_CHARACTERS, &length);
        // SQL_NO_DATA ends the records; so does an error of the call itself.
        if (!SQL_SUCCEEDED(result))
        {
            return;
        }
        Append(form, orvel_wstring(u"SQLSTATE: ") + orvel_wstring(state) + orvel_wstring(u" ") +
                         orvel_wstring(message.data()) + orvel_wstring(u"\r\n"));
    }
}

} // namespace

COTestDialog::COTestDialog(Support::ILogger* logger, CODSNConfiguration& configuration, DSDialogForm* parent)
    : m_logger(logger), m_configuration(configuration), m_parent(parent)
{}

// Without a host no test runs and the result is false. True means only that the dialog was shown:
// the COTestDialog is local here, so whether the connection succeeded is seen in the report alone.
bool COTestDialog::Show(DSDialogForm& parent, Support::ILogger* logger, CODSNConfiguration& configuration)
{
    if (nullptr == parent.GetHost())
    {
        return false;
    }
    COTestDialog dialog(logger, configuration, &parent);
    DSDialogForm form(parent.GetHost(), &parent);
    dialog.Attach(form);
    parent.GetHost()->RunModal(form);
    return true;
}

// Uses the caller's object, so IsConnected can be asked once this returns.
bool COTestDialog::Show(DriverSupport::DSDialogHost& host)
{
    DSDialogForm form(&host, m_parent);
    Attach(form);
    host.RunModal(form);
    return true;
}

void COTestDialog::Attach(DSDialogForm& form)
{
    form.SetTitle(orvel_wstring(u"Test Results"));
    form.m_width = 70;
    form.m_height = 20;
    form.m_context = &m_configuration;
    form.Add(RESULTS_GROUP, DriverSupport::DS_CONTROL_GROUP, orvel_wstring(u"Test Results"));
    form.Add(RESULTS_EDIT, DriverSupport::DS_CONTROL_RESULTS, orvel_wstring(u""));
    form.Add(DriverSupport::DS_ID_OK, DriverSupport::DS_CONTROL_DEFAULT_BUTTON, orvel_wstring(u"OK"));
    // The procedure holds a bare pointer to this object, which must therefore outlive the form's
    // use of it. Both Show methods meet this by running the form modally while the object exists.
    form.SetProcedure([this](DSDialogForm& target, int32_t id, int32_t notification) {
        return ActionProc(target, id, notification);
    });
}

bool COTestDialog::ActionProc(DSDialogForm& form, int32_t id, int32_t)
{
    // Captured by reference and cleared only for an id that is not handled here, so the caller
    // learns which commands are left to others.
    bool isHandled = true;
    DSDialogUtilities::ReportFailures(form, m_logger, LOG_NAMESPACE, LOG_CLASS, [&]() {
        switch (id)
        {
        case DriverSupport::DS_ID_INITIALIZE:
            DSDialogUtilities::CenterWindow(form);
            form.SetTitle(DriverSupport::LoadStringResource(129));
            DSDialogUtilities::SetText(form, DriverSupport::DS_ID_OK,
                                       DriverSupport::LoadStringResource(9114));
            // The test runs inside the initialize command, so that command does not finish until
            // the connection attempt has ended.
            RunTests(form);
            break;
        case DriverSupport::DS_ID_OK:
        case DriverSupport::DS_ID_CANCEL:
            // Escape closes the results as OK does.
            form.EndDialog(DriverSupport::DS_END_OK);
            break;
        default:
            isHandled = false;
        }
    });
    return isHandled;
}

// Collects only the passwords that differ from the stored settings' source: an entry is made when
// a text is not empty, so an empty one cannot blank out a stored password.
orvel_wstring COTestDialog::GetTestConnectionString() const
{
    DriverSupport::DSAttributeMap overrides;
    // There may be no parent, or one without the password edit; the stored password is then left
    // in force.
    if ((nullptr != m_parent) && m_parent->Has(COMainDialog::PASSWORD_EDIT))
    {
        // Passwords are taken as typed; an empty edit leaves the stored one.
        const orvel_wstring& typed = m_parent->Get(COMainDialog::PASSWORD_EDIT).m_text;
        if (!typed.IsEmpty())
        {
            overrides[orvel_wstring(CODSNConfiguration::PWD_KEY)] = typed;
        }
    }
    const orvel_wstring& keyPassword = m_configuration.GetPendingKeyPassword();
    if (!keyPassword.IsEmpty())
    {
        overrides[orvel_wstring(CODSNConfiguration::SSL_USER_KEY_PWD_KEY)] = keyPassword;
    }
    return m_configuration.GetConnectionString(overrides);
}

void COTestDialog::RunTests(DSDialogForm& form)
{
    const orvel_wstring version = DriverIdentity::GetVersion();
    Append(form, orvel_wstring(u"Driver Version: V") +
                     (version.IsEmpty() ? orvel_wstring(DriverIdentity::BUILT_IN_VERSION) : version) +
                     orvel_wstring(u"\r\n\r\n"));
    Append(form, orvel_wstring(u"Running connectivity tests...\r\n\r\n"));
    Append(form, orvel_wstring(u"Attempting connection\r\n"));

    // A copy of the text is kept because the connect call takes a writable, zero-terminated
    // buffer, which is built from it below.
    const std::u16string connectionString = GetTestConnectionString().ToStdWString();
    // Both handles start null because the chain of calls below stops at the first failure, and the
    // clean-up after it runs in every case. The order is fixed by ODBC: the environment needs its
    // version set before a connection can be allocated from it.
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    bool isConnected = false;
    // The environment may be allocated with a configuration warning.
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)) &&
        SQL_SUCCEEDED(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                    reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_OV_ODBC3)), 0)) &&
        SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection)))
    {
        std::vector<SQLWCHAR> output(BUFFER_CHARACTERS, 0);
        std::vector<SQLWCHAR> input(connectionString.begin(), connectionString.end());
        // SQL_NTS tells the call to find the length by this terminator.
        input.push_back(0);
        // With no window and SQL_DRIVER_NOPROMPT, a missing setting makes the attempt fail instead
        // of opening a prompt over the results.
        const SQLRETURN result = SQLDriverConnectW(connection, nullptr, input.data(), SQL_NTS, output.data(),
                                                   BUFFER_CHARACTERS, nullptr, SQL_DRIVER_NOPROMPT);
        // SQL_SUCCESS_WITH_INFO counts as connected too; its warnings are not shown, since
        // diagnostics are read only after a failure.
        isConnected = SQL_SUCCEEDED(result);
    }
    if (isConnected)
    {
        Append(form, orvel_wstring(u"Connection established\r\n"));
        Append(form, orvel_wstring(u"Disconnecting from server\r\n"));
    }
    else
    {
        Append(form, orvel_wstring(u"Failed to establish connection\r\n"));
        AppendDiagnostics(form, connection);
    }
    // Handles never allocated are null: those calls fail harmlessly.
    SQLDisconnect(connection);
    // The connection goes before the environment, because ODBC refuses to free an environment that
    // still has a connection allocated.
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    Append(form, orvel_wstring(isConnected ? u"\r\nTESTS COMPLETED SUCCESSFULLY!\r\n"
                                           : u"\r\nTESTS COMPLETED WITH ERROR.\r\n"));
    form.Get(DriverSupport::DS_ID_OK).m_isEnabled = true;
    m_isConnected = isConnected;
}

} // namespace CassandraODBC
} // namespace Orvel
