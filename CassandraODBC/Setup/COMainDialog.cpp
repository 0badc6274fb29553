/*
 * Runs the main dialog of a Cassandra data source: it builds the controls, fills them from a
 * CODSNConfiguration and writes them back on OK or before a connection test. Events arrive at
 * ActionProc, which passes them to the handlers inside a wrapper for failures. The configuration
 * travels as the form's context, and the test, logging and advanced dialogs are given the same
 * object. Initialize has to run before any save, because it sets up the pending client-key
 * password that SaveFields turns into the stored setting. Cancel restores nothing, so callers must
 * go by the result of Show.
 */
#include "CassandraODBC/Setup/COMainDialog.h"

#include "CassandraODBC/DriverIdentity.h"
#include "CassandraODBC/Setup/COAdvancedDialog.h"
#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "CassandraODBC/Setup/COTestDialog.h"
#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSDialogHost.h"
#include "DriverSupport/DSDialogUtilities.h"
#include "DriverSupport/DSLoggingDialog.h"
#include "DriverSupport/DSStringResources.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace CassandraODBC {

using DriverSupport::DSDialogControl;
using DriverSupport::DSDialogForm;
using DriverSupport::DSDialogUtilities;
using Support::orvel_wstring;

namespace {

constexpr const char* LOG_NAMESPACE = "Orvel::CassandraODBC";
constexpr const char* LOG_CLASS = "COMainDialog";
constexpr int32_t TRACE_LEVEL = 6;

// The context is set by Attach only when it is given a configuration. It is dereferenced
// unchecked, so no handler may run on a form attached with null.
CODSNConfiguration& ConfigurationOf(DSDialogForm& form)
{
    return *static_cast<CODSNConfiguration*>(form.m_context);
}

// Takes the logger from the form's configuration, so it needs the context too. With no logger, or
// a level below 6, nothing is written.
void LogEntry(DSDialogForm& form, const char* method)
{
    Support::ILogger* logger = ConfigurationOf(form).GetLogger();
    if ((nullptr != logger) && (logger->GetLogLevel() >= TRACE_LEVEL))
    {
        logger->LogFunctionEntry(LOG_NAMESPACE, LOG_CLASS, method);
    }
}

// The message names the configuration key, such as Port, not the label on the form. Thrown from
// Accept, it leaves before anything is saved or the dialog is ended.
[[noreturn]] void ThrowRequiredValueMissing(const char16_t* key)
{
    throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                  orvel_wstring(u"DSRequiredValueMissing"), {orvel_wstring(key)});
}

// Falls back to the built-in version when the driver reports none, so the label is not left with a
// bare "v".
orvel_wstring DriverVersion()
{
    const orvel_wstring version = DriverIdentity::GetVersion();
    return version.IsEmpty() ? orvel_wstring(DriverIdentity::BUILT_IN_VERSION) : version;
}

} // namespace

// The form lives on this stack frame and holds a plain pointer to the configuration, so both must
// last until RunModal returns. Any ending other than DS_END_OK counts as a refusal.
bool COMainDialog::Show(DriverSupport::DSDialogHost& host, CODSNConfiguration& configuration)
{
    DSDialogForm form(&host, nullptr);
    Attach(form, &configuration);
    return DriverSupport::DS_END_OK == host.RunModal(form);
}

// With a null configuration the form gets its controls but neither context nor procedure, which is
// enough for describing the fields. Get finds a control by its id, so each Get must come after the
// call that adds the control.
void COMainDialog::Attach(DSDialogForm& form, CODSNConfiguration* configuration)
{
    using namespace DriverSupport;
    typedef CODSNConfiguration C;
    form.SetTitle(orvel_wstring(u"Data Source Configuration"));
    form.m_width = 66;
    form.m_height = 22;
    form.AddField(DSN_LABEL, u"Data source name:", DSN_EDIT, DS_CONTROL_EDIT, C::DSN_KEY,
                  u"Name of the data source, at most 32 characters, none of []{}(),;?*=!@\\.");
    form.Get(DSN_EDIT).m_limit = DSN_LIMIT;
    form.AddField(DESCRIPTION_LABEL, u"Description:", DESCRIPTION_EDIT, DS_CONTROL_EDIT, C::DESCRIPTION_KEY,
                  u"What the data source is for, at most 260 characters.");
    form.Get(DESCRIPTION_EDIT).m_limit = DESCRIPTION_LIMIT;
    form.AddField(1004, u"Host:", HOST_EDIT, DS_CONTROL_EDIT, C::HOST_KEY,
                  u"Contact points of the cluster: host names or addresses separated by commas.");
    form.AddField(1011, u"Port:", PORT_EDIT, DS_CONTROL_DIGITS, C::PORT_KEY,
                  u"Native-protocol port of the nodes, 1 to 65535.");
    form.AddField(1013, u"Default keyspace:", KEYSPACE_EDIT, DS_CONTROL_EDIT, C::DEFAULT_KEYSPACE_KEY,
                  u"Keyspace used after connecting; none when empty.");
    form.Add(1039, DS_CONTROL_GROUP, orvel_wstring(u"Authentication"));
    form.AddField(1040, u"Mechanism:", AUTH_MECH_LIST, DS_CONTROL_LIST, C::AUTH_MECH_KEY,
                  u"0 No Authentication, 1 User Name and Password.");
    DSDialogControl& mechanism = form.Get(AUTH_MECH_LIST);
    // Each code equals its index, "0" and "1". SaveFields depends on this, as it stores the list's
    // selection directly as AuthMech. The bound must match the size of AUTHENTICATION_NAMES.
    for (size_t index = 0; index < 2; ++index)
    {
        mechanism.m_choices.push_back(orvel_wstring(C::AUTHENTICATION_NAMES[index]));
        mechanism.m_codes.push_back(
            Support::NumberConverter::ConvertInt32ToWString(static_cast<int32_t>(index)));
    }
    form.AddField(1014, u"User name:", UID_EDIT, DS_CONTROL_EDIT, C::UID_KEY,
                  u"User name, with authentication 1.");
    form.AddField(1017, u"Password:", PASSWORD_EDIT, DS_CONTROL_PASSWORD, C::PWD_KEY,
                  u"Password, with authentication 1.");
    form.Add(LOGGING_BUTTON, DS_CONTROL_BUTTON, orvel_wstring(u"Logging Options..."));
    form.Add(ADVANCED_BUTTON, DS_CONTROL_BUTTON, orvel_wstring(u"Advanced Options..."));
    form.Add(TEST_BUTTON, DS_CONTROL_BUTTON, orvel_wstring(u"Test..."));
    form.Add(DS_ID_OK, DS_CONTROL_DEFAULT_BUTTON, orvel_wstring(u"OK"));
    form.Add(DS_ID_CANCEL, DS_CONTROL_BUTTON, orvel_wstring(u"Cancel"));
    // LoadTexts replaces this text with the real version when the dialog is initialized.
    form.Add(VERSION_LABEL, DS_CONTROL_LABEL, orvel_wstring(u"v.xxxx (xx-bit)"));
    if (nullptr != configuration)
    {
        form.m_context = configuration;
        form.SetProcedure(&COMainDialog::ActionProc);
    }
}

// The flag starts as true and is cleared in the default branch alone, so an event whose handler
// fails still counts as handled if ReportFailures absorbs the exception.
bool COMainDialog::ActionProc(DSDialogForm& form, int32_t id, int32_t notification)
{
    bool isHandled = true;
    DSDialogUtilities::ReportFailures(
        form, ConfigurationOf(form).GetLogger(), LOG_NAMESPACE, LOG_CLASS, [&]() {
            switch (id)
            {
            case DriverSupport::DS_ID_INITIALIZE:
                Initialize(form);
                break;
            case DriverSupport::DS_ID_OK:
                DoOkAction(form);
                break;
            case DriverSupport::DS_ID_CANCEL:
                DoCancelAction(form);
                break;
            case TEST_BUTTON:
                DoTestAction(form);
                break;
            case LOGGING_BUTTON:
                DoLoggingAction(form);
                break;
            case ADVANCED_BUTTON:
                DoAdvancedDialogAction(form);
                break;
            case DSN_EDIT:
            case HOST_EDIT:
            case PORT_EDIT:
            case AUTH_MECH_LIST:
                // These four fields decide which controls can be used: host and port for Test and
                // OK, the DSN for OK, the mechanism for the credentials. Their other notifications
                // are reported as handled without any action.
                if ((DriverSupport::DS_NOTIFY_TEXT_CHANGED == notification) ||
                    (DriverSupport::DS_NOTIFY_SELECTION_CHANGED == notification))
                {
                    UpdateControls(form);
                }
                break;
            default:
                isHandled = false;
            }
        });
    return isHandled;
}

// Fills the form first and sets the enabled states last, because UpdateControls reads the texts
// and the selection put in here.
void COMainDialog::Initialize(DSDialogForm& form)
{
    CODSNConfiguration& configuration = ConfigurationOf(form);
    LogEntry(form, "Initialize");
    DSDialogUtilities::CenterWindow(form);
    form.SetTitle(DriverIdentity::GetDriverName() +
                  orvel_wstring(configuration.IsDSNSetup() ? u" DSN Setup" : u" Connection Dialog"));
    LoadTexts(form);
    DSDialogUtilities::SetText(form, DSN_EDIT, configuration.GetDSN());
    DSDialogUtilities::SetText(form, DESCRIPTION_EDIT, configuration.GetDescription());
    DSDialogUtilities::SetText(form, KEYSPACE_EDIT, configuration.GetDefaultKeyspace());
    DSDialogUtilities::SetText(form, HOST_EDIT, configuration.GetHost());
    DSDialogUtilities::SetText(form, PORT_EDIT, configuration.GetPort());
    DSDialogUtilities::SetText(form, UID_EDIT, configuration.GetUID());
    // The box starts blank even if a password is already held. In a connection prompt, leaving it
    // blank keeps that password.
    DSDialogUtilities::SetText(form, PASSWORD_EDIT, orvel_wstring(u""));
    form.Get(AUTH_MECH_LIST).m_selection = GetAuthMechIndex(configuration.GetAuthMech());
    // A stored key password starts out as remembered, an empty one as not. Without these lines a
    // plain OK in DSN setup would clear SSLUserKeyPWD, since SaveFields rebuilds it from the
    // pending values.
    const orvel_wstring& keyPassword = configuration.GetSSLUserKeyPWD();
    configuration.SetPendingKeyPassword(keyPassword);
    configuration.SetRememberKeyPassword(orvel_wstring(keyPassword.IsEmpty() ? u"0" : u"1"));
    UpdateControls(form);
}

// Overwrites some of the texts that Attach set. Controls not listed here, such as the host and
// port labels, keep the wording from Attach.
void COMainDialog::LoadTexts(DSDialogForm& form)
{
    using DriverSupport::LoadStringResource;
    DSDialogUtilities::SetText(form, DSN_LABEL, LoadStringResource(122));
    DSDialogUtilities::SetText(form, DESCRIPTION_LABEL, LoadStringResource(123));
    DSDialogUtilities::SetText(form, VERSION_LABEL,
                               orvel_wstring(u"v") + DriverVersion() + LoadStringResource(120));
    DSDialogUtilities::SetText(form, ADVANCED_BUTTON, LoadStringResource(118));
    DSDialogUtilities::SetText(form, TEST_BUTTON, LoadStringResource(116));
    DSDialogUtilities::SetText(form, DriverSupport::DS_ID_OK, LoadStringResource(9114));
    DSDialogUtilities::SetText(form, DriverSupport::DS_ID_CANCEL, LoadStringResource(9115));
}

// The cast to unsigned lets one comparison reject both ends: -1 becomes 4294967295 and gives 0, as
// does 2, while 1 stays 1. Text the converter refuses with an ErrorException also selects 0, No
// Authentication.
int32_t COMainDialog::GetAuthMechIndex(const orvel_wstring& value)
{
    try
    {
        const uint32_t index =
            static_cast<uint32_t>(Support::NumberConverter::ConvertWStringToInt32(value, true));
        return (index <= 1) ? static_cast<int32_t>(index) : 0;
    }
    catch (const Support::ErrorException&)
    {
        return 0;
    }
}

// Works out every state afresh from the form and the configuration, so it can be called after any
// change without knowing what changed.
void COMainDialog::UpdateControls(DSDialogForm& form)
{
    const CODSNConfiguration& configuration = ConfigurationOf(form);
    const bool hasCredentials = 0 != form.Get(AUTH_MECH_LIST).m_selection;
    form.Get(UID_EDIT).m_isEnabled = hasCredentials;
    form.Get(PASSWORD_EDIT).m_isEnabled = hasCredentials;
    const bool hasServer =
        !DSDialogUtilities::IsEmpty(form, HOST_EDIT) && !DSDialogUtilities::IsEmpty(form, PORT_EDIT);
    form.Get(TEST_BUTTON).m_isEnabled = hasServer;
    // With host and port filled but no DSN, OK is available in a connection prompt but not in DSN
    // setup, where the name is required. Test is available in both.
    form.Get(DriverSupport::DS_ID_OK).m_isEnabled =
        hasServer && (!configuration.IsDSNSetup() || !DSDialogUtilities::IsEmpty(form, DSN_EDIT));
    const DriverSupport::DSRequestKind kind = configuration.GetRequestKind();
    // The name can be edited only while adding or configuring a data source. Description and
    // keyspace depend on the optional-fields flag alone.
    form.Get(DSN_EDIT).m_isEnabled =
        ((DriverSupport::DS_REQUEST_ADD == kind) || (DriverSupport::DS_REQUEST_CONFIGURE == kind)) &&
        configuration.AreOptionalFieldsEditable();
    form.Get(DESCRIPTION_EDIT).m_isEnabled = configuration.AreOptionalFieldsEditable();
    form.Get(KEYSPACE_EDIT).m_isEnabled = configuration.AreOptionalFieldsEditable();
}

// Copies the fields without checking them, since Accept does that for OK. The DSN is left out so
// that a connection test does not change the data source's name.
void COMainDialog::SaveFields(DSDialogForm& form)
{
    CODSNConfiguration& configuration = ConfigurationOf(form);
    configuration.SetDefaultKeyspace(DSDialogUtilities::GetTrimmedText(form, KEYSPACE_EDIT));
    configuration.SetDescription(DSDialogUtilities::GetTrimmedText(form, DESCRIPTION_EDIT));
    configuration.SetHost(DSDialogUtilities::GetTrimmedText(form, HOST_EDIT));
    configuration.SetPort(DSDialogUtilities::GetTrimmedText(form, PORT_EDIT));
    configuration.SetUID(DSDialogUtilities::GetTrimmedText(form, UID_EDIT));
    // A negative selection, meaning no choice, is stored as "0".
    const int32_t selection = form.Get(AUTH_MECH_LIST).m_selection;
    configuration.SetAuthMech(
        Support::NumberConverter::ConvertInt32ToWString((selection < 0) ? 0 : selection));
    const bool isPrompt = DriverSupport::DS_REQUEST_CONNECTION_PROMPT == configuration.GetRequestKind();
    // Read untrimmed, unlike the other fields, because blanks can be part of a password. Outside a
    // connection prompt it is not copied to the configuration.
    const orvel_wstring& password = form.Get(PASSWORD_EDIT).m_text;
    if (isPrompt && !password.IsEmpty())
    {
        // Untyped, the password the connection string gave stays.
        configuration.SetPWD(password);
    }
    // A prompt saves nothing: its key password is used whether remembered or not.
    const bool isKept = isPrompt || (configuration.GetRememberKeyPassword() == orvel_wstring(u"1"));
    // In DSN setup a pending "abc" that is not to be remembered stores an empty SSLUserKeyPWD,
    // while a prompt stores "abc". The pending value itself is unchanged, so a test does not lose
    // it.
    const orvel_wstring& pending = configuration.GetPendingKeyPassword();
    configuration.SetSSLUserKeyPWD((isKept && !pending.IsNull()) ? pending : orvel_wstring(u""));
}

// All checks come before the first write, so a missing value leaves the configuration as it was.
// The order decides which key is named when several are empty: host, then port, then DSN.
void COMainDialog::Accept(DSDialogForm& form)
{
    CODSNConfiguration& configuration = ConfigurationOf(form);
    if (DSDialogUtilities::IsEmpty(form, HOST_EDIT))
    {
        ThrowRequiredValueMissing(CODSNConfiguration::HOST_KEY);
    }
    if (DSDialogUtilities::IsEmpty(form, PORT_EDIT))
    {
        ThrowRequiredValueMissing(CODSNConfiguration::PORT_KEY);
    }
    if (configuration.IsDSNSetup() && DSDialogUtilities::IsEmpty(form, DSN_EDIT))
    {
        ThrowRequiredValueMissing(CODSNConfiguration::DSN_KEY);
    }
    SaveFields(form);
    configuration.SetDSN(DSDialogUtilities::GetTrimmedText(form, DSN_EDIT));
}

// EndDialog comes after Accept so that an exception for a missing value keeps the dialog open.
void COMainDialog::DoOkAction(DSDialogForm& form)
{
    LogEntry(form, "DoOkAction");
    Accept(form);
    form.EndDialog(DriverSupport::DS_END_OK);
}

void COMainDialog::DoCancelAction(DSDialogForm& form)
{
    LogEntry(form, "DoCancelAction");
    form.EndDialog(DriverSupport::DS_END_CANCEL);
}

// Saves first so that the test uses what is on the screen. The saved values stay in the
// configuration even if the user then cancels the dialog.
void COMainDialog::DoTestAction(DSDialogForm& form)
{
    LogEntry(form, "DoTestAction");
    SaveFields(form);
    CODSNConfiguration& configuration = ConfigurationOf(form);
    COTestDialog::Show(form, configuration.GetLogger(), configuration);
}

void COMainDialog::DoLoggingAction(DSDialogForm& form)
{
    LogEntry(form, "DoLoggingAction");
    DriverSupport::DSLoggingDialog::Show(form, ConfigurationOf(form), false);
}

// The result of Show is not needed: the advanced dialog is given the shared configuration, and a
// key password left pending there reaches SSLUserKeyPWD at the next SaveFields.
void COMainDialog::DoAdvancedDialogAction(DSDialogForm& form)
{
    LogEntry(form, "DoAdvancedDialogAction");
    COAdvancedDialog::Show(form, ConfigurationOf(form));
}

} // namespace CassandraODBC
} // namespace Orvel
