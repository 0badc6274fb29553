/*
 * Shows the advanced connection options as a modal form and moves them between its controls and a
 * CODSNConfiguration. Show creates the form, Attach adds the controls and stores the configuration
 * in the form's context, and ActionProc then routes the events: initialising fills the controls,
 * OK checks them and writes them back, Cancel closes without writing. The configuration holds
 * these settings as text, so small helpers turn codes, flags and lengths into control states and
 * back. A query mode or consistency level with no list entry is kept aside as text, so OK does not
 * lose it.
 */
#include "CassandraODBC/Setup/COAdvancedDialog.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "CassandraODBC/ConnectionSettings.h"
#include "CassandraODBC/DriverIdentity.h"
#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSDialogHost.h"
#include "DriverSupport/DSDialogUtilities.h"
#include "DriverSupport/DSStringResources.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace CassandraODBC {

using DriverSupport::DSDialogControl;
using DriverSupport::DSDialogForm;
using DriverSupport::DSDialogUtilities;
using Support::NumberConverter;
using Support::orvel_wstring;

namespace {

constexpr const char* LOG_NAMESPACE = "Orvel::CassandraODBC";
constexpr const char* LOG_CLASS = "COAdvancedDialog";
constexpr int32_t SSL_GROUP = 1;
// Stands in for an empty separator both when the form is filled and when it is saved, so OK does
// not write an empty one.
constexpr const char16_t* DEFAULT_SEPARATOR = u"_vt_";

// The stored code of each consistency choice, in list order.
constexpr int32_t CONSISTENCY_CODES[] = {0, 1, 2, 3, 4, 5, 6, 7, 10};
constexpr int32_t QUERY_MODE_CODES[] = {0, 1, 2};

// Precondition: the form went through Attach with a configuration. The cast is unchecked, so it is
// right only while Attach stores a CODSNConfiguration in the context, and a null context would be
// dereferenced.
CODSNConfiguration& ConfigurationOf(DSDialogForm& form)
{
    return *static_cast<CODSNConfiguration*>(form.m_context);
}

orvel_wstring Text(int64_t value)
{
    return NumberConverter::ConvertInt64ToWString(value);
}

// Saving normalises the spelling: a flag loaded as yes or true is written back as 1.
orvel_wstring Flag(bool isOn)
{
    return orvel_wstring(isOn ? u"1" : u"0");
}

// On as a connection takes it (1, true, yes); any other text is off.
bool IsOn(const orvel_wstring& value)
{
    bool isOn = false;
    return ConnectionSettings::ParseFlagWord(value, isOn) && isOn;
}

// An index of 0 to last, or fallback for a value that does not parse or
// lies outside (a negative value among them).
int32_t IndexUpTo(const orvel_wstring& value, uint32_t last, int32_t fallback)
{
    try
    {
        // The cast folds the lower bound into one comparison: -1 becomes 4294967295, which is
        // above last and so gives the fallback.
        const uint32_t index = static_cast<uint32_t>(NumberConverter::ConvertWStringToInt32(value, true));
        return (index <= last) ? static_cast<int32_t>(index) : fallback;
    }
    catch (const Support::ErrorException&)
    {
        return fallback;
    }
}

// Finds the list position of a stored code by linear search. Codes need not equal positions: among
// the consistency codes, 10 gives 8, while 8 and 9 are not codes and give -1, as does text that
// does not parse.
template <size_t N> int32_t IndexOfCode(const orvel_wstring& value, const int32_t (&codes)[N])
{
    try
    {
        const int32_t code = NumberConverter::ConvertWStringToInt32(value, true);
        for (size_t index = 0; index < N; ++index)
        {
            if (codes[index] == code)
            {
                return static_cast<int32_t>(index);
            }
        }
    }
    catch (const Support::ErrorException&)
    {}
    return -1;
}

// Appends names and codes in step, because ListValue uses a choice's position as the index into
// m_codes. N comes from the names alone, so a codes array must have at least as many entries; with
// a null one, each position is its own code.
template <size_t N>
void FillCodes(DSDialogControl& list, const char16_t* const (&names)[N], const int32_t* codes)
{
    for (size_t index = 0; index < N; ++index)
    {
        list.m_choices.push_back(orvel_wstring(names[index]));
        list.m_codes.push_back(Text((nullptr == codes) ? static_cast<int64_t>(index) : codes[index]));
    }
}

// A list's stored value: the code of its choice, or, with no choice, the
// value it was given (kept in the list's text).
orvel_wstring ListValue(const DSDialogForm& form, int32_t id)
{
    const DSDialogControl& list = form.Get(id);
    // SelectStored is the other half of this: a query mode of 7 gets index -1, is kept as the
    // text, and is returned unchanged here unless the user picks an entry.
    return (list.m_selection < 0) ? list.m_text : list.m_codes[static_cast<size_t>(list.m_selection)];
}

// Sets selection and text together, so that the text holds a value only while nothing is selected.
// A null stored value becomes an empty string.
void SelectStored(DSDialogForm& form, int32_t id, int32_t index, const orvel_wstring& stored)
{
    DSDialogControl& list = form.Get(id);
    list.m_selection = index;
    list.m_text = (index < 0) ? (stored.IsNull() ? orvel_wstring(u"") : stored) : orvel_wstring(u"");
}

// A column length as the edit shows it: a value that does not parse shows 4000.
orvel_wstring ShownColumnLength(const orvel_wstring& stored)
{
    try
    {
        return Text(
            ConnectionSettings::ClampColumnLength(NumberConverter::ConvertWStringToUInt32(stored, true)));
    }
    catch (const Support::ErrorException&)
    {
        return Text(4000);
    }
}

// A column length as OK saves it: what is not a number counts as 0.
orvel_wstring SavedColumnLength(const orvel_wstring& typed)
{
    uint32_t length = 0;
    try
    {
        length = NumberConverter::ConvertWStringToUInt32(typed, true);
    }
    catch (const Support::ErrorException&)
    {}
    return Text(ConnectionSettings::ClampColumnLength(length));
}

void AddCheck(DSDialogForm& form, int32_t id, const char16_t* text, const char16_t* key, const char16_t* help)
{
    DSDialogControl& check = form.Add(id, DriverSupport::DS_CONTROL_CHECK, orvel_wstring(text));
    check.m_key = orvel_wstring(key);
    check.m_help = orvel_wstring(help);
}

} // namespace

// Returns true only when the form ended through OK. The configuration is held by address for the
// whole modal run. Without a host nothing is shown, and the result is the same as for a cancel.
bool COAdvancedDialog::Show(DSDialogForm& parent, CODSNConfiguration& configuration)
{
    if (nullptr == parent.GetHost())
    {
        return false;
    }
    DSDialogForm form(parent.GetHost(), &parent);
    Attach(form, &configuration);
    return DriverSupport::DS_END_OK == parent.GetHost()->RunModal(form);
}

// Lays out the controls, and binds them to a configuration if one is given. With a null one the
// form gets its captions, keys, help and list choices but no context or procedure from here, so it
// describes the options without handling events.
void COAdvancedDialog::Attach(DSDialogForm& form, CODSNConfiguration* configuration)
{
    using namespace DriverSupport;
    typedef CODSNConfiguration C;
    form.SetTitle(orvel_wstring(u"Advanced Options"));
    form.m_width = 72;
    form.m_height = 40;
    form.AddField(1034, u"Query mode:", QUERY_MODE_LIST, DS_CONTROL_LIST, C::QUERY_MODE_KEY,
                  u"0 SQL, 1 CQL, 2 SQL with CQL fallback.");
    FillCodes(form.Get(QUERY_MODE_LIST), C::QUERY_MODE_NAMES, QUERY_MODE_CODES);
    form.AddField(1033, u"Tunable consistency:", CONSISTENCY_LIST, DS_CONTROL_LIST,
                  C::TUNABLE_CONSISTENCY_KEY,
                  u"Consistency level: 0 ANY, 1 ONE, 2 TWO, 3 THREE, 4 QUORUM, 5 ALL, 6 LOCAL_QUORUM, "
                  u"7 EACH_QUORUM, 10 LOCAL_ONE.");
    FillCodes(form.Get(CONSISTENCY_LIST), C::CONSISTENCY_NAMES, CONSISTENCY_CODES);
    form.AddField(1058, u"Load Balancing Policy", LOAD_BALANCING_LIST, DS_CONTROL_LIST,
                  C::LOAD_BALANCING_POLICY_KEY, u"0 DC Aware, 1 Round Robin.");
    // No code table: the stored code is the position, matching GetLoadBalancingIndex, which
    // returns the parsed number itself.
    FillCodes(form.Get(LOAD_BALANCING_LIST), C::LOAD_BALANCING_POLICY_NAMES, nullptr);
    form.AddField(1018, u"Binary column length:", BINARY_LENGTH_EDIT, DS_CONTROL_DIGITS,
                  C::BINARY_COLUMN_LENGTH_KEY, u"Length reported for binary columns, 255 to 67108864.");
    form.AddField(1022, u"String column length:", STRING_LENGTH_EDIT, DS_CONTROL_DIGITS,
                  C::STRING_COLUMN_LENGTH_KEY, u"Length reported for text columns, 255 to 67108864.");
    form.AddField(1023, u"Virtual table name separator:", SEPARATOR_EDIT, DS_CONTROL_EDIT,
                  C::VT_TABLE_NAME_SEPARATOR_KEY,
                  u"Between a table's name and a collection column's name in virtual table names; _vt_ when "
                  u"empty.");
    form.AddField(1064, u"Blacklist hosts:", BLACKLIST_HOSTS_EDIT, DS_CONTROL_EDIT,
                  C::BLACKLIST_FILTERING_HOSTS_KEY, u"Hosts never used, separated by commas.");
    form.AddField(1068, u"Whitelist hosts:", WHITELIST_HOSTS_EDIT, DS_CONTROL_EDIT,
                  C::WHITELIST_FILTERING_HOSTS_KEY, u"The only hosts used, separated by commas.");
    form.AddField(1062, u"Blacklist datacenter hosts:", BLACKLIST_DATACENTERS_EDIT, DS_CONTROL_EDIT,
                  C::BLACKLIST_DATACENTER_FILTERING_HOSTS_KEY,
                  u"Data centres never used, separated by commas.");
    form.AddField(1066, u"Whitelist datacenter hosts:", WHITELIST_DATACENTERS_EDIT, DS_CONTROL_EDIT,
                  C::WHITELIST_DATACENTER_FILTERING_HOSTS_KEY,
                  u"The only data centres used, separated by commas.");
    AddCheck(form, TOKEN_AWARE_CHECK, u"Enable Token Aware", C::ENABLE_TOKEN_AWARE_KEY,
             u"1 sends each request to a node that holds its row.");
    AddCheck(form, LATENCY_AWARE_CHECK, u"Enable Latency Aware", C::ENABLE_LATENCY_AWARE_KEY,
             u"1 prefers the nodes that answer fastest.");
    AddCheck(form, NULL_INSERT_CHECK, u"Enable Null Values Insertion", C::ENABLE_NULL_INSERT_KEY,
             u"1 writes NULL values of inserts; 0 leaves them out.");
    AddCheck(form, CASE_SENSITIVE_CHECK, u"Enable Case Sensitive", C::ENABLE_CASE_SENSITIVE_KEY,
             u"1 keeps the letter case of names.");
    AddCheck(form, WVARCHAR_CHECK, u"Use SQL_WVARCHAR for string data type", C::USE_SQL_WVARCHAR_KEY,
             u"1 describes text columns as SQL_WVARCHAR.");
    form.Add(1042, DS_CONTROL_GROUP, orvel_wstring(u"Paging Options"));
    AddCheck(form, PAGING_CHECK, u"Enable paging", C::ENABLE_PAGING_KEY, u"1 reads results page by page.");
    form.AddField(1026, u"Rows per page:", ROWS_PER_PAGE_EDIT, DS_CONTROL_DIGITS, C::ROWS_PER_PAGE_KEY,
                  u"Rows of a page, 1 to 1000000.");
    form.Add(0, DS_CONTROL_GROUP, orvel_wstring(u"SSL Options"));
    // Three controls stand for one setting: they share a group and a key, and DoOkAction reduces
    // them to a single 0, 1 or 2.
    for (int32_t id : {NO_SSL_RADIO, ONE_WAY_RADIO, TWO_WAY_RADIO})
    {
        const char16_t* text = (NO_SSL_RADIO == id)    ? u"No SSL"
                               : (ONE_WAY_RADIO == id) ? u"One-way Server Verification"
                                                       : u"Two-way Server and Client Verification";
        DSDialogControl& radio = form.Add(id, DS_CONTROL_RADIO, orvel_wstring(text));
        radio.m_group = SSL_GROUP;
        radio.m_key = orvel_wstring(C::SSL_MODE_KEY);
        radio.m_help = orvel_wstring(u"0 no TLS, 1 the server's certificate checked, 2 the client's too.");
    }
    AddCheck(form, IDENTITY_CHECK, u"Enable Server Hostname Verification", C::USE_SSL_IDENTITY_CHECK_KEY,
             u"1 checks that the server's certificate names the host; the certificate chain is always "
             u"checked.");
    form.AddField(0, u"Trusted CA Certificates", TRUSTED_CERTS_EDIT, DS_CONTROL_FILE,
                  C::SSL_TRUSTED_CERTS_PATH_KEY, u"File of the trusted certificates (PEM).");
    // The button remembers its edit's id in m_group; ActionProc passes that id to ChooseFile,
    // which lets one case serve all three buttons.
    form.Add(TRUSTED_CERTS_BROWSE, DS_CONTROL_BUTTON, orvel_wstring(u"Browse...")).m_group =
        TRUSTED_CERTS_EDIT;
    form.AddField(0, u"Client-side Certificate", USER_CERTS_EDIT, DS_CONTROL_FILE, C::SSL_USER_CERTS_PATH_KEY,
                  u"File of the client's certificate (PEM), for two-way TLS.");
    form.Add(USER_CERTS_BROWSE, DS_CONTROL_BUTTON, orvel_wstring(u"Browse...")).m_group = USER_CERTS_EDIT;
    form.AddField(0, u"Client-side Private Key", USER_KEY_EDIT, DS_CONTROL_FILE, C::SSL_USER_KEY_PATH_KEY,
                  u"File of the client's private key (PEM), for two-way TLS.");
    form.Add(USER_KEY_BROWSE, DS_CONTROL_BUTTON, orvel_wstring(u"Browse...")).m_group = USER_KEY_EDIT;
    form.AddField(0, u"Key File Password", KEY_PASSWORD_EDIT, DS_CONTROL_PASSWORD, C::SSL_USER_KEY_PWD_KEY,
                  u"Password of the client's private key.");
    // Gets neither key nor help text, unlike the checks made by AddCheck; its state travels only
    // through the configuration's own getter and setter.
    form.Add(REMEMBER_PASSWORD_CHECK, DS_CONTROL_CHECK,
             orvel_wstring(u"Remember Password (save in plain format)"));
    form.Add(DS_ID_OK, DS_CONTROL_DEFAULT_BUTTON, orvel_wstring(u"OK"));
    form.Add(DS_ID_CANCEL, DS_CONTROL_BUTTON, orvel_wstring(u"Cancel"));
    // Context and procedure are set as a pair: ActionProc reads the context before anything else,
    // so a procedure without it would fail on the first event.
    if (nullptr != configuration)
    {
        form.m_context = configuration;
        form.SetProcedure(&COAdvancedDialog::ActionProc);
    }
}

// Runs each event inside ReportFailures, so a handler that throws is stopped where it stands; a
// refused value on OK therefore never reaches EndDialog. Returns whether the event was dealt with
// here.
bool COAdvancedDialog::ActionProc(DSDialogForm& form, int32_t id, int32_t notification)
{
    (void)notification;
    // Starts true so that a handler that throws still leaves its event marked as handled; only the
    // cases that say otherwise clear it.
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
            case PAGING_CHECK:
                form.Get(ROWS_PER_PAGE_EDIT).m_isEnabled = form.Get(PAGING_CHECK).m_isChecked;
                isHandled = false;
                break;
            case TRUSTED_CERTS_BROWSE:
            case USER_CERTS_BROWSE:
            case USER_KEY_BROWSE:
                DSDialogUtilities::ChooseFile(form, form.Get(id).m_group, nullptr);
                break;
            case NO_SSL_RADIO:
                UpdateSslControls(form);
                break;
            case ONE_WAY_RADIO:
            case TWO_WAY_RADIO:
                UpdateSslControls(form);
                // Picking either TLS mode turns host name verification on, even if it was
                // unchecked before. Initialize sets the radios directly instead, so opening the
                // dialog keeps the stored choice.
                form.Get(IDENTITY_CHECK).m_isChecked = true;
                break;
            default:
                isHandled = false;
            }
        });
    return isHandled;
}

// Fills the controls from the configuration. Values are made showable on the way, so OK can write
// some back changed even if nobody touched them, for example an empty separator. The enabling
// steps follow the checks and radios they read.
void COAdvancedDialog::Initialize(DSDialogForm& form)
{
    CODSNConfiguration& configuration = ConfigurationOf(form);
    DSDialogUtilities::CenterWindow(form);
    form.SetTitle(DriverSupport::LoadStringResource(128));
    DSDialogUtilities::SetText(form, DriverSupport::DS_ID_OK, DriverSupport::LoadStringResource(9114));
    DSDialogUtilities::SetText(form, DriverSupport::DS_ID_CANCEL, DriverSupport::LoadStringResource(9115));

    const orvel_wstring& separator = configuration.GetVTTableNameSeparator();
    DSDialogUtilities::SetText(form, SEPARATOR_EDIT,
                               separator.IsEmpty() ? orvel_wstring(DEFAULT_SEPARATOR) : separator);
    DSDialogUtilities::SetText(form, STRING_LENGTH_EDIT,
                               ShownColumnLength(configuration.GetStringColumnLength()));
    DSDialogUtilities::SetText(form, BINARY_LENGTH_EDIT,
                               ShownColumnLength(configuration.GetBinaryColumnLength()));
    DSDialogUtilities::SetText(form, BLACKLIST_HOSTS_EDIT, configuration.GetBlacklistFilteringHosts());
    DSDialogUtilities::SetText(form, WHITELIST_HOSTS_EDIT, configuration.GetWhitelistFilteringHosts());
    DSDialogUtilities::SetText(form, BLACKLIST_DATACENTERS_EDIT,
                               configuration.GetBlacklistDatacenterFilteringHosts());
    DSDialogUtilities::SetText(form, WHITELIST_DATACENTERS_EDIT,
                               configuration.GetWhitelistDatacenterFilteringHosts());
    form.Get(WVARCHAR_CHECK).m_isChecked = IsOn(configuration.GetUseSqlWVarchar());
    SelectStored(form, QUERY_MODE_LIST, GetQueryModeIndex(configuration.GetQueryMode()),
                 configuration.GetQueryMode());
    // Unlike the other two lists, this index is never -1: an unlisted policy such as 7 selects
    // entry 0, and OK then saves 0.
    SelectStored(form, LOAD_BALANCING_LIST, GetLoadBalancingIndex(configuration.GetLoadBalancingPolicy()),
                 configuration.GetLoadBalancingPolicy());
    SelectStored(form, CONSISTENCY_LIST, GetConsistencyIndex(configuration.GetTunableConsistency()),
                 configuration.GetTunableConsistency());

    // Set first, because a failed conversion leaves the variable untouched. The test below then
    // catches 0 and negative numbers; no upper limit is applied here, as DoOkAction applies it on
    // saving.
    int32_t rowsPerPage = DEFAULT_ROWS_PER_PAGE;
    try
    {
        rowsPerPage = NumberConverter::ConvertWStringToInt32(configuration.GetRowsPerPage(), true);
    }
    catch (const Support::ErrorException&)
    {}
    if (rowsPerPage < 1)
    {
        rowsPerPage = DEFAULT_ROWS_PER_PAGE;
    }

    const orvel_wstring& trusted = configuration.GetSSLTrustedCertsPath();
    // The default path goes into the edit as ordinary text, so pressing OK without clearing it
    // stores that path, even though the setting was empty before.
    DSDialogUtilities::SetText(form, TRUSTED_CERTS_EDIT,
                               trusted.IsEmpty() ? GetDefaultTrustedCertsPath() : trusted);
    DSDialogUtilities::SetText(form, USER_CERTS_EDIT, configuration.GetSSLUserCertsPath());
    DSDialogUtilities::SetText(form, USER_KEY_EDIT, configuration.GetSSLUserKeyPath());
    const int32_t sslMode = GetSslModeIndex(configuration.GetSSLMode());
    form.Get(NO_SSL_RADIO).m_isChecked = (0 == sslMode);
    form.Get(ONE_WAY_RADIO).m_isChecked = (1 == sslMode);
    form.Get(TWO_WAY_RADIO).m_isChecked = (2 == sslMode);
    form.Get(IDENTITY_CHECK).m_isChecked = IsOn(configuration.GetUseSslIdentityCheck());
    form.Get(REMEMBER_PASSWORD_CHECK).m_isChecked = IsOn(configuration.GetRememberKeyPassword());
    DSDialogUtilities::SetText(form, KEY_PASSWORD_EDIT, configuration.GetPendingKeyPassword());

    DSDialogUtilities::SetText(form, ROWS_PER_PAGE_EDIT, Text(rowsPerPage));
    form.Get(PAGING_CHECK).m_isChecked = IsOn(configuration.GetEnablePaging());
    form.Get(ROWS_PER_PAGE_EDIT).m_isEnabled = form.Get(PAGING_CHECK).m_isChecked;
    form.Get(TOKEN_AWARE_CHECK).m_isChecked = IsOn(configuration.GetEnableTokenAware());
    form.Get(LATENCY_AWARE_CHECK).m_isChecked = IsOn(configuration.GetEnableLatencyAware());
    form.Get(NULL_INSERT_CHECK).m_isChecked = IsOn(configuration.GetEnableNullInsert());
    form.Get(CASE_SENSITIVE_CHECK).m_isChecked = IsOn(configuration.GetEnableCaseSensitive());

    // Disabled does not mean skipped: DoOkAction still reads these controls, so their loaded
    // values are written back. CheckTypedValues, however, does not demand a length from a disabled
    // edit.
    if (!configuration.AreOptionalFieldsEditable())
    {
        for (int32_t id :
             {BINARY_LENGTH_EDIT, STRING_LENGTH_EDIT, CONSISTENCY_LIST, QUERY_MODE_LIST, BLACKLIST_HOSTS_EDIT,
              WHITELIST_HOSTS_EDIT, BLACKLIST_DATACENTERS_EDIT, WHITELIST_DATACENTERS_EDIT})
        {
            form.Get(id).m_isEnabled = false;
        }
    }
    // Must follow the radio settings above, since it derives the enabling from them.
    UpdateSslControls(form);
}

// Recomputes the TLS fields from the radios, so it can be called after any change of mode. Only
// m_isEnabled is touched: paths and a password typed for two-way TLS stay in place when the user
// switches to No SSL, and OK still saves them.
void COAdvancedDialog::UpdateSslControls(DSDialogForm& form)
{
    const int32_t oneWay[] = {TRUSTED_CERTS_EDIT, TRUSTED_CERTS_BROWSE, IDENTITY_CHECK};
    const int32_t twoWayOnly[] = {USER_CERTS_EDIT, USER_CERTS_BROWSE, USER_KEY_EDIT,
                                  USER_KEY_BROWSE, KEY_PASSWORD_EDIT, REMEMBER_PASSWORD_CHECK};
    // Where the optional fields cannot be edited (a prompt that completes
    // only what is required) the TLS fields stay as they are: disabled.
    const bool isEditable = ConfigurationOf(form).AreOptionalFieldsEditable();
    const bool isOneWay = isEditable && form.Get(ONE_WAY_RADIO).m_isChecked;
    const bool isTwoWay = isEditable && form.Get(TWO_WAY_RADIO).m_isChecked;
    for (int32_t id : oneWay)
    {
        form.Get(id).m_isEnabled = isOneWay || isTwoWay;
    }
    for (int32_t id : twoWayOnly)
    {
        form.Get(id).m_isEnabled = isTwoWay;
    }
}

// Refuses input that DoOkAction would otherwise turn into some number without a word. It throws on
// the first problem found, and changes neither the form nor the configuration.
void COAdvancedDialog::CheckTypedValues(DSDialogForm& form)
{
    // An emptied length would silently become the largest one.
    for (const auto& [id, key] : {std::make_pair(STRING_LENGTH_EDIT, CODSNConfiguration::STRING_COLUMN_LENGTH_KEY),
                                  std::make_pair(BINARY_LENGTH_EDIT, CODSNConfiguration::BINARY_COLUMN_LENGTH_KEY)})
    {
        if (form.Get(id).m_isEnabled && DSDialogUtilities::IsEmpty(form, id))
        {
            throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                          orvel_wstring(u"DSRequiredValueMissing"), {orvel_wstring(key)});
        }
    }
    const orvel_wstring rows = DSDialogUtilities::GetTrimmedText(form, ROWS_PER_PAGE_EDIT);
    // Starts true so that empty text counts as zero. 000 also stays zero, while 010 does not
    // because of its 1; comparing characters avoids a conversion that could overflow.
    bool isZero = true;
    for (const char16_t c : rows.ToStdWString())
    {
        isZero = isZero && (u'0' == c);
    }
    // With paging off a blank or zero count is let through, and DoOkAction saves the default in
    // its place. Counts above MAX_ROWS_PER_PAGE pass here too and are lowered there.
    if (form.Get(PAGING_CHECK).m_isChecked && isZero)
    {
        throw Support::ErrorException(Support::DIAG_HY000, DriverSupport::DS_COMPONENT_ID,
                                      orvel_wstring(u"DSValueOutOfRange"),
                                      {orvel_wstring(CODSNConfiguration::ROWS_PER_PAGE_KEY), rows,
                                       orvel_wstring(u"a number from 1 to 1000000")});
    }
}

// The check comes before the first setter, so a refused value leaves the configuration as it was.
// Disabled controls are saved like the others.
void COAdvancedDialog::DoOkAction(DSDialogForm& form)
{
    CheckTypedValues(form);
    CODSNConfiguration& configuration = ConfigurationOf(form);
    const orvel_wstring separator = DSDialogUtilities::GetTrimmedText(form, SEPARATOR_EDIT);
    configuration.SetVTTableNameSeparator(separator.IsEmpty() ? orvel_wstring(DEFAULT_SEPARATOR) : separator);
    configuration.SetStringColumnLength(
        SavedColumnLength(DSDialogUtilities::GetTrimmedText(form, STRING_LENGTH_EDIT)));
    configuration.SetBinaryColumnLength(
        SavedColumnLength(DSDialogUtilities::GetTrimmedText(form, BINARY_LENGTH_EDIT)));
    configuration.SetBlacklistDatacenterFilteringHosts(
        DSDialogUtilities::GetTrimmedText(form, BLACKLIST_DATACENTERS_EDIT));
    configuration.SetBlacklistFilteringHosts(DSDialogUtilities::GetTrimmedText(form, BLACKLIST_HOSTS_EDIT));
    configuration.SetWhitelistDatacenterFilteringHosts(
        DSDialogUtilities::GetTrimmedText(form, WHITELIST_DATACENTERS_EDIT));
    configuration.SetWhitelistFilteringHosts(DSDialogUtilities::GetTrimmedText(form, WHITELIST_HOSTS_EDIT));
    configuration.SetUseSqlWVarchar(Flag(form.Get(WVARCHAR_CHECK).m_isChecked));
    configuration.SetQueryMode(ListValue(form, QUERY_MODE_LIST));
    configuration.SetTunableConsistency(ListValue(form, CONSISTENCY_LIST));
    configuration.SetEnablePaging(Flag(form.Get(PAGING_CHECK).m_isChecked));
    configuration.SetSSLTrustedCertsPath(DSDialogUtilities::GetTrimmedText(form, TRUSTED_CERTS_EDIT));
    configuration.SetSSLUserCertsPath(DSDialogUtilities::GetTrimmedText(form, USER_CERTS_EDIT));
    configuration.SetSSLUserKeyPath(DSDialogUtilities::GetTrimmedText(form, USER_KEY_EDIT));
    // A password is taken as typed.
    configuration.SetPendingKeyPassword(form.Get(KEY_PASSWORD_EDIT).m_text);
    configuration.SetRememberKeyPassword(Flag(form.Get(REMEMBER_PASSWORD_CHECK).m_isChecked));
    configuration.SetSSLMode(orvel_wstring(form.Get(ONE_WAY_RADIO).m_isChecked   ? u"1"
                                           : form.Get(TWO_WAY_RADIO).m_isChecked ? u"2"
                                                                                 : u"0"));
    configuration.SetUseSslIdentityCheck(Flag(form.Get(IDENTITY_CHECK).m_isChecked));
    // Digits only: what is empty, 0 or does not fit is the default; above the
    // most the connection takes, the most.
    int64_t rowsPerPage = DEFAULT_ROWS_PER_PAGE;
    const orvel_wstring rows = DSDialogUtilities::GetTrimmedText(form, ROWS_PER_PAGE_EDIT);
    try
    {
        const uint64_t typed = NumberConverter::ConvertWStringToUInt64(rows);
        // The limit is tested on the unsigned value before the cast: 18446744073709551615 fits 64
        // unsigned bits and becomes MAX_ROWS_PER_PAGE, whereas casting first would make it -1.
        rowsPerPage =
            (0 == typed) ? DEFAULT_ROWS_PER_PAGE
                         : ((typed > static_cast<uint64_t>(MAX_ROWS_PER_PAGE)) ? MAX_ROWS_PER_PAGE
                                                                               : static_cast<int64_t>(typed));
    }
    catch (const Support::ErrorException&)
    {
        // Too many digits for any count: the most the connection takes.
        rowsPerPage = rows.IsEmpty() ? DEFAULT_ROWS_PER_PAGE : MAX_ROWS_PER_PAGE;
    }
    // Saved even with paging off, so the count is still there when paging is turned on again.
    configuration.SetRowsPerPage(Text(rowsPerPage));
    configuration.SetLoadBalancingPolicy(ListValue(form, LOAD_BALANCING_LIST));
    configuration.SetEnableTokenAware(Flag(form.Get(TOKEN_AWARE_CHECK).m_isChecked));
    configuration.SetEnableLatencyAware(Flag(form.Get(LATENCY_AWARE_CHECK).m_isChecked));
    configuration.SetEnableNullInsert(Flag(form.Get(NULL_INSERT_CHECK).m_isChecked));
    configuration.SetEnableCaseSensitive(Flag(form.Get(CASE_SENSITIVE_CHECK).m_isChecked));
    form.EndDialog(DriverSupport::DS_END_OK);
}

// No setter is called, so the configuration keeps what it had and the typed values go with the
// form.
void COAdvancedDialog::DoCancelAction(DSDialogForm& form)
{
    form.EndDialog(DriverSupport::DS_END_CANCEL);
}

// Picks a path in order of preference: the environment variable, then the first bundle this
// process can read, then a fixed last resort, so Initialize has a path to show even where no
// bundle is readable.
orvel_wstring COAdvancedDialog::GetDefaultTrustedCertsPath()
{
    // Read at each call: the environment may name another store later.
    const char* named = std::getenv("SSL_CERT_FILE");
    // A variable set to nothing counts as unset. A named path is returned without the read test
    // the bundles get, so a mistyped one appears in the edit as given.
    if ((nullptr != named) && ('\0' != named[0]))
    {
        return orvel_wstring::FromUtf8(named);
    }
    static const char* const BUNDLES[] = {"/etc/ssl/certs/ca-certificates.crt",
                                          "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/ca-bundle.pem",
                                          "/etc/ssl/cert.pem"};
    for (const char* bundle : BUNDLES)
    {
        // Tests readability, not mere existence, so a bundle that this user cannot open is passed
        // over for the next.
        if (0 == access(bundle, R_OK))
        {
            return orvel_wstring::FromUtf8(bundle);
        }
    }
    return orvel_wstring::FromUtf8(BUNDLES[0]);
}

// Positions equal codes, so the parsed number is the index: 1 gives 1, while 2, -1 and unparsable
// text give 0.
int32_t COAdvancedDialog::GetLoadBalancingIndex(const orvel_wstring& value)
{
    return IndexUpTo(value, 1, 0);
}

// Falls back to 0, No SSL: 2 gives 2, while 3 or text that is not a number gives 0.
int32_t COAdvancedDialog::GetSslModeIndex(const orvel_wstring& value)
{
    return IndexUpTo(value, 2, 0);
}

// Returns -1 for an unlisted mode instead of a fallback, which is what makes SelectStored keep the
// stored text.
int32_t COAdvancedDialog::GetQueryModeIndex(const orvel_wstring& value)
{
    return IndexOfCode(value, QUERY_MODE_CODES);
}

// The result is a position, not a code: LOCAL_ONE is stored as 10 but sits at position 8, so only
// ListValue's code may be saved.
int32_t COAdvancedDialog::GetConsistencyIndex(const orvel_wstring& value)
{
    return IndexOfCode(value, CONSISTENCY_CODES);
}

} // namespace CassandraODBC
} // namespace Orvel
